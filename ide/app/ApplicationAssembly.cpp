#include "ApplicationAssembly.h"

#include "cfc/CfcBodyManagerFactory.h"
#include "compile/OutputWidget.h"
#include "compile/WorkbenchServices.h"
#include "core/CustomInputDialog.h"
#include "core/DialogPrompts.h"
#include "foundation/DialogPlacement.h"
#include "ladder/LdContactDefineManager.h"
#include "ladder/LdManager.h"
#include "shell/MainProcessControl.h"
#include "shell/MainWindow.h"
#include "shell/ProgrammingMainWindow.h"
#include "modbus/ModbusDeviceDefineManager.h"
#include "ProjectLiveValues.h"
#include "foundation/PublicResource.h"
#include "shell/ShellEditorHost.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>

ApplicationAssembly::ApplicationAssembly(const QString &programDir, UserPrompts *prompts)
    : m_ownPrompts(prompts ? nullptr : std::make_unique<DialogPrompts>()),
      m_prompts(prompts ? prompts : m_ownPrompts.get()),
      m_dialogPlacement(std::make_unique<DialogPlacement>())
{
    qApp->installEventFilter(m_dialogPlacement.get());
    PublicResource::setInstanceSetup(programDir, m_prompts, ModbusDeviceDefineManager::factory());
    // The ladder's contact catalogue lies in the same program folder.
    if (!programDir.isEmpty())
        LdContactDefineManager::setProgramFolder(programDir);
    PublicResource::getInstance();
    m_ladderBodies = std::make_unique<LdBodyManagerFactory>();
    m_ladderBodies->setPrompts(m_prompts);
    m_ladderBodies->setMessageSink([](const QString &line) {
        if (OutputWidget *out = WorkbenchServices::of(PublicResource::getInstance())->getOutputWidget())
            out->myAppendText(line);
    });

    m_window = std::make_unique<MainWindow>(*m_prompts);
    // A window shown after the close (the next file's transfer progress) would make the
    // toolkit ignore its own quit on the last window, so the loop is ended here.
    QObject::connect(m_window.get(), &MainWindow::closedForGood, qApp, &QCoreApplication::quit);
    m_control = std::make_unique<MainProcessControl>();
    m_control->init(m_window.get(), *m_prompts);
    m_liveValues = std::make_unique<ProjectLiveValues>(*m_control);
    m_ladderBodies->setMonitorSource(m_liveValues.get());
    m_ladderBodies->setBlockCatalogue(m_control->getPouInterfaceStore());
    // CFC bodies open in the CFC editor; other bodies go to the ladder factory.
    m_cfcBodies = std::make_unique<CfcBodyManagerFactory>(m_control->getPouInterfaceStore(), m_ladderBodies.get());
    m_editorHost = std::make_unique<ShellEditorHost>(*m_window->programmingWindow(), *m_control);
    m_cfcBodies->setEditorHost(m_editorHost.get());
    m_cfcBodies->setMonitorValues(m_liveValues.get());
    m_cfcBodies->setPrompts(m_prompts);
    m_control->setBodyFactory(m_cfcBodies.get());
    m_window->installFileMenu(m_control->getFileMenu());
    m_window->installSettingsMenu(m_control->getSettingsMenu());
}

ApplicationAssembly::~ApplicationAssembly()
{
    m_control->closeProject();
    // The control outlives the factories.
    m_control->setBodyFactory(nullptr);
    m_cfcBodies.reset();
    m_window.reset();
    m_ladderBodies->setMonitorSource(nullptr);
    m_liveValues.reset();
    m_control->shutdown();
    PublicResource::getInstance()->shutdownThreads();
    // The resource object outlives the application; the widgets it shares (the
    // output, the watch list) cannot, so they go now, with what they serve.
    delete PublicResource::getInstance()->findChild<WorkbenchServices *>(QString(), Qt::FindDirectChildrenOnly);
    m_ladderBodies.reset();
    // Last: the editor host and the ladder bodies used its block catalogue.
    m_editorHost.reset();
    m_control.reset();
    // The one object was made with these prompts and keeps none of them.
    PublicResource::setInstanceSetup(QString(), nullptr, nullptr);
}

BodyManagerFactory *ApplicationAssembly::bodyFactory() const { return m_cfcBodies.get(); }

void ApplicationAssembly::openFromCommandLine(const QString &path)
{
    // The recent list must name the file, cleanly, from any working folder.
    if (!path.isEmpty())
        m_control->openProjectFile(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

std::unique_ptr<QApplication> ApplicationAssembly::makeApplication(int &argc, char **argv)
{
    prepareToolkit();
    auto app = std::make_unique<QApplication>(argc, argv);
    setUpApplication();
    return app;
}

void ApplicationAssembly::leaveOpenGlOut()
{
    // The IDE draws nothing with OpenGL: the window system's GL integration would
    // only load the machine's GL driver (and leave its allocations behind).
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

void ApplicationAssembly::prepareToolkit()
{
    leaveOpenGlOut();
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

void ApplicationAssembly::setUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("Vantrel"));
    QApplication::setFont(QFont(QStringLiteral("Arial"), 9));
}
