#include "lookup/OdbcAttributeFilter.h"

#include "lookup/OdbcConnectionString.h"
#include "lookup/StaffConnectionString.h"
#include "core/SettingsFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>

namespace kavindo {

namespace {

// The attributes each driver documents as only shaping the connection. Left
// out on purpose, among others: the driver manager's Driver, DSN, FILEDSN and
// SAVEFILE (a library or a file of attributes by path), FreeTDS's DumpFile,
// DebugFlags and AttachDbFilename, psqlODBC's pqopt (libpq options with
// certificate and service files), ConnSettings, Logdir, Debug and CommLog,
// SQLite's LoadExt and TraceFile, Oracle's TLL (a translation library).
constexpr std::string_view kFreeTds[] = {
    "Server",          "Servername", "Address",    "Port",         "TDS_Version",       "Database",
    "Language",        "TextSize",   "PacketSize", "ClientCharset", "Encryption",       "Trusted_Connection",
    "APP",             "WSID",       "MARS_Connection", "ApplicationIntent", "Timeout", "ConnectionTimeout",
    "UseNTLMv2",       "REALM",      "ServerSPN",  "Domain",       "ReadOnly",
};
constexpr std::string_view kPostgreSql[] = {
    "Server",           "Servername",        "Port",           "Database",         "SSLmode",
    "ReadOnly",         "Protocol",          "Fetch",          "UniqueIndex",      "UnknownSizes",
    "MaxVarcharSize",   "MaxLongVarcharSize", "TextAsLongVarchar", "UnknownsAsLongVarchar", "BoolsAsChar",
    "Parse",            "ExtraSysTablePrefixes", "LFConversion", "UpdatableCursors", "TrueIsMinus1",
    "BI",               "ByteaAsLongVarBinary", "UseServerSidePrepare", "LowerCaseIdentifier", "UseDeclareFetch",
    "RowVersioning",    "ShowSystemTables",  "ShowOidColumn",  "FakeOidIndex",     "BatchSize",
    "KeepaliveTime",    "KeepaliveInterval", "Optimizer",      "Ksqo",             "CancelAsFreeStmt",
    "DisallowPremature",
};
constexpr std::string_view kSqlite[] = {
    "Database",  "Timeout", "StepAPI", "SyncPragma", "NoTXN", "ShortNames", "LongNames",
    "NoCreat",   "NoWCHAR", "FKSupport", "JournalMode", "OEMCP", "BigInt", "JDConv",
};
constexpr std::string_view kOracle[] = {
    "DBQ", "DBA", "APA", "RST", "QTO", "CSR", "BNF", "DRH", "BAM", "FBS", "FEN", "FRC",
    "FDL", "LOB", "MTS", "FWC", "EXC", "XSM", "MDI", "NUM", "ODA", "STE", "TSZ", "AST",
};

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::span<const std::string_view> AcceptedKeys(OdbcDriverFamily family)
{
    switch (family) {
    case OdbcDriverFamily::FreeTds:
        return kFreeTds;
    case OdbcDriverFamily::PostgreSql:
        return kPostgreSql;
    case OdbcDriverFamily::Sqlite:
        return kSqlite;
    case OdbcDriverFamily::Oracle:
        return kOracle;
    case OdbcDriverFamily::Unknown:
        break;
    }
    return {};
}

bool OnList(OdbcDriverFamily family, std::string_view key)
{
    const std::string wanted = Lower(key);
    const auto keys = AcceptedKeys(family);
    return std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return Lower(k) == wanted; });
}

// A key the driver manager and every driver read alike: letters, digits and '_'.
bool PlainKey(std::string_view key)
{
    return !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_';
    });
}

std::string ReasonText(const RefusedAttribute& r)
{
    switch (r.reason) {
    case RefusalReason::NotHarmless:
        return "not an attribute the " + std::string(DriverFamilyName(DriverFamilyOf(r.driver)))
            + " driver documents as harmless (it may make the driver load a library or write files)";
    case RefusalReason::UnknownDriver:
        return "the driver \"" + r.driver + "\" is not one whose attributes are known (FreeTDS, PostgreSQL, "
               "SQLite, Oracle)";
    case RefusalReason::Malformed:
        return "not a key=value attribute without braces";
    case RefusalReason::DriverIsPath:
        return "a driver is named as registered in odbcinst.ini, never by a file";
    }
    return {};
}

std::string ReasonNotice(const RefusedAttribute& r)
{
    switch (r.reason) {
    case RefusalReason::NotHarmless:
        return std::string(DriverFamilyName(DriverFamilyOf(r.driver))) + " 驱动未将其列为无害属性（可能装载代码或写文件）";
    case RefusalReason::UnknownDriver:
        return "驱动“" + r.driver + "”的连接属性未知";
    case RefusalReason::Malformed:
        return "不是不带花括号的 key=value 属性";
    case RefusalReason::DriverIsPath:
        return "驱动须按 odbcinst.ini 中登记的名称填写，不能是文件路径";
    }
    return {};
}

} // namespace

