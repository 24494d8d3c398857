// The program's main window end to end on a private X server: the real reader
// thread on the simulated reader, typing through XTest into another process's
// window, the tray host, and a second start of the real program.
#include "platform/posix/ShowWindowRequests.h"
#include "platform/posix/SingleInstanceLock.h"
#include "core/ServiceStatus.h"
#include "gui/SettingsDialog.h"
#include "core/SettingsFile.h"
#include "gui/MainWindow.h"
#include "platform/native/NativeDesktop.h"
#include "support/ChildProcess.h"
#include "support/EventuallyHandlingEvents.h"
#include "support/ModalWatcher.h"
#include "support/ProgramFolders.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QProcess>
#include <QSystemTrayIcon>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace kavindo;
using kavindo::test::EventuallyHandlingEvents;
using kavindo::test::kStateWait;
using kavindo::test::ModalWatcher;
using kavindo::test::ReadFile;
using kavindo::test::RunCommand;
using kavindo::test::Spawn;
using kavindo::test::Stop;
using kavindo::test::ScopedEnv;
using kavindo::test::WriteFile;

namespace {

// Waits for a condition while the window's events are handled.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds bound = kStateWait)
{
    return EventuallyHandlingEvents(condition, bound);
}

// Handles the window's events for a while, for checks that nothing happens
// while the reader is paused: a paused reader gives no sign of its cycles to
// wait for.
void KeepHandlingEvents(std::chrono::seconds time)
{
    Eventually([] { return false; }, time);
}

// Exit code of a finished child, or -1 while it runs.
int ExitCode(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

int Occurrences(const std::string& text, std::string_view part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

std::string Output(const QStringList& command)
{
    QProcess process;
    process.start(command.first(), command.mid(1));
    process.waitForFinished(static_cast<int>(kStateWait.count()));
    return process.readAllStandardOutput().toStdString();
}

// The first window of that name that is mapped and viewable, so that it can
// take the focus; empty while there is none. With a pid, only that process's.
std::string ViewableWindow(const QString& name, pid_t pid = 0)
{
    QStringList command{"xdotool", "search", "--onlyvisible"};
    if (pid > 0)
        command << "--pid" << QString::number(pid);
    const std::string found = Output(command << "--name" << name);
    return found.substr(0, found.find('\n'));
}

std::string FocusedWindow()
{
    const std::string focused = Output({"xdotool", "getwindowfocus"});
    return focused.substr(0, focused.find('\n'));
}

class MainWindowTest : public ::testing::Test, protected kavindo::test::ProgramFolders {
protected:
    void SetUp() override
    {
        writeSettings("[AUTOINPUT]\nAutoStartInput=1\nAutoAddEnter=1\nIDType=1\nSHOW=true\n");
        // Every search for a card is recorded, for the waits on the reader's cycles.
        ASSERT_EQ(RunCommand({TRELMO_SIM_PATH, "reader", "--log-polls"}), 0);
        m_receiver = Spawn({KEY_RECEIVER_PATH, m_typed.string()});
        ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(m_typed.string() + ".ready"); }))
            << "the receiving window did not get the focus";
    }

