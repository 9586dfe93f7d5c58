// The process-wide controller of the project lifecycle: File and Settings menus,
// the block store, the display preferences and the AppManager of the open project.
#pragma once

#include <QMap>
#include <QObject>
#include <QStringList>

#include "BuildAndRunManager.h"

#include <functional>

class AppManager;
struct ArchiveBounds;
class BodyManagerFactory;
class ModbusController;
class ModbusSetting;
class MainWindow;
class Montior;
class PouInterfaceStore;
class QAction;
class QMenu;
class QProcess;
class VersionInfoAbout;

// What the lifecycle dialogs hand back.
struct NewProjectAnswer
{
    QString name;
    QString baseDir;
    QString model;
    QStringList extensions;
};
struct SaveAsAnswer
{
    QString name;
    QString baseDir;
};


class UserPrompts;
class Workbench;

// The process: one for the program's life; opens and closes projects and keeps what outlives them.
class MainProcessControl : public QObject
{
    Q_OBJECT
public:
    // One for the process, made and ended by the application's assembly.
    MainProcessControl();
    ~MainProcessControl() override;

    // prompts: what the shell and the projects it opens ask of the user; it outlives the control.
    // workbench: the output, watch window and link of the shell and its projects; it outlives the control.
    void init(MainWindow *mainWindow, UserPrompts &prompts, Workbench &workbench);
    UserPrompts &prompts() const { return *m_prompts; }
    Workbench &workbench() const { return *m_workbench; }
    // What makes the POU bodies of the projects it opens; its owner keeps it, none for plain bodies.
    void setBodyFactory(BodyManagerFactory *bodies) { m_bodies = bodies; }
    QMenu *getFileMenu() const { return m_fileMenu; }
    QMenu *getSettingsMenu() const { return m_settingsMenu; }
    QMenu *getRecentMenu() const { return m_recentMenu; }

    void openProjectFile(const QString &path);
    void openProjectInNewProcess(const QString &path);
    void switchTarget(const QString &modelName);
    // The block catalogue again: standard functions, standard and user libraries.
    void reloadLibraries();
    // Ends the open project and releases the menus while the application object still lives.
    void shutdown();
    // Saves the open project; reports and returns false when a file could not be written.
    bool saveOpenProject();

    PouInterfaceStore *getPouInterfaceStore() const { return m_store; }
    QStringList getBlockNames() const;
    QStringList getFunctionBlockNames() const;
    void clearPouInterfaceStore();
    QMap<QString, QString> getGlobalVariables();
    QString getProjectPassword() const;
    bool isSavingForBuild() const;
    QString getProjectFilePath() const;
    AppManager *getAppManager() const { return m_appManager; }
    MainWindow *mainWindow() const { return m_mainWindow; }
    // The open project's build-and-run manager, its live-value monitor and its
    // link; none while no project is open.
    BuildAndRunManager *getBuildAndRunManager() const;
    Montior *getMonitor() const;
    ModbusController *getProjectModbusController() const;
    void renameVariableReferences(const QString &oldName, const QString &newName);
    QMap<QString, QString> getConfigurationMap() const;
    int getLiveDebugRefreshTime() const { return m_refreshTime; }
    void setLiveDebugRefreshTime(int ms) { m_refreshTime = ms; }
    int getFloatDecimals() const { return m_floatDecimals; }
    void setFloatDecimals(int decimals);
    QString getCsvSeparator() const { return m_csvSeparator; }
    bool isSaveAsDone() const { return m_saveAsDone; }
    bool isProjectOpen() const { return m_appManager != nullptr; }
    void showProgrammingPage();
    // Read by the CFC editor when it draws a line.
    bool isAutoConnectChecked() const;
    // The editors paint nothing beyond their elements.
    bool isExtraPaintEnabled() const { return false; }

    // The link.
    ModbusSetting *modbusSetting() const { return m_modbusSetting; }
    QString getFirmwareVersion() const { return m_firmwareVersion; }
    void setFirmwareVersion(const QString &version);
    QString getConnectedModel() const { return m_connectedModel; }
    QString getSoftwareVersion() const;
    QString getCompatibleFirmwareVersion() const;
    static QString findProjectNameInArchive(const QString &archivePath);
    // How far an uploaded project archive may unpack.
    static ArchiveBounds uploadedArchiveBounds();
    static QString serialDeviceName(const QString &portName);
    // The event-processing pause around an upload (1000 ms; tests set 0).
    void setTransferPause(int ms) { m_transferPauseMs = ms; }
    VersionInfoAbout *versionInfo() const { return m_about; }
    static QString findHelpManualPdf(const QString &folder);

public slots:
    void newProject();
    void openProject();
    void closeProject();
    void recenetProjects();
    void openRecentProject(QAction *action);
    void saveProjectAs();
    void menuColseProject();
    void helpAbout();
    void showAboutInfo();
    void setLiveDebugValueFormat();
    void chPlcTarget();
    void openExampleProject();
    void setSecurityInfo();
    void showPlcDeviceModel_(const QString &model);
    void checkVerCompatibility(const QString &firmwareVersion);
    void handleModbusSettingButtonClick();
    void handleModbusStateChange(int state);
    void handleModbusConnectButtonClick();
    void refreshPlcRunStatus(bool isErrorCode, const QString &text);
    void handleUploadProject();
    void handleEndUploadProject(bool success, const QString &archivePath);
    void noteUploadFoundNothing();
    void setUploadFileProgress(int fileType, float progress, bool ok);
    void plcFactoryRestoration();

private:
    bool load(const QString &path);
    void rememberOpenFolder(const QString &path);
    bool openAndRemember(const QString &path);
    bool askSaveFirst(const QString &question);
    void updateProjectActions();
    // The lifecycle dialogs, run through the prompts; false or empty when cancelled.
    bool askNewProject(NewProjectAnswer *answer);
    bool askSaveAs(SaveAsAnswer *answer);
    bool askSwitchDevice(QString *model);
    bool askSecurity(const QString &current, QString *password);
    QString askProjectFile(const QString &startDir);
    bool askLinkSettings();
    bool askUploadFolder(QString *folder);
    bool askOpenUploaded(const QString &projectFile);
    QString askExampleProject();
    bool askExampleCopy(const QString &exampleFile, SaveAsAnswer *answer);
    bool askPreferences(int *decimals, int *refreshTime, QString *separator);
    void initLink(MainWindow *mainWindow);
    void updateConnectionButtonText();
    ModbusController *linkController() const;

    AppManager *m_appManager = nullptr;
    MainWindow *m_mainWindow = nullptr;
    UserPrompts *m_prompts = nullptr;
    Workbench *m_workbench = nullptr;
    BodyManagerFactory *m_bodies = nullptr;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_settingsMenu = nullptr;
    QMenu *m_recentMenu = nullptr;
    PouInterfaceStore *m_store;
    int m_floatDecimals = 3;
    int m_refreshTime = 500;
    QString m_csvSeparator = QStringLiteral(",");
    bool m_saveAsDone = false;
    ModbusSetting *m_modbusSetting = nullptr;
    QString m_firmwareVersion;
    QString m_connectedModel;
    int m_transferPauseMs = 1000;
    int m_uploadProgress = 0;
    // The controller answered the running upload with no project stored.
    bool m_uploadFoundNothing = false;
    bool m_uploadProgressOk = true;
    VersionInfoAbout *m_about = nullptr;
};
