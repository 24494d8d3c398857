#include "app/MonitorLibrary.h"
#include "app/HookNotification.h"
#include "libs/tarvik/ChargeProgram.h"

#include <csignal>
#include <filesystem>
#include <fstream>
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
    explicit TarvikTest(const QStringList& options = {}) : m_program(QStringLiteral("12.50"), options) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_hook.loaded()) << m_hook.loadError();
        m_hook.SetTarget(m_bindings);
        ASSERT_TRUE(m_program.waitUntilShown(m_hook)) << "the charging program did not show its buttons";
        ASSERT_TRUE(m_hook.StartHook(&m_log));
        m_hook.ContinueHook();
    }
    void TearDown() override { m_hook.StopHook(); }

    MonitorLibrary m_hook{TARVIK_LIBRARY_PATH};
    ButtonBindings m_bindings = ChargeProgramBindings();
    NotificationLog m_log;
    ChargeProgram m_program;
};

TEST_F(TarvikTest, BoundButtonReportsItsNumberAndTheAmountBeforeTheProgramClearedIt)
{
    m_program.click(QStringLiteral("查询")); // not bound: reports nothing
    m_program.click(QStringLiteral("收费"));
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return !m_log.received.empty(); }));
    EXPECT_EQ(m_program.clicks(), (QStringList{"查询 12.50", "收费 12.50"}));
    ASSERT_EQ(m_log.received.size(), 1u);
    EXPECT_EQ(m_log.received[0].bindingNumber, 10101u);
    EXPECT_EQ(m_log.received[0].amountText, "12.50");
    EXPECT_NE(m_log.received[0].window, 0u);

    // The program emptied its box: the next press reports what it holds then.
    m_program.click(QStringLiteral("退费"));
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return m_log.received.size() == 2; }));
    EXPECT_EQ(m_log.received[1].bindingNumber, 10104u);
    EXPECT_EQ(m_log.received[1].amountText, "");
}

TEST_F(TarvikTest, SpaceOnTheFocusedBoundButtonReportsLikeAClick)
{
    m_program.pressKeyAfterTabs(3, QStringLiteral("space")); // "查询", not bound
    m_program.pressKeyAfterTabs(1, QStringLiteral("space")); // "收费"
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return !m_log.received.empty(); }));
    EXPECT_EQ(m_program.clicks(), (QStringList{"查询 12.50", "收费 12.50"}));
    ASSERT_EQ(m_log.received.size(), 1u);
    EXPECT_EQ(m_log.received[0].bindingNumber, 10101u);
    EXPECT_EQ(m_log.received[0].amountText, "12.50");
}

TEST_F(TarvikTest, PausedMonitorReportsNothingUntilContinued)
{
    m_hook.PauseHook();
    m_program.click(QStringLiteral("退费"));
    m_hook.ContinueHook();
    m_program.click(QStringLiteral("收费"));
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return !m_log.received.empty(); }));
    ASSERT_EQ(m_log.received.size(), 1u);
    EXPECT_EQ(m_log.received[0].bindingNumber, 10101u);
}

// The monitor process started by the library, among the children of this process.
pid_t MonitorProcess()
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        for (pid_t pid = 0; children >> pid;) {
            std::ifstream name("/proc/" + std::to_string(pid) + "/comm");
            std::string comm;
            if (std::getline(name, comm) && comm == "tarvik-monitor")
                return pid;
        }
    }
    return 0;
}

TEST_F(TarvikTest, MonitorProcessThatDiesIsReplacedAndThisProcessGoesOn)
{
    const pid_t monitor = MonitorProcess();
    ASSERT_GT(monitor, 0);
    ASSERT_EQ(kill(monitor, SIGKILL), 0);
    // The next one answers the picker once it has started.
    ASSERT_TRUE(EventuallyHandlingEvents([&] {
        PickedControl control;
        std::string reason;
        const QPoint at = m_program.centre(QStringLiteral("收费"));
        return MonitorProcess() != monitor && m_hook.PickControl(at.x(), at.y(), control, reason);
    }));
    m_program.click(QStringLiteral("收费"));
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return !m_log.received.empty(); }));
    EXPECT_EQ(m_log.received[0].bindingNumber, 10101u);
    EXPECT_EQ(m_log.received[0].amountText, "12.50");
}

