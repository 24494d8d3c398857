// The log-in as the main window runs it: at start-up with LOGIN set, and the
// menu command "切换用户", with the real window, its tray icon and reader thread
// (on the simulated reader), on the offscreen platform.
#include "support/ModalWatcher.h"
#include "support/StaffDatabase.h"
#include "deduction/DeductionJournal.h"
#include "gui/DeductionDialog.h"
#include "gui/MainWindow.h"
#include "platform/native/NativeDesktop.h"
#include "support/ChildProcess.h"
#include "support/Eventually.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

#include <optional>

using namespace kavindo;
using namespace kavindo::test;

namespace {

const std::string kSettingsMissing = "message Kavindo|请先配置【登录设置】的内容!|none";

class MainWindowLogInTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        m_staffSettings = StaffSettings(Engine::SQLite, m_work.path());
        WriteStaffSettings(m_staffSettings);
        m_database.emplace(m_staffSettings);
        AddStaff(*m_database);
        WriteSetting(kSectionAutoInput, "LOGIN", "true");
    }

    // The operator's part in the log-in dialog: a code and password to log in
    // with, or none to press "退出(&A)".
    void logInAs(std::optional<std::pair<const char*, const char*>> credentials)
    {
        m_watcher.onDialog = [credentials](QDialog& dialog) {
            if (!credentials) {
                ModalWatcher::Press(dialog, "exit");
                return;
            }
            dialog.findChild<QLineEdit*>(QStringLiteral("staffCode"))->setText(QString::fromUtf8(credentials->first));
            dialog.findChild<QLineEdit*>(QStringLiteral("password"))->setText(QString::fromUtf8(credentials->second));
            ModalWatcher::Press(dialog, "login");
        };
    }

    static QAction* Command(MainWindow& window, const char* text)
    {
        for (QAction* action : window.findChild<QMenu*>()->actions()) {
            if (action->text() == QString::fromUtf8(text))
                return action;
        }
        return nullptr;
    }
    static QString TrayTip(MainWindow& window) { return window.findChild<QSystemTrayIcon*>()->toolTip(); }

    TempDir m_work;
    ScopedCurrentDir m_cwd{m_work.path()};
    ScopedEnv m_dataEnv{"KAVINDO_DATA_DIR", m_work.path().string()};
    TempDir m_readerState;
    ScopedEnv m_reader{"TRELMO_SIM_DIR", m_readerState.path().string()};
    StaffConnectionSettings m_staffSettings;
    std::optional<StaffDatabase> m_database;
    std::vector<std::string> m_events;
    ModalWatcher m_watcher{m_events};
};

TEST_F(MainWindowLogInTest, MissingLogInSettingsAskForTheSettingsDialogUntilSaved)
{
    WriteSetting(kSectionAutoInput, "SERVER", "");
    int opened = 0;
    logInAs(std::pair{"1001", "right-pass"});
    MainWindow window(NativeDesktop());
    window.setSettingsDialog([&] {
        m_events.push_back("settings dialog");
        if (++opened < 3)
            return false; // cancelled: it comes again
        WriteStaffSettings(m_staffSettings);
        return true;
    });
    ASSERT_TRUE(window.initialise());
    EXPECT_EQ(m_events, (std::vector<std::string>{kSettingsMissing, "settings dialog", "settings dialog",
                                                  "settings dialog", "dialog LogInDialog"}));
    EXPECT_EQ(window.operatorCardNo(), 70001);
    window.shutdown();
}

TEST_F(MainWindowLogInTest, WithoutSettingsDialogTheMessageLeadsToTheLogIn)
{
    WriteSetting(kSectionAutoInput, "CODE", "");
    logInAs(std::nullopt);
    MainWindow window(NativeDesktop());
    window.setSettingsDialog({});
    EXPECT_FALSE(window.initialise());
    EXPECT_EQ(m_events, (std::vector<std::string>{kSettingsMissing, "dialog LogInDialog"}));
}

// Leaving the log-in ends the program through the shutdown sequence, which
// writes MinMain; the window was never shown, so the stored choice stays.
TEST_F(MainWindowLogInTest, CancelAtStartUpEndsTheProgramAndWritesMinMain)
{
    const std::pair<const char*, const char*> cases[] = {{"TRUE", "TRUE"}, {"true", ""}, {"", ""}};
    for (const auto& [stored, written] : cases) {
        SCOPED_TRACE(stored);
        WriteSetting(kSectionAutoInput, "MinMain", stored);
        logInAs(std::nullopt);
        MainWindow window(NativeDesktop());
        EXPECT_FALSE(window.initialise());
        EXPECT_EQ(window.operatorCardNo(), -1);
        EXPECT_EQ(ReadSetting(kSectionAutoInput, "MinMain"), written);
    }
}

TEST_F(MainWindowLogInTest, SwitchUserCommandEnabledExactlyWithLogIn)
{
    for (const bool login : {true, false}) {
        SCOPED_TRACE(login);
        WriteSetting(kSectionAutoInput, "LOGIN", login ? "true" : "");
        logInAs(std::pair{"1001", "right-pass"});
        MainWindow window(NativeDesktop());
        ASSERT_TRUE(window.initialise());
        EXPECT_EQ(Command(window, "切换用户")->isEnabled(), login);
        EXPECT_EQ(window.operatorCardNo(), login ? 70001 : -1);
        window.shutdown();
    }
}

