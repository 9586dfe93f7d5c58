/*
 * Keeps a tree of favourite folders and block copies in step with the library, the user's edits
 * and an XML file. Loading builds the folders but only notes block names as waiting; loadOpen
 * turns a waiting name into a visible copy, and removed library rows turn it back. Three tables
 * tie this together: copy to library item, display name to waiting folder, and name to folder.
 * They hold bare item pointers, so whatever deletes or replaces an item must update them.
 * Favourites must be loaded before blocks are offered, or loadOpen finds no waiting folder.
 */
#include "LibraryFavoriteTree.h"

#include "foundation/ItemViewDrag.h"
#include "foundation/FileWrite.h"

#include "AddToFavoritesDialog.h"
#include "foundation/PartlyReadFile.h"
#include "foundation/UserPrompts.h"
#include "foundation/Utils.h"
#include "foundation/XmlDocumentReader.h"
#include "foundation/XmlTextWriter.h"

#include <QContextMenuEvent>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStyleFactory>

namespace {
// These must match the formats FavoritesTreeModel::mimeData writes, or draggedItem rejects the
// tree's own drags.
const QString newBlockFormat = QStringLiteral("newBlock");
const QString moveFormat = QStringLiteral("FavoriteItemMove");

void collectItems(QStandardItem *item, QSet<QStandardItem *> &out)
{
    if (!item)
        return;
    out.insert(item);
    for (int row = 0; row < item->rowCount(); ++row)
        collectItems(item->child(row), out);
}

// Walks up from the item itself, so an item counts as inside itself. That makes dropEvent refuse a
// folder dropped on itself or on a folder below it.
bool isInside(const QStandardItem *item, const QStandardItem *ancestor)
{
    for (const QStandardItem *p = item; p; p = p->parent())
        if (p == ancestor)
            return true;
    return false;
}
} // namespace

LibraryFavoriteTree::LibraryFavoriteTree(QWidget *parent)
    : QTreeView(parent),
      m_filePath(appDataDir() + QStringLiteral("/cfg/customLibTree/FavoritesTree.xml")),
      m_model(new FavoritesTreeModel(this)),
      m_rootItem(new LibTreeStandardItem(QStringLiteral("Favorites Bar")))
{
    qRegisterMetaType<QStandardItem *>();
    qRegisterMetaType<LibTreeStandardItem *>();
    m_rootItem->setIcon(QIcon(QStringLiteral(":/VantrelIcon/Favorites_bar.png")));
    m_rootItem->setIsFolder(true);
    m_rootItem->setIsFixed(true);
    m_rootItem->setFlags((m_rootItem->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsDragEnabled)) | Qt::ItemIsDropEnabled);
    m_model->appendRow(m_rootItem);
    m_folderByName.insert(m_rootItem->text(), m_rootItem);
    setModel(m_model);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    if (QStyle *windows = QStyleFactory::create(QStringLiteral("windows"))) {
        // setStyle does not take ownership, so the view is made the parent to have the style
        // deleted with it.
        windows->setParent(this);
        setStyle(windows);
    }
    connect(m_model, &QStandardItemModel::itemChanged, this, &LibraryFavoriteTree::onItemChanged);
}

void LibraryFavoriteTree::followLibrary(QStandardItemModel *libraryModel)
{
    if (!libraryModel || m_followed.contains(libraryModel))
        return;
    m_followed.insert(libraryModel);
    connect(libraryModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, &LibraryFavoriteTree::onLibraryRowsRemoved);
    connect(libraryModel, &QAbstractItemModel::modelAboutToBeReset, this, [this, libraryModel] {
        // A reset counts as the removal of all top-level rows. For 5 rows the range is 0 to 4; for
        // an empty model it is 0 to -1, and the loop over it does nothing.
        onLibraryRowsRemoved(QModelIndex(), 0, libraryModel->rowCount() - 1);
    });
    connect(libraryModel, &QObject::destroyed, this, [this, libraryModel] {
        m_followed.remove(libraryModel);
        m_libraryItemOf.clear();
    });
}

