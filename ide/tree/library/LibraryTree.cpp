/*
 * Builds the items of the library pane and reports what the user does with them through signals.
 * loadLibraryTree has to run before the functions and blocks are loaded, because it fills m_file
 * and m_folders, by which those loaders find the folder of a standard name. Block items carry
 * their whole record in RecordRole and are announced through loadFavoritesTree. User libraries get
 * top-level folders of their own and need no entry in the tree file.
 */
#include "LibraryTree.h"

#include "ladder/LdContactDefineManager.h"
#include "LibraryTreeModel.h"
#include "foundation/ItemViewDrag.h"
#include "foundation/UserPrompts.h"
#include "foundation/Utils.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeWidgetItem>
#include <QStyleFactory>

#include <memory>

// The resources of a static library are registered by hand.
static void initLibraryIcons() { Q_INIT_RESOURCE(tree_library); }

namespace {
const QString collapseIcon = QStringLiteral(":/VantrelIcon/LibItemCollapse.png");
const QString collapseSpecialIcon = QStringLiteral(":/VantrelIcon/LibItemCollapse_special.png");
const QString collapseUserIcon = QStringLiteral(":/VantrelIcon/LibItemCollapse_user.png");

// The cache has no lock and drops no entries, so it belongs to the GUI thread and a path is turned
// into an icon once per run.
QIcon iconOf(const QString &path)
{
    // Thousands of items share a few dozen pictures.
    static QHash<QString, QIcon> icons;
    auto it = icons.find(path);
    if (it == icons.end())
        it = icons.insert(path, QIcon(path));
    return it.value();
}

// Clears two flags and leaves the others alone, so a folder can still be selected and opened but
// neither renamed nor dragged.
void setFolderFlags(QStandardItem *item)
{
    item->setFlags(item->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsDragEnabled));
}
} // namespace

// The comma operator registers the icon resources before the model is created, and so before a
// path in them can be looked up.
LibraryTree::LibraryTree(QWidget *parent) : QTreeView(parent), m_model((initLibraryIcons(), new LibraryTreeModel(this)))
{
    // Both pointer types are signal arguments; a queued connection can carry them only once they
    // are registered.
    qRegisterMetaType<QStandardItem *>();
    qRegisterMetaType<LibTreeStandardItem *>();
    setModel(m_model);
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(false);
    setDragDropMode(QAbstractItemView::DragOnly);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // create returns null for a style that is not available, and the tree then keeps the
    // application's style. setStyle takes no ownership, so the tree is made the parent and the
    // style lives as long as it does.
    if (QStyle *windows = QStyleFactory::create(QStringLiteral("windows"))) {
        windows->setParent(this);
        setStyle(windows);
    }
    connect(this, &QTreeView::expanded, this, &LibraryTree::setExpandIcon);
    connect(this, &QTreeView::collapsed, this, &LibraryTree::setCollapseIcon);
}

void LibraryTree::loadLibraryTree(const QString &path)
{
    // Pictures are looked for beside the tree file: "/opt/app/tree.xml" gives "/opt/app/img/". The
    // slash at the end is needed because blockIconPath appends the bare file name. A folder set
    // earlier through setImageFolder is replaced here.
    m_imageFolder = QFileInfo(path).absolutePath() + QStringLiteral("/img/");
    m_file = LibraryTreeFile::read(path);
    m_folders.clear();
    for (const LibraryTreeFile::FolderRecord &record : qAsConst(m_file.folders)) {
        auto *folder = new LibTreeStandardItem(record.name);
        folder->setIsFolder(true);
        folder->setKind(record.isSpecial ? SpecialFolder : Folder);
        folder->setIcon(iconOf(record.isSpecial ? collapseSpecialIcon : collapseIcon));
        if (record.hasDescription)
            folder->setFolderDescription(record.description);
        setFolderFlags(folder);
        // A parent index points to an earlier record, since a folder is recorded before its
        // children, so m_folders already holds the parent at this point.
        if (record.parent < 0)
            m_model->appendRow(folder);
        else
            m_folders.at(record.parent)->appendRow(folder);
        // Each record must add exactly one entry, in order, because the folder indices kept in
        // m_file are used as positions in this list.
        m_folders << folder;
    }
    // What the ladder's element factory builds besides the blocks: the same catalogue.
    addInstructions(*LdContactDefineManager::instance());
}

