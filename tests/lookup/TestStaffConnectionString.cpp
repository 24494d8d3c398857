// How the log-in reaches the staff database: the keys, their defaults and the
// connection string built from them.
#include "support/StaffDatabase.h"
#include "app/SettingsReport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace kavindo;
using namespace kavindo::test;

namespace {

using StaffConnectionStringTest = SettingsFixture;

TEST_F(StaffConnectionStringTest, DefaultsReachOraclesDriverByTnsName)
{
    writeSettings("[AUTOINPUT]\nSERVER=" + Scrambled("ORCL") + "\nUSER=" + Scrambled("scott") + "\nCODE="
                  + Scrambled("tiger") + "\n");
    const StaffConnectionSettings s = ReadStaffConnectionSettings();
    EXPECT_EQ(BuildStaffConnectionString(s), "Driver={Oracle 19 ODBC driver};DBQ=ORCL;Uid=scott;Pwd=tiger;");
}

TEST_F(StaffConnectionStringTest, KeysNameDriverServerAttributeAndExtras)
{
    writeSettings("[AUTOINPUT]\nEmpDriver=PostgreSQL Unicode\nEmpServerKey=Server\nEmpAttributes=Port=5432\n"
                  "SERVER=" + Scrambled("db.example") + "\nUSER=" + Scrambled("staff") + "\nCODE=" + Scrambled("pw")
                  + "\n");
    EXPECT_EQ(BuildStaffConnectionString(ReadStaffConnectionSettings()),
              "Driver={PostgreSQL Unicode};Server=db.example;Uid=staff;Pwd=pw;Port=5432;");
}

TEST_F(StaffConnectionStringTest, ValuesCannotAddAttributes)
{
    writeSettings("[AUTOINPUT]\nSERVER=" + Scrambled("ORCL;Driver=evil") + "\nUSER=" + Scrambled("a}b")
                  + "\nCODE=" + Scrambled("p;w{") + "\n");
    EXPECT_EQ(BuildStaffConnectionString(ReadStaffConnectionSettings()),
              "Driver={Oracle 19 ODBC driver};DBQ={ORCL;Driver=evil};Uid={a}}b};Pwd={p;w{};");
}

TEST_F(StaffConnectionStringTest, LoginSettingsCompleteOnlyWithAllThreeKeys)
{
    const std::string all = "[AUTOINPUT]\nSERVER=" + Scrambled("ORCL") + "\nUSER=" + Scrambled("scott") + "\nCODE="
                            + Scrambled("tiger") + "\n";
    writeSettings(all);
    EXPECT_TRUE(LoginSettingsComplete());
    for (const char* missing : {"SERVER", "USER", "CODE"}) {
        SCOPED_TRACE(missing);
        writeSettings(all);
        WriteSetting(kSectionAutoInput, missing, "");
        EXPECT_FALSE(LoginSettingsComplete());
    }
}

TEST_F(StaffConnectionStringTest, CheckReportShowsHowTheStaffDatabaseIsReached)
{
    writeSettings("[AUTOINPUT]\nEmpAttributes=Port=1521\nCODE=" + Scrambled("tiger") + "\n");
    const std::string report = SettingsReport();
    EXPECT_NE(report.find("\nAUTOINPUT.EmpDriver = Oracle 19 ODBC driver\n"), std::string::npos);
    EXPECT_NE(report.find("\nAUTOINPUT.EmpServerKey = DBQ\n"), std::string::npos);
    EXPECT_NE(report.find("\nAUTOINPUT.EmpAttributes = Port=1521\n"), std::string::npos);
    EXPECT_EQ(report.find("tiger"), std::string::npos);
}

} // namespace
