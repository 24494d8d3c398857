// A workstation that debits the card on the simulated reader and is killed:
// reads the card, deducts the amount given, its records going through the
// journal of the data folder as in the program, then waits for its end.
#include "core/ButtonBinding.h"
#include "core/LoadSettings.h"
#include "core/Settings.h"
#include "deduction/ConnectionRecordStore.h"
#include "deduction/DeductionJournal.h"
#include "deduction/DeductionView.h"
#include "deduction/JournalForwarder.h"
#include "deduction/PurseDeduction.h"
#include "lookup/IdentityConnection.h"
#include "trelmo.h"
#include "support/RecordingNoticeDisplay.h"

#include <QCoreApplication>

#include <iostream>
#include <unistd.h>

namespace {

class PrintingView : public kavindo::DeductionView {
public:
    void showMessage(std::string_view text, kavindo::MessageIcon) override { std::cout << text << std::endl; }
    void showValues() override {}
    void showAmount() override {}
    void deductionFinished() override {}
};

} // namespace

int main(int argc, char* argv[])
{
    using namespace kavindo;
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    Settings settings;
    ButtonBindings bindings{};
    LoadSettings(settings, bindings);
    test::RecordingNoticeDisplay notices;
    IdentityConnection connection(notices);
    ConnectionRecordStore store(connection);
    DeductionJournal journal(DeductionJournal::DefaultPath());
    JournalForwarder forwarder(journal, store);
    PrintingView view;
    PurseDeduction deduction(view, journal, forwarder, settings);
    if (RWD_Open() != 0 || deduction.ReadCard() != 1)
        return 3;
    deduction.AmountText = argv[1];
    deduction.Deduct();
    std::cout << "deduction ended" << std::endl;
    for (;;)
        ::pause();
}
