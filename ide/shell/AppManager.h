// The object of one open project: the project file's document, its path and
// password, and the managers of the project's parts, loaded and saved in a
// fixed order.
#pragma once

#include "core/ProjectContext.h"
#include "foundation/PartlyReadFile.h"
#include "foundation/XmlTextWriter.h"

#include <QDomDocument>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <memory>

class ConfigBranchSync;
class ConfigManager;
class ShellConfigHost;
class DisplayManager;
class FileWriteBatch;
class MainProcessControl;
class MainWindow;
class Montior;
class ProjectManager;
class ProjectPages;
class PouInterfaceStore;
class BodyManagerFactory;
class BuildAndRunManager;
class ProgramCompiler;
class WatchWindowManager;
class UserPrompts;
class VarCsvToMap;
class VariableAssistant;
class Workbench;

// One open project: made when it opens, gone when it closes; loads and saves its parts.
// It keeps about seventy members: the one-batch save with its staging and build encryption is one
// role that stays whole here, and every other part of the shell reaches the project's managers through it.
class AppManager : public QObject, public ProjectContext
{
    Q_OBJECT
public:
    // workbench: the program folder, catalogues, output, watch window and link; it outlives the manager.
    // prompts: what the project's managers ask of the user; it outlives the manager.
    // owner: the process control that opened the project and outlives it; none for a project read on its own.
    AppManager(Workbench &workbench, MainWindow *mainWindow, const QString &projectFilePath, const QString &password,
               UserPrompts &prompts, MainProcessControl *owner = nullptr);
    ~AppManager() override;

    // None when the file cannot be read, is refused or is not XML.
    // bodies: the editors' body factory the POUs are made with; plain bodies without one.
    static AppManager *loadProject(Workbench &workbench, MainWindow *mainWindow, const QString &projectFilePath,
                                   UserPrompts &prompts, BodyManagerFactory *bodies = nullptr,
                                   MainProcessControl *owner = nullptr);
    static AppManager *createProject(Workbench &workbench, MainWindow *mainWindow, const QString &projectFilePath,
                                     const QString &modelName, UserPrompts &prompts,
                                     BodyManagerFactory *bodies = nullptr, MainProcessControl *owner = nullptr);
    UserPrompts &prompts() const { return m_prompts; }
    MainProcessControl *owner() const { return m_owner; }
    Workbench &workbench() const { return m_workbench; }

    // False when a file could not be written; the reason is in lastError().
    bool saveProject();
    // True when a save now would change none of the project's files where it lives
    // (nothing edited since it was saved or opened); nothing is written.
    bool isSavedAsIs();
    bool saveProjectTo(const QString &newProjectFilePath);
    bool saveProjectWithTarget(const QString &modelName);
    // What a switch to that model drops or leaves unbound, one item a line; empty when nothing.
    QStringList lossOnSwitch(const QString &modelName);
    QString lastError() const { return m_lastError; }

    void finishBuildSave();
    void encryptBuildFolders();
    void encryptBuildSources(const QString &folder);
    bool isSavingForBuild() const { return m_savingForBuild; }
    void setSavingForBuild(bool on);

    QString getPassword() const { return m_password; }
    void setPassword(const QString &password);
    QString projectFilePath() const override { return m_projectFilePath; }
    QString projectFolder() const;
    QDomDocument document() const { return m_document; }

    ProjectManager *getProjectManager() const { return m_projectManager; }
    ConfigManager *configManager() const { return m_configManager; }
    DisplayManager *displayManager() const { return m_displayManager; }
    WatchWindowManager *getWatchManager() const { return m_watchManager; }
    // The variables of the project's last build, read from its build folder when it opens
    // and after each build; they go with the project.
    VarCsvToMap *compiledVariables() const { return m_compiledVariables.get(); }
    // The variable picker and data-type check of this project; it goes with the project.
    VariableAssistant *variableAssistant() const { return m_variableAssistant.get(); }
    // The live-value monitor of the project; none without a main window (no link).
    Montior *getMonitor() const;
    QMap<QString, QString> getConfigurationMap() const;
    QString getDeviceTypeName() const;
    int getModbusDataSize() const;
    // The project's compiler proxy, made on first use.
    ProgramCompiler *getProgramCompiler();
    // The build and run actions of this project; none without a main window.
    BuildAndRunManager *buildAndRunManager() const;
    // What the project shows on the main window's pages: commissioning, download state.
    ProjectPages *pages() const { return m_pages.get(); }
    // The program part's branches that follow the configuration.
    ConfigBranchSync *branches() const { return m_branches.get(); }
    void renameVariableReferences(const QString &oldName, const QString &newName);
    void addExtensionModules(const QStringList &modules);
    QMap<QString, QString> getGlobalVariables(const QStringList &types, const QStringList &lists) override;
    // The global variable lists, in the order the tree numbers their branches.
    static QStringList globalListNames();

    void createDisplay();
    void loadDisplay(const QString &password);
    void openDisplay(bool fromFile, const QString &password);

    // Where the template projects live below the program folder.
    static QString templateFolder(const QString &programDir);

private:
    // A save writes all its files as one batch: the project opens as it was or as saved.
    bool saveInPlace();
    bool stageSideFiles(FileWriteBatch &batch, const QString &folder);
    bool stageBuildFolders(FileWriteBatch &batch);
    void saveConfiguration();
    bool stageDocument(FileWriteBatch &batch, const QString &path);
    bool commitSave(FileWriteBatch &batch);
    bool fail(const QString &error);

    QString m_password;
    std::unique_ptr<VarCsvToMap> m_compiledVariables;
    std::unique_ptr<VariableAssistant> m_variableAssistant;
    bool m_savingForBuild = false;
    ProjectManager *m_projectManager = nullptr;
    ConfigManager *m_configManager = nullptr;
    // What the configuration asks of the shell; it outlives the configuration.
    std::unique_ptr<ShellConfigHost> m_configHost;
    DisplayManager *m_displayManager = nullptr;
    WatchWindowManager *m_watchManager = nullptr;
    ProgramCompiler *m_compiler = nullptr;
    std::unique_ptr<ConfigBranchSync> m_branches;
    std::unique_ptr<ProjectPages> m_pages;
    QString m_projectFilePath;
    MainWindow *m_mainWindow;
    UserPrompts &m_prompts;
    MainProcessControl *m_owner;
    Workbench &m_workbench;
    QDomDocument m_document;
    // What of the project file's configuration was not read.
    PartlyReadFile m_projectFileRead;
    // The register lists of the last configuration save, as the project file gets them.
    XmlPreparedChildren m_preparedXml{1};
    QString m_lastError;
};
