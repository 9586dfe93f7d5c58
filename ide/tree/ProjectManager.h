// The program part of the open project: creates, opens and saves "plc.xml",
// keeps the general properties of the project file, builds the programming
// tree from the project's content, follows the active POU editor and answers
// the other parts' questions about POUs, tasks and global variables.
#pragma once

#include <QDomElement>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "foundation/PartlyReadFile.h"
#include "foundation/UserPrompts.h"
#include "project/BranchRecords.h"
#include "project/PouPosition.h"
#include "project/ProjectFolders.h"
#include "project/VarBranchManagers.h"

class BodyManagerFactory;
class FileWriteBatch;
class ExtendStatusRootComponent;
class FieldTable;
class FieldRootIoMappingComponent;
class GlobalRootComponent;
class IoMappingRootComponent;
class ModbusDiagnosisRootComponent;
class NewPouDialog;
class PlcPou;
class PouComponent;
class PouInterfaceStore;
class PouMonitorInterface;
class ProgramPouComponent;
class Project;
class ProjectFolderComponent;
class ProjectInfoComponent;
class QMdiArea;
class QMdiSubWindow;
class QTreeWidget;
class QTreeWidgetItem;
class RS485Config;
class TargetVarsRootComponent;
class TcpConfig;
class TasksComponent;
class TreeItemWithComponent;
class UserPrompts;
class VantixEventInterface;

// plc.xml and the programming tree: reads and writes the file and keeps the tree in step with the model.
class ProjectManager : public QObject
{
    Q_OBJECT
public:
    // prompts: what the manager and its nodes ask of the user (its owner's). bodies makes the
    // POUs' bodies, the editors' owner keeps it; plain bodies without one.
    ProjectManager(const QString &projectPath, QTreeWidget *projectTree, QMdiArea *mdiArea,
                   PouInterfaceStore *store = nullptr, UserPrompts *prompts = nullptr,
                   BodyManagerFactory *bodies = nullptr);
    ~ProjectManager() override;

    // A manager without content when "plc.xml" cannot be read (the reason in error).
    static ProjectManager *openProject(const QString &projectPath, QString &password, QTreeWidget *projectTree,
                                       QMdiArea *mdiArea, VantixEventInterface *eventReceiver,
                                       QDomElement prjProperties, QString *error = nullptr,
                                       PouInterfaceStore *store = nullptr, UserPrompts *prompts = nullptr,
                                       BodyManagerFactory *bodies = nullptr);
    // Also writes "plc.xml" at once.
    static ProjectManager *createProject(const QString &projectPath, QTreeWidget *projectTree, QMdiArea *mdiArea,
                                         VantixEventInterface *eventReceiver, QDomElement prjProperties,
                                         QString *error = nullptr, PouInterfaceStore *store = nullptr,
                                         UserPrompts *prompts = nullptr, BodyManagerFactory *bodies = nullptr);

    // Writes "plc.xml" beside path (the project's own when empty); encrypted when a
    // password is set and no build save runs. False, with the reason, when it fails.
    bool saveProject(const QString &path = QString(), QString *error = nullptr);
    // The same "plc.xml" as one file of a project save, written when the batch commits.
    bool stageProject(FileWriteBatch &batch, const QString &path = QString());
    // The shell's "Save As"; the shell that owns this manager sets it.
    void saveProjectAs();
    void setSaveAsHandler(std::function<void()> handler) { m_saveAs = std::move(handler); }

    void setPassword(const QString &password) { m_password = password; }
    QString password() const { return m_password; }
    void setSavingForBuild(bool on) { m_savingForBuild = on; }
    // After a build: the "plc.xml" the build's save wrote, written again encrypted when a
    // password is set (without one it stands as a save writes it); a full save when no
    // build save ran, or when with a password its plc.xml is not on disk. False, with the
    // reason, when it fails.
    bool protectBuildProgram(QString *error = nullptr);

    Project *project() const { return m_project; }
    Project *currentProject() const { return m_project; }
    QString projectName() const;
    QString projectPath() const { return m_projectPath; }
    QString projectFilePath() const { return m_projectPath; }
    QString projectKind() const { return m_projectKind; }
    QString createInfo() const { return m_createInfo; }
    QString editInfo() const { return m_editInfo; }
    QString projectDescription() const { return m_projectDescription; }
    QString description() const { return m_projectDescription; }
    void setProjectDescription(const QString &text) { m_projectDescription = text; }

    QStringList taskNames() const;
    void refreshPouInterface(quint32 pouId);
    void syncRenamedVariable(const QString &oldName, const QString &newName);
    QStringList boolGlobalVariables() const;
    // Codes: 1 IO mapping, 2 user lists, 3 Modbus diagnosis, 4 expansion status, 5 field, 6 system.
    QMultiMap<QString, QString> globalVariablesOfTypes(const QList<int> &codes, const QStringList &types) const;
    bool locateGlobalVariable(const QString &name);
    void gotoPouPosition(const QString &pouName, const PouPosition &position);
    PouComponent *findProgramComponent(const QString &name) const;
    QList<QStringList> programList() const;
    PouComponent *removePouComponent(PouComponent *node);
    // Deletes the POU with its node and editor; a program leaves the tasks that ran it.
    void deletePou(PouComponent *node);

