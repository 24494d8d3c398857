#pragma once

#include "core/HolderStatus.h"
#include "core/Settings.h"

namespace kavindo {

// The five colour classes of a holder's status; every status that is neither
// normal nor one of the three kinds of reported loss looks like a holder not found.
enum class StatusClass { Normal, Lost, CardLost, DbLost, Other };

// Background and text colour of the information window.
struct StatusColours {
    Colour back = 0;
    Colour text = 0;
};

StatusClass ClassifyStatus(HolderStatus status);

// The colours the settings give to a class.
StatusColours ColoursForClass(StatusClass statusClass, const Settings& settings);

} // namespace kavindo
