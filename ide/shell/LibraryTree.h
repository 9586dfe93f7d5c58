// The library pane's tree as far as the programming page needs it: one folder of
// standard functions, one of standard blocks and one per linked user library.
// Items carry their record under role Qt::UserRole + 1. (The library tree with
// its folder file and icons replaces this one.)
#pragma once

#include <QList>
#include <QStringList>
#include <QTreeView>

#include "LibraryRecords.h"

class QStandardItem;
class QStandardItemModel;

class LibraryTree : public QTreeView
{
    Q_OBJECT
public:
    static constexpr int RecordRole = Qt::UserRole + 1;
    static constexpr int FolderTextRole = Qt::UserRole + 2;

    explicit LibraryTree(QWidget *parent = nullptr);
    QStandardItemModel *libraryModel() const { return m_model; }

    // The folder structure of the tree file; the stand-in keeps its two folders.
    void loadLibraryTree(const QString &path);
    void loadStandardFunctions(const QList<IECStandardFuncPara> &functions);
    void addBlockItems(const QList<FuncBlockPara> &blocks);
    // False when a folder of that name exists, ask is set and the user answers No.
    bool addImportedLibrary(const QString &name, const QList<FuncBlockPara> &blocks, bool ask);
    void removeLibraryItems(const QString &libraryName, const QStringList &blockNames);
    // The last top-level folder of that name, none when there is none.
    QStandardItem *topFolder(const QString &name) const;

signals:
    void showSelectFuncItemProperty(QStandardItem *item);
    void showFolderProperty(const QString &itemText, const QString &properity);
    void addToFavorites(QStandardItem *item);
    void loadFavoritesTree();

private:
    void onCurrentChanged(const QModelIndex &current);
    QStandardItem *folder(const QString &name, const QString &description);

    QStandardItemModel *m_model;
};
