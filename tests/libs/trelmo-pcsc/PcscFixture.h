#pragma once

#include "support/ChildProcess.h"
#include "support/Eventually.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <winscard.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kavindo::test {

namespace fs = std::filesystem;

// The site's layout of the tests: sector 1 (blocks 4 to 6) with key A, sector 2
// (blocks 8 to 10) with key B.
inline constexpr const char* kSiteProfile = R"([Card]
Layout = Classic
NormalStatus = 1
[Keys]
Sector1 = A:A0A1A2A3A4A5
Sector2 = B:B0B1B2B3B4B5
[Fields]
CustomerID = 1, 0, 0, 4, be
CardNo = 1, 0, 4, 3, le
CardStatus = 1, 0, 7, 1, be
MedicalType = 1, 0, 8, 1, be
IdentFlag = 1, 0, 9, 1, be
OutID = 1, 1, 0, 10, ascii
IDCardNo = 1, 1, 10, 9, bcd
Name = 2, 0, 0, 12, gbk
Barcode = 2, 1, 0, 16, ascii
)";

// pcsc-lite's client library reads the socket's place once per process: every
// test of this program talks to a daemon whose socket is in this folder,
// removed when the program ends.
inline const fs::path& PrivateSocketFolder()
{
    struct Folder {
        Folder()
            : path(fs::temp_directory_path() / ("kavindo-pcscd-" + std::to_string(::getpid())))
        {
            ::setenv("PCSCLITE_CSOCK_NAME", (path / "pcscd.comm").c_str(), 1);
        }
        ~Folder()
        {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
        fs::path path;
    };
    static const Folder folder;
    return folder.path;
}

inline constexpr const char* kPcscd = "/usr/sbin/pcscd";
inline constexpr const char* kVpcdDriver = "/usr/lib/pcsc/drivers/serial/libifdvpcd.so";

// Why a private pcscd with vpcd cannot run on this machine; empty when it can.
inline std::string PcscUnavailable()
{
    if (!fs::exists(kPcscd))
        return "pcscd is not installed (scripts/install-deps.sh installs it)";
    if (!fs::exists(kVpcdDriver))
        return "vpcd is not installed (package vsmartcard-vpcd; scripts/install-deps.sh installs it)";
    if (::geteuid() != 0 && RunCommand({"unshare", "--map-root-user", "--mount", "true"}) != 0)
        return "neither root nor user namespaces: pcscd cannot get a mount namespace of its own";
    return {};
}

// Two free TCP ports in a row, for vpcd's two slots.
inline int FreePortPair()
{
    std::mt19937 random(static_cast<unsigned>(::getpid()) ^ std::random_device{}());
    for (;;) {
        const int base = 20000 + static_cast<int>(random() % 20000) * 2;
        bool free = true;
        for (int port : {base, base + 1}) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            free = free && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(fd);
        }
        if (free)
            return base;
    }
}

// A pcscd of the test's own with vpcd's virtual reader (two slots, "Kavindo
// Test 00 00" and "Kavindo Test 00 01"). It runs in a mount namespace of its
// own, where its run folder is the test's folder: a pcscd of the system, if
// one runs, is neither seen nor disturbed.
class PcscDaemon {
public:
    explicit PcscDaemon(int port)
        : m_port(port)
    {
        fs::create_directories(m_config);
        std::ofstream(m_config / "vpcd") << "FRIENDLYNAME \"Kavindo Test\"\nDEVICENAME /dev/null:" << port
                                          << "\nLIBPATH " << kVpcdDriver << "\nCHANNELID " << port << "\n";
    }
    ~PcscDaemon() { stop(); }
    PcscDaemon(const PcscDaemon&) = delete;
    PcscDaemon& operator=(const PcscDaemon&) = delete;

