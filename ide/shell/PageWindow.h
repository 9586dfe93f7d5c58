// The four work pages of the main window. Each is a main window of its own with
// a tree, an MDI area and the docks that receive the shared output and watch
// widgets. The pages here are the least the shell needs; the subsystems that
// own them replace these classes.
#pragma once

#include <QMainWindow>
#include <QStringList>

class QAction;
class QDockWidget;
class MyMdiArea;
class TreeWidgetHandleComponent;

class PageWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit PageWindow(const QString &objectName, QWidget *parent = nullptr);

    void setOutputWidget(QWidget *widget);
    void setWatchWidget(QWidget *widget);
    void showOutputDock();
    QWidget *outputDockWidget() const;
    QWidget *watchDockWidget() const;

    TreeWidgetHandleComponent *treeWidget() const { return m_tree; }
    MyMdiArea *mdiArea() const { return m_mdi; }

private:
    TreeWidgetHandleComponent *m_tree;
    MyMdiArea *m_mdi;
    QDockWidget *m_outputDock;
    QDockWidget *m_watchDock;
};

class ConfigurationMainWindow : public PageWindow
{
    Q_OBJECT
public:
    explicit ConfigurationMainWindow(QWidget *parent = nullptr);
};

class ProjectManager;
class ModbusWorker;

class ProgrammingMainWindow : public PageWindow
{
    Q_OBJECT
public:
    static ProgrammingMainWindow *getInstance(QWidget *parent = nullptr);
    static ProgrammingMainWindow *instance() { return s_instance; }
    ~ProgrammingMainWindow() override;
    void setProjectManager(ProjectManager *manager) { m_projectManager = manager; }
    ProjectManager *projectManager() const { return m_projectManager; }
    // The BOOL global variables and the task names of the open project; empty without one.
    QStringList getBoolVariables() const;
    QStringList getTaskList() const;
    // Offers the opposite of the controller's last known run state.
    QAction *plcRunAction() const { return m_plcRun; }
    void setPlcRunStatusFlag(bool setIsRun, bool successFlag);
    bool isPlcRunning() const { return m_plcRunning; }
    // PLC run asks the link worker to run or stop; its answer comes back to setPlcRunStatusFlag.
    void connectRunRequests(ModbusWorker *worker);

signals:
    void setPlcRunOrStop(bool run);

public slots:
    void handleRunOrStopPlc();

private:
    explicit ProgrammingMainWindow(QWidget *parent);
    static ProgrammingMainWindow *s_instance;
    ProjectManager *m_projectManager = nullptr;
    QAction *m_plcRun;
    bool m_plcRunning = false;
    ModbusWorker *m_runWorker = nullptr;
};

class DisplayManager;

class DisplayMainWindow : public PageWindow
{
    Q_OBJECT
public:
    static DisplayMainWindow *createInstance(QWidget *parent = nullptr);
    static DisplayMainWindow *instance() { return s_instance; }
    ~DisplayMainWindow() override;
    void setDisplayManager(DisplayManager *manager) { m_displayManager = manager; }
    DisplayManager *displayManager() const { return m_displayManager; }

private:
    explicit DisplayMainWindow(QWidget *parent);
    static DisplayMainWindow *s_instance;
    DisplayManager *m_displayManager = nullptr;
};

class CommisioningMainWindow : public PageWindow
{
    Q_OBJECT
public:
    explicit CommisioningMainWindow(QWidget *parent = nullptr);
};
