#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The simulated reader keeps nothing of its own between calls: the card lying on
// it and the reader's faults are files in a state folder, so that another
// process (a test, the demo, a person at a terminal) can place and take cards.
namespace trelmo {

// The card on the reader, as card.ini describes it. Texts are UTF-8.
struct SimCard {
    std::uint32_t serial = 0;
    std::int32_t customer = 0;
    std::int32_t card = 0;
    std::int32_t status = 241;
    std::int32_t medical = -1;
    std::int32_t ident = 0;
    std::int32_t kind = 1;
    std::int32_t seq = 0;
    std::int32_t amount = 0;
    std::int32_t account = 0;
    std::int32_t accountCount = 0;
    std::int32_t subsidy = 0;
    std::int32_t subsidyCount = 0;
    std::string name;
    std::string outid;
    std::string idcard;
    std::string barcode;
    std::string cardtext;
};

// The reader's faults, as reader.ini describes them.
struct ReaderFaults {
    bool absent = false;          // RWD_Open fails and an open reader finds no card
    std::string readError;        // ReadAllCustomerInfo fails with this message
    std::int32_t hangMs = 0;      // hangCall blocks this long
    std::string hangCall = "FindCard";
    bool hangAfterWrite = false;  // a purse write named by hangCall hangs once the card is written
    // The next purse write of this name (WriteAccountInfo, WriteSubsidyInfo)
    // is made on the card, then reports an error, as a reader whose answer is
    // lost; with cardTaken the card is taken away before that answer.
    std::string failAfterWrite;
    bool cardTaken = false;
    bool logPolls = false;        // FindCard calls go to the call log too
};

// $TRELMO_SIM_DIR when set, else $XDG_RUNTIME_DIR/trelmo-sim, else
// /tmp/trelmo-sim-<uid>; created (owner only) when missing.
std::filesystem::path StateDirectory();

// The card on the reader, or none. A card file being replaced reads as the old
// or the new card, never a mixture: writers rename a complete file over it.
std::optional<SimCard> LoadCard(const std::filesystem::path& dir);
void SaveCard(const std::filesystem::path& dir, const SimCard& card);
void RemoveCard(const std::filesystem::path& dir);
// A card taken away by the reader's faults lies beside it (taken-card.ini)
// until it is placed again; false when there is none.
void TakeCardAway(const std::filesystem::path& dir);
bool PlaceTakenCard(const std::filesystem::path& dir);

ReaderFaults LoadFaults(const std::filesystem::path& dir);
void SaveFaults(const std::filesystem::path& dir, const ReaderFaults& faults);

// The call log: one line per call a test may want to see.
void AppendCall(const std::filesystem::path& dir, std::string_view line);
std::string ReadCalls(const std::filesystem::path& dir);
void ClearCalls(const std::filesystem::path& dir);

// The next trade number of the terminal (1, 2, ...), kept in the state folder.
std::int32_t NextTradeNumber(const std::filesystem::path& dir);

// Serialises read-modify-write of the state folder between processes.
class StateLock {
public:
    explicit StateLock(const std::filesystem::path& dir);
    ~StateLock();
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

private:
    int m_fd;
};

} // namespace trelmo
