// The favourites beside the library tree, as far as the programming page needs
// them: folders holding copies of library items. The stand-in keeps them for the
// run only; the favourites tree with its file replaces it.
#pragma once

#include <QTreeView>

class QStandardItem;
class QStandardItemModel;

class LibraryFavoriteTree : public QTreeView
{
    Q_OBJECT
public:
    explicit LibraryFavoriteTree(QWidget *parent = nullptr);
    QStandardItemModel *favoritesModel() const { return m_model; }

    void loadFavorites();
    void saveFavorites();
    // Adds a folder "New Folder" and starts editing its name.
    void newFolder();

signals:
    void selectedTreeItem(QStandardItem *item);

public slots:
    void loadOpen();
    void loadAddFavoriteItem(QStandardItem *item);

private:
    QStandardItemModel *m_model;
};
