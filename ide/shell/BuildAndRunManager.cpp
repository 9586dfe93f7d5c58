/*
 * Runs the save, build, image, download and simulation actions of one open project from the main
 * window's actions. Each action makes a BuildPlan, and runSteps works through it until a step has
 * to wait. A build is resumed by handleComipleComplete, and the steps after a link by
 * handleModbusStateChange. The stages share m_buildResult, m_builtImage, the transfer counters and
 * the simulation state, and updateActionStates derives the enabled actions from these and the
 * link. Several steps let events run, during which the project may close, so they watch this
 * object through a QPointer.
 */
#include "BuildAndRunManager.h"

#include "DownloadFileDialog.h"
#include "foundation/UserPrompts.h"

#include "AppManager.h"
#include "ProjectPages.h"
#include "foundation/CompileErrors.h"
#include "compile/CompileStateLable.h"
#include "config/ConfigManager.h"
#include "hmi/DisplayManager.h"
#include "LinkControl.h"
#include "MainProcessControl.h"
#include "MainWindow.h"
#include "online/ModbusController.h"
#include "ModbusSetting.h"
#include "online/ModbusWorker.h"
#include "compile/OutputWidget.h"
#include "compile/ProgramCompiler.h"
#include "LiveDebugControl.h"
#include "PlcClock.h"
#include "ProjectArchive.h"
#include "RunAwait.h"
#include "SimulatorSession.h"
#include "TransferProgress.h"
#include "foundation/FileWrite.h"
#include "foundation/PublicResource.h"
#include "core/MessageBoxWidth.h"
#include "foundation/Utils.h"
#include "online/VarCsvToMap.h"
#include "variables/assistant/VariableAssistant.h"
#include "online/WatchWindowManager.h"
#include "compile/Workbench.h"

#include <QAction>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

namespace {
// How long the progress of a finished download stays in sight.
constexpr int progressKeptMs = 1000;

void setLabel(CompileStateLable *label, int state)
{
    if (label)
        label->setState(state);
}
} // namespace

OutputWidget *BuildAndRunManager::output() const { return m_workbench.getOutputWidget(); }

void BuildAndRunManager::appendOutput(const QString &text) const
{
    if (OutputWidget *w = output())
        w->myAppendText(text);
}

