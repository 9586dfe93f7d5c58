/*
 * Connects one open project with the main window's pages and holds the objects that live only as
 * long as this connection. attach() runs once the project exists: it hands the project to the
 * programming and configuration pages, then creates the live-value monitor and the build actions,
 * and last the commissioning page with its link. Most settings are passed as callbacks, so the
 * receiver asks for the value when it needs it. Without a main window only the project-side
 * handlers are set, and the accessors return null.
 */
#include "ProjectPages.h"

#include "AppManager.h"
#include "BuildAndRunManager.h"
#include "config/CommisioningMainWindow.h"
#include "ConfigBranchSync.h"
#include "DisplayPreferences.h"
#include "MainProcessControl.h"
#include "MainWindow.h"
#include "ProgrammingMainWindow.h"

#include "compile/Workbench.h"
#include "config/CommissioningManager.h"
#include "config/ConfigFirmware.h"
#include "config/ConfigManager.h"
#include "config/ConfigTree.h"
#include "config/CommissioningTreeWidget.h"
#include "config/ConfigurationMainWindow.h"
#include "config/ModbusControllerLink.h"
#include "config/NormalConfigManager.h"
#include "core/MdiSubWindowWithComponent.h"
#include "core/PageWindow.h"
#include "core/MessageBoxWidth.h"
#include "foundation/PublicResource.h"
#include "online/ModbusController.h"
#include "online/Montior.h"
#include "online/VarCsvToMap.h"
#include "online/WatchWindowManager.h"
#include "online/WatchWindowWidget.h"
#include "project/Project.h"
#include "tree/ProjectManager.h"
#include "variables/assistant/VariableAssistant.h"

#include <QPointer>
#include <QStatusBar>

ProjectPages::ProjectPages(AppManager &app, MainWindow *mainWindow, MainProcessControl *owner)
    : m_app(app), m_mainWindow(mainWindow), m_owner(owner)
{
}

// The build actions go first, as they may still use the rest of the project; the commissioning
// page goes last.
ProjectPages::~ProjectPages()
{
    endBuildAndRun();
    delete m_monitor;
    m_monitor = nullptr;
    detachCommissioningPage();
}

void ProjectPages::endBuildAndRun()
{
    delete m_buildAndRun;
    // Cleared so that the destructor can call this again after an earlier call without deleting
    // twice.
    m_buildAndRun = nullptr;
}

// Meant to run once per object: the monitor and the build actions are created anew in each run and
// stored over the previous pointers.
void ProjectPages::attach(bool hasLcd)
{
    attachProgrammingPage(hasLcd);
    attachOnline();
    attachCommissioningPage();
}

void ProjectPages::attachProgrammingPage(bool hasLcd)
{
    ProjectManager *projects = m_app.getProjectManager();
    if (MainProcessControl *owner = m_owner)
        projects->setSaveAsHandler([owner] { owner->saveProjectAs(); });
    // Loading and creating both end here: the variable choosers serve this project.
    m_app.variableAssistant()->setProject(projects->project(), &m_app.prompts());
    // The linked user libraries go into every written program part.
    if (Project *project = projects ? projects->project() : nullptr)
        project->setUserLibraryWriter([page = QPointer<ProgrammingMainWindow>(m_mainWindow ? m_mainWindow->programmingWindow() : nullptr)](QDomElement pous) {
            // Should the window go first, the QPointer turns null and the writer adds nothing.
            if (page)
                page->libraryPane()->writeUserLibraryPous(pous);
        });
    // What stands above also serves a project read without a window; the rest needs the pages.
    if (!m_mainWindow)
        return;
    m_mainWindow->programmingWindow()->setProjectManager(projects);
    m_mainWindow->setDisplayTabEnable(hasLcd);
    attachConfigurationPage();
}

void ProjectPages::attachConfigurationPage()
{
    ConfigurationMainWindow *page = m_mainWindow->configurationWindow();
    ConfigManager *config = m_app.configManager();
    if (!page || !config)
        return;
    config->tree()->build(page->treeWidget(), page->mdiArea(), page->catalogDock());
    ConfigFirmware *firmware = config->firmware();
    // With config as the context object, both firmware connections end when config is deleted, so
    // the captured pointer is not used after that.
    connect(this, &ProjectPages::deviceDownloadStateChanged, config,
            [firmware](bool connected) { firmware->setDeviceConnected(connected); });
    connect(this, &ProjectPages::deviceDownloadProgressChanged, config,
            [firmware](float percent, bool ok) { firmware->deviceDownloadProgress(percent, ok); });
    connect(config, &ConfigManager::extendModulesChanged, m_app.branches(), &ConfigBranchSync::syncExtendModules);
}

