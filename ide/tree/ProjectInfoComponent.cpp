/*
 * Gives the project's root item its behaviour in the programming tree, and supplies the creation,
 * paste, import and move routines that work on whichever tree item they are given. A command
 * starts in the context menu, goes through a slot to PouTreeCommands, has the ProjectManager make
 * the node, and ends with that node's item sorted in under the target item. Drag and drop takes a
 * second path: canMoveTreeItem decides, and moveTreeItem relocates the item without checking
 * again. The property page is reached by double click through the HandleSubWindow, which calls
 * back into this node for the widget, title and icon.
 */
#include "ProjectInfoComponent.h"
#include "foundation/UserPrompts.h"

#include "core/HandleSubWindow.h"
#include "project/PouCommands.h"
#include "PouComponent.h"
#include "ProjectFolderComponent.h"
#include "ProjectManager.h"
#include "ProjectPropertyFrame.h"
#include "TreeIcons.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

namespace PouTreeCommands {
// Passes the node through, so a cancelled or refused creation arrives as null and leaves as null.
// Without an item the node is returned unplaced, and putting it into the tree is up to the caller.
ProjectTreeNode *placeUnder(QTreeWidgetItem *item, ProjectTreeNode *node)
{
    if (node && item) {
        insertChildItemSorted(item, node->treeItem());
        item->setExpanded(true);
    }
    return node;
}

ProjectTreeNode *newPou(ProjectManager *manager, QTreeWidgetItem *item, PouCreation kind)
{
    if (!manager)
        return nullptr;
    ProjectTreeNode *node = nullptr;
    switch (kind) {
    case PouCreation::Program: node = placeUnder(item, manager->newProgram()); break;
    case PouCreation::Function: node = placeUnder(item, manager->newFunction()); break;
    case PouCreation::FunctionBlock: node = placeUnder(item, manager->newFunctionBlock()); break;
    }
    // Made to be written: it opens in its editor.
    if (auto *pou = dynamic_cast<PouComponent *>(node))
        pou->openEditor();
    return node;
}

ProjectTreeNode *newFolder(ProjectManager *manager, QTreeWidgetItem *item)
{
    return manager ? placeUnder(item, manager->newFolder()) : nullptr;
}

ProjectTreeNode *pastePou(ProjectManager *manager, QTreeWidgetItem *item)
{
    return manager ? placeUnder(item, manager->pastePou()) : nullptr;
}

// The item is handed on to the manager, which places each imported POU itself; placeUnder is not
// involved because one library can yield several nodes. A cancelled file dialog gives an empty
// name and ends the command.
void importPous(ProjectManager *manager, QTreeWidgetItem *item)
{
    if (!manager)
        return;
    const QString file = manager->askFile(QCoreApplication::translate("ProjectInfoComponent", "Select Library File"),
                                          QStringLiteral("Import lib(*poulib)"), false);
    if (!file.isEmpty())
        manager->importPous(file, item);
}

bool canPaste()
{
    // Qt may return null here when the clipboard offers no data, hence the test before hasFormat.
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    return clip && clip->hasFormat(PouCommands::clipboardFormat);
}
} // namespace PouTreeCommands

bool canMoveTreeItem(QTreeWidgetItem *target, TreeItemWithComponent *source, const QMimeData *data)
{
    if (!target || !source || !data || !data->hasFormat(QStringLiteral("NODE_TYPE")))
        return false;
    // The payload's kind must agree with the type of the dragged item: "FC_NODE" with a
    // FunctionItemType source can pass, while "FC_NODE" with a folder is refused. A POU that is
    // already a direct child of the target is refused too, since the move would change nothing.
    const QString kind = QString::fromLatin1(data->data(QStringLiteral("NODE_TYPE")));
    const int type = source->getType();
    if (kind == QLatin1String("PROGRAM_NODE"))
        return type == ProgramItemType && !treeItemHasChild(target, source);
    if (kind == QLatin1String("FC_NODE"))
        return type == FunctionItemType && !treeItemHasChild(target, source);
    if (kind == QLatin1String("FB_NODE"))
        return type == FunctionBlockItemType && !treeItemHasChild(target, source);
    // A folder needs two more tests than a POU. If folder A holds folder B, dropping A on B would
    // hang A below its own child and cut both off from the tree; the descendant test refuses that,
    // and the comparison with target refuses A on A.
    if (kind == QLatin1String("FOLDER_NODE"))
        return type == FolderItemType && source != target && !treeItemHasChild(target, source)
               && !treeItemHasDescendant(source, target);
    return false;
}