// The main window and the project must both exist here, since the body takes its labels, actions
// and compiler from them directly. The helpers are made before the last call to
// updateActionStates, which already uses the live debug control and the link.
BuildAndRunManager::BuildAndRunManager(Workbench &workbench, MainWindow *mainWindow, AppManager *appManager,
                                       QObject *parent)
    : QObject(parent), m_workbench(workbench), m_appManager(appManager),
      m_owner(appManager ? appManager->owner() : nullptr), m_mainWindow(mainWindow)
{
    m_compileStateLabel = mainWindow->compileStateLabel();
    m_downloadStateLabel = mainWindow->downloadStateLabel();
    m_save = mainWindow->saveAction();
    m_compile = mainWindow->compileAction();
    m_download = mainWindow->downloadAction();
    m_simulate = mainWindow->simulationAction();
    m_saveAs = mainWindow->saveAsAction();
    m_switchDevice = mainWindow->switchDeviceAction();
    m_security = mainWindow->securityAction();
    m_linkController = m_workbench.getModbusController();
    m_compiler = appManager->getProgramCompiler();
    setLabel(m_compileStateLabel, LabelIdle);
    if (m_compileStateLabel)
        m_compileStateLabel->setText(tr("Uncompiled"));
    setLabel(m_downloadStateLabel, LabelIdle);
    if (m_downloadStateLabel)
        m_downloadStateLabel->setText(tr("Undownload"));
    for (QAction *a : {m_save.data(), m_saveAs.data(), m_switchDevice.data(), m_security.data(), m_compile.data()})
        a->setEnabled(true);
    // Download needs a connected controller, so it starts disabled and updateActionStates turns it
    // on once the link is up.
    m_download->setEnabled(false);
    m_liveDebugControl = new LiveDebugControl(appManager, mainWindow->liveDebugAction(),
                                              mainWindow->refreshLiveDebugAction(), this);
    connect(m_liveDebugControl, &LiveDebugControl::switched, this, &BuildAndRunManager::updateActionStates);
    connect(m_liveDebugControl, &LiveDebugControl::refreshRequested, this, &BuildAndRunManager::handleCompileClick_);
    m_transferProgress = new TransferProgress(appManager, this);
    m_simulate->setEnabled(true);
    m_simulate->setCheckable(true);

    m_simulator = new SimulatorSession(m_workbench, mainWindow, appManager, m_linkController, this);
    connect(m_simulator, &SimulatorSession::ready, this, &BuildAndRunManager::openLinkToSimulator);
    connect(m_simulator, &SimulatorSession::ended, this, &BuildAndRunManager::stopSimulation);

    m_runAwait = new RunAwait(m_linkController, RunAwait::defaultBoundMs, this);
    connect(m_linkController, &ModbusController::modbusStateChanged, this, &BuildAndRunManager::handleModbusStateChange);
    connect(m_linkController, &ModbusController::colseSimulationStatus, this,
            &BuildAndRunManager::colseSimulationStatusFlag);
    connect(m_save, &QAction::triggered, this, &BuildAndRunManager::handleSaveButtonClick);
    connect(m_download, &QAction::triggered, this, &BuildAndRunManager::handleDownloadCodeClick);
    connect(m_simulate, &QAction::triggered, this, &BuildAndRunManager::handleSimulationClick);
    connect(mainWindow, &MainWindow::saveProject, this, &BuildAndRunManager::handleSaveButtonClick);
    connect(m_compile, &QAction::triggered, this, &BuildAndRunManager::handleCompileClick_);
    connect(m_compiler, &ProgramCompiler::compileComplete, this, &BuildAndRunManager::handleComipleComplete);
    connect(m_linkController, &ModbusController::sendFileComplete, this, &BuildAndRunManager::handleSendFileComplete);
    connect(m_linkController, &ModbusController::stopLiveDebug, m_liveDebugControl, &LiveDebugControl::stopLiveDebug_);
    connect(m_linkController, &ModbusController::downloadProgressSg, m_transferProgress,
            &TransferProgress::setDownloadFileProgress);
    connect(this, &BuildAndRunManager::showPlcMemorySituation, m_compiler, &ProgramCompiler::showPlcMemory);
    updateActionStates();
}

BuildAndRunManager::~BuildAndRunManager()
{
    // This cuts only the signals this object sends. Signals from the link and the simulator still
    // reach its slots while the body below runs.
    disconnect(this, nullptr, nullptr, nullptr);
    // A project closed during a build: the step is killed, and the program part
    // and sources are protected again before the project goes.
    if (m_compiler && m_compiler->isBusy()) {
        m_compiler->cancel();
        if (m_appManager)
            m_appManager->finishBuildSave();
    }
    stopSimulation();
    // Closed within the moment the full bar stays, or during a transfer.
    if (m_transferProgress->isShown())
        m_transferProgress->hideTransferProgress();
    // The project goes: a host still ending is waited for, so that it keeps its
    // retained data, within the bound.
    delete m_simulator;
    // Closing the link next may report a state change to handleModbusStateChange, which tests this
    // pointer before using it.
    m_simulator = nullptr;
    m_linkController->closeConnection();
    setLabel(m_compileStateLabel, LabelBlank);
    setLabel(m_downloadStateLabel, LabelBlank);
    // This comes last because stopSimulation above calls updateActionStates, which may enable some
    // of these actions again.
    for (QAction *a : {m_security.data(), m_switchDevice.data(), m_saveAs.data(), m_save.data(), m_compile.data(),
                       m_download.data(), m_simulate.data()})
        if (a)
            a->setEnabled(false);
}

QString BuildAndRunManager::projectFolder() const
{
    return m_appManager ? QFileInfo(m_appManager->projectFilePath()).absolutePath() : QString();
}

