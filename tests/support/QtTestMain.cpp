// Test entry point for suites that use Qt SQL: a QCoreApplication as the
// program has one, which also puts the process into a UTF-8 locale. The ODBC
// driver manager converts statement text for ANSI drivers by that locale;
// without it, Chinese text in a statement reaches the driver garbled.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
