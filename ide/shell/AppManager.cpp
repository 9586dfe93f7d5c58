#include "AppManager.h"

#include "ConfigBranchSync.h"
#include "ProjectPages.h"

#include "config/CommissioningTreeWidget.h"
#include "config/ConfigManager.h"
#include "config/ConfigBuildFiles.h"
#include "config/ConfigFieldTables.h"
#include "foundation/CompileErrors.h"
#include "hmi/DisplayMainWindow.h"
#include "hmi/DisplayManager.h"
#include "foundation/EncryptedFile.h"
#include "MainProcessControl.h"
#include "foundation/SharedTables.h"
#include "MainWindow.h"
#include "core/MdiSubWindowWithComponent.h"
#include "online/Montior.h"
#include "core/TreeWidgetHandleComponent.h"
#include "core/PageWindow.h"
#include "ProgrammingMainWindow.h"
#include "ProgrammingToolButtonManager.h"
#include "tree/ProjectTreeWidget.h"
#include "project/Project.h"
#include "compile/Workbench.h"
#include "foundation/XmlDocumentReader.h"
#include "tree/ProjectManager.h"
#include "foundation/FileWrite.h"
#include "foundation/FileWriteBatch.h"
#include "foundation/ProtectedWrite.h"
#include "foundation/PublicResource.h"
#include "SaveTemplateDialog.h"
#include "ShellConfigHost.h"
#include "foundation/UserPrompts.h"
#include "BuildAndRunManager.h"
#include "config/ConfigTreeWidget.h"
#include "compile/ProgramCompiler.h"
#include "variables/assistant/VariableAssistant.h"
#include "foundation/MessageText.h"
#include "online/VarCsvToMap.h"
#include "online/WatchWindowManager.h"
#include "online/WatchWindowWidget.h"
#include "foundation/XmlTextWriter.h"

#include <cerrno>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

AppManager::AppManager(Workbench &workbench, MainWindow *mainWindow, const QString &projectFilePath,
                       const QString &password, UserPrompts &prompts, MainProcessControl *owner)
    : m_password(password), m_compiledVariables(std::make_unique<VarCsvToMap>()),
      m_variableAssistant(std::make_unique<VariableAssistant>()),
      m_projectFilePath(QFileInfo(projectFilePath).absoluteFilePath()), m_mainWindow(mainWindow), m_prompts(prompts),
      m_owner(owner), m_workbench(workbench)
{
    m_branches = std::make_unique<ConfigBranchSync>(*this);
    m_pages = std::make_unique<ProjectPages>(*this, mainWindow, owner);
    if (m_mainWindow)
        connect(m_mainWindow, &MainWindow::mainPageChanged, m_branches.get(), &ConfigBranchSync::mainPageChanged);
    // The build left in the project's folder, none when it was never built.
    m_compiledVariables->parseCsv(projectFolder() + QStringLiteral("/build/VARIABLES.csv"));
    m_watchManager = WatchWindowManager::create(m_projectFilePath, password, prompts, m_compiledVariables.get());
    m_configHost = std::make_unique<ShellConfigHost>(*this);
}

AppManager::~AppManager()
{
    // The build and run actions go first: they may still end a build of this project.
    m_pages->endBuildAndRun();
    // Its dialog and tree let go of the project before the project goes.
    if (m_displayManager)
        m_displayManager->setVariableAssistant(nullptr);
    m_variableAssistant.reset();
    // The watch widget lets go of the list before the list and its model go.
    if (m_mainWindow) {
        if (WatchWindowWidget *watch = m_workbench.getWatchWindowWidget())
            watch->setWatchManager(nullptr);
    }
    if (m_projectManager)
        m_projectManager->setValueRequestHandler(nullptr);
    delete m_watchManager;
    // The monitor, then the commissioning page: it shares the configuration's parameters and mappings.
    m_pages.reset();
    delete m_projectManager;
    delete m_configManager;
    delete m_displayManager;
}

// Of the program folder the IDE reads its data from, which need not hold the binary.
QString AppManager::templateFolder(const QString &programDir) { return programDir + templatesDir; }

QString AppManager::projectFolder() const { return QFileInfo(m_projectFilePath).absolutePath(); }

bool AppManager::fail(const QString &error)
{
    m_lastError = error;
    return false;
}

