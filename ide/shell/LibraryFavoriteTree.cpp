/*
 * Keeps folders at the top level of its own model with copies of library items below them, and
 * reports an item when it becomes current.
 */
#include "LibraryFavoriteTree.h"

#include <QStandardItemModel>

LibraryFavoriteTree::LibraryFavoriteTree(QWidget *parent) : QTreeView(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    setHeaderHidden(true);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        QStandardItem *item = m_model->itemFromIndex(current);
        // Top-level items are folders and have no parent item, so they are not reported.
        if (item && item->parent())
            emit selectedTreeItem(item);
    });
}

void LibraryFavoriteTree::loadFavorites() { }

void LibraryFavoriteTree::saveFavorites() { }

void LibraryFavoriteTree::newFolder()
{
    auto *folder = new QStandardItem(tr("New Folder"));
    m_model->appendRow(folder);
    setCurrentIndex(folder->index());
    edit(folder->index());
}

void LibraryFavoriteTree::loadOpen() { expandAll(); }

void LibraryFavoriteTree::loadAddFavoriteItem(QStandardItem *item)
{
    if (!item)
        return;
    if (m_model->rowCount() == 0)
        m_model->appendRow(new QStandardItem(tr("New Folder")));
    // An item can belong to one model only, so a copy goes in, to the first folder.
    m_model->item(0)->appendRow(item->clone());
}
