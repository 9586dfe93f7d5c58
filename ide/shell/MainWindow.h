// The top-level window: a tab widget holding the four work pages, the shared
// toolbar and the status bar.
// Most members hand out the form's actions, labels and pages to the controllers
// that own the roads behind them; the window itself holds no road, so it stays
// one class: split, it would only pass the same pointers on once more.
#pragma once

#include <QMainWindow>

namespace Ui {
class MainWindow;
}
class QAction;
class CompileStateLable;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class WorkPage;
class ConfigurationMainWindow;
class ProgrammingMainWindow;
class DisplayMainWindow;
class CommisioningMainWindow;
class MainProcessControl;
class UserPrompts;
class Workbench;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // prompts: what the pages ask of the user from their start; it outlives the window.
    // workbench: the output, watch window and link the pages share; it outlives the window.
    MainWindow(UserPrompts &prompts, Workbench &workbench, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The control of the projects shown in the window; it outlives the window.
    void setProcessControl(MainProcessControl *control);
    void setCurrentPage(int index);
    int currentPage() const;
    void installFileMenu(QMenu *menu);
    void installSettingsMenu(QMenu *menu);
    void showHelpMenu();
    Workbench &workbench() const { return m_workbench; }

    WorkPage *pageWindow(int index) const;
    QMainWindow *pageMainWindow(int index) const;
    ConfigurationMainWindow *configurationWindow() const { return m_configuration; }
    ProgrammingMainWindow *programmingWindow() const { return m_programming; }
    DisplayMainWindow *displayWindow() const { return m_display; }
    CommisioningMainWindow *commissioningWindow() const { return m_commissioning; }
    QTabWidget *tabWidget() const { return m_tabs; }
    bool isDisplayTabEnabled() const;

    QAction *openAction() const;
    QAction *newAction() const;
    QAction *saveAction() const;
    QAction *compileAction() const;
    QAction *connectAction() const;
    QAction *downloadAction() const;
    QAction *uploadAction() const;
    QAction *liveDebugAction() const;
    QAction *refreshLiveDebugAction() const;
    QAction *simulationAction() const;
    QAction *examplesAction() const;
    QAction *saveAsAction() const { return m_saveAs; }
    QAction *switchDeviceAction() const { return m_switchDevice; }
    QAction *securityAction() const { return m_security; }
    QMenu *helpMenu() const { return m_helpMenu; }
    QAction *helpEntry() const { return m_helpEntry; }
    QAction *aboutEntry() const { return m_aboutEntry; }

    QLabel *modelLabel() const { return m_modelLabel; }
    QLabel *runStateLabel() const { return m_runState; }
    QLabel *errorLabel() const { return m_errorLabel; }
    CompileStateLable *compileStateLabel() const { return m_buildState; }
    CompileStateLable *downloadStateLabel() const { return m_downloadState; }
    QPushButton *connectionButton() const { return m_connectionButton; }

signals:
    // The user closed the window and nothing kept it open: the program ends with it.
    void closedForGood();
    void mainPageChanged(int page);
    void saveProject();

public slots:
    void tableWidgetChangedHandle(int index);
    void showOutWidget();
    void setDisplayTabEnable(bool enable);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Ui::MainWindow *ui;
    UserPrompts &m_prompts;
    Workbench &m_workbench;
    MainProcessControl *m_control = nullptr;
    QTabWidget *m_tabs;
    ConfigurationMainWindow *m_configuration;
    ProgrammingMainWindow *m_programming;
    DisplayMainWindow *m_display;
    CommisioningMainWindow *m_commissioning;
    QAction *m_saveAs;
    QAction *m_switchDevice;
    QAction *m_security;
    QMenu *m_helpMenu;
    QAction *m_helpEntry;
    QAction *m_aboutEntry;
    QLabel *m_modelLabel;
    QLabel *m_runState;
    QLabel *m_errorLabel;
    CompileStateLable *m_buildState;
    CompileStateLable *m_downloadState;
    QPushButton *m_connectionButton;
};
