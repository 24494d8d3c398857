#pragma once

#include "CardProfile.h"
#include "CardRecord.h"
#include "PcscReader.h"
#include "trelmo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The reader behind the C interface: the reader chosen by the profile or the
// index the program gives, the card found on it, and its holder's record.
namespace trelmo {

class ReaderSession {
public:
    void setFirstReader(std::int32_t index) { m_firstReader = index; }

    // Reads the card profile again and opens the reader: 0, or -1 with no reader.
    std::int32_t open();
    void close();

    // 1 and the serial with a card on the reader; 0 without; -1 once the reader
    // or pcscd is gone (the program then opens the reader again).
    std::int32_t findCard(std::uint32_t& serial);

    // 0 with the record filled; else 1 with the reason in info.ErrorText.
    std::int32_t readHolder(RWD_CUSTINFO& info);

    // The reader's own buzzer command from the profile: 0 when the reader beeped.
    std::int32_t beep();

    // The reader in use, or why there is none, and the profile read.
    std::string describe() const;

private:
    struct FoundCard {
        std::uint32_t serial = 0;
        std::vector<std::uint8_t> uid;
    };
    void identify();
    std::string readClassic(RWD_CUSTINFO& info);
    std::string readBlocks(CardBlocks& blocks);

    CardProfile m_profile;
    PcscReader m_reader;
    std::int32_t m_firstReader = 0;
    bool m_open = false;
    std::string m_openError;
    std::optional<FoundCard> m_card;
    int m_identifyAttempts = 0;
};

// The serial of a UID: four bytes read as the reader gives them (the first
// the most significant); of a longer UID its last four bytes.
std::uint32_t SerialOfUid(const std::vector<std::uint8_t>& uid);

} // namespace trelmo
