// The per-project controller of the build and run actions: save, compile,
// download and simulate. Drives the compiler proxy through single builds and
// two-build sequences, runs the steps after every build, sends the images
// through the link, and starts the simulator host (SimulatorSession). Live
// debug and its refresh (LiveDebugControl), the progress window (TransferProgress),
// the controller clock (PlcClock) and the wait for the simulated controller's
// run (RunAwait) are classes of their own that it drives.
// What follows a click is a plan (BuildPlan): the steps run here one after the
// other, and the end of each decides whether the next one runs. Still above
// fifty members and six hundred lines: the steps are this class's, as they
// set the same actions, labels and link.
#pragma once

#include "BuildPlan.h"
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
    int pendingTransfers() const { return m_transfer.pending; }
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
    // The compile asked for runs no build (a type cycle, a new project).
    void refuseBuild();
    // The compile action's start; download: the download action's plan.
    void startCompile(bool download);
    void runPlan(const BuildPlan &plan);
    // The plan ends before its build: a download says it failed.
    void dropPlan();
    // Runs the plan's steps until one waits for its end (a build, the link, a
    // download) or none is left.
    void runSteps(BuildPlan &plan);
    // The current step of the plan failed: only what reports it still runs.
    void stepFailed(BuildPlan &plan);
    bool saveForBuild();
    bool writeImages();
    bool checkDownload();
    void finishBuild(int result);
    // thenRun: the simulated controller's run is awaited once the images are loaded.
    void sendImages(bool thenRun);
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
    RunAwait *m_runAwait = nullptr;

    // The steps of the last click still to run; the current one's end continues it.
    BuildPlan m_plan;
    // What follows once the link to the started simulator is up.
    BuildPlan m_onLinkUp;
    int m_simulationState = SimulationOff;
    // The link was opened to the simulated controller (closed when it stops).
    bool m_linkToSimulator = false;
    int m_buildResult = NotBuilt;
    // What the last build made, for the check of the controller it goes to.
    BuiltImage m_builtImage;
    // What the last download request answered.
    DownloadOptions m_lastDownload{false, true, false};
    // The download being sent.
    struct Transfer
    {
        int pending = 0;
        bool failed = false;
        bool thenRun = false;
    } m_transfer;
};
