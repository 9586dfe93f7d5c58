// The node of one program instance under a task: opens the program's editor on
// a double click, moves within its task and detaches itself.
#pragma once

#include "ProjectTreeNode.h"

class ProgramPouComponent;
class TaskComponent;

class ProgramInstanceComponent : public ProjectTreeNode
{
    Q_OBJECT
public:
    ProgramInstanceComponent(TaskComponent *task, ProgramPouComponent *program);
    int componentType() const override { return ProgramInstanceComponentType; }
    TaskComponent *taskComponent() const { return m_task; }
    ProgramPouComponent *programComponent() const { return m_program; }
    void showContextMenu(const QPoint &position) override;
    void doubleClicked() override;
    // The entry and the text again from the program's present name.
    void updatePouName();
    void updateText();
    void forgetProgram() { m_program = nullptr; }

public slots:
    void moveUp();
    void moveDown();
    // Leaves the task, its program's node and the tree, and deletes itself.
    void detach();

protected:
    int itemType() const override { return ProgramItemType; }
    QString itemText() const override;
    void fillItem(TreeItemWithComponent *item) override;

private:
    TaskComponent *m_task;
    ProgramPouComponent *m_program;
};
