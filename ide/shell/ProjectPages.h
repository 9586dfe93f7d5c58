// What one open project shows on the main window's pages: the programming
// and configuration pages, the live values and build actions, the
// commissioning page and its link, and the firmware page's download state.
#pragma once

#include <QObject>

class AppManager;
class BuildAndRunManager;
class CommissioningManager;
class MainProcessControl;
class MainWindow;
class ModbusControllerLink;
class Montior;

class ProjectPages : public QObject
{
    Q_OBJECT
public:
    // app: the project shown, which owns the pages. mainWindow: none for a project read on its own.
    // owner: the process control that opened the project; none for a project read on its own.
    ProjectPages(AppManager &app, MainWindow *mainWindow, MainProcessControl *owner);
    // The live values go before the commissioning page, which shares the configuration's parameters.
    ~ProjectPages() override;

    // Loading and creating both end here, once the program part and the configuration exist.
    void attach(bool hasLcd);
    void attachCommissioningPage();
    void detachCommissioningPage();
    // The build and run actions go before the rest of the project: they may still end a build of it.
    void endBuildAndRun();

    // The commissioning page of this project; none without a main window.
    CommissioningManager *commissioningManager() const { return m_commissioning; }
    // The live-value monitor of the project; none without a main window (no link).
    Montior *monitor() const { return m_monitor; }
    // The build and run actions of this project; none without a main window.
    BuildAndRunManager *buildAndRunManager() const { return m_buildAndRun; }

    // For the firmware page of the configuration: whether a download can start, and its progress.
    void setDeviceDownloadState(bool possible);
    void setDeviceDownloadProgress(float progress, bool ok);

signals:
    void deviceDownloadStateChanged(bool possible);
    void deviceDownloadProgressChanged(float progress, bool ok);

private:
    void attachProgrammingPage(bool hasLcd);
    void attachConfigurationPage();
    void attachOnline();

    AppManager &m_app;
    MainWindow *m_mainWindow;
    MainProcessControl *m_owner;
    Montior *m_monitor = nullptr;
    BuildAndRunManager *m_buildAndRun = nullptr;
    ModbusControllerLink *m_commissioningLink = nullptr;
    CommissioningManager *m_commissioning = nullptr;
    bool m_deviceDownloadPossible = false;
};
