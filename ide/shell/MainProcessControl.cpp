/*
 * Owns the open project and carries it through its life: new, open, save as, switch of model,
 * close and the start of a second instance. init must run first; it stores the window, the prompts
 * and the workbench, builds the menus and connects the actions to the slots here. m_appManager is
 * the shared state and is null while no project is open, so the accessors fall back on empty
 * values. Opening goes through load, which closes the old project, refills the block store and
 * then creates the new AppManager. Steps that would delete the project during a call into it are
 * queued to run later.
 */
#include "MainProcessControl.h"
#include "core/CoreIcons.h"

#include "AppManager.h"
#include "foundation/AppSettings.h"
#include "project/BlockLibraries.h"
#include "MainWindow.h"
#include "hmi/DisplayMainWindow.h"
#include "core/PageWindow.h"
#include "ProgrammingMainWindow.h"
#include "project/PouInterfaceStore.h"
#include "ProjectLocation.h"
#include "tree/ProjectManager.h"
#include "BuildAndRunManager.h"
#include "DownloadFileDialog.h"
#include "compile/OutputWidget.h"
#include "compile/Workbench.h"
#include "foundation/PublicResource.h"
#include "project/PouPosition.h"
#include "DisplayPreferences.h"
#include "HelpAndAbout.h"
#include "LifecycleDialogs.h"
#include "LinkControl.h"
#include "config/ConfigFirmware.h"
#include "config/ConfigManager.h"
#include "foundation/SharedTables.h"
#include "core/MessageBoxWidth.h"
#include "foundation/UserPrompts.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QProcess>

// Registers resources that may sit in a static library, where the linker can drop their automatic
// registration. It has to run before an icon is loaded by a ":/" path.
static void initShellResources()
{
    Q_INIT_RESOURCE(shell);
    initCoreIcons();
}

MainProcessControl::MainProcessControl()
    : m_store(new PouInterfaceStore), m_link(new LinkControl(this)), m_preferences(new DisplayPreferences(this)),
      m_help(new HelpAndAbout(this))
{
    initShellResources();
    // An open firmware page shows the version of the controller the link reached.
    connect(m_link, &LinkControl::firmwareVersionChanged, this, [this] {
        // The version can change while no project is open, and then there is no firmware page to
        // update.
        if (m_appManager && m_appManager->configManager())
            m_appManager->configManager()->firmware()->deviceDownloadFinished();
    });
    connect(m_link, &LinkControl::uploadedProjectChosen, this, &MainProcessControl::openProjectInNewProcess);
}

// The project goes first and the block store last, so the store still exists while the project is
// taken down. After shutdown the project and menu pointers are null and deleting them does
// nothing.
MainProcessControl::~MainProcessControl()
{
    delete m_appManager;
    delete m_recentMenu;
    delete m_fileMenu;
    delete m_settingsMenu;
    delete m_store;
}

// The window pointers are dropped before closeProject, which would otherwise reach into the
// window's pages. The menus are set to null after deletion because the destructor deletes them
// again.
void MainProcessControl::shutdown()
{
    m_mainWindow = nullptr; // gone already when called after the event loop
    m_link->releaseWindow();
    closeProject();
    delete m_recentMenu;
    m_recentMenu = nullptr;
    delete m_fileMenu;
    m_fileMenu = nullptr;
    delete m_settingsMenu;
    m_settingsMenu = nullptr;
    m_help->shutdown();
}

BuildAndRunManager *MainProcessControl::getBuildAndRunManager() const
{
    return m_appManager ? m_appManager->buildAndRunManager() : nullptr;
}

Montior *MainProcessControl::getMonitor() const { return m_appManager ? m_appManager->getMonitor() : nullptr; }

ModbusController *MainProcessControl::getProjectModbusController() const
{
    BuildAndRunManager *manager = getBuildAndRunManager();
    return manager ? manager->modbusController() : nullptr;
}

