// The deduction dialog at the counter with the database gone: the operator
// reads the card, presses 扣款(O), answers every message and presses 扣款(O)
// again for as long as the dialog stays. Real windows on a private X server,
// real message boxes, a real PostgreSQL server stopped and started again.
// However the operator goes on, the card pays the charge once and the
// database gets one row per purse written, once.
#include "drills/DeductionDrillFixture.h"

#include "deduction/AmountText.h"
#include "deduction/DeductionTexts.h"
#include "gui/DeductionDialog.h"
#include "support/ModalWatcher.h"
#include "support/RecordingCardEventSink.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kavindo;
using namespace kavindo::test;

namespace {

// A charge, the card it is made from, and what the card and the database
// show once the database is back.
struct Charge {
    const char* name;
    const char* amount;
    std::int32_t subsidy;
    std::int32_t account;
    std::int32_t subsidyAfter;
    std::int32_t accountAfter;
    const char* rows; // "WalletType|OpFare|rows" per line
};

class OperatorDrill : public DeductionDrill, public ::testing::WithParamInterface<Charge> {
protected:
    void TearDown() override
    {
        m_dialog.reset();
        DeductionDrill::TearDown();
    }

    // The dialog as the charging program's button brings it up, with the
    // program's amount, on the workstation's journal and database.
    void bringUpDialog(const char* amount)
    {
        m_dialog = std::make_unique<DeductionDialog>(m_events, m_controller->journal(), m_controller->records(),
                                                     m_controller->settings(), m_bindings, m_readerOpened);
        m_dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
        m_dialog->amountBox()->setText(QString::fromUtf8(amount));
    }

    // A press of the button with this caption, by the mouse; returns once the
    // press and every message box it opened are done with.
    void press(const char* caption)
    {
        for (QPushButton* button : m_dialog->findChildren<QPushButton*>())
            if (button->text() == QString::fromUtf8(caption)) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        FAIL() << "no button " << caption;
    }

    ButtonBindings m_bindings{};
    RecordingCardEventSink m_events;
    std::shared_ptr<std::atomic<bool>> m_readerOpened = std::make_shared<std::atomic<bool>>(true);
    std::unique_ptr<DeductionDialog> m_dialog;
    std::vector<std::string> m_shown;
    ModalWatcher m_operator{m_shown};
};

TEST_P(OperatorDrill, DatabaseStoppedAtTheDeductionChargesTheCardOnce)
{
    const Charge& charge = GetParam();
    trelmo::SimCard card = Card();
    card.subsidy = charge.subsidy;
    card.account = charge.account;
    trelmo::SaveCard(m_stateDir.path(), card);
    startWorkstation();
    bringUpDialog(charge.amount);
    press("读卡(&R)");
    // amount, balance, name, number: in the order the dialog lays them out
    ASSERT_EQ(m_dialog->findChildren<QLineEdit*>().at(1)->text().toStdString(),
              CentsToYuanText(std::int64_t{charge.subsidy} + charge.account));
    stopServer();

    // An operator who is told nothing went wrong stops; one who sees an
    // error tries again, up to three times.
    for (int presses = 0; presses < 3 && m_dialog->isVisible(); ++presses)
        press("扣款(&O)");
    EXPECT_FALSE(m_dialog->isVisible()) << "the card was debited: the dialog is done";
    EXPECT_EQ(m_events.count(CardEvent::CARD_EVT_RELEASE), 1) << "the reader thread has the reader back";
    EXPECT_EQ(m_shown, (std::vector<std::string>{"message Kavindo|" + std::string(kMsgDeductedRecordWaiting) +
                                                 "|information"}));
    EXPECT_EQ(cardOnReader().subsidy, charge.subsidyAfter);
    EXPECT_EQ(cardOnReader().account, charge.accountAfter);

    startServer();
    ASSERT_TRUE(waitUntilNothingWaits());
    EXPECT_EQ(rows(), charge.rows);
    EXPECT_EQ(cardOnReader().subsidy, charge.subsidyAfter);
    EXPECT_EQ(cardOnReader().account, charge.accountAfter);
}

INSTANTIATE_TEST_SUITE_P(Charge, OperatorDrill,
                         ::testing::Values(Charge{"FromTheAccount", "5.00", 0, 1000, 0, 500, "0|500|1"},
                                           Charge{"SplitOverBothPurses", "12.00", 300, 1000, 0, 100,
                                                  "1|300|1\n0|900|1"}),
                         [](const ::testing::TestParamInfo<Charge>& info) { return std::string(info.param.name); });

} // namespace
