#include <gtest/gtest.h>

#include <QGuiApplication>

// The clipboard needs a GUI application; the tests run it offscreen.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
