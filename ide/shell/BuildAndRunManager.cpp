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
#include "online/Montior.h"
#include "compile/OutputWidget.h"
#include "compile/ProgramCompiler.h"
#include "ProgressFrame.h"
#include "tree/ProjectManager.h"
#include "foundation/FileWrite.h"
#include "foundation/PublicResource.h"
#include "core/ShellPrompts.h"
#include "foundation/Utils.h"
#include "online/VarCsvToMap.h"
#include "variables/assistant/VariableAssistant.h"
#include "online/WatchWindowManager.h"
#include "compile/Workbench.h"

#include <QAction>
#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QTimer>
#include <QtEndian>
#include <QtMath>
#include <QWindow>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <algorithm>
#include <cmath>
#include <csignal>

namespace {
// The host's last lines kept for the report of an unexpected end.
constexpr int keptHostLines = 20;
// A host that does not end when asked is killed after this bound.
constexpr int hostEndBoundMs = 5000;
// How long a host that started is waited for to listen before the link tries once.
constexpr int hostListenBoundMs = 10000;
// How long the run status of a simulated controller that loads its program is asked.
constexpr int awaitRunBoundMs = 5000;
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
    m_liveDebug = mainWindow->liveDebugAction();
    m_refresh = mainWindow->refreshLiveDebugAction();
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
    m_download->setEnabled(false);
    m_liveDebug->setEnabled(false);
    m_refresh->setVisible(false);
    m_simulate->setEnabled(true);
    m_simulate->setCheckable(true);

    m_listenBound = new QTimer(this);
    m_listenBound->setSingleShot(true);
    connect(m_listenBound, &QTimer::timeout, this, [this] {
        if (!m_openWhenListening)
            return;
        m_openWhenListening = false;
        openLinkToSimulator();
    });

    connect(m_linkController, &ModbusController::setPlcStatus, this, [this](bool errorText, const QString &text) {
        if (errorText || !m_awaitRun)
            return;
        if (text == ModbusWorker::tr("run") || m_awaitRunClock.elapsed() > awaitRunBoundMs
            || m_linkController->modbusState() != ModbusWorker::Connected)
            m_awaitRun = false;
        else
            m_linkController->readRunStatus();
    });
    connect(m_linkController, &ModbusController::modbusStateChanged, this, &BuildAndRunManager::handleModbusStateChange);
    connect(m_linkController, &ModbusController::colseSimulationStatus, this,
            &BuildAndRunManager::colseSimulationStatusFlag);
    connect(m_save, &QAction::triggered, this, &BuildAndRunManager::handleSaveButtonClick);
    connect(m_download, &QAction::triggered, this, &BuildAndRunManager::handleDownloadCodeClick);
    connect(m_liveDebug, &QAction::triggered, this, &BuildAndRunManager::handleLiveDebugModeClick);
    connect(m_simulate, &QAction::triggered, this, &BuildAndRunManager::handleSimulationClick);
    connect(m_refresh, &QAction::triggered, this, &BuildAndRunManager::handleRefreshLiveDebugClick);
    connect(mainWindow, &MainWindow::saveProject, this, &BuildAndRunManager::handleSaveButtonClick);
    connect(m_compile, &QAction::triggered, this, &BuildAndRunManager::handleCompileClick_);
    connect(m_compiler, &ProgramCompiler::compileComplete, this, &BuildAndRunManager::handleComipleComplete);
    connect(m_linkController, &ModbusController::sendFileComplete, this, &BuildAndRunManager::handleSendFileComplete);
    connect(m_linkController, &ModbusController::stopLiveDebug, this, &BuildAndRunManager::stopLiveDebug_);
    connect(m_linkController, &ModbusController::downloadProgressSg, this,
            &BuildAndRunManager::setDownloadFileProgress);
    connect(this, &BuildAndRunManager::showPlcMemorySituation, m_compiler, &ProgramCompiler::showPlcMemory);
    updateActionStates();
}

