// libFuzzer target for the answers of pcscd and the card: the reader library's
// C interface runs over a stand-in for pcsc-lite's calls that takes each
// answer from the input (the card's presence, its ATR, every APDU response),
// with a card profile that reads a MIFARE Classic record. Built and run by
// scripts/fuzz.sh.
//
// An input is a sequence of answers: the readers' list as a length byte and
// the names (each ended by a NUL, the list by another), a presence byte for each state asked,
// for the ATR a length byte and its bytes, for each APDU a length byte (255:
// the exchange fails) and its bytes.
#include "trelmo.h"
#include "../LeftFolders.h"

#include <winscard.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>

// Of this library only, beside the maker's interface (scan --check).
extern "C" std::int32_t RWD_Report(char* text, std::int32_t capacity);

namespace {

const std::uint8_t* g_data = nullptr;
std::size_t g_left = 0;

bool Take(std::uint8_t& byte)
{
    if (g_left == 0)
        return false;
    byte = *g_data++;
    --g_left;
    return true;
}

std::size_t TakeBytes(std::uint8_t* out, std::size_t wanted)
{
    const std::size_t n = wanted < g_left ? wanted : g_left;
    std::memcpy(out, g_data, n);
    g_data += n;
    g_left -= n;
    return n;
}

// The reader watcher's wait lasts until it is cancelled.
std::mutex g_mutex;
std::condition_variable g_cancelled;
bool g_cancel = false;

std::filesystem::path g_folder;

} // namespace

