#include "PcscReader.h"
#include "TextCase.h"

#include <algorithm>

namespace trelmo {

namespace {

// How long a card taken away is given to show as gone after a failed exchange.
constexpr DWORD kLeaveWaitMs = 1500;

std::optional<std::string> Choose(const std::vector<std::string>& readers, const ReaderChoice& choice)
{
    if (!choice.namePart.empty()) {
        const std::string part = Lower(choice.namePart);
        for (const std::string& reader : readers) {
            if (Lower(reader).find(part) != std::string::npos)
                return reader;
        }
        return std::nullopt;
    }
    if (choice.index < 0 || static_cast<std::size_t>(choice.index) >= readers.size())
        return std::nullopt;
    return readers[static_cast<std::size_t>(choice.index)];
}

} // namespace

PcscReader::~PcscReader()
{
    close();
    if (m_hasContext)
        SCardReleaseContext(m_context);
}

std::vector<std::string> PcscReader::ListReaders(SCARDCONTEXT context, LONG& result)
{
    DWORD size = 0;
    result = SCardListReaders(context, nullptr, nullptr, &size);
    if (result != SCARD_S_SUCCESS)
        return {};
    std::string names(size, '\0');
    result = SCardListReaders(context, nullptr, names.data(), &size);
    if (result != SCARD_S_SUCCESS)
        return {};
    // Each name ends with a NUL, the list with another; a list cut short ends
    // with its last byte.
    names.resize(std::min<std::size_t>(size, names.size()));
    std::vector<std::string> readers;
    for (std::size_t start = 0; start < names.size() && names[start] != '\0';) {
        const std::size_t end = std::min(names.find('\0', start), names.size());
        readers.push_back(names.substr(start, end - start));
        start = end + 1;
    }
    return readers;
}

std::vector<std::string> PcscReader::SeenReaders()
{
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
        return {};
    LONG result = SCARD_S_SUCCESS;
    std::vector<std::string> readers = ListReaders(context, result);
    SCardReleaseContext(context);
    return readers;
}

bool PcscReader::ensureContext(std::string& error)
{
    if (m_hasContext && SCardIsValidContext(m_context) == SCARD_S_SUCCESS)
        return true;
    if (m_hasContext)
        SCardReleaseContext(m_context);
    const LONG result = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &m_context);
    m_hasContext = result == SCARD_S_SUCCESS;
    if (!m_hasContext)
        error = "无法连接 pcscd：" + PcscText(result);
    return m_hasContext;
}

bool PcscReader::open(const ReaderChoice& choice, std::string& error)
{
    close();
    if (!ensureContext(error))
        return false;
    LONG result = SCARD_S_SUCCESS;
    const std::vector<std::string> readers = ListReaders(m_context, result);
    if (result == SCARD_E_NO_SERVICE || result == SCARD_E_INVALID_HANDLE) {
        // pcscd went away since the context was made; the next open makes a new one.
        SCardReleaseContext(m_context);
        m_hasContext = false;
    }
    const std::optional<std::string> reader = Choose(readers, choice);
    if (!reader) {
        error = readers.empty() ? "pcscd 没有读卡器" : "没有符合选择的读卡器";
        return false;
    }
    m_reader = *reader;
    m_knownState = SCARD_STATE_UNAWARE;
    m_present = false;
    if (!watch(error)) {
        m_reader.clear();
        return false;
    }
    return true;
}

// The state at opening is asked here, so that the first poll already knows
// whether a card lies on the reader; the watcher follows it from there.
bool PcscReader::watch(std::string& error)
{
    SCARD_READERSTATE state{};
    state.szReader = m_reader.c_str();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    const LONG result = SCardGetStatusChange(m_context, 0, &state, 1);
    if (result != SCARD_S_SUCCESS) {
        error = "无法读取读卡器状态：" + PcscText(result);
        return false;
    }
    m_watcher = ReaderWatcher::Start(m_reader, state.dwEventState & ~static_cast<DWORD>(SCARD_STATE_CHANGED));
    if (!m_watcher)
        error = "无法连接 pcscd";
    return m_watcher != nullptr;
}

void PcscReader::close()
{
    m_watcher.reset();
    disconnectCard();
    m_reader.clear();
    m_present = false;
}

Presence PcscReader::poll()
{
    const std::optional<DWORD> eventState = m_watcher ? m_watcher->state() : std::nullopt;
    if (!eventState)
        return Presence::ReaderGone;
    // The upper half counts the cards put on and taken off: a card exchanged
    // between two polls is a new card even though one is present at both.
    const bool exchanged = (*eventState >> 16) != (m_knownState >> 16);
    m_knownState = *eventState;
    const bool present = (*eventState & SCARD_STATE_PRESENT) && !(*eventState & SCARD_STATE_MUTE);
    const bool arrived = present && (!m_present || exchanged);
    m_present = present;
    if (!present || arrived)
        disconnectCard();
    if (!present)
        return Presence::Empty;
    return arrived ? Presence::NewCard : Presence::SameCard;
}

bool PcscReader::connectCard(std::string& error)
{
    disconnectCard();
    LONG result = SCardConnect(m_context, m_reader.c_str(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1,
                               &m_card, &m_protocol);
    if (result != SCARD_S_SUCCESS) {
        error = PcscText(result);
        return false;
    }
    m_connected = true;
    BYTE atr[MAX_ATR_SIZE];
    DWORD atrLength = sizeof atr;
    DWORD state = 0;
    DWORD protocol = 0;
    result = SCardStatus(m_card, nullptr, nullptr, &state, &protocol, atr, &atrLength);
    if (result != SCARD_S_SUCCESS) {
        error = PcscText(result);
        disconnectCard();
        return false;
    }
    m_atr.assign(atr, atr + atrLength);
    return true;
}

void PcscReader::disconnectCard()
{
    if (m_connected)
        SCardDisconnect(m_card, SCARD_LEAVE_CARD);
    m_connected = false;
    m_atr.clear();
}

std::optional<std::vector<std::uint8_t>> PcscReader::transmit(const std::vector<std::uint8_t>& command)
{
    if (!m_connected)
        return std::nullopt;
    const SCARD_IO_REQUEST* pci = m_protocol == SCARD_PROTOCOL_T0 ? SCARD_PCI_T0 : SCARD_PCI_T1;
    std::vector<std::uint8_t> answer(MAX_BUFFER_SIZE);
    DWORD length = static_cast<DWORD>(answer.size());
    if (SCardTransmit(m_card, pci, command.data(), static_cast<DWORD>(command.size()), nullptr, answer.data(),
                      &length) != SCARD_S_SUCCESS)
        return std::nullopt;
    answer.resize(length);
    return answer;
}

bool PcscReader::cardLeft()
{
    SCARD_READERSTATE state{};
    state.szReader = m_reader.c_str();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    if (SCardGetStatusChange(m_context, 0, &state, 1) != SCARD_S_SUCCESS)
        return false;
    if (!(state.dwEventState & SCARD_STATE_PRESENT))
        return true;
    state.dwCurrentState = state.dwEventState & ~static_cast<DWORD>(SCARD_STATE_CHANGED);
    return SCardGetStatusChange(m_context, kLeaveWaitMs, &state, 1) == SCARD_S_SUCCESS &&
           !(state.dwEventState & SCARD_STATE_PRESENT);
}

std::string PcscText(LONG result)
{
    return pcsc_stringify_error(result);
}

} // namespace trelmo