QString BuildAndRunManager::programDir() const { return m_workbench.resource().programDir(); }

// Recomputes every action from the current state, so it has to be called after each change of the
// transfer count, the build, the link or the simulation state. For example, with a connected link,
// no transfer and a running build, save, compile and download are all off, and they return when
// the build ends.
void BuildAndRunManager::updateActionStates()
{
    if (!m_compile)
        return;
    const bool busy = m_compiler && m_compiler->isBusy();
    const bool idle = m_transfer.pending == 0 && !busy;
    const bool connected = m_linkController->modbusState() == ModbusWorker::Connected;
    for (QAction *a : {m_save.data(), m_saveAs.data(), m_switchDevice.data(), m_security.data(), m_compile.data()})
        if (a)
            a->setEnabled(idle);
    const bool download = m_transfer.pending == 0 && !m_liveDebugControl->isOn() && !busy && connected;
    m_download->setEnabled(download);
    if (m_appManager)
        m_appManager->pages()->setDeviceDownloadState(download);
    // A running build is not counted here: the live debug actions depend only on the transfer and
    // the link.
    m_liveDebugControl->updateActions(m_transfer.pending == 0 && connected);
    // A click toggles the checkable action by itself, so the check mark is set again from the
    // state. It shows only while a simulation really runs, not while one is being built.
    switch (m_simulationState) {
    case SimulationOff:
        m_simulate->setEnabled(!busy);
        m_simulate->setCheckable(!busy);
        m_simulate->setChecked(false);
        break;
    case SimulationStarting:
        m_simulate->setEnabled(false);
        m_simulate->setCheckable(false);
        m_simulate->setChecked(false);
        break;
    default:
        m_simulate->setEnabled(true);
        m_simulate->setCheckable(true);
        m_simulate->setChecked(true);
        break;
    }
}

void BuildAndRunManager::handleSaveButtonClick()
{
    // Moving the focus away makes an editor that commits its input on losing focus do so before
    // the project is saved.
    if (QWidget *w = m_save ? m_save->parentWidget() : nullptr)
        w->setFocus(Qt::OtherFocusReason);
    // A failed save is reported by the process control and not called saved.
    if (m_owner && m_owner->saveOpenProject() && output())
        output()->append(tr("Project Saved!"));
}

void BuildAndRunManager::handleCompileClick_() { startCompile(false); }

// Starts the plan that fits the situation, after the old output is dimmed and the old errors are
// cleared. A cycle among the data types refuses the build before any plan exists, so refuseBuild
// has to end a pending refresh here.
void BuildAndRunManager::startCompile(bool download)
{
    if (QWidget *w = m_compile ? m_compile->parentWidget() : nullptr)
        w->setFocus(Qt::OtherFocusReason);
    if (output())
        output()->dimExistingText();
    clearCompileErrorMap();
    if (m_appManager && m_appManager->variableAssistant()->checkDataTypeCycles()) {
        refuseBuild();
        // The download ends as after a failed build.
        if (download)
            setLabel(m_downloadStateLabel, LabelFailed);
        return;
    }
    clearCompileWarnings();
    // A download outranks the simulation state. While the simulator runs, a plain compile also
    // asks for a reload, except during a refresh: with a refresh pending the call is compile(true,
    // false), otherwise compile(true, true).
    if (download)
        runPlan(BuildPlan::download(m_simulationState == SimulationRunning));
    else if (m_simulationState == SimulationRunning)
        runPlan(BuildPlan::compile(true, !m_liveDebugControl->isRefreshPending()));
    else
        runPlan(BuildPlan::compile(false, false));
}

// The plan is kept in a member because a build ends long after this call returns, and the handler
// must find the step it stopped at. A plan that was still there is replaced.
void BuildAndRunManager::runPlan(const BuildPlan &plan)
{
    m_plan = plan;
    runSteps(m_plan);
}

