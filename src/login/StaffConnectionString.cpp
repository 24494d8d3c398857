#include "login/StaffConnectionString.h"

#include "settings/ScrambleText.h"
#include "settings/SettingsFile.h"
#include "settings/SiteKeys.h"
#include "validation/OdbcConnectionString.h"

namespace kavindo {

namespace {

std::string Unscrambled(std::string_view key, const ScrambleTable& table)
{
    std::string plain;
    ScrambleText(ReadSetting(kSectionAutoInput, key), ScrambleDirection::Unscramble, plain, table);
    return plain;
}

std::string SettingOr(std::string_view key, std::string_view fallback)
{
    std::string value = ReadSetting(kSectionAutoInput, key);
    return value.empty() ? std::string(fallback) : value;
}

} // namespace

StaffConnectionSettings ReadStaffConnectionSettings()
{
    const ScrambleTable table = ReadSiteKeys().scrambleTable;
    StaffConnectionSettings s;
    s.driver = SettingOr(kKeyEmpDriver, kDefaultEmpDriver);
    s.serverKey = SettingOr(kKeyEmpServerKey, kDefaultEmpServerKey);
    s.attributes = ReadSetting(kSectionAutoInput, kKeyEmpAttributes);
    s.server = Unscrambled("SERVER", table);
    s.user = Unscrambled("USER", table);
    s.password = Unscrambled("CODE", table);
    return s;
}

std::string BuildStaffConnectionString(const StaffConnectionSettings& s)
{
    std::string text = "Driver=" + OdbcDriverValue(s.driver) + ";" + s.serverKey + "=" + OdbcValue(s.server)
                       + ";Uid=" + OdbcValue(s.user) + ";Pwd=" + OdbcValue(s.password) + ";";
    if (!s.attributes.empty()) {
        text += s.attributes;
        if (!s.attributes.ends_with(';'))
            text += ';';
    }
    return text;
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
