#include "deduction/CGetPassHook.h"
#include "deduction/HookNotification.h"
#include "tarvik/ChargeProgram.h"

#include <vector>

namespace kavindo::test {
namespace {

// Receives the monitor's notifications as the deduction dialog does.
class NotificationLog : public QObject {
public:
    std::vector<HookNotification> received;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != HookNotifyEvent::eventType())
            return QObject::event(event);
        received.push_back(static_cast<HookNotifyEvent*>(event)->notification());
        return true;
    }
};

// The monitor library loaded as the program loads it, watching the tests'
// charging program on a private X server with its own session bus.
class TarvikTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_hook.loaded()) << m_hook.loadError();
        m_hook.SetTarget(m_bindings);
        ASSERT_TRUE(m_program.waitUntilShown()) << "the charging program did not show its buttons";
        ASSERT_EQ(m_hook.StartHook(&m_log), 1);
        m_hook.ContinueHook();
    }
    void TearDown() override { m_hook.StopHook(); }

    CGetPassHook m_hook{TARVIK_LIBRARY_PATH};
    ButtonBindings m_bindings = ChargeProgramBindings();
    NotificationLog m_log;
    ChargeProgram m_program{QStringLiteral("12.50")};
};

TEST_F(TarvikTest, BoundButtonReportsItsNumberAndTheAmountBeforeTheProgramClearedIt)
{
    m_program.click(QStringLiteral("查询")); // not bound: reports nothing
    m_program.click(QStringLiteral("收费"));
    ASSERT_TRUE(WaitFor([&] { return !m_log.received.empty(); }));
    EXPECT_EQ(m_program.clicks(), (QStringList{"查询 12.50", "收费 12.50"}));
    ASSERT_EQ(m_log.received.size(), 1u);
    EXPECT_EQ(m_log.received[0].bindingNumber, 10101u);
    EXPECT_EQ(m_log.received[0].amountText, "12.50");
    EXPECT_NE(m_log.received[0].window, 0u);

    // The program emptied its box: the next press reports what it holds then.
    m_program.click(QStringLiteral("退费"));
    ASSERT_TRUE(WaitFor([&] { return m_log.received.size() == 2; }));
    EXPECT_EQ(m_log.received[1].bindingNumber, 10104u);
    EXPECT_EQ(m_log.received[1].amountText, "");
}

TEST_F(TarvikTest, PausedMonitorReportsNothingUntilContinued)
{
    m_hook.PauseHook();
    m_program.click(QStringLiteral("退费"));
    m_hook.ContinueHook();
    m_program.click(QStringLiteral("收费"));
    ASSERT_TRUE(WaitFor([&] { return !m_log.received.empty(); }));
    ASSERT_EQ(m_log.received.size(), 1u);
    EXPECT_EQ(m_log.received[0].bindingNumber, 10101u);
}

TEST(TarvikLibrary, MissingLibraryIsReportedAndSkipsEveryCall)
{
    CGetPassHook hook("/nonexistent/libTarvik.so");
    EXPECT_FALSE(hook.loaded());
    EXPECT_FALSE(hook.loadError().empty());
    ButtonBindings bindings{};
    hook.SetTarget(bindings);
    QObject receiver;
    EXPECT_EQ(hook.StartHook(&receiver), 0);
    hook.PauseHook();
    hook.ContinueHook();
    hook.StopHook();
}

TEST(TarvikLibrary, DesktopWithoutXCannotBeWatched)
{
    CGetPassHook hook(TARVIK_LIBRARY_PATH);
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    QObject receiver;
    EXPECT_EQ(hook.StartHook(&receiver), 0);
    qputenv("DISPLAY", display);
}

} // namespace
} // namespace kavindo::test
