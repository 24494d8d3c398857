#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

namespace kavindo {

// Replaces the file at path with bytes in one step: they are written to a
// temporary file beside it, flushed to the disk, given mode and renamed over
// path. A reader opens either the old file or the new one, never half of it; a
// link planted under the name is replaced, never followed. False when a step
// fails; the temporary file is then removed and path is left as it was.
bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t mode);

// Writes all of bytes to fd, going on after an interrupted write. False when
// the descriptor takes no more.
bool WriteAll(int fd, std::string_view bytes);

} // namespace kavindo
