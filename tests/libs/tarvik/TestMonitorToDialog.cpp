#include "deduction/DeductionTexts.h"
#include "libs/tarvik/ChargeProgram.h"
#include "libs/tarvik/HookedDialogFixture.h"

#include <QLineEdit>
#include <QPushButton>

namespace kavindo::test {
namespace {

using Message = RecordingDeductionView::Message;

// From a press in the charging program to a recorded deduction: the monitor
// library, the dialog, the simulated reader and the identity database on SQLite.
class MonitorToDialogTest : public HookedDialogFixture {
protected:
    void SetUp() override
    {
        HookedDialogFixture::SetUp();
        if (IsSkipped())
            return;
        m_bindings = ChargeProgramBindings();
        openDialog([this](QWidget*, std::string_view text, MessageIcon icon) { m_shown.emplace_back(text, icon); });
        if (HasFatalFailure())
            return;
        m_monitor.SetTarget(m_bindings);
        ASSERT_TRUE(m_program.waitUntilShown(m_monitor));
        startHook();
        if (HasFatalFailure())
            return;
        m_monitor.ContinueHook();
    }

    void clickDialog(const QString& caption)
    {
        for (QPushButton* button : m_dialog->findChildren<QPushButton*>())
            if (button->text() == caption)
                button->click();
    }

    std::vector<Message> m_shown;
    ChargeProgram m_program{QStringLiteral("12.50")};
};

TEST_P(MonitorToDialogTest, ChargeButtonOpensTheDialogAndTheCardIsDebitedAndRecorded)
{
    place(Card());
    m_program.click(QStringLiteral("查询"));
    m_program.click(QStringLiteral("收费"));
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return m_dialog->isVisible(); }));
    EXPECT_EQ(m_events.count(CardEvent::CARD_EVT_HOLD), 2);
    EXPECT_EQ(m_dialog->amountBox()->text(), QStringLiteral("12.50"));

    clickDialog(QStringLiteral("读卡(&R)"));
    clickDialog(QStringLiteral("扣款(&O)"));
    EXPECT_EQ(m_shown, (std::vector<Message>{{std::string(kMsgDeducted), MessageIcon::Information}}));
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_events.records().back().event, CardEvent::CARD_EVT_RELEASE);
    EXPECT_EQ(cardOnReader().account, 50);
    EXPECT_EQ(cardOnReader().subsidy, 0);
    EXPECT_EQ(records(), (std::vector<StoredRecord>{{1, 0, 300, 2}, {0, 50, 950, 5}}));
}

TEST_P(MonitorToDialogTest, WithAutomaticDeductionOffAPressReleasesTheReader)
{
    m_dialog->AutoDeductOn = false;
    m_program.click(QStringLiteral("收费"));
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return m_events.count(CardEvent::CARD_EVT_RELEASE) == 1; }));
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_events.count(CardEvent::CARD_EVT_HOLD), 0);
}

INSTANTIATE_TEST_SUITE_P(Engine, MonitorToDialogTest, ::testing::Values(Engine::SQLite), EngineParamName);

} // namespace
} // namespace kavindo::test