BuildAndRunManager::~BuildAndRunManager()
{
    disconnect(this, nullptr, nullptr, nullptr);
    // A project closed during a build: the step is killed, and the program part
    // and sources are protected again before the project goes.
    if (m_compiler && m_compiler->isBusy()) {
        m_compiler->cancel();
        if (m_appManager)
            m_appManager->finishBuildSave();
    }
    stopSimulation();
    // The window is the program's, the transfer this project's: closed within the moment
    // the full bar stays, or during a transfer, the window must not stay behind.
    if (m_showsProgress)
        hideTransferProgress();
    // The project goes: a host still ending is waited for, so that it keeps its
    // retained data, within the bound.
    if (m_endingHost && !m_endingHost->waitForFinished(hostEndBoundMs))
        m_endingHost->kill();
    m_linkController->closeConnection();
    setLabel(m_compileStateLabel, LabelBlank);
    setLabel(m_downloadStateLabel, LabelBlank);
    for (QAction *a : {m_security.data(), m_switchDevice.data(), m_saveAs.data(), m_save.data(), m_compile.data(),
                       m_download.data(), m_liveDebug.data(), m_simulate.data()})
        if (a)
            a->setEnabled(false);
}

QString BuildAndRunManager::projectFolder() const
{
    return m_appManager ? QFileInfo(m_appManager->projectFilePath()).absolutePath() : QString();
}

QString BuildAndRunManager::programDir() const { return m_workbench.resource().programDir(); }

void BuildAndRunManager::updateActionStates()
{
    if (!m_compile)
        return;
    const bool busy = m_compiler && m_compiler->isBusy();
    const bool idle = m_pendingTransfers == 0 && !busy;
    const bool connected = m_linkController->modbusState() == ModbusWorker::Connected;
    for (QAction *a : {m_save.data(), m_saveAs.data(), m_switchDevice.data(), m_security.data(), m_compile.data()})
        if (a)
            a->setEnabled(idle);
    const bool download = m_pendingTransfers == 0 && !m_liveDebugOn && !busy && connected;
    m_download->setEnabled(download);
    if (m_appManager)
        m_appManager->pages()->setDeviceDownloadState(download);
    if (m_liveDebugOn) {
        m_liveDebug->setEnabled(true);
        m_liveDebug->setCheckable(true);
        m_liveDebug->setChecked(true);
        m_refresh->setVisible(true);
        m_refresh->setEnabled(!m_refreshPending);
    } else {
        const bool possible = m_pendingTransfers == 0 && connected;
        m_liveDebug->setEnabled(possible);
        m_liveDebug->setCheckable(possible);
        m_liveDebug->setChecked(false);
        m_refresh->setVisible(false);
        m_refresh->setEnabled(false);
    }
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
    if (QWidget *w = m_save ? m_save->parentWidget() : nullptr)
        w->setFocus(Qt::OtherFocusReason);
    // A failed save is reported by the process control and not called saved.
    if (m_owner && m_owner->saveOpenProject() && output())
        output()->append(tr("Project Saved!"));
}

void BuildAndRunManager::handleCompileClick_()
{
    if (QWidget *w = m_compile ? m_compile->parentWidget() : nullptr)
        w->setFocus(Qt::OtherFocusReason);
    if (output())
        output()->dimExistingText();
    clearCompileErrorMap();
    if (m_appManager && m_appManager->variableAssistant()->checkDataTypeCycles())
        return;
    m_saveBeforeBuild = true;
    clearCompileWarnings();
    if (m_simulationState == SimulationRunning) {
        m_rebuildWhileSimulating = true;
        m_firstBuildPending = true;
        m_reloadSimulator = !m_downloadFollows && !m_refreshPending;
        handleCompileClick(true);
    } else {
        handleCompileClick(false);
    }
}

