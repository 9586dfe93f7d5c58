// The shell's tests run in one application assembled as main() assembles it, on
// the built program folder; every prompt is answered by the test, and after each
// test the IDE must be at rest again (AtRest).
#include "ShellFixture.h"
#include "AtRest.h"

#include "app/ApplicationAssembly.h"

#include <QApplication>
#include <QStandardPaths>

MainWindow *ShellEnv::window = nullptr;
ApplicationAssembly *ShellEnv::assembly = nullptr;
ShownWarnings ShellEnv::warnings;
QList<QMessageBox::StandardButton> ShellEnv::answers;
QStringList ShellEnv::questions;
QList<QMessageBox::StandardButtons> ShellEnv::questionButtons;
QStringList ShellEnv::passwords;
ScriptedPrompts *ShellEnv::prompts = nullptr;

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    const std::unique_ptr<QApplication> app = ApplicationAssembly::makeApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);

    auto warn = [](const QString &title, const QString &text) { ShellEnv::warnings << title + QLatin1Char('|') + text; };
    ScriptedPrompts prompts;
    prompts.onWarning = warn;
    prompts.onQuestion = questionAnswers();
    prompts.onInformation = warn;
    prompts.onNotice = warn;
    prompts.onText = passwordAnswers();
    prompts.onUnscripted = [](const QString &asked) { ADD_FAILURE() << "Nothing answers " << asked.toStdString(); };
    ShellEnv::prompts = &prompts;

    int code = 0;
    {
        ApplicationAssembly assembly{QStringLiteral(NOXA_DIST_DIR), &prompts};
        ShellEnv::assembly = &assembly;
        ShellEnv::window = assembly.window();
        rest::AtRestCheck::install([] { return ShellEnv::assembly; }, shellLeftovers);
        code = RUN_ALL_TESTS();
        ShellEnv::window = nullptr;
        ShellEnv::assembly = nullptr;
    }
    // What the last project's close handed to the event loop, which runs no more.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ShellEnv::prompts = nullptr;
    return code;
}
