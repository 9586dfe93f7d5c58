// The process-wide controller of the project lifecycle: File and Settings menus,
// the block store, the display preferences and the AppManager of the open project.
#pragma once

#include <QMap>
#include <QObject>
#include <QStringList>

#include <functional>

class AppManager;
class MainWindow;
class Montior;
class PouInterfaceStore;
class QAction;
class QMenu;
class QProcess;

// What the lifecycle dialogs hand back; tests and scripts answer through these.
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

struct ShellDialogs
{
    std::function<bool(NewProjectAnswer *)> newProject;
    std::function<bool(SaveAsAnswer *)> saveAs;
    std::function<bool(QString *model)> switchDevice;
    std::function<bool(const QString &current, QString *password)> security;
    std::function<QString(const QString &startDir)> openFile;
};

class MainProcessControl : public QObject
{
    Q_OBJECT
public:
    static MainProcessControl *getInstance();
    ~MainProcessControl() override;

    void init(MainWindow *mainWindow);
    QMenu *getFileMenu() const { return m_fileMenu; }
    QMenu *getSettingsMenu() const { return m_settingsMenu; }
    QMenu *getRecentMenu() const { return m_recentMenu; }

    void openProjectFile(const QString &path);
    void openProjectInNewProcess(const QString &path);
    void switchTarget(const QString &modelName);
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
    // The open project's live-value monitor; none while no project is open.
    Montior *getMonitor() const;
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

    ShellDialogs &dialogs() { return m_dialogs; }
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

private:
    MainProcessControl();
    bool load(const QString &path);
    void rememberOpenFolder(const QString &path);
    bool openAndRemember(const QString &path);
    bool askSaveFirst(const QString &question);
    void updateProjectActions();
    void setDefaultDialogs();

    AppManager *m_appManager = nullptr;
    MainWindow *m_mainWindow = nullptr;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_settingsMenu = nullptr;
    QMenu *m_recentMenu = nullptr;
    PouInterfaceStore *m_store;
    int m_floatDecimals = 3;
    int m_refreshTime = 500;
    QString m_csvSeparator = QStringLiteral(",");
    bool m_saveAsDone = false;
    ShellDialogs m_dialogs;
};