void ProjectPages::attachOnline()
{
    ProjectManager *projects = m_app.getProjectManager();
    WatchWindowManager *watchManager = m_app.getWatchManager();
    if (projects) {
        watchManager->setProject(projects->project());
        // The monitor offers the instances of the build this project reads its values from.
        if (Project *project = projects->project())
            project->setCompiledInstances(m_app.compiledVariables());
    }
    if (!m_mainWindow)
        return;
    m_monitor = new Montior(m_app.workbench().getModbusController(), *m_app.compiledVariables(), nullptr);
    Montior *monitor = m_monitor;
    if (projects && projects->project()) {
        // A STRING[n] takes n bytes: the declaration says n, the build's table only STRING.
        QPointer<Project> project = projects->project();
        // The guarded pointer makes the lookup answer with an empty type once the project is gone.
        monitor->setDeclaredTypes([project](const QString &path) { return project ? project->declaredType(path) : QString(); });
    }
    watchManager->setMonitor(monitor);
    connect(watchManager, &WatchWindowManager::writeRefused, this,
        [this](const QString &name, const QString &reason) {
            // Told once the edit has closed, not from inside it.
            m_app.prompts().warning(m_mainWindow, tr("Writes a variable value"), name + QStringLiteral(": ") + reason);
        },
        Qt::QueuedConnection);
    if (MainProcessControl *owner = m_owner)
        watchManager->setRefreshPeriod([owner] { return owner->preferences()->getLiveDebugRefreshTime(); });
    if (projects) {
        // The project asks for values by unsigned index while the monitor takes int, hence the
        // conversion. The handler holds the plain monitor pointer and relies on the monitor being
        // alive when it is called.
        projects->setValueRequestHandler([monitor](QList<quint32> indices) {
            QList<int> list;
            for (quint32 i : indices)
                list.append(int(i));
            monitor->requestVariableValues(list);
        });
    }
    if (WatchWindowWidget *watch = m_app.workbench().getWatchWindowWidget())
        watch->setWatchManager(watchManager);
    m_buildAndRun = new BuildAndRunManager(m_app.workbench(), m_mainWindow, &m_app, nullptr);
}

// Can be called on its own after detachCommissioningPage() to build the page anew. If the page,
// the configuration or the controller is missing, nothing is created and commissioningManager()
// stays null.
void ProjectPages::attachCommissioningPage()
{
    CommisioningMainWindow *page = m_mainWindow ? m_mainWindow->commissioningWindow() : nullptr;
    ModbusController *controller = m_app.workbench().getModbusController();
    ConfigManager *config = m_app.configManager();
    if (!page || !config || !controller)
        return;
    // The link comes first because the manager is constructed with it.
    m_commissioningLink = new ModbusControllerLink(controller);
    NormalConfigManager *parameters = config->systemParameters();
    // The root folder and the local mapping are handed over as they are now, the extension
    // mappings as a function, so that modules added later are found when it is called. A
    // configuration without system parameters gives a null root folder.
    m_commissioning = new CommissioningManager(parameters ? parameters->rootFolder() : nullptr, config->localIoMapping(),
        [config] { return config->extendIoMappings(); }, page->pageActions(), m_commissioningLink, page->treeWidget(),
        page->mdiArea());
    // A value the page did not take says why on the page's status line.
    connect(m_commissioning, &CommissioningManager::valueRefused, page,
        [page](const QString &name, const QString &reason) {
            page->statusBar()->showMessage(name + QStringLiteral(": ") + reason);
        });
    if (MainProcessControl *owner = m_owner)
        m_commissioning->setRefreshPeriodSource([owner] { return owner->preferences()->getLiveDebugRefreshTime(); });
}

// Reverse order of creation: the manager holds the link, so it must go before it. Both pointers
// are cleared, which makes a repeated call harmless.
void ProjectPages::detachCommissioningPage()
{
    delete m_commissioning;
    m_commissioning = nullptr;
    delete m_commissioningLink;
    m_commissioningLink = nullptr;
}

void ProjectPages::setDeviceDownloadState(bool possible)
{
    // Only a change is signalled. The state starts as false, so a first call with false emits
    // nothing and listeners first hear of a true.
    if (possible == m_deviceDownloadPossible)
        return;
    m_deviceDownloadPossible = possible;
    emit deviceDownloadStateChanged(possible);
}

// Unlike the state, progress is passed on unfiltered, repeated values included.
void ProjectPages::setDeviceDownloadProgress(float progress, bool ok) { emit deviceDownloadProgressChanged(progress, ok); }
