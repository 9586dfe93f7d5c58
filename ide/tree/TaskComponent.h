// The node of one task: its program instances, its menu (move, edit, remove,
// add a program) and the drop of a program POU node, which adds an instance.
#pragma once

#include <QList>

#include "ProjectTreeNode.h"

class ProgramInstanceComponent;
class ProjectManager;
class TaskConfig;
class TasksComponent;

class TaskComponent : public ProjectTreeNode
{
    Q_OBJECT
public:
    TaskComponent(TaskConfig *task, ProjectManager *manager, TasksComponent *parent);
    ProjectManager *projectManager() const { return m_manager; }
    ~TaskComponent() override;
    int componentType() const override { return TaskComponentType; }
    TaskConfig *task() const { return m_task; }
    QList<ProgramInstanceComponent *> instanceComponents() const { return m_instances; }
    void showContextMenu(const QPoint &position) override;
    bool canDrop(TreeItemWithComponent *source, const QMimeData *data) override;
    void dropItem(TreeItemWithComponent *source, const QMimeData *data) override;
    // False, changing nothing, for a name that no program has.
    bool addProgramInstance(const QString &name);
    QString &instanceName(ProgramInstanceComponent *instance);
    void moveInstanceUp(ProgramInstanceComponent *instance);
    void moveInstanceDown(ProgramInstanceComponent *instance);
    bool removeInstance(ProgramInstanceComponent *instance);

public slots:
    void moveUp();
    void moveDown();
    void editProperties();
    // Deletes this node after the question.
    bool removeMyself();
    void addTaskProgram();

protected:
    int itemType() const override { return TaskItemType; }
    QString itemText() const override;
    void fillItem(TreeItemWithComponent *item) override;

private:
    // The entry of the instance at the position among the task's programs.
    int entryIndex(ProgramInstanceComponent *instance) const;
    void moveInstance(ProgramInstanceComponent *instance, int step);

    TaskConfig *m_task;
    ProjectManager *m_manager;
    TasksComponent *m_parent;
    QList<ProgramInstanceComponent *> m_instances;
    // Position of each instance's entry among the task's programs.
    QList<int> m_entries;
};
