/*
 * Holds the library as top-level folders with one item per function or block, each item carrying
 * its whole record as data. The loaders find or make their folder by name and append to it. When
 * the current item changes, the presence of a record decides which signal goes out: the one for a
 * function or block, or the one for a folder.
 */
#include "LibraryTree.h"

#include "ShellPrompts.h"

#include <QStandardItemModel>

LibraryTree::LibraryTree(QWidget *parent) : QTreeView(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Connected after setModel(), which replaces the selection model.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { onCurrentChanged(current); });
}

void LibraryTree::loadLibraryTree(const QString &) { }

QStandardItem *LibraryTree::topFolder(const QString &name) const
{
    // Searched from the end, so of two folders with the same name the one added last is found.
    for (int row = m_model->rowCount() - 1; row >= 0; --row) {
        QStandardItem *item = m_model->item(row);
        if (item->text() == name)
            return item;
    }
    return nullptr;
}

QStandardItem *LibraryTree::folder(const QString &name, const QString &description)
{
    // An existing folder keeps its own description; the one passed in is used only for a new
    // folder.
    if (QStandardItem *existing = topFolder(name))
        return existing;
    auto *item = new QStandardItem(name);
    item->setData(description, FolderTextRole);
    m_model->appendRow(item);
    return item;
}

void LibraryTree::loadStandardFunctions(const QList<IECStandardFuncPara> &functions)
{
    QStandardItem *parent = folder(tr("Standard Functions"), tr("The IEC standard functions"));
    for (const IECStandardFuncPara &function : functions) {
        auto *item = new QStandardItem(function.name);
        // The type stored here, not the folder, tells a reader of the role whether the item is a
        // standard function or a block.
        item->setData(QVariant::fromValue(function), RecordRole);
        parent->appendRow(item);
    }
}

void LibraryTree::addBlockItems(const QList<FuncBlockPara> &blocks)
{
    QStandardItem *parent = folder(tr("Standard Function Blocks"), tr("The standard function blocks"));
    for (const FuncBlockPara &block : blocks) {
        auto *item = new QStandardItem(block.name);
        item->setData(QVariant::fromValue(block), RecordRole);
        parent->appendRow(item);
    }
}

bool LibraryTree::addImportedLibrary(const QString &name, const QList<FuncBlockPara> &blocks, bool ask)
{
    QStandardItem *parent = topFolder(name);
    // The question comes before any change, so a No leaves the tree as it was. With ask unset, the
    // blocks join an existing folder without a question.
    if (parent && ask
        && askQuestion(QStringLiteral("Warning"),
                       name + tr(" alreadly exists,are you sure to add this imported library to ") + name
                           + QStringLiteral("?"),
                       QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::No)
        return false;
    if (!parent)
        parent = folder(name, QString());
    for (const FuncBlockPara &block : blocks) {
        auto *item = new QStandardItem(block.name);
        item->setData(QVariant::fromValue(block), RecordRole);
        parent->appendRow(item);
    }
    return true;
}

void LibraryTree::removeLibraryItems(const QString &libraryName, const QStringList &blockNames)
{
    QStandardItem *parent = topFolder(libraryName);
    if (!parent)
        return;
    // Backwards, because removing a row moves up those after it: with A, B, C, removing B at 1
    // puts C at 1, and a forward loop would step over it.
    for (int row = parent->rowCount() - 1; row >= 0; --row)
        if (blockNames.contains(parent->child(row)->text()))
            parent->removeRow(row);
    // The folder goes with its last block.
    if (parent->rowCount() == 0)
        m_model->removeRow(parent->row());
}

void LibraryTree::onCurrentChanged(const QModelIndex &current)
{
    QStandardItem *item = m_model->itemFromIndex(current);
    // There is no item when the current index is invalid, for example once the tree has become
    // empty.
    if (!item)
        return;
    if (item->data(RecordRole).isValid())
        emit showSelectFuncItemProperty(item);
    else
        emit showFolderProperty(item->text(), item->data(FolderTextRole).toString());
}