// Runs steps until the plan is empty or one has to wait. A step that breaks out of the switch goes
// on to the next, while one that returns has either parked the plan, cleared it or handed it on.
// The plan is passed by reference because it is m_plan for a build but a local copy when the steps
// after a link are run.
void BuildAndRunManager::runSteps(BuildPlan &plan)
{
    QPointer<BuildAndRunManager> self(this);
    // The guard is tested first, because the plan may be a member of an object that has just gone.
    while (self && !plan.isEmpty()) {
        const BuildPlan::Step step = plan.current();
        switch (step) {
        case BuildPlan::Save:
            if (!saveForBuild())
                return;
            break;
        case BuildPlan::SimulatorBuild:
        case BuildPlan::DeviceBuild:
            // Its end (handleComipleComplete) goes on.
            if (!m_compiler) {
                plan.clear();
                return;
            }
            if (step == BuildPlan::SimulatorBuild)
                m_compiler->startCompile();
            else
                m_compiler->startCompileArm();
            // The plan is not advanced here: it stays on its build step so that
            // handleComipleComplete recognises the build as its own and moves on from there.
            updateActionStates();
            return;
        case BuildPlan::Reload:
            // The download action and the refresh send their own.
            if (m_simulationState == SimulationRunning && m_linkController->modbusState() == ModbusWorker::Connected) {
                // The run flag is sent now and the download is added to the plan, to be sent once
                // the images are written. With no running simulation or no link, the step does
                // nothing and the plan goes on.
                m_linkController->sendRestartAfterDownload(true);
                plan.add(BuildPlan::Download);
            }
            break;
        case BuildPlan::Image:
            if (!m_appManager) {
                plan.clear();
                return;
            }
            if (!writeImages()) {
                if (self)
                    stepFailed(plan);
                return;
            }
            if (!self)
                return;
            updateActionStates();
            break;
        case BuildPlan::Check:
            if (!checkDownload()) {
                plan.clear();
                return;
            }
            break;
        case BuildPlan::TellFailed:
            // The plan is emptied and the actions refreshed before the message, so that whatever
            // happens while it is open finds no plan in progress.
            plan.clear();
            updateActionStates();
            tellBuildFailed();
            return;
        case BuildPlan::SimulatorStart:
            // A refresh waits: the host is the one that runs.
            if (!m_liveDebugControl->isRefreshPending() && !startSimulation()) {
                plan.clear();
                return;
            }
            break;
        case BuildPlan::Link:
            // The steps behind the link are put aside before connecting, because the connection
            // may come up at any time from then on. Advancing first leaves the Link step itself
            // out of them; otherwise it would be run again after each connection.
            plan.next();
            m_onLinkUp = plan.rest();
            plan.clear();
            connectToSimulator();
            return;
        case BuildPlan::Download: {
            // Whether to run afterwards is read before the plan is cleared. Clearing comes before
            // sendImages, because that may start a new build plan in m_plan, which a later clear
            // would wipe out.
            const bool thenRun = plan.has(BuildPlan::Run);
            plan.clear();
            sendImages(thenRun);
            return;
        }
        case BuildPlan::Run:
            // Awaited at the download's end.
            plan.clear();
            return;
        }
        plan.next();
    }
}

// Replaces the plan by what is still to be done after a failure and runs it at once. A simulation
// that was starting goes back to off, which makes its button usable again.
void BuildAndRunManager::stepFailed(BuildPlan &plan)
{
    plan = plan.afterFailure();
    // Simulation mode whose build failed: no host starts.
    if (m_simulationState == SimulationStarting)
        m_simulationState = SimulationOff;
    updateActionStates();
    runSteps(plan);
}

// Gives up the whole plan without a build. Whether it contained the Check step is read before
// clearing, since that decides if the download label must show the failure too.
void BuildAndRunManager::dropPlan()
{
    const bool download = m_plan.has(BuildPlan::Check);
    m_plan.clear();
    refuseBuild();
    if (download)
        setLabel(m_downloadStateLabel, LabelFailed);
}

