/*
 * Stands between a task and a program node. The displayed name is the task's entry, reached
 * through instanceName(), while a double click goes to the program's node. Moves are left to the
 * task. The program node calls updatePouName() after a rename and forgetProgram() when it is
 * destroyed, so m_program can become null at any time.
 */
#include "ProgramInstanceComponent.h"
#include "foundation/UserPrompts.h"

#include "PouComponent.h"
#include "ProjectManager.h"
#include "TaskComponent.h"
#include "project/plc_pou.h"

#include <QIcon>
#include <QMenu>

// Only stores the two pointers; it enters the node in neither the task's nor the program's list.
ProgramInstanceComponent::ProgramInstanceComponent(TaskComponent *task, ProgramPouComponent *program)
    : m_task(task), m_program(program)
{
}

QString ProgramInstanceComponent::itemText() const { return m_task ? m_task->instanceName(const_cast<ProgramInstanceComponent *>(this)) : QString(); }

void ProgramInstanceComponent::fillItem(TreeItemWithComponent *item)
{
    item->setIcon(0, QIcon(QStringLiteral(":/VantrelIcon/program_instance.png")));
}

void ProgramInstanceComponent::showContextMenu(const QPoint &position)
{
    QMenu menu;
    const QList<ProgramInstanceComponent *> siblings = m_task ? m_task->instanceComponents() : QList<ProgramInstanceComponent *>();
    // Gives -1 without a task, and then no move is offered. Of three siblings, index 0 gets only
    // MoveDown, 1 gets both and 2 only MoveUp.
    const int at = siblings.indexOf(this);
    if (at > 0)
        connect(menu.addAction(tr("MoveUp")), &QAction::triggered, this, &ProgramInstanceComponent::moveUp);
    if (at >= 0 && at + 1 < siblings.size())
        connect(menu.addAction(tr("MoveDown")), &QAction::triggered, this, &ProgramInstanceComponent::moveDown);
    connect(menu.addAction(tr("Remove Program")), &QAction::triggered, this, &ProgramInstanceComponent::detach);
    if (m_task)
        m_task->projectManager()->prompts().menu(&menu, position);
}

void ProgramInstanceComponent::doubleClicked()
{
    if (m_program)
        m_program->doubleClicked();
}

void ProgramInstanceComponent::moveUp()
{
    if (m_task)
        m_task->moveInstanceUp(this);
}

void ProgramInstanceComponent::moveDown()
{
    if (m_task)
        m_task->moveInstanceDown(this);
}

void ProgramInstanceComponent::updatePouName()
{
    // instanceName() returns a reference, so this writes the task's entry. It must precede
    // updateText(), which reads that entry back.
    if (m_task && m_program && m_program->plcPou())
        m_task->instanceName(this) = m_program->plcPou()->name();
    updateText();
}

void ProgramInstanceComponent::updateText()
{
    if (m_item && m_task)
        m_item->setText(0, m_task->instanceName(this));
}

void ProgramInstanceComponent::detach()
{
    if (m_task)
        m_task->removeInstance(this);
    deleteTreeItem(m_item);
    if (m_program)
        m_program->removeInstanceComponent(this);
    // Comes last, after both lists and the tree have let go of the node. A caller must not use the
    // pointer after detach().
    delete this;
}
