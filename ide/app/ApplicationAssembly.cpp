#include "ApplicationAssembly.h"

#include "cfc/CfcBodyManagerFactory.h"
#include "compile/OutputWidget.h"
#include "compile/Workbench.h"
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
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>

ApplicationAssembly::ApplicationAssembly(const QString &programDir, UserPrompts *prompts)
    : m_ownPrompts(prompts ? nullptr : std::make_unique<DialogPrompts>()),
      m_prompts(prompts ? prompts : m_ownPrompts.get()),
      m_dialogPlacement(std::make_unique<DialogPlacement>())
{
    qApp->installEventFilter(m_dialogPlacement.get());
    // The ladder's contact catalogue lies in the same program folder.
    if (!programDir.isEmpty())
        LdContactDefineManager::setProgramFolder(programDir);
    m_resource = std::make_unique<PublicResource>(
        programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir, m_prompts,
        ModbusDeviceDefineManager::factory());
    m_workbench = std::make_unique<Workbench>(*m_resource);
    m_ladderBodies = std::make_unique<LdBodyManagerFactory>();
    m_ladderBodies->setPrompts(m_prompts);
    m_ladderBodies->setMessageSink([workbench = m_workbench.get()](const QString &line) {
        if (OutputWidget *out = workbench->getOutputWidget())
            out->myAppendText(line);
    });

    m_window = std::make_unique<MainWindow>(*m_prompts, *m_workbench);
    // A window shown after the close (the next file's transfer progress) would make the
    // toolkit ignore its own quit on the last window, so the loop is ended here.
    QObject::connect(m_window.get(), &MainWindow::closedForGood, qApp, &QCoreApplication::quit);
    m_control = std::make_unique<MainProcessControl>();
    m_control->init(m_window.get(), *m_prompts, *m_workbench);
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
    m_resource->shutdownThreads();
    // The widgets the workbench shares (the output, the watch list) go with what they serve;
    // the worker once its thread has ended.
    m_workbench.reset();
    m_ladderBodies.reset();
    // The editor host and the ladder bodies used the control's block catalogue.
    m_editorHost.reset();
    m_control.reset();
    // Last: everything above read the program folder and catalogues of the resource object.
    m_resource.reset();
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
