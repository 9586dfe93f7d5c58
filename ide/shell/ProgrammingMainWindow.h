// The "Programming" work page: project tree, tabbed POU editors, library pane,
// watch and properties panes, task-time monitor, editing toolbars and the
// "Project" and "View" menus. One per process.
#pragma once

#include <QCursor>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QStringList>

#include "project/BlockLibraries.h"
#include "project/LibraryRecords.h"
#include "core/PageWindow.h"
#include "project/PouPosition.h"
#include "tree/ProjectPropertyFrame.h"
#include "tree/library/UserLibraryLinks.h"

namespace Ui {
class ProgrammingMainWindow;
}
class AddElementInfo;
class CfcViewCommands;
class LdManagerCommands;
class ModbusWorker;
class MyMdiArea;
class ProgrammingToolButtonManager;
class PouInterfaceStore;
class ProjectManager;
class ProjectTreeWidget;
class QDomElement;
class QLabel;
class QMdiSubWindow;
class QMenu;
class QStandardItem;
class TaskTimeMainWindow;
class UserPrompts;
class Workbench;

class ProgrammingMainWindow : public QMainWindow, public WorkPage, public UserLibraryLinks
{
    Q_OBJECT
public:
    // prompts: what the page and its library pane ask of the user; they outlive the page.
    // workbench: the program folder the libraries lie in and the link's worker; it outlives the page.
    ProgrammingMainWindow(UserPrompts &prompts, Workbench &workbench, QWidget *parent = nullptr);
    ~ProgrammingMainWindow() override;

    MyMdiArea *getMdiArea() const { return m_mdiArea; }
    ProjectTreeWidget *getProjectTreeWidget() const;
    ProgrammingToolButtonManager *getToolButtonManager() const { return m_toolButtonManager; }
    AddElementInfo *getAddElementInfo() const { return m_addElementInfo; }
    ProjectManager *getProjectManager() const { return m_projectManager; }
    void setProjectManager(ProjectManager *manager) { m_projectManager = manager; }
    // The block catalogue of the process: the linked libraries go into it; it outlives the page.
    void setBlockStore(PouInterfaceStore *store);
    // which: an EditorHost::PinActions value; other values change nothing.
    void setPinActionsEnabled(int which, bool enabled);
    void updateZoomLabel();
    QStringList getTaskList() const;
    QStringList getBoolVariables() const;
    void openPouElement(const QString &pouName, const PouPosition &position);
    void locateGlobalVariable(const QString &name);

    void setOutputWidget(QWidget *widget) override;
    void setWatchWidget(QWidget *widget) override;
    void showOutputDock() override;
    QWidget *outputDockWidget() const override;
    QWidget *watchDockWidget() const override;

    // The targets of the editing actions in the current sub-window, none without one.
    CfcViewCommands *currentCfcView() const;
    LdManagerCommands *currentLdManager() const;

    QAction *enEnoAction() const;
    QAction *increasePinsAction() const;
    QAction *decreasePinsAction() const;
    QMenu *projectMenu() const;
    QAction *newProgramAction() const;
    QAction *newFunctionAction() const;
    QAction *newFunctionBlockAction() const;
    QAction *newTaskAction() const;
    QAction *variableAction() const;
    QAction *constantAction() const;
    QAction *commentAction() const;
    QAction *newBlockAction() const;
    QAction *autoConnectAction() const;
    QAction *plcRunAction() const;
    const QCursor &connectionCursor() const { return m_connectionCursor; }
    QLabel *zoomLabel() const { return m_zoomLabel; }
    bool isPlcRunning() const { return m_plcRunning; }
    // PLC run asks the link worker to run or stop; its answer comes back to setPlcRunStatusFlag.
    void connectRunRequests(ModbusWorker *worker);
    TaskTimeMainWindow *taskTimeWindow() const { return m_taskTime; }