void LibraryTree::addInstructions(const LdContactDefineManager &catalogue)
{
    const QList<const LdContactDefine *> definitions = catalogue.definitions();
    if (definitions.isEmpty())
        return;
    auto *folder = new LibTreeStandardItem(tr("Contacts and coils"));
    folder->setIsFolder(true);
    folder->setIcon(iconOf(collapseIcon));
    folder->setFolderDescription(tr("The contacts and coils of ladder networks"));
    setFolderFlags(folder);
    for (const LdContactDefine *define : definitions) {
        // Shown and dragged as the entry presents itself.
        const std::unique_ptr<QTreeWidgetItem> shown(define->createTreeItem());
        // Both objects are only read here, and the unique pointers free them at the end of each
        // pass.
        const std::unique_ptr<QMimeData> drag(define->mimeData());
        auto *item = new LibTreeStandardItem;
        item->setFlags((item->flags() | Qt::ItemIsDragEnabled) & ~Qt::ItemIsEditable);
        item->setKind(Instruction);
        item->setName(shown->text(0));
        item->setStandardName(define->nameInTree);
        item->setDescription(define->simpleExp);
        item->setFolderDescription(define->simpleExp);
        item->setIcon(shown->icon(0));
        item->setToolTip(shown->toolTip(0));
        // The first format and its bytes are stored on the item, and LibraryTreeModel::mimeData
        // builds the drag from them later. An entry without formats gives an empty string here.
        const QString format = drag->formats().value(0);
        item->setData(format, LibTreeStandardItem::DragFormatRole);
        item->setData(drag->data(format), LibTreeStandardItem::DragDataRole);
        folder->appendRow(item);
    }
    // Row 0 puts this folder above those of the tree file. It is not added to m_folders, so the
    // indices of the tree file's folders remain valid.
    m_model->insertRow(0, folder);
}

LibTreeStandardItem *LibraryTree::folderItem(int index) const
{
    // The -1 of a failed prefix lookup ends here as null, so callers need to test the pointer
    // only.
    return index >= 0 && index < m_folders.size() ? m_folders.at(index) : nullptr;
}

LibTreeStandardItem *LibraryTree::folderOf(const QString &standardName) const
{
    const auto it = m_file.folderByStandardName.constFind(standardName);
    // An unknown name has to be told apart by the iterator: value() would return 0 for it, which
    // is the index of the first folder.
    return it == m_file.folderByStandardName.constEnd() ? nullptr : folderItem(it.value());
}

// Tries four places in turn: the tree file's icon in the image folder, the same file name in the
// resources, a resource named after the block, and the general picture. A function block "ABC"
// without an icon entry thus gets ":/LibraryIcon/ABC.png" if that exists, else
// ":/LibraryIcon/FB_.png". The last path is returned without a check.
QString LibraryTree::blockIconPath(const QString &name, bool isFunctionBlock) const
{
    const auto it = m_file.iconByStandardName.constFind(name);
    if (it != m_file.iconByStandardName.constEnd() && !isBlank(it.value())) {
        if (QFileInfo::exists(m_imageFolder + it.value()))
            return m_imageFolder + it.value();
        if (QFileInfo::exists(m_iconPrefix + it.value()))
            return m_iconPrefix + it.value();
    }
    const QString own = m_iconPrefix + name + QStringLiteral(".png");
    if (QFileInfo::exists(own))
        return own;
    return m_iconPrefix + (isFunctionBlock ? QStringLiteral("FB_.png") : QStringLiteral("FC_.png"));
}

// The texts come from the tree file and not from the record, so the caller first makes sure
// through folderOf that the name is listed. The item has no parent yet and belongs to the caller
// until it is appended to a folder.
LibTreeStandardItem *LibraryTree::newBlockItem(const QString &standardName, bool isFunctionBlock,
                                               const QVariant &record)
{
    auto *item = new LibTreeStandardItem;
    item->setFlags((item->flags() | Qt::ItemIsDragEnabled) & ~Qt::ItemIsEditable);
    const LibTreeItemInfo info = m_file.infoByStandardName.value(standardName);
    item->setName(info.name);
    item->setStandardName(info.standardName);
    item->setDescription(info.description);
    item->setIcon(iconOf(blockIconPath(standardName, isFunctionBlock)));
    item->setData(record, LibTreeStandardItem::RecordRole);
    return item;
}

