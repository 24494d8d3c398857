#include "validation/OdbcConnectionString.h"

#include "settings/ScrambleText.h"
#include "settings/SettingsFile.h"
#include "settings/SiteKeys.h"

namespace kavindo {

namespace {

std::string Unscrambled(const std::string& stored, const ScrambleTable& table)
{
    std::string plain;
    ScrambleText(stored, ScrambleDirection::Unscramble, plain, table);
    return plain;
}

std::string SettingOr(std::string_view key, std::string_view fallback)
{
    std::string value = ReadSetting(kSectionAutoInput, key);
    return value.empty() ? std::string(fallback) : value;
}

bool NeedsBraces(std::string_view value)
{
    return value.find_first_of(";{}") != std::string_view::npos || value.starts_with(' ') || value.ends_with(' ');
}

std::string Braced(std::string_view value)
{
    std::string quoted = "{";
    for (const char c : value) {
        quoted += c;
        if (c == '}')
            quoted += '}';
    }
    quoted += '}';
    return quoted;
}

} // namespace

OdbcConnectionSettings ReadOdbcConnectionSettings()
{
    const ScrambleTable table = ReadSiteKeys().scrambleTable;
    OdbcConnectionSettings s;
    s.driver = SettingOr(kKeyDBDriver, kDefaultDBDriver);
    s.attributes = SettingOr(kKeyDBAttributes, kDefaultDBAttributes);
    s.server = ReadSetting(kSectionAutoInput, "DBServerName");
    s.database = ReadSetting(kSectionAutoInput, "Database");
    s.user = Unscrambled(ReadSetting(kSectionAutoInput, "DBUSER"), table);
    s.password = Unscrambled(ReadSetting(kSectionAutoInput, "DBPWD"), table);
    return s;
}

std::string OdbcValue(std::string_view value)
{
    return NeedsBraces(value) ? Braced(value) : std::string(value);
}

std::string OdbcDriverValue(std::string_view name)
{
    return Braced(name);
}

std::string BuildOdbcConnectionString(const OdbcConnectionSettings& s)
{
    std::string text = "Driver=" + OdbcDriverValue(s.driver) + ";Server=" + OdbcValue(s.server) + ";Database=" + OdbcValue(s.database) + ";Uid=" + OdbcValue(s.user)
            + ";Pwd=" + OdbcValue(s.password) + ";";
    if (!s.attributes.empty()) {
        text += s.attributes;
        if (!s.attributes.ends_with(';'))
            text += ';';
    }
    return text;
}

} // namespace kavindo