    // Libraries.
    QList<IECStandardFuncPara> getStandardFunctionTable() const { return m_standardFunctions; }
    QList<BlockLibrary> standardLibraries() const { return m_standardLibraries; }
    // Name and blocks of each linked user library, in link order.
    QList<BlockLibrary> userLibraryBlocks() const;
    void registerUserLibraryBlocks();
    int userLibraryCount() const override { return m_userLibraries.size(); }
    QString userLibraryName(int index) const override;
    QString userLibraryPath(int index) const override;
    // True when the library was linked. Its copy never takes the file of another link.
    bool addUserLibrary(const QString &name, const QString &sourcePath) override;
    // The copy is deleted unless refreshOnly is set or another link still names it.
    void removeUserLibrary(int index, bool refreshOnly) override;
    // Copies the POUs of every readable linked library, marked, into "pous";
    // an unreadable one is warned about and skipped.
    void writeUserLibraryPous(QDomElement pous);
    bool loadUserLibrary(const QString &name, const QString &path, bool ask, const QString &recordedPath = QString());
    void loadUserLibraries();
    // Where linked libraries are kept: below the writable application-data folder.
    static QString userLibraryBase();
    static QString userLibraryFolder();

signals:
    void setPlcRunOrStop(bool run);
    // The page wants to be the one shown (it opens a POU or a variable the user asked for).
    void showRequested();

public slots:
    void setPlcRunStatusFlag(bool setIsRun, bool successFlag);
    void showTreeViewItemProperity(QStandardItem *item);
    void showTreeFolderProperty(const QString &itemText, const QString &properity);
    void on_actionEnable_EN_ENO_pins_triggered();
    void on_actionIncrease_pins_triggered();
    void on_actionDecrease_pins_triggered();
    void on_actionVariable_triggered();
    void on_actionConstant_triggered();
    void on_actionComment_triggered();
    void on_actionNew_block_triggered();
    void handleMdiAreaActionSubWindow(QMdiSubWindow *window);
    void handleRunOrStopPlc();
    void on_pushButton_manager_clicked();
    void on_pushButton_refersh_clicked();
    void on_checkBox_stateChanged(int state);
    void on_pushButton_clicked();
    void on_action_insert_contact_triggered();
    void on_action_insert_close_contact_triggered();
    void on_action_insert_coil_triggered();
    void on_action_insert_block_triggered();
    void on_action_insert_branch_triggered();
    void on_actionInsert_up_branch_triggered();
    void on_action_insert_network_triggered();
    void on_action_delete_network_triggered();
    void on_action_open_all_network_triggered();
    void on_action_close_all_network_triggered();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void loadStandardLibraries();
    // The files of every link but that one, listed or recorded in the settings, as clean paths.
    QStringList linkedFiles(int exceptIndex) const;
    void clearProperties();
    void showRows(const QList<PropertyRow> &rows, PropertiesTableViewModel *model, QWidget *table, QWidget *frame);
    void withLdManager(void (LdManagerCommands::*command)());

    struct UserLibrary
    {
        QString name;
        QString path;
    };

    const QString m_userLibFolder = QStringLiteral("/cfg/UserLib/");
    QCursor m_connectionCursor;
    UserPrompts &m_prompts;
    Workbench &m_workbench;
    Ui::ProgrammingMainWindow *ui;
    MyMdiArea *m_mdiArea = nullptr;
    AddElementInfo *m_addElementInfo = nullptr;
    ProjectManager *m_projectManager = nullptr;
    PouInterfaceStore *m_blockStore = nullptr;
    QLabel *m_zoomLabel = nullptr;
    ProgrammingToolButtonManager *m_toolButtonManager = nullptr;
    QList<IECStandardFuncPara> m_standardFunctions;
    QList<BlockLibrary> m_standardLibraries;
    QList<PropertyRow> m_inOutRows;
    QList<PropertyRow> m_localRows;
    QList<PropertyRow> m_returnRows;
    PropertiesTableViewModel *m_inOutModel = nullptr;
    PropertiesTableViewModel *m_localModel = nullptr;
    PropertiesTableViewModel *m_returnModel = nullptr;
    TaskTimeMainWindow *m_taskTime = nullptr;
    bool m_plcRunning = false;
    ModbusWorker *m_modbusWorker = nullptr;
    QList<UserLibrary> m_userLibraries;
    QList<QList<FuncBlockPara>> m_userLibraryBlocks;
};
