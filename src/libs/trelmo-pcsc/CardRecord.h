#pragma once

#include "CardProfile.h"
#include "trelmo.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The holder's record made from the card's blocks as the profile places the
// fields in them.
namespace trelmo {

// A card's blocks by their number, each of kBlockSize bytes.
using CardBlocks = std::map<int, std::vector<std::uint8_t>>;

// MedicalType of a card that names none.
inline constexpr std::int32_t kNoMedicalType = -1;

// The blocks the profile's fields lie in, by sector.
std::map<int, std::set<int>> FieldBlocks(const CardProfile& profile);

// Fills the record's numbers and texts from the blocks FieldBlocks names:
// empty, or why the card's bytes are not what the profile says.
std::string FillRecord(const CardProfile& profile, const CardBlocks& blocks, RWD_CUSTINFO& info);

// Copies text into a text field of that capacity (terminator included),
// cut at a character's end; nothing without a field.
void CopyText(char* field, std::size_t capacity, std::string_view text);

} // namespace trelmo
