/*
 * Builds the programming page from its form and hands parts of that form to the library pane, the
 * editing toolbars, the run control, the properties pane and the tool button manager. The tabbed
 * area must exist before the toolbars and the manager that work on it, and the destructor takes
 * these helpers down before the form. The block catalogue and the project manager arrive after
 * construction, so task and variable queries give empty lists and jumps do nothing until a project
 * manager is set.
 */
#include "ProgrammingMainWindow.h"

#include "core/CoreIcons.h"
#include "core/MdiSubWindowWithComponent.h"
#include "project/EditorCommands.h"
#include "ProgrammingToolButtonManager.h"
#include "tree/ProjectManager.h"
#include "tree/ProjectTreeWidget.h"
#include "foundation/UserPrompts.h"
#include "project/ui/TaskTimeMainWindow.h"
#include "compile/Workbench.h"
#include "ui_ProgrammingMainWindow.h"

#include <QKeyEvent>
#include <QMenu>

// Registers the icon resources; the comma expression in the constructor's initialiser list runs it
// before the form object is created. It stays at global scope because Q_INIT_RESOURCE cannot be
// used inside a namespace.
static void initShellIcons()
{
    Q_INIT_RESOURCE(shell);
    initCoreIcons();
}

ProgrammingMainWindow::ProgrammingMainWindow(UserPrompts &prompts, Workbench &workbench, QWidget *parent)
    : QMainWindow(parent), m_prompts(prompts), m_workbench(workbench),
      ui((initShellIcons(), new Ui::ProgrammingMainWindow))
{
    // Has to run before anything below, since the helpers are given widgets and actions that it
    // creates.
    ui->setupUi(this);
    // Gives the bottom left corner to the left docks, so they reach down beside the bottom ones.
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);

    m_taskTime = new TaskTimeMainWindow(this);
    ui->TaskTimeDockWidget->setWidget(m_taskTime);

    ui->treeWidget->setPrompts(&m_prompts);
    m_libraries = new ProgrammingLibraryPane(*ui, m_prompts, m_workbench, this);

    m_mdiArea = new MyMdiArea(this);
    m_mdiArea->setStyleSheet(QStringLiteral("QMdiArea{border-top: 1px solid gray;border-bottom: 1px solid gray;}"));
    m_mdiArea->setViewMode(QMdiArea::TabbedView);
    setCentralWidget(m_mdiArea);

    m_editActions = new ProgrammingEditActions(*ui, m_mdiArea, this);
    m_plcRun = new PlcRunControl(ui->action_plc_run, m_workbench, this);
    connect(m_plcRun, &PlcRunControl::setPlcRunOrStop, this, &ProgrammingMainWindow::setPlcRunOrStop);

    // The braces fill Actions by position, so their order must match its fields: redo comes before
    // undo.
    m_toolButtonManager = new ProgrammingToolButtonManager(
        m_mdiArea, ui->treeWidget,
        {ui->actionRedo, ui->actionUndo, ui->actionNew_program, ui->actionNew_function, ui->actionNew_function_block,
         ui->actionNew_task, ui->menuProject});

    splitDockWidget(ui->watchDockWidget, ui->dockWidget, Qt::Horizontal);
    ui->watchDockWidget->hide();
    ui->TaskTimeDockWidget->hide();

    // createPopupMenu returns null when there are no docks or toolbars, and otherwise a menu the
    // caller has to delete.
    if (QMenu *popup = createPopupMenu()) {
        for (QAction *a : popup->actions())
            ui->menuView->addAction(a);
        // The entries belong to the docks and toolbars, not to the popup.
        popup->deleteLater();
    }

    m_properties = new LibraryPropertiesPane(*ui, this);

    // The timing window names the controller's tasks after the project's.
    m_taskTime->setTaskNameSource([this] { return getTaskList(); });
    // It asks the link worker the rest of the shell uses.
    m_taskTime->setWorkerSource([this] { return m_workbench.getModbusWorker(); });

    // No catalogue is set at this point; setBlockStore registers the blocks of these links later.
    m_libraries->loadUserLibraries();
}