LibTreeStandardItem *LibraryFavoriteTree::newFolderItem(const QString &name)
{
    auto *folder = new LibTreeStandardItem(name);
    folder->setIsFolder(true);
    folder->setIcon(QIcon(QStringLiteral(":/VantrelIcon/Favorite_Folder.png")));
    folder->setFlags(folder->flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    return folder;
}

LibTreeStandardItem *LibraryFavoriteTree::copyOf(LibTreeStandardItem *libItem) const
{
    auto *copy = static_cast<LibTreeStandardItem *>(libItem->clone());
    copy->setFlags(copy->flags() & ~Qt::ItemIsDropEnabled);
    return copy;
}

LibTreeStandardItem *LibraryFavoriteTree::libraryItemOf(QStandardItem *favourite) const
{
    return m_libraryItemOf.value(favourite);
}

LibTreeStandardItem *LibraryFavoriteTree::pendingFolderOf(const QString &name) const
{
    return m_pendingFolderOf.value(name);
}

QStringList LibraryFavoriteTree::folderNames() const { return m_folderByName.keys(); }

void LibraryFavoriteTree::loadFavorites()
{
    m_readNotes = PartlyReadFile();
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (file.open(QIODevice::ReadOnly))
        readFavorites(file.readAll(), m_readNotes);
    else
        m_readNotes.notRead(file.errorString());
    // What was not read is kept before the first save writes over it.
    if (!m_readNotes.isWhole())
        m_readNotes.keep(m_filePath, m_prompts);
}

// Collects its notes locally, so a call of this overload leaves m_readNotes, which saveFavorites
// consults, as it was.
bool LibraryFavoriteTree::readFavorites(const QByteArray &content, QString *reason)
{
    PartlyReadFile notes;
    const bool read = readFavorites(content, notes);
    if (reason)
        *reason = notes.reason();
    return read;
}

bool LibraryFavoriteTree::readFavorites(const QByteArray &content, PartlyReadFile &notes)
{
    QDomDocument document;
    QString reason;
    if (!XmlDocumentReader::parse(content, &document, &reason)) {
        notes.notRead(reason);
        return false;
    }
    const QDomElement bar = document.documentElement().firstChild().toElement();
    if (bar.isNull() || bar.tagName() != QLatin1String("FavoritesBar")) {
        notes.notRead(QStringLiteral("it holds no \"FavoritesBar\" first"));
        return false;
    }
    const QString name = bar.attribute(QStringLiteral("name"));
    if (name != m_rootItem->text()) {
        // The old key goes only if it still leads to the root, as a folder could have taken the
        // same name.
        if (m_folderByName.value(m_rootItem->text()) == m_rootItem)
            m_folderByName.remove(m_rootItem->text());
        m_rootItem->setName(name);
        m_folderByName.insert(name, m_rootItem);
    }
    readFolder(bar, m_rootItem);
    // What a save would not write back, at any depth, was not read.
    const QDomDocument written = favoritesDocument();
    // Reading is checked by writing back: a block listed in two folders keeps only the last, for
    // example, so the written document lacks the first entry.
    notes.compareWritten(document.documentElement(), written.documentElement());
    return true;
}

// Folders become items at once, each attached before its own children are read. A block only gets
// an entry in the waiting table, because its item is later copied from the library's by loadOpen.
void LibraryFavoriteTree::readFolder(const QDomElement &element, LibTreeStandardItem *parent)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString name = child.attribute(QStringLiteral("name"));
        if (child.tagName() == QLatin1String("Folder")) {
            LibTreeStandardItem *folder = newFolderItem(isBlank(name) ? QStringLiteral("Favorites Folder") : name);
            parent->appendRow(folder);
            m_folderByName.insert(folder->text(), folder);
            readFolder(child, folder);
        } else if (child.tagName() == QLatin1String("Subroutine")) {
            m_pendingFolderOf.insert(name, parent);
        }
    }
}

// Also fills two results for favoritesDocument: the element made for each subfolder, and the block
// names written. DOM objects are handles to shared nodes, so what is appended here shows up in the
// caller's document.
void LibraryFavoriteTree::writeFolder(QDomElement &element, QStandardItem *folder,
                                      QHash<QStandardItem *, QDomElement> &elements, QSet<QString> &shown) const
{
    QDomDocument document = element.ownerDocument();
    for (int row = 0; row < folder->rowCount(); ++row) {
        QStandardItem *child = folder->child(row);
        LibTreeStandardItem *item = libTreeItem(child);
        // An empty folder has no children either, so the folder flag decides; without it the
        // folder would be written as a block.
        if (!child->hasChildren() && !(item && item->isFolder())) {
            QDomElement block = document.createElement(QStringLiteral("Subroutine"));
            block.setAttribute(QStringLiteral("name"), child->text());
            element.appendChild(block);
            shown.insert(child->text());
        } else {
            QDomElement sub = document.createElement(QStringLiteral("Folder"));
            sub.setAttribute(QStringLiteral("name"), child->text());
            element.appendChild(sub);
            elements.insert(child, sub);
            writeFolder(sub, child, elements, shown);
        }
    }
}

