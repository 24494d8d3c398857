#pragma once

#include "platform/Beeper.h"
#include "core/Settings.h"
#include "core/CardHolder.h"

#include <string>

namespace kavindo {

// What the information window shows. Texts are UTF-8.
struct InfoContent {
    std::string ShownNumber;
    std::string ShownStatus;
    std::string ShownName;
    std::string ShownDept;
    std::string PhotoPath;
    std::string ShownRemark;
    Colour BackColor = 12615935;
    Colour TextColor = 64250;
    bool ShowPhoto = false;
};

// Background of the status line's medical-care classes.
inline constexpr Colour kMedicalPublicBack = 12615680;
inline constexpr Colour kMedicalSelfPaidBack = 255;

// Fills the content from a holder that has been read and looked up, and sounds
// the warning tone for every status that is not normal. The holder's identifier
// must already be the one the handler chose. A photo path is relative to the
// working folder.
void FillInfoContent(InfoContent& content, const CardHolder& holder, const Settings& settings,
                     Beeper& beeper);

} // namespace kavindo
