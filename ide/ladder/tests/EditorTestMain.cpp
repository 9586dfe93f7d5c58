#include <gtest/gtest.h>

#include <QApplication>

#include "ladder/LdContactDefineManager.h"

// The editor's widgets need a widget application; the tests run it offscreen.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LdContactDefineManager::setProgramFolder(QStringLiteral(NOXA_DIST_DIR));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
