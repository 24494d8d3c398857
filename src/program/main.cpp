#include "program/ProgramEnd.h"
#include "program/ScanApplication.h"
#include "platform/x11/X11ErrorHandlers.h"
#include "app/CheckReportJson.h"
#include "app/MonitorBindingCheck.h"
#include "app/SettingsReport.h"
#include "app/WebServiceCheck.h"
#include "app/WorkstationStatus.h"
#include "core/Log.h"
#include "reader/ReaderLibraryCheck.h"
#include "core/LoadSettings.h"
#include "deduction/DeductionJournal.h"
#include "deduction/JournalReport.h"
#include "lookup/IdentityDatabaseCheck.h"
#include "platform/native/NativeDesktop.h"
#include "platform/posix/ShowWindowRequests.h"
#include "platform/posix/SystemJournal.h"

#include <QCoreApplication>

#include <cstring>
#include <iostream>

namespace {

constexpr const char* kUsage =
    "usage: scan            run the program\n"
    "       scan --check    print the settings as the program loads them, test the\n"
    "                       identity database and the web service, and say how keys\n"
    "                       would be typed and why the other ways were passed over\n"
    "       scan --check --json   the same as one JSON object\n"
    "       scan --status   print the running copy's state as JSON; exit status 0 all\n"
    "                       well, 1 something down or records waiting, 2 no running copy\n"
    "       scan --journal  list the deduction records that wait for the database\n"
    "       scan --version  print the version\n"
    "       scan --help     print this text\n";

// The lock and the socket of the running copy are named after it (ScanApplication).
const std::string kName = "Kavindo";
// How long `scan --status` waits for the running copy's answer.
constexpr int kStatusWaitMs = 10000;

int Check(int argc, char* argv[], bool json)
{
    // As in the program proper: Qt SQL and a UTF-8 locale for the ODBC driver manager.
    QCoreApplication app(argc, argv);
    const kavindo::SettingsReportData report = kavindo::ReadSettingsReport();
    kavindo::CheckParts parts;
    parts.webService = kavindo::WebServiceCheck();
    parts.readerLibrary = kavindo::ReaderLibraryCheck();
    kavindo::Settings settings;
    kavindo::ButtonBindings bindings{};
    kavindo::LoadSettings(settings, bindings);
    parts.keyOutput = kavindo::KeyOutputChoiceReport(kavindo::ChooseNativeKeyOutput(settings.KeyOutput));
    parts.windows = kavindo::PopupWayReport(kavindo::ChooseNativePopupWay());
    parts.identityDatabase = kavindo::IdentityDatabaseCheck();
    parts.monitorBindings = kavindo::MonitorBindingCheck();
    const bool unusable = kavindo::SettingsFileUnusable();
    if (json)
        std::cout << kavindo::CheckReportJson(report, parts, unusable);
    else
        std::cout << kavindo::SettingsReportText(report) << parts.webService << parts.readerLibrary << parts.keyOutput
                  << parts.windows << parts.monitorBindings << parts.identityDatabase << '\n';
    return unusable ? 1 : 0;
}

// Asks the running copy; the answer is printed as it came.
int Status()
{
    std::string answer;
    switch (kavindo::ShowWindowRequests::askStatus(kName, answer, kStatusWaitMs)) {
    case kavindo::ShowWindowRequests::StatusOutcome::NoCopy:
        std::cerr << "scan is not running in this session\n";
        return 2;
    case kavindo::ShowWindowRequests::StatusOutcome::NoAnswer:
        std::cerr << "the running scan did not answer\n";
        return 1;
    case kavindo::ShowWindowRequests::StatusOutcome::Answered:
        break;
    }
    std::cout << answer;
    return kavindo::StatusSaysAllWell(answer) ? 0 : 1;
}

// Each log record also goes to the system journal where there is one.
void ForwardLogToJournal()
{
    kavindo::SetLogForwarding([journal = kavindo::SystemJournal("scan", KAVINDO_VERSION)](std::string_view line,
                                                                                       int code) {
        journal.send(line, code);
    });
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
    ForwardLogToJournal();
    if (argc == 2 && std::strcmp(argv[1], "--check") == 0)
        return Check(argc, argv, false);
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0 && std::strcmp(argv[2], "--json") == 0)
        return Check(argc, argv, true);
    if (argc == 2 && std::strcmp(argv[1], "--status") == 0)
        return Status();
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