AppManager *AppManager::loadProject(Workbench &workbench, MainWindow *mainWindow, const QString &projectFilePath,
                                   UserPrompts &prompts, BodyManagerFactory *bodies, MainProcessControl *owner)
{
    QString password;
    QDomDocument document;
    QString error;
    const QString fileName = QFileInfo(projectFilePath).fileName();
    auto refuse = [&](const QString &reason) {
        prompts.warning(nullptr, QStringLiteral("warning"),
                    QStringLiteral("\"%1\" is not a readable project file. %2").arg(fileName, reason));
        return nullptr;
    };
    // A save that was cut off is finished, or its strays cleared, before any file of it is read.
    const QFileInfo info(projectFilePath);
    if (info.absoluteDir().exists() && !FileWriteBatch::recover(info.absolutePath(), &error))
        return refuse(QStringLiteral("Its last save could not be completed: %1").arg(error));
    // An empty file is refused aloud: opened, its next save would pass for a project.
    if (info.isFile() && info.size() == 0)
        return refuse(QStringLiteral("The file is empty."));
    // Plain files are read as they are; protected ones ask for the password once.
    const QString text = openProtectedProject(projectFilePath, password, prompts);
    if (text.isEmpty())
        return nullptr;
    if (!XmlDocumentReader::parse(text.toUtf8(), &document, &error))
        return refuse(error);
    // Another document is not opened, so no save writes a project over it.
    const QString rootName = document.documentElement().tagName();
    if (rootName != QLatin1String("project"))
        return refuse(QStringLiteral("Its root element is \"%1\", not \"project\".").arg(quotedForMessage(rootName)));

    auto *app = new AppManager(workbench, mainWindow, projectFilePath, password, prompts, owner);
    app->m_document = document;
    QDomElement root = document.documentElement();
    QDomElement properties = root.firstChildElement(QStringLiteral("prjProperties"));
    if (properties.isNull()) {
        properties = document.createElement(QStringLiteral("prjProperties"));
        root.insertBefore(properties, root.firstChildElement());
    }
    app->m_configManager =
        new ConfigManager(workbench.resource(), root.firstChildElement(QStringLiteral("configuration")));
    app->m_configManager->setHost(app->m_configHost.get());
    app->m_configManager->setPrompts(&prompts);
    app->m_configManager->loadForDevice(&app->m_projectFileRead);
    app->m_projectFileRead.keep(app->m_projectFilePath, &prompts);

    ProgrammingMainWindow *programming = mainWindow ? mainWindow->programmingWindow() : nullptr;
    app->m_projectManager = ProjectManager::openProject(app->m_projectFilePath, password,
        programming ? programming->getProjectTreeWidget() : nullptr, programming ? programming->getMdiArea() : nullptr,
        programming ? programming->getToolButtonManager() : nullptr, properties, &error,
        owner ? owner->getPouInterfaceStore() : nullptr, &prompts, bodies);
    if (!app->m_projectManager->project()) {
        // Nothing may rely on a program part that is not there.
        prompts.warning(nullptr, QStringLiteral("warning"), error);
        delete app;
        return nullptr;
    }
    app->m_pages->attach(app->m_configManager->hasLcd());
    app->m_branches->syncAll();
    if (app->m_configManager->hasLcd())
        app->loadDisplay(password);
    return app;
}

AppManager *AppManager::createProject(Workbench &workbench, MainWindow *mainWindow, const QString &projectFilePath,
                                      const QString &modelName, UserPrompts &prompts, BodyManagerFactory *bodies,
                                      MainProcessControl *owner)
{
    const QFileInfo info(projectFilePath);
    QDir().mkpath(info.absolutePath());
    // The file is made now, so that a path that cannot take it is told before anything is built.
    QString error;
    if (info.isDir())
        error = FileWrite::failureText("write", info.absoluteFilePath(), EISDIR);
    if (!error.isEmpty() || (!info.exists() && !writeFileWhole(info.absoluteFilePath(), QByteArray(), &error))) {
        prompts.warning(nullptr, QStringLiteral("warning"), error);
        return nullptr;
    }

    auto *app = new AppManager(workbench, mainWindow, projectFilePath, QString(), prompts, owner);
    QDomElement root = app->m_document.createElement(QStringLiteral("project"));
    app->m_document.appendChild(root);
    root.setAttribute(QStringLiteral("deviceName"), modelName);
    QDomElement properties = app->m_document.createElement(QStringLiteral("prjProperties"));
    root.appendChild(properties);
    root.appendChild(app->m_document.createElement(QStringLiteral("files")));
    QDomElement configuration = app->m_document.createElement(QStringLiteral("configuration"));
    root.appendChild(configuration);

    app->m_configManager = new ConfigManager(workbench.resource(), configuration);
    app->m_configManager->setHost(app->m_configHost.get());
    app->m_configManager->setPrompts(&prompts);
    app->m_configManager->newFromCatalogue(modelName);
    ProgrammingMainWindow *programming = mainWindow ? mainWindow->programmingWindow() : nullptr;
    // A plc.xml that cannot be written now is reported by the first save.
    app->m_projectManager = ProjectManager::createProject(app->m_projectFilePath,
        programming ? programming->getProjectTreeWidget() : nullptr, programming ? programming->getMdiArea() : nullptr,
        programming ? programming->getToolButtonManager() : nullptr, properties, nullptr,
        owner ? owner->getPouInterfaceStore() : nullptr, &prompts, bodies);
    app->m_pages->attach(app->m_configManager->hasLcd());
    app->m_branches->syncIoMappings();
    if (app->m_configManager->hasLcd())
        app->createDisplay();
    return app;
}