// The window must already have its programming page, as its run action goes into the settings
// menu. The window pointer is set first because reloadLibraries and updateProjectActions do
// nothing without it.
void MainProcessControl::init(MainWindow *mainWindow, UserPrompts &prompts, Workbench &workbench)
{
    m_mainWindow = mainWindow;
    m_prompts = &prompts;
    m_workbench = &workbench;
    m_dialogs = std::make_unique<LifecycleDialogs>(prompts, workbench.resource());
    // The window asks its owner on close; its programming page reads and fills the block store.
    mainWindow->setProcessControl(this);
    // A double click on a build message opens what it names on the programming page.
    OutputWidget *output = m_workbench->getOutputWidget();
    // The handlers below are lambdas, which Qt::UniqueConnection cannot recognise as duplicates.
    // Dropping the old connections keeps a second init from opening each element twice.
    disconnect(output, nullptr, this, nullptr);
    connect(output, &OutputWidget::pouElementRequested, this, [this](const QString &pou, const PouPosition &position) {
        if (m_mainWindow && m_mainWindow->programmingWindow())
            m_mainWindow->programmingWindow()->openPouElement(pou, position);
    });
    connect(output, &OutputWidget::globalVariableRequested, this, [this](const QString &name) {
        if (m_mainWindow && m_mainWindow->programmingWindow())
            m_mainWindow->programmingWindow()->locateGlobalVariable(name);
    });
    reloadLibraries();
    m_preferences->setPrompts(prompts);
    m_help->init(mainWindow, prompts, workbench.resource().programDir());

    // The menus have no parent and are deleted by this object. The window's actions placed in them
    // stay the window's own, since adding an existing action to a menu does not pass ownership.
    m_fileMenu = new QMenu(tr("File"));
    m_fileMenu->addAction(mainWindow->newAction());
    m_fileMenu->addAction(mainWindow->openAction());
    QAction *close = m_fileMenu->addAction(tr("Close Project"));
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(mainWindow->saveAction());
    m_fileMenu->addAction(mainWindow->saveAsAction());
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(mainWindow->switchDeviceAction());
    m_fileMenu->addAction(mainWindow->securityAction());
    m_fileMenu->addSeparator();
    for (QAction *a : {mainWindow->compileAction(), mainWindow->connectAction(), mainWindow->downloadAction(),
                       mainWindow->uploadAction(), mainWindow->liveDebugAction(), mainWindow->simulationAction()})
        m_fileMenu->addAction(a);
    m_fileMenu->addSeparator();

    // Left empty here; recenetProjects fills it each time it is about to show.
    m_recentMenu = new QMenu(tr("Recent Projects"));
    m_fileMenu->addMenu(m_recentMenu);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(mainWindow->examplesAction());

    m_settingsMenu = new QMenu(tr("Settings"));
    m_settingsMenu->addAction(tr("Preferences..."), m_preferences, &DisplayPreferences::setLiveDebugValueFormat);
    QMenu *plc = m_settingsMenu->addMenu(tr("PLC"));
    plc->addAction(mainWindow->programmingWindow()->plcRun()->plcRunAction());
    plc->addAction(tr("Factory restoration"), m_link, &LinkControl::plcFactoryRestoration);
    m_settingsMenu->addSeparator();
    // The window's existing help menu is hung in as a submenu, so its title and icon are set on
    // the action that stands for it.
    QAction *help = m_settingsMenu->addMenu(mainWindow->helpMenu());
    help->setText(tr("Help"));
    help->setIcon(QIcon(QStringLiteral(":/VantrelIcon/help.png")));

    connect(mainWindow->newAction(), &QAction::triggered, this, &MainProcessControl::newProject);
    connect(mainWindow->openAction(), &QAction::triggered, this, &MainProcessControl::openProject);
    connect(close, &QAction::triggered, this, &MainProcessControl::menuColseProject);
    connect(mainWindow->switchDeviceAction(), &QAction::triggered, this, &MainProcessControl::chPlcTarget);
    connect(mainWindow->saveAsAction(), &QAction::triggered, this, &MainProcessControl::saveProjectAs);
    connect(mainWindow->examplesAction(), &QAction::triggered, this, &MainProcessControl::openExampleProject);
    connect(mainWindow->securityAction(), &QAction::triggered, this, &MainProcessControl::setSecurityInfo);
    connect(m_recentMenu, &QMenu::aboutToShow, this, &MainProcessControl::recenetProjects);
    connect(m_recentMenu, &QMenu::triggered, this, &MainProcessControl::openRecentProject);
    m_link->init(mainWindow, prompts, workbench);
    updateProjectActions();
}

// These four actions need an open project. It is called wherever m_appManager changes during use,
// so that the actions do not lag behind.
void MainProcessControl::updateProjectActions()
{
    if (!m_mainWindow)
        return;
    const bool open = m_appManager != nullptr;
    for (QAction *a : {m_mainWindow->saveAction(), m_mainWindow->saveAsAction(), m_mainWindow->switchDeviceAction(),
                       m_mainWindow->securityAction()})
        a->setEnabled(open);
}

