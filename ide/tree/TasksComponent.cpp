/*
 * Keeps one child node per task of the task manager, from construction through adding, reordering
 * and removal. m_tasks is filled in the manager's order; a move goes to the manager first, then to
 * the tree items if there are any, then to the list. removeTaskNode only drops a node from the
 * list: it neither deletes it nor tells the manager.
 */
#include "TasksComponent.h"

#include "ProjectManager.h"
#include "TaskComponent.h"
#include "project/TaskConfig.h"
#include "project/ui/TaskConfigDialog.h"
#include "project/TaskConfigManager.h"
#include "foundation/UserPrompts.h"

#include <QIcon>
#include <QMenu>

TasksComponent::TasksComponent(TaskConfigManager *manager, ProjectManager *projectManager)
    : m_manager(manager), m_projectManager(projectManager)
{
    if (m_manager)
        for (TaskConfig *task : m_manager->tasks())
            m_tasks << new TaskComponent(task, projectManager, this);
}

TasksComponent::~TasksComponent()
{
    // takeLast takes the node out of the list before its destructor runs, so m_tasks never holds a
    // deleted node.
    while (!m_tasks.isEmpty())
        delete m_tasks.takeLast();
}

void TasksComponent::fillItem(TreeItemWithComponent *item)
{
    item->setIcon(0, QIcon(QStringLiteral(":/VantrelIcon/tasks.png")));
    for (TaskComponent *task : qAsConst(m_tasks))
        item->addChild(task->treeItem());
}

void TasksComponent::showContextMenu(const QPoint &position)
{
    QMenu menu;
    connect(menu.addAction(tr("New task")), &QAction::triggered, this, &TasksComponent::addTask);
    m_projectManager->prompts().menu(&menu, position);
}

TaskComponent *TasksComponent::addTask()
{
    if (!m_manager || !m_projectManager)
        return nullptr;
    // The limit counts tree items: with 29 the dialog still opens, with 30 it does not.
    if (treeItem()->childCount() >= 30) {
        m_projectManager->warn(tr("Warning"), tr("Cannot add more than thirty tasks."));
        return nullptr;
    }
    TaskConfigDialog dialog(m_manager, nullptr, m_projectManager->prompts());
    if (m_projectManager->prompts().exec(&dialog) != QDialog::Accepted)
        return nullptr;
    auto *node = new TaskComponent(m_manager->addTask(dialog.name, dialog.type, dialog.interval, dialog.single),
                                   m_projectManager, this);
    m_tasks << node;
    // Without an item the list is enough, as fillItem adds a child for each node in it.
    if (m_item) {
        m_item->addChild(node->treeItem());
        m_item->setExpanded(true);
    }
    return node;
}

void TasksComponent::moveTask(TaskComponent *node, int step)
{
    const int j = m_tasks.indexOf(node);
    // An unknown node or a step past either end changes nothing: the first task moved up gives 0 -
    // 1 = -1.
    if (j < 0 || j + step < 0 || j + step >= m_tasks.size())
        return;
    if (step > 0)
        m_manager->moveTaskDown(node->task());
    else
        m_manager->moveTaskUp(node->task());
    if (m_item) {
        const int i = m_item->indexOfChild(node->treeItem());
        if (i >= 0) {
            // An item taken out of the tree loses its expanded state, so it is read before and set
            // again after.
            const bool expanded = node->treeItem()->isExpanded();
            m_item->takeChild(i);
            // Moving B down in A, B, C takes it from 1, leaving A, C, and inserts it at 2: A, C,
            // B.
            m_item->insertChild(i + step, node->treeItem());
            node->treeItem()->setExpanded(expanded);
        }
    }
    m_tasks.move(j, j + step);
}

void TasksComponent::moveTaskUp(TaskComponent *node) { moveTask(node, -1); }

void TasksComponent::moveTaskDown(TaskComponent *node) { moveTask(node, 1); }

void TasksComponent::removeTaskNode(TaskComponent *node) { m_tasks.removeOne(node); }
