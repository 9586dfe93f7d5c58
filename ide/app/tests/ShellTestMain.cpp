// The shell's tests run in one application assembled as main() assembles it, on
// the built program folder; every prompt is answered by the test.
#include "ShellFixture.h"

#include "app/ApplicationAssembly.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>

MainWindow *ShellEnv::window = nullptr;
ApplicationAssembly *ShellEnv::assembly = nullptr;
QStringList ShellEnv::warnings;
QList<QMessageBox::StandardButton> ShellEnv::answers;
QStringList ShellEnv::questions;
QList<QMessageBox::StandardButtons> ShellEnv::questionButtons;
QStringList ShellEnv::passwords;
ScriptedPrompts *ShellEnv::prompts = nullptr;

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    ApplicationAssembly::prepareToolkit();
    QApplication app(argc, argv);
    ApplicationAssembly::setUpApplication();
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

    int code = 0;
    {
        ApplicationAssembly assembly{QStringLiteral(NOXA_DIST_DIR), &prompts};
        ShellEnv::assembly = &assembly;
        ShellEnv::window = assembly.window();
        code = RUN_ALL_TESTS();
        ShellEnv::window = nullptr;
        ShellEnv::assembly = nullptr;
    }
    // What the last project's close handed to the event loop, which runs no more.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ShellEnv::prompts = nullptr;
    return code;
}
