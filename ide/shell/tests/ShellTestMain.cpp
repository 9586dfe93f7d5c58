// One application, one resource object on the built program folder and one
// main window for all shell tests; every prompt is answered by the test.
#include "ShellFixture.h"

#include "modbus/ModbusDeviceDefineManager.h"
#include "foundation/PublicResource.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>

MainWindow *ShellEnv::window = nullptr;
QStringList ShellEnv::warnings;
QList<QMessageBox::StandardButton> ShellEnv::answers;
QStringList ShellEnv::questions;
QList<QMessageBox::StandardButtons> ShellEnv::questionButtons;
QStringList ShellEnv::passwords;
ScriptedPrompts *ShellEnv::prompts = nullptr;

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // Each test program its own settings and application data: they run side by side.
    QApplication::setApplicationName(QStringLiteral("VantrelShellTests-") + QFileInfo(QString::fromLocal8Bit(argv[0])).fileName());
    ::testing::InitGoogleTest(&argc, argv);

    auto warn = [](const QString &title, const QString &text) { ShellEnv::warnings << title + QLatin1Char('|') + text; };
    ScriptedPrompts prompts;
    prompts.onWarning = warn;
    prompts.onQuestion = questionAnswers();
    prompts.onInformation = warn;
    prompts.onText = passwordAnswers();
    ShellEnv::prompts = &prompts;
    // With the device-type library, as the program's start-up makes it.
    auto *resource = new PublicResource(QStringLiteral(NOXA_DIST_DIR), &prompts, ModbusDeviceDefineManager::factory());
    setShellResource(resource);

    int code = 0;
    {
        MainWindow window(prompts);
        ShellEnv::window = &window;
        MainProcessControl *control = MainProcessControl::getInstance();
        control->init(&window, prompts);
        window.installFileMenu(control->getFileMenu());
        window.installSettingsMenu(control->getSettingsMenu());
        code = RUN_ALL_TESTS();
        control->closeProject();
        ShellEnv::window = nullptr;
    }
    MainProcessControl::getInstance()->shutdown();
    resource->shutdownThreads(2000);
    setShellResource(nullptr);
    delete resource;
    ShellEnv::prompts = nullptr;
    return code;
}
