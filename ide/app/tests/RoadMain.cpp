// The road test programs run their tests in one assembled application, as
// main() assembles it, with its window shown at the size of a user's screen;
// after each test the IDE must be at rest again (AtRest).
#include "AssembledApp.h"
#include "AtRest.h"

#include "app/ApplicationAssembly.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    const std::unique_ptr<QApplication> app = ApplicationAssembly::makeApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    int code = 0;
    {
        ApplicationAssembly assembly{QStringLiteral(NOXA_DIST_DIR), &road::prompts()};
        road::setAssembly(&assembly);
        assembly.window()->resize(1600, 1000);
        assembly.window()->show();
        QApplication::setActiveWindow(assembly.window());
        rest::AtRestCheck::install(road::assembly, road::leftovers);
        code = RUN_ALL_TESTS();
        road::setAssembly(nullptr);
    }
    return code;
}