// Saves the project for the build and hands the compiler its Modbus data size. When it returns
// false, the plan has already been dropped or continued as failed, so the caller must simply
// return.
bool BuildAndRunManager::saveForBuild()
{
    if (!m_appManager || !m_compiler) {
        dropPlan();
        return false;
    }
    setLabel(m_compileStateLabel, LabelBusy);
    m_appManager->setSavingForBuild(true);
    AppManager *before = m_appManager;
    const bool saved = m_appManager->saveProject();
    QPointer<BuildAndRunManager> self(this);
    if (!self)
        return false;
    if (m_owner && m_owner->getAppManager() != before) {
        // Saving a template opened a new project: that one builds.
        if (MainWindow *w = m_owner->mainWindow())
            w->compileAction()->trigger();
        if (self)
            dropPlan();
        return false;
    }
    // The program's own errors were reported by the save that found them.
    if (!saved || compileWarningLists.modbusFlag || compileWarningLists.programFlag) {
        if (!saved)
            appendOutput(QStringLiteral("error: ") + m_appManager->lastError());
        for (const QString &m : qAsConst(compileWarningLists.modbusMessages))
            appendOutput(m);
        setLabel(m_compileStateLabel, LabelFailed);
        // The failed result is recorded before the remaining steps run, because writeImages and
        // checkDownload decide by it.
        finishBuild(BuildFailed);
        stepFailed(m_plan);
        return false;
    }
    m_compiler->setModbusDataSize(m_appManager->getModbusDataSize());
    return true;
}

// Picks the plan up again when the compiler is done. In a plan with two builds, the end of the
// simulator build only advances to the next step; the label and the result are set as successful
// by the device build.
void BuildAndRunManager::handleComipleComplete(bool successFlag)
{
    // Only a build of the plan ends here.
    if (m_plan.isEmpty() || !BuildPlan::isBuild(m_plan.current()))
        return;
    QPointer<BuildAndRunManager> self(this);
    if (!successFlag) {
        setLabel(m_compileStateLabel, LabelFailed);
        finishBuild(BuildFailed);
        if (self)
            stepFailed(m_plan);
        return;
    }
    // The simulator's program is built; the device build that follows makes the image.
    if (m_plan.current() == BuildPlan::DeviceBuild) {
        setLabel(m_compileStateLabel, LabelSucceeded);
        finishBuild(BuildSucceeded);
    }
    if (!self)
        return;
    m_plan.next();
    runSteps(m_plan);
}

// Writes the display and download images and, after a good build, refreshes the variable table
// first. It returns false when the display has errors or when a good build yields no image that
// fits. After a failed build an assembly error is only printed and the result is still true, so
// that the plan reaches the step that reports the failure.
bool BuildAndRunManager::writeImages()
{
    // A build that failed leaves the images of its sources, not its program.
    const bool finished = m_buildResult == BuildSucceeded;
    const QString p = projectFolder();
    // A failed build may have left the variable list of an earlier run, or one
    // of a program that never built: the table stays that of the last good build.
    if (finished) {
        // The table is read before the watch window looks up its indices and before the display
        // image is written, as both follow the new variables.
        m_appManager->compiledVariables()->parseCsv(p + QStringLiteral("/build/VARIABLES.csv"));
        if (WatchWindowManager *watch = m_appManager->getWatchManager())
            watch->resolveVariableIndices();
    }
    // The display image follows the variables of the build that has just ended.
    if (DisplayManager *display = m_appManager->displayManager())
        display->writeDisplayImage(p);
    bool imageFailed = compileWarningLists.displayFlag;
    if (imageFailed) {
        for (const QString &m : qAsConst(compileWarningLists.displayMessages))
            appendOutput(m);
    } else {
        QString error;
        // A finished device build must have left its program; a failed write fails the build.
        if (!ProgramCompiler::assembleDownloadImage(p, finished, &error)) {
            appendOutput(error);
            imageFailed = finished;
        } else if (finished) {
            // A program that does not fit the controller's memory fails; the table still shows why.
            const QStringList overflow = m_compiler->memoryOverflow();
            for (const QString &m : overflow)
                appendOutput(m);
            if (!overflow.isEmpty()) {
                emit showPlcMemorySituation();
                imageFailed = true;
            }
        }
    }
    if (imageFailed) {
        setLabel(m_compileStateLabel, LabelFailed);
        // finishBuild had already recorded a success. Taking it back makes checkDownload and
        // confirmCompiledForDownload refuse this build.
        m_buildResult = BuildFailed;
        return false;
    }
    if (finished) {
        if (m_lastDownload.downloadProject)
            appendProjectArchive();
        emit showPlcMemorySituation();
    }
    // A failed build goes on to what reports it.
    return true;
}

