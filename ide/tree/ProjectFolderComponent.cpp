/*
 * Handles a folder of the project tree. The folder keeps no list of its contents: the children of
 * its tree item are the contents, and exporting and deleting walk those items. Creating, pasting
 * and importing go to PouTreeCommands with the folder's item as the target. The menu actions ask
 * the user, while deleteWithContents(), deleteKeepingContents() and exportPous() act at once. Both
 * delete methods end by deleting the folder node itself.
 */
#include "ProjectFolderComponent.h"

#include "PouComponent.h"
#include "PouLibraryExport.h"
#include "ProjectManager.h"
#include "TreeIcons.h"
#include "foundation/UserPrompts.h"

#include <QMenu>
#include <QMimeData>

namespace {
// Goes depth first in the order of the tree: a folder with A, a subfolder holding B, and then C
// gives A, B, C. Items that are neither a folder nor a POU are skipped.
void collectPousOf(QTreeWidgetItem *item, QList<PlcPou *> &pous)
{
    for (int i = 0; i < item->childCount(); ++i) {
        auto *child = dynamic_cast<TreeItemWithComponent *>(item->child(i));
        if (!child)
            continue;
        if (child->getType() == FolderItemType)
            collectPousOf(child, pous);
        else if (auto *node = dynamic_cast<PouComponent *>(child->getComponent()))
            pous << node->plcPou();
    }
}
} // namespace

ProjectFolderComponent::ProjectFolderComponent(ProjectManager *manager, const QString &name)
    : m_manager(manager), m_name(name)
{
    initTreeIcons();
}

void ProjectFolderComponent::fillItem(TreeItemWithComponent *item)
{
    item->setIcon(0, QIcon(QStringLiteral(":/VantrelIcon/floder.png")));
}

ProjectTreeNode *ProjectFolderComponent::newPou(PouCreation kind)
{
    return PouTreeCommands::newPou(m_manager, treeItem(), kind);
}

ProjectTreeNode *ProjectFolderComponent::newFolder() { return PouTreeCommands::newFolder(m_manager, treeItem()); }

ProjectTreeNode *ProjectFolderComponent::pastePou() { return PouTreeCommands::pastePou(m_manager, treeItem()); }

void ProjectFolderComponent::importPous() { PouTreeCommands::importPous(m_manager, treeItem()); }

void ProjectFolderComponent::showContextMenu(const QPoint &position)
{
    QMenu menu;
    connect(menu.addAction(tr("New program")), &QAction::triggered, this, &ProjectFolderComponent::newProgram);
    connect(menu.addAction(tr("New function")), &QAction::triggered, this, &ProjectFolderComponent::newFunction);
    connect(menu.addAction(tr("New function block")), &QAction::triggered, this, &ProjectFolderComponent::newFb);
    connect(menu.addAction(tr("New folder")), &QAction::triggered, this, &ProjectFolderComponent::newFolder);
    menu.addSeparator();
    connect(menu.addAction(QIcon(QStringLiteral(":/VantrelIcon/output.png")), tr("Export to library")),
            &QAction::triggered, this, &ProjectFolderComponent::exportFloderPou);
    connect(menu.addAction(QIcon(QStringLiteral(":/VantrelIcon/import.png")), tr("Import pous")), &QAction::triggered,
            this, &ProjectFolderComponent::importPous);
    menu.addSeparator();
    connect(menu.addAction(tr("Rename")), &QAction::triggered, this, &ProjectFolderComponent::renameAction);
    connect(menu.addAction(tr("Delete")), &QAction::triggered, this, &ProjectFolderComponent::deleteAction);
    QAction *paste = menu.addAction(tr("Paste Pou"));
    // Read when the menu is built, so the entry is greyed out if there is nothing to paste at that
    // moment.
    paste->setEnabled(PouTreeCommands::canPaste());
    connect(paste, &QAction::triggered, this, &ProjectFolderComponent::pastePou);
    // Delete can destroy this folder while the menu runs, so no member may be used after this
    // call.
    m_manager->prompts().menu(&menu, position);
}

