// The log-in dialog as the operator uses it, on the offscreen platform, against
// a real staff table in SQLite and, for the failures, the PostgreSQL driver
// against a server that refuses or never answers.
#include "core/Log.h"
#include "gui/LogInDialog.h"
#include "support/ModalWatcher.h"
#include "support/StaffDatabase.h"
#include "support/EventuallyHandlingEvents.h"
#include "support/SilentListener.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

using namespace kavindo;
using namespace kavindo::test;

namespace {

const std::string kEmptyMessage = "message 注意!|您必须填写用户名和密码进行登录!|warning";
const std::string kFailedMessage = "message 登录失败...|如果配置错误，请重新配置后再进行登录!|error";
const std::string kDatabaseMessage = "message |登录时连接数据库失败!\n请检查连接后重试!|none";

class LogInDialogTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(m_work / "Log");
        m_staffSettings = StaffSettings(Engine::SQLite, m_work.path());
        WriteStaffSettings(m_staffSettings);
        m_database.emplace(m_staffSettings);
        AddStaff(*m_database);
    }

    // Types into the dialog and presses "登录(&L)", as the operator does, then
    // waits for the check to end: the button is enabled again once its
    // messages have been answered.
    void attempt(LogInDialog& dialog, const char* code, const char* password,
                 std::chrono::milliseconds bound = kStateWait)
    {
        dialog.findChild<QLineEdit*>(QStringLiteral("staffCode"))->setText(QString::fromUtf8(code));
        dialog.findChild<QLineEdit*>(QStringLiteral("password"))->setText(QString::fromUtf8(password));
        auto* login = dialog.findChild<QPushButton*>(QStringLiteral("login"));
        login->click();
        ASSERT_TRUE(EventuallyHandlingEvents([login] { return login->isEnabled(); }, bound));
    }
    static bool configureShown(LogInDialog& dialog)
    {
        return dialog.findChild<QPushButton*>(QStringLiteral("configure"))->isVisible();
    }
    std::string logText() const { return ReadFile(m_work / "Log" / std::string(kLogFileName)); }


    TempDir m_work;
    ScopedCurrentDir m_cwd{m_work.path()};
    StaffConnectionSettings m_staffSettings;
    std::optional<StaffDatabase> m_database;
    std::vector<std::string> m_events;
    ModalWatcher m_watcher{m_events};
    int m_settingsOpened = 0;
};

TEST_F(LogInDialogTest, LooksAsTheOperatorExpects)
{
    LogInDialog dialog(nullptr, [] { return true; });
    EXPECT_EQ(dialog.windowTitle().toStdString(), "请登录：");
    auto* code = dialog.findChild<QLineEdit*>(QStringLiteral("staffCode"));
    auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("password"));
    code->setText(QStringLiteral("123456789"));
    password->setText(QString(70, QLatin1Char('p')));
    EXPECT_EQ(code->text().size(), 8);
    EXPECT_EQ(password->text().size(), 64);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    dialog.show();
    EXPECT_FALSE(configureShown(dialog));
    EXPECT_EQ(dialog.cardNo(), -1);
    EXPECT_FALSE(dialog.loggedIn());
}

