// Settings files an administrator may find in the settings file's place: a
// folder, a huge or binary file, a file the user may not read, values that are
// not UTF-8. `scan --check` (the real program) and a start of the main window
// report each; a file that cannot be used is never written, not even at exit.
#include "core/Log.h"
#include "core/SettingsFile.h"
#include "common/Utf8.h"
#include "gui/MainWindow.h"
#include "gui/MessageTip.h"
#include "support/ModalWatcher.h"
#include "platform/native/NativeDesktop.h"
#include "support/TestEnvironment.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <random>

namespace kavindo::test {
namespace {

namespace fs = std::filesystem;

std::string RandomBytes(std::size_t size)
{
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

struct BadFile {
    const char* name;
    std::function<void(const fs::path&)> make;
    // What `scan --check` says about it, and its status: 1 for a file it cannot use.
    std::string checkLine;
    int checkStatus;
    // What the log and the message tip say at start-up.
    std::string startNotice;
    // Only the kernel's refusal makes it unreadable: the superuser reads it anyway.
    bool needsUnprivilegedReader = false;
};

void PrintTo(const BadFile& c, std::ostream* os)
{
    *os << c.name;
}

const BadFile kBadFiles[] = {
    {"Folder", [](const fs::path& p) { fs::create_directory(p); },
     "cannot be read (it is not a file", 1, "不是文件"},
    {"Huge", [](const fs::path& p) { WriteFile(p, "[AUTOINPUT]\nTimeSpan=800\n" + std::string(1100 * 1024, ';')); },
     "cannot be read (it is larger than 1024 KB", 1, "大于1024 KB"},
    {"Binary", [](const fs::path& p) { WriteFile(p, RandomBytes(64 * 1024)); },
     "cannot be read (it is not a text file)", 1, "不是文本文件"},
    {"Unreadable",
     [](const fs::path& p) {
         WriteFile(p, "[AUTOINPUT]\nTimeSpan=800\n");
         fs::permissions(p, fs::perms::none);
     },
     "cannot be read (it cannot be opened: Permission denied)", 1, "无法打开", true},
    {"ValuesNotUtf8",
     [](const fs::path& p) {
         WriteFile(p, "[AUTOINPUT]\nTimeSpan=800\nDBServerName=caf\xE9\xFF\nAutoAddPreSign=1\nPreSign=\x80NO:\n"
                      "DBConfirm=2\nDatabase=x\nDBUSER=5A\nDBPWD=5A\n");
     },
     "AUTOINPUT.DBServerName is not UTF-8 text: it is read as empty", 0,
     "AUTOINPUT.DBServerName 的值不是UTF-8文本"},
};

class BadSettingsFile : public SettingsFixture, public ::testing::WithParamInterface<BadFile> {
protected:
    void SetUp() override
    {
        GetParam().make(settingsPath());
        m_before = Snapshot();
    }

    // The file as it lies there, or what lies there in its place.
    std::string Snapshot() const
    {
        if (fs::is_directory(settingsPath()))
            return "(folder)";
        fs::permissions(settingsPath(), fs::perms::owner_read, fs::perm_options::add);
        std::string bytes = ReadFile(settingsPath());
        if (GetParam().needsUnprivilegedReader)
            fs::permissions(settingsPath(), fs::perms::none);
        return bytes;
    }

    // `scan --check`, as a user the kernel refuses where the case needs one.
    std::pair<int, std::string> runCheck()
    {
        QStringList command{QStringLiteral(SCAN_PATH), QStringLiteral("--check")};
        if (GetParam().needsUnprivilegedReader && ::geteuid() == 0) {
            // Nobody must reach the file's folder to be refused the file itself.
            fs::permissions(m_systemDir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
            command = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups")} + command;
            command.prepend(QStringLiteral("setpriv"));
        }
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(command.takeFirst(), command);
        EXPECT_TRUE(check.waitForFinished(120000));
        return {check.exitCode(), check.readAll().toStdString()};
    }

    TempDir m_work;
    ScopedCurrentDir m_cwd{m_work.path()};
    TempDir m_readerState;
    ScopedEnv m_reader{"TRELMO_SIM_DIR", m_readerState.path().string()};
    std::string m_before;
};

TEST_P(BadSettingsFile, CheckSaysWhatIsWrongAndPrintsOnlyText)
{
    const auto [status, output] = runCheck();
    EXPECT_EQ(status, GetParam().checkStatus) << output;
    EXPECT_NE(output.find(GetParam().checkLine), std::string::npos) << output;
    EXPECT_NE(output.find("\nAUTOINPUT.DBServerName = \n"), std::string::npos) << output;
    EXPECT_TRUE(IsValidUtf8(output)) << "raw bytes of the file reached the report";
    EXPECT_EQ(Snapshot(), m_before);
}

TEST_P(BadSettingsFile, StartReportsItAndExitNeverWritesAnUnusableFile)
{
    if (GetParam().needsUnprivilegedReader && ::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads a file of mode 000: only `scan --check` runs as another user";
    std::vector<std::string> events;
    ModalWatcher answerer(events); // the library messages, should a library be missing
    MainWindow window(NativeDesktop());
    ASSERT_TRUE(window.initialise());
    const auto* tip = window.findChild<MessageTip*>();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->tipText().contains(QString::fromStdString(GetParam().startNotice))) << tip->tipText().toStdString();
    const std::string log = ReadFile(m_work / "Log" / std::string(kLogFileName));
    EXPECT_NE(log.find("|14|设置文件“" + settingsPath().string() + "”"), std::string::npos) << log;
    EXPECT_EQ(window.settings().TimeSpan, GetParam().checkStatus == 0 ? 800 : 500);

    window.shutdown();
    const std::string logAtExit = ReadFile(m_work / "Log" / std::string(kLogFileName));
    if (GetParam().checkStatus != 0) {
        EXPECT_EQ(Snapshot(), m_before) << "an unusable file was written";
        EXPECT_NE(logAtExit.find("未能在设置文件“" + settingsPath().string() + "”中写入MinMain"), std::string::npos)
            << logAtExit;
    } else {
        EXPECT_NE(ReadFile(settingsPath()).find("\nMinMain=\n"), std::string::npos) << "a readable file is written";
        EXPECT_NE(ReadFile(settingsPath()).find("caf\xE9\xFF"), std::string::npos) << "other lines stay as they were";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSettingsFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A data folder that cannot be made (a file in its place) is reported at
// start-up, in the message tip and on standard error, as the log cannot be written.
TEST(DataFolder, ThatCannotBeMadeIsReportedAtStartUp)
{
    TempDir work;
    ScopedCurrentDir cwd(work.path());
    WriteFile(work / "not-a-folder", "");
    ScopedEnv dataDir("KAVINDO_DATA_DIR", (work / "not-a-folder").string());
    TempDir system;
    ScopedEnv systemDir("KAVINDO_SYSTEM_DIR", system.path().string());
    TempDir readerState;
    ScopedEnv reader("TRELMO_SIM_DIR", readerState.path().string());
    std::vector<std::string> events;
    ModalWatcher answerer(events);
    MainWindow window(NativeDesktop());
    ASSERT_TRUE(window.initialise());
    const auto* tip = window.findChild<MessageTip*>();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->tipText().startsWith(QStringLiteral("无法创建数据文件夹"))) << tip->tipText().toStdString();
    window.shutdown();
}

} // namespace
} // namespace kavindo::test
