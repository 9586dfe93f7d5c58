// The per-project controller of the build and run actions: save, compile,
// download, simulate, live debug and its refresh. Drives the compiler proxy
// through single builds and two-build sequences, runs the steps after every
// build, sends the images through the link, and starts the simulator host.
#pragma once

#include "compile/DownloadTarget.h"
#include "compile/ProgramCompiler.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>

class QTcpSocket;

#include <functional>

class AppManager;
class CompileStateLable;
class MainWindow;
class ModbusController;

class QAction;
class QTimer;

class BuildAndRunManager : public QObject
{
    Q_OBJECT
public:
    enum SimulationState { SimulationOff = 0, SimulationStarting = 1, SimulationRunning = 2 };
    enum BuildResult { NotBuilt = 0, BuildFailed = 1, BuildSucceeded = 2 };

    BuildAndRunManager(MainWindow *mainWindow, AppManager *appManager, QObject *parent = nullptr);
    ~BuildAndRunManager() override;

    ModbusController *modbusController() const { return m_linkController; }
    ProgramCompiler *compiler() const { return m_compiler; }
    int simulationState() const { return m_simulationState; }
    int buildResult() const { return m_buildResult; }
    bool isLiveDebugOn() const { return m_liveDebugOn; }
    int pendingTransfers() const { return m_pendingTransfers; }
    QProcess *simulatorProcess() const { return m_simulatorProcess; }

    void updateActionStates();
    void downloadBios(const QString &path);
    void showTransferProgress(bool download, int fileType);
    void syncPlcTime();
    bool startSimulation();
    void stopSimulation();
    QString zipProjectFiles();
    void appendProjectArchive();
    // The host's command line: program first (for the log and the tests).
    QStringList simulatorCommand() const;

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
    void handleLiveDebugModeClick();
    void handleSimulationClick();
    void handleComipleComplete(bool successFlag);
    void handleModbusStateChange(int state);
    void handleSendFileComplete(bool successed, int fileType);
    void stopLiveDebug_();
    void colseSimulationStatusFlag();
    void setDownloadFileProgress(int fielType, float progress, bool isOk);
    void handleRefreshLiveDebugClick();

private:
    void finishBuild(int result);
    void continueRefresh(int stage, bool allowDownload);
    bool confirmCompiledForDownload();
    // Shows why the built image must not go to the connected controller; true when it must not.
    bool refuseForTheController();
    void setLiveDebug(bool on);
    void connectToSimulator();
    void tryConnect();
    void openLinkToSimulator();
    QString projectFolder() const;
    QString programDir() const;

    QPointer<AppManager> m_appManager;
    QPointer<MainWindow> m_mainWindow;
    QPointer<CompileStateLable> m_compileStateLabel;
    QPointer<CompileStateLable> m_downloadStateLabel;
    QPointer<QAction> m_save, m_compile, m_download, m_liveDebug, m_refresh, m_simulate, m_saveAs, m_switchDevice,
        m_security;
    ModbusController *m_linkController = nullptr;
    QPointer<ProgramCompiler> m_compiler;
    QProcess *m_simulatorProcess = nullptr;
    QTimer *m_connectTimer = nullptr;
    int m_connectTries = 0;
    // Asks whether the host listens yet, so that the link opens only once it does.
    QTcpSocket *m_hostProbe = nullptr;

    int m_pendingTransfers = 0;
    bool m_transferFailed = false;
    bool m_liveDebugOn = false;
    bool m_downloadWhenConnected = false;
    bool m_rebuildWhileSimulating = false;
    bool m_saveBeforeBuild = false;
    bool m_refreshPending = false;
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
