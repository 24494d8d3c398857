#include "gui/DeductionDialog.h"
#include "deduction/DeductionFixture.h"
#include "deduction/DeductionTexts.h"
#include "support/RecordingCardEventSink.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kavindo::test {
namespace {

using Message = RecordingDeductionView::Message;
using Record = RecordingCardEventSink::Record;

// The dialog as the main window creates it, with the bindings of a charging
// program whose first and fourth buttons are bound.
class DeductionDialogTest : public DeductionTest {
protected:
    void SetUp() override
    {
        DeductionTest::SetUp();
        if (IsSkipped())
            return;
        for (std::size_t i = 0; i < m_bindings.size(); ++i)
            m_bindings[i].bindingNumber = kFirstBindingNumber + static_cast<std::uint32_t>(i);
        bind(0, 201, 301);
        bind(3, 204, 304);
        m_bindings[1].buttonId = 202; // a button without its amount box is not bound
        m_settings.UseHook = true;
        m_dialog = std::make_unique<DeductionDialog>(m_events, *m_journal, *m_forwarder, m_settings, m_bindings, m_readerOpened,
                                              nullptr,
                                              [this](QWidget*, std::string_view text, MessageIcon icon) {
                                                  m_shown.emplace_back(text, icon);
                                              });
        m_dialog->AutoDeductOn = true;
    }
    void TearDown() override
    {
        m_dialog.reset();
        DeductionTest::TearDown();
    }

    void bind(std::size_t index, std::uint32_t button, std::uint32_t amount)
    {
        m_bindings[index].buttonId = button;
        m_bindings[index].amountId = amount;
    }

    // The monitor's notification, queued as the monitor queues it, then handled.
    void press(std::uint32_t bindingNumber, std::optional<std::string> amount = "12.50")
    {
        QCoreApplication::postEvent(m_dialog.get(),
                                    new HookNotifyEvent({bindingNumber, 0x3A00007, std::move(amount)}));
        QCoreApplication::processEvents();
    }

    void typeAmount(const QString& text) { m_dialog->amountBox()->setText(text); }
    void click(const QString& caption)
    {
        for (QPushButton* button : m_dialog->findChildren<QPushButton*>())
            if (button->text() == caption) {
                button->click();
                return;
            }
        FAIL() << "no button " << caption.toStdString();
    }
    QString field(int index) const
    {
        // amount, balance, name, number: in the order the dialog lays them out
        return m_dialog->findChildren<QLineEdit*>().at(index)->text();
    }

    std::vector<CardEvent> events() const
    {
        std::vector<CardEvent> codes;
        for (const Record& record : m_events.records())
            codes.push_back(record.event);
        return codes;
    }

