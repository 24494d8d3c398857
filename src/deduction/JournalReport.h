#pragma once

#include <filesystem>
#include <string>

namespace kavindo {

// What scan --journal prints: where the journal is, whether it or a damaged
// journal kept beside it needs the administrator, and one line per purse
// write whose record waits for the database (card, purse, amount, time, why).
struct JournalReportText {
    std::string text;
    bool readable = true;
};

JournalReportText JournalReport(const std::filesystem::path& path);

} // namespace kavindo
