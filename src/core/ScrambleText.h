#pragma once

#include "core/SiteKeys.h"

#include <string>
#include <string_view>

namespace kavindo {

enum class ScrambleDirection { Scramble, Unscramble };

// The reversible scrambling under which credentials are stored in the settings
// file. It keeps them from being read at a glance; it is not encryption.
//
// Scramble: each byte b at position i becomes the two upper-case hexadecimal
// digits of b XOR table[i mod 6], and the whole text is then reversed.
// Unscramble: the reverse; a last unpaired character is ignored, a zero byte ends
// the result, and characters other than 0-9 and A-F give meaningless bytes.
//
// Returns 0, or -1 for an empty text, in which case out is left as it was.
int ScrambleText(std::string_view text, ScrambleDirection direction, std::string& out, const ScrambleTable& table);

} // namespace kavindo
