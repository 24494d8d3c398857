#pragma once

#include "core/ServiceStatus.h"

#include <string>

namespace kavindo {

class ScanController;

// What only the program proper knows of itself.
struct ProgramFacts {
    std::string version;
    ServiceStatus::Clock::time_point runningSince;
    std::string keyOutput; // the way keys are typed (KeyOutputBackendName)
};

// The state a monitor asks `scan --status` for: one JSON object, and whether
// all is well (every service in use reachable, the reader open, the journal
// sound and no record waiting in it). Nothing of any card holder is in it.
struct WorkstationStatus {
    std::string json;
    bool allWell = false;
};

// Reads the controller's state only.
WorkstationStatus DescribeWorkstation(ScanController& controller, const ProgramFacts& facts);

// The monitor's side: whether the answer says all is well; false for an
// answer that is not such an object.
bool StatusSaysAllWell(const std::string& json);

} // namespace kavindo
