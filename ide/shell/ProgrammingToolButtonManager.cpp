/*
 * Connects the undo, redo and "new" actions to whatever is current in the tabbed area and the
 * project tree. Events from the area lead to a fresh look at the current editor, which sets the
 * undo and redo actions; the project menu sets the "new" actions just before it opens. No target
 * is stored between calls: each triggered action looks up its editor or tree component again and
 * does nothing if none fits.
 */
#include "ProgrammingToolButtonManager.h"

#include "project/BodyManager.h"
#include "core/ComponentInterfaces.h"
#include "core/MdiSubWindowWithComponent.h"
#include "tree/PouComponent.h"
#include "tree/ProjectFolderComponent.h"
#include "tree/ProjectInfoComponent.h"
#include "tree/ProjectTreeWidget.h"
#include "tree/TasksComponent.h"
#include "project/plc_pou.h"

#include <QAction>
#include <QMenu>

ProgrammingToolButtonManager::ProgrammingToolButtonManager(MyMdiArea *mdiArea, ProjectTreeWidget *tree,
                                                           const Actions &actions)
    : QObject(nullptr), m_mdiArea(mdiArea), m_tree(tree), m_redo(actions.redo), m_undo(actions.undo),
      m_newProgram(actions.newProgram), m_newFunction(actions.newFunction),
      m_newFunctionBlock(actions.newFunctionBlock), m_newTask(actions.newTask), m_projectMenu(actions.projectMenu)
{
    // From here on the area sends its events to this object, so the link has to be cleared before
    // the manager is deleted, as the page's destructor does.
    if (m_mdiArea)
        m_mdiArea->setEventParent(this);
    connect(m_undo, &QAction::triggered, this, &ProgrammingToolButtonManager::onUndoTrigged);
    connect(m_redo, &QAction::triggered, this, &ProgrammingToolButtonManager::onRedoTrigged);
    connect(m_newTask, &QAction::triggered, this, &ProgrammingToolButtonManager::onNewTaskTrigged);
    connect(m_newFunction, &QAction::triggered, this, &ProgrammingToolButtonManager::onNewFunctionTrigged);
    connect(m_newFunctionBlock, &QAction::triggered, this, &ProgrammingToolButtonManager::onNewFunctionBlockTrigged);
    connect(m_newProgram, &QAction::triggered, this, &ProgrammingToolButtonManager::onNewProgramTrigged);
    connect(m_projectMenu, &QMenu::aboutToShow, this, &ProgrammingToolButtonManager::onProjectMenuAboutToShow);
}

namespace {
// Follows the chain from window to component to POU to its undo interface, and gives null as soon
// as one link is missing. A null window is fine too, because dynamic_cast passes it through as
// null.
UndoInterface *undoTargetOf(QMdiSubWindow *window)
{
    auto *sub = dynamic_cast<MdiSubWindowWithComponent *>(window);
    ComponentBaseInterface *component = sub ? sub->getComponent() : nullptr;
    // Only the two POU component types have an undo target here; a window with another kind of
    // component gives none.
    if (!component
        || (component->componentType() != PouComponentType && component->componentType() != ProgramPouComponentType))
        return nullptr;
    auto *node = dynamic_cast<PouComponent *>(component);
    PlcPou *pou = node ? node->plcPou() : nullptr;
    return pou ? pou->undoInterface() : nullptr;
}
} // namespace

UndoInterface *ProgrammingToolButtonManager::currentUndoTarget() const
{
    return m_mdiArea ? undoTargetOf(m_mdiArea->currentSubWindow()) : nullptr;
}

void ProgrammingToolButtonManager::handleVantixEvent(VantixEvent *event)
{
    if (!event)
        return;
    if (event->type() == VantixEvent::SubwindowSwitch) {
        // The event type decides which class the event is cast to, so a sender must keep the two
        // in step.
        handleMdiAreaSubWindowSwitch(static_cast<SubwindowSwitchVantixEvent *>(event)->subWindow);
    } else if (event->type() == VantixEvent::UndoStateChange) {
        // The state is read again from the current editor: an editor in the
        // background that changes its stack must not switch the actions.
        const int which = static_cast<UndoStateChangEvent *>(event)->which;
        // For example, a background editor reports an undo step while the current one has none:
        // the current window is asked, and undo stays disabled.
        if (which == UndoStateChangEvent::Undo || which == UndoStateChangEvent::Redo)
            handleMdiAreaSubWindowSwitch(m_mdiArea ? m_mdiArea->currentSubWindow() : nullptr);
    }
}

void ProgrammingToolButtonManager::handleMdiAreaSubWindowSwitch(QMdiSubWindow *window)
{
    // Without a target both actions are disabled, which also covers the case of no open window.
    UndoInterface *target = undoTargetOf(window);
    m_redo->setEnabled(target && target->canRedo());
    m_undo->setEnabled(target && target->canUndo());
}

void ProgrammingToolButtonManager::onUndoTrigged(bool)
{
    // The target is looked up when the action fires, so the step goes to the editor that is
    // current at that moment.
    if (UndoInterface *target = currentUndoTarget())
        target->undo();
}

void ProgrammingToolButtonManager::onRedoTrigged(bool)
{
    if (UndoInterface *target = currentUndoTarget())
        target->redo();
}

int ProgrammingToolButtonManager::getCurrentTreeItemType() { return m_tree ? m_tree->currentItemType() : 0; }

void ProgrammingToolButtonManager::onProjectMenuAboutToShow()
{
    // The states are computed only when the menu is about to open and then stay until the next
    // opening. The tree selection can change in between, so newPou and onNewTaskTrigged check the
    // component themselves.
    const int type = getCurrentTreeItemType();
    const bool pous = type == FolderItemType || type == ProjectInfoItemType;
    m_newProgram->setEnabled(pous);
    m_newFunction->setEnabled(pous);
    m_newFunctionBlock->setEnabled(pous);
    m_newTask->setEnabled(type == TasksItemType);
}

void ProgrammingToolButtonManager::newPou(PouKind kind)
{
    ComponentBaseInterface *component = m_tree ? m_tree->currentComponent() : nullptr;
    if (!component)
        return;
    // Anything other than Program or Function ends up as a function block, so a new kind needs its
    // own branch here.
    const PouCreation creation = kind == Program    ? PouCreation::Program
                                 : kind == Function ? PouCreation::Function
                                                    : PouCreation::FunctionBlock;
    // The project root creates at the root, a folder inside itself.
    if (component->componentType() == ProjectInfoComponentType) {
        if (auto *root = dynamic_cast<ProjectInfoComponent *>(component))
            root->newPou(creation);
    } else if (component->componentType() == ProjectFolderComponentType) {
        if (auto *folder = dynamic_cast<ProjectFolderComponent *>(component))
            folder->newPou(creation);
    }
}

void ProgrammingToolButtonManager::onNewProgramTrigged(bool) { newPou(Program); }

void ProgrammingToolButtonManager::onNewFunctionTrigged(bool) { newPou(Function); }

void ProgrammingToolButtonManager::onNewFunctionBlockTrigged(bool) { newPou(FunctionBlock); }

void ProgrammingToolButtonManager::onNewTaskTrigged(bool)
{
    ComponentBaseInterface *component = m_tree ? m_tree->currentComponent() : nullptr;
    // The action can fire with another item selected than when the menu last opened, so the type
    // is checked again before a task is added.
    if (!component || component->componentType() != TasksComponentType)
        return;
    if (auto *tasks = dynamic_cast<TasksComponent *>(component))
        tasks->addTask();
}