void BuildAndRunManager::handleCompileClick(bool x86Flag)
{
    if (!m_appManager || !m_compiler)
        return;
    if (m_saveBeforeBuild) {
        setLabel(m_compileStateLabel, LabelBusy);
        m_appManager->setSavingForBuild(true);
        AppManager *before = m_appManager;
        const bool saved = m_appManager->saveProject();
        QPointer<BuildAndRunManager> self(this);
        if (!self)
            return;
        if (m_owner && m_owner->getAppManager() != before) {
            // Saving a template opened a new project: that one builds.
            if (MainWindow *w = m_owner->mainWindow())
                w->compileAction()->trigger();
            return;
        }
        m_saveBeforeBuild = false;
        // The program's own errors were reported by the save that found them.
        if (!saved || compileWarningLists.modbusFlag || compileWarningLists.programFlag) {
            if (!saved)
                appendOutput(QStringLiteral("error: ") + m_appManager->lastError());
            for (const QString &m : qAsConst(compileWarningLists.modbusMessages))
                appendOutput(m);
            setLabel(m_compileStateLabel, LabelFailed);
            finishBuild(BuildFailed);
            if (m_simulationState == SimulationStarting)
                m_simulationState = SimulationOff;
            updateActionStates();
            return;
        }
        m_compiler->setModbusDataSize(m_appManager->getModbusDataSize());
    }
    if (x86Flag)
        m_compiler->startCompile();
    else
        m_compiler->startCompileArm();
    updateActionStates();
}

void BuildAndRunManager::handleComipleComplete(bool successFlag)
{
    QPointer<BuildAndRunManager> self(this);
    m_buildDone = false;
    m_inCompletion = true;
    m_downloadRequested = false;
    const auto startHost = [this] {
        bool connect = true;
        if (!m_refreshPending)
            connect = startSimulation();
        setLabel(m_compileStateLabel, LabelSucceeded);
        finishBuild(BuildSucceeded);
        if (connect)
            connectToSimulator();
    };
    const auto failed = [this] {
        // Either flag left set would make a later build run twice.
        m_rebuildWhileSimulating = false;
        m_firstBuildPending = false;
        setLabel(m_compileStateLabel, LabelFailed);
        finishBuild(BuildFailed);
    };
    // The simulate sequence and a compile while the simulator runs are two builds:
    // the simulator build asks for the device build, whose end starts the host.
    const bool twoBuilds = m_simulationState == SimulationStarting || m_rebuildWhileSimulating;
    // The simulator build of the two: the device build it asks for writes the display image.
    const bool deviceBuildFollows = successFlag && twoBuilds && m_firstBuildPending;
    if (!successFlag) {
        if (m_simulationState == SimulationStarting)
            m_simulationState = SimulationOff;
        failed();
    } else if (!twoBuilds) {
        setLabel(m_compileStateLabel, LabelSucceeded);
        finishBuild(BuildSucceeded);
    } else if (m_firstBuildPending) {
        m_firstBuildPending = false;
        m_rebuildWhileSimulating = false;
        // The simulator's program is built; the device build that follows makes the image.
        m_simulatorBuilt = true;
        handleCompileClick(false);
    } else {
        startHost();
    }
    // A compile while the simulator runs ends in a download of the new images with
    // a run after loading, so that the simulator runs the new program and keeps its
    // retained values as on any download; the download action and the refresh send
    // their own.
    if (m_reloadSimulator && (!successFlag || !twoBuilds)) {
        m_reloadSimulator = false;
        if (successFlag && m_simulationState == SimulationRunning
            && m_linkController->modbusState() == ModbusWorker::Connected) {
            m_linkController->sendRestartAfterDownload(true);
            m_downloadRequested = true;
        }
    }
    if (!self || !m_appManager)
        return;
    // Its variables are read at the end of that build: an image written now would
    // bind the display to those of an earlier build, or to none on a first build.
    if (deviceBuildFollows) {
        updateActionStates();
        m_inCompletion = false;
        return;
    }
    const QString p = projectFolder();
    // A failed build may have left the variable list of an earlier run, or one
    // of a program that never built: the table stays that of the last good build.
    if (m_buildDone && m_buildResult == BuildSucceeded) {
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
        const bool finished = m_buildDone && m_buildResult == BuildSucceeded;
        if (!ProgramCompiler::assembleDownloadImage(p, finished, &error)) {
            appendOutput(error);
            imageFailed = finished;
        }
    }
    if (imageFailed) {
        setLabel(m_compileStateLabel, LabelFailed);
        m_buildResult = BuildFailed;
        m_downloadRequested = false;
    } else if (m_buildDone && m_buildResult == BuildSucceeded) {
        if (m_downloadProjectArchive)
            appendProjectArchive();
        emit showPlcMemorySituation();
    }
    updateActionStates();
    m_inCompletion = false;
    if (m_downloadRequested) {
        m_downloadRequested = false;
        downloadCodeClick();
    }
}

