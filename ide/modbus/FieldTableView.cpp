/*
 * Draws, edits and drags the variables of one field table. The view passes keys, menu choices and
 * drags to its FieldTableModel, while the delegate turns cells into editors and back: createEditor
 * builds the widget, setEditorData fills it and setModelData writes the result through the model.
 * Both classes rely on fixed column numbers, where 0 is the name with completion, 1 the data type,
 * 2 the register type and 6 the check box. Call setTableModel first, since it installs model and
 * delegate together.
 */
#include "FieldTableView.h"

#include "FieldTableModel.h"
#include "ModbusConfigServices.h"
#include "foundation/SharedTables.h"
#include "foundation/Utils.h"
#include "foundation/UserPrompts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDrag>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {
// BOOL is put in by hand at position 0, and setEditorData relies on that position. The other names
// follow in the order of registerTypeIndexes.
QStringList typeNames()
{
    QStringList names = {QStringLiteral("BOOL")};
    for (int type : registerTypeIndexes)
        names << varTypeNameOf(type);
    return names;
}

// The cast gives null when the index comes from another kind of model, such as a proxy placed in
// between; createEditor then offers no name suggestions.
const FieldTableModel *fieldModel(const QModelIndex &index)
{
    return qobject_cast<const FieldTableModel *>(index.model());
}
} // namespace

void FieldItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int column = index.column();
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    if (column == 1 || column == 2) {
        // The closed combo box is only painted, in two calls because the style draws the frame and
        // the text separately. A real QComboBox exists just while the cell is edited.
        QStyleOptionComboBox combo;
        combo.rect = option.rect;
        combo.state = option.state;
        combo.currentText = index.data(Qt::DisplayRole).toString();
        style->drawComplexControl(QStyle::CC_ComboBox, &combo, painter, option.widget);
        style->drawControl(QStyle::CE_ComboBoxLabel, &combo, painter, option.widget);
        return;
    }
    if (column == 6) {
        QStyleOptionButton box;
        const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, option.widget);
        box.rect = QRect(option.rect.center() - indicator.center(), indicator.size());
        // State_Enabled is set here and not taken from option.state, so the box is drawn as
        // enabled whatever state the cell has.
        box.state = QStyle::State_Enabled | (index.data(Qt::DisplayRole).toBool() ? QStyle::State_On : QStyle::State_Off);
        box.palette.setColor(QPalette::ButtonText, Qt::black);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget *FieldItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QWidget *editor = nullptr;
    switch (index.column()) {
    case 0: {
        const FieldTableModel *model = fieldModel(index);
        ModbusConfigServices *services = model ? model->table()->owner() : nullptr;
        editor = createCompleterLineEdit(services ? services->globalVariableNames() : QStringList(), parent);
        break;
    }
    case 1:
    case 2: {
        auto *combo = new QComboBox(parent);
        // The entry order is a contract for column 2: Input at 0 stands for true and Holding at 1
        // for false, in both setEditorData and setModelData.
        combo->addItems(index.column() == 1 ? typeNames() : QStringList{QStringLiteral("Input"), QStringLiteral("Holding")});
        // A choice takes effect at once: the addresses of the new area show beside it.
        auto *self = const_cast<FieldItemDelegate *>(this);
        // activated fires only for a user's choice, so filling the combo box in setEditorData
        // commits nothing. The commit has to precede the close, because closing lets the view
        // discard the editor whose value is still to be read.
        connect(combo, QOverload<int>::of(&QComboBox::activated), self, [self, combo] {
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        editor = combo;
        break;
    }
    case 6: {
        auto *box = new QCheckBox(parent);
        box->setStyleSheet(QStringLiteral("QCheckBox::indicator{subcontrol-position:center center;};"));
        editor = box;
        break;
    }
    default:
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    // QStyledItemDelegate::eventFilter turns Enter, Tab, Escape and loss of focus in the editor
    // into a commit or a close. The cast is needed because createEditor is const and a filter
    // object is not.
    editor->installEventFilter(const_cast<FieldItemDelegate *>(this));
    return editor;
}

void FieldItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    switch (index.column()) {
    case 1:
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const int type = index.data(Qt::EditRole).toInt();
            // findText gives -1 for a name that is not in the list, and qMax turns that into 0, so
            // an unlisted type shows as BOOL.
            combo->setCurrentIndex(type == VAR_TYPE_BOOL ? 0 : qMax(0, combo->findText(varTypeNameOf(type))));
        }
        return;
    case 2:
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->setCurrentIndex(index.data(Qt::EditRole).toBool() ? 0 : 1);
        return;
    case 6:
        if (auto *box = qobject_cast<QCheckBox *>(editor))
            box->setChecked(index.data(Qt::EditRole).toBool());
        return;
    default:
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void FieldItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    switch (index.column()) {
    case 1:
        // The model gets the type index looked up from the shown name, not the position in the
        // list, which is numbered differently.
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            model->setData(index, varTypeIndexOf(combo->currentText()), Qt::EditRole);
        return;
    case 2:
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            model->setData(index, combo->currentIndex() == 0, Qt::EditRole);
        return;
    case 6:
        if (auto *box = qobject_cast<QCheckBox *>(editor))
            model->setData(index, box->isChecked(), Qt::EditRole);
        return;
    default:
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

void FieldItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Editors fill the cell edge to edge; the base class would ask the style for the text area
    // instead.
    editor->setGeometry(option.rect);
}

bool FieldItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    // A release inside the cell flips the shown value: false becomes true, and the next release
    // makes it false again. Returning true ends the handling, so the base class does not process
    // the same release.
    if (index.column() == 6 && event->type() == QEvent::MouseButtonRelease
        && option.rect.contains(static_cast<QMouseEvent *>(event)->pos())) {
        model->setData(index, !index.data(Qt::DisplayRole).toBool(), Qt::EditRole);
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

FieldTableView::FieldTableView(QWidget *parent) : QTableView(parent)
{
    m_insertAction = new QAction(tr("Insert"), this);
    connect(m_insertAction, &QAction::triggered, this, &FieldTableView::insertVariable);
    // Without this the view would not call startDrag.
    setDragEnabled(true);
}

void FieldTableView::setTableModel(FieldTableModel *model)
{
    m_model = model;
    setModel(model);
    // The view is the delegate's parent because setItemDelegate does not take ownership.
    setItemDelegate(new FieldItemDelegate(this));
}

void FieldTableView::insertVariable()
{
    if (m_model)
        m_model->insertVariableWithUndo();
}

// Picks the row below the given one, or the last row when there is none below. With five rows, 2
// leads to 3, 4 stays at 4 and -1 leads to 0. An empty table keeps its current index.
void FieldTableView::selectRowAfter(int row)
{
    if (!m_model)
        return;
    if (row + 1 >= 0 && row + 1 < m_model->rowCount())
        setCurrentIndex(m_model->index(row + 1, 0));
    else if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(m_model->rowCount() - 1, 0));
}

void FieldTableView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // Column 6 opens its editor on the first press. The base class does not see that press, so it
    // starts no selection or drag from it.
    if (index.isValid() && index.column() == 6) {
        edit(index);
        return;
    }
    QTableView::mousePressEvent(event);
}

void FieldTableView::keyPressEvent(QKeyEvent *event)
{
    if (!m_model)
        return;
    // Handled keys return without reaching QTableView, which could take a letter as the start of
    // an edit or a keyboard search. With no current cell, copyRow and deleteRow are given row -1.
    switch (event->key()) {
    case Qt::Key_C:
        m_model->copyRow(currentIndex().row());
        return;
    case Qt::Key_V:
        m_model->pasteFromClipboard();
        return;
    case Qt::Key_Z:
        m_model->table()->undoStack()->undo();
        return;
    case Qt::Key_Y:
        m_model->table()->undoStack()->redo();
        return;
    case Qt::Key_Delete:
        m_model->deleteRow(currentIndex().row());
        return;
    case Qt::Key_X:
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

QMenu *FieldTableView::createContextMenu(const QPoint &position)
{
    auto *menu = new QMenu;
    // The view owns this action and the menu merely lists it, so deleting the menu leaves it
    // usable for the next one.
    menu->addAction(m_insertAction);
    const QModelIndex index = indexAt(position);
    if (index.isValid() && m_model) {
        const int row = index.row();
        // The row is fixed when the menu is built, not when Delete is chosen, so the rows must not
        // shift in between.
        connect(menu->addAction(tr("Delete")), &QAction::triggered, this, [this, row] { m_model->deleteRow(row); });
    }
    return menu;
}

void FieldTableView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu(event->pos());
    if (m_model)
        handedPrompts(m_model->table()->prompts(), "The field table").menu(menu, event->globalPos());
    // The menu dies here, so menu() must not return before the user's choice has been handled.
    delete menu;
}

// Replaces the stock drag, which can remove the dragged cells after a move. Only a copy is
// offered, so this method takes no row out of the source table.
void FieldTableView::startDrag(Qt::DropActions)
{
    const QModelIndexList selected = selectedIndexes();
    if (selected.isEmpty() || !m_model)
        return;
    QMimeData *data = m_model->mimeData(selected);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    // QDrag takes ownership of the mime data, so it is not deleted here.
    drag->setMimeData(data);
    handedPrompts(m_model->table()->prompts(), "The field table").drag(drag, Qt::CopyAction, Qt::CopyAction);
}
