// libFuzzer target for the card profile, Cards.ini: any bytes are read as the
// reader library reads the file, and a profile it accepts must place every
// field in the data blocks of a sector it has the key of. Built and run by
// scripts/fuzz.sh.
#include "CardProfile.h"
#include "CardRecord.h"
#include "SectorGeometry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

using namespace trelmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const CardProfile profile = ReadCardProfile(in, "Cards.ini");
    if (!profile.error.empty() || profile.uidOnly)
        return 0;
    for (const auto& [sector, blocks] : FieldBlocks(profile)) {
        if (!profile.keys.count(sector))
            std::abort();
        for (const int block : blocks)
            if (block < FirstBlock(sector) || block >= FirstBlock(sector) + DataBlocks(sector))
                std::abort();
    }
    return 0;
}
