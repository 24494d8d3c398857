// The log-in dialog on a real X server while the staff database hangs: a port
// that accepts and never answers, and the real PostgreSQL frozen after the
// connection (a proxy that stops passing bytes once the staff query comes).
// The dialog must keep answering the pings a window manager sends, and the
// failure must come within the check's deadline.
#include "app/LogInCheck.h"
#include "core/Log.h"
#include "gui/LogInDialog.h"
#include "support/StaffDatabase.h"
#include "support/EventLoopWatch.h"
#include "support/EventuallyHandlingEvents.h"
#include "support/FreezingProxy.h"
#include "support/ModalWatcher.h"
#include "support/SilentListener.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using namespace kavindo;
using namespace kavindo::test;
using namespace std::chrono_literals;

namespace {

const std::string kDatabaseMessage = "message |登录时连接数据库失败!\n请检查连接后重试!|none";
const std::string kFailedMessage = "message 登录失败...|如果配置错误，请重新配置后再进行登录!|error";
constexpr std::chrono::milliseconds kLongestStall{200};
// What a loaded machine may add to the deadline before the message is seen:
// the watcher's look every 20 ms and the message box's first paint.
constexpr std::chrono::milliseconds kMessageSlack{3000};

std::size_t ThreadCount()
{
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(tasks, std::filesystem::directory_iterator()));
}

// The outside helper that pings the dialog's window as a window manager does.
class WindowPinger {
public:
    explicit WindowPinger(WId window)
    {
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(KAVINDO_PING_WINDOW), QString::number(window), QString::number(::getpid())});
    }
    ~WindowPinger()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(30000);
    }
    WindowPinger(const WindowPinger&) = delete;
    WindowPinger& operator=(const WindowPinger&) = delete;

    bool answering()
    {
        m_output += m_process.readAllStandardOutput();
        return m_output.contains("ready");
    }

    struct Figures {
        int answered = -1;
        int unanswered = -1;
        double slowestMs = -1;
    };
    // Stops pinging and gives what it measured. The window answers the last
    // ping only while this thread's events are handled.
    Figures stop()
    {
        m_process.closeWriteChannel();
        EventuallyHandlingEvents([&] { return m_process.state() == QProcess::NotRunning; });
        m_output += m_process.readAllStandardOutput();
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral(R"(answered=(\d+) unanswered=(\d+) slowest_ms=([\d.]+))"))
                .match(QString::fromUtf8(m_output));
        if (!match.hasMatch())
            return {};
        return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toDouble()};
    }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    QByteArray m_output;
};

