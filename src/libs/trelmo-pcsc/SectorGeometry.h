#pragma once

// The memory of a MIFARE Classic card (1K: sectors 0 to 15; 4K: 0 to 39): the
// first 32 sectors have 4 blocks, the rest 16; a sector's last block holds its
// keys and access bits, the others the data.
namespace trelmo {

inline constexpr int kSectorCount = 40;
inline constexpr int kBlockSize = 16;

inline int DataBlocks(int sector)
{
    return sector < 32 ? 3 : 15;
}

// The card's number of a sector's first block.
inline int FirstBlock(int sector)
{
    return sector < 32 ? sector * 4 : 128 + (sector - 32) * 16;
}

} // namespace trelmo
