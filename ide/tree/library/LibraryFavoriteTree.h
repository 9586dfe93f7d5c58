// The user's favourites beside the library tree: folders of the user's making
// holding copies of library blocks, kept per user in "FavoritesTree.xml". A
// favourite is listed by display name and shown while the library tree has that
// block; one the library does not offer (yet) stays in the file.
#pragma once

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTreeView>

#include "FavoritesTreeModel.h"
#include "foundation/PartlyReadFile.h"
#include "LibTreeStandardItem.h"

class QDomDocument;
class QDomElement;
class UserPrompts;

class LibraryFavoriteTree : public QTreeView
{
    Q_OBJECT
public:
    explicit LibraryFavoriteTree(QWidget *parent = nullptr);

    FavoritesTreeModel *favoritesModel() const { return m_model; }
    LibTreeStandardItem *rootItem() const { return m_rootItem; }
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }
    // What the favourites ask and tell the user; its owner hands them.
    void setPrompts(UserPrompts *prompts) { m_prompts = prompts; }
    // Copies whose library block leaves that model leave the favourites shown and wait for it again.
    void followLibrary(QStandardItemModel *libraryModel);

    // A file read only in part is kept as "FavoritesTree.xml.unread" once read, and the user told.
    void loadFavorites();
    // The content of a favourites file; nothing is read from a malformed one, or
    // one without "FavoritesBar" first: false, with the reason. Read in part: true,
    // with what was not read.
    bool readFavorites(const QByteArray &content, QString *reason = nullptr);
    // False when the file could not be written; the old file then stays as it was.
    bool saveFavorites();
    // What of the loaded file was not read, and where it is kept.
    const PartlyReadFile &partlyRead() const { return m_readNotes; }
    void newFolder();

    // The library item a favourite was copied from, none for other items.
    LibTreeStandardItem *libraryItemOf(QStandardItem *favourite) const;
    // The folder in which a favourite of that display name waits, none when none waits.
    LibTreeStandardItem *pendingFolderOf(const QString &name) const;
    // The folders offered by the dialog, by name.
    QStringList folderNames() const;

signals:
    void selectedTreeItem(QStandardItem *item);

public slots:
    void loadAddFavoriteItem(LibTreeStandardItem *item);
    void loadOpen(LibTreeStandardItem *libItem);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Through the prompts: a block or folder moved within the tree.
    void startDrag(Qt::DropActions supportedActions) override;

private:
    UserPrompts *m_prompts = nullptr;
    PartlyReadFile m_readNotes;
    LibTreeStandardItem *newFolderItem(const QString &name);
    LibTreeStandardItem *copyOf(LibTreeStandardItem *libItem) const;
    bool readFavorites(const QByteArray &content, PartlyReadFile &notes);
    void readFolder(const QDomElement &element, LibTreeStandardItem *parent);
    // The file as a save writes it.
    QDomDocument favoritesDocument() const;
    void writeFolder(QDomElement &element, QStandardItem *folder, QHash<QStandardItem *, QDomElement> &elements,
                     QSet<QString> &shown) const;
    // The dragged item when the drag started here and its payload fits it.
    LibTreeStandardItem *draggedItem(const QMimeData *data) const;
    LibTreeStandardItem *dropTarget(const QPoint &pos) const;
    void removeFavourite(LibTreeStandardItem *item);
    void forget(QStandardItem *item, bool keepWaiting);
    void onItemChanged(QStandardItem *item);
    void onLibraryRowsRemoved(const QModelIndex &parent, int first, int last);
    void refreshFolderNames();

    QString m_filePath;
    FavoritesTreeModel *m_model;
    LibTreeStandardItem *m_rootItem;
    QHash<QStandardItem *, LibTreeStandardItem *> m_libraryItemOf;
    QHash<QString, LibTreeStandardItem *> m_pendingFolderOf;
    QMap<QString, LibTreeStandardItem *> m_folderByName;
    QSet<const QAbstractItemModel *> m_followed;
};
