/*
 * Builds the tree nodes for the tasks and keeps them in step with the task data. TasksComponent
 * makes and owns one TaskComponent per task of the manager, and each of those fills its item from
 * the program list of its task. A drop travels from dropItem to addProgramInstance, which changes
 * the task first and the tree second.
 */
#include "TasksComponent.h"

#include "TaskConfig.h"
#include "TaskConfigManager.h"
#include "ProjectManager.h"

#include <QDataStream>
#include <QMimeData>

#include <memory>

TaskComponent::TaskComponent(TaskConfig *task, ProjectManager *manager) : m_task(task), m_manager(manager) {}

bool TaskComponent::canDrop(TreeItemWithComponent *source, const QMimeData *)
{
    auto *node = source ? dynamic_cast<ComponentBaseInterface *>(source->getComponent()) : nullptr;
    return node && node->componentType() == ProgramPouComponentType;
}

void TaskComponent::dropItem(TreeItemWithComponent *source, const QMimeData *)
{
    if (!source || !source->getComponent())
        return;
    // createMimeData hands over a new object, which the unique_ptr frees on each return path.
    std::unique_ptr<QMimeData> data(source->getComponent()->createMimeData());
    if (!data || !data->hasFormat(QStringLiteral("newProgramInstance")))
        return;
    QDataStream stream(data->data(QStringLiteral("newProgramInstance")));
    QString name;
    stream >> name;
    addProgramInstance(name);
}

bool TaskComponent::addProgramInstance(const QString &name)
{
    if (!m_task || !m_manager || !m_manager->findProgramComponent(name))
        return false;
    // There is no check for duplicates: dropping the same program twice lists it twice.
    m_task->programsRef() << name;
    // Without an item only the task changes; fillItem later adds the child from the program list.
    if (m_item)
        m_item->addChild(new QTreeWidgetItem(QStringList(name)));
    return true;
}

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
    // The old children go first, since fillItem only appends and would show each program twice.
    qDeleteAll(m_item->takeChildren());
    fillItem(m_item);
}

TasksComponent::TasksComponent(TaskConfigManager *manager, ProjectManager *projectManager)
    : m_manager(manager), m_projectManager(projectManager)
{
    if (m_manager)
        for (TaskConfig *task : m_manager->tasks())
            m_tasks << new TaskComponent(task, projectManager);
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

TaskComponent *TasksComponent::addTask()
{
    // Counted before the prompt opens: with 29 tasks one more is allowed, with 30 the user is not
    // asked at all.
    if (!m_manager || m_manager->tasks().size() >= 30)
        return nullptr;
    QString name;
    if (!ProjectManager::askText(tr("New Task"), tr("Task name:"), &name))
        return nullptr;
    // Trimmed before the check, so the name that is tested is exactly the name that is stored.
    name = name.trimmed();
    if (!m_manager->isTaskNameUsable(name))
        return nullptr;
    auto *node = new TaskComponent(m_manager->addTask(name, TaskConfig::CyclicTask, QString(), QString()), m_projectManager);
    m_tasks << node;
    if (m_item) {
        m_item->addChild(node->treeItem());
        m_item->setExpanded(true);
    }
    return node;
}