extern "C" {

const SCARD_IO_REQUEST g_rgSCardT0Pci = {SCARD_PROTOCOL_T0, sizeof(SCARD_IO_REQUEST)};
const SCARD_IO_REQUEST g_rgSCardT1Pci = {SCARD_PROTOCOL_T1, sizeof(SCARD_IO_REQUEST)};
const SCARD_IO_REQUEST g_rgSCardRawPci = {SCARD_PROTOCOL_RAW, sizeof(SCARD_IO_REQUEST)};

LONG SCardEstablishContext(DWORD, LPCVOID, LPCVOID, LPSCARDCONTEXT context)
{
    static SCARDCONTEXT next = 1;
    *context = next++;
    return SCARD_S_SUCCESS;
}

LONG SCardReleaseContext(SCARDCONTEXT) { return SCARD_S_SUCCESS; }
LONG SCardIsValidContext(SCARDCONTEXT) { return SCARD_S_SUCCESS; }

// The list is asked twice, for its size and then for the names.
LONG SCardListReaders(SCARDCONTEXT, LPCSTR, LPSTR readers, LPDWORD size)
{
    static std::string list;
    if (!readers) {
        std::uint8_t length = 0;
        if (!Take(length))
            return SCARD_E_NO_SERVICE;
        list.resize(length);
        list.resize(TakeBytes(reinterpret_cast<std::uint8_t*>(list.data()), length));
        *size = static_cast<DWORD>(list.size());
        return SCARD_S_SUCCESS;
    }
    if (*size < list.size())
        return SCARD_E_INSUFFICIENT_BUFFER;
    std::memcpy(readers, list.data(), list.size());
    *size = static_cast<DWORD>(list.size());
    return SCARD_S_SUCCESS;
}

LONG SCardGetStatusChange(SCARDCONTEXT, DWORD timeout, SCARD_READERSTATE* states, DWORD count)
{
    if (timeout == INFINITE) {
        std::unique_lock lock(g_mutex);
        g_cancelled.wait(lock, [] { return g_cancel; });
        g_cancel = false;
        return SCARD_E_CANCELLED;
    }
    std::uint8_t presence = 0;
    if (!Take(presence))
        return SCARD_E_NO_SERVICE;
    for (DWORD i = 0; i < count; ++i)
        states[i].dwEventState = SCARD_STATE_CHANGED | (presence & 1 ? SCARD_STATE_PRESENT : SCARD_STATE_EMPTY) |
                                 (presence & 2 ? SCARD_STATE_MUTE : 0) | (presence & 4 ? SCARD_STATE_UNAVAILABLE : 0);
    return SCARD_S_SUCCESS;
}

LONG SCardCancel(SCARDCONTEXT)
{
    std::lock_guard lock(g_mutex);
    g_cancel = true;
    g_cancelled.notify_all();
    return SCARD_S_SUCCESS;
}

LONG SCardConnect(SCARDCONTEXT, LPCSTR, DWORD, DWORD, LPSCARDHANDLE card, LPDWORD protocol)
{
    *card = 1;
    *protocol = SCARD_PROTOCOL_T1;
    return SCARD_S_SUCCESS;
}

LONG SCardDisconnect(SCARDHANDLE, DWORD) { return SCARD_S_SUCCESS; }

LONG SCardStatus(SCARDHANDLE, LPSTR, LPDWORD, LPDWORD state, LPDWORD protocol, LPBYTE atr, LPDWORD atrLength)
{
    std::uint8_t length = 0;
    if (!Take(length))
        return SCARD_W_REMOVED_CARD;
    *state = SCARD_PRESENT;
    *protocol = SCARD_PROTOCOL_T1;
    *atrLength = static_cast<DWORD>(TakeBytes(atr, length % (*atrLength + 1)));
    return SCARD_S_SUCCESS;
}

LONG SCardTransmit(SCARDHANDLE, const SCARD_IO_REQUEST*, LPCBYTE, DWORD, SCARD_IO_REQUEST*, LPBYTE answer,
                   LPDWORD answerLength)
{
    std::uint8_t length = 0;
    if (!Take(length) || length == 255)
        return SCARD_E_COMM_DATA_LOST;
    *answerLength = static_cast<DWORD>(TakeBytes(answer, length < *answerLength ? length : *answerLength));
    return SCARD_S_SUCCESS;
}

const char* pcsc_stringify_error(const LONG) { return "fuzz"; }

} // extern "C"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RemoveLeftFolders(std::filesystem::temp_directory_path(), "kavindo-fuzz-pcsc-");
    g_folder = std::filesystem::temp_directory_path() / ("kavindo-fuzz-pcsc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_folder);
    std::ofstream(g_folder / "Cards.ini") << "[Card]\nLayout = Classic\n[Fields]\n"
                                             "CustomerID = 1, 0, 0, 4, be\nCardNo = 1, 0, 4, 5, bcd\n"
                                             "CardStatus = 1, 0, 9, 1, le\nName = 1, 1, 0, 20, gbk\n"
                                             "OutID = 2, 0, 0, 12, ascii\nBarcode = 33, 0, 0, 16, ascii\n"
                                             "[Keys]\nSector1 = A:FFFFFFFFFFFF\nSector2 = B:A0A1A2A3A4A5\n"
                                             "Sector33 = A:FFFFFFFFFFFF\n"
                                             "[Reader]\nBeep = FF00400D0403000101\n";
    std::filesystem::permissions(g_folder / "Cards.ini", std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_write);
    setenv("KAVINDO_SYSTEM_DIR", g_folder.c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(g_folder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    g_data = data;
    g_left = size;
    if (RWD_Open() == 0) {
        std::uint32_t serial = 0;
        for (int poll = 0; poll < 3 && FindCard(&serial) == 1; ++poll) {
            RWD_CUSTINFO info{};
            const auto area = std::make_unique<char[]>(RWD_CUSTINFO_TEXT_AREA);
            info.Name = area.get() + 149;
            info.OutID = area.get() + 170;
            info.IDCardNo = area.get() + 191;
            info.Barcode = area.get() + 210;
            info.ErrorText = area.get() + 289;
            (void)ReadAllCustomerInfo(&info);
            (void)RWD_Beep(100);
        }
    }
    char report[256];
    (void)RWD_Report(report, sizeof report);
    RWD_Close();
    return 0;
}
