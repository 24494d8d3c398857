#pragma once

#include "sorvane/SoapField.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ProxySorvane {

// Text forms of the XSD scalar types. Writing appends; reading takes the whole
// element text (surrounding XML white space allowed) and fails on anything
// that is not exactly one value of the type.

void AppendDecimal(std::string& out, double value); // integral values without a point
void AppendInteger(std::string& out, std::int64_t value);

bool ReadInt32(std::string_view text, std::int32_t& value);
bool ReadInt64(std::string_view text, std::int64_t& value);
bool ReadDecimal(std::string_view text, double& value);

// Standard Base64 with "=" padding.
void AppendBase64(std::string& out, const std::vector<std::uint8_t>& bytes);
// Accepts XML white space between the groups, as xsd:base64Binary allows.
bool ReadBase64(std::string_view text, std::vector<std::uint8_t>& bytes);

} // namespace ProxySorvane