// The reader thread is paused while the dialog is up and left as it was: with
// output on and with output off. The output command shows which.
TEST_F(MainWindowLogInTest, SwitchUserChangesTheTrayTipAndLeavesTheReaderAsItWas)
{
    for (const bool outputOn : {true, false}) {
        SCOPED_TRACE(outputOn);
        WriteSetting(kSectionAutoInput, "AutoStartInput", outputOn ? "1" : "0");
        logInAs(std::pair{"1001", "right-pass"});
        MainWindow window(NativeDesktop());
        ASSERT_TRUE(window.initialise());
        QAction* output = Command(window, "输出信息");
        ASSERT_EQ(output->isChecked(), outputOn);
        EXPECT_EQ(TrayTip(window).toStdString(), "Kavindo");

        logInAs(std::pair{"1007", "值班口令"});
        Command(window, "切换用户")->trigger();
        EXPECT_EQ(TrayTip(window).toStdString(), "Kavindo----切换用户成功!");
        EXPECT_EQ(window.operatorCardNo(), 70007);

        logInAs(std::nullopt);
        Command(window, "切换用户")->trigger();
        EXPECT_EQ(TrayTip(window).toStdString(), "Kavindo----切换用户失败!");
        EXPECT_EQ(window.operatorCardNo(), 70007); // the last operator stays

        // Toggling output flips it from the state it had before the switches.
        output->trigger();
        EXPECT_EQ(output->isChecked(), !outputOn);
        window.shutdown();
    }
}

// The real window is at hand here: a debit whose record waits in the journal
// from an earlier run is counted in the tray tip and the deduction dialog
// (made when automatic deduction is switched on, here at start-up).
TEST_F(MainWindowLogInTest, RecordsWaitingFromAnEarlierRunShowInTheTrayTipAndTheDialog)
{
    {
        DeductionJournal journal(DeductionJournal::DefaultPath());
        PurseIntent intent;
        intent.serial = "00C0FFEE";
        intent.amount = 500;
        intent.opdt = QDateTime::currentDateTime();
        journal.recordWritten(*journal.recordIntent(intent), 7, 1);
    }
    WriteSetting(kSectionAutoInput, "LOGIN", "false");
    WriteSetting(kSectionAutoInput, "USEHOOK", "true");
    WriteSetting(kSectionAutoInput, "AutoHook", "1");
    MainWindow window(NativeDesktop());
    ASSERT_TRUE(window.initialise());
    const auto shown = [&] { return TrayTip(window).toStdString() == "Kavindo\n待入库记录：1"; };
    EXPECT_TRUE(Eventually(shown, std::chrono::seconds(30), [] { QCoreApplication::processEvents(); }))
        << TrayTip(window).toStdString();
    const DeductionDialog* dialog = window.findChild<DeductionDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->waitingRecordsText(), QStringLiteral("待入库记录：1"));
    window.shutdown();
}

// Settings saved through the log-in's "配置" during a switch are in use once the
// log-in dialog has closed, even when nobody logged in.
TEST_F(MainWindowLogInTest, SettingsSavedDuringASwitchAreUsed)
{
    logInAs(std::pair{"1001", "right-pass"});
    MainWindow window(NativeDesktop());
    window.setSettingsDialog([&] {
        m_events.push_back("settings dialog");
        WriteSetting(kSectionAutoInput, "SHOW", "true");
        WriteSetting(kSectionAutoInput, "LEFT", "40");
        return true;
    });
    ASSERT_TRUE(window.initialise());
    ASSERT_FALSE(window.settings().Show);

    // A wrong password, then "配置" once it shows, then leave.
    m_watcher.onDialog = [](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("staffCode"))->setText(QStringLiteral("1001"));
        dialog.findChild<QLineEdit*>(QStringLiteral("password"))->setText(QStringLiteral("wrong"));
        ModalWatcher::Press(dialog, "login");
        auto* configure = dialog.findChild<QWidget*>(QStringLiteral("configure"));
        auto* poll = new QTimer(&dialog);
        QObject::connect(poll, &QTimer::timeout, &dialog, [&dialog, configure, poll] {
            if (!configure->isVisible() || QApplication::activeModalWidget() != &dialog)
                return;
            poll->stop();
            ModalWatcher::Press(dialog, "configure");
            ModalWatcher::Press(dialog, "exit");
        });
        poll->start(20);
    };
    Command(window, "切换用户")->trigger();
    EXPECT_NE(std::find(m_events.begin(), m_events.end(), "settings dialog"), m_events.end());
    EXPECT_EQ(TrayTip(window).toStdString(), "Kavindo----切换用户失败!");
    EXPECT_TRUE(window.settings().Show);
    EXPECT_EQ(window.settings().Left, 40);
    window.shutdown();
}

} // namespace
