#include "core/SiteKeys.h"

#include "core/IniDocument.h"
#include "core/SettingsFile.h"

#include <cctype>

namespace kavindo {

namespace {

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f')
        return lower - 'a' + 10;
    return -1;
}

} // namespace

std::optional<ScrambleTable> ParseScrambleTable(std::string_view hexDigits)
{
    ScrambleTable table{};
    if (hexDigits.size() != table.size() * 2)
        return std::nullopt;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const int high = HexDigitValue(hexDigits[2 * i]);
        const int low = HexDigitValue(hexDigits[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        table[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return table;
}

SiteKeys ReadSiteKeys()
{
    return SiteKeysFrom(IniDocument::Load(SystemFilePath(kSiteKeysFileName)));
}

SiteKeys SiteKeysFrom(const IniDocument& keyFile)
{
    SiteKeys keys;
    keys.scrambleTable = kDefaultScrambleTable;
    keys.defaultRegCode = keyFile.read("Keys", "RegCode");
    const std::string tableText = keyFile.read("Keys", "ScrambleTable");
    if (tableText.empty())
        return keys;
    if (const auto table = ParseScrambleTable(tableText))
        keys.scrambleTable = *table;
    else
        keys.problem = keyFile.path().string()
            + ": ScrambleTable is not twelve hexadecimal digits; the default table is used";
    return keys;
}

} // namespace kavindo