// Refills the block store from the programming page's library pane: standard functions, standard
// libraries and the user's blocks. closeProject empties the store, so this has to run again before
// a project is loaded or created.
void MainProcessControl::reloadLibraries()
{
    ProgrammingMainWindow *page = m_mainWindow ? m_mainWindow->programmingWindow() : nullptr;
    if (!page)
        return;
    const ProgrammingLibraryPane *libraries = page->libraryPane();
    BlockLibraries::fillCatalogue(m_store, libraries->getStandardFunctionTable(), libraries->standardLibraries(),
                                  libraries->userLibraryBlocks());
}

// Returns true when nothing is left unsaved, which includes having no project at all. On failure
// the manager's error is shown if it has one, and the caller must not go on to discard the
// project.
bool MainProcessControl::saveOpenProject()
{
    if (!m_appManager)
        return true;
    if (m_appManager->saveProject())
        return true;
    if (!m_appManager->lastError().isEmpty())
        prompts().warning(nullptr, QStringLiteral("warning!"), m_appManager->lastError());
    return false;
}

// Returns true when the caller may go on. Answering No goes on without saving; a failed save is
// what stops the action.
bool MainProcessControl::askSaveFirst(const QString &question)
{
    if (!isProjectOpen())
        return true;
    if (prompts().question(nullptr, QStringLiteral("Warning"), question, QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::NoButton)
        == QMessageBox::Yes)
        return saveOpenProject();
    return true;
}

// The old project is closed before the new one is read, so after a failed load no project is open
// and m_appManager is null. Callers that care about unsaved changes have to ask before they come
// here.
bool MainProcessControl::load(const QString &path)
{
    closeProject();
    reloadLibraries();
    m_appManager = AppManager::loadProject(*m_workbench, m_mainWindow, path, prompts(), m_bodies, this);
    updateProjectActions();
    return m_appManager != nullptr;
}

// Stores the folder above the project's own: for /work/pump/pump.vantrelprj it keeps /work, so the
// next open dialog starts where the neighbouring projects lie.
void MainProcessControl::rememberOpenFolder(const QString &path)
{
    QDir dir = QFileInfo(path).absoluteDir();
    dir.cdUp();
    AppSettings::instance()->setLastOpenDir(dir.absolutePath());
}

// The open project is closed only after the dialog is accepted, so cancelling either question
// leaves it in place. If creation fails after that, no project is open.
void MainProcessControl::newProject()
{
    if (!askSaveFirst(tr("Do you wan to save and then create a new project?")))
        return;
    NewProjectAnswer answer;
    if (!m_dialogs->newProject(&answer))
        return;
    const QString path = projectFilePathFor(answer.baseDir, answer.name);
    closeProject();
    reloadLibraries();
    m_appManager =
        AppManager::createProject(*m_workbench, m_mainWindow, path, answer.model, prompts(), m_bodies, this);
    updateProjectActions();
    if (!m_appManager)
        return;
    // Added before the first save, so the file on disk holds the chosen modules from the start.
    m_appManager->addExtensionModules(answer.extensions);
    saveOpenProject();
    AppSettings::instance()->setLastProjectDir(answer.baseDir);
    AppSettings::instance()->addRecentProject(path);
}

// A cancelled dialog yields an empty path, which openProjectFile ignores, so the current project
// stays open.
void MainProcessControl::openProject()
{
    if (!askSaveFirst(tr("Do you wan to save and then open a project?")))
        return;
    const QString path = m_dialogs->projectFile(AppSettings::instance()->getLastOpenDir());
    openProjectFile(path);
}

// Rebuilt on each showing, as the list changes with every project opened. The action's text is the
// full path, and openRecentProject reads it back from there.
void MainProcessControl::recenetProjects()
{
    m_recentMenu->clear();
    for (const QString &path : AppSettings::instance()->getRecentProjects())
        m_recentMenu->addAction(path);
}

void MainProcessControl::openRecentProject(QAction *action)
{
    if (!action)
        return;
    if (!askSaveFirst(tr("Do you wan to save and then open the project?")))
        return;
    const QString path = action->text();
    // A path that fails to load leaves the list, so a moved or deleted project is not offered
    // again.
    if (!openAndRemember(path))
        AppSettings::instance()->removeRecentProject(path);
}

void MainProcessControl::openProjectFile(const QString &path)
{
    if (path.isEmpty())
        return;
    openAndRemember(path);
}

