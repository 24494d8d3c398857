// Which connection attributes of DBAttributes and EmpAttributes reach the
// driver: only those each driver documents as harmless. Anything that can make
// the driver manager or a driver load a library, or write a file, stays out
// and is reported with its reason.
#include "lookup/OdbcAttributeFilter.h"
#include "lookup/OdbcConnectionString.h"
#include "lookup/StaffConnectionString.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace kavindo;

namespace {

struct AttributeCase {
    const char* name;
    const char* driver;
    const char* attributes;
    const char* accepted;
    // The refused attributes as --check prints them, "|"-separated.
    const char* refused;
};

std::string CheckLines(const std::vector<RefusedAttribute>& refused)
{
    std::string lines;
    for (const RefusedAttribute& r : refused)
        lines += (lines.empty() ? "" : "|") + RefusalCheckLine(r);
    return lines;
}

class AttributeTable : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(AttributeTable, AcceptsTheDriversHarmlessAttributesOnly)
{
    const AttributeCase& c = GetParam();
    const FilteredAttributes result = FilterOdbcAttributes("DBAttributes", c.driver, c.attributes);
    EXPECT_EQ(result.accepted, c.accepted);
    EXPECT_EQ(CheckLines(result.refused), c.refused);
}

constexpr const char* kLoads =
    " driver documents as harmless (it may make the driver load a library or write files)";

const std::string kSqliteLoadExt = std::string("DBAttributes: LoadExt=/tmp/x.so is left out: not an attribute the SQLite") + kLoads;
const std::string kTdsDump = std::string("DBAttributes: DumpFile=/home/other/.bashrc is left out: not an attribute the FreeTDS") + kLoads;
const std::string kTdsDriver = std::string("DBAttributes: Driver=/tmp/evil.so is left out: not an attribute the FreeTDS") + kLoads;
const std::string kPgPqopt = std::string("DBAttributes: pqopt=sslkey=/tmp/k is left out: not an attribute the PostgreSQL") + kLoads;
const std::string kPgConnSettings = std::string("DBAttributes: ConnSettings=SET x=1 is left out: not an attribute the PostgreSQL") + kLoads;
const std::string kPgFileDsn = std::string("DBAttributes: FILEDSN=/tmp/dsn is left out: not an attribute the PostgreSQL") + kLoads;
const std::string kOracleTll = std::string("DBAttributes: TLL=/tmp/t.so is left out: not an attribute the Oracle") + kLoads;
// Split where every driver splits: the brace opens nothing, so neither half passes.
const std::string kBraced = "DBAttributes: Port={1 is left out: not a key=value attribute without braces|"
                            "DBAttributes: LoadExt=x} is left out: not a key=value attribute without braces";
const std::string kNoValue = "DBAttributes: Setup is left out: not a key=value attribute without braces";
const std::string kUnknown = "DBAttributes: Port=3306 is left out: the driver \"MySQL ODBC 8.0\" is not one whose "
                             "attributes are known (FreeTDS, PostgreSQL, SQLite, Oracle)";

const AttributeCase kCases[] = {
    {"FreeTdsDefaults", "FreeTDS", "Port=1433;TDS_Version=7.3", "Port=1433;TDS_Version=7.3;", ""},
    {"FreeTdsCaseAndBlanks", "FreeTDS", " port = 1433 ; clientcharset=UTF-8;", "port=1433;clientcharset=UTF-8;", ""},
    {"FreeTdsDumpFile", "FreeTDS", "Port=1433;DumpFile=/home/other/.bashrc", "Port=1433;", kTdsDump.c_str()},
    {"FreeTdsDriverPath", "FreeTDS", "Driver=/tmp/evil.so;Port=1", "Port=1;", kTdsDriver.c_str()},
    {"PostgreSqlHarmless", "PostgreSQL Unicode", "Port=5432;ByteaAsLongVarBinary=1;SSLmode=require",
     "Port=5432;ByteaAsLongVarBinary=1;SSLmode=require;", ""},
    {"PostgreSqlPqopt", "PostgreSQL ANSI", "pqopt=sslkey=/tmp/k", "", kPgPqopt.c_str()},
    {"PostgreSqlConnSettings", "PostgreSQL Unicode", "ConnSettings=SET x=1;Port=5432", "Port=5432;",
     kPgConnSettings.c_str()},
    {"PostgreSqlFileDsn", "PostgreSQL Unicode", "FILEDSN=/tmp/dsn", "", kPgFileDsn.c_str()},
    {"SqliteTimeout", "SQLite3", "Timeout=5000;StepAPI=1", "Timeout=5000;StepAPI=1;", ""},
    {"SqliteLoadExt", "SQLite3", "LoadExt=/tmp/x.so;Timeout=5000", "Timeout=5000;", kSqliteLoadExt.c_str()},
    {"OracleHarmless", "Oracle 19 ODBC driver", "DBA=W;QTO=T", "DBA=W;QTO=T;", ""},
    {"OracleTranslationLibrary", "Oracle 19 ODBC driver", "TLL=/tmp/t.so", "", kOracleTll.c_str()},
    {"BracesHideAnAttribute", "SQLite3", "Port={1;LoadExt=x}", "", kBraced.c_str()},
    {"NoValue", "FreeTDS", "Setup", "", kNoValue.c_str()},
    {"UnknownDriver", "MySQL ODBC 8.0", "Port=3306", "", kUnknown.c_str()},
};

INSTANTIATE_TEST_SUITE_P(Drivers, AttributeTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AttributeNotice, SaysInTheLogWhatWasLeftOutAndWhy)
{
    const FilteredAttributes result = FilterOdbcAttributes("DBAttributes", "SQLite3", "LoadExt=/tmp/x.so");
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(RefusalNotice(result.refused[0]),
              "设置 DBAttributes 中的“LoadExt=/tmp/x.so”未被采用：SQLite 驱动未将其列为无害属性（可能装载代码或写文件），连接时不用它");
}

using ConnectionSettingsTest = kavindo::test::SettingsFixture;

// A driver named by its file would be loaded as it stands: it never reaches
// the connection string, and the settings say so.
TEST_F(ConnectionSettingsTest, DriverGivenAsPathIsNeverUsed)
{
    writeSettings("[AUTOINPUT]\nDBDriver=/tmp/evil.so\nEmpDriver=../evil.so\n");
    EXPECT_TRUE(BuildOdbcConnectionString(ReadOdbcConnectionSettings()).starts_with("Driver={};"));
    EXPECT_TRUE(BuildStaffConnectionString(ReadStaffConnectionSettings()).starts_with("Driver={};"));
    const std::vector<RefusedAttribute> refused = RefusedConnectionSettings();
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(RefusalCheckLine(refused[0]), "DBDriver: /tmp/evil.so is refused: a driver is named as registered in "
                                            "odbcinst.ini, never by a file");
    EXPECT_EQ(refused[1].setting, "EmpDriver");
}

// The server key is an attribute name like any other: one that would add
// attributes or load code leaves the server out.
TEST_F(ConnectionSettingsTest, StaffServerKeyMustBeAHarmlessAttribute)
{
    writeSettings("[AUTOINPUT]\nEmpDriver=PostgreSQL Unicode\nEmpServerKey=Server;pqopt\nEmpAttributes=Port=5432;"
                  "Logdir=/tmp\n");
    EXPECT_EQ(BuildStaffConnectionString(ReadStaffConnectionSettings()),
              "Driver={PostgreSQL Unicode};Uid=;Pwd=;Port=5432;");
    const std::vector<RefusedAttribute> refused = RefusedConnectionSettings();
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].setting, "EmpServerKey");
    EXPECT_EQ(refused[1].attribute, "Logdir=/tmp");
}

// The defaults are FreeTDS's: another driver goes without them, and as nobody
// wrote them nothing is reported.
TEST_F(ConnectionSettingsTest, DefaultAttributesOfAnotherDriverAreDroppedSilently)
{
    writeSettings("[AUTOINPUT]\nDBDriver=SQLite3\nDatabase=/srv/ykt.db\n");
    EXPECT_EQ(BuildOdbcConnectionString(ReadOdbcConnectionSettings()),
              "Driver={SQLite3};Server=;Database=/srv/ykt.db;Uid=;Pwd=;");
    EXPECT_TRUE(RefusedConnectionSettings().empty());
}

} // namespace
