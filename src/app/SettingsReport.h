#pragma once

#include "lookup/OdbcAttributeFilter.h"

#include <string>
#include <vector>

namespace kavindo {

// What `scan --check` says of the settings, before it is printed as text or JSON.
struct SettingsReportData {
    struct Entry {
        std::string section;
        std::string key;
        std::string value;
    };
    std::string path;
    std::string state;      // "readable", "missing" or "unusable"
    std::string statusLine; // where the file is and whether it could be read
    std::vector<std::string> problems; // things to mend in the file
    std::vector<std::string> warnings; // values that read differently from how they look
    std::vector<RefusedAttribute> refused; // connection settings left out
    std::vector<Entry> entries; // every key as the program loads it
};

SettingsReportData ReadSettingsReport();
std::string SettingsReportText(const SettingsReportData& data);

// What `scan --check` prints for an installer: where the settings file is and
// whether it could be read, a line for each thing to mend in it (a value that
// is not UTF-8, a malformed key file), then every key as the program loads it,
// one per line as "section.key = value". Credentials are shown only as (set)
// or (empty). Before the keys, one "warning: " line for each value that reads
// differently from how it looks (see LoadSettings), and one "refused: " line
// for each connection setting that is left out (OdbcAttributeFilter.h).
std::string SettingsReport();

// True when a settings file is there but cannot be used (a folder, a huge,
// binary or unreadable file): `scan --check` then ends with status 1.
bool SettingsFileUnusable();

} // namespace kavindo