    ButtonBindings m_bindings{};
    RecordingCardEventSink m_events;
    std::vector<Message> m_shown;
    std::shared_ptr<std::atomic<bool>> m_readerOpened = std::make_shared<std::atomic<bool>>(true);
    std::unique_ptr<DeductionDialog> m_dialog;
};

TEST_P(DeductionDialogTest, IsAHiddenTopmostDialogWithItsControls)
{
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("自动扣款"));
    EXPECT_TRUE(m_dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(m_dialog->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(m_dialog->size(), QSize(351, 182));
    QStringList captions;
    for (QPushButton* button : m_dialog->findChildren<QPushButton*>())
        captions << button->text();
    EXPECT_EQ(captions, (QStringList{"读卡(&R)", "扣款(&O)", "关闭(&C)"}));
    QStringList labels;
    for (QLabel* label : m_dialog->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_EQ(labels.mid(0, 4), (QStringList{"扣款金额：", "卡余额：", "姓名：", "号码："}));
    const QList<QLineEdit*> fields = m_dialog->findChildren<QLineEdit*>();
    ASSERT_EQ(fields.size(), 4);
    EXPECT_TRUE(fields[0]->isEnabled()) << "the amount can be corrected";
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(fields[i]->isEnabled());
}

TEST_P(DeductionDialogTest, BoundButtonPopsTheDialogUpWithTheAmountAndHoldsTheReader)
{
    place(Card());
    ASSERT_EQ(m_dialog->deduction().ReadCard(), 1); // values of an earlier card
    press(10101);
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(field(0), QStringLiteral("12.50"));
    EXPECT_EQ(field(1), QString()) << "balance";
    EXPECT_EQ(field(2), QString()) << "name";
    EXPECT_EQ(field(3), QString()) << "number";
    EXPECT_EQ(m_dialog->HookedWindow, 0x3A00007u);
    // Posted first, then sent, before the dialog shows itself.
    const std::vector<Record> records = m_events.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].event, CardEvent::CARD_EVT_HOLD);
    EXPECT_TRUE(records[0].posted);
    EXPECT_EQ(records[1].event, CardEvent::CARD_EVT_HOLD);
    EXPECT_FALSE(records[1].posted);

    // Deducting before reading the card anew is refused.
    click("扣款(&O)");
    EXPECT_EQ(m_shown, (std::vector<Message>{{std::string(kMsgCardStateWrong), MessageIcon::Warning}}));
    EXPECT_TRUE(m_dialog->isVisible());
}

struct IgnoredPress {
    const char* name;
    bool useHook;
    std::uint32_t bindingNumber;
};

const IgnoredPress kIgnoredPresses[] = {
    {"UnboundRecord", true, 10102},     {"RecordWithoutIdentifiers", true, 10103},
    {"UnboundFifth", true, 10105},      {"RealKeyCode", true, 65},
    {"MonitorNotInUse", false, 10101},
};

TEST_P(DeductionDialogTest, OnlyBoundButtonsOfAMonitorInUseOpenTheDialog)
{
    for (const IgnoredPress& p : kIgnoredPresses) {
        SCOPED_TRACE(p.name);
        m_settings.UseHook = p.useHook;
        press(p.bindingNumber);
        EXPECT_FALSE(m_dialog->isVisible());
        EXPECT_TRUE(m_events.records().empty());
    }
    m_settings.UseHook = true;
    press(10104, "3");
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(field(0), QStringLiteral("3"));
}

TEST_P(DeductionDialogTest, PressWhileAutomaticDeductionIsOffHidesAndReleases)
{
    press(10101);
    ASSERT_TRUE(m_dialog->isVisible());
    m_dialog->AutoDeductOn = false;
    press(10104);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(events().back(), CardEvent::CARD_EVT_RELEASE);
}

TEST_P(DeductionDialogTest, AmountBoxNotFoundKeepsTheAmount)
{
    press(10101, "7");
    press(10101, std::nullopt);
    EXPECT_EQ(field(0), QStringLiteral("7"));
}

TEST_P(DeductionDialogTest, EscapeAndCloseHideAndRelease)
{
    press(10101);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(m_dialog.get(), &escape);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(events().back(), CardEvent::CARD_EVT_RELEASE);

    press(10101);
    click("关闭(&C)");
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_events.count(CardEvent::CARD_EVT_RELEASE), 2);
    EXPECT_TRUE(m_shown.empty());
}

TEST_P(DeductionDialogTest, ReadBeforeTheReaderIsOpenWarns)
{
    *m_readerOpened = false;
    place(Card());
    press(10101);
    click("读卡(&R)");
    EXPECT_EQ(m_shown, (std::vector<Message>{{std::string(kMsgReaderNotOpen), MessageIcon::Warning}}));
    EXPECT_EQ(field(2), QString());
}

TEST_P(DeductionDialogTest, ReadDeductAndCloseFromAChargeProgramsNegativeAmount)
{
    place(Card());
    press(10101, "-8.00");
    trelmo::ClearCalls(m_stateDir.path());
    click("读卡(&R)");
    EXPECT_EQ(field(1), QStringLiteral("13.00"));
    EXPECT_EQ(field(2), QStringLiteral("张三"));
    EXPECT_EQ(field(3), QStringLiteral("S2024001"));
    EXPECT_NE(trelmo::ReadCalls(m_stateDir.path()).find("RWD_Beep 300"), std::string::npos);
    EXPECT_TRUE(m_shown.empty());

    click("扣款(&O)");
    EXPECT_EQ(m_shown, (std::vector<Message>{{std::string(kMsgDeducted), MessageIcon::Information}}));
    EXPECT_EQ(cardOnReader().account, 200);
    EXPECT_EQ(records(), (std::vector<StoredRecord>{{0, 200, 800, 5}}));
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(events().back(), CardEvent::CARD_EVT_RELEASE);
}

TEST_P(DeductionDialogTest, CorrectedAmountSurvivesTheReadAndBadAmountsAreRefused)
{
    place(Card());
    press(10101, "12.50");
    typeAmount("2");
    click("读卡(&R)");
    EXPECT_EQ(field(0), QStringLiteral("2"));

    for (const char* bad : {"1.234", "1,5", "01.5", ""}) {
        SCOPED_TRACE(bad);
        m_shown.clear();
        typeAmount(QString::fromUtf8(bad));
        click("扣款(&O)");
        EXPECT_EQ(m_shown, (std::vector<Message>{{std::string(kMsgBadAmount), MessageIcon::Error}}));
        EXPECT_TRUE(m_dialog->isVisible());
    }
    // A refused deduction leaves the dialog as it was: the operator corrects and retries.
    m_shown.clear();
    typeAmount("2");
    click("扣款(&O)");
    EXPECT_EQ(m_shown, (std::vector<Message>{{std::string(kMsgDeducted), MessageIcon::Information}}));
    EXPECT_EQ(cardOnReader().subsidy, 100);
}