    void updateIoMappings(const QList<IoMappingEntry> &mappings);
    void updateModbusDevices(const QList<RS485Config *> &serialPorts, const QList<TcpConfig *> &ethernetPorts);
    void updateFieldDevices(const QList<FieldTable *> &fieldTables);
    void updateExtendModules(const QStringList &moduleNames);

    // The POU commands of the tree; each returns the new node, or none.
    ProgramPouComponent *newProgram();
    PouComponent *newFunction();
    PouComponent *newFunctionBlock();
    PouComponent *pastePou();
    void importPous(const QString &libraryPath, QTreeWidgetItem *parentItem);
    void copyPou(const QString &name);
    ProjectFolderComponent *newFolder();

    // Online monitor.
    void setMonitorEnabled(bool on);
    PlcPou *activePou() const { return m_activePou; }
    PouMonitorInterface *activeMonitor() const { return m_activeMonitor; }
    int monitorTimerId() const { return m_monitorTimerId; }
    // Where the debug indices of a refresh tick go (the open project's live-value monitor).
    void setValueRequestHandler(std::function<void(QList<quint32>)> handler) { m_valueRequest = std::move(handler); }

    ProjectInfoComponent *projectInfoComponent() const { return m_projectInfoComponent; }
    QList<PouComponent *> pouComponents() const { return m_pouComponents; }
    GlobalRootComponent *globalRootComponent() const { return m_globalRootComponent; }
    IoMappingRootComponent *ioMappingRootComponent() const { return m_ioMappingRootComponent; }
    FieldRootIoMappingComponent *fieldRootComponent() const { return m_fieldRootComponent; }
    ExtendStatusRootComponent *extendStatusRootComponent() const { return m_extendStatusRootComponent; }
    ModbusDiagnosisRootComponent *modbusDiagnosisRootComponent() const { return m_modbusDiagnosisRootComponent; }
    TargetVarsRootComponent *targetVarsRootComponent() const { return m_targetVarsRootComponent; }
    TasksComponent *tasksComponent() const { return m_tasksComponent; }
    QTreeWidget *projectTree() const { return m_projectTree; }
    QMdiArea *mdiArea() const { return m_mdiArea; }

    // What the commands and the nodes ask of the user.
    UserPrompts &prompts() const { return handedPrompts(m_prompts, "The project manager"); }
    // The text prompt with an empty start; false when cancelled.
    bool askText(const QString &title, const QString &label, QString *text);
    void warn(const QString &title, const QString &text);
    // True for OK.
    bool askQuestion(const QString &text);
    // A file name for reading (save false) or writing; empty when cancelled.
    QString askFile(const QString &caption, const QString &filter, bool save);

    static QString stampText();

public slots:
    void handleActivated(QMdiSubWindow *window);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    bool loadProject(QString &password, QString *error);
    void newProject();
    void readGeneralProperties(QDomElement prjProperties);
    void createGeneralProperties(QDomElement prjProperties);
    void updateGeneralProperties();
    void buildTree(bool fromFolders);
    void buildFolders(QTreeWidgetItem *parentItem, const ProjectFolderNode &level,
                      QMap<QString, QPair<bool, PouComponent *>> &placed);
    void createBranchNodes();
    void saveFolders();
    PouComponent *addPouNode(PlcPou *pou);
    PouComponent *newPou(quint32 pouType, const QString &title);

    QString m_projectPath;
    Project *m_project = nullptr;
    QTreeWidget *m_projectTree;
    QMdiArea *m_mdiArea;
    VantixEventInterface *m_eventReceiver = nullptr;
    ProjectInfoComponent *m_projectInfoComponent = nullptr;
    QList<PouComponent *> m_pouComponents;
    GlobalRootComponent *m_globalRootComponent = nullptr;
    ModbusDiagnosisRootComponent *m_modbusDiagnosisRootComponent = nullptr;
    TargetVarsRootComponent *m_targetVarsRootComponent = nullptr;
    ExtendStatusRootComponent *m_extendStatusRootComponent = nullptr;
    IoMappingRootComponent *m_ioMappingRootComponent = nullptr;
    FieldRootIoMappingComponent *m_fieldRootComponent = nullptr;
    TasksComponent *m_tasksComponent = nullptr;
    PlcPou *m_activePou = nullptr;
    PouMonitorInterface *m_activeMonitor = nullptr;
    int m_monitorTimerId = -1;
    QString m_projectKind = QStringLiteral("Normal Project");
    QString m_createInfo;
    QString m_editInfo;
    QString m_projectDescription;
    QDomElement m_editInfoElement;
    QDomElement m_projectDescribeElement;

    PouInterfaceStore *m_store;
    BodyManagerFactory *m_bodies;
    QString m_password;
    bool m_savingForBuild = false;
    // What the last save for a build wrote, and where, until the build is done.
    QByteArray m_buildProgram;
    QString m_buildProgramPath;
    std::function<void(QList<quint32>)> m_valueRequest;
    std::function<void()> m_saveAs;
    UserPrompts *m_prompts;
    // What of "plc.xml" was not read.
    PartlyReadFile m_plcRead;
};
