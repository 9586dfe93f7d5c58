// The "Tasks" branch of the programming tree: one node per task, each with the
// programs it runs.
#pragma once

#include <QList>

#include "ProjectTreeNode.h"

class ProjectManager;
class TaskConfig;
class TaskConfigManager;

class TaskComponent : public ProjectTreeNode
{
    Q_OBJECT
public:
    TaskComponent(TaskConfig *task, ProjectManager *manager);
    ~TaskComponent() override;
    int componentType() const override { return TaskComponentType; }
    TaskConfig *task() const { return m_task; }
    // The program children again from the task.
    void refresh();
    // A program node dragged here runs one more instance of its program.
    bool canDrop(TreeItemWithComponent *source, const QMimeData *data) override;
    void dropItem(TreeItemWithComponent *source, const QMimeData *data) override;
    // False, changing nothing, for a name that no program has.
    bool addProgramInstance(const QString &name);

protected:
    int itemType() const override { return TaskItemType; }
    QString itemText() const override;
    void fillItem(TreeItemWithComponent *item) override;

private:
    TaskConfig *m_task;
    ProjectManager *m_manager;
};

class TasksComponent : public ProjectTreeNode
{
    Q_OBJECT
public:
    TasksComponent(TaskConfigManager *manager, ProjectManager *projectManager);
    ~TasksComponent() override;
    int componentType() const override { return TasksComponentType; }
    QList<TaskComponent *> taskComponents() const { return m_tasks; }
    void refresh();
    // Asks for the name of a cyclic task and adds its node; none when cancelled,
    // refused or beyond the thirtieth task. (The task dialog replaces the name prompt.)
    TaskComponent *addTask();

protected:
    int itemType() const override { return TasksItemType; }
    QString itemText() const override { return tr("Tasks"); }
    void fillItem(TreeItemWithComponent *item) override;

private:
    TaskConfigManager *m_manager;
    ProjectManager *m_projectManager;
    QList<TaskComponent *> m_tasks;
};
