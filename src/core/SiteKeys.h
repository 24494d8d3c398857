#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavindo {

class IniDocument;

using ScrambleTable = std::array<std::uint8_t, 6>;

// The site's keys live outside the settings file, in "Kavindo.key" beside it
// (section [Keys]), so that the settings file alone does not give away the
// credentials scrambled in it:
//   ScrambleTable = twelve hexadecimal digits, the six bytes of the scramble table
//   RegCode       = the registration code used when the settings file has none,
//                   in the form it is typed into the settings dialog
// Every installation that shares a settings file must share the table. Without
// the key file (or the key) the documented default table applies and there is
// no default registration code.
struct SiteKeys {
    ScrambleTable scrambleTable{};
    std::string defaultRegCode;
    // Empty when the key file was usable; otherwise one line for the installer.
    std::string problem;
};

inline constexpr std::string_view kSiteKeysFileName = "Kavindo.key";

// The default table, documented in the README so that installations without a
// key file can still read each other's settings files.
inline constexpr ScrambleTable kDefaultScrambleTable = {0x5A, 0x3C, 0x96, 0x71, 0xE2, 0x4B};

std::optional<ScrambleTable> ParseScrambleTable(std::string_view hexDigits);

// Reads the key file anew at every call.
SiteKeys ReadSiteKeys();

// The keys a key file holds.
SiteKeys SiteKeysFrom(const IniDocument& keyFile);

} // namespace kavindo
