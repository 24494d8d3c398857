#include "SimState.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace trelmo {

namespace fs = std::filesystem;

namespace {

using KeyValues = std::map<std::string, std::string, std::less<>>;

KeyValues ReadKeyValues(const fs::path& path)
{
    KeyValues values;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// A complete temporary file renamed over the old one, so that a reader sees
// either file whole.
void WriteKeyValues(const fs::path& path, const KeyValues& values)
{
    std::string text;
    for (const auto& [key, value] : values) {
        if (value.find_first_of("\r\n") != std::string::npos)
            throw std::invalid_argument("value of " + key + " holds a line break");
        text += key + '=' + value + '\n';
    }
    const fs::path temporary = path.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out)
            throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, path);
}

std::int32_t Number(const KeyValues& values, std::string_view key, std::int32_t fallback)
{
    const auto it = values.find(key);
    if (it == values.end() || it->second.empty())
        return fallback;
    return static_cast<std::int32_t>(std::strtol(it->second.c_str(), nullptr, 10));
}

std::string Text(const KeyValues& values, std::string_view key)
{
    const auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

} // namespace

fs::path StateDirectory()
{
    fs::path dir;
    if (const char* own = std::getenv("TRELMO_SIM_DIR"); own && *own)
        dir = own;
    else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        dir = fs::path(runtime) / "trelmo-sim";
    else
        dir = "/tmp/trelmo-sim-" + std::to_string(::getuid());
    std::error_code ec;
    if (fs::create_directories(dir, ec))
        fs::permissions(dir, fs::perms::owner_all, ec);
    return dir;
}

std::optional<SimCard> LoadCard(const fs::path& dir)
{
    const fs::path path = dir / "card.ini";
    std::error_code ec;
    if (!fs::exists(path, ec))
        return std::nullopt;
    const KeyValues v = ReadKeyValues(path);
    if (v.empty())
        return std::nullopt;
    SimCard card;
    card.serial = static_cast<std::uint32_t>(std::strtoul(Text(v, "serial").c_str(), nullptr, 16));
    card.customer = Number(v, "customer", 0);
    card.card = Number(v, "card", 0);
    card.status = Number(v, "status", 241);
    card.medical = Number(v, "medical", -1);
    card.ident = Number(v, "ident", 0);
    card.kind = Number(v, "kind", 1);
    card.seq = Number(v, "seq", 0);
    card.amount = Number(v, "amount", 0);
    card.account = Number(v, "account", 0);
    card.accountCount = Number(v, "account-count", 0);
    card.subsidy = Number(v, "subsidy", 0);
    card.subsidyCount = Number(v, "subsidy-count", 0);
    card.name = Text(v, "name");
    card.outid = Text(v, "outid");
    card.idcard = Text(v, "idcard");
    card.barcode = Text(v, "barcode");
    card.cardtext = Text(v, "cardtext");
    return card;
}

void SaveCard(const fs::path& dir, const SimCard& card)
{
    char serial[9];
    std::snprintf(serial, sizeof serial, "%08X", card.serial);
    WriteKeyValues(dir / "card.ini",
                   {{"serial", serial},
                    {"customer", std::to_string(card.customer)},
                    {"card", std::to_string(card.card)},
                    {"status", std::to_string(card.status)},
                    {"medical", std::to_string(card.medical)},
                    {"ident", std::to_string(card.ident)},
                    {"kind", std::to_string(card.kind)},
                    {"seq", std::to_string(card.seq)},
                    {"amount", std::to_string(card.amount)},
                    {"account", std::to_string(card.account)},
                    {"account-count", std::to_string(card.accountCount)},
                    {"subsidy", std::to_string(card.subsidy)},
                    {"subsidy-count", std::to_string(card.subsidyCount)},
                    {"name", card.name},
                    {"outid", card.outid},
                    {"idcard", card.idcard},
                    {"barcode", card.barcode},
                    {"cardtext", card.cardtext}});
}

void RemoveCard(const fs::path& dir)
{
    std::error_code ec;
    fs::remove(dir / "card.ini", ec);
}

void TakeCardAway(const fs::path& dir)
{
    std::error_code ec;
    fs::rename(dir / "card.ini", dir / "taken-card.ini", ec);
}

bool PlaceTakenCard(const fs::path& dir)
{
    std::error_code ec;
    fs::rename(dir / "taken-card.ini", dir / "card.ini", ec);
    return !ec;
}

ReaderFaults LoadFaults(const fs::path& dir)
{
    const KeyValues v = ReadKeyValues(dir / "reader.ini");
    ReaderFaults faults;
    faults.absent = Number(v, "absent", 0) != 0;
    faults.readError = Text(v, "read-error");
    faults.hangMs = Number(v, "hang-ms", 0);
    if (const std::string call = Text(v, "hang-call"); !call.empty())
        faults.hangCall = call;
    faults.logPolls = Number(v, "log-polls", 0) != 0;
    faults.hangAfterWrite = Number(v, "hang-after-write", 0) != 0;
    faults.failAfterWrite = Text(v, "fail-after-write");
    faults.cardTaken = Number(v, "card-taken", 0) != 0;
    return faults;
}

void SaveFaults(const fs::path& dir, const ReaderFaults& faults)
{
    WriteKeyValues(dir / "reader.ini", {{"absent", faults.absent ? "1" : "0"},
                                        {"read-error", faults.readError},
                                        {"hang-ms", std::to_string(faults.hangMs)},
                                        {"hang-call", faults.hangCall},
                                        {"log-polls", faults.logPolls ? "1" : "0"},
                                        {"hang-after-write", faults.hangAfterWrite ? "1" : "0"},
                                        {"fail-after-write", faults.failAfterWrite},
                                        {"card-taken", faults.cardTaken ? "1" : "0"}});
}

void AppendCall(const fs::path& dir, std::string_view line)
{
    // One write per line with O_APPEND keeps lines of several processes whole.
    const int fd = ::open((dir / "calls.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    std::string text(line);
    text += '\n';
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

std::string ReadCalls(const fs::path& dir)
{
    std::ifstream in(dir / "calls.log", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ClearCalls(const fs::path& dir)
{
    std::error_code ec;
    fs::remove(dir / "calls.log", ec);
}

std::int32_t NextTradeNumber(const fs::path& dir)
{
    const std::int32_t next = Number(ReadKeyValues(dir / "terminal.ini"), "trade-no", 0) + 1;
    WriteKeyValues(dir / "terminal.ini", {{"trade-no", std::to_string(next)}});
    return next;
}

StateLock::StateLock(const fs::path& dir)
    : m_fd(::open((dir / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
{
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open the state lock");
    while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

StateLock::~StateLock()
{
    ::close(m_fd);
}

} // namespace trelmo
