/*
 * Implements the project root and the user folders of the programming tree, which share their
 * creation, paste, import and drag code through free functions. A menu action asks the project
 * manager for a new node, and placeUnder() sorts its item into the clicked one. A drag is first
 * judged by canMoveTreeItem() and then carried out by moveTreeItem(), which relies on that check.
 * A folder can also gather its POUs recursively and write them as a library file, while the root
 * opens the project properties in a sub-window.
 */
#include "ProjectInfoComponent.h"

#include "HandleSubWindow.h"
#include "PlcDocumentFile.h"
#include "PouCommands.h"
#include "PouComponent.h"
#include "ProjectManager.h"
#include "ProjectPropertyFrame.h"
#include "plc_pou.h"

#include <QApplication>
#include <QDomDocument>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

namespace {
// Hands the node back in every case, so callers can return the result directly. A null node, as
// after a cancelled name prompt, inserts nothing; otherwise the parent is expanded to make the new
// entry visible.
ProjectTreeNode *placeUnder(QTreeWidgetItem *item, ProjectTreeNode *node)
{
    if (node && item) {
        insertChildItemSorted(item, node->treeItem());
        item->setExpanded(true);
    }
    return node;
}

// Gives null without a manager, and also when the manager made no node, so callers have one value
// to test for failure.
ProjectTreeNode *newPouUnder(ProjectManager *manager, QTreeWidgetItem *item, PouCreation kind)
{
    if (!manager)
        return nullptr;
    switch (kind) {
    case PouCreation::Program: return placeUnder(item, manager->newProgram());
    case PouCreation::Function: return placeUnder(item, manager->newFunction());
    case PouCreation::FunctionBlock: return placeUnder(item, manager->newFunctionBlock());
    }
    return nullptr;
}
} // namespace

// The menu is the context object of the connections, so they end with it. The lambdas hold plain
// copies of the manager and item pointers; both must outlive the menu.
void addPouCommandActions(QMenu *menu, ProjectManager *manager, QTreeWidgetItem *item)
{
    auto place = [item](ProjectTreeNode *node) { placeUnder(item, node); };
    QObject::connect(menu->addAction(QObject::tr("New program")), &QAction::triggered, menu,
                     [=] { place(manager->newProgram()); });
    QObject::connect(menu->addAction(QObject::tr("New function")), &QAction::triggered, menu,
                     [=] { place(manager->newFunction()); });
    QObject::connect(menu->addAction(QObject::tr("New function block")), &QAction::triggered, menu,
                     [=] { place(manager->newFunctionBlock()); });
    QObject::connect(menu->addAction(QObject::tr("New folder")), &QAction::triggered, menu,
                     [=] { place(manager->newFolder()); });
    QAction *paste = menu->addAction(QObject::tr("Paste Pou"));
    // The clipboard is looked at once, while the menu is built. The action stays disabled unless
    // the clipboard holds data in the POU format.
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    paste->setEnabled(clip && clip->hasFormat(PouCommands::clipboardFormat));
    QObject::connect(paste, &QAction::triggered, menu, [=] { place(manager->pastePou()); });
    QObject::connect(menu->addAction(QObject::tr("Import pous")), &QAction::triggered, menu, [=] {
        const QString file =
            ProjectManager::askFile(QObject::tr("Select Library File"), QStringLiteral("Import lib(*poulib)"), false);
        // Import gets the parent item itself instead of going through place(), since one library
        // can bring in several POUs. An empty file name means the user cancelled.
        if (!file.isEmpty())
            manager->importPous(file, item);
    });
}

namespace {
// Appends the POUs in tree order, going down only into folders. For a folder with POU A, subfolder
// S holding B, and then POU C, the list becomes A, B, C. Items of other kinds are passed over.
void collectPous(QTreeWidgetItem *item, QList<PlcPou *> &pous)
{
    for (int i = 0; i < item->childCount(); ++i) {
        auto *child = dynamic_cast<TreeItemWithComponent *>(item->child(i));
        if (!child)
            continue;
        if (auto *node = dynamic_cast<PouComponent *>(child->getComponent()))
            pous << node->plcPou();
        else if (child->getType() == FolderItemType)
            collectPous(child, pous);
    }
}
} // namespace

// Decides from both the drag data and the dragged item, which must agree: a folder mark needs a
// folder item, and a POU mark needs one of the POU item types.
bool canMoveTreeItem(QTreeWidgetItem *target, TreeItemWithComponent *source, const QMimeData *data)
{
    if (!target || !source || !data || !data->hasFormat(QStringLiteral("NODE_TYPE")))
        return false;
    // Only a drag of this tree's own selection moves anything.
    const QString kind = QString::fromUtf8(data->data(QStringLiteral("NODE_TYPE")));
    const int type = source->getType();
    const bool pouKind = kind == QLatin1String("FC_NODE") || kind == QLatin1String("FB_NODE")
                         || kind == QLatin1String("PROGRAM_NODE");
    // This range test needs the program, function and function block item types to stay adjacent
    // in their enum, with the program first and the function block last. It does not compare the
    // exact kind, only that the item is a POU.
    if (pouKind && (type < ProgramItemType || type > FunctionBlockItemType))
        return false;
    if (kind == QLatin1String("FOLDER_NODE") && type != FolderItemType)
        return false;
    if (!pouKind && kind != QLatin1String("FOLDER_NODE"))
        return false;
    // Dragging folder A onto a folder inside A has to be refused: moveTreeItem() would detach A
    // together with the target and then hang A below itself.
    return source != target && !treeItemHasChild(target, source) && !treeItemHasDescendant(source, target);
}

