#pragma once

#include <string>
#include <string_view>

namespace kavindo {

// The staff database (table BASE_EMP) is the card centre's Oracle database. Its
// data source, user name and password are the scrambled keys SERVER, USER and
// CODE of section AUTOINPUT; these keys of the same section say how to reach it
// over ODBC:
//   EmpDriver      the ODBC driver as registered in odbcinst.ini
//   EmpServerKey   the connection-string attribute that carries SERVER: DBQ (the
//                  TNS name) for Oracle's driver, Server or Database for others
//   EmpAttributes  further "key=value;..." attributes; only those the driver
//                  documents as harmless are used (OdbcAttributeFilter.h)
inline constexpr std::string_view kKeyEmpDriver = "EmpDriver";
inline constexpr std::string_view kKeyEmpServerKey = "EmpServerKey";
inline constexpr std::string_view kKeyEmpAttributes = "EmpAttributes";

// The name under which Oracle's Instant Client ODBC package registers its
// driver (odbc_update_ini.sh of release 19, the long-term release).
inline constexpr std::string_view kDefaultEmpDriver = "Oracle 19 ODBC driver";
inline constexpr std::string_view kDefaultEmpServerKey = "DBQ";

// What a staff-database connection is made of, credentials in the clear.
struct StaffConnectionSettings {
    std::string driver;
    std::string serverKey;
    std::string server;
    std::string user;
    std::string password;
    std::string attributes;
};

// Reads the keys from the settings file anew, unscrambling SERVER, USER and
// CODE (an empty stored value gives an empty text); the three Emp keys fall
// back to the defaults above when missing.
StaffConnectionSettings ReadStaffConnectionSettings();

// "Driver={...};<EmpServerKey>=<SERVER>;Uid=<USER>;Pwd=<CODE>;<EmpAttributes>",
// each value quoted so that it cannot add attributes of its own; a server key
// or attributes the driver's list refuses are left out.
std::string BuildStaffConnectionString(const StaffConnectionSettings& settings);

// True when SERVER, USER and CODE are all stored (the check before the first
// log-in at start-up).
bool LoginSettingsComplete();

} // namespace kavindo
