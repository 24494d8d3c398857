#include "platform/xdg/AutoStart.h"

#include "support/TestEnvironment.h"

#include <sys/stat.h>

#include <filesystem>

using namespace kavindo;
using kavindo::test::ReadFile;
using kavindo::test::ScopedEnv;
using kavindo::test::TempDir;
using kavindo::test::WriteFile;

namespace {

class AutoStartTest : public ::testing::Test {
protected:
    TempDir m_root;
    std::filesystem::path m_folder = m_root / "xdg" / "autostart";
    ScopedEnv m_env{"KAVINDO_AUTOSTART_DIR", m_folder.string()};

    std::filesystem::path entry() const { return m_folder / "Mervinto.desktop"; }
};

TEST_F(AutoStartTest, RegisterCreatesTheFolderAndAnEntryThatStartsTheProgram)
{
    ASSERT_TRUE(RegisterAutoStart("/opt/kavindo/bin/scan"));
    EXPECT_EQ(AutoStartEntryPath(), entry().string());
    EXPECT_EQ(ReadFile(entry()), "[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Name=Kavindo\n"
                                 "Exec=/opt/kavindo/bin/scan\n"
                                 "Terminal=false\n");
    // Every user's session has to read it.
    struct stat info {};
    ASSERT_EQ(::stat(entry().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(AutoStartTest, RegisteringAgainReplacesTheEntryAndLeavesNoTemporaryFile)
{
    ASSERT_TRUE(RegisterAutoStart("/usr/bin/old"));
    ASSERT_TRUE(RegisterAutoStart("/usr/bin/scan"));
    EXPECT_NE(ReadFile(entry()).find("Exec=/usr/bin/scan\n"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 1);
}

// A path with blanks, quotes or percent signs must still start that program and
// nothing else: quoted and escaped as the desktop entry format wants.
TEST_F(AutoStartTest, RegisterQuotesAPathWithReservedCharacters)
{
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/Kavindo 2/scan", "Exec=\"/opt/Kavindo 2/scan\"\n"},
        {"/opt/100%/scan", "Exec=/opt/100%%/scan\n"},
        {"/opt/a$b/\"x\"/scan", "Exec=\"/opt/a\\\\$b/\\\\\"x\\\\\"/scan\"\n"},
        {"/opt/a\\b/scan", "Exec=\"/opt/a\\\\\\\\b/scan\"\n"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(RegisterAutoStart(c.path)) << c.path;
        EXPECT_NE(ReadFile(entry()).find(c.exec), std::string::npos) << c.path << "\n" << ReadFile(entry());
    }
}

TEST_F(AutoStartTest, RemoveDeletesTheEntryAndSucceedsWhenThereIsNone)
{
    ASSERT_TRUE(RegisterAutoStart("/usr/bin/scan"));
    EXPECT_TRUE(RemoveAutoStart());
    EXPECT_FALSE(std::filesystem::exists(entry()));
    EXPECT_TRUE(RemoveAutoStart());
    std::filesystem::remove_all(m_folder);
    EXPECT_TRUE(RemoveAutoStart());
}

// Tests run as root, who may write anywhere; a folder that is a file stands in
// for one the user has no right to write.
TEST_F(AutoStartTest, WithoutAWritableFolderBothFailAndChangeNothing)
{
    std::filesystem::create_directories(m_folder.parent_path());
    WriteFile(m_folder, "not a folder");
    EXPECT_FALSE(RegisterAutoStart("/usr/bin/scan"));
    EXPECT_FALSE(RemoveAutoStart());
    EXPECT_EQ(ReadFile(m_folder), "not a folder");
}

TEST(AutoStartFolder, DefaultsToTheMachineWideFolder)
{
    ScopedEnv unset("KAVINDO_AUTOSTART_DIR", std::nullopt);
    EXPECT_EQ(AutoStartFolder(), "/etc/xdg/autostart");
    ScopedEnv empty("KAVINDO_AUTOSTART_DIR", "");
    EXPECT_EQ(AutoStartEntryPath(), "/etc/xdg/autostart/Mervinto.desktop");
}

} // namespace