OdbcDriverFamily DriverFamilyOf(std::string_view driverName)
{
    const std::string name = Lower(driverName);
    if (DriverIsPath(name))
        return OdbcDriverFamily::Unknown;
    if (name.starts_with("freetds"))
        return OdbcDriverFamily::FreeTds;
    if (name.starts_with("postgresql"))
        return OdbcDriverFamily::PostgreSql;
    if (name.starts_with("sqlite"))
        return OdbcDriverFamily::Sqlite;
    if (name.starts_with("oracle"))
        return OdbcDriverFamily::Oracle;
    return OdbcDriverFamily::Unknown;
}

std::string_view DriverFamilyName(OdbcDriverFamily family)
{
    switch (family) {
    case OdbcDriverFamily::FreeTds:
        return "FreeTDS";
    case OdbcDriverFamily::PostgreSql:
        return "PostgreSQL";
    case OdbcDriverFamily::Sqlite:
        return "SQLite";
    case OdbcDriverFamily::Oracle:
        return "Oracle";
    case OdbcDriverFamily::Unknown:
        break;
    }
    return "unknown";
}

bool DriverIsPath(std::string_view driver)
{
    return driver.find('/') != std::string_view::npos;
}

bool AttributeAccepted(std::string_view driver, std::string_view key)
{
    return PlainKey(key) && OnList(DriverFamilyOf(driver), key);
}

FilteredAttributes FilterOdbcAttributes(std::string_view setting, std::string_view driver,
                                        std::string_view attributes)
{
    FilteredAttributes result;
    const OdbcDriverFamily family = DriverFamilyOf(driver);
    std::size_t start = 0;
    while (start <= attributes.size()) {
        const std::size_t end = std::min(attributes.find(';', start), attributes.size());
        const std::string_view item = Trimmed(attributes.substr(start, end - start));
        start = end + 1;
        if (item.empty())
            continue;
        const std::size_t equals = item.find('=');
        const std::string_view key = equals == std::string_view::npos ? item : Trimmed(item.substr(0, equals));
        const std::string_view value = equals == std::string_view::npos ? "" : Trimmed(item.substr(equals + 1));
        RefusalReason reason = RefusalReason::NotHarmless;
        if (equals == std::string_view::npos || !PlainKey(key) || value.find_first_of("{}") != std::string_view::npos)
            reason = RefusalReason::Malformed;
        else if (family == OdbcDriverFamily::Unknown)
            reason = RefusalReason::UnknownDriver;
        else if (OnList(family, key)) {
            result.accepted += std::string(key) + "=" + std::string(value) + ";";
            continue;
        }
        result.refused.push_back({std::string(setting), std::string(item), std::string(driver), reason});
    }
    return result;
}

std::string RefusalCheckLine(const RefusedAttribute& refused)
{
    const std::string what = refused.reason == RefusalReason::DriverIsPath ? "is refused" : "is left out";
    return refused.setting + ": " + refused.attribute + " " + what + ": " + ReasonText(refused);
}

std::string RefusalNotice(const RefusedAttribute& refused)
{
    const std::string outcome = refused.reason == RefusalReason::DriverIsPath ? "，不连接" : "，连接时不用它";
    return "设置 " + refused.setting + " 中的“" + refused.attribute + "”未被采用：" + ReasonNotice(refused) + outcome;
}

std::vector<RefusedAttribute> RefusedConnectionSettings()
{
    std::vector<RefusedAttribute> refused;
    const auto add = [&refused](const std::vector<RefusedAttribute>& more) {
        refused.insert(refused.end(), more.begin(), more.end());
    };
    const OdbcConnectionSettings identity = ReadOdbcConnectionSettings();
    // The default attributes are FreeTDS's: another driver goes without them
    // unasked, as nobody wrote them.
    const bool attributesWritten = !ReadSetting(kSectionAutoInput, kKeyDBAttributes).empty();
    if (DriverIsPath(identity.driver))
        refused.push_back({std::string(kKeyDBDriver), identity.driver, identity.driver, RefusalReason::DriverIsPath});
    else if (attributesWritten)
        add(FilterOdbcAttributes(kKeyDBAttributes, identity.driver, identity.attributes).refused);
    const StaffConnectionSettings staff = ReadStaffConnectionSettings();
    if (DriverIsPath(staff.driver)) {
        refused.push_back({std::string(kKeyEmpDriver), staff.driver, staff.driver, RefusalReason::DriverIsPath});
        return refused;
    }
    if (!AttributeAccepted(staff.driver, staff.serverKey)) {
        const RefusalReason reason = DriverFamilyOf(staff.driver) == OdbcDriverFamily::Unknown
            ? RefusalReason::UnknownDriver
            : RefusalReason::NotHarmless;
        refused.push_back({std::string(kKeyEmpServerKey), staff.serverKey, staff.driver, reason});
    }
    add(FilterOdbcAttributes(kKeyEmpAttributes, staff.driver, staff.attributes).refused);
    return refused;
}

} // namespace kavindo
