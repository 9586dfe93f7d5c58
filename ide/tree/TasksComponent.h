// The "Tasks" node of the programming tree: one node per task of the project's
// task list; its menu adds a task through the task dialog.
#pragma once

#include <QList>

#include "ProjectTreeNode.h"

class ProjectManager;
class TaskComponent;
class TaskConfigManager;

class TasksComponent : public ProjectTreeNode
{
    Q_OBJECT
public:
    TasksComponent(TaskConfigManager *manager, ProjectManager *projectManager);
    ~TasksComponent() override;
    int componentType() const override { return TasksComponentType; }
    QList<TaskComponent *> taskComponents() const { return m_tasks; }
    TaskConfigManager *manager() const { return m_manager; }
    void showContextMenu(const QPoint &position) override;
    void moveTaskUp(TaskComponent *node);
    void moveTaskDown(TaskComponent *node);
    void removeTaskNode(TaskComponent *node);

public slots:
    // The new node; none when the dialog was cancelled or thirty tasks exist.
    TaskComponent *addTask();

protected:
    int itemType() const override { return TasksItemType; }
    QString itemText() const override { return tr("Tasks"); }
    void fillItem(TreeItemWithComponent *item) override;

private:
    void moveTask(TaskComponent *node, int step);

    TaskConfigManager *m_manager;
    ProjectManager *m_projectManager;
    QList<TaskComponent *> m_tasks;
};
