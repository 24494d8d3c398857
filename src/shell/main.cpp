#include "shell/CscanApp.h"
#include "shell/SettingsReport.h"
#include "shell/WebServiceCheck.h"

#include <cstring>
#include <iostream>

int main(int argc, char* argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--check") == 0) {
        std::cout << kavindo::SettingsReport();
        std::cout << kavindo::WebServiceCheck();
        return 0;
    }
    if (argc > 1) {
        std::cerr << "usage: scan            run the program\n"
                     "       scan --check    print the settings as the program loads them\n";
        return 2;
    }
    return kavindo::CscanApp().run(argc, argv);
}
