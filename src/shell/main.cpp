#include "shell/SettingsReport.h"
#include "validation/IdentityDatabaseCheck.h"

#include <QCoreApplication>

#include <cstring>
#include <iostream>

int main(int argc, char* argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--check") == 0) {
        // As in the program proper: Qt SQL and a UTF-8 locale for the ODBC driver manager.
        QCoreApplication app(argc, argv);
        std::cout << kavindo::SettingsReport();
        std::cout << kavindo::IdentityDatabaseCheck() << '\n';
        return 0;
    }
    std::cerr << "usage: scan --check   (print the settings as the program loads them and test the identity database)\n";
    return 2;
}