// Expects a pair that canMoveTreeItem accepted. The source leaves its old parent first, because a
// QTreeWidgetItem can be the child of one parent only.
void moveTreeItem(QTreeWidgetItem *target, TreeItemWithComponent *source)
{
    if (QTreeWidgetItem *parent = source->parent())
        parent->removeChild(source);
    insertChildItemSorted(target, source);
    target->setExpanded(true);
}

ProjectInfoComponent::ProjectInfoComponent(ProjectManager *manager, QMdiArea *mdiArea)
    : m_manager(manager), m_mdiArea(mdiArea), m_subWindow(new HandleSubWindow(this, mdiArea))
{
    initTreeIcons();
}

ProjectInfoComponent::~ProjectInfoComponent()
{
    // The window goes before its holder, while this node still exists to answer any callback.
    m_subWindow->destroySubWindow();
    delete m_subWindow;
}

ProjectTreeNode *ProjectInfoComponent::newPou(PouCreation kind)
{
    return PouTreeCommands::newPou(m_manager, treeItem(), kind);
}

ProjectTreeNode *ProjectInfoComponent::newFolder() { return PouTreeCommands::newFolder(m_manager, treeItem()); }

ProjectTreeNode *ProjectInfoComponent::pastePou() { return PouTreeCommands::pastePou(m_manager, treeItem()); }

void ProjectInfoComponent::importPous() { PouTreeCommands::importPous(m_manager, treeItem()); }

void ProjectInfoComponent::doubleClicked() { m_subWindow->showSubWindow(); }

// The frame is made without a parent; the argument is not used.
QWidget *ProjectInfoComponent::createSubWindowWidget(QWidget *) { return new ProjectPropertyFrame(m_manager); }

QPair<QString, QIcon> ProjectInfoComponent::subWindowTitleAndIcon()
{
    TreeItemWithComponent *item = treeItem();
    return {item->text(0), item->icon(0)};
}

QString ProjectInfoComponent::itemText() const { return m_manager ? m_manager->projectName() : QString(); }

void ProjectInfoComponent::fillItem(TreeItemWithComponent *item)
{
    item->setIcon(0, QIcon(QStringLiteral("://VantrelIcon/project_info.png")));
    if (m_manager)
        item->setToolTip(0, m_manager->projectPath());
}

void ProjectInfoComponent::showContextMenu(const QPoint &position)
{
    QMenu menu;
    connect(menu.addAction(tr("New program")), &QAction::triggered, this, &ProjectInfoComponent::newProgram);
    connect(menu.addAction(tr("New function")), &QAction::triggered, this, &ProjectInfoComponent::newFunction);
    connect(menu.addAction(tr("New function block")), &QAction::triggered, this, &ProjectInfoComponent::newFb);
    connect(menu.addAction(tr("New folder")), &QAction::triggered, this, &ProjectInfoComponent::newFolder);
    QAction *paste = menu.addAction(tr("Paste Pou"));
    // Decided once, when the menu is built; the clipboard is not watched while the menu is open.
    paste->setEnabled(PouTreeCommands::canPaste());
    connect(paste, &QAction::triggered, this, &ProjectInfoComponent::pastePou);
    menu.addSeparator();
    connect(menu.addAction(QIcon(QStringLiteral(":/VantrelIcon/import.png")), tr("Import pous")), &QAction::triggered,
            this, &ProjectInfoComponent::importPous);
    m_manager->prompts().menu(&menu, position);
}

bool ProjectInfoComponent::canDrop(TreeItemWithComponent *source, const QMimeData *data)
{
    return canMoveTreeItem(treeItem(), source, data);
}

void ProjectInfoComponent::dropItem(TreeItemWithComponent *source, const QMimeData *data)
{
    // The check is repeated at the drop, and it also covers null pointers, which moveTreeItem
    // would dereference.
    if (canDrop(source, data))
        moveTreeItem(treeItem(), source);
}
