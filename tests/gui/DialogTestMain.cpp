#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

// The dialog tests need a QApplication; without a display they draw offscreen.
// CTest sets the platform too, this covers a direct run and the test listing.
int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
