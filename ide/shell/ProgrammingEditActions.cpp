/*
 * Connects the programming page's edit actions to whichever editor is current in the MDI area. The
 * target is looked up anew at each trigger: CFC commands through the editor widget in the sub
 * window, ladder commands through the sub window's component. If the lookup ends in null, the
 * command is dropped. The element actions work differently, as they record the chosen type in one
 * AddElementInfo object. A status bar label follows the zoom of the CFC body in the activated
 * window.
 */
#include "ProgrammingEditActions.h"

#include "core/AddElementInfo.h"
#include "core/ComponentInterfaces.h"
#include "core/EditorHost.h"
#include "core/MdiSubWindowWithComponent.h"
#include "project/BodyManager.h"
#include "project/EditorCommands.h"
#include "project/plc_pou.h"
#include "project/ui/PlcPouEditor.h"
#include "tree/PouComponent.h"
#include "ui_ProgrammingMainWindow.h"

#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QStatusBar>

namespace {
// Each action runs its command on the current editor through run.
template <typename Commands, typename Run>
void connectCommands(QObject *context, const QList<QPair<QAction *, void (Commands::*)()>> &entries, Run run)
{
    for (const auto &entry : entries) {
        // The command is copied because the list is gone by the time the action fires. Giving
        // context as the receiver ends the connection when that object is destroyed.
        auto command = entry.second;
        QObject::connect(entry.first, &QAction::triggered, context, [run, command] { run(command); });
    }
}
} // namespace

ProgrammingEditActions::ProgrammingEditActions(Ui::ProgrammingMainWindow &form, MyMdiArea *mdiArea,
                                               QMainWindow *page)
    : ui(form), m_mdiArea(mdiArea)
{
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &ProgrammingEditActions::handleMdiAreaActionSubWindow);

    // Both stay disabled until setPinActionsEnabled turns them on; the EN/ENO action is not
    // switched there.
    ui.actionIncrease_pins->setEnabled(false);
    ui.actionDecrease_pins->setEnabled(false);
    const QList<QPair<QAction *, void (CfcViewCommands::*)()>> pins = {
        {ui.actionEnable_EN_ENO_pins, &CfcViewCommands::enableEnEno},
        {ui.actionIncrease_pins, &CfcViewCommands::increasePins},
        {ui.actionDecrease_pins, &CfcViewCommands::decreasePins}};
    // The lambda passes on a member function pointer, which withCfcView applies to the view it
    // finds at that moment.
    connectCommands(this, pins, [this](void (CfcViewCommands::*command)()) { withCfcView(command); });
    connect(ui.actionVariable, &QAction::triggered, this, [this] { arm(AddElementInfo::VariableElement); });
    connect(ui.actionConstant, &QAction::triggered, this, [this] { arm(AddElementInfo::ConstantElement); });
    connect(ui.actionComment, &QAction::triggered, this, [this] { arm(AddElementInfo::CommentElement); });
    connect(ui.actionNew_block, &QAction::triggered, this, [this] { arm(AddElementInfo::BlockElement); });
    // Owned here and deleted in the destructor. The lambdas above read the member only when
    // triggered, so it may be created after them.
    m_addElementInfo = new AddElementInfo(ui.actionVariable, ui.actionConstant, ui.actionNew_block, ui.actionComment);

    // The contact actions pass a symbol, so they cannot go into the table below, which takes only
    // commands without arguments.
    connect(ui.action_insert_contact, &QAction::triggered, this, [this] {
        if (LdManagerCommands *ld = currentLdManager())
            ld->insertContact(QStringLiteral("-||-"));
    });
    connect(ui.action_insert_close_contact, &QAction::triggered, this, [this] {
        if (LdManagerCommands *ld = currentLdManager())
            ld->insertContact(QStringLiteral("-|/|-"));
    });
    const QList<QPair<QAction *, void (LdManagerCommands::*)()>> ladder = {
        {ui.action_insert_coil, &LdManagerCommands::insertCoil},
        {ui.action_insert_block, &LdManagerCommands::insertBlock},
        {ui.action_insert_branch, &LdManagerCommands::insertBranch},
        {ui.actionInsert_up_branch, &LdManagerCommands::insertBranchAbove},
        {ui.action_insert_network, &LdManagerCommands::appendNewNetwork},
        {ui.action_delete_network, &LdManagerCommands::deleteNetworkHandle},
        {ui.action_open_all_network, &LdManagerCommands::openAllNetwork},
        {ui.action_close_all_network, &LdManagerCommands::closeAllNetwork}};
    connectCommands(this, ladder, [this](void (LdManagerCommands::*command)()) { withLdManager(command); });

    const QPixmap cross(QStringLiteral(":/VantrelIcon/cross.ico"));
    // The hot spot is the middle of the picture: for 32 by 32 pixels it is 16, 16.
    m_connectionCursor = QCursor(cross, cross.width() / 2, cross.height() / 2);

    m_zoomLabel = new QLabel(QStringLiteral("100%"), page);
    m_zoomLabel->setObjectName(QStringLiteral("zoomLabel"));
    m_zoomLabel->setMinimumSize(50, 20);
    m_zoomLabel->setFrameShape(QFrame::WinPanel);
    m_zoomLabel->setFrameShadow(QFrame::Sunken);
    // The status bar takes the label over, so the destructor does not delete it.
    page->statusBar()->addPermanentWidget(m_zoomLabel);
}

