// The deductions of the soak bench (bench/soak.sh): a second workstation beside
// the running scan, debiting the card on its own simulated reader through the
// deduction library and its journal, as the deduction dialog does, against the
// same identity database while that database is stopped and started.
//
// It runs beside scan rather than inside it because scan opens its deduction
// dialog only on a press reported by the charging-software monitor, and scan
// holds the lock on its own journal: this process has a data folder and a
// journal of its own (KAVINDO_DATA_DIR), and its own reader (TRELMO_SIM_DIR).
//
// Each line "deduct" on standard input first sends the records waiting, then
// reads the card and debits 0.01 from it; one line answers it:
//   debited|refused <journal records waiting> <journal bytes>
// At the end of input it sends the records waiting until none is left (up to
// a minute) and prints: "done <debits> <records waiting>".
#include "core/ButtonBinding.h"
#include "core/LoadSettings.h"
#include "core/NoticeDisplay.h"
#include "core/Settings.h"
#include "deduction/ConnectionRecordStore.h"
#include "deduction/DeductionJournal.h"
#include "deduction/DeductionView.h"
#include "deduction/JournalForwarder.h"
#include "deduction/PurseDeduction.h"
#include "lookup/IdentityConnection.h"
#include "trelmo.h"

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <thread>

namespace {

// The operator's messages and notices go nowhere: the answer line says what happened.
class SilentNotices : public kavindo::NoticeDisplay {
public:
    void showTip(std::string_view) override {}
    void hideTip() override {}
};

class SilentView : public kavindo::DeductionView {
public:
    void showMessage(std::string_view, kavindo::MessageIcon) override {}
    void showValues() override {}
    void showAmount() override {}
    void deductionFinished() override {}
};

std::uintmax_t FileSize(const std::filesystem::path& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace kavindo;
    QCoreApplication app(argc, argv);
    Settings settings;
    ButtonBindings bindings{};
    LoadSettings(settings, bindings);
    SilentNotices notices;
    IdentityConnection connection(notices);
    ConnectionRecordStore store(connection);
    DeductionJournal journal(DeductionJournal::DefaultPath());
    JournalForwarder forwarder(journal, store);
    SilentView view;
    PurseDeduction deduction(view, journal, forwarder, settings);
    if (RWD_Open() != 0) {
        std::cerr << "soak-deduction: the simulated reader did not open" << std::endl;
        return 1;
    }
    int debits = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        forwarder.forwardWaiting();
        bool debited = false;
        if (deduction.ReadCard() == 1) {
            deduction.AmountText = "0.01";
            debited = deduction.Deduct() == 1;
        }
        debits += debited ? 1 : 0;
        std::cout << (debited ? "debited " : "refused ") << journal.waitingCount() << ' '
                  << FileSize(journal.path()) << std::endl;
    }
    // The database is up at the end of the run; a connection attempt may
    // still be failing over, hence the retries.
    for (int attempt = 0; attempt < 600 && journal.waitingCount() > 0; ++attempt) {
        if (forwarder.forwardWaiting() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::cout << "done " << debits << ' ' << journal.waitingCount() << std::endl;
    RWD_Close();
    return 0;
}
