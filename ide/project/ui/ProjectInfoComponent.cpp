#include "ProjectInfoComponent.h"

#include "PouCommands.h"
#include "PouComponent.h"
#include "ProjectManager.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

void addPouCommandActions(QMenu *menu, ProjectManager *manager, QTreeWidgetItem *item)
{
    auto place = [item](ProjectTreeNode *node) {
        if (node && item) {
            insertChildItemSorted(item, node->treeItem());
            item->setExpanded(true);
        }
    };
    QObject::connect(menu->addAction(QObject::tr("New program")), &QAction::triggered, menu,
                     [=] { place(manager->newProgram()); });
    QObject::connect(menu->addAction(QObject::tr("New function")), &QAction::triggered, menu,
                     [=] { place(manager->newFunction()); });
    QObject::connect(menu->addAction(QObject::tr("New function block")), &QAction::triggered, menu,
                     [=] { place(manager->newFunctionBlock()); });
    QObject::connect(menu->addAction(QObject::tr("New folder")), &QAction::triggered, menu,
                     [=] { place(manager->newFolder()); });
    QAction *paste = menu->addAction(QObject::tr("Paste Pou"));
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    paste->setEnabled(clip && clip->hasFormat(PouCommands::clipboardFormat));
    QObject::connect(paste, &QAction::triggered, menu, [=] { place(manager->pastePou()); });
}

bool canMoveTreeItem(QTreeWidgetItem *target, TreeItemWithComponent *source, const QMimeData *data)
{
    if (!target || !source || !data || !data->hasFormat(QStringLiteral("NODE_TYPE")))
        return false;
    // Only a drag of this tree's own selection moves anything.
    const QString kind = QString::fromUtf8(data->data(QStringLiteral("NODE_TYPE")));
    const int type = source->getType();
    const bool pouKind = kind == QLatin1String("FC_NODE") || kind == QLatin1String("FB_NODE")
                         || kind == QLatin1String("PROGRAM_NODE");
    if (pouKind && (type < ProgramItemType || type > FunctionBlockItemType))
        return false;
    if (kind == QLatin1String("FOLDER_NODE") && type != FolderItemType)
        return false;
    if (!pouKind && kind != QLatin1String("FOLDER_NODE"))
        return false;
    return source != target && !treeItemHasChild(target, source) && !treeItemHasDescendant(source, target);
}

void moveTreeItem(QTreeWidgetItem *target, TreeItemWithComponent *source)
{
    if (QTreeWidgetItem *parent = source->parent())
        parent->removeChild(source);
    insertChildItemSorted(target, source);
    target->setExpanded(true);
}

ProjectInfoComponent::ProjectInfoComponent(ProjectManager *manager, QMdiArea *mdiArea)
    : m_manager(manager), m_mdiArea(mdiArea)
{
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

void ProjectFolderComponent::showContextMenu(const QPoint &position)
{
    QMenu menu;
    addPouCommandActions(&menu, m_manager, treeItem());
    menu.exec(position);
}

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
