#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavindo {

// The ODBC drivers whose connection attributes are known: the ones the
// packages depend on, recommend or suggest, and Oracle's for the log-in.
enum class OdbcDriverFamily { FreeTds, PostgreSql, Sqlite, Oracle, Unknown };

// Which driver a registered name (DBDriver, EmpDriver) stands for, by the name
// under which each package registers it in odbcinst.ini.
OdbcDriverFamily DriverFamilyOf(std::string_view driverName);
std::string_view DriverFamilyName(OdbcDriverFamily family);

// Why an attribute was left out of a connection string.
enum class RefusalReason {
    NotHarmless,   // not on the driver's list: it may load a library, run commands or write files
    UnknownDriver, // the driver is none of the families above
    Malformed,     // not key=value, or braces (parsed differently by each driver)
    DriverIsPath,  // a driver named by a file, which the driver manager loads as it stands
};

struct RefusedAttribute {
    std::string setting;   // DBAttributes, EmpAttributes, EmpServerKey or a driver key
    std::string attribute; // as written in the setting
    std::string driver;
    RefusalReason reason;
};

// The attributes of one setting: those accepted, ready to append ("k=v;..."),
// and those refused.
struct FilteredAttributes {
    std::string accepted;
    std::vector<RefusedAttribute> refused;
};

// Any member of the operators' group may change the settings, and a driver
// manager or driver can be made to load a library through its attributes
// (Driver= with a path, FILEDSN=, SQLite's LoadExt, a translation library, ...),
// which would make every other operator's program run it. So only the
// attributes each driver documents as harmless pass: the lists are in
// OdbcAttributeFilter.cpp, the one place that decides. Keys match without
// regard to case; a value may hold neither braces nor ';'.
FilteredAttributes FilterOdbcAttributes(std::string_view setting, std::string_view driver,
                                        std::string_view attributes);

// Whether one attribute name passes for the driver (EmpServerKey).
bool AttributeAccepted(std::string_view driver, std::string_view key);

// A driver named by a file path, which the driver manager would load as it
// stands instead of looking the name up in odbcinst.ini.
bool DriverIsPath(std::string_view driver);

// For `scan --check` (English) and for the log and the message tip.
std::string RefusalCheckLine(const RefusedAttribute& refused);
std::string RefusalNotice(const RefusedAttribute& refused);

// Everything refused in the identity database's and the log-in's settings as
// they are in the settings file now.
std::vector<RefusedAttribute> RefusedConnectionSettings();

} // namespace kavindo
