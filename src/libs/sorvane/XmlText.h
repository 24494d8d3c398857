#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ProxySorvane {

// Appends text (UTF-8) as XML element text in the service's form: "&", "<" and
// ">" as entities, quotes and apostrophes as they are, everything else outside
// 32..126 as an upper-case hexadecimal character reference: four digits inside
// the Basic Multilingual Plane, six beyond it. The result is plain ASCII.
// A byte that does not start a valid UTF-8 sequence is written as "?", the way
// a code-page conversion writes a character it cannot represent.
void AppendEscaped(std::string& out, std::string_view text);

// The longest prefix of text that fits into maxBytes bytes without cutting a
// UTF-8 sequence in two.
std::string_view CutToBytes(std::string_view text, std::size_t maxBytes);

} // namespace ProxySorvane
