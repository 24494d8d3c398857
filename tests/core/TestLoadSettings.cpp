#include "core/ControlLocator.h"
#include "core/LoadSettings.h"

#include "core/ScrambleText.h"
#include "core/SettingsFile.h"
#include "common/Utf8.h"
#include "support/TestEnvironment.h"

#include <cstring>
#include <functional>

using namespace kavindo;

namespace {

class LoadSettingsTest : public kavindo::test::SettingsFixture {
protected:
    Settings load()
    {
        Settings settings;
        LoadSettings(settings, bindings);
        return settings;
    }
    ButtonBindings bindings{};
};

TEST_F(LoadSettingsTest, DefaultsWithoutASettingsFile)
{
    const Settings s = load();
    EXPECT_EQ(s.TimeSpan, 500);
    EXPECT_EQ(s.CardMode, 2);
    EXPECT_EQ(s.Addr0, 0);
    EXPECT_EQ(s.Addr1, 1);
    EXPECT_EQ(s.Addr2, 2);
    EXPECT_EQ(s.FirstRwd, 0);
    EXPECT_EQ(s.CompType, 1);
    EXPECT_EQ(s.Left, 0);
    EXPECT_EQ(s.Up, 0);
    EXPECT_EQ(s.DBConfirm, 0);
    EXPECT_EQ(s.FindCardAttempts, 5);
    EXPECT_FALSE(s.MinMain || s.AutoAddEnter || s.DisplayPhoto || s.DisplayHospInfo || s.InputOnDBFail
                 || s.AutoAddPreSign || s.AutoTriEnd || s.Login || s.AutoStartInput || s.UseHook || s.AutoHook
                 || s.RvsSn || s.Show);
    EXPECT_STREQ(s.RegCode, "");
    EXPECT_EQ(s.Background, 12615680u);
    EXPECT_EQ(s.Normal, 13171450u);
    EXPECT_EQ(s.Loss, 16777088u);
    EXPECT_EQ(s.NotExist, 16777088u);
}

// One key of the file and the field it loads into.
struct KeyCase {
    const char* name;
    const char* section;
    const char* key;
    const char* value; // nullptr: the key is absent
    std::function<std::int64_t(const Settings&)> field;
    std::int64_t expected;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.section << '.' << c.key << '=' << (c.value ? c.value : "(absent)");
}

class LoadKeyTest : public LoadSettingsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(LoadKeyTest, AppliesTheKeysRule)
{
    const KeyCase& c = GetParam();
    if (c.value)
        writeSettings(std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n");
    EXPECT_EQ(c.field(load()), c.expected);
}

#define FIELD(name) [](const Settings& s) -> std::int64_t { return s.name; }

INSTANTIATE_TEST_SUITE_P(
    Keys, LoadKeyTest,
    ::testing::Values(
        KeyCase{"TimeSpanBelowFloor", "AUTOINPUT", "TimeSpan", "300", FIELD(TimeSpan), 500},
        KeyCase{"TimeSpanNotANumber", "AUTOINPUT", "TimeSpan", "abc", FIELD(TimeSpan), 500},
        KeyCase{"TimeSpanKept", "AUTOINPUT", "TimeSpan", "3000", FIELD(TimeSpan), 3000},
        KeyCase{"TimeSpanLeadingDigits", "AUTOINPUT", "TimeSpan", " 800ms", FIELD(TimeSpan), 800},
        KeyCase{"Addr1TooBig", "AUTOINPUT", "Addr1", "70000", FIELD(Addr1), 1},
        KeyCase{"Addr1Negative", "AUTOINPUT", "Addr1", "-5", FIELD(Addr1), 1},
        KeyCase{"Addr1Highest", "AUTOINPUT", "Addr1", "65535", FIELD(Addr1), 65535},
        KeyCase{"Addr2Empty", "AUTOINPUT", "Addr2", "", FIELD(Addr2), 2},
        KeyCase{"Addr0NotANumber", "AUTOINPUT", "Addr0", "x", FIELD(Addr0), 0},
        KeyCase{"LeftTooBig", "AUTOINPUT", "LEFT", "101", FIELD(Left), 0},
        KeyCase{"LeftHighest", "AUTOINPUT", "LEFT", "100", FIELD(Left), 100},
        KeyCase{"UpNegative", "AUTOINPUT", "UP", "-1", FIELD(Up), 0},
        KeyCase{"FlagZero", "AUTOINPUT", "AutoAddEnter", "0", FIELD(AutoAddEnter), 0},
        KeyCase{"FlagDoubleZero", "AUTOINPUT", "AutoAddEnter", "00", FIELD(AutoAddEnter), 1},
        KeyCase{"FlagTwo", "AUTOINPUT", "AutoAddEnter", "2", FIELD(AutoAddEnter), 1},
        KeyCase{"FlagYes", "AUTOINPUT", "DisplayPhoto", "yes", FIELD(DisplayPhoto), 1},
        KeyCase{"FlagEmpty", "AUTOINPUT", "InputOnDBFail", "", FIELD(InputOnDBFail), 0},
        KeyCase{"TrueFlagUpperCase", "AUTOINPUT", "LOGIN", "TRUE", FIELD(Login), 0},
        KeyCase{"TrueFlagCapitalised", "AUTOINPUT", "SHOW", "True", FIELD(Show), 0},
        KeyCase{"TrueFlag", "AUTOINPUT", "RvsSn", "true", FIELD(RvsSn), 1},
        KeyCase{"MinMainLowerCase", "AUTOINPUT", "MinMain", "true", FIELD(MinMain), 0},
        KeyCase{"MinMainUpperCase", "AUTOINPUT", "MinMain", "TRUE", FIELD(MinMain), 1},
        KeyCase{"DBConfirmNewDatabase", "AUTOINPUT", "DBConfirm", "6", FIELD(DBConfirm), 6},
        KeyCase{"DBConfirmNegative", "AUTOINPUT", "DBConfirm", "-3", FIELD(DBConfirm), 0},
        KeyCase{"CardModeRemainder", "AUTOINPUT", "CardMode", "5", FIELD(CardMode), 2},
        KeyCase{"CardModeThree", "AUTOINPUT", "CardMode", "3", FIELD(CardMode), 0},
        KeyCase{"CardModeEmpty", "AUTOINPUT", "CardMode", "", FIELD(CardMode), 2},
        KeyCase{"CardModeNegative", "AUTOINPUT", "CardMode", "-1", FIELD(CardMode), 2},
        KeyCase{"CardModeHugeNegative", "AUTOINPUT", "CardMode", "-99999999999", FIELD(CardMode), 1},
        KeyCase{"FirstRwdZero", "SysMode", "FirstRwd", "0", FIELD(FirstRwd), 0},
        KeyCase{"FirstRwdNegative", "SysMode", "FirstRwd", "-1", FIELD(FirstRwd), 0},
        KeyCase{"FirstRwdKept", "SysMode", "FirstRwd", "3", FIELD(FirstRwd), 3},
        KeyCase{"CompTypeNegative", "SysMode", "CompType", "-1", FIELD(CompType), 1},
        KeyCase{"CompTypeZero", "SysMode", "CompType", "0", FIELD(CompType), 0},
        KeyCase{"NumberSaturates", "AUTOINPUT", "TermID", "99999999999", FIELD(TermID), 2147483647},
        KeyCase{"ColourSigned", "COLOR", "Normal", "-1", FIELD(Normal), 0xFFFFFFFF},
        KeyCase{"ColourEmptyGetsDefault", "COLOR", "BGLoss", "", FIELD(BGLoss), 12615680},
        KeyCase{"ColourKept", "COLOR", "NotExist", "65280", FIELD(NotExist), 65280},
        KeyCase{"AutoHookNeedsUseHook", "AUTOINPUT", "AutoHook", "1", FIELD(AutoHook), 0},
        KeyCase{"UseHookUpperCase", "AUTOINPUT", "USEHOOK", "TRUE", FIELD(UseHook), 0}),
    [](const auto& info) { return std::string(info.param.name); });

#undef FIELD

TEST_F(LoadSettingsTest, PrefixAndSuffixOnlyUnderTheirFlags)
{
    writeSettings("[AUTOINPUT]\nAutoAddPreSign=0\nPreSign=ID:\nAutoTriEnd=1\nDeputyExtend=-2\n");
    Settings s = load();
    EXPECT_STREQ(s.PreSign, "");
    EXPECT_STREQ(s.DeputyExtend, "-2");

    writeSettings("[AUTOINPUT]\nAutoAddPreSign=1\nPreSign=ID:\nAutoTriEnd=0\nDeputyExtend=-2\n");
    s = load();
    EXPECT_STREQ(s.PreSign, "ID:");
    EXPECT_STREQ(s.DeputyExtend, "");
}

TEST_F(LoadSettingsTest, OverlongTextsAreCutToTheirFields)
{
    const std::string chinese = "前缀前缀前缀前缀"; // 8 characters, 24 bytes
    writeSettings("[AUTOINPUT]\nAutoAddPreSign=1\nPreSign=" + std::string(40, 'p') + "\nAutoTriEnd=1\nDeputyExtend="
                  + chinese + "\n");
    const Settings s = load();
    EXPECT_EQ(std::string(s.PreSign), std::string(20, 'p'));
    // 20 bytes hold six whole characters; the seventh would be split.
    EXPECT_EQ(std::string(s.DeputyExtend), chinese.substr(0, 18));
}

TEST_F(LoadSettingsTest, RegCodeIsUnscrambledWithTheSiteTable)
{
    const ScrambleTable table = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    writeKeyFile("[Keys]\nScrambleTable=112233445566\n");
    std::string stored;
    ScrambleText("REG-2026", ScrambleDirection::Scramble, stored, table);
    writeSettings("[AUTOINPUT]\nRegCode=" + stored + "\n");
    EXPECT_STREQ(load().RegCode, "REG-2026");
}

TEST_F(LoadSettingsTest, RegCodeDefaultsToTheSiteCodeAndIsCut)
{
    std::string defaultCode;
    ScrambleText("SITE", ScrambleDirection::Scramble, defaultCode, kDefaultScrambleTable);
    writeKeyFile("[Keys]\nRegCode=" + defaultCode + "\n");
    EXPECT_STREQ(load().RegCode, "SITE");

    std::string longCode;
    ScrambleText(std::string(100, 'r'), ScrambleDirection::Scramble, longCode, kDefaultScrambleTable);
    writeSettings("[AUTOINPUT]\nRegCode=" + longCode.substr(0, 200) + "\n");
    EXPECT_EQ(std::string(load().RegCode), std::string(63, 'r'));
}

TEST_F(LoadSettingsTest, BindingsLoadOnlyWithUseHookAndAPositiveAmountKey)
{
    std::string hook = "[HOOK]\n";
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        hook += "Button" + n + "=收费" + n + "\nButtonID" + n + "=" + std::to_string(1000 + i) + "\nEdit" + n + "="
            + (i == 2 ? "0" : std::to_string(2000 + i)) + "\n";
    }
    writeSettings("[AUTOINPUT]\nUSEHOOK=true\nAutoHook=1\n" + hook);
    const Settings s = load();
    EXPECT_TRUE(s.AutoHook);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bindings[i].bindingNumber, 10101 + i);
        if (i == 2) {
            EXPECT_EQ(bindings[i].buttonId, 0u);
            EXPECT_EQ(bindings[i].amountId, 0u);
            EXPECT_STREQ(bindings[i].caption, "");
        } else {
            EXPECT_EQ(bindings[i].buttonId, 1000 + i);
            EXPECT_EQ(bindings[i].amountId, 2000 + i);
            EXPECT_EQ(std::string(bindings[i].caption), "收费" + std::to_string(i));
        }
    }

    ButtonBindings untouched{};
    writeSettings("[AUTOINPUT]\nUSEHOOK=false\nAutoHook=1\n" + hook);
    Settings withoutHook;
    LoadSettings(withoutHook, untouched);
    EXPECT_FALSE(withoutHook.AutoHook);
    EXPECT_EQ(untouched[0].amountId, 0u);
    EXPECT_EQ(untouched[0].bindingNumber, 0u);
}

