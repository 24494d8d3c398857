#pragma once

#include "CardProfile.h"
#include "PcscReader.h"

#include <cstdint>
#include <string>
#include <vector>

// The contactless storage-card commands that PC/SC readers answer for the card
// on them: the card's UID, loading a key into the reader, authenticating a
// MIFARE Classic sector with it and reading a block. Each failure leaves the
// reason, as the operator reads it, in error.
namespace trelmo {

class StorageCard {
public:
    explicit StorageCard(PcscReader& reader)
        : m_reader(reader)
    {
    }

    bool readUid(std::vector<std::uint8_t>& uid, std::string& error);
    bool authenticate(int sector, const SectorKey& key, std::string& error);
    bool readBlock(int block, std::vector<std::uint8_t>& data, std::string& error);

    // Whether the ATR is that of a MIFARE Classic card (1K, 4K or Mini) as a
    // PC/SC reader gives the ATR of a contactless storage card.
    static bool IsClassic(const std::vector<std::uint8_t>& atr);

private:
    // The answer's data when it ends with 90 00; else nothing, the reason in error.
    std::optional<std::vector<std::uint8_t>> exchange(const std::vector<std::uint8_t>& command, std::string& error);

    PcscReader& m_reader;
    std::uint16_t m_lastStatus = 0;
};

inline constexpr const char* kCardRemoved = "读卡失败：读卡时卡被拿开";

} // namespace trelmo
