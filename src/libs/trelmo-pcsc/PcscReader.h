#pragma once

#include "ReaderWatcher.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <winscard.h>

// One reader of pcscd: the context, the reader chosen, and the connection to
// the card lying on it. Cards are noticed from pcscd's reader states
// (SCardGetStatusChange), without a command to the card until one arrives.
namespace trelmo {

enum class Presence { ReaderGone, Empty, SameCard, NewCard };

// Which reader to use: the first whose name contains namePart (letter case
// ignored) when given, else the one at index in pcscd's list (0 the first).
struct ReaderChoice {
    std::string namePart;
    int index = 0;
};

class PcscReader {
public:
    PcscReader() = default;
    PcscReader(const PcscReader&) = delete;
    PcscReader& operator=(const PcscReader&) = delete;
    ~PcscReader();

    // Gets a context from pcscd (again when it was restarted) and picks the reader.
    bool open(const ReaderChoice& choice, std::string& error);
    void close();
    bool isOpen() const { return !m_reader.empty(); }
    const std::string& name() const { return m_reader; }

    // What lies on the reader now, as the watcher last heard from pcscd.
    Presence poll();

    // Connects to the card on the reader; its ATR afterwards in atr().
    bool connectCard(std::string& error);
    const std::vector<std::uint8_t>& atr() const { return m_atr; }

    // The card's answer, status word included; nothing when the exchange failed.
    std::optional<std::vector<std::uint8_t>> transmit(const std::vector<std::uint8_t>& command);

    // After a failed exchange: whether the card left the reader, given the
    // reader a moment to notice.
    bool cardLeft();

    // The readers pcscd lists, or why there are none.
    static std::vector<std::string> ListReaders(SCARDCONTEXT context, LONG& result);
    // The readers pcscd lists now, asked on a context of its own.
    static std::vector<std::string> SeenReaders();

private:
    bool ensureContext(std::string& error);
    bool watch(std::string& error);
    void disconnectCard();

    SCARDCONTEXT m_context = 0;
    bool m_hasContext = false;
    std::string m_reader;
    DWORD m_knownState = SCARD_STATE_UNAWARE;
    std::unique_ptr<ReaderWatcher> m_watcher;
    bool m_present = false;
    SCARDHANDLE m_card = 0;
    bool m_connected = false;
    DWORD m_protocol = 0;
    std::vector<std::uint8_t> m_atr;
};

// pcsc-lite's text for a result code.
std::string PcscText(LONG result);

} // namespace trelmo
