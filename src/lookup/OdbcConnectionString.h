#pragma once

#include <string>
#include <string_view>

namespace kavindo {

// Section AUTOINPUT keys that name the ODBC driver of the identity database and
// any further attributes it needs. The server, catalogue and credentials come
// from DBServerName, Database, DBUSER and DBPWD.
inline constexpr std::string_view kKeyDBDriver = "DBDriver";
inline constexpr std::string_view kKeyDBAttributes = "DBAttributes";

// SQL Server through FreeTDS, as the driver registers itself in odbcinst.ini;
// TDS 7.3 is understood by SQL Server 2008 and every later release.
inline constexpr std::string_view kDefaultDBDriver = "FreeTDS";
inline constexpr std::string_view kDefaultDBAttributes = "Port=1433;TDS_Version=7.3";

// What an identity-database connection is made of, credentials in the clear.
struct OdbcConnectionSettings {
    std::string driver;
    std::string server;
    std::string database;
    std::string user;
    std::string password;
    // Extra "key=value;..." attributes; only those the driver documents as
    // harmless reach the connection string (OdbcAttributeFilter.h).
    std::string attributes;

    // The four values without which no connection is tried.
    bool complete() const { return !server.empty() && !database.empty() && !user.empty() && !password.empty(); }
};

// Reads the keys from the settings file anew, unscrambling DBUSER and DBPWD;
// DBDriver and DBAttributes fall back to the defaults above when missing.
OdbcConnectionSettings ReadOdbcConnectionSettings();

// A value as it may stand in a connection string: in braces, with "}" doubled,
// when it holds a character that would otherwise end it or start another
// attribute, so that no value can add attributes of its own.
std::string OdbcValue(std::string_view value);

// The driver's name as it stands after "Driver=": always in braces, as
// registered names hold blanks, with "}" doubled.
std::string OdbcDriverValue(std::string_view name);

// As above for a connection: a driver named by a file path gives the empty
// name, which no driver is registered under, so that nothing is loaded by path.
std::string UsableDriverValue(std::string_view name);

// Helpers both connection strings (identity and staff database) are built with.
// A key of section AUTOINPUT, or fallback when it is missing or empty.
std::string ReadSettingOr(std::string_view key, std::string_view fallback);
// A scrambled key of section AUTOINPUT, in the clear.
std::string ReadUnscrambledSetting(std::string_view key);
// text followed by the extra attributes, ended by ";".
std::string WithAttributes(std::string text, std::string_view attributes);

// "Driver={...};Server=...;Database=...;Uid=...;Pwd=...;<accepted attributes>".
std::string BuildOdbcConnectionString(const OdbcConnectionSettings& settings);

} // namespace kavindo
