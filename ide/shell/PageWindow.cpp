/*
 * Builds the frame the work pages share: an MDI area in the centre, a tree dock on the left, and
 * output and watch docks at the bottom that stay empty until a widget is handed in. The
 * programming page adds a run action whose request goes to the link worker and whose look follows
 * the worker's answer. The programming and display pages each keep a static pointer to their one
 * instance, created on first request and cleared by the destructor.
 */
#include "PageWindow.h"
#include "ModbusWorker.h"

#include "MdiSubWindowWithComponent.h"
#include "ProjectManager.h"
#include "TaskConfigManager.h"
#include "TreeWidgetHandleComponent.h"

#include <QAction>
#include <QDockWidget>

PageWindow::PageWindow(const QString &objectName, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(objectName);
    m_mdi = new MyMdiArea(this);
    setCentralWidget(m_mdi);

    auto *treeDock = new QDockWidget(tr("Project"), this);
    // QMainWindow's saveState and restoreState find docks by object name, so each dock needs one
    // that stays the same.
    treeDock->setObjectName(QStringLiteral("treeDock"));
    m_tree = new TreeWidgetHandleComponent(treeDock);
    treeDock->setWidget(m_tree);
    addDockWidget(Qt::LeftDockWidgetArea, treeDock);

    m_outputDock = new QDockWidget(tr("Output"), this);
    m_outputDock->setObjectName(QStringLiteral("outputDock"));
    addDockWidget(Qt::BottomDockWidgetArea, m_outputDock);
    m_watchDock = new QDockWidget(tr("Watch"), this);
    m_watchDock->setObjectName(QStringLiteral("watchDock"));
    addDockWidget(Qt::BottomDockWidgetArea, m_watchDock);
}

// The dock becomes the widget's parent, so a widget shared between pages leaves the dock that held
// it before.
void PageWindow::setOutputWidget(QWidget *widget) { m_outputDock->setWidget(widget); }

void PageWindow::setWatchWidget(QWidget *widget) { m_watchDock->setWidget(widget); }

void PageWindow::showOutputDock() { m_outputDock->show(); }

QWidget *PageWindow::outputDockWidget() const { return m_outputDock->widget(); }

QWidget *PageWindow::watchDockWidget() const { return m_watchDock->widget(); }

ConfigurationMainWindow::ConfigurationMainWindow(QWidget *parent)
    : PageWindow(QStringLiteral("ConfigurationMainWindow"), parent)
{
}

ProgrammingMainWindow *ProgrammingMainWindow::s_instance = nullptr;

ProgrammingMainWindow::ProgrammingMainWindow(QWidget *parent)
    : PageWindow(QStringLiteral("ProgrammingMainWindow"), parent),
      m_plcRun(new QAction(QIcon(QStringLiteral(":/VantrelIcon/plc_run.png")), QStringLiteral("PLC run"), this))
{
    // The task dialogs offer these as interrupt sources.
    TaskConfigManager::setBoolVariableSource([] {
        // The lambda captures nothing and looks up the instance on each call, so it stays valid
        // after the page is gone and then gives an empty list.
        return s_instance ? s_instance->getBoolVariables() : QStringList();
    });
}

QStringList ProgrammingMainWindow::getBoolVariables() const
{
    return m_projectManager ? m_projectManager->boolGlobalVariables() : QStringList();
}

void ProgrammingMainWindow::connectRunRequests(ModbusWorker *worker)
{
    // The first worker stays: a null one is ignored, and connecting again on a repeated call would
    // send each request twice.
    if (m_runWorker || !worker)
        return;
    m_runWorker = worker;
    connect(this, &ProgrammingMainWindow::setPlcRunOrStop, worker, &ModbusWorker::sendPlcRunOrStop);
    connect(worker, &ModbusWorker::setPlcRunStatus, this, &ProgrammingMainWindow::setPlcRunStatusFlag);
    connect(m_plcRun, &QAction::triggered, this, &ProgrammingMainWindow::handleRunOrStopPlc);
}

// The state changes only when the worker answers, so a second click before that repeats the same
// request.
void ProgrammingMainWindow::handleRunOrStopPlc() { emit setPlcRunOrStop(!m_plcRunning); }

void ProgrammingMainWindow::setPlcRunStatusFlag(bool setIsRun, bool successFlag)
{
    // Running needs a run request that was reported as successful; the action then offers the
    // opposite step, stop.
    m_plcRunning = setIsRun && successFlag;
    m_plcRun->setIcon(QIcon(m_plcRunning ? QStringLiteral(":/VantrelIcon/plc_stop.png")
                                         : QStringLiteral(":/VantrelIcon/plc_run.png")));
    m_plcRun->setText(m_plcRunning ? QStringLiteral("PLC stop") : QStringLiteral("PLC run"));
}

QStringList ProgrammingMainWindow::getTaskList() const
{
    return m_projectManager ? m_projectManager->taskNames() : QStringList();
}

ProgrammingMainWindow *ProgrammingMainWindow::getInstance(QWidget *parent)
{
    // parent counts only in the call that creates the page.
    if (!s_instance)
        s_instance = new ProgrammingMainWindow(parent);
    return s_instance;
}

ProgrammingMainWindow::~ProgrammingMainWindow()
{
    // Clearing the pointer lets the next getInstance build a new page instead of returning a
    // deleted one.
    if (s_instance == this)
        s_instance = nullptr;
}

DisplayMainWindow *DisplayMainWindow::s_instance = nullptr;

DisplayMainWindow::DisplayMainWindow(QWidget *parent) : PageWindow(QStringLiteral("DisplayMainWindow"), parent) {}

DisplayMainWindow *DisplayMainWindow::createInstance(QWidget *parent)
{
    if (!s_instance)
        s_instance = new DisplayMainWindow(parent);
    return s_instance;
}

DisplayMainWindow::~DisplayMainWindow()
{
    if (s_instance == this)
        s_instance = nullptr;
}

CommisioningMainWindow::CommisioningMainWindow(QWidget *parent)
    : PageWindow(QStringLiteral("CommisioningMainWindow"), parent)
{
}