void BuildAndRunManager::finishBuild(int result)
{
    m_buildResult = result;
    m_builtImage = BuiltImage();
    if (result == BuildSucceeded) {
        m_builtImage.deviceModel = m_appManager ? m_appManager->getDeviceTypeName() : QString();
        m_builtImage.forSimulator = m_simulatorBuilt;
    }
    m_simulatorBuilt = false;
    m_buildDone = true;
    bool requested = false;
    if (m_downloadAfterBuild) {
        m_downloadAfterBuild = false;
        requested = true;
    }
    if (m_appManager)
        m_appManager->finishBuildSave();
    continueRefresh(1, !requested);
    if (requested) {
        if (m_inCompletion)
            m_downloadRequested = true;
        else
            downloadCodeClick();
    }
}

void BuildAndRunManager::continueRefresh(int stage, bool allowDownload)
{
    if (!m_refreshPending)
        return;
    if (stage == 1) {
        if (m_buildResult != BuildSucceeded) {
            m_refresh->setEnabled(true);
            m_refreshPending = false;
        } else if (allowDownload) {
            if (m_inCompletion)
                m_downloadRequested = true;
            else
                downloadCodeClick();
        }
        return;
    }
    if (!m_transferFailed) {
        if (m_liveDebugOn)
            setLiveDebug(false);
        setLiveDebug(true);
    }
    m_refresh->setEnabled(true);
    m_refreshPending = false;
    updateActionStates();
}

void BuildAndRunManager::handleDownloadCodeClick()
{
    m_buildDone = false;
    m_buildResult = NotBuilt;
    if (!m_appManager)
        return;
    DownloadFileDialog dialog;
    if (m_appManager->prompts().exec(&dialog) != QDialog::Accepted)
        return;
    const DownloadOptions options{dialog.isDownloadProject(), dialog.isTimeSync(), dialog.isRunAfterLoading()};
    m_downloadProjectArchive = options.downloadProject;
    QPointer<BuildAndRunManager> self(this);
    m_downloadFollows = true;
    handleCompileClick_();
    if (self)
        m_downloadFollows = false;
    // Waits for the build; ends at once when none started (a type cycle, a new project).
    while (self && !m_buildDone && m_compiler && m_compiler->isBusy())
        waitMs(10);
    if (!self)
        return;
    m_buildDone = false;
    if (m_buildResult != BuildSucceeded) {
        setLabel(m_downloadStateLabel, LabelFailed);
        return;
    }
    // Nothing reaches a controller that cannot run the build, its run flag and clock neither.
    if (refuseForTheController())
        return;
    m_linkController->sendRestartAfterDownload(options.runAfterLoading);
    if (options.timeSync)
        syncPlcTime();
    downloadCodeClick();
}

