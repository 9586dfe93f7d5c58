// The per-project controller of the build and run actions: save, compile,
// download and simulate. Drives the compiler proxy through single builds and
// two-build sequences, runs the steps after every build, sends the images
// through the link, and starts the simulator host (SimulatorSession). Live
// debug and its refresh (LiveDebugControl), the progress window (TransferProgress),
// the controller clock (PlcClock) and the wait for the simulated controller's
// run (RunAwait) are classes of their own that it drives.
// Still above fifty members (about seventy) and six hundred lines: the build
// sequence, the download and the simulator's start share the flags that the
// end of a build reads in one order (buildDone, downloadAfterBuild,
// downloadRequested, the simulation state, the refresh waiting); they go apart
// only together with those flags.
#pragma once

#include "compile/DownloadTarget.h"
#include "compile/ProgramCompiler.h"

#include <QObject>
#include <QPointer>

class AppManager;
class CompileStateLable;
class LiveDebugControl;
class MainProcessControl;
class MainWindow;
class ModbusController;
class OutputWidget;
class Workbench;
class RunAwait;
class SimulatorSession;
class TransferProgress;

class QAction;

class BuildAndRunManager : public QObject
{
    Q_OBJECT
public:
    enum SimulationState { SimulationOff = 0, SimulationStarting = 1, SimulationRunning = 2 };
    enum BuildResult { NotBuilt = 0, BuildFailed = 1, BuildSucceeded = 2 };

    // workbench: the output and link of the IDE; it outlives the manager.
    BuildAndRunManager(Workbench &workbench, MainWindow *mainWindow, AppManager *appManager, QObject *parent = nullptr);
    ~BuildAndRunManager() override;

    ModbusController *modbusController() const { return m_linkController; }
    ProgramCompiler *compiler() const { return m_compiler; }
    int simulationState() const { return m_simulationState; }
    int buildResult() const { return m_buildResult; }
    // Live debug and its refresh.
    LiveDebugControl *liveDebug() const { return m_liveDebugControl; }
    int pendingTransfers() const { return m_pendingTransfers; }
    // The project's simulator host.
    SimulatorSession *simulator() const { return m_simulator; }

    void updateActionStates();
    void downloadBios(const QString &path);
    bool startSimulation();
    void stopSimulation();

    // What the download options dialog answered.
    struct DownloadOptions
    {
        bool downloadProject = true;
        bool timeSync = true;
        bool runAfterLoading = false;
    };

signals:
    void showPlcMemorySituation();

public slots:
    void handleSaveButtonClick();
    void handleCompileClick(bool x86Flag);
    void handleCompileClick() { handleCompileClick(false); }
    void handleCompileClick_();
    void handleDownloadCodeClick();
    void downloadCodeClick();
    void handleSimulationClick();
    void handleComipleComplete(bool successFlag);
    void handleModbusStateChange(int state);
    void handleSendFileComplete(bool successed, int fileType);
    void colseSimulationStatusFlag();

private:
    // The box "This project failed to compile!".
    void tellBuildFailed();
    void refuseBuild();
    void finishBuild(int result);
    bool confirmCompiledForDownload();
    // Shows why the built image must not go to the connected controller; true when it must not.
    bool refuseForTheController();
    void connectToSimulator();
    void openLinkToSimulator();
    void appendProjectArchive();
    QString projectFolder() const;
    QString programDir() const;
    OutputWidget *output() const;
    void appendOutput(const QString &text) const;

    Workbench &m_workbench;
    QPointer<AppManager> m_appManager;
    // The process control that opened the project; it outlives this manager.
    MainProcessControl *m_owner = nullptr;
    QPointer<MainWindow> m_mainWindow;
    QPointer<CompileStateLable> m_compileStateLabel;
    QPointer<CompileStateLable> m_downloadStateLabel;
    QPointer<QAction> m_save, m_compile, m_download, m_simulate, m_saveAs, m_switchDevice, m_security;
    ModbusController *m_linkController = nullptr;
    QPointer<ProgramCompiler> m_compiler;
    SimulatorSession *m_simulator = nullptr;
    LiveDebugControl *m_liveDebugControl = nullptr;
    TransferProgress *m_transferProgress = nullptr;
    bool m_pauseBeforeSend = true;
    // The link was opened to the simulated controller (closed when it stops).
    bool m_linkToSimulator = false;
    // The download of a simulation start runs; its end awaits the controller's run.
    bool m_simulatorDownload = false;
    RunAwait *m_runAwait = nullptr;

    int m_pendingTransfers = 0;
    bool m_transferFailed = false;
    bool m_downloadWhenConnected = false;
    bool m_rebuildWhileSimulating = false;
    bool m_saveBeforeBuild = false;
    int m_simulationState = SimulationOff;
    bool m_firstBuildPending = false;
    int m_buildResult = NotBuilt;
    // What the last build made, for the check of the controller it goes to.
    BuiltImage m_builtImage;
    bool m_simulatorBuilt = false;
    bool m_downloadAfterBuild = false;
    bool m_buildDone = false;
    bool m_downloadProjectArchive = false;
    bool m_inCompletion = false;
    bool m_downloadRequested = false;
    // A compile while simulating that no download of its own follows.
    bool m_reloadSimulator = false;
    bool m_downloadFollows = false;
};
