// The "Programming" work page: its form, the project tree with the "Project"
// menu, the tabbed POU editors, the output, watch and task-time docks and the
// "View" menu. The library pane, the properties pane, the editing toolbars and
// the PLC run action are classes of their own the page owns. One per process.
#pragma once

#include <QMainWindow>
#include <QStringList>

#include "core/PageWindow.h"
#include "project/PouPosition.h"
#include "LibraryPropertiesPane.h"
#include "PlcRunControl.h"
#include "ProgrammingEditActions.h"
#include "ProgrammingLibraryPane.h"

namespace Ui {
class ProgrammingMainWindow;
}
class MyMdiArea;
class ProgrammingToolButtonManager;
class PouInterfaceStore;
class ProjectManager;
class ProjectTreeWidget;
class QMenu;
class TaskTimeMainWindow;
class UserPrompts;
class Workbench;

class ProgrammingMainWindow : public QMainWindow, public WorkPage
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
    ProjectManager *getProjectManager() const { return m_projectManager; }
    void setProjectManager(ProjectManager *manager) { m_projectManager = manager; }
    // The block catalogue of the process: the linked libraries go into it; it outlives the page.
    void setBlockStore(PouInterfaceStore *store);
    QStringList getTaskList() const;
    QStringList getBoolVariables() const;
    void openPouElement(const QString &pouName, const PouPosition &position);
    void locateGlobalVariable(const QString &name);

    ProgrammingLibraryPane *libraryPane() const { return m_libraries; }
    LibraryPropertiesPane *propertiesPane() const { return m_properties; }
    ProgrammingEditActions *editActions() const { return m_editActions; }
    PlcRunControl *plcRun() const { return m_plcRun; }
    TaskTimeMainWindow *taskTimeWindow() const { return m_taskTime; }

    void setOutputWidget(QWidget *widget) override;
    void setWatchWidget(QWidget *widget) override;
    void showOutputDock() override;
    QWidget *outputDockWidget() const override;
    QWidget *watchDockWidget() const override;

    QMenu *projectMenu() const;
    QAction *newProgramAction() const;
    QAction *newFunctionAction() const;
    QAction *newFunctionBlockAction() const;
    QAction *newTaskAction() const;

signals:
    // The PLC run action's request, as the page's own.
    void setPlcRunOrStop(bool run);
    // The page wants to be the one shown (it opens a POU or a variable the user asked for).
    void showRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    UserPrompts &m_prompts;
    Workbench &m_workbench;
    Ui::ProgrammingMainWindow *ui;
    MyMdiArea *m_mdiArea = nullptr;
    ProjectManager *m_projectManager = nullptr;
    ProgrammingToolButtonManager *m_toolButtonManager = nullptr;
    TaskTimeMainWindow *m_taskTime = nullptr;
    ProgrammingLibraryPane *m_libraries = nullptr;
    LibraryPropertiesPane *m_properties = nullptr;
    ProgrammingEditActions *m_editActions = nullptr;
    PlcRunControl *m_plcRun = nullptr;
};