ProgramCompiler *AppManager::getProgramCompiler()
{
    if (!m_compiler)
        m_compiler = new ProgramCompiler(projectFolder(), getDeviceTypeName(),
                                         m_workbench.getOutputWidget(), this,
                                         &m_workbench.resource());
    return m_compiler;
}

Montior *AppManager::getMonitor() const { return m_pages ? m_pages->monitor() : nullptr; }

BuildAndRunManager *AppManager::buildAndRunManager() const { return m_pages ? m_pages->buildAndRunManager() : nullptr; }

void AppManager::createDisplay() { openDisplay(false, QString()); }

void AppManager::loadDisplay(const QString &password) { openDisplay(true, password); }

// New or read from display.xml, a project's display gets the same from the project.
void AppManager::openDisplay(bool fromFile, const QString &password)
{
    delete m_displayManager;
    DisplayMainWindow *window = m_mainWindow ? m_mainWindow->displayWindow() : nullptr;
    DisplayTreeWidget *tree = window ? window->displayTree() : nullptr;
    MyMdiArea *area = window ? window->mdiArea() : nullptr;
    QTableView *properties = window ? window->propertyTableView() : nullptr;
    m_displayManager = fromFile ? DisplayManager::load(projectFolder() + QStringLiteral("/display.xml"), password,
                                                       prompts(), tree, area, properties)
                                : DisplayManager::newDisplay(tree, area, properties);
    if (m_displayManager) {
        m_displayManager->setProjectContext(this);
        m_displayManager->setPrompts(&prompts());
        m_displayManager->setCompiledVariables(m_compiledVariables.get());
        m_displayManager->setVariableAssistant(m_variableAssistant.get());
    }
    if (window)
        window->setDisplayManager(m_displayManager);
}

void AppManager::setPassword(const QString &password)
{
    m_password = password;
    if (m_projectManager)
        m_projectManager->setPassword(password);
}

void AppManager::setSavingForBuild(bool on)
{
    m_savingForBuild = on;
    if (m_projectManager)
        m_projectManager->setSavingForBuild(on);
}

bool AppManager::stageSideFiles(FileWriteBatch &batch, const QString &folder)
{
    if (m_displayManager && !m_displayManager->stage(batch, folder + QStringLiteral("/display.xml"), m_password))
        return fail(batch.errorString());
    QString error;
    if (m_watchManager
        && !m_watchManager->keepBeforeWrite(batch, folder + QStringLiteral("/watch.xml"), &m_prompts, &error))
        return fail(error);
    if (m_watchManager
        && !addProtectedFile(batch, folder + QStringLiteral("/watch.xml"), m_watchManager->toXml(), m_password))
        return fail(batch.errorString());
    return true;
}

