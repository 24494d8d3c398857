#include "app/SettingsReport.h"
#include "support/IdentityDatabase.h"
#include "support/TestEnvironment.h"
#include "lookup/OdbcConnectionString.h"

using namespace kavindo;
using namespace kavindo::test;

namespace {

class OdbcSettingsTest : public SettingsFixture {};

TEST_F(OdbcSettingsTest, DefaultsToSqlServerOverFreeTds)
{
    writeSettings("[AUTOINPUT]\nDBServerName=db.campus\nDatabase=ykt\n");
    const OdbcConnectionSettings s = ReadOdbcConnectionSettings();
    EXPECT_EQ(BuildOdbcConnectionString(s),
              "Driver={FreeTDS};Server=db.campus;Database=ykt;Uid=;Pwd=;Port=1433;TDS_Version=7.3;");
    const std::string report = SettingsReport();
    EXPECT_NE(report.find("AUTOINPUT.DBDriver = FreeTDS\n"), std::string::npos);
    EXPECT_NE(report.find("AUTOINPUT.DBAttributes = Port=1433;TDS_Version=7.3\n"), std::string::npos);
}

TEST_F(OdbcSettingsTest, SiteDriverAttributesAndUnscrambledCredentials)
{
    writeSettings("[AUTOINPUT]\nDBDriver=PostgreSQL Unicode\nDBAttributes=Port=5433;SSLmode=require\n"
                  "DBServerName=10.0.0.5\nDatabase=identity\nDBUSER=" + Scrambled("reader") + "\nDBPWD="
                  + Scrambled("p;w}d") + "\n");
    const OdbcConnectionSettings s = ReadOdbcConnectionSettings();
    EXPECT_TRUE(s.complete());
    EXPECT_EQ(BuildOdbcConnectionString(s), "Driver={PostgreSQL Unicode};Server=10.0.0.5;Database=identity;"
                                            "Uid=reader;Pwd={p;w}}d};Port=5433;SSLmode=require;");
    const std::string report = SettingsReport();
    EXPECT_NE(report.find("AUTOINPUT.DBDriver = PostgreSQL Unicode\n"), std::string::npos);
    EXPECT_EQ(report.find("p;w}d"), std::string::npos);
}

// A value can never end its attribute early and add one of its own.
TEST(OdbcValueTest, QuotesWhatWouldEndTheValue)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain-Value_1.db", "plain-Value_1.db"},
        {"/srv/identity db/ykt.db", "/srv/identity db/ykt.db"},
        {"a;Driver=evil", "{a;Driver=evil}"},
        {"x}y", "{x}}y}"},
        {"{braced}", "{{braced}}}"},
        {" padded ", "{ padded }"},
        {"", ""},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(OdbcValue(value), expected) << value;
}

} // namespace
