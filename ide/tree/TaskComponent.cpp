/*
 * Shows one task in the programming tree and keeps its program instances in step with the task's
 * list of program names. Programs come in through the constructor, the add dialog or a drop; the
 * last two meet in addProgramInstance. m_instances and m_entries run in parallel: the second holds
 * each node's index in the task's list, since an entry may have no node. Whatever changes one of
 * these lists must keep the others matching.
 */
#include "TaskComponent.h"

#include "PouComponent.h"
#include "ProgramInstanceComponent.h"
#include "ProjectManager.h"
#include "project/ui/TaskAddProgramDialog.h"
#include "project/TaskConfig.h"
#include "project/ui/TaskConfigDialog.h"
#include "project/TaskConfigManager.h"
#include "TasksComponent.h"
#include "foundation/UserPrompts.h"

#include <QDataStream>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>

#include <memory>

// Entries whose program is not found are skipped but still counted. With the programs A, X, B and
// no node for X, m_instances holds A and B, and m_entries holds 0 and 2.
TaskComponent::TaskComponent(TaskConfig *task, ProjectManager *manager, TasksComponent *parent)
    : m_task(task), m_manager(manager), m_parent(parent)
{
    if (!m_task || !m_manager)
        return;
    const QStringList programs = m_task->programs();
    for (int i = 0; i < programs.size(); ++i) {
        auto *program = dynamic_cast<ProgramPouComponent *>(m_manager->findProgramComponent(programs.at(i)));
        if (!program)
            continue; // the entry stays, without a node
        auto *instance = new ProgramInstanceComponent(this, program);
        program->addInstanceComponent(instance);
        m_instances << instance;
        m_entries << i;
    }
}

TaskComponent::~TaskComponent()
{
    // The instances leave their programs' nodes, not the task's entries.
    while (!m_instances.isEmpty()) {
        ProgramInstanceComponent *instance = m_instances.takeLast();
        // Undoes addInstanceComponent and must come before the delete, while the pointer is still
        // valid.
        if (instance->programComponent())
            instance->programComponent()->removeInstanceComponent(instance);
        delete instance;
    }
}

QString TaskComponent::itemText() const { return m_task ? m_task->name() : QString(); }

void TaskComponent::fillItem(TreeItemWithComponent *item)
{
    item->setIcon(0, QIcon(QStringLiteral(":/VantrelIcon/task.png")));
    item->setFlags(item->flags() | Qt::ItemIsDropEnabled);
    // Takes in the instances made before the item existed; later ones are added by
    // addProgramInstance.
    for (ProgramInstanceComponent *instance : qAsConst(m_instances))
        item->addChild(instance->treeItem());
}

void TaskComponent::showContextMenu(const QPoint &position)
{
    QMenu menu;
    QTreeWidgetItem *parent = treeItem()->parent();
    // The position among the siblings decides which moves are offered. The last of three tasks has
    // at = 2: 2 > 0 gives MoveUp, but 3 < 3 fails, so there is no MoveDown.
    const int at = parent ? parent->indexOfChild(treeItem()) : 0;
    if (parent && at > 0)
        connect(menu.addAction(tr("MoveUp")), &QAction::triggered, this, &TaskComponent::moveUp);
    if (parent && at + 1 < parent->childCount())
        connect(menu.addAction(tr("MoveDown")), &QAction::triggered, this, &TaskComponent::moveDown);
    connect(menu.addAction(tr("Edit Properities")), &QAction::triggered, this, &TaskComponent::editProperties);
    connect(menu.addAction(tr("Remove Task")), &QAction::triggered, this, &TaskComponent::removeMyself);
    connect(menu.addAction(tr("Add program")), &QAction::triggered, this, &TaskComponent::addTaskProgram);
    m_manager->prompts().menu(&menu, position);
}

void TaskComponent::moveUp()
{
    if (m_parent)
        m_parent->moveTaskUp(this);
}

void TaskComponent::moveDown()
{
    if (m_parent)
        m_parent->moveTaskDown(this);
}

void TaskComponent::editProperties()
{
    if (!m_task)
        return;
    if (!m_manager)
        return;
    TaskConfigDialog dialog(m_parent ? m_parent->manager() : nullptr, m_task, m_manager->prompts());
    // The dialog works on its own values; the task changes only when it is accepted.
    if (m_manager->prompts().exec(&dialog) == QDialog::Accepted) {
        m_task->m_name = dialog.name;
        m_task->m_type = dialog.type;
        m_task->m_interval = dialog.interval;
        m_task->m_single = dialog.single;
    }
    if (m_item)
        m_item->setText(0, m_task->name());
}

