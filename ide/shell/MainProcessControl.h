// The process-wide controller of the project lifecycle: File and Settings menus,
// the block store and the AppManager of the open project. The link, the display
// preferences, the Help menu and the lifecycle dialogs are objects of their own that
// it owns.
//
// Beside the lifecycle it keeps the accessors through which the editors, trees and
// services reach the open project (password, file path, managers, global variables,
// block names): one narrow entry for all of them, each a line that asks the AppManager,
// which is why the class stays above fifty members.
#pragma once

#include "foundation/UserPrompts.h"

#include <QMap>
#include <QObject>
#include <QStringList>

#include "BuildAndRunManager.h"
#include "LifecycleDialogs.h"

#include <functional>
#include <memory>

class AppManager;
class BodyManagerFactory;
class DisplayPreferences;
class HelpAndAbout;
class LinkControl;
class ModbusController;
class MainWindow;
class Montior;
class PouInterfaceStore;
class QAction;
class QMenu;
class QProcess;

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
    UserPrompts &prompts() const { return handedPrompts(m_prompts, "The process control"); }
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
    bool isSaveAsDone() const { return m_saveAsDone; }
    bool isProjectOpen() const { return m_appManager != nullptr; }
    void showProgrammingPage();
    // Read by the CFC editor when it draws a line.
    bool isAutoConnectChecked() const;
    // The editors paint nothing beyond their elements.
    bool isExtraPaintEnabled() const { return false; }

    // The link to a controller, the display preferences and the Help menu; they live as long as this.
    LinkControl *link() const { return m_link; }
    DisplayPreferences *preferences() const { return m_preferences; }
    HelpAndAbout *help() const { return m_help; }

public slots:
    void newProject();
    void openProject();
    void closeProject();
    void recenetProjects();
    void openRecentProject(QAction *action);
    void saveProjectAs();
    void menuColseProject();
    void chPlcTarget();
    void openExampleProject();
    void setSecurityInfo();

private:
    bool load(const QString &path);
    void rememberOpenFolder(const QString &path);
    bool openAndRemember(const QString &path);
    bool askSaveFirst(const QString &question);
    void updateProjectActions();

    AppManager *m_appManager = nullptr;
    MainWindow *m_mainWindow = nullptr;
    UserPrompts *m_prompts = nullptr;
    Workbench *m_workbench = nullptr;
    // Made with the prompts by init.
    std::unique_ptr<LifecycleDialogs> m_dialogs;
    BodyManagerFactory *m_bodies = nullptr;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_settingsMenu = nullptr;
    QMenu *m_recentMenu = nullptr;
    PouInterfaceStore *m_store;
    bool m_saveAsDone = false;
    LinkControl *m_link;
    DisplayPreferences *m_preferences;
    HelpAndAbout *m_help;
};