ProgrammingMainWindow::~ProgrammingMainWindow()
{
    // The area outlives this part of the window: it must not call back into it.
    m_mdiArea->setEventParent(nullptr);
    disconnect(m_mdiArea, nullptr, this, nullptr);
    // The shared widgets belong to the workbench.
    for (QWidget *w : {outputDockWidget(), watchDockWidget()})
        if (w)
            w->setParent(nullptr);
    // The manager made itself the area's event parent, which was cleared above, so the area no
    // longer refers to it when it goes.
    delete m_toolButtonManager;
    // The roles hold the form: they go before it.
    delete m_editActions;
    delete m_plcRun;
    delete m_properties;
    delete m_libraries;
    // Frees only the form's structure. The widgets are children of the window and go with the base
    // class, which is why the shared ones were taken out of their docks first.
    delete ui;
}

ProjectTreeWidget *ProgrammingMainWindow::getProjectTreeWidget() const { return ui->treeWidget; }

QMenu *ProgrammingMainWindow::projectMenu() const { return ui->menuProject; }
QAction *ProgrammingMainWindow::newProgramAction() const { return ui->actionNew_program; }
QAction *ProgrammingMainWindow::newFunctionAction() const { return ui->actionNew_function; }
QAction *ProgrammingMainWindow::newFunctionBlockAction() const { return ui->actionNew_function_block; }
QAction *ProgrammingMainWindow::newTaskAction() const { return ui->actionNew_task; }

void ProgrammingMainWindow::setBlockStore(PouInterfaceStore *store)
{
    m_properties->setBlockStore(store);
    m_libraries->setBlockStore(store);
}

void ProgrammingMainWindow::setOutputWidget(QWidget *widget) { ui->outputDockWidget->setWidget(widget); }

void ProgrammingMainWindow::setWatchWidget(QWidget *widget) { ui->watchDockWidget->setWidget(widget); }

void ProgrammingMainWindow::showOutputDock()
{
    // isHidden asks about the dock itself, so a dock that is merely out of sight because its page
    // is not shown is left alone.
    if (ui->outputDockWidget->isHidden())
        ui->outputDockWidget->show();
}

namespace {
// The form's empty placeholders do not count as received widgets.
QWidget *receivedWidget(QDockWidget *dock, const char *placeholder)
{
    // Gives null for an empty dock as well as for the placeholder, which is recognised by its
    // object name.
    QWidget *w = dock->widget();
    return w && w->objectName() != QLatin1String(placeholder) ? w : nullptr;
}
} // namespace

QWidget *ProgrammingMainWindow::outputDockWidget() const
{
    return receivedWidget(ui->outputDockWidget, "outputDockContents");
}

QWidget *ProgrammingMainWindow::watchDockWidget() const
{
    return receivedWidget(ui->watchDockWidget, "watchDockContents");
}

QStringList ProgrammingMainWindow::getTaskList() const
{
    return m_projectManager ? m_projectManager->taskNames() : QStringList();
}

QStringList ProgrammingMainWindow::getBoolVariables() const
{
    return m_projectManager ? m_projectManager->boolGlobalVariables() : QStringList();
}

void ProgrammingMainWindow::openPouElement(const QString &pouName, const PouPosition &position)
{
    if (!m_projectManager)
        return;
    // The page asks to be shown before the jump, so that the editor opens in a visible page.
    emit showRequested();
    m_projectManager->gotoPouPosition(pouName, position);
}

void ProgrammingMainWindow::locateGlobalVariable(const QString &name)
{
    if (!m_projectManager)
        return;
    emit showRequested();
    m_projectManager->locateGlobalVariable(name);
}

void ProgrammingMainWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape goes to the current CFC view if there is one, and the event is still passed on to the
    // base class.
    if (event->key() == Qt::Key_Escape)
        if (CfcViewCommands *view = m_editActions->currentCfcView())
            view->handleEscKeyEvent();
    QMainWindow::keyPressEvent(event);
}
