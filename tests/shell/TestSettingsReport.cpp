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

TEST_F(SettingsReportTest, BadKeyFileIsReported)
{
    writeKeyFile("[Keys]\nScrambleTable=nothex\n");
    const std::string report = SettingsReport();
    EXPECT_NE(report.find("Kavindo.key: ScrambleTable is not twelve hexadecimal digits"), std::string::npos);
}

} // namespace