bool BuildAndRunManager::checkDownload()
{
    if (m_buildResult != BuildSucceeded) {
        setLabel(m_downloadStateLabel, LabelFailed);
        return false;
    }
    // Nothing reaches a controller that cannot run the build, its run flag and clock neither.
    if (refuseForTheController())
        return false;
    // Both requests go out only after the refusal test, and the run flag is sent even when it is
    // false, so that it replaces the one from an earlier download.
    m_linkController->sendRestartAfterDownload(m_lastDownload.runAfterLoading);
    if (m_lastDownload.timeSync)
        PlcClock::sync(m_linkController);
    return true;
}

void BuildAndRunManager::tellBuildFailed()
{
    // Above the main window, which has the keyboard: nothing else starts in front of it.
    m_appManager->prompts().warning(m_owner ? m_owner->mainWindow() : nullptr, QStringLiteral("Warning"),
                                    tr("This project failed to compile!"));
}

void BuildAndRunManager::refuseBuild()
{
    // No build ends a refresh refused before it: it ends as a failed build would.
    m_liveDebugControl->refreshBuilt(false);
    updateActionStates();
}

// Records the outcome and ends the save made for the build, whether it succeeded or not. The image
// record is emptied first, so a failed build leaves no model behind. The model is noted now
// because the project's device may be switched before the image is sent.
void BuildAndRunManager::finishBuild(int result)
{
    m_buildResult = result;
    m_builtImage = BuiltImage();
    if (result == BuildSucceeded) {
        m_builtImage.deviceModel = m_appManager ? m_appManager->getDeviceTypeName() : QString();
        m_builtImage.forSimulator = m_plan.ran(BuildPlan::SimulatorBuild);
    }
    if (m_appManager)
        m_appManager->finishBuildSave();
    // A refresh downloads what it built, after the images.
    if (m_liveDebugControl->refreshBuilt(result == BuildSucceeded))
        m_plan.add(BuildPlan::Download);
}

void BuildAndRunManager::handleDownloadCodeClick()
{
    // The earlier result is forgotten even before the dialog, so a cancelled dialog also leaves
    // the project counted as not built.
    m_buildResult = NotBuilt;
    if (!m_appManager)
        return;
    DownloadFileDialog dialog;
    if (m_appManager->prompts().exec(&dialog) != QDialog::Accepted)
        return;
    m_lastDownload = DownloadOptions{dialog.isDownloadProject(), dialog.isTimeSync(), dialog.isRunAfterLoading()};
    // Every download builds first; the click ends once its build has, and the
    // download, if any, has started.
    QPointer<BuildAndRunManager> self(this);
    startCompile(true);
    // The short waits keep the click from returning while the build runs. The loop ends when the
    // build does, when the plan is dropped or when the project closes, and the guard is tested
    // before any member is read.
    while (self && m_plan.has(BuildPlan::Check) && m_compiler && m_compiler->isBusy())
        waitMs(10);
}

