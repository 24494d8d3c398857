#include "program/ProgramEnd.h"
#include "program/ScanApplication.h"
#include "platform/x11/X11ErrorHandlers.h"
#include "app/SettingsReport.h"
#include "app/WebServiceCheck.h"
#include "core/LoadSettings.h"
#include "deduction/DeductionJournal.h"
#include "deduction/JournalReport.h"
#include "lookup/IdentityDatabaseCheck.h"
#include "platform/native/NativeDesktop.h"

#include <QCoreApplication>

#include <cstring>
#include <iostream>

namespace {

constexpr const char* kUsage =
    "usage: scan            run the program\n"
    "       scan --check    print the settings as the program loads them, test the\n"
    "                       identity database and the web service, and say how keys\n"
    "                       would be typed and why the other ways were passed over\n"
    "       scan --journal  list the deduction records that wait for the database\n"
    "       scan --version  print the version\n"
    "       scan --help     print this text\n";

int Check(int argc, char* argv[])
{
    // As in the program proper: Qt SQL and a UTF-8 locale for the ODBC driver manager.
    QCoreApplication app(argc, argv);
    std::cout << kavindo::SettingsReport();
    std::cout << kavindo::WebServiceCheck();
    kavindo::Settings settings;
    kavindo::ButtonBindings bindings{};
    kavindo::LoadSettings(settings, bindings);
    std::cout << kavindo::KeyOutputChoiceReport(kavindo::ChooseNativeKeyOutput(settings.KeyOutput));
    std::cout << kavindo::PopupWayReport(kavindo::ChooseNativePopupWay());
    std::cout << kavindo::IdentityDatabaseCheck() << '\n';
    return kavindo::SettingsFileUnusable() ? 1 : 0;
}

// Reads the journal only: the running program may be writing to it.
int Journal()
{
    const kavindo::JournalReportText report = kavindo::JournalReport(kavindo::DeductionJournal::DefaultPath());
    std::cout << report.text;
    return report.readable ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // Before any thread: no X error may end the process with Xlib's default.
    kavindo::InstallX11ErrorHandlers(kavindo::LogX11Problem);
    if (argc == 2 && std::strcmp(argv[1], "--check") == 0)
        return Check(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--journal") == 0)
        return Journal();
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "scan " KAVINDO_VERSION "\n";
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::cout << kUsage;
        return 0;
    }
    if (argc > 1) {
        std::cerr << kUsage;
        return 2;
    }
    return kavindo::ScanApplication().run(argc, argv);
}