// The folder is remembered even if loading fails, while the recent list takes the path only after
// success.
bool MainProcessControl::openAndRemember(const QString &path)
{
    rememberOpenFolder(path);
    if (!load(path))
        return false;
    AppSettings::instance()->addRecentProject(path);
    return true;
}

// Keeps the project that is open here: the new one goes to a second instance, with the path as its
// one argument. With no project open it is loaded into this window instead.
void MainProcessControl::openProjectInNewProcess(const QString &path)
{
    if (!isProjectOpen()) {
        openProjectFile(path);
        return;
    }
    // Detached: the second instance lives on when this one ends, and nobody has to read its output.
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {path}))
        prompts().warning(nullptr, QStringLiteral("warning!"), tr("Failed to start the process."));
}

// Detaches the window's pages from the project before deleting it, so they are not left holding
// its managers. It may be called with no project open; deleting null does nothing.
void MainProcessControl::closeProject()
{
    m_store->clear();
    if (m_mainWindow) {
        m_mainWindow->programmingWindow()->setProjectManager(nullptr);
        m_mainWindow->displayWindow()->setDisplayManager(nullptr);
    }
    // The member is cleared before the delete, so code that runs during the destruction finds no
    // project instead of one half taken down.
    AppManager *old = m_appManager;
    m_appManager = nullptr;
    delete old;
    updateProjectActions();
}

void MainProcessControl::menuColseProject()
{
    // Saved as it stands: nothing to ask.
    if (m_appManager && m_appManager->isSavedAsIs()) {
        closeProject();
        return;
    }
    // Unlike askSaveFirst this offers Cancel. An answer that is neither Yes nor No, Cancel
    // included, keeps the project open.
    const QMessageBox::StandardButton answer = prompts().question(nullptr, QStringLiteral("Warning"),
        tr("Do you want to save before closing?"), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
        QMessageBox::NoButton);
    if (answer == QMessageBox::Yes) {
        if (!saveOpenProject())
            return; // nothing is closed when the save failed
    } else if (answer != QMessageBox::No) {
        return;
    }
    closeProject();
}

// Writes the project to the new place at once, but reopens it from there in a queued call.
// m_saveAsDone is reset first, so after a cancelled dialog or a failed save it does not still
// report an earlier success.
void MainProcessControl::saveProjectAs()
{
    m_saveAsDone = false;
    if (!m_appManager)
        return;
    SaveAsAnswer answer;
    if (!m_dialogs->saveAs(&answer))
        return;
    const QString path = projectFilePathFor(answer.baseDir, answer.name);
    if (!m_appManager->saveProjectTo(path)) {
        prompts().warning(nullptr, QStringLiteral("warning!"), m_appManager->lastError());
        return;
    }
    m_saveAsDone = true;
    const QString baseDir = QDir(answer.baseDir).path();
    // The caller may be a slot of the project's own objects: reopen once it has returned.
    QPointer<AppManager> saved = m_appManager;
    QMetaObject::invokeMethod(this, [this, path, baseDir, saved]() {
        // Closed or replaced meanwhile (a save-as on the way out): the copy stays closed.
        const bool reopen = saved && saved == m_appManager;
        // The QPointer turns null when the project is deleted, so a newer project at the same
        // address is not taken for the saved one. If a reopen was due and failed, the path is not
        // remembered.
        if (reopen && !load(path))
            return;
        AppSettings::instance()->setLastProjectDir(baseDir);
        AppSettings::instance()->addRecentProject(path);
    }, Qt::QueuedConnection);
}