// A function's own entry in the tree file comes first; only without one is a basic type conversion
// placed by its name prefix. A function that fits neither way is left out of the tree and of the
// returned list.
void LibraryTree::loadStandardFunctions(QList<IECStandardFuncPara> &functions)
{
    QList<IECStandardFuncPara> placed;
    QList<LibTreeStandardItem *> filled;
    for (const IECStandardFuncPara &function : qAsConst(functions)) {
        if (LibTreeStandardItem *folder = folderOf(function.name)) {
            LibTreeStandardItem *item = newBlockItem(function.name, false, QVariant::fromValue(function));
            folder->appendRow(item);
            // A folder is noted once, so it is sorted a single time after the loop, however many
            // functions it received.
            if (!filled.contains(folder))
                filled << folder;
            emit loadFavoritesTree(item);
            placed << function;
        } else if (function.funcType == QLatin1String("Basic Type conversion")) {
            LibTreeStandardItem *folder = folderItem(m_file.typeConversionFolder(function.name));
            if (!folder)
                continue;
            auto *item = new LibTreeStandardItem;
            item->setFlags((item->flags() | Qt::ItemIsDragEnabled) & ~Qt::ItemIsEditable);
            item->setName(function.name);
            item->setStandardName(function.name);
            item->setDescription(function.name);
            item->setIcon(iconOf(m_iconPrefix + QStringLiteral("TypeConversion.png")));
            item->setData(QVariant::fromValue(function), LibTreeStandardItem::RecordRole);
            // Sent before the item is appended, so a directly connected receiver sees it without a
            // parent; the functions with their own entry are announced after they are appended.
            emit loadFavoritesTree(item);
            folder->appendRow(item);
            placed << function;
        }
    }
    // Every folder of standard functions in name order; conversions keep the table's order.
    for (LibTreeStandardItem *folder : qAsConst(filled))
        folder->sortChildren(0);
    functions = placed;
}

void LibraryTree::addBlockItems(QList<FuncBlockPara> &blocks)
{
    QList<FuncBlockPara> placed;
    // A block without a folder is skipped and drops out of the caller's list. Nothing is sorted
    // here: the blocks follow what the folder already holds, in the order of the list.
    for (const FuncBlockPara &block : qAsConst(blocks)) {
        LibTreeStandardItem *folder = folderOf(block.name);
        if (!folder)
            continue;
        LibTreeStandardItem *item = newBlockItem(block.name, block.isFunctionBlock, QVariant::fromValue(block));
        emit loadFavoritesTree(item);
        folder->appendRow(item);
        placed << block;
    }
    blocks = placed;
}

LibTreeStandardItem *LibraryTree::topFolder(const QString &name) const
{
    for (int row = m_model->rowCount() - 1; row >= 0; --row)
        if (m_model->item(row)->text() == name)
            return libTreeItem(m_model->item(row));
    return nullptr;
}

