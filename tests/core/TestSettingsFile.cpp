#include "core/SettingsFile.h"

#include "support/TestEnvironment.h"

using namespace kavindo;
using kavindo::test::ScopedEnv;
using kavindo::test::TempDir;
using kavindo::test::WriteFile;

namespace {

TEST(SettingsFile, LocationHasExactlyOneSlash)
{
    const struct {
        std::optional<std::string> systemDir;
        std::string expected;
    } cases[] = {
        {"/srv/kavindo", "/srv/kavindo/DozeVO.Ini"},
        {"/srv/kavindo/", "/srv/kavindo/DozeVO.Ini"},
        {std::nullopt, "/etc/kavindo/DozeVO.Ini"},
        {"", "/etc/kavindo/DozeVO.Ini"},
    };
    for (const auto& c : cases) {
        ScopedEnv env("KAVINDO_SYSTEM_DIR", c.systemDir);
        EXPECT_EQ(SettingsFilePath(), c.expected) << c.systemDir.value_or("(unset)");
    }
}

TEST(SettingsFile, LocationIsBuiltAnewAtEveryAccess)
{
    TempDir first;
    TempDir second;
    WriteFile(first / "DozeVO.Ini", "[AUTOINPUT]\nTimeSpan=800\n");
    WriteFile(second / "DozeVO.Ini", "[AUTOINPUT]\nTimeSpan=2000\n");
    {
        ScopedEnv env("KAVINDO_SYSTEM_DIR", first.path().string());
        EXPECT_EQ(ReadSetting(kSectionAutoInput, "TimeSpan"), "800");
    }
    ScopedEnv env("KAVINDO_SYSTEM_DIR", second.path().string() + "/");
    EXPECT_EQ(ReadSetting(kSectionAutoInput, "TimeSpan"), "2000");
    ASSERT_TRUE(WriteSetting(kSectionAutoInput, "MinMain", "TRUE"));
    EXPECT_EQ(ReadSetting(kSectionAutoInput, "minmain"), "TRUE");
    EXPECT_EQ(kavindo::test::ReadFile(first / "DozeVO.Ini"), "[AUTOINPUT]\nTimeSpan=800\n");
}

} // namespace