// Offers a save-as, then asks for the model. Answering No goes straight to the model dialog, where
// cancelling leaves the project's model as it is.
void MainProcessControl::chPlcTarget()
{
    if (prompts().question(nullptr, QStringLiteral("Warning"),
                    tr("This operation may result in data loss for the project.Would you like to save this project as "
                       "first?"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        == QMessageBox::Yes)
        saveProjectAs();
    // The dialog opens on the project's model.
    QString model = m_appManager ? m_appManager->getDeviceTypeName() : QString();
    // model is read and written by the dialog, and the lambda copies the chosen value because it
    // runs after this function has returned. Queued calls to one object run in the order they were
    // posted, so after a save-as the switch works on the reopened copy.
    if (m_dialogs->switchDevice(&model)) {
        // After a save-as the reopen is still queued; the switch goes behind it.
        QMetaObject::invokeMethod(this, [this, model]() { switchTarget(model); }, Qt::QueuedConnection);
    }
}

// Changes the model by saving the project with the new target and loading it again from the same
// path. A refused question or a failed save ends it before the reload.
void MainProcessControl::switchTarget(const QString &modelName)
{
    // The call was queued, so the project may have been closed in the meantime, or a reopen before
    // it may have failed.
    if (!m_appManager)
        return;
    const QString path = m_appManager->projectFilePath();
    // What the switch drops is told before anything changes; Return keeps it.
    const QStringList loss = m_appManager->lossOnSwitch(modelName);
    if (!loss.isEmpty()
        && prompts().question(nullptr, tr("Switch device type"),
                              tr("Switching to %1:\n%2\nSwitch anyway?").arg(modelName, loss.join(QLatin1Char('\n'))),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    if (!m_appManager->saveProjectWithTarget(modelName)) {
        prompts().warning(nullptr, QStringLiteral("warning!"), m_appManager->lastError());
        return;
    }
    // load deletes the current AppManager, so it waits until this call and its callers have
    // returned.
    QMetaObject::invokeMethod(this, [this, path]() { load(path); }, Qt::QueuedConnection);
}

// Asks for the example, then for the name and place of the copy; cancelling either one ends it
// with nothing copied.
void MainProcessControl::openExampleProject()
{
    const QString example = m_dialogs->exampleProject();
    if (example.isEmpty())
        return;
    // The example stays as shipped (its folder may be read-only): the user works on a copy.
    SaveAsAnswer answer;
    if (!m_dialogs->exampleCopy(example, &answer))
        return;
    QString error;
    const QString path = copyExampleProject(example, answer.baseDir, answer.name, &error);
    // An empty path is how the copy reports failure, with the reason in error.
    if (path.isEmpty()) {
        prompts().warning(nullptr, QStringLiteral("warning!"), error);
        return;
    }
    AppSettings::instance()->setLastProjectDir(QDir(answer.baseDir).path());
    openProjectInNewProcess(path);
}

// The dialog starts from the current password, and a cancel changes nothing. An accepted password
// is followed by a save at once, so it does not wait for the user's next save.
void MainProcessControl::setSecurityInfo()
{
    QString password;
    if (!m_dialogs->security(getProjectPassword(), &password))
        return;
    if (!m_appManager)
        return;
    m_appManager->setPassword(password);
    // The build folders are encrypted only when the save succeeded; otherwise they stay as they
    // were.
    if (saveOpenProject())
        m_appManager->encryptBuildFolders();
}

// Sorted for display, unlike getFunctionBlockNames, which keeps the store's order.
QStringList MainProcessControl::getBlockNames() const
{
    QStringList names = m_store->blockNames();
    names.sort();
    return names;
}

QStringList MainProcessControl::getFunctionBlockNames() const
{
    return m_store->functionBlockNames();
}

void MainProcessControl::clearPouInterfaceStore() { m_store->clear(); }

// Asks the project for the variables of the types named in varTypeIndexNames, over the lists that
// AppManager names. The map is empty while no project is open.
QMap<QString, QString> MainProcessControl::getGlobalVariables()
{
    if (!m_appManager)
        return {};
    return m_appManager->getGlobalVariables(varTypeIndexNames.values(), AppManager::globalListNames());
}

QString MainProcessControl::getProjectPassword() const { return m_appManager ? m_appManager->getPassword() : QString(); }

bool MainProcessControl::isSavingForBuild() const { return m_appManager && m_appManager->isSavingForBuild(); }

QString MainProcessControl::getProjectFilePath() const
{
    return m_appManager ? m_appManager->projectFilePath() : QString();
}

void MainProcessControl::renameVariableReferences(const QString &oldName, const QString &newName)
{
    if (m_appManager)
        m_appManager->renameVariableReferences(oldName, newName);
}

QMap<QString, QString> MainProcessControl::getConfigurationMap() const
{
    return m_appManager ? m_appManager->getConfigurationMap() : QMap<QString, QString>();
}

// The setting lives in the check mark of the page's action; without a window or a programming page
// it counts as off.
bool MainProcessControl::isAutoConnectChecked() const
{
    ProgrammingMainWindow *page = m_mainWindow ? m_mainWindow->programmingWindow() : nullptr;
    return page && page->editActions()->autoConnectAction()->isChecked();
}

void MainProcessControl::showProgrammingPage()
{
    if (m_mainWindow)
        m_mainWindow->setCurrentPage(1);
}
