// libFuzzer target for the holder's record made from a card's blocks: a card
// profile, then a NUL byte and the bytes of the blocks its fields lie in (in
// block order, 16 each, repeated when short). The record goes into a text area
// of exactly the size the interface gives, so that a text written past its
// field's capacity is caught. Built and run by scripts/fuzz.sh.
#include "CardProfile.h"
#include "CardRecord.h"
#include "SectorGeometry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

using namespace trelmo;

namespace {

// Each text of the record, where the caller points it in its area, and its capacity.
struct TextPlace {
    char* RWD_CUSTINFO::*field;
    std::size_t offset;
    std::size_t capacity;
};
constexpr TextPlace kTexts[] = {
    {&RWD_CUSTINFO::Name, 149, RWD_NAME_SIZE},         {&RWD_CUSTINFO::OutID, 170, RWD_OUTID_SIZE},
    {&RWD_CUSTINFO::IDCardNo, 191, RWD_IDCARDNO_SIZE}, {&RWD_CUSTINFO::Barcode, 210, RWD_BARCODE_SIZE},
    {&RWD_CUSTINFO::ErrorText, 289, RWD_ERRORTEXT_SIZE},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    if (nul == std::string::npos)
        return 0;
    std::istringstream in(input.substr(0, nul));
    const CardProfile profile = ReadCardProfile(in, "Cards.ini");
    if (!profile.error.empty() || profile.uidOnly)
        return 0;

    const std::string card = input.substr(nul + 1);
    CardBlocks blocks;
    std::size_t at = 0;
    for (const auto& [sector, numbers] : FieldBlocks(profile))
        for (const int block : numbers) {
            std::vector<std::uint8_t>& bytes = blocks[block];
            for (int i = 0; i < kBlockSize; ++i, ++at)
                bytes.push_back(card.empty() ? 0 : static_cast<std::uint8_t>(card[at % card.size()]));
        }

    RWD_CUSTINFO info{};
    const auto area = std::make_unique<char[]>(RWD_CUSTINFO_TEXT_AREA);
    for (const TextPlace& text : kTexts)
        info.*text.field = area.get() + text.offset;
    (void)FillRecord(profile, blocks, info);
    for (const TextPlace& text : kTexts)
        if (::strnlen(info.*text.field, text.capacity) == text.capacity)
            std::abort();
    return 0;
}