QDomDocument LibraryFavoriteTree::favoritesDocument() const
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("FavoriteTree"));
    document.appendChild(root);
    QDomElement bar = document.createElement(QStringLiteral("FavoritesBar"));
    bar.setAttribute(QStringLiteral("name"), m_rootItem->text());
    root.appendChild(bar);
    QHash<QStandardItem *, QDomElement> elements{{m_rootItem, bar}};
    QSet<QString> shown;
    writeFolder(bar, m_rootItem, elements, shown);
    // Favourites the library has not offered (yet), such as blocks of user libraries linked later.
    QStringList waiting = m_pendingFolderOf.keys();
    waiting.sort();
    for (const QString &name : qAsConst(waiting)) {
        const auto element = elements.find(m_pendingFolderOf.value(name));
        // The shown names cover the whole tree: if ADD waits in a folder but is displayed, it is
        // not written again. If it is not displayed, it is appended to its folder's element after
        // the items already there.
        if (shown.contains(name) || element == elements.end())
            continue;
        QDomElement block = document.createElement(QStringLiteral("Subroutine"));
        block.setAttribute(QStringLiteral("name"), name);
        element.value().appendChild(block);
    }
    return document;
}

bool LibraryFavoriteTree::saveFavorites()
{
    const QByteArray bytes = xmlDocumentBytes(favoritesDocument());
    const bool existed = QFileInfo::exists(m_filePath);
    // What could not be read is the user's still: kept beside, never written over.
    QString error;
    // A failure here ends the save before the write, so the unread content is not overwritten.
    if (!m_readNotes.keepBeforeWrite(m_filePath, m_prompts, &error)) {
        qWarning() << "Failed to open file for writing:" << error;
        return false;
    }
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // Written beside and renamed: a failed write leaves the old file whole, and the user is told.
    if (!writeFileWhole(m_filePath, bytes, &error)) {
        qWarning() << (existed ? "Failed to open file for writing:" : "Failed to create file:") << error;
        handedPrompts(m_prompts, "The favourites tree").warning(
            nullptr, QStringLiteral("warning"), tr("The favourites could not be saved: %1").arg(error));
        return false;
    }
    return true;
}

void LibraryFavoriteTree::newFolder()
{
    LibTreeStandardItem *folder = newFolderItem(QStringLiteral("New Folder"));
    m_rootItem->appendRow(folder);
    m_folderByName.insert(folder->text(), folder);
    expand(m_rootItem->index());
    setCurrentIndex(folder->index());
    // edit only opens the editor and returns, so the save below stores the folder as "New Folder".
    // The name typed later arrives through onItemChanged, which saves again.
    edit(folder->index());
    saveFavorites();
}

void LibraryFavoriteTree::refreshFolderNames()
{
    QMap<QString, LibTreeStandardItem *> current;
    for (auto it = m_folderByName.cbegin(); it != m_folderByName.cend(); ++it)
        current.insert(it.value()->text(), it.value());
    m_folderByName = current;
}

void LibraryFavoriteTree::loadAddFavoriteItem(LibTreeStandardItem *item)
{
    if (!item || item->isFolder())
        return;
    refreshFolderNames();
    AddToFavoritesDialog dialog(folderNames(), m_rootItem->text(), this);
    if (handedPrompts(m_prompts, "The favourites tree").exec(&dialog) != QDialog::Accepted)
        return;
    LibTreeStandardItem *target = m_folderByName.value(dialog.folderName(), m_rootItem);
    bool present = false;
    // Blocks are compared by library item across all folders: one that is already a favourite is
    // not added a second time, whatever folder was picked.
    for (LibTreeStandardItem *libraryItem : qAsConst(m_libraryItemOf))
        present = present || libraryItem == item;
    if (!present) {
        LibTreeStandardItem *copy = copyOf(item);
        target->appendRow(copy);
        m_libraryItemOf.insert(copy, item);
        followLibrary(qobject_cast<QStandardItemModel *>(item->model()));
    }
    saveFavorites();
}

// Matches an offered library block to a waiting name by its display text. The waiting entry stays
// after the copy is made, so a later offer finds the same folder; favoritesDocument skips it as
// long as the copy is shown.
void LibraryFavoriteTree::loadOpen(LibTreeStandardItem *libItem)
{
    if (!libItem || libItem->isFolder())
        return;
    LibTreeStandardItem *folder = m_pendingFolderOf.value(libItem->text());
    if (!folder)
        return;
    // A block offered again (a reload) is shown once.
    for (int row = 0; row < folder->rowCount(); ++row) {
        // The display name alone does not decide: two blocks both shown as ADD, with standard
        // names ADD_I and ADD_R, each get a copy, while ADD_I offered twice gets one.
        LibTreeStandardItem *present = libTreeItem(folder->child(row));
        if (present && !present->isFolder() && present->text() == libItem->text()
            && present->standardName() == libItem->standardName())
            return;
    }
    LibTreeStandardItem *copy = copyOf(libItem);
    folder->appendRow(copy);
    m_libraryItemOf.insert(copy, libItem);
    followLibrary(qobject_cast<QStandardItemModel *>(libItem->model()));
}