bool BuildAndRunManager::confirmCompiledForDownload()
{
    if (m_buildResult == BuildFailed) {
        tellBuildFailed();
        return false;
    }
    if (m_buildResult == NotBuilt) {
        const int answer = m_appManager->prompts().question(
            nullptr, QStringLiteral("Warning"),
            tr("This project has not been compiled. Do you want to compile it and then download it?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        if (answer == QMessageBox::Yes) {
            // The new plan does its own download at the end, so false is returned and the caller
            // sends nothing now.
            runPlan(BuildPlan::buildThenDownload());
            return false;
        }
    }
    return true;
}

// Returns true when the image is refused, and by then the transfer is marked as failed, the label
// set and the user told. checkDownload asks before anything is sent, and sendImages asks again
// just before the files go, as the link may have changed since.
bool BuildAndRunManager::refuseForTheController()
{
    // The controller told its model when the link came up: an image it cannot run is not sent.
    const QString refusal = downloadRefusal(m_builtImage, m_linkController->reportedModel());
    if (refusal.isEmpty())
        return false;
    m_transfer.failed = true;
    setLabel(m_downloadStateLabel, LabelFailed);
    if (m_appManager)
        m_appManager->prompts().warning(nullptr, tr("Download"), refusal);
    return true;
}

void BuildAndRunManager::downloadCodeClick() { sendImages(false); }

// Sends the configuration image and then the program image; handleSendFileComplete counts them
// off. With thenRun the program's start is awaited after both have arrived.
void BuildAndRunManager::sendImages(bool thenRun)
{
    if (!confirmCompiledForDownload())
        return;
    QPointer<BuildAndRunManager> self(this);
    m_transfer.failed = false;
    // Both files are counted before the wait, so the actions stay disabled during it and no second
    // download can start. The count goes from 2 to 1 after the first file and to 0 after the
    // second.
    m_transfer.pending += 2;
    m_transfer.thenRun = thenRun;
    setLabel(m_downloadStateLabel, LabelBusy);
    updateActionStates();
    m_transferProgress->showTransferProgress(true, 3);
    // The simulator's download goes at once: nothing is waited for.
    if (!thenRun)
        waitMs(1000);
    if (!self)
        return;
    if (refuseForTheController()) {
        // Nothing was sent, so no completion will lower the count: the two files are taken back
        // here, and a pending refresh is told of the failure.
        m_transfer.pending = qMax(0, m_transfer.pending - 2);
        m_transfer.thenRun = false;
        m_transferProgress->hideTransferProgress();
        m_liveDebugControl->refreshSent(m_transfer.failed);
        updateActionStates();
        return;
    }
    const QString p = projectFolder();
    m_linkController->sendFile(3, p + QStringLiteral("/build/config.bin"));
    m_linkController->sendFile(1, p + QStringLiteral("/build/prog.bin"));
}

// Called once for each finished file. A failure of either one marks the whole transfer: if the
// first fails and the second arrives, the label still shows failed and the program's start is not
// awaited.
void BuildAndRunManager::handleSendFileComplete(bool successed, int fileType)
{
    --m_transfer.pending;
    if (!successed)
        m_transfer.failed = true;
    updateActionStates();
    if (m_transfer.pending > 0) {
        m_transferProgress->showTransferProgress(true, fileType);
        return;
    }
    m_transfer.pending = 0;
    setLabel(m_downloadStateLabel, m_transfer.failed ? LabelFailed : LabelSucceeded);
    // The simulated controller runs its program once it has loaded it.
    if (m_transfer.thenRun) {
        m_transfer.thenRun = false;
        if (!m_transfer.failed)
            m_runAwait->start();
    }
    m_liveDebugControl->refreshSent(m_transfer.failed);
    // The full bar stays in sight a moment; nothing waits for it meanwhile.
    QTimer::singleShot(progressKeptMs, this, [this] {
        if (m_transfer.pending == 0)
            m_transferProgress->hideTransferProgress();
    });
}

void BuildAndRunManager::downloadBios(const QString &path) { m_linkController->sendFile(2, path); }

// A lost link is no longer the simulator's, and the simulator may now open its own, which
// openLinkToSimulator refuses while another link is still up. A new link starts the steps that
// waited for it.
void BuildAndRunManager::handleModbusStateChange(int state)
{
    updateActionStates();
    if (state == ModbusWorker::Unconnected) {
        m_linkToSimulator = false;
        if (m_simulator)
            m_simulator->openLinkWhenReady();
    }
    if (!m_onLinkUp.isEmpty() && state == ModbusWorker::Connected) {
        // The waiting steps are moved to a local copy and the member is cleared first, so they run
        // only once, even if another state change arrives while they do.
        BuildPlan rest = m_onLinkUp;
        m_onLinkUp.clear();
        runSteps(rest);
    }
}

// Ends any earlier simulation first. Since stopSimulation also discards the steps waiting for a
// link, this has to come before the Link step stores them. If the host does not start, the second
// stop brings the state back to off.
bool BuildAndRunManager::startSimulation()
{
    stopSimulation();
    if (!m_simulator->start()) {
        stopSimulation();
        return false;
    }
    m_simulationState = SimulationRunning;
    updateActionStates();
    return true;
}

void BuildAndRunManager::stopSimulation()
{
    if (m_simulator)
        m_simulator->stop();
    // What the simulated controller showed is not live any more.
    if (m_linkToSimulator && m_linkController->modbusState() != ModbusWorker::Unconnected)
        m_linkController->closeConnection();
    m_linkToSimulator = false;
    m_simulationState = SimulationOff;
    // Otherwise the next connection, perhaps to a real controller, would run steps meant for the
    // simulator.
    m_onLinkUp.clear();
    updateActionStates();
}

// An open link is closed first, whatever it leads to, because openLinkToSimulator only acts when
// there is none. The simulator then signals when it is ready for the link.
void BuildAndRunManager::connectToSimulator()
{
    if (m_linkController->modbusState() == ModbusWorker::Connected)
        m_linkController->closeConnection();
    m_simulator->awaitListening();
}

void BuildAndRunManager::openLinkToSimulator()
{
    if (m_linkController->modbusState() != ModbusWorker::Unconnected)
        return;
    m_linkToSimulator = true;
    if (m_owner)
        m_owner->link()->handleModbusConnectButtonClick();
}

// Stops a running simulation, ignores a click while one is starting, and otherwise points the link
// settings at this machine and starts the simulation plan.
void BuildAndRunManager::handleSimulationClick()
{
    if (m_simulationState == SimulationRunning) {
        stopSimulation();
        return;
    }
    if (m_simulationState != SimulationOff)
        return;
    if (MainWindow *w = m_owner ? m_owner->mainWindow() : nullptr)
        w->connectionButton()->setText(QStringLiteral("127.0.0.1"));
    if (ModbusSetting *setting = m_owner ? m_owner->link()->modbusSetting() : nullptr) {
        setting->isTcp = true;
        setting->tcpAddress = QStringLiteral("127.0.0.1");
        // Port 502 is the standard one for Modbus TCP. With the variable set to 1502 the link uses
        // 1502; a value that is not a number gives 0.
        setting->tcpPort = qEnvironmentVariableIsSet("NOXA_SIM_MODBUS_PORT")
                               ? qEnvironmentVariableIntValue("NOXA_SIM_MODBUS_PORT")
                               : 502;
    }
    // The state is set before the plan runs, because stepFailed looks for it to switch the
    // simulation off again after a failed save or build.
    m_simulationState = SimulationStarting;
    if (output())
        output()->dimExistingText();
    clearCompileErrorMap();
    clearCompileWarnings();
    runPlan(BuildPlan::simulate());
    updateActionStates();
}

void BuildAndRunManager::colseSimulationStatusFlag()
{
    // A simulation that is still starting is left alone, so its plan can go on.
    if (m_simulationState == SimulationRunning)
        stopSimulation();
}

// A failure is only printed: the images are already written and the build still counts as good.
void BuildAndRunManager::appendProjectArchive()
{
    QString error;
    if (!ProjectArchive(m_appManager ? m_appManager->projectFilePath() : QString(), programDir())
             .appendProjectArchive(&error))
        appendOutput(error);
}