bool BuildAndRunManager::confirmCompiledForDownload()
{
    if (m_buildResult == BuildFailed) {
        m_appManager->prompts().warning(nullptr, QStringLiteral("Warning"), tr("This project failed to compile!"));
        return false;
    }
    if (m_buildResult == NotBuilt) {
        const int answer = m_appManager->prompts().question(
            nullptr, QStringLiteral("Warning"),
            tr("This project has not been compiled. Do you want to compile it and then download it?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        if (answer == QMessageBox::Yes) {
            m_downloadAfterBuild = true;
            handleCompileClick(false);
            return false;
        }
    }
    return true;
}

bool BuildAndRunManager::refuseForTheController()
{
    // The controller told its model when the link came up: an image it cannot run is not sent.
    const QString refusal = downloadRefusal(m_builtImage, m_linkController->reportedModel());
    if (refusal.isEmpty())
        return false;
    m_transferFailed = true;
    setLabel(m_downloadStateLabel, LabelFailed);
    if (m_appManager)
        m_appManager->prompts().warning(nullptr, tr("Download"), refusal);
    return true;
}

void BuildAndRunManager::downloadCodeClick()
{
    if (!confirmCompiledForDownload())
        return;
    QPointer<BuildAndRunManager> self(this);
    m_transferFailed = false;
    m_pendingTransfers += 2;
    setLabel(m_downloadStateLabel, LabelBusy);
    updateActionStates();
    showTransferProgress(true, 3);
    if (m_pauseBeforeSend)
        waitMs(1000);
    if (!self)
        return;
    if (refuseForTheController()) {
        m_pendingTransfers = qMax(0, m_pendingTransfers - 2);
        hideTransferProgress();
        continueRefresh(2, false);
        updateActionStates();
        return;
    }
    const QString p = projectFolder();
    m_linkController->sendFile(3, p + QStringLiteral("/build/config.bin"));
    m_linkController->sendFile(1, p + QStringLiteral("/build/prog.bin"));
}

void BuildAndRunManager::handleSendFileComplete(bool successed, int fileType)
{
    --m_pendingTransfers;
    if (!successed)
        m_transferFailed = true;
    updateActionStates();
    if (m_pendingTransfers > 0) {
        showTransferProgress(true, fileType);
        return;
    }
    m_pendingTransfers = 0;
    setLabel(m_downloadStateLabel, m_transferFailed ? LabelFailed : LabelSucceeded);
    // The simulated controller runs its program once it has loaded it: its run
    // status is asked until it says so, each answer asking again, rather than at
    // the next periodic poll.
    if (m_simulatorDownload) {
        m_simulatorDownload = false;
        if (!m_transferFailed) {
            m_awaitRun = true;
            m_awaitRunClock.start();
            m_linkController->readRunStatus();
        }
    }
    continueRefresh(2, false);
    // The full bar stays in sight a moment; nothing waits for it meanwhile.
    QTimer::singleShot(progressKeptMs, this, [this] {
        if (m_pendingTransfers == 0)
            hideTransferProgress();
    });
}

void BuildAndRunManager::setDownloadFileProgress(int fielType, float progress, bool isOk)
{
    if (fielType == 2) {
        if (m_appManager)
            m_appManager->pages()->setDeviceDownloadProgress(progress, isOk);
        return;
    }
    ProgressFrame::instance()->setValue(int(progress), isOk);
}

void BuildAndRunManager::showTransferProgress(bool download, int fileType)
{
    static const char *const what[] = {"", "program...", "firmware...", "parameter configuration...", "project..."};
    const QString kind = fileType >= 1 && fileType <= 4 ? QLatin1String(what[fileType]) : QString();
    ProgressFrame *frame = ProgressFrame::instance();
    frame->setTitle((download ? tr("Download ") : tr("Upload ")) + kind);
    frame->setValue(0, true);
    frame->show();
    m_showsProgress = true;
}

void BuildAndRunManager::hideTransferProgress()
{
    ProgressFrame::instance()->hide();
    m_showsProgress = false;
}

void BuildAndRunManager::downloadBios(const QString &path) { m_linkController->sendFile(2, path); }

void BuildAndRunManager::syncPlcTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    const quint16 values[7] = {quint16(now.date().year()), quint16(now.date().month()), quint16(now.date().day()),
                               quint16(now.time().hour()), quint16(now.time().minute()), quint16(now.time().second()),
                               1};
    QByteArray bytes(14, '\0');
    for (int i = 0; i < 7; ++i)
        qToLittleEndian(values[i], bytes.data() + 2 * i);
    m_linkController->writeRegisters(10608, 7, bytes);
}

void BuildAndRunManager::handleModbusStateChange(int state)
{
    updateActionStates();
    if (state == ModbusWorker::Unconnected) {
        m_linkToSimulator = false;
        openLinkWhenReady();
    }
    if (m_downloadWhenConnected && state == ModbusWorker::Connected) {
        m_downloadWhenConnected = false;
        // The simulator's download goes at once: nothing is waited for.
        m_pauseBeforeSend = false;
        m_simulatorDownload = true;
        downloadCodeClick();
        m_pauseBeforeSend = true;
    }
}

void BuildAndRunManager::setLiveDebug(bool on)
{
    m_liveDebugOn = on;
    ProjectManager *project = m_appManager ? m_appManager->getProjectManager() : nullptr;
    WatchWindowManager *watch = m_appManager ? m_appManager->getWatchManager() : nullptr;
    if (on) {
        if (m_appManager)
            m_appManager->compiledVariables()->parseCsv(projectFolder() + QStringLiteral("/build/VARIABLES.csv"));
        if (project)
            project->setMonitorEnabled(true);
        if (watch)
            watch->startRefresh();
    } else {
        if (project)
            project->setMonitorEnabled(false);
        if (m_appManager && m_appManager->getMonitor())
            m_appManager->getMonitor()->buildRequestList();
        if (watch)
            watch->stopRefresh();
    }
    updateActionStates();
}

