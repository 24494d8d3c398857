#include "gui/DeductionDialog.h"
#include "app/MonitorLibrary.h"
#include "deduction/DeductionFixture.h"
#include "deduction/DeductionTexts.h"
#include "support/RecordingCardEventSink.h"
#include "libs/tarvik/ChargeProgram.h"

#include <QLineEdit>
#include <QPushButton>

namespace kavindo::test {
namespace {

using Message = RecordingDeductionView::Message;

// From a press in the charging program to a recorded deduction: the monitor
// library, the dialog, the simulated reader and the identity database on SQLite.
class MonitorToDialogTest : public DeductionTest {
protected:
    void SetUp() override
    {
        DeductionTest::SetUp();
        if (IsSkipped())
            return;
        m_settings.UseHook = true;
        m_dialog = std::make_unique<DeductionDialog>(m_events, *m_journal, *m_forwarder, m_settings, m_bindings, m_readerOpened,
                                              nullptr,
                                              [this](QWidget*, std::string_view text, MessageIcon icon) {
                                                  m_shown.emplace_back(text, icon);
                                              });
        ASSERT_TRUE(m_monitor.loaded()) << m_monitor.loadError();
        m_monitor.SetTarget(m_bindings);
        ASSERT_TRUE(m_program.waitUntilShown(m_monitor));
        ASSERT_TRUE(m_monitor.StartHook(m_dialog.get()));
        m_monitor.ContinueHook();
        m_dialog->AutoDeductOn = true;
    }
    void TearDown() override
    {
        m_monitor.StopHook();
        m_dialog.reset();
        DeductionTest::TearDown();
    }

    void clickDialog(const QString& caption)
    {
        for (QPushButton* button : m_dialog->findChildren<QPushButton*>())
            if (button->text() == caption)
                button->click();
    }

    ButtonBindings m_bindings = ChargeProgramBindings();
    RecordingCardEventSink m_events;
    std::vector<Message> m_shown;
    std::shared_ptr<std::atomic<bool>> m_readerOpened = std::make_shared<std::atomic<bool>>(true);
    std::unique_ptr<DeductionDialog> m_dialog;
    MonitorLibrary m_monitor{TARVIK_LIBRARY_PATH};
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