// The record of a debit cannot be stored at once: the debit is done all the
// same. The dialog goes as after any deduction, with the reader released, and
// says so without an error; the record waits in the journal.
TEST_P(DeductionDialogTest, DebitWhoseRecordWaitsClosesTheDialogAsADeduction)
{
    m_database->exec(QStringLiteral("ALTER TABLE Rec_Cust_Acc RENAME TO Rec_Cust_Acc_Away"));
    place(Card());
    press(10101, "5.00");
    click("读卡(&R)");
    click("扣款(&O)");
    EXPECT_EQ(m_shown, (std::vector<Message>{{std::string(kMsgDeductedRecordWaiting), MessageIcon::Information}}));
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_events.count(CardEvent::CARD_EVT_RELEASE), 1);
    EXPECT_EQ(cardOnReader().account, 500);
    EXPECT_EQ(m_journal->waitingCount(), 1u);

    m_database->exec(QStringLiteral("ALTER TABLE Rec_Cust_Acc_Away RENAME TO Rec_Cust_Acc"));
    EXPECT_EQ(m_forwarder->forwardWaiting(), 1u);
    EXPECT_EQ(records(), (std::vector<StoredRecord>{{0, 500, 500, 5}}));
}

// A split paid in part stays open with the rest in the amount box.
TEST_P(DeductionDialogTest, SplitPaidInPartShowsTheRestAsTheAmount)
{
    trelmo::SimCard card = Card();
    card.account = 800;
    place(card);
    press(10101, "10.00");
    click("读卡(&R)");
    card.account = 600; // spent elsewhere since the read
    place(card);
    click("扣款(&O)");
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(field(0), QStringLiteral("7.00"));
    EXPECT_EQ(field(1), QStringLiteral("6.00"));
    EXPECT_EQ(m_events.count(CardEvent::CARD_EVT_RELEASE), 0);
}

TEST_P(DeductionDialogTest, FailedDeductionKeepsTheDialogOpen)
{
    place(Card());
    press(10101, "20");
    click("读卡(&R)");
    click("扣款(&O)");
    EXPECT_EQ(m_shown, (std::vector<Message>{{std::string(kMsgNotEnough), MessageIcon::Error}}));
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(field(2), QStringLiteral("张三"));
    EXPECT_EQ(m_events.count(CardEvent::CARD_EVT_RELEASE), 0);
}

// The card taken away with a write reported failed: the dialog stays open and
// refuses a second press; the card read again tells that it was paid, and the
// dialog goes as after any deduction.
TEST_P(DeductionDialogTest, ChargeLeftUnknownByACardTakenAwayClosesOnceTheCardShowsItPaid)
{
    place(Card());
    press(10101, "5.00");
    click("读卡(&R)");
    trelmo::ReaderFaults faults;
    faults.failAfterWrite = "WriteAccountInfo";
    faults.cardTaken = true;
    trelmo::SaveFaults(m_stateDir.path(), faults);
    click("扣款(&O)");
    EXPECT_EQ(m_shown, (std::vector<Message>{{std::string(kMsgWriteOutcomeUnknown), MessageIcon::Warning}}));
    EXPECT_TRUE(m_dialog->isVisible());

    ASSERT_TRUE(trelmo::PlaceTakenCard(m_stateDir.path()));
    m_shown.clear();
    click("扣款(&O)");
    EXPECT_EQ(m_shown, (std::vector<Message>{{std::string(kMsgCardStateWrong), MessageIcon::Warning}}));
    EXPECT_EQ(cardOnReader().account, 500);

    m_shown.clear();
    click("读卡(&R)");
    EXPECT_EQ(m_shown, (std::vector<Message>{{std::string(kMsgDeducted), MessageIcon::Information}}));
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_events.count(CardEvent::CARD_EVT_RELEASE), 1);
    EXPECT_EQ(cardOnReader().account, 500);
    EXPECT_EQ(records(), (std::vector<StoredRecord>{{0, 500, 500, 5}}));
}

INSTANTIATE_TEST_SUITE_P(Engine, DeductionDialogTest, ::testing::Values(Engine::SQLite), EngineParamName);

} // namespace
} // namespace kavindo::test