// Turns shown favourites back into waiting ones. It runs before the library drops its rows, while
// their items can still be looked up, and needs a model's signal behind it for sender(). Nothing
// is saved, as favoritesDocument still writes the waiting names.
void LibraryFavoriteTree::onLibraryRowsRemoved(const QModelIndex &parent, int first, int last)
{
    const auto *model = qobject_cast<const QStandardItemModel *>(sender());
    if (!model)
        return;
    QSet<QStandardItem *> leaving;
    // Both ends of the range count, and so do whole subtrees: removing a library folder with 3
    // blocks collects 4 items.
    for (int row = first; row <= last; ++row)
        collectItems(model->itemFromIndex(model->index(row, 0, parent)), leaving);
    QList<QStandardItem *> copies;
    // The copies are listed first, because removing entries from the hash during this walk would
    // invalidate the iterator.
    for (auto it = m_libraryItemOf.cbegin(); it != m_libraryItemOf.cend(); ++it)
        if (leaving.contains(it.value()))
            copies << it.key();
    // The copy waits in its folder for the block to come back.
    for (QStandardItem *copy : qAsConst(copies)) {
        m_libraryItemOf.remove(copy);
        LibTreeStandardItem *folder = libTreeItem(copy->parent());
        if (folder)
            m_pendingFolderOf.insert(copy->text(), folder);
        if (QStandardItem *p = copy->parent())
            p->removeRow(copy->row());
    }
}

// Clears the table entries of an item about to be deleted and of everything under it, so it has to
// run before removeRow. Names waiting in a folder are dropped whatever keepWaiting says, since
// their target disappears.
void LibraryFavoriteTree::forget(QStandardItem *item, bool keepWaiting)
{
    LibTreeStandardItem *li = libTreeItem(item);
    if (li && li->isFolder()) {
        for (auto it = m_folderByName.begin(); it != m_folderByName.end();)
            it = it.value() == li ? m_folderByName.erase(it) : std::next(it);
        for (auto it = m_pendingFolderOf.begin(); it != m_pendingFolderOf.end();)
            it = it.value() == li ? m_pendingFolderOf.erase(it) : std::next(it);
        for (int row = 0; row < item->rowCount(); ++row)
            forget(item->child(row), keepWaiting);
        return;
    }
    m_libraryItemOf.remove(item);
    // A name left waiting would let loadOpen put the removed favourite back on the next offer.
    if (!keepWaiting)
        m_pendingFolderOf.remove(item->text());
}

void LibraryFavoriteTree::removeFavourite(LibTreeStandardItem *item)
{
    QStandardItem *parent = item->parent();
    if (!parent || item == m_rootItem)
        return;
    forget(item, false);
    parent->removeRow(item->row());
    saveFavorites();
}

// Reached for other data changes too, hence the comparison of text and name, which setName keeps
// equal. Renaming "New Folder" to "Timers" drops the old key, adds "Timers" and saves.
void LibraryFavoriteTree::onItemChanged(QStandardItem *item)
{
    LibTreeStandardItem *folder = libTreeItem(item);
    if (!folder || !folder->isFolder() || folder->isFixed() || folder->text() == folder->name())
        return;
    if (isBlank(folder->text())) {
        // Puts the old text back; the signal this raises finds text and name equal and ends at
        // once.
        folder->setName(folder->name());
        return;
    }
    const QString old = folder->name();
    folder->setName(folder->text());
    // Another folder may have taken the old name in the meantime, and its entry must stay.
    if (m_folderByName.value(old) == folder)
        m_folderByName.remove(old);
    m_folderByName.insert(folder->text(), folder);
    saveFavorites();
}

// Finds the dragged item through the selection, which has to be a single index. The null test
// matters: with no drag data alive lastDragData is null too, and two nulls would compare equal.
LibTreeStandardItem *LibraryFavoriteTree::draggedItem(const QMimeData *data) const
{
    if (!data || data != m_model->lastDragData())
        return nullptr;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.size() != 1)
        return nullptr;
    LibTreeStandardItem *item = libTreeItem(m_model->itemFromIndex(selected.first()));
    if (!item)
        return nullptr;
    if (data->hasFormat(newBlockFormat) && !item->isFolder())
        return item;
    if (data->hasFormat(moveFormat) && item->isFolder() && !item->isFixed())
        return item;
    return nullptr;
}