bool AppManager::stageBuildFolders(FileWriteBatch &batch)
{
    // An image the controller would not take whole is not written: the build then stops on the message.
    QString imageError;
    const QByteArray image = m_configManager->buildFiles()->buildIoConfigImage(&imageError);
    if (!imageError.isEmpty())
        compileWarningLists.addModbusWarning(QStringLiteral("error: config.bin: ") + imageError);
    // The tables are made once: both folders get the same bytes.
    QByteArray tcp;
    {
        QDataStream stream(&tcp, QIODevice::WriteOnly);
        m_configManager->buildFiles()->writeModbusTcpTable(stream);
    }
    const QList<QPair<QString, QByteArray>> rtu = m_configManager->buildFiles()->rtuTables();
    for (const char *name : {"/build", "/buildx86"}) {
        const QString folder = projectFolder() + QLatin1String(name);
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("Cannot create %1").arg(folder));
        // A table that was not written must not pass for a finished save.
        if (!batch.add(folder + QStringLiteral("/modbusTcp.bin"), tcp)
            || !ConfigBuildFiles::stageRtuTables(batch, folder, rtu))
            return fail(batch.errorString());
        const QString imagePath = folder + QStringLiteral("/config.bin");
        if (imageError.isEmpty())
            batch.add(imagePath, image);
        else
            batch.remove(imagePath);
        if (batch.failed())
            return fail(batch.errorString());
    }
    return true;
}

void AppManager::saveConfiguration()
{
    m_preparedXml.clear();
    if (m_configManager)
        m_configManager->save(&m_preparedXml);
}

bool AppManager::stageDocument(FileWriteBatch &batch, const QString &path)
{
    QString error;
    if (!m_projectFileRead.keepBeforeWrite(batch, path, &m_prompts, &error))
        return fail(error);
    XmlTextWriter writer(m_document, 1);
    QByteArray bytes;
    if (writer.writeDocument(m_document, &m_preparedXml)) {
        bytes = writer.toUtf8();
    } else {
        // Nodes of other kinds: the DOM's own writer, with the prepared lists put in as nodes.
        m_preparedXml.fillDocument();
        m_preparedXml.clear();
        bytes = xmlDocumentBytes(m_document);
    }
    if (!addProtectedFile(batch, path, bytes, m_password))
        return fail(batch.errorString());
    return true;
}

bool AppManager::commitSave(FileWriteBatch &batch)
{
    if (!batch.commit())
        return fail(batch.errorString());
    return true;
}

bool AppManager::saveProject()
{
    m_lastError.clear();
    if (m_projectFilePath.startsWith(templateFolder(m_workbench.resource().programDir()))) {
        const SaveTemplateDialog::Choice choice = SaveTemplateDialog::ask(m_prompts);
        if (choice == SaveTemplateDialog::Cancelled)
            return false;
        if (choice == SaveTemplateDialog::SaveAs && m_projectManager) {
            // Saved only when the copy was written: a cancelled save-as must not let a close go on.
            if (!m_owner)
                return false;
            m_owner->saveProjectAs();
            return m_owner->isSaveAsDone();
        }
    }
    m_branches->syncIoMappings();
    saveConfiguration();
    return saveInPlace();
}

bool AppManager::saveProjectTo(const QString &newProjectFilePath)
{
    m_lastError.clear();
    const QFileInfo info(newProjectFilePath);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("Cannot create %1").arg(info.absolutePath()));
    m_branches->syncIoMappings();
    // Nothing lands in the new folder unless every file of the project was written.
    FileWriteBatch batch(info.absolutePath());
    if (m_projectManager && !m_projectManager->stageProject(batch, info.absoluteFilePath()))
        return fail(batch.errorString());
    saveConfiguration();
    return stageSideFiles(batch, info.absolutePath()) && stageDocument(batch, info.absoluteFilePath())
           && commitSave(batch);
}

QStringList AppManager::lossOnSwitch(const QString &modelName)
{
    if (!m_configManager)
        return {};
    const ModelSwitchLoss loss = m_configManager->lossOnSwitch(modelName);
    QStringList lines;
    for (const QString &device : loss.devices)
        lines << tr("Modbus device %1 is deleted").arg(device);
    for (const QString &module : loss.modules)
        lines << tr("Expansion module %1 is deleted").arg(module);
    if (loss.variables.isEmpty() || !m_projectManager || !m_projectManager->project())
        return lines;
    // The bodies as the save of the switch writes them, edits not yet saved included.
    Project *project = m_projectManager->project();
    project->save();
    // Names are the same in any case.
    const QSet<QString> used = project->namesInBodies();
    for (const QString &variable : loss.variables)
        if (used.contains(variable.toLower()))
            lines << tr("%1 is left unbound: %2 has no such channel").arg(variable, modelName);
    return lines;
}