bool LibraryTree::addImportedLibrary(const QString &name, const QList<FuncBlockPara> &blocks, bool ask)
{
    LibTreeStandardItem *folder = nullptr;
    for (int row = 0; row < m_model->rowCount() && !folder; ++row)
        if (m_model->item(row)->text() == name)
            folder = libTreeItem(m_model->item(row));
    // The folder test comes first, so a new name is never asked about. Any answer but No goes on
    // with the import.
    if (folder && ask
        && handedPrompts(m_prompts, "The library tree").question(
               nullptr, tr("Warning"),
               name + QStringLiteral(" alreadly exists,are you sure to add this imported library to ") + name
                   + QStringLiteral("?"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
               == QMessageBox::No)
        return false;
    if (!folder) {
        folder = new LibTreeStandardItem(name);
        m_model->appendRow(folder);
    }
    // Set on a folder that was found as well as on a new one, so an existing folder of that name
    // takes on the kind and picture of a user library.
    folder->setIcon(iconOf(collapseUserIcon));
    folder->setIsFolder(true);
    folder->setKind(UserLibrary);
    setFolderFlags(folder);
    // All three texts are the block's own name; the tree file is consulted for the picture alone.
    for (const FuncBlockPara &block : blocks) {
        auto *item = new LibTreeStandardItem;
        item->setFlags((item->flags() | Qt::ItemIsDragEnabled) & ~Qt::ItemIsEditable);
        item->setName(block.name);
        item->setStandardName(block.name);
        item->setDescription(block.name);
        item->setIcon(iconOf(blockIconPath(block.name, block.isFunctionBlock)));
        item->setData(QVariant::fromValue(block), LibTreeStandardItem::RecordRole);
        emit loadFavoritesTree(item);
        folder->appendRow(item);
    }
    viewport()->update();
    return true;
}

void LibraryTree::removeLibraryItems(const QString &libraryName, const QStringList &blockNames)
{
    LibTreeStandardItem *folder = topFolder(libraryName);
    if (!folder)
        return;
    // Runs from the bottom up, because a removal moves the later rows: going down, the row after a
    // removed one would be passed over.
    for (int row = folder->rowCount() - 1; row >= 0; --row)
        if (blockNames.contains(folder->child(row)->text()))
            folder->removeRow(row);
    // The folder goes with its last item. The model deletes it, so the pointer must not be used
    // after this.
    if (folder->rowCount() == 0)
        m_model->removeRow(folder->row());
    viewport()->update();
}

void LibraryTree::setExpandIcon(const QModelIndex &index)
{
    LibTreeStandardItem *item = libTreeItem(m_model->itemFromIndex(index));
    if (!item)
        return;
    // The kind decides the picture; whatever is neither a user library nor a special folder gets
    // the plain one.
    item->setIcon(iconOf(item->kind() == UserLibrary     ? QStringLiteral(":/VantrelIcon/LibItemExpand_user.png")
                         : item->kind() == SpecialFolder ? QStringLiteral(":/VantrelIcon/LibItemExpand_special.png")
                                                         : QStringLiteral(":/VantrelIcon/LibItemExpand.png")));
    viewport()->update();
}

void LibraryTree::setCollapseIcon(const QModelIndex &index)
{
    LibTreeStandardItem *item = libTreeItem(m_model->itemFromIndex(index));
    if (!item)
        return;
    // These have to be the pictures given when the folders are created, because a new folder
    // starts collapsed without a signal to set its icon.
    item->setIcon(iconOf(item->kind() == UserLibrary     ? collapseUserIcon
                         : item->kind() == SpecialFolder ? collapseSpecialIcon
                                                         : collapseIcon));
    viewport()->update();
}

// The signals go out before the base class updates the selection, so receivers must rely on the
// arguments and not on the tree's current item.
void LibraryTree::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        QStandardItem *item = m_model->itemFromIndex(index);
        LibTreeStandardItem *libraryItem = libTreeItem(item);
        // Ladder instructions take this branch too, since their kind is not Block; that is why
        // addInstructions gives them a folder description.
        if (libraryItem && libraryItem->kind() != Block)
            emit showFolderProperty(libraryItem->text(), libraryItem->folderDescription());
        else if (item && !item->hasChildren())
            emit showSelectFuncItemProperty(item);
    }
    QTreeView::mousePressEvent(event);
}

void LibraryTree::startDrag(Qt::DropActions) { dragSelection(handedPrompts(m_prompts, "The library tree"), this); }

void LibraryTree::contextMenuEvent(QContextMenuEvent *event)
{
    // Below the last item indexAt gives an invalid index and itemFromIndex null, so libTreeItem
    // has to accept null.
    LibTreeStandardItem *item = libTreeItem(m_model->itemFromIndex(indexAt(event->pos())));
    // Favourites hold blocks only.
    if (!item || item->hasChildren() || item->isFolder() || item->kind() == Instruction)
        return;
    QMenu menu;
    QAction *add = menu.addAction(QIcon(QStringLiteral(":/VantrelIcon/Add_Favorite.png")), tr("Add to favorites"));
    // The menu is local and owns the action, so this connection ends with the handler and the
    // captured item is not kept beyond it.
    connect(add, &QAction::triggered, this, [this, item] { emit addToFavorites(item); });
    handedPrompts(m_prompts, "The library tree").menu(&menu, event->globalPos());
}