// Empty space gives an invalid index, for which itemFromIndex returns null, so a drop there has no
// target.
LibTreeStandardItem *LibraryFavoriteTree::dropTarget(const QPoint &pos) const
{
    LibTreeStandardItem *target = libTreeItem(m_model->itemFromIndex(indexAt(pos)));
    return target && (target->flags() & Qt::ItemIsDropEnabled) ? target : nullptr;
}

void LibraryFavoriteTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (draggedItem(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LibraryFavoriteTree::dragMoveEvent(QDragMoveEvent *event)
{
    // The base class runs first for its scrolling and drop indicator; its answer to the event is
    // then replaced below.
    QTreeView::dragMoveEvent(event);
    if (draggedItem(event->mimeData()) && dropTarget(event->pos()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Moves by copying: the subtree is cloned, the tables are pointed at the clones, then the original
// row is deleted and the clone attached. Deleting first would leave the tables with dangling
// pointers.
void LibraryFavoriteTree::dropEvent(QDropEvent *event)
{
    LibTreeStandardItem *moved = draggedItem(event->mimeData());
    LibTreeStandardItem *target = dropTarget(event->pos());
    // A drop on the item's present folder changes nothing, and a folder cannot go into itself or a
    // descendant, which would be deleted along with it.
    if (moved && target && moved->parent() && target != moved->parent() && !isInside(target, moved)) {
        LibTreeStandardItem *copy = moved->cloneTree();
        // The tables follow the moved items to their copies.
        QList<QPair<QStandardItem *, QStandardItem *>> pairs{{moved, copy}};
        // The list grows as it is walked, so it is read by index. Moving folder F with blocks A
        // and B starts with one pair, gains two in the first pass and ends after three.
        for (int i = 0; i < pairs.size(); ++i) {
            QStandardItem *from = pairs.at(i).first;
            QStandardItem *to = pairs.at(i).second;
            for (int row = 0; row < from->rowCount() && row < to->rowCount(); ++row)
                pairs << qMakePair(from->child(row), to->child(row));
            LibTreeStandardItem *fromItem = libTreeItem(from);
            LibTreeStandardItem *toItem = libTreeItem(to);
            if (m_libraryItemOf.contains(from))
                m_libraryItemOf.insert(to, m_libraryItemOf.take(from));
            for (auto it = m_folderByName.begin(); it != m_folderByName.end(); ++it)
                if (it.value() == fromItem)
                    it.value() = toItem;
            for (auto it = m_pendingFolderOf.begin(); it != m_pendingFolderOf.end(); ++it)
                if (it.value() == fromItem)
                    it.value() = toItem;
        }
        // A lone block's waiting entry names the folder it leaves, which is not among the pairs
        // above. Left as it is, it would make a reload show the block in the old folder.
        if (!moved->isFolder() && m_pendingFolderOf.contains(moved->text()))
            m_pendingFolderOf.insert(moved->text(), target);
        moved->parent()->removeRow(moved->row());
        target->appendRow(copy);
        expand(target->index());
        saveFavorites();
    }
    // Nothing for the drag source to remove.
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    // QTreeView::dropEvent is not called, so the end of the drag is handled here: scrolling
    // stopped, state reset, drop indicator painted over.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

void LibraryFavoriteTree::startDrag(Qt::DropActions)
{
    dragSelection(handedPrompts(m_prompts, "The favourites tree"), this);
}

// selectedTreeItem goes out before the base class updates the selection, so a directly connected
// receiver still sees the previous one.
void LibraryFavoriteTree::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        QStandardItem *item = m_model->itemFromIndex(index);
        LibTreeStandardItem *li = libTreeItem(item);
        if (item && !item->hasChildren() && li && !li->isFolder())
            emit selectedTreeItem(item);
    }
    QTreeView::mousePressEvent(event);
}

void LibraryFavoriteTree::contextMenuEvent(QContextMenuEvent *event)
{
    LibTreeStandardItem *item = libTreeItem(m_model->itemFromIndex(indexAt(event->pos())));
    if (!item || item == m_rootItem)
        return;
    QMenu menu;
    QAction *remove = menu.addAction(QIcon(QStringLiteral(":/VantrelIcon/remove.png")), tr("Remove from favorites"));
    connect(remove, &QAction::triggered, this, [this, item] { removeFavourite(item); });
    handedPrompts(m_prompts, "The favourites tree").menu(&menu, event->globalPos());
}