class StaffServerHangs : public SettingsFixture {
public:
    enum class Hang { NeverAnswers, FrozenAfterConnection };

protected:
    void SetUp() override
    {
        if (!PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL: run through scripts/with-postgres.sh (ctest does)";
        std::filesystem::create_directory(m_work / "Log");
        m_staffSettings = StaffSettings(Engine::PostgreSQL, m_work.path());
        m_database.emplace(m_staffSettings);
        AddStaff(*m_database);
    }
    void TearDown() override
    {
        // A check given up may still wait on a socket the proxy held: with
        // the proxy gone it ends, and must do so before the next test.
        m_proxy.reset();
        EXPECT_TRUE(EventuallyHandlingEvents([&] { return ThreadCount() <= m_threadsBefore; }));
    }

    void arrange(Hang hang)
    {
        if (hang == Hang::NeverAnswers)
            neverAnswer();
        else
            freezeAfterConnection();
    }
    // The real server behind a proxy that freezes once the staff query comes.
    void freezeAfterConnection()
    {
        m_proxy.emplace(static_cast<std::uint16_t>(std::stoi(*Env("KAVINDO_TEST_PG_PORT"))), "BASE_EMP");
        StaffConnectionSettings settings = m_staffSettings;
        settings.attributes = "Port=" + std::to_string(m_proxy->port()) + ";Database=" + *Env("KAVINDO_TEST_PG_DATABASE");
        WriteStaffSettings(settings);
    }
    void neverAnswer()
    {
        StaffConnectionSettings settings = m_staffSettings;
        settings.attributes = "Port=" + std::to_string(m_listener.port()) + ";Database=staff";
        WriteStaffSettings(settings);
    }

    // Shows the dialog and waits until the X server has mapped it.
    void show(LogInDialog& dialog)
    {
        dialog.show();
        ASSERT_TRUE(EventuallyHandlingEvents([&] { return dialog.windowHandle() && dialog.windowHandle()->isExposed(); }));
    }
    void press(LogInDialog& dialog, const char* code, const char* password)
    {
        dialog.findChild<QLineEdit*>(QStringLiteral("staffCode"))->setText(QString::fromUtf8(code));
        dialog.findChild<QLineEdit*>(QStringLiteral("password"))->setText(QString::fromUtf8(password));
        m_threadsBefore = ThreadCount();
        dialog.findChild<QPushButton*>(QStringLiteral("login"))->click();
    }
    static bool checking(LogInDialog& dialog)
    {
        return !dialog.findChild<QPushButton*>(QStringLiteral("login"))->isEnabled();
    }
    std::string logText() const
    {
        const auto path = m_work / "Log" / std::string(kLogFileName);
        return std::filesystem::exists(path) ? ReadFile(path) : std::string();
    }

    // Before the last press: the check's thread comes on top.
    std::size_t m_threadsBefore = ThreadCount();
    TempDir m_work;
    ScopedCurrentDir m_cwd{m_work.path()};
    StaffConnectionSettings m_staffSettings;
    std::optional<StaffDatabase> m_database;
    SilentListener m_listener;
    std::optional<FreezingProxy> m_proxy;
    std::vector<std::string> m_events;
    ModalWatcher m_watcher{m_events};
};

struct HangCase {
    const char* name;
    StaffServerHangs::Hang hang;
    // What the log says of the failure besides its code.
    const char* logged;
};

class StaffServerHangsCases : public StaffServerHangs, public ::testing::WithParamInterface<HangCase> {};

TEST_P(StaffServerHangsCases, DialogAnswersPingsThroughoutAndFailsWithinTheDeadline)
{
    arrange(GetParam().hang);
    LogInDialog dialog(nullptr, [] { return true; });
    show(dialog);
    WindowPinger pinger(dialog.winId());
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return pinger.answering(); })) << pinger.errors().toStdString();

    EventLoopWatch watch;
    QElapsedTimer elapsed;
    elapsed.start();
    press(dialog, "1001", "right-pass");
    EXPECT_TRUE(checking(dialog));
    EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("checking"))->isVisible());
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("exit"))->isEnabled()) << "the operator can leave";

    const auto bound = LogInCheck::kDeadline + kMessageSlack;
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return !m_events.empty(); }, bound + 30s));
    const auto tookMs = elapsed.elapsed();
    EXPECT_LE(tookMs, bound.count()) << "the failure comes within the deadline";
    EXPECT_EQ(m_events.front(), kDatabaseMessage);
    if (m_proxy) {
        EXPECT_TRUE(m_proxy->frozen()) << "the check was held after its connection was made";
    }
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return !checking(dialog); }));
    EXPECT_LT(watch.longestStall(), kLongestStall);

    const WindowPinger::Figures pings = pinger.stop();
    EXPECT_EQ(pings.unanswered, 0);
    EXPECT_GT(pings.answered, 0);
    EXPECT_LT(pings.slowestMs, static_cast<double>(kLongestStall.count()));
    RecordProperty("slowest_ping_ms", std::to_string(pings.slowestMs));

    EXPECT_EQ(m_events, (std::vector<std::string>{kDatabaseMessage, kFailedMessage}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("configure"))->isVisible());
    const std::string log = logText();
    EXPECT_NE(log.find("|100|"), std::string::npos);
    EXPECT_NE(log.find(GetParam().logged), std::string::npos) << log;
    EXPECT_EQ(log.find("right-pass"), std::string::npos);
    EXPECT_EQ(log.find(m_staffSettings.password), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Staff, StaffServerHangsCases,
    ::testing::Values(
        // The driver's own login time-out (20 s) ends this one before the deadline.
        HangCase{"PortNeverAnswers", StaffServerHangs::Hang::NeverAnswers, "|100|"},
        HangCase{"FrozenAfterConnection", StaffServerHangs::Hang::FrozenAfterConnection, "登录验证超时"}),
    [](const auto& info) { return std::string(info.param.name); });

// The right code and password: a late answer would log the operator in. A
// dialog closed while its check waits gets nothing of it: no log-in, no
// message, no log entry, once the server answers and the check has ended.
TEST_F(StaffServerHangs, ClosingDuringACheckDropsItsLateAnswer)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc" : "退出(&A)");
        freezeAfterConnection();
        std::optional<LogInDialog> dialog(std::in_place, nullptr);
        show(*dialog);
        press(*dialog, "1001", "right-pass");
        ASSERT_TRUE(EventuallyHandlingEvents([&] { return m_proxy->frozen(); }));

        if (escape) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&*dialog, &key);
        } else {
            dialog->findChild<QPushButton*>(QStringLiteral("exit"))->click();
        }
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);

        m_proxy->thaw();
        ASSERT_TRUE(EventuallyHandlingEvents([&] { return m_proxy->linksEnded() > 0; }))
            << "the check got its answer and closed its connection";
        ASSERT_TRUE(EventuallyHandlingEvents([&] { return ThreadCount() <= m_threadsBefore; }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(dialog->loggedIn());
        EXPECT_EQ(dialog->cardNo(), -1);
        dialog.reset();
        QCoreApplication::processEvents();
        EXPECT_EQ(m_events, std::vector<std::string>{});
        EXPECT_EQ(logText(), "");
        m_proxy.reset();
    }
}

TEST_F(StaffServerHangs, RightCodeAndPasswordStillLogIn)
{
    WriteStaffSettings(m_staffSettings);
    LogInDialog dialog(nullptr);
    show(dialog);
    EventLoopWatch watch;
    press(dialog, "1007", "值班口令");
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return !dialog.isVisible(); }));
    EXPECT_LT(watch.longestStall(), kLongestStall);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.loggedIn());
    EXPECT_EQ(dialog.cardNo(), 70007);
    EXPECT_EQ(m_events, std::vector<std::string>{});
}

} // namespace
