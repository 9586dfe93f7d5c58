#include "TasksComponent.h"

#include "TaskConfig.h"
#include "TaskConfigManager.h"

TaskComponent::TaskComponent(TaskConfig *task) : m_task(task) {}

TaskComponent::~TaskComponent()
{
    if (m_item)
        qDeleteAll(m_item->takeChildren());
}

QString TaskComponent::itemText() const { return m_task ? m_task->name() : QString(); }

void TaskComponent::fillItem(TreeItemWithComponent *item)
{
    // The program instances are shown as plain children until their nodes exist.
    if (!m_task)
        return;
    for (const QString &program : m_task->programs())
        item->addChild(new QTreeWidgetItem(QStringList(program)));
}

void TaskComponent::refresh()
{
    if (!m_item)
        return;
    qDeleteAll(m_item->takeChildren());
    fillItem(m_item);
}

TasksComponent::TasksComponent(TaskConfigManager *manager, ProjectManager *) : m_manager(manager)
{
    if (m_manager)
        for (TaskConfig *task : m_manager->tasks())
            m_tasks << new TaskComponent(task);
}

TasksComponent::~TasksComponent() { qDeleteAll(m_tasks); }

void TasksComponent::fillItem(TreeItemWithComponent *item)
{
    for (TaskComponent *task : m_tasks)
        item->addChild(task->treeItem());
}

void TasksComponent::refresh()
{
    for (TaskComponent *task : m_tasks)
        task->refresh();
}
