#pragma once

#include "core/CardHolder.h"
#include "reader/CustInfoRecord.h"
#include "reader/ScanParams.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavindo {

// Record code of a key-output failure in the log.
inline constexpr int kLogKeyOutput = 11;

// Notice when no key can be sent; the reason follows after a colon.
inline constexpr std::string_view kCannotTypeNotice = "无法输出标识号";

// The reader thread's work, one polling cycle at a time. Owns the reader while
// it runs: opens it, polls it, tells a new card from the card still lying on
// it, reads the new card, hands a copy of its holder to the main window and
// types the identifier of the holder the window hands back.
class ReaderLoop {
public:
    explicit ReaderLoop(ScanParams& params);
    ReaderLoop(const ReaderLoop&) = delete;
    ReaderLoop& operator=(const ReaderLoop&) = delete;

    // Sets the reader's modes and opens it once, without looking at the result.
    void start();

    // One polling cycle; false once StopEvent is set.
    bool runCycle();

    // Closes the reader if open and sets StoppedEvent.
    void finish();

    // The part of a cycle after FindCard returned this serial.
    void handleCard(std::uint32_t serial);

private:
    static constexpr std::uint32_t kNoCard = 0xFFFFFFFFu;

    bool stopping() const;
    // The deduction dialog holds the reader thread (with the monitor in use).
    bool held();
    void openReader();
    std::optional<bool> pollReader(std::uint32_t& serial);
    bool findCard(std::uint32_t& serial);
    void loseReader();
    void handleSameCard();
    void handleNewCard(std::uint32_t serial);
    bool readCard();
    void fillHolder(std::uint32_t serial);
    void outputIdentifier(bool enterWanted);
    void notice(std::string text);
    void reportKeyFailure(const std::string& reason);

    ScanParams& m_params;
    bool m_readerOpen = false;
    std::int32_t m_openedPort = -1;
    std::uint32_t m_lastSerial = 0;
    bool m_skipEnter = false;
    CustInfoRecord m_record;
    CardHolder m_holder;
    std::string m_loggedKeyFailure;
    char m_siteDigits[7] = "100001";
};

// The reader thread's body: start, the polling loop until StopEvent, finish.
// An exception inside a cycle ends only that cycle. Returns 0.
int ReaderThreadProc(ScanParams* params);

} // namespace kavindo
