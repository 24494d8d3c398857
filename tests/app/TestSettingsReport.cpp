#include "app/SettingsReport.h"

#include "core/ScrambleText.h"
#include "support/TestEnvironment.h"

#include <sstream>

using namespace kavindo;

namespace {

class SettingsReportTest : public kavindo::test::SettingsFixture {};

std::string Scrambled(const std::string& plain)
{
    std::string out;
    ScrambleText(plain, ScrambleDirection::Scramble, out, kDefaultScrambleTable);
    return out;
}

std::size_t WarningLines(const std::string& report)
{
    std::size_t count = 0;
    for (std::size_t at = report.find("\nwarning: "); at != std::string::npos; at = report.find("\nwarning: ", at + 1))
        ++count;
    return count;
}

TEST_F(SettingsReportTest, MissingFileIsOneClearLineThenTheDefaults)
{
    const std::string report = SettingsReport();
    EXPECT_TRUE(report.starts_with("settings file " + settingsPath().string() + " is missing"));
    EXPECT_NE(report.find("\nAUTOINPUT.TimeSpan = 500\n"), std::string::npos);
    EXPECT_NE(report.find("\nSysMode.CompType = 1\n"), std::string::npos);
}

TEST_F(SettingsReportTest, CredentialsAreNeverShown)
{
    const std::string password = "Pa55-word";
    writeSettings("[AUTOINPUT]\nDBPWD=" + Scrambled(password) + "\nDBUSER=" + Scrambled("kav_reader")
                  + "\nCODE=\nRegCode=" + Scrambled("REGISTERED") + "\nDBServerName=db.campus\n");
    const std::string report = SettingsReport();
    EXPECT_NE(report.find("AUTOINPUT.DBPWD = (set)\n"), std::string::npos);
    EXPECT_NE(report.find("AUTOINPUT.DBUSER = (set)\n"), std::string::npos);
    EXPECT_NE(report.find("AUTOINPUT.CODE = (empty)\n"), std::string::npos);
    EXPECT_NE(report.find("AUTOINPUT.RegCode = (set)\n"), std::string::npos);
    EXPECT_NE(report.find("AUTOINPUT.DBServerName = db.campus\n"), std::string::npos);
    for (const std::string& secret : {password, Scrambled(password), std::string("kav_reader"),
                                     std::string("REGISTERED"), Scrambled("REGISTERED")})
        EXPECT_EQ(report.find(secret), std::string::npos) << secret;
}

TEST_F(SettingsReportTest, EveryKeyOnItsOwnLine)
{
    const std::string report = SettingsReport();
    const char* keys[] = {
        "AUTOINPUT.MinMain", "AUTOINPUT.AutoStart", "AUTOINPUT.AutoStartInput", "AUTOINPUT.AutoAddEnter",
        "AUTOINPUT.DisplayPhoto", "AUTOINPUT.DisplayHospInfo", "AUTOINPUT.InputOnDBFail",
        "AUTOINPUT.AutoAddPreSign", "AUTOINPUT.PreSign", "AUTOINPUT.AutoTriEnd", "AUTOINPUT.DeputyExtend",
        "AUTOINPUT.TimeSpan", "AUTOINPUT.SysID", "AUTOINPUT.RegCode", "AUTOINPUT.LOGIN", "AUTOINPUT.SERVER",
        "AUTOINPUT.USER", "AUTOINPUT.CODE", "AUTOINPUT.SorvaneUrl", "AUTOINPUT.DBServerName",
        "AUTOINPUT.Database", "AUTOINPUT.DBUSER", "AUTOINPUT.DBPWD", "AUTOINPUT.DBConfirm", "AUTOINPUT.AppID",
        "AUTOINPUT.IDType", "AUTOINPUT.USEHOOK", "AUTOINPUT.AutoHook", "AUTOINPUT.TermID", "AUTOINPUT.SHOW",
        "AUTOINPUT.LEFT", "AUTOINPUT.UP", "AUTOINPUT.Addr0", "AUTOINPUT.Addr1", "AUTOINPUT.Addr2",
        "AUTOINPUT.CardMode", "AUTOINPUT.RvsSn", "AUTOINPUT.IDXComm", "AUTOINPUT.KeyOutput", "SysMode.FirstRwd", "SysMode.CompType",
        "COLOR.Background", "COLOR.Normal", "COLOR.BGLoss", "COLOR.Loss", "COLOR.BGCardLoss", "COLOR.CardLoss",
        "COLOR.BGDBLoss", "COLOR.DBLoss", "COLOR.BGNotExist", "COLOR.NotExist", "HOOK.Button0", "HOOK.ButtonID0",
        "HOOK.Edit0", "HOOK.Button4", "HOOK.ButtonID4", "HOOK.Edit4",
    };
    for (const char* key : keys)
        EXPECT_NE(report.find(std::string("\n") + key + " = "), std::string::npos) << key;
}

// A value that reads differently from how it looks gets one warning line naming
// its key; the value still reads as the settings rules say.
TEST_F(SettingsReportTest, ValuesThatReadOtherwiseThanTheyLookAreWarned)
{
    struct Case {
        const char* section;
        const char* line;   // as written in the file
        const char* shown;  // the key's line in the report
        const char* warned; // the warning, or "" for none
    };
    const Case cases[] = {
        {"AUTOINPUT", "LOGIN=TRUE", "AUTOINPUT.LOGIN = false",
         "AUTOINPUT.LOGIN = \"TRUE\" reads as false: this flag is true only when exactly \"true\""},
        {"AUTOINPUT", "LOGIN=True", "AUTOINPUT.LOGIN = false", "AUTOINPUT.LOGIN = \"True\" reads as false"},
        {"AUTOINPUT", "SHOW=1", "AUTOINPUT.SHOW = false", "AUTOINPUT.SHOW = \"1\" reads as false"},
        {"AUTOINPUT", "USEHOOK=yes", "AUTOINPUT.USEHOOK = false", "AUTOINPUT.USEHOOK = \"yes\" reads as false"},
        {"AUTOINPUT", "LOGIN=true", "AUTOINPUT.LOGIN = true", ""},
        {"AUTOINPUT", "LOGIN=false", "AUTOINPUT.LOGIN = false", ""},
        {"AUTOINPUT", "MinMain=true", "AUTOINPUT.MinMain = false",
         "AUTOINPUT.MinMain = \"true\" reads as false: this flag is true only when exactly \"TRUE\""},
        {"AUTOINPUT", "InputOnDBFail=false", "AUTOINPUT.InputOnDBFail = true",
         "AUTOINPUT.InputOnDBFail = \"false\" reads as true: these flags are false only when empty or exactly \"0\""},
        {"AUTOINPUT", "AutoAddEnter=00", "AUTOINPUT.AutoAddEnter = true", "AUTOINPUT.AutoAddEnter = \"00\" reads as true"},
        {"AUTOINPUT", "AutoAddEnter=0", "AUTOINPUT.AutoAddEnter = false", ""},
        {"AUTOINPUT", "AutoAddEnter=yes", "AUTOINPUT.AutoAddEnter = true", ""},
        {"AUTOINPUT", "TimeSpan=5000ms", "AUTOINPUT.TimeSpan = 5000",
         "AUTOINPUT.TimeSpan = \"5000ms\" reads as 5000: a number ends at its first non-digit"},
        {"AUTOINPUT", "TimeSpan=100", "AUTOINPUT.TimeSpan = 500",
         "AUTOINPUT.TimeSpan = \"100\" is below 500: 500 is used"},
        {"AUTOINPUT", "TimeSpan=800", "AUTOINPUT.TimeSpan = 800", ""},
        {"AUTOINPUT", "LEFT=150", "AUTOINPUT.LEFT = 0", "AUTOINPUT.LEFT = \"150\" is outside 0..100: 0 is used"},
        {"AUTOINPUT", "Addr1=-5", "AUTOINPUT.Addr1 = 1", "AUTOINPUT.Addr1 = \"-5\" is outside 0..65535: 1 is used"},
        {"AUTOINPUT", "CardMode=5", "AUTOINPUT.CardMode = 2",
         "AUTOINPUT.CardMode = \"5\" reads as 2: the scheme is taken modulo 3"},
        {"AUTOINPUT", "DBConfirm=web", "AUTOINPUT.DBConfirm = 0",
         "AUTOINPUT.DBConfirm = \"web\" reads as 0: a number ends at its first non-digit"},
        {"SysMode", "CompType=-1", "SysMode.CompType = 1", "SysMode.CompType = \"-1\" is outside 0..2147483647"},
        {"COLOR", "Normal=red", "COLOR.Normal = 0 ", "COLOR.Normal = \"red\" reads as 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        writeSettings(std::string("[") + c.section + "]\n" + c.line + "\n");
        const std::string report = SettingsReport();
        EXPECT_NE(report.find(std::string("\n") + c.shown), std::string::npos) << report;
        const std::size_t warnings = WarningLines(report);
        if (*c.warned) {
            EXPECT_NE(report.find(std::string("\nwarning: ") + c.warned), std::string::npos) << report;
            EXPECT_EQ(warnings, 1u) << report;
        } else {
            EXPECT_EQ(warnings, 0u) << report;
        }
    }
}

TEST_F(SettingsReportTest, BadKeyFileIsReported)
{
    writeKeyFile("[Keys]\nScrambleTable=nothex\n");
    const std::string report = SettingsReport();
    EXPECT_NE(report.find("Kavindo.key: ScrambleTable is not twelve hexadecimal digits"), std::string::npos);
}

} // namespace
