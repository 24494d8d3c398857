#include "lookup/StaffConnectionString.h"

#include "core/SettingsFile.h"
#include "lookup/OdbcAttributeFilter.h"
#include "lookup/OdbcConnectionString.h"

namespace kavindo {

StaffConnectionSettings ReadStaffConnectionSettings()
{
    StaffConnectionSettings s;
    s.driver = ReadSettingOr(kKeyEmpDriver, kDefaultEmpDriver);
    s.serverKey = ReadSettingOr(kKeyEmpServerKey, kDefaultEmpServerKey);
    s.attributes = ReadSetting(kSectionAutoInput, kKeyEmpAttributes);
    s.server = ReadUnscrambledSetting("SERVER");
    s.user = ReadUnscrambledSetting("USER");
    s.password = ReadUnscrambledSetting("CODE");
    return s;
}

std::string BuildStaffConnectionString(const StaffConnectionSettings& s)
{
    // A server key that is no harmless attribute of the driver is left out with the server.
    const std::string server = AttributeAccepted(s.driver, s.serverKey) ? s.serverKey + "=" + OdbcValue(s.server) + ";"
                                                                        : std::string();
    return WithAttributes("Driver=" + UsableDriverValue(s.driver) + ";" + server + "Uid=" + OdbcValue(s.user)
                              + ";Pwd=" + OdbcValue(s.password) + ";",
                          FilterOdbcAttributes(kKeyEmpAttributes, s.driver, s.attributes).accepted);
}

bool LoginSettingsComplete()
{
    for (const std::string_view key : {"SERVER", "USER", "CODE"}) {
        if (ReadSetting(kSectionAutoInput, key).empty())
            return false;
    }
    return true;
}

} // namespace kavindo
