#include <gtest/gtest.h>

#include <QApplication>

// The table tests need a GUI application; they run offscreen.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