struct PickCase {
    const char* control;
    std::uint32_t id;
    const char* text;
    const char* path;
    const char* role;
};

TEST_F(TarvikTest, PickDescribesTheControlUnderThePoint)
{
    const PickCase cases[] = {
        {"退费", 3, "退费", "2", "push button"},
        {ChargeProgram::kAmountBox, 1, "12.50", "0", "text"},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.control);
        const QPoint at = m_program.centre(QString::fromUtf8(c.control));
        PickedControl control;
        std::string reason;
        ASSERT_TRUE(m_hook.PickControl(at.x(), at.y(), control, reason)) << reason;
        EXPECT_EQ(control.id, c.id);
        EXPECT_EQ(control.text, c.text);
        EXPECT_EQ(control.locator, (ControlLocator{"charge-toy", "收费程序", c.path, c.role}));
    }
}

TEST_F(TarvikTest, PickWhereNoProgramIsSaysWhy)
{
    PickedControl control;
    std::string reason;
    EXPECT_FALSE(m_hook.PickControl(1000, 700, control, reason)); // the bare root window
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(control.id, 0u);
}

// The amount box in a group box of its own: the button's siblings do not hold
// it, its locator finds it.
class TarvikLocatorTest : public TarvikTest {
protected:
    TarvikLocatorTest() : TarvikTest(QStringList{QStringLiteral("nested")}) {}

    BindingLocator picked(const QString& button)
    {
        BindingLocator locator;
        PickedControl control;
        std::string reason;
        for (const auto& [name, into] : {std::pair{button, &locator.button},
                                         std::pair{QString::fromUtf8(ChargeProgram::kAmountBox), &locator.amount}}) {
            const QPoint at = m_program.centre(name);
            EXPECT_TRUE(m_hook.PickControl(at.x(), at.y(), control, reason)) << reason;
            *into = control.locator;
        }
        return locator;
    }
};

TEST_F(TarvikLocatorTest, AmountBoxIsFoundByItsLocatorAndNotWithout)
{
    m_program.click(QStringLiteral("退费"));
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return !m_log.received.empty(); }));
    EXPECT_EQ(m_log.received[0].amountText, std::nullopt);

    BindingLocators locators{};
    locators[3] = picked(QStringLiteral("退费"));
    m_hook.SetLocators(locators);
    m_program.click(QStringLiteral("退费"));
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return m_log.received.size() == 2; }));
    EXPECT_EQ(m_log.received[1].bindingNumber, 10104u);
    EXPECT_EQ(m_log.received[1].amountText, "12.50");
}

TEST_F(TarvikLocatorTest, ButtonWhoseLocatorNamesAnotherWindowIsNotReported)
{
    BindingLocators locators{};
    locators[0] = picked(QStringLiteral("收费"));
    locators[3] = picked(QStringLiteral("退费"));
    locators[0].button.window = "另一个窗口";
    m_hook.SetLocators(locators);
    m_program.click(QStringLiteral("收费"));
    m_program.click(QStringLiteral("退费"));
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return !m_log.received.empty(); }));
    ASSERT_EQ(m_log.received.size(), 1u);
    EXPECT_EQ(m_log.received[0].bindingNumber, 10104u);
}

TEST(TarvikLibrary, MissingLibraryIsReportedAndSkipsEveryCall)
{
    MonitorLibrary hook("/nonexistent/libTarvik.so");
    EXPECT_FALSE(hook.loaded());
    EXPECT_FALSE(hook.loadError().empty());
    ButtonBindings bindings{};
    hook.SetTarget(bindings);
    QObject receiver;
    EXPECT_FALSE(hook.StartHook(&receiver));
    hook.PauseHook();
    hook.ContinueHook();
    hook.StopHook();
    PickedControl control;
    std::string reason;
    EXPECT_FALSE(hook.PickControl(10, 10, control, reason));
    EXPECT_EQ(reason, hook.loadError());
}

TEST(TarvikLibrary, DesktopWithoutXCannotBeWatched)
{
    MonitorLibrary hook(TARVIK_LIBRARY_PATH);
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    QObject receiver;
    EXPECT_FALSE(hook.StartHook(&receiver));
    qputenv("DISPLAY", display);
}

} // namespace
} // namespace kavindo::test