void moveTreeItem(QTreeWidgetItem *target, TreeItemWithComponent *source)
{
    // removeChild() detaches without deleting, so the item keeps its children. It has to come
    // first, because Qt does not insert an item that still has a parent.
    if (QTreeWidgetItem *parent = source->parent())
        parent->removeChild(source);
    insertChildItemSorted(target, source);
    target->setExpanded(true);
}

ProjectInfoComponent::ProjectInfoComponent(ProjectManager *manager, QMdiArea *mdiArea)
    : m_manager(manager), m_mdiArea(mdiArea), m_subWindow(new HandleSubWindow(this, mdiArea))
{
}

// The holder is created in the constructor, so no null test is needed here.
ProjectInfoComponent::~ProjectInfoComponent()
{
    m_subWindow->destroySubWindow();
    delete m_subWindow;
}

ProjectTreeNode *ProjectInfoComponent::newPou(PouCreation kind) { return newPouUnder(m_manager, treeItem(), kind); }

void ProjectInfoComponent::doubleClicked() { m_subWindow->showSubWindow(); }

QWidget *ProjectInfoComponent::createSubWindowWidget(QWidget *) { return new ProjectPropertyFrame(m_manager); }

// Both values are read from the tree item, so the node must have its item before the window is
// shown.
QPair<QString, QIcon> ProjectInfoComponent::subWindowTitleAndIcon()
{
    TreeItemWithComponent *item = treeItem();
    return {item->text(0), item->icon(0)};
}

QString ProjectInfoComponent::itemText() const { return m_manager ? m_manager->projectName() : QString(); }

void ProjectInfoComponent::fillItem(TreeItemWithComponent *item)
{
    if (m_manager)
        item->setToolTip(0, m_manager->projectPath());
}

void ProjectInfoComponent::showContextMenu(const QPoint &position)
{
    QMenu menu;
    addPouCommandActions(&menu, m_manager, treeItem());
    menu.exec(position);
}

bool ProjectInfoComponent::canDrop(TreeItemWithComponent *source, const QMimeData *data)
{
    return canMoveTreeItem(treeItem(), source, data);
}

void ProjectInfoComponent::dropItem(TreeItemWithComponent *source, const QMimeData *) { moveTreeItem(treeItem(), source); }

ProjectFolderComponent::ProjectFolderComponent(ProjectManager *manager, const QString &name)
    : m_manager(manager), m_name(name)
{
}

ProjectTreeNode *ProjectFolderComponent::newPou(PouCreation kind) { return newPouUnder(m_manager, treeItem(), kind); }

void ProjectFolderComponent::showContextMenu(const QPoint &position)
{
    QMenu menu;
    addPouCommandActions(&menu, m_manager, treeItem());
    menu.addSeparator();
    connect(menu.addAction(tr("Export To Library")), &QAction::triggered, this,
            &ProjectFolderComponent::exportFloderPou);
    menu.exec(position);
}

// Collects the POUs only to avoid asking for a file when there is nothing to export; exportPous()
// gathers them again, as it can also be called directly.
void ProjectFolderComponent::exportFloderPou()
{
    QList<PlcPou *> pous;
    collectPous(treeItem(), pous);
    if (pous.isEmpty())
        return;
    const QString file = ProjectManager::askFile(QStringLiteral("Export To Library"),
                                                 QStringLiteral("Pou Export files(*.poulib);;All Files(*)"), true);
    if (!file.isEmpty())
        exportPous(file);
}

bool ProjectFolderComponent::exportPous(const QString &fileName)
{
    QList<PlcPou *> pous;
    collectPous(treeItem(), pous);
    if (pous.isEmpty())
        return false;
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("project"));
    // The elements are created without namespace support, so the namespace declarations are
    // written as ordinary attributes.
    root.setAttribute(QStringLiteral("xmlns:ns1"), QStringLiteral("http://www.plcopen.org/xml/tc6_0201"));
    root.setAttribute(QStringLiteral("xmlns"), QStringLiteral("http://www.plcopen.org/xml/tc6_0201"));
    root.setAttribute(QStringLiteral("xmlns:xhtml"), QStringLiteral("http://www.w3.org/1999/xhtml"));
    root.setAttribute(QStringLiteral("xmlns:xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    doc.appendChild(root);
    QDomElement pousElement = doc.createElement(QStringLiteral("pous"));
    root.appendChild(pousElement);
    for (PlcPou *pou : pous) {
        // The POU is committed before its element is read, so that the export is taken from the
        // committed state.
        pou->commit();
        // The deep copy belongs to the new document. Appending the element itself would move it
        // out of the project's own document.
        pousElement.appendChild(doc.importNode(pou->pouElement(), true));
    }
    // Written whole or not at all: a failed export leaves the old library.
    return PlcDocumentFile::write(
        fileName, QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + doc.toByteArray(1), nullptr);
}

// Carries only the kind of the dragged node. Which folder is meant reaches the target as the
// source item of canDrop() and dropItem().
QMimeData *ProjectFolderComponent::createMimeData()
{
    auto *data = new QMimeData;
    data->setData(QStringLiteral("NODE_TYPE"), QByteArrayLiteral("FOLDER_NODE"));
    return data;
}

bool ProjectFolderComponent::canDrop(TreeItemWithComponent *source, const QMimeData *data)
{
    return canMoveTreeItem(treeItem(), source, data);
}

void ProjectFolderComponent::dropItem(TreeItemWithComponent *source, const QMimeData *) { moveTreeItem(treeItem(), source); }
