#include <gtest/gtest.h>

#include <QApplication>

// Views and text items need a widget application; the tests run it offscreen.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
