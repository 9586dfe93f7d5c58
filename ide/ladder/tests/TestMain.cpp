#include <gtest/gtest.h>

#include <QGuiApplication>

#include "ladder/LdContactDefineManager.h"

// Text measuring needs a GUI application; the tests run it offscreen.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    LdContactDefineManager::setProgramFolder(QStringLiteral(NOXA_DIST_DIR));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
