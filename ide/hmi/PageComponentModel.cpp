/*
 * Shows a page's values as a two-column table without storing them: data reads the page on each
 * call and setData writes straight to it. The base model supplies the row and column counts and
 * the header texts. The row count tells the two kinds of page apart: two rows, or six with the
 * geometry of a pop-up page.
 */
#include "PageComponentModel.h"

#include "DisplayGraphicsScene.h"

PageComponentModel::PageComponentModel(DisplayPageComponent *node, DisplayGraphicsScene *page)
    : m_node(node), m_page(page)
{
    setColumnCount(2);
    setRowCount(page->isPopPage() ? 6 : 2);
    setHorizontalHeaderItem(0, new QStandardItem(tr("Property")));
    setHorizontalHeaderItem(1, new QStandardItem(tr("Value")));
}

void PageComponentModel::setPopUpPage(bool popUp)
{
    beginResetModel();
    setRowCount(popUp ? 6 : 2);
    endResetModel();
}

QVariant PageComponentModel::data(const QModelIndex &index, int role) const
{
    // The row check also keeps the index into the six labels in range, since no more than six rows
    // are ever set.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) || index.row() >= rowCount()
        || index.column() > 1)
        return QVariant();
    static const char *const labels[] = {"PageName", "Id", "xDim", "yDim", "x", "y"};
    if (index.column() == 0)
        return tr(labels[index.row()]);
    switch (index.row()) {
    case 0: return m_page->pageName();
    case 1: return m_page->pageId();
    case 2: return m_page->xDim();
    case 3: return m_page->yDim();
    case 4: return m_page->pageX();
    default: return m_page->pageY();
    }
}

bool PageComponentModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 1 || role != Qt::EditRole || index.row() < 2 || index.row() > 5
        || index.row() >= rowCount())
        return false;
    // Text that is no number gives 0, which the bounds below turn into size 1 or position 0.
    const int v = value.toInt();
    // The page stays on the LCD: a size of at least one pixel, a position of at least 0.
    switch (index.row()) {
    // At pageX 100 an entered width of 50 becomes 28, because 100 + 28 reaches the edge at 128.
    case 2: return m_page->setXDim(qBound(1, v, 128 - m_page->pageX()));
    case 3: return m_page->setYDim(qBound(1, v, 64 - m_page->pageY()));
    case 4: return m_page->setPageX(qBound(0, v, 128 - m_page->xDim()));
    default: return m_page->setPageY(qBound(0, v, 64 - m_page->yDim()));
    }
}

Qt::ItemFlags PageComponentModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 1 && index.row() >= 2)
        return base | Qt::ItemIsEditable;
    return base;
}