void ProjectFolderComponent::renameAction()
{
    QString name;
    if (!m_manager || !m_manager->askText(tr("Rename"), tr("New Name:"), &name))
        return;
    // The name is held both here and as the item's text, so the two have to change together.
    m_name = name;
    treeItem()->setText(0, name);
}

void ProjectFolderComponent::deleteAction()
{
    // An empty folder goes without a question, and so needs no manager.
    if (treeItem()->childCount() == 0) {
        deleteWithContents();
        return;
    }
    if (!m_manager)
        return;
    // Ok deletes the folder with everything in it, and No deletes only the folder and moves its
    // contents up a level. Any other answer changes nothing.
    switch (m_manager->prompts().question(nullptr, QString(), tr("Do you want to delete all objects int this folder?"),
                                          QMessageBox::Ok | QMessageBox::No | QMessageBox::Cancel,
                                          QMessageBox::Cancel)) {
    case QMessageBox::Ok: deleteWithContents(); break;
    case QMessageBox::No: deleteKeepingContents(); break;
    default: break;
    }
}

void ProjectFolderComponent::deleteWithContents()
{
    TreeItemWithComponent *item = treeItem();
    // Takes the first child each time, because the rest move up as children leave. n starts at the
    // number of children and falls on each pass, so the loop ends even if a child stays where it
    // is, as a POU node without a manager does.
    for (int n = item->childCount(); n > 0 && item->childCount() > 0; --n) {
        auto *child = dynamic_cast<TreeItemWithComponent *>(item->child(0));
        if (!child) {
            // takeChild() hands the item over to the caller, so it has to be deleted here.
            delete item->takeChild(0);
            continue;
        }
        if (auto *folder = dynamic_cast<ProjectFolderComponent *>(child->getComponent()))
            folder->deleteWithContents();
        else if (auto *pou = dynamic_cast<PouComponent *>(child->getComponent()))
            pou->removeMyself();
        else
            item->removeChild(child);
    }
    delete this;
}

void ProjectFolderComponent::deleteKeepingContents()
{
    TreeItemWithComponent *item = treeItem();
    QTreeWidgetItem *parent = item->parent();
    // The children are taken out before the folder goes, since a QTreeWidgetItem deletes the
    // children it still has when it is destroyed.
    const QList<QTreeWidgetItem *> children = item->takeChildren();
    for (QTreeWidgetItem *child : children) {
        auto *node = dynamic_cast<TreeItemWithComponent *>(child);
        // Tree nodes are sorted in among the parent's children; a plain item goes to the end.
        if (parent && node)
            insertChildItemSorted(parent, node);
        else if (parent)
            parent->addChild(child);
    }
    delete this;
}

QList<PlcPou *> ProjectFolderComponent::collectPous()
{
    QList<PlcPou *> pous;
    collectPousOf(treeItem(), pous);
    return pous;
}

void ProjectFolderComponent::exportFloderPou()
{
    // Without a POU anywhere below, it returns before the file dialog opens, and no message is
    // shown.
    if (!m_manager || collectPous().isEmpty())
        return;
    const QString file = m_manager->askFile(QStringLiteral("Export To Library"),
                                            QStringLiteral("Pou Export files(*.poulib);;All Files(*)"), true);
    if (file.isEmpty())
        return;
    QString error;
    if (!exportPous(file, &error))
        m_manager->warn(tr("Warning"), error);
}

// Collects the POUs again at the time of writing, so the file matches the present tree. Called
// directly on a folder without POUs, it fails with the reason from writePouLibrary().
bool ProjectFolderComponent::exportPous(const QString &fileName, QString *error)
{
    return writePouLibrary(fileName, collectPous(), error);
}

// Carries only the kind of node and no name, because the drop methods receive the dragged item
// itself.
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

void ProjectFolderComponent::dropItem(TreeItemWithComponent *source, const QMimeData *data)
{
    // Checks again and does not rely on an earlier canDrop(), so a move that is not allowed
    // changes nothing.
    if (canDrop(source, data))
        moveTreeItem(treeItem(), source);
}