void BuildAndRunManager::handleLiveDebugModeClick() { setLiveDebug(!m_liveDebugOn); }

void BuildAndRunManager::stopLiveDebug_()
{
    if (m_liveDebugOn)
        setLiveDebug(false);
}

void BuildAndRunManager::handleRefreshLiveDebugClick()
{
    m_refreshPending = true;
    handleCompileClick_();
    m_refresh->setEnabled(false);
}

QStringList BuildAndRunManager::simulatorCommand() const
{
    const QString a = programDir();
    const QString model = m_workbench.resource().getSimulationFolder(
        m_appManager ? m_appManager->getDeviceTypeName() : QString());
    const QString folder = a + QStringLiteral("/simulation/") + model;
    QStringList command = {a + QStringLiteral("/simulation/Kordaview"), folder, folder + QStringLiteral("/Kordasim.dll"),
                           projectFolder() + QStringLiteral("/buildx86")};
    // The simulated front is the project's controller: no display and keys where it has no LCD.
    if (m_appManager && m_appManager->configManager() && !m_appManager->configManager()->hasLcd())
        command << QStringLiteral("--no-lcd");
    return command;
}

namespace {
QString rectArgument(const QRect &r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A rect of the window's coordinates, which high-DPI scaling divides by the
// screen's pixel ratio, in the window system's pixels that the host places its
// window in (the screen's corner is the same in both), grown to whole pixels.
QRect systemPixels(const QWidget *window, const QRect &r)
{
    const QWindow *handle = window->windowHandle();
    const QScreen *screen = handle ? handle->screen() : nullptr;
    const qreal f = handle ? handle->devicePixelRatio() : 1.0;
    if (!screen || qFuzzyCompare(f, 1.0))
        return r;
    const QPointF o = screen->geometry().topLeft();
    const int left = qFloor(o.x() + (r.x() - o.x()) * f);
    const int top = qFloor(o.y() + (r.y() - o.y()) * f);
    const int right = qCeil(o.x() + (r.x() + r.width() - o.x()) * f);
    const int bottom = qCeil(o.y() + (r.y() + r.height() - o.y()) * f);
    return QRect(left, top, right - left, bottom - top);
}

// The rows of the window that a simulator window must leave clear: from its top
// down to the lowest of its menu bars and horizontal toolbars, in screen
// coordinates.
QRect menuAndToolbarRows(QWidget *window)
{
    const QRect frame = window->frameGeometry();
    int bottom = window->mapToGlobal(QPoint(0, 0)).y() - 1;
    QList<QWidget *> bars;
    for (QMenuBar *m : window->findChildren<QMenuBar *>())
        bars << m;
    for (QToolBar *t : window->findChildren<QToolBar *>())
        if (t->orientation() == Qt::Horizontal)
            bars << t;
    for (QWidget *b : qAsConst(bars))
        if (b->isVisible())
            bottom = std::max(bottom, b->mapToGlobal(QPoint(0, b->height() - 1)).y());
    return QRect(frame.x(), frame.y(), frame.width(), bottom - frame.y() + 1);
}

} // namespace

bool BuildAndRunManager::startSimulation()
{
    stopSimulation();
    // A host still ending holds the controller's port: it goes at once.
    if (QProcess *old = m_endingHost) {
        m_endingHost = nullptr;
        old->disconnect(this);
        old->kill();
        old->waitForFinished(2000);
        delete old;
    }
    m_hostListening = false;
    m_hostLines.clear();
    m_hostPartialLine.clear();
    m_simulatorProcess = new QProcess(this);
    m_simulatorProcess->setProcessChannelMode(QProcess::MergedChannels);
    QProcess *host = m_simulatorProcess;
    connect(host, &QProcess::readyReadStandardOutput, this, [this, host] { readHostOutput(host); });
    connect(host, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, host](int code, QProcess::ExitStatus status) { hostEnded(host, code, status); });
    QStringList command = simulatorCommand();
    // The host's window opens beside the IDE's, or where the user last put it,
    // and never over the IDE's menu and toolbars. The host's own place (--at)
    // is in the window system's pixels already.
    if (m_mainWindow && m_mainWindow->isVisible()) {
        command << QStringLiteral("--beside") << rectArgument(systemPixels(m_mainWindow, m_mainWindow->frameGeometry()))
                << QStringLiteral("--keep-clear")
                << rectArgument(systemPixels(m_mainWindow, menuAndToolbarRows(m_mainWindow)));
        const QPoint at = m_mainWindow->property(simulatorWindowPlace).toPoint();
        if (m_mainWindow->property(simulatorWindowPlace).isValid())
            command << QStringLiteral("--at") << QStringLiteral("%1,%2").arg(at.x()).arg(at.y());
    }
    m_simulatorProcess->start(command.first(), command.mid(1), QIODevice::ReadWrite);
    qDebug() << command.join(QLatin1Char(' '));
    appendOutput(command.join(QLatin1Char(' ')));
    if (m_simulatorProcess->waitForStarted(30000)) {
        m_simulationState = SimulationRunning;
        updateActionStates();
        return true;
    }
    appendOutput(QStringLiteral("filed to start Kordaview"));
    stopSimulation();
    return false;
}