bool AppManager::saveProjectWithTarget(const QString &modelName)
{
    m_lastError.clear();
    if (m_configManager) {
        // The new model's catalogue replaces the parameters and channels the page shows.
        m_pages->detachCommissioningPage();
        m_configManager->readCatalogue(modelName);
        m_pages->attachCommissioningPage();
        m_branches->syncIoMappings();
        saveConfiguration();
    }
    return saveInPlace();
}

// Project file, side files and build folders where the project already lives.
bool AppManager::saveInPlace()
{
    // The program part declares the field and diagnosis variables as the configuration has them now.
    m_branches->syncFieldDevices();
    m_branches->syncModbusDevices();
    FileWriteBatch batch(projectFolder());
    if (m_projectManager && !m_projectManager->stageProject(batch))
        return fail(batch.errorString());
    if (!stageSideFiles(batch, projectFolder()))
        return false;
    if (m_configManager && !stageBuildFolders(batch))
        return false;
    // The project file is renamed last: the document names the files beside it.
    return stageDocument(batch, m_projectFilePath) && commitSave(batch);
}

bool AppManager::isSavedAsIs()
{
    // A template is never saved in place; with a password every save writes anew.
    if (m_projectFilePath.startsWith(templateFolder(m_workbench.resource().programDir())) || !m_password.isEmpty())
        return false;
    const QString lastError = m_lastError;
    // As a save prepares the project; the build folders follow from the document.
    m_branches->syncIoMappings();
    saveConfiguration();
    m_branches->syncFieldDevices();
    m_branches->syncModbusDevices();
    FileWriteBatch batch(projectFolder(), FileWriteBatch::Compare);
    const bool compared = (!m_projectManager || m_projectManager->stageProject(batch))
                          && stageSideFiles(batch, projectFolder()) && stageDocument(batch, m_projectFilePath)
                          && batch.commit();
    m_lastError = lastError;
    return compared && !batch.differs();
}

void AppManager::encryptBuildSources(const QString &folder)
{
    if (m_password.trimmed().isEmpty())
        return;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("c") || suffix == QLatin1String("h") || suffix == QLatin1String("st")
            || suffix == QLatin1String("lst")) {
            QString error;
            if (!encryptFileInPlace(path, m_password, &error))
                m_prompts.warning(nullptr, QStringLiteral("warning!"), error);
        }
    }
}

void AppManager::encryptBuildFolders()
{
    encryptBuildSources(projectFolder() + QStringLiteral("/build"));
    encryptBuildSources(projectFolder() + QStringLiteral("/buildx86"));
}

void AppManager::finishBuildSave()
{
    setSavingForBuild(false);
    if (m_projectManager)
        m_projectManager->protectBuildProgram();
    encryptBuildFolders();
}

QMap<QString, QString> AppManager::getConfigurationMap() const
{
    return m_configManager ? m_configManager->fields()->variableMap() : QMap<QString, QString>();
}

QString AppManager::getDeviceTypeName() const { return m_configManager ? m_configManager->deviceTypeName() : QString(); }

int AppManager::getModbusDataSize() const { return m_configManager ? m_configManager->buildFiles()->dataSize() : 0; }

void AppManager::renameVariableReferences(const QString &oldName, const QString &newName)
{
    if (m_projectManager)
        m_projectManager->syncRenamedVariable(oldName, newName);
}

void AppManager::addExtensionModules(const QStringList &modules)
{
    if (m_configManager)
        m_configManager->addExtendModules(modules);
    m_branches->syncExtendModules();
}

QStringList AppManager::globalListNames()
{
    return {QStringLiteral("IoMapping"), QStringLiteral("Global_vars"), QStringLiteral("Modbus Diagnosis"),
            QStringLiteral("EXpansion Module Status"), QStringLiteral("Field")};
}

QMap<QString, QString> AppManager::getGlobalVariables(const QStringList &types, const QStringList &lists)
{
    // The branches follow the configuration already (after loading and at every change); the
    // IO-mapping branch is refreshed here, its generated names depending on the other globals.
    if (!m_projectManager)
        return {};
    if (lists.contains(QStringLiteral("IoMapping")))
        m_branches->syncIoMappings();
    const QStringList branchNames = globalListNames();
    QList<int> codes;
    for (const QString &list : lists)
        if (branchNames.contains(list))
            codes << branchNames.indexOf(list) + 1;
    QMap<QString, QString> result;
    const QMultiMap<QString, QString> found = m_projectManager->globalVariablesOfTypes(codes, types);
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        result.insert(it.key(), it.value());
    return result;
}
