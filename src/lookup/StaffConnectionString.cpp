#include "lookup/StaffConnectionString.h"

#include "core/SettingsFile.h"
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
    return WithAttributes("Driver=" + OdbcDriverValue(s.driver) + ";" + s.serverKey + "=" + OdbcValue(s.server)
                              + ";Uid=" + OdbcValue(s.user) + ";Pwd=" + OdbcValue(s.password) + ";",
                          s.attributes);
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
