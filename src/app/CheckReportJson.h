#pragma once

#include "app/SettingsReport.h"

#include <string>

namespace kavindo {

// The texts `scan --check` prints after the settings, one part each.
struct CheckParts {
    std::string webService;
    std::string readerLibrary;
    std::string keyOutput;
    std::string windows; // how the information window and the message tip are shown
    std::string identityDatabase;
    std::string monitorBindings; // per bound button: how the monitor watches it
};

// `scan --check --json`: what `scan --check` prints, as one JSON object for
// configuration management. Every key line becomes settings.<section>.<key>.
std::string CheckReportJson(const SettingsReportData& settings, const CheckParts& parts, bool unusable);

} // namespace kavindo