TEST_F(LogInDialogTest, EmptyInputWarnsAndStaysOpen)
{
    WriteStaffSettings(StaffPostgresAtPort(RefusedPort()));
    LogInDialog dialog(nullptr, [] { return true; });
    dialog.show();
    attempt(dialog, "1001", "");
    attempt(dialog, "", "right-pass");
    EXPECT_EQ(m_events, (std::vector<std::string>{kEmptyMessage, kEmptyMessage}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(configureShown(dialog));
    EXPECT_EQ(logText(), ""); // no database access
}

TEST_F(LogInDialogTest, RightCodeAndPasswordCloseWithTheCardNumber)
{
    LogInDialog dialog(nullptr, [] { return true; });
    dialog.show();
    attempt(dialog, "1001", "right-pass");
    EXPECT_EQ(m_events, std::vector<std::string>{});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.loggedIn());
    EXPECT_EQ(dialog.cardNo(), 70001);
}

TEST_F(LogInDialogTest, FailedCheckRevealsConfigureAndForgetsThePassword)
{
    LogInDialog dialog(nullptr, [this] { return ++m_settingsOpened > 0; });
    dialog.show();
    attempt(dialog, "1004", "zero-card");
    EXPECT_EQ(m_events, std::vector<std::string>{kFailedMessage});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(configureShown(dialog));
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("password"))->text(), QString());
    EXPECT_EQ(dialog.cardNo(), -1);
    EXPECT_FALSE(dialog.loggedIn());

    // The operator may try again at once.
    attempt(dialog, "1001", "right-pass");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.cardNo(), 70001);
}

TEST_F(LogInDialogTest, ConfigureMendsTheSettingsForTheNextAttempt)
{
    StaffConnectionSettings wrong = m_staffSettings;
    wrong.server = (m_work / "elsewhere.db").string();
    WriteStaffSettings(wrong);
    LogInDialog dialog(nullptr, [this] {
        ++m_settingsOpened;
        WriteStaffSettings(m_staffSettings); // what the operator saves in the settings dialog
        return true;
    });
    dialog.show();
    attempt(dialog, "1001", "right-pass");
    EXPECT_EQ(m_events, (std::vector<std::string>{kDatabaseMessage, kFailedMessage}));
    ASSERT_TRUE(configureShown(dialog));

    dialog.findChild<QPushButton*>(QStringLiteral("configure"))->click();
    EXPECT_EQ(m_settingsOpened, 1);
    EXPECT_TRUE(dialog.isVisible());
    attempt(dialog, "1001", "right-pass");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.cardNo(), 70001);
}

TEST_F(LogInDialogTest, WithoutSettingsDialogConfigureStaysHidden)
{
    LogInDialog dialog(nullptr);
    dialog.show();
    attempt(dialog, "1001", "wrong");
    EXPECT_EQ(m_events, std::vector<std::string>{kFailedMessage});
    EXPECT_FALSE(configureShown(dialog));
}

TEST_F(LogInDialogTest, UnreachableServerShowsBothMessagesAndLogsNoPassword)
{
    WriteStaffSettings(StaffPostgresAtPort(RefusedPort()));
    LogInDialog dialog(nullptr, [] { return true; });
    dialog.show();
    attempt(dialog, "1001", "typed-secret");
    EXPECT_EQ(m_events, (std::vector<std::string>{kDatabaseMessage, kFailedMessage}));
    EXPECT_TRUE(configureShown(dialog));
    const std::string log = logText();
    EXPECT_NE(log.find("|100|"), std::string::npos);
    EXPECT_EQ(log.find("typed-secret"), std::string::npos);
    EXPECT_EQ(log.find("db-secret-password"), std::string::npos);
}

// Waits out the login time-out: ctest runs it as a test of its own.
using SilentStaffServer = LogInDialogTest;

TEST_F(SilentStaffServer, AttemptEndsWithinTheLoginTimeOut)
{
    SilentListener listener;
    WriteStaffSettings(StaffPostgresAtPort(listener.port()));
    LogInDialog dialog(nullptr, [] { return true; });
    dialog.show();
    QElapsedTimer timer;
    timer.start();
    attempt(dialog, "1001", "typed-secret", std::chrono::seconds(60));
    const qint64 seconds = timer.elapsed() / 1000;
    // 20 s login time-out; the upper limit leaves room for a loaded machine.
    EXPECT_GE(seconds, 18);
    EXPECT_LT(seconds, 45);
    EXPECT_EQ(m_events, (std::vector<std::string>{kDatabaseMessage, kFailedMessage}));
    EXPECT_TRUE(configureShown(dialog));
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