// Returns false, with nothing changed, when the user does not confirm. After true this node is
// deleted, so the caller must not touch it again.
bool TaskComponent::removeMyself()
{
    if (!m_task || !m_manager
        || m_manager->prompts().question(nullptr, tr("Remove Task"), tr("Task to remove:\n%1").arg(m_task->name()),
                                         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
               != QMessageBox::Ok)
        return false;
    if (m_parent)
        m_parent->removeTaskNode(this);
    // The loop relies on detach() taking the instance out of m_instances. It runs before
    // removeTask, while m_task can still be used to drop the entries.
    while (!m_instances.isEmpty())
        m_instances.last()->detach();
    if (m_parent && m_parent->manager())
        m_parent->manager()->removeTask(m_task);
    m_task = nullptr;
    delete this;
    return true;
}

void TaskComponent::addTaskProgram()
{
    if (!m_manager)
        return;
    // A task runs a program once: those it runs already are not offered again.
    QList<QStringList> rows = m_manager->programList();
    // The first column of a row is compared with the task's program names. If the task runs Main
    // and the list has Main and Aux, the dialog offers Aux.
    if (m_task)
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [this](const QStringList &row) { return m_task->programs().contains(row.value(0)); }),
                   rows.end());
    TaskAddProgramDialog dialog(rows);
    if (m_manager->prompts().exec(&dialog) == QDialog::Accepted)
        addProgramInstance(dialog.selectedProgram());
}

bool TaskComponent::canDrop(TreeItemWithComponent *source, const QMimeData *)
{
    auto *node = source ? dynamic_cast<ComponentBaseInterface *>(source->getComponent()) : nullptr;
    return node && node->componentType() == ProgramPouComponentType;
}

void TaskComponent::dropItem(TreeItemWithComponent *source, const QMimeData *data)
{
    if (!canDrop(source, data))
        return;
    // The name is read from data made afresh by the source node, not from the data passed in.
    // canDrop has already made sure that source and its component exist. The new data belongs to
    // this method and is freed on return.
    std::unique_ptr<QMimeData> own(source->getComponent()->createMimeData());
    if (!own || !own->hasFormat(QStringLiteral("newProgramInstance")))
        return;
    QDataStream stream(own->data(QStringLiteral("newProgramInstance")));
    QString name;
    stream >> name;
    addProgramInstance(name);
}

// An unknown program name returns false before anything is changed.
bool TaskComponent::addProgramInstance(const QString &name)
{
    if (!m_task || !m_manager)
        return false;
    auto *program = dynamic_cast<ProgramPouComponent *>(m_manager->findProgramComponent(name));
    if (!program)
        return false;
    m_task->programsRef() << name;
    auto *instance = new ProgramInstanceComponent(this, program);
    program->addInstanceComponent(instance);
    m_instances << instance;
    // The name was appended above, so its index is the last one: with three entries now in the
    // list, 2 is stored.
    m_entries << m_task->programs().size() - 1;
    if (m_item)
        m_item->addChild(instance->treeItem());
    return true;
}

// Turns a node into its index in the task's program list, or -1 when the node is not one of this
// task's.
int TaskComponent::entryIndex(ProgramInstanceComponent *instance) const
{
    const int j = m_instances.indexOf(instance);
    return j < 0 ? -1 : m_entries.at(j);
}

// Gives a reference into the task's list, so assigning to it renames the entry; it must not be
// kept across changes to that list. Without a valid entry the caller gets a shared dummy, cleared
// on each such call, and anything written to it is lost.
QString &TaskComponent::instanceName(ProgramInstanceComponent *instance)
{
    static QString none;
    const int e = entryIndex(instance);
    if (!m_task || e < 0 || e >= m_task->programs().size()) {
        none.clear();
        return none;
    }
    return m_task->programsRef()[e];
}

// A move past either end does nothing. m_entries stays as it is, because entries and nodes swap
// together: with A, X, B and m_entries 0, 2, moving B up gives B, X, A, and the nodes B, A still
// match 0, 2.
void TaskComponent::moveInstance(ProgramInstanceComponent *instance, int step)
{
    const int j = m_instances.indexOf(instance);
    if (!m_task || j < 0 || j + step < 0 || j + step >= m_instances.size())
        return;
    // The two entries change places, so each node keeps its own entry.
    m_task->programsRef().swapItemsAt(m_entries.at(j), m_entries.at(j + step));
    if (m_item) {
        const int i = m_item->indexOfChild(instance->treeItem());
        if (i >= 0) {
            m_item->takeChild(i);
            // The index is right for both directions after the take: an item taken from 1 goes
            // back in at 2 to move down, or at 0 to move up.
            m_item->insertChild(i + step, instance->treeItem());
        }
    }
    m_instances.swapItemsAt(j, j + step);
}

void TaskComponent::moveInstanceUp(ProgramInstanceComponent *instance) { moveInstance(instance, -1); }

void TaskComponent::moveInstanceDown(ProgramInstanceComponent *instance) { moveInstance(instance, 1); }

// Drops the node from both lists and its name from the task, but does not delete the node. An
// instance that is not listed counts as removed already.
bool TaskComponent::removeInstance(ProgramInstanceComponent *instance)
{
    const int j = m_instances.indexOf(instance);
    if (j < 0)
        return true;
    const int e = m_entries.takeAt(j);
    m_instances.removeAt(j);
    if (m_task && e < m_task->programs().size())
        m_task->programsRef().removeAt(e);
    // Entries behind the removed one move up by one. With m_entries 0, 2, 3, removing the middle
    // node takes out entry 2 and leaves 0, 3, which becomes 0, 2.
    for (int &entry : m_entries)
        if (entry > e)
            --entry;
    return true;
}