void BuildAndRunManager::stopSimulation()
{
    m_listenBound->stop();
    m_openWhenListening = false;
    if (QProcess *host = m_simulatorProcess) {
        m_simulatorProcess = nullptr;
        if (host->state() != QProcess::NotRunning) {
            // Asked to end, not killed: the firmware keeps its retained data. The
            // window is not held up meanwhile; a host that does not end is killed.
            if (QProcess *older = m_endingHost) {
                older->disconnect(this);
                delete older;
            }
            m_endingHost = host;
            host->terminate();
            QTimer::singleShot(hostEndBoundMs, host, [host] { host->kill(); });
        } else {
            host->deleteLater();
        }
        // What the simulated controller showed is not live any more.
        if (m_linkToSimulator && m_linkController->modbusState() != ModbusWorker::Unconnected)
            m_linkController->closeConnection();
        m_linkToSimulator = false;
    }
    m_simulationState = SimulationOff;
    m_downloadWhenConnected = false;
    updateActionStates();
}

void BuildAndRunManager::readHostOutput(QProcess *host)
{
    if (host != m_simulatorProcess) {
        host->readAllStandardOutput();
        return;
    }
    m_hostPartialLine += host->readAllStandardOutput();
    int at = 0;
    for (int nl; (nl = m_hostPartialLine.indexOf('\n', at)) >= 0; at = nl + 1) {
        QString line = QString::fromLocal8Bit(m_hostPartialLine.mid(at, nl - at)).trimmed();
        // The firmware's own lines come with the host's mark before them.
        if (line.startsWith(QLatin1String("FW ")))
            line.remove(0, 3);
        m_hostLines << line;
        if (m_hostLines.size() > keptHostLines)
            m_hostLines.removeFirst();
        hostLine(line);
        emit hostOutputLine(line);
    }
    m_hostPartialLine.remove(0, at);
    // A line without an end that grows without bound is cut.
    if (m_hostPartialLine.size() > 4096)
        m_hostPartialLine.clear();
}

void BuildAndRunManager::hostLine(const QString &line)
{
    if (line.startsWith(QLatin1String("WINDOW "))) {
        const QStringList v = line.split(QLatin1Char(' '));
        // Where the user put it, the next one opens; where the host placed it itself is no choice of the user's.
        if (v.size() == 6 && v[5] == QLatin1String("user") && m_mainWindow)
            m_mainWindow->setProperty(simulatorWindowPlace, QPoint(v[1].toInt(), v[2].toInt()));
        return;
    }
    if (line.startsWith(QLatin1String("Modbus server listening on"))) {
        m_hostListening = true;
        openLinkWhenReady();
    }
}

