#include "lookup/OdbcConnectionString.h"

#include "core/ScrambleText.h"
#include "core/SettingsFile.h"
#include "core/SiteKeys.h"
#include "lookup/OdbcAttributeFilter.h"

namespace kavindo {

namespace {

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

std::string ReadSettingOr(std::string_view key, std::string_view fallback)
{
    std::string value = ReadSetting(kSectionAutoInput, key);
    return value.empty() ? std::string(fallback) : value;
}

std::string ReadUnscrambledSetting(std::string_view key)
{
    std::string plain;
    ScrambleText(ReadSetting(kSectionAutoInput, key), ScrambleDirection::Unscramble, plain,
                 ReadSiteKeys().scrambleTable);
    return plain;
}

std::string WithAttributes(std::string text, std::string_view attributes)
{
    if (!attributes.empty()) {
        text += attributes;
        if (!attributes.ends_with(';'))
            text += ';';
    }
    return text;
}

OdbcConnectionSettings ReadOdbcConnectionSettings()
{
    OdbcConnectionSettings s;
    s.driver = ReadSettingOr(kKeyDBDriver, kDefaultDBDriver);
    s.attributes = ReadSettingOr(kKeyDBAttributes, kDefaultDBAttributes);
    s.server = ReadSetting(kSectionAutoInput, "DBServerName");
    s.database = ReadSetting(kSectionAutoInput, "Database");
    s.user = ReadUnscrambledSetting("DBUSER");
    s.password = ReadUnscrambledSetting("DBPWD");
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

std::string UsableDriverValue(std::string_view name)
{
    return Braced(DriverIsPath(name) ? std::string_view() : name);
}

std::string BuildOdbcConnectionString(const OdbcConnectionSettings& s)
{
    return WithAttributes("Driver=" + UsableDriverValue(s.driver) + ";Server=" + OdbcValue(s.server) + ";Database="
                              + OdbcValue(s.database) + ";Uid=" + OdbcValue(s.user) + ";Pwd=" + OdbcValue(s.password)
                              + ";",
                          FilterOdbcAttributes(kKeyDBAttributes, s.driver, s.attributes).accepted);
}

} // namespace kavindo