ProgrammingEditActions::~ProgrammingEditActions()
{
    // The area outlives these actions: it must not call back into them.
    disconnect(m_mdiArea, nullptr, this, nullptr);
    delete m_addElementInfo;
}

QAction *ProgrammingEditActions::enEnoAction() const { return ui.actionEnable_EN_ENO_pins; }
QAction *ProgrammingEditActions::increasePinsAction() const { return ui.actionIncrease_pins; }
QAction *ProgrammingEditActions::decreasePinsAction() const { return ui.actionDecrease_pins; }
QAction *ProgrammingEditActions::variableAction() const { return ui.actionVariable; }
QAction *ProgrammingEditActions::constantAction() const { return ui.actionConstant; }
QAction *ProgrammingEditActions::commentAction() const { return ui.actionComment; }
QAction *ProgrammingEditActions::newBlockAction() const { return ui.actionNew_block; }
QAction *ProgrammingEditActions::autoConnectAction() const { return ui.actionAuto_connect; }

void ProgrammingEditActions::setPinActionsEnabled(int which, bool enabled)
{
    // AllPinActions passes both tests, while either single value switches just its own action.
    if (which == EditorHost::AllPinActions || which == EditorHost::MorePinsAction)
        ui.actionIncrease_pins->setEnabled(enabled);
    if (which == EditorHost::AllPinActions || which == EditorHost::FewerPinsAction)
        ui.actionDecrease_pins->setEnabled(enabled);
}

namespace {
// The commands of a CFC body's view inside a POU editor, as the body hands them.
CfcViewCommands *cfcViewOf(QMdiSubWindow *window)
{
    // Each step passes null on, so no window, a window with another kind of widget or an editor
    // without a body all end in null.
    auto *editor = window ? qobject_cast<PlcPouEditor *>(window->widget()) : nullptr;
    BodyManager *body = editor && editor->pou() ? editor->pou()->bodyManager() : nullptr;
    return body ? body->cfcCommands(editor->bodyView()) : nullptr;
}
} // namespace

CfcViewCommands *ProgrammingEditActions::currentCfcView() const { return cfcViewOf(m_mdiArea->currentSubWindow()); }

LdManagerCommands *ProgrammingEditActions::currentLdManager() const
{
    // Unlike the CFC path, this goes through the component of the sub window, which must report
    // one of the two POU types and also be a PouComponent whose POU has a body.
    auto *sub = dynamic_cast<MdiSubWindowWithComponent *>(m_mdiArea->currentSubWindow());
    ComponentBaseInterface *component = sub ? sub->getComponent() : nullptr;
    if (!component
        || (component->componentType() != ProgramPouComponentType && component->componentType() != PouComponentType))
        return nullptr;
    auto *node = dynamic_cast<PouComponent *>(component);
    BodyManager *body = node && node->plcPou() ? node->plcPou()->bodyManager() : nullptr;
    return body ? body->ladderCommands() : nullptr;
}

// Reuses the activation handler, so the label can be refreshed without a change of window.
void ProgrammingEditActions::updateZoomLabel() { handleMdiAreaActionSubWindow(m_mdiArea->activeSubWindow()); }

// window is null when no sub window is active, which can happen while editors are still open; the
// list check tells that from the last editor having closed. A window without a CFC body leaves the
// last percentage standing.
void ProgrammingEditActions::handleMdiAreaActionSubWindow(QMdiSubWindow *window)
{
    // Only a CFC body inside a POU editor shows its zoom; with no editor left (the project
    // closed) the label is back as the page opens, not at a closed editor's zoom.
    if (CfcViewCommands *view = cfcViewOf(window))
        m_zoomLabel->setText(QStringLiteral("%1%").arg(view->zoomFactor()));
    else if (!window && m_mdiArea->subWindowList().isEmpty())
        m_zoomLabel->setText(QStringLiteral("100%"));
}

void ProgrammingEditActions::arm(int elementType)
{
    // The old choice is cleared first, so that the new type is what remains set.
    m_addElementInfo->clear();
    m_addElementInfo->setElementType(elementType);
}

void ProgrammingEditActions::withCfcView(void (CfcViewCommands::*command)())
{
    // The view is used at once and not kept, since the current window can change or close between
    // two triggers.
    if (CfcViewCommands *view = currentCfcView())
        (view->*command)();
}

void ProgrammingEditActions::withLdManager(void (LdManagerCommands::*command)())
{
    if (LdManagerCommands *ld = currentLdManager())
        (ld->*command)();
}
