#include "platform/portal/RestoreTokenFile.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace kavindo::test {
namespace {

mode_t Mode(const std::filesystem::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The token lets whoever holds it type unasked: only the user may read it,
// in a folder only the user may enter, and each start's token replaces the last.
TEST(RestoreTokenFileTest, KeptForTheUserAloneAndReplacedByTheNext)
{
    TempDir home;
    const std::filesystem::path folder = home / "data" / "kavindo";
    const RestoreTokenFile file(folder.string());
    EXPECT_EQ(file.read(), "");

    ASSERT_TRUE(file.write("0f6a1c2e-first"));
    ASSERT_TRUE(file.write("7d3b9e41-second"));
    EXPECT_EQ(file.read(), "7d3b9e41-second");
    EXPECT_EQ(file.path(), (folder / "remote-desktop-token").string());
    EXPECT_EQ(Mode(file.path()), 0600);
    EXPECT_EQ(Mode(folder), 0700);
    EXPECT_EQ(Mode(home / "data"), 0700);
}

struct StoredCase {
    const char* label;
    std::string content;
    std::string token;
};

void PrintTo(const StoredCase& c, std::ostream* out)
{
    *out << c.label;
}

class StoredTokenTest : public ::testing::TestWithParam<StoredCase> {};

// Only a token as the portal gives it is sent back to it.
TEST_P(StoredTokenTest, ReadsOnlyAPlainToken)
{
    TempDir folder;
    std::ofstream(folder / "remote-desktop-token", std::ios::binary) << GetParam().content;
    EXPECT_EQ(RestoreTokenFile(folder.path().string()).read(), GetParam().token);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, StoredTokenTest,
    ::testing::Values(StoredCase{"Plain", "5b0e2a8c-1d4f-4e6a-9c3b-7a1e2f3d4c5b\n", "5b0e2a8c-1d4f-4e6a-9c3b-7a1e2f3d4c5b"},
                      StoredCase{"WithoutLineEnd", "abc", "abc"},
                      StoredCase{"Empty", "", ""},
                      StoredCase{"SpaceInside", "abc def\n", ""},
                      StoredCase{"ControlCharacter", "abc\x1b[2J\n", ""},
                      StoredCase{"TooLong", std::string(5000, 'a') + "\n", ""}));

} // namespace
} // namespace kavindo::test