    // Starts the daemon and waits until it lists both slots.
    bool start()
    {
        const fs::path& run = PrivateSocketFolder();
        fs::create_directories(run);
        const std::string script = "mkdir -p /run/pcscd && mount --bind \"$0\" /run/pcscd && exec \"$2\" -f -c \"$1\"";
        std::vector<std::string> command = {"unshare", "--mount", "--propagation", "private"};
        if (::geteuid() != 0)
            command.insert(command.begin() + 1, "--map-root-user");
        command.insert(command.end(), {"sh", "-c", script, run.string(), m_config.string(), kPcscd});
        m_pid = Spawn(command);
        return m_pid > 0 && Eventually([] { return ReaderCount() >= 2; });
    }

    void stop()
    {
        Stop(m_pid);
        m_pid = 0;
        std::error_code ignored;
        fs::remove(PrivateSocketFolder() / "pcscd.comm", ignored);
    }

    int port(int slot) const { return m_port + slot; }

    // The CPU time the daemon has used, in seconds (for the benchmarks).
    double cpuSeconds() const
    {
        std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state and ten more fields before utime and stime.
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        std::string field;
        for (int i = 0; i < 11; ++i)
            rest >> field;
        long user = 0, system = 0;
        rest >> user >> system;
        return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

    static int ReaderCount()
    {
        SCARDCONTEXT context = 0;
        if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
            return 0;
        DWORD size = 0;
        int count = 0;
        std::string names;
        if (SCardListReaders(context, nullptr, nullptr, &size) == SCARD_S_SUCCESS) {
            names.resize(size);
            if (SCardListReaders(context, nullptr, names.data(), &size) == SCARD_S_SUCCESS) {
                for (std::size_t i = 0; i + 1 < size; ++i)
                    count += names[i] == '\0';
                ++count;
            }
        }
        SCardReleaseContext(context);
        return count;
    }

private:
    TempDir m_work;
    fs::path m_config = m_work.path() / "reader.conf.d";
    int m_port;
    pid_t m_pid = 0;
};

// What lies on a slot: a card of tests/trelmo-pcsc/virtual-card.py.
class VirtualCard {
public:
    VirtualCard() = default;
    ~VirtualCard() { take(); }
    VirtualCard(const VirtualCard&) = delete;
    VirtualCard& operator=(const VirtualCard&) = delete;

    // Lays the card on the slot and waits until pcscd shows it there.
    bool place(const PcscDaemon& daemon, int slot, const std::vector<std::string>& options)
    {
        std::vector<std::string> command = {"/usr/bin/python3", VIRTUAL_CARD_PATH, "--port",
                                            std::to_string(daemon.port(slot))};
        command.insert(command.end(), options.begin(), options.end());
        m_slot = slot;
        m_pid = Spawn(command);
        return m_pid > 0 && WaitForSlot(slot, true);
    }

    // Takes the card off and waits until pcscd shows the slot empty.
    bool take()
    {
        if (m_pid <= 0)
            return true;
        Stop(m_pid);
        m_pid = 0;
        return WaitForSlot(m_slot, false);
    }

    // Waits on pcscd's state of the slot, as an application would.
    static bool WaitForSlot(int slot, bool present)
    {
        SCARDCONTEXT context = 0;
        if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS)
            return false;
        const std::string reader = "Kavindo Test 00 0" + std::to_string(slot);
        SCARD_READERSTATE state{};
        state.szReader = reader.c_str();
        state.dwCurrentState = SCARD_STATE_UNAWARE;
        bool reached = false;
        const auto end = std::chrono::steady_clock::now() + kStateWait;
        while (!reached && std::chrono::steady_clock::now() < end) {
            const LONG result = SCardGetStatusChange(context, 1000, &state, 1);
            if (result != SCARD_S_SUCCESS && result != SCARD_E_TIMEOUT)
                break;
            reached = ((state.dwEventState & SCARD_STATE_PRESENT) != 0) == present &&
                      !(state.dwEventState & SCARD_STATE_MUTE);
            state.dwCurrentState = state.dwEventState & ~static_cast<DWORD>(SCARD_STATE_CHANGED);
        }
        SCardReleaseContext(context);
        return reached;
    }

private:
    pid_t m_pid = 0;
    int m_slot = 0;
};

} // namespace kavindo::test