void BuildAndRunManager::hostEnded(QProcess *host, int code, QProcess::ExitStatus status)
{
    if (host == m_endingHost) {
        m_endingHost = nullptr;
        host->deleteLater();
        return;
    }
    if (host != m_simulatorProcess)
        return;
    readHostOutput(host);
    // The host ended by itself: a failure, or its window closed by the user.
    QString why;
    for (int i = m_hostLines.size() - 1; i >= 0 && why.isEmpty(); --i)
        if (m_hostLines[i].startsWith(QLatin1String("Modbus server: ")))
            why = m_hostLines[i];
    if (why.isEmpty() && (status != QProcess::NormalExit || code != 0))
        why = m_hostLines.isEmpty() ? host->errorString() : m_hostLines.last();
    appendOutput(why.isEmpty() ? tr("Kordaview ended.") : tr("Kordaview ended with an error: %1").arg(why));
    stopSimulation();
}

void BuildAndRunManager::connectToSimulator()
{
    m_downloadWhenConnected = true;
    if (m_linkController->modbusState() == ModbusWorker::Connected)
        m_linkController->closeConnection();
    // The link opens as soon as the host says that it listens and the old link
    // is closed. A host that never says so gets one attempt of the link after
    // the bound, which reports why it failed.
    m_openWhenListening = true;
    m_listenBound->start(hostListenBoundMs);
    openLinkWhenReady();
}

void BuildAndRunManager::openLinkWhenReady()
{
    if (!m_openWhenListening || !m_hostListening)
        return;
    if (m_linkController->modbusState() != ModbusWorker::Unconnected)
        return;
    m_openWhenListening = false;
    m_listenBound->stop();
    openLinkToSimulator();
}

void BuildAndRunManager::openLinkToSimulator()
{
    if (m_linkController->modbusState() != ModbusWorker::Unconnected)
        return;
    m_linkToSimulator = true;
    if (m_owner)
        m_owner->link()->handleModbusConnectButtonClick();
}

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
        setting->tcpPort = qEnvironmentVariableIsSet("NOXA_SIM_MODBUS_PORT")
                               ? qEnvironmentVariableIntValue("NOXA_SIM_MODBUS_PORT")
                               : 502;
    }
    m_simulationState = SimulationStarting;
    m_firstBuildPending = true;
    m_saveBeforeBuild = true;
    if (output())
        output()->dimExistingText();
    clearCompileErrorMap();
    clearCompileWarnings();
    handleCompileClick(true);
    updateActionStates();
}

void BuildAndRunManager::colseSimulationStatusFlag()
{
    if (m_simulationState == SimulationRunning)
        stopSimulation();
}

QString BuildAndRunManager::zipProjectFiles()
{
    const QString file = m_appManager ? m_appManager->projectFilePath() : QString();
    if (file.isEmpty() || file.contains(programDir() + QStringLiteral("/cfg/Templates")))
        return QString();
    const QString p = projectFolder();
    QStringList kept;
    const QFileInfoList entries = QDir(p).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &e : entries) {
        const QString suffix = e.suffix().toLower();
        if (suffix == QLatin1String("xml") || suffix == QLatin1String("vantrelprj"))
            kept << e.absoluteFilePath();
    }
    if (kept.isEmpty())
        return QString();
    const QString archive = p + QLatin1Char('/') + QFileInfo(file).baseName() + QStringLiteral(".zip");
    QFile::remove(archive);
    // Packed in memory, then written as every file is: a full disk leaves no broken archive.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdCreate))
            return QString();
        for (const QString &path : qAsConst(kept)) {
            QFile in(path);
            QuaZipFile out(&zip);
            if (!in.open(QIODevice::ReadOnly)
                || !out.open(QIODevice::WriteOnly, QuaZipNewInfo(QFileInfo(path).fileName(), path)))
                return QString();
            const QByteArray content = in.readAll();
            if (out.write(content) != content.size())
                return QString();
            out.close();
            if (out.getZipError() != UNZ_OK)
                return QString();
        }
        zip.close();
        if (zip.getZipError() != UNZ_OK)
            return QString();
    }
    QString error;
    if (!writeFileWhole(archive, bytes, &error)) {
        appendOutput(error);
        return QString();
    }
    return !isInvalidZip(archive) ? archive : QString();
}

void BuildAndRunManager::appendProjectArchive()
{
    const QString archive = zipProjectFiles();
    QString error;
    if (!archive.isEmpty() && !ProgramCompiler::appendImageSection(archive, &error))
        appendOutput(error);
}