TEST_F(LoadSettingsTest, BindingRecordsKeepWhatTheFileDoesNotReplace)
{
    ButtonBindings b{};
    CopyToField(b[0].caption, "old caption");
    b[0].buttonId = 7;
    b[0].amountId = 8;
    b[1] = b[0];
    writeSettings("[HOOK]\nEdit0=0\nButtonID0=99\nEdit1=55\nButtonID1=66\nButton1=\n");
    LoadButtonBindings(LoadSettingsFile(), b);
    EXPECT_EQ(b[0].buttonId, 7u);
    EXPECT_EQ(b[0].amountId, 8u);
    EXPECT_EQ(b[1].buttonId, 66u);
    EXPECT_EQ(b[1].amountId, 55u);
    EXPECT_STREQ(b[1].caption, "old caption");
}

TEST_F(LoadSettingsTest, BindingsRoundTripThroughTheFile)
{
    ButtonBindings saved{};
    CopyToField(saved[0].caption, std::string(200, 'c'));
    saved[0].buttonId = 4000000000u;
    saved[0].amountId = 1001;
    CopyToField(saved[4].caption, "确定");
    saved[4].buttonId = 12;
    saved[4].amountId = 13;
    IniDocument file = LoadSettingsFile();
    StoreButtonBindings(file, saved);
    ASSERT_TRUE(file.save());
    EXPECT_EQ(ReadSetting(kSectionHook, "ButtonID0"), "4000000000");
    EXPECT_EQ(ReadSetting(kSectionHook, "Edit2"), "0");

    ButtonBindings loaded{};
    LoadButtonBindings(LoadSettingsFile(), loaded);
    EXPECT_EQ(std::string(loaded[0].caption), std::string(115, 'c'));
    EXPECT_EQ(loaded[0].buttonId, 4000000000u);
    EXPECT_EQ(loaded[0].amountId, 1001u);
    EXPECT_STREQ(loaded[4].caption, "确定");
    EXPECT_EQ(loaded[4].amountId, 13u);
    EXPECT_EQ(std::memcmp(&loaded[1], &saved[1], sizeof(ButtonBinding)), 0);
}

TEST_F(LoadSettingsTest, LocatorsRoundTripAndFollowTheAmountKeyRule)
{
    BindingLocators saved{};
    saved[0] = {{"charge", "收费 = 窗口", "0/2", "push button"}, {"charge", "收费 = 窗口", "1/0", "text"}};
    saved[1].button = {"other", "old", "9", "push button"};
    IniDocument file = LoadSettingsFile();
    StoreBindingLocators(file, saved);
    ASSERT_TRUE(file.save());
    WriteSetting(kSectionHook, "Edit0", "1");
    EXPECT_EQ(ReadSetting(kSectionHook, "ButtonPath0"), "0/2");

    BindingLocators loaded{};
    loaded[1].button = {"memory", "kept", "4", "push button"};
    LoadBindingLocators(LoadSettingsFile(), loaded);
    EXPECT_EQ(loaded[0].button, saved[0].button);
    EXPECT_EQ(loaded[0].amount, saved[0].amount);
    // Edit1 is 0: the binding keeps what the picker put into memory.
    EXPECT_EQ(loaded[1].button.program, "memory");
}

} // namespace