    void TearDown() override
    {
        Stop(m_receiver);
        Stop(m_trayHost);
        Eventually([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, std::chrono::seconds(10));
    }

    void startTrayHost()
    {
        m_trayHost = Spawn({"trayer"});
        ASSERT_TRUE(Eventually([] { return QSystemTrayIcon::isSystemTrayAvailable(); })) << "no tray host";
    }

    void place(const std::string& outId)
    {
        ASSERT_EQ(RunCommand({TRELMO_SIM_PATH, "place", "--serial", "1A2B3C4D", "--customer", "1001", "--card", "42",
                       "--outid", outId, "--name", "张三"}),
                  0);
    }

    void removeCard() { ASSERT_EQ(RunCommand({TRELMO_SIM_PATH, "remove"}), 0); }

    // Takes the card away and waits until the reader has been through a whole
    // cycle without it, so that the same card placed again counts as new. A
    // cycle searches up to five times; ten misses in a row hold one.
    void removeCardUntilSeenGone()
    {
        removeCard();
        ASSERT_EQ(RunCommand({TRELMO_SIM_PATH, "log", "--clear"}), 0);
        ASSERT_TRUE(Eventually([&] { return readerCalls("FindCard 0") >= 10; })) << "the reader never looked again";
    }

    // How often the reader library was called with this result so far.
    static int readerCalls(std::string_view call)
    {
        const std::string calls = Output({TRELMO_SIM_PATH, "log"});
        int count = 0;
        for (std::size_t at = 0; at < calls.size();) {
            const std::size_t end = std::min(calls.find('\n', at), calls.size());
            count += std::string_view(calls).substr(at, end - at) == call;
            at = end + 1;
        }
        return count;
    }

    std::string typed() const { return ReadFile(m_typed); }
    static QString trayToolTip(const MainWindow& window)
    {
        return window.findChild<QSystemTrayIcon*>()->toolTip();
    }

    ScopedEnv m_dataEnv{"KAVINDO_DATA_DIR", m_work.path().string()};
    std::filesystem::path m_typed = m_work / "typed.txt";
    pid_t m_receiver = 0;
    pid_t m_trayHost = 0;
};

TEST_F(MainWindowTest, CardIsTypedIntoTheFocusedApplicationUntilOutputIsSwitchedOff)
{
    MainWindow window(NativeDesktop());
    ASSERT_TRUE(window.initialise());
    place("S2026001");
    EXPECT_TRUE(Eventually([&] { return typed().find("S2026001\n") != std::string::npos; })) << typed();
    EXPECT_TRUE(std::filesystem::is_directory(m_work / "Log"));
    EXPECT_TRUE(std::filesystem::is_directory(m_work / "Photos"));

    removeCardUntilSeenGone();
    window.toggleOutput();
    place("S2026002");
    KeepHandlingEvents(std::chrono::seconds(3));
    EXPECT_EQ(typed().find("S2026002"), std::string::npos) << "typed while output was off";

    window.toggleOutput();
    EXPECT_TRUE(Eventually([&] { return typed().find("S2026002\n") != std::string::npos; })) << typed();
    window.shutdown();
}

TEST_F(MainWindowTest, IdentityDatabaseDecidesWhoIsTyped)
{
    const std::string database = (m_work / "identity.db").string();
    ASSERT_EQ(RunCommand({"bash", BUILD_IDENTITY_DB_SCRIPT, database}), 0);
    WriteFile(m_system / "DozeVO.Ini",
              "[AUTOINPUT]\nAutoStartInput=1\nAutoAddEnter=1\nIDType=1\nSHOW=true\nDisplayPhoto=1\nDBConfirm=6\n"
              "DBDriver=SQLite3\nDBServerName=localhost\nDBUSER=E1BF95E3\nDBPWD=E1BF95E3\nDatabase="
                  + database + "\n");
    MainWindow window(NativeDesktop());
    ASSERT_TRUE(window.initialise());

    // 李四 is reported lost in the database although the card itself is fine.
    ASSERT_EQ(RunCommand({TRELMO_SIM_PATH, "place", "--serial", "0A0B0C02", "--customer", "1002", "--card", "50002",
                          "--outid", "S2024002", "--name", "李四"}),
              0);
    // A refused card is read again in the next cycle: a second read means the
    // database has decided on the first.
    ASSERT_TRUE(Eventually([&] { return readerCalls("ReadAllCustomerInfo 0") >= 2; })) << "李四 was never decided";
    ASSERT_EQ(RunCommand({TRELMO_SIM_PATH, "place", "--serial", "0A0B0C01", "--customer", "1001", "--card", "50001",
                          "--outid", "S2024001", "--name", "张三"}),
              0);
    EXPECT_TRUE(Eventually([&] { return typed().find("S2024001\n") != std::string::npos; })) << typed();
    EXPECT_EQ(typed().find("S2024002"), std::string::npos) << typed();
    EXPECT_TRUE(std::filesystem::exists(m_work / "Photos" / "S2024001.jpg")) << "photo cached from the database";
    window.shutdown();
}

TEST_F(MainWindowTest, SavedSettingsApplyToTheNextCardWithoutARestart)
{
    MainWindow window(NativeDesktop());
    ASSERT_TRUE(window.initialise());
    place("S2026001");
    ASSERT_TRUE(Eventually([&] { return typed().find("S2026001\n") != std::string::npos; })) << typed();
    removeCardUntilSeenGone();

    // The dialog is modal: answer it from the event loop it runs, once it shows.
    std::vector<std::string> dialogs;
    ModalWatcher watcher(dialogs);
    watcher.onDialog = [](QDialog& dialog) {
        dialog.findChild<QComboBox*>(SettingsDialog::controlName(1031))->setCurrentIndex(2);
        QMetaObject::invokeMethod(dialog.findChild<QPushButton*>(SettingsDialog::controlName(1)), "click",
                                  Qt::QueuedConnection);
    };
    window.openSettings();
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(window.settings().IDType, 2);

    place("S2026002");
    EXPECT_TRUE(Eventually([&] { return typed().find("42\n", typed().find("S2026001\n") + 9) != std::string::npos; }))
        << "the card number, not the student number: " << typed();
    EXPECT_EQ(typed().find("S2026002"), std::string::npos);
    window.shutdown();
}

TEST_F(MainWindowTest, HidingNeedsATrayHostAndExitRemembersIt)
{
    {
        MainWindow window(NativeDesktop());
        ASSERT_TRUE(window.initialise());
        window.toggleHidden();
        EXPECT_FALSE(window.hiddenInTray()) << "hidden without a tray to come back from";
        EXPECT_TRUE(window.isVisible());
        window.shutdown();
        EXPECT_EQ(ReadSetting(kSectionAutoInput, "MinMain"), "");
    }
    startTrayHost();
    {
        MainWindow window(NativeDesktop());
        ASSERT_TRUE(window.initialise());
        window.toggleHidden();
        EXPECT_TRUE(window.hiddenInTray());
        EXPECT_FALSE(window.isVisible());
        window.shutdown();
        EXPECT_FALSE(window.trayIconVisible());
        EXPECT_EQ(ReadSetting(kSectionAutoInput, "MinMain"), "TRUE");
    }
    MainWindow restarted(NativeDesktop());
    ASSERT_TRUE(restarted.initialise());
    EXPECT_TRUE(restarted.hiddenInTray()) << "MinMain starts hidden in the tray";
    EXPECT_TRUE(restarted.trayIconVisible());
    restarted.shutdown();
}

TEST_F(MainWindowTest, SecondStartShowsTheMessageAndEnds)
{
    const SingleInstanceLock first("Kavindo");
    ASSERT_FALSE(first.heldByAnother());
    const pid_t second = Spawn({SCAN_PATH});
    ASSERT_GT(second, 0);
    // Only a viewable window can take the focus, and only the focused one gets the Return.
    std::string box;
    ASSERT_TRUE(Eventually([&] { return !(box = ViewableWindow("^Kavindo$")).empty(); })) << "no message box";
    EXPECT_EQ(ExitCode(second), -1) << "ended before the message was answered";
    ASSERT_TRUE(Eventually([&] {
        RunCommand({"xdotool", "windowfocus", box});
        return FocusedWindow() == box;
    })) << "the message box never got the focus";
    RunCommand({"xdotool", "key", "Return"});
    int exitCode = -1;
    EXPECT_TRUE(Eventually([&] { return (exitCode = ExitCode(second)) >= 0; }));
    EXPECT_EQ(exitCode, 1);
}

TEST_F(MainWindowTest, UnreachableDatabaseIsLoggedOnceAndShown)
{
    // A server that refuses at once: a loopback port nobody listens on.
    WriteFile(m_system / "DozeVO.Ini",
              "[AUTOINPUT]\nAutoStartInput=1\nAutoAddEnter=1\nIDType=1\nDBConfirm=6\nDBDriver=PostgreSQL Unicode\n"
              "DBAttributes=Port=9\nDBServerName=127.0.0.1\nDBUSER=E1BF95E3\nDBPWD=E1BF95E3\nDatabase=identity\n");
    const std::string down(ServiceStatus::logText(Service::Database, false));
    MainWindow window(NativeDesktop());
    ASSERT_TRUE(window.initialise());
    EXPECT_TRUE(Eventually([&] { return Occurrences(log(), down) == 1; })) << log();
    EXPECT_TRUE(Eventually([&] { return trayToolTip(window).contains(QString::fromStdString(down)); }))
        << trayToolTip(window).toStdString();
    // Every card tries to connect again; the log says it once. A card that
    // was not let through is read again, after its lookup: the third read
    // follows two lookups that found the server down.
    place("S2026004");
    ASSERT_TRUE(Eventually([&] { return readerCalls("ReadAllCustomerInfo 0") >= 3; })) << "the card was never looked up";
    removeCard();
    EXPECT_EQ(Occurrences(log(), down), 1) << log();
    window.shutdown();
}

TEST_F(MainWindowTest, TrayHostGoneShowsTheWindowUntilAHostIsBack)
{
    startTrayHost();
    MainWindow window(NativeDesktop());
    ASSERT_TRUE(window.initialise());
    window.toggleHidden();
    ASSERT_TRUE(window.hiddenInTray());
    ASSERT_FALSE(window.isVisible());

    Stop(m_trayHost);
    m_trayHost = 0;
    EXPECT_TRUE(Eventually([&] { return window.isVisible(); })) << "hidden with no tray to come back from";
    EXPECT_FALSE(window.hiddenInTray());
    EXPECT_EQ(Occurrences(log(), "系统托盘已消失"), 1) << log();

    startTrayHost();
    EXPECT_TRUE(Eventually([&] { return window.hiddenInTray() && !window.isVisible(); }))
        << "back into the tray once a host is there";
    window.shutdown();
}

TEST_F(MainWindowTest, SecondStartShowsTheHiddenWindowAndItsMessage)
{
    startTrayHost();
    const SingleInstanceLock first("Kavindo");
    ASSERT_FALSE(first.heldByAnother());
    MainWindow window(NativeDesktop());
    const ShowWindowRequests requests("Kavindo");
    ASSERT_TRUE(requests.listening());
    QObject::connect(&requests, &ShowWindowRequests::requested, &window, &MainWindow::showWindow);
    ASSERT_TRUE(window.initialise());
    window.toggleHidden();
    ASSERT_FALSE(window.isVisible());

    const pid_t second = Spawn({SCAN_PATH});
    ASSERT_GT(second, 0);
    EXPECT_TRUE(Eventually([&] { return window.isVisible(); })) << "the running window stayed hidden";
    EXPECT_FALSE(window.hiddenInTray());
    EXPECT_TRUE(Eventually([&] { return !ViewableWindow("^Kavindo$", second).empty(); })) << "no message box";
    EXPECT_EQ(ExitCode(second), -1) << "ended before the message was answered";
    Stop(second);
    window.shutdown();
}

} // namespace
