#include "deduction/DeductionJournal.h"

#include "core/DataDirectory.h"
#include "core/Log.h"

#include <QSysInfo>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavindo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTimeFormat = "yyyy-MM-ddTHH:mm:ss";
constexpr std::string_view kLogDamaged = "扣款日志已损坏，已另存：";
constexpr std::string_view kLogUnwritable = "扣款日志无法写入：";

std::uint32_t Crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string Hex8(std::uint32_t value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

std::string TimeText(const QDateTime& time)
{
    return time.toString(QString::fromLatin1(kTimeFormat)).toStdString();
}

QDateTime ParseTime(const std::string& text)
{
    return QDateTime::fromString(QString::fromStdString(text), QString::fromLatin1(kTimeFormat));
}

std::int64_t Number(const std::map<std::string, std::string>& fields, const std::string& key)
{
    const auto found = fields.find(key);
    return found == fields.end() ? 0 : std::strtoll(found->second.c_str(), nullptr, 10);
}

std::int32_t Number32(const std::map<std::string, std::string>& fields, const std::string& key)
{
    return static_cast<std::int32_t>(Number(fields, key));
}

// Tabs and line ends would split an entry: a reason keeps its words.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return text;
}

std::vector<std::string> Split(std::string_view line, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(separator, start);
        parts.emplace_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

std::map<std::string, std::string> IntentFields(const PurseIntent& intent)
{
    return {
        {"serial", intent.serial},
        {"purse", intent.walletType == WalletType::Subsidy ? "subsidy" : "account"},
        {"amount", std::to_string(intent.amount)},
        {"opdt", TimeText(intent.opdt)},
        {"count", std::to_string(intent.countRead)},
        {"balance", std::to_string(intent.balanceRead)},
        {"term", std::to_string(intent.termId)},
        {"sam", std::to_string(intent.samCardNo)},
        {"cpu", std::to_string(intent.isCpuCard)},
        {"customer", std::to_string(intent.customerId)},
        {"card", std::to_string(intent.cardNo)},
        {"cardsn", std::to_string(intent.cardSn)},
        {"total", std::to_string(intent.sumFare)},
        {"asn", std::to_string(intent.cardAsn)},
    };
}

PurseIntent ParseIntent(const std::map<std::string, std::string>& fields)
{
    PurseIntent intent;
    const auto serial = fields.find("serial");
    intent.serial = serial == fields.end() ? std::string() : serial->second;
    const auto purse = fields.find("purse");
    intent.walletType = purse != fields.end() && purse->second == "subsidy" ? WalletType::Subsidy : WalletType::Account;
    intent.amount = Number32(fields, "amount");
    const auto opdt = fields.find("opdt");
    intent.opdt = opdt == fields.end() ? QDateTime() : ParseTime(opdt->second);
    intent.countRead = Number32(fields, "count");
    intent.balanceRead = Number32(fields, "balance");
    intent.termId = Number32(fields, "term");
    intent.samCardNo = Number(fields, "sam");
    intent.isCpuCard = Number32(fields, "cpu");
    intent.customerId = Number(fields, "customer");
    intent.cardNo = Number(fields, "card");
    intent.cardSn = Number(fields, "cardsn");
    intent.sumFare = Number32(fields, "total");
    intent.cardAsn = Number(fields, "asn");
    return intent;
}

// One entry: kind, id, time, the fields, and the checksum of what precedes it.
std::string EntryLine(const std::string& kind, std::int64_t id, const std::map<std::string, std::string>& fields)
{
    std::string line = kind + '\t' + std::to_string(id) + '\t' + TimeText(QDateTime::currentDateTime());
    for (const auto& [key, value] : fields)
        line += '\t' + key + '=' + OneLine(value);
    line += '\t';
    return line + Hex8(Crc32(line)) + '\n';
}

struct Parsed {
    std::map<std::int64_t, JournalRecord> records;
    std::int64_t lastId = 0;
    std::size_t damagedLines = 0;
    bool cutOff = false;
};

// Applies one checked entry to the records it speaks of.
void Apply(Parsed& parsed, const std::vector<std::string>& parts)
{
    const std::string& kind = parts[0];
    const std::int64_t id = std::strtoll(parts[1].c_str(), nullptr, 10);
    std::map<std::string, std::string> fields;
    for (std::size_t i = 3; i + 1 < parts.size(); ++i) {
        const std::size_t equals = parts[i].find('=');
        if (equals != std::string::npos)
            fields[parts[i].substr(0, equals)] = parts[i].substr(equals + 1);
    }
    parsed.lastId = std::max(parsed.lastId, id);
    if (kind == "intent") {
        JournalRecord& record = parsed.records[id];
        record.id = id;
        record.time = ParseTime(parts[2]);
        record.intent = ParseIntent(fields);
        return;
    }
    const auto found = parsed.records.find(id);
    if (found == parsed.records.end())
        return; // its intent was in a damaged entry: nothing to rebuild a row from
    JournalRecord& record = found->second;
    if (kind == "written") {
        record.outcome = WriteOutcome::Written;
        record.tac = Number32(fields, "tac");
        record.samTradeNo = Number32(fields, "trade");
    } else if (kind == "failed") {
        record.outcome = WriteOutcome::NotWritten;
    } else if (kind == "resolved") {
        record.outcome = Number(fields, "written") ? WriteOutcome::Written : WriteOutcome::NotWritten;
    } else if (kind == "deferred") {
        record.whyNotStored = fields["why"];
    } else if (kind == "stored") {
        record.stored = true;
    }
}

Parsed Parse(const std::string& bytes)
{
    Parsed parsed;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            parsed.cutOff = true;
            break;
        }
        const std::string_view line(bytes.data() + start, end - start);
        start = end + 1;
        const std::size_t lastTab = line.rfind('\t');
        const std::vector<std::string> parts = Split(line, '\t');
        if (lastTab == std::string_view::npos || parts.size() < 4 ||
            line.substr(lastTab + 1) != Hex8(Crc32(line.substr(0, lastTab + 1)))) {
            ++parsed.damagedLines;
            continue;
        }
        Apply(parsed, parts);
    }
    return parsed;
}

std::string Describe(const Parsed& parsed)
{
    std::string text;
    if (parsed.damagedLines > 0)
        text = std::to_string(parsed.damagedLines) + " damaged entr" + (parsed.damagedLines == 1 ? "y" : "ies");
    if (parsed.cutOff)
        text += std::string(text.empty() ? "" : ", ") + "the last entry cut off";
    return text;
}

bool ReadWhole(const fs::path& path, std::string& bytes, std::string& problem)
{
    std::error_code error;
    if (!fs::exists(path, error))
        return true;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot be read: " + std::string(std::strerror(errno));
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    bytes = content.str();
    return true;
}

// Opens the journal for appending, owner only, and takes its lock; -1 (errno
// set) when it cannot, EWOULDBLOCK when another process holds it.
int OpenLocked(const fs::path& path, int create)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | create, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        errno = why;
        return -1;
    }
    ::fchmod(fd, 0600);
    return fd;
}

} // namespace

fs::path DeductionJournal::DefaultPath()
{
    const std::string host = QSysInfo::machineHostName().toStdString();
    return fs::path(DataDirectory()) / ("Deductions-" + (host.empty() ? std::string("local") : host) + ".journal");
}

std::vector<JournalRecord> DeductionJournal::Read(const fs::path& path, std::string& problem)
{
    std::string bytes;
    problem.clear();
    if (!ReadWhole(path, bytes, problem))
        return {};
    const Parsed parsed = Parse(bytes);
    problem = Describe(parsed);
    std::vector<JournalRecord> records;
    for (const auto& [id, record] : parsed.records)
        records.push_back(record);
    return records;
}

DeductionJournal::DeductionJournal(fs::path path)
    : m_path(std::move(path))
{
    load();
}

DeductionJournal::~DeductionJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The file is locked before it is read: a second copy of the program on the
// same journal must neither write it nor take a line being written for damage.
void DeductionJournal::load()
{
    std::error_code error;
    if (fs::create_directories(m_path.parent_path(), error))
        fs::permissions(m_path.parent_path(), fs::perms::owner_all, error);
    m_fd = OpenLocked(m_path, O_CREAT);
    const bool inUse = m_fd < 0 && errno == EWOULDBLOCK;
    if (m_fd < 0)
        m_problem = inUse ? "in use by another copy of the program"
                          : "cannot be written: " + std::string(std::strerror(errno));
    std::string bytes;
    std::string unreadable;
    const bool read = ReadWhole(m_path, bytes, unreadable);
    Parsed parsed = Parse(bytes);
    m_records = std::move(parsed.records);
    m_nextId = parsed.lastId + 1;
    if (inUse) {
        WriteLog(std::string(kLogUnwritable) + m_path.string() + ": " + m_problem, kLogConnection);
        return;
    }
    if (m_fd >= 0)
        m_problem = read ? Describe(parsed) : unreadable;
    if (!m_problem.empty())
        startFresh();
}

// The damaged file stays as it is, beside the fresh one, for the administrator.
void DeductionJournal::startFresh()
{
    const fs::path kept = m_path.string() + ".damaged-" + TimeText(QDateTime::currentDateTime());
    std::error_code error;
    fs::rename(m_path, kept, error);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (error) {
        m_problem += "; cannot be set aside: " + error.message();
        WriteLog(std::string(kLogUnwritable) + m_path.string() + ": " + m_problem, kLogConnection);
        return;
    }
    m_problem += "; kept as " + kept.string();
    WriteLog(std::string(kLogDamaged) + kept.string() + " (" + m_problem + ")", kLogConnection);
    m_fd = OpenLocked(m_path, O_CREAT | O_EXCL);
    if (m_fd < 0)
        return;
    for (const auto& [id, record] : m_records) {
        if (!record.waiting())
            continue;
        appendLine(EntryLine("intent", id, IntentFields(record.intent)));
        if (record.outcome == WriteOutcome::Written)
            appendLine(EntryLine("written", id,
                                 {{"tac", std::to_string(record.tac)}, {"trade", std::to_string(record.samTradeNo)}}));
        if (!record.whyNotStored.empty())
            appendLine(EntryLine("deferred", id, {{"why", record.whyNotStored}}));
    }
}

bool DeductionJournal::writable() const
{
    const std::lock_guard lock(m_mutex);
    return m_fd >= 0;
}

bool DeductionJournal::appendLine(const std::string& line)
{
    if (m_fd < 0)
        return false;
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return ::fdatasync(m_fd) == 0;
}

bool DeductionJournal::append(const std::string& kind, std::int64_t id, const Fields& fields)
{
    if (appendLine(EntryLine(kind, id, fields)))
        return true;
    WriteLog(std::string(kLogUnwritable) + m_path.string() + ": " + std::strerror(errno), kLogConnection);
    return false;
}

std::optional<std::int64_t> DeductionJournal::recordIntent(const PurseIntent& intent)
{
    std::optional<std::int64_t> id;
    {
        const std::lock_guard lock(m_mutex);
        if (!append("intent", m_nextId, IntentFields(intent)))
            return std::nullopt;
        JournalRecord& record = m_records[m_nextId];
        record.id = m_nextId;
        record.time = QDateTime::currentDateTime();
        record.intent = intent;
        id = m_nextId++;
    }
    notifyWaiting();
    return id;
}

void DeductionJournal::recordWritten(std::int64_t id, std::int32_t tac, std::int32_t samTradeNo)
{
    {
        const std::lock_guard lock(m_mutex);
        append("written", id, {{"tac", std::to_string(tac)}, {"trade", std::to_string(samTradeNo)}});
        JournalRecord& record = m_records[id];
        record.outcome = WriteOutcome::Written;
        record.tac = tac;
        record.samTradeNo = samTradeNo;
    }
    notifyWaiting();
}

void DeductionJournal::recordFailed(std::int64_t id)
{
    {
        const std::lock_guard lock(m_mutex);
        append("failed", id, {});
        m_records[id].outcome = WriteOutcome::NotWritten;
    }
    notifyWaiting();
}

void DeductionJournal::recordResolved(std::int64_t id, bool written, std::int32_t countNow)
{
    {
        const std::lock_guard lock(m_mutex);
        append("resolved", id, {{"written", written ? "1" : "0"}, {"count", std::to_string(countNow)}});
        m_records[id].outcome = written ? WriteOutcome::Written : WriteOutcome::NotWritten;
    }
    notifyWaiting();
}

// A reason already in the journal is not written again at every retry.
void DeductionJournal::recordDeferred(std::int64_t id, const std::string& why)
{
    const std::lock_guard lock(m_mutex);
    JournalRecord& record = m_records[id];
    if (record.whyNotStored == OneLine(why))
        return;
    append("deferred", id, {{"why", why}});
    record.whyNotStored = OneLine(why);
}

void DeductionJournal::recordStored(std::int64_t id)
{
    {
        const std::lock_guard lock(m_mutex);
        append("stored", id, {});
        m_records[id].stored = true;
    }
    notifyWaiting();
}

std::vector<JournalRecord> DeductionJournal::waiting() const
{
    const std::lock_guard lock(m_mutex);
    std::vector<JournalRecord> records;
    for (const auto& [id, record] : m_records)
        if (record.waiting())
            records.push_back(record);
    return records;
}

std::size_t DeductionJournal::waitingCount() const
{
    return waiting().size();
}

std::optional<JournalRecord> DeductionJournal::find(std::int64_t id) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_records.find(id);
    if (found == m_records.end())
        return std::nullopt;
    return found->second;
}

std::vector<JournalRecord> DeductionJournal::unknownOutcomes(const std::string& serial) const
{
    const std::lock_guard lock(m_mutex);
    std::vector<JournalRecord> records;
    for (const auto& [id, record] : m_records)
        if (record.outcome == WriteOutcome::Unknown && record.intent.serial == serial)
            records.push_back(record);
    return records;
}

bool DeductionJournal::claim(std::int64_t id)
{
    const std::lock_guard lock(m_mutex);
    return m_claimed.insert(id).second;
}

void DeductionJournal::release(std::int64_t id)
{
    const std::lock_guard lock(m_mutex);
    m_claimed.erase(id);
}

void DeductionJournal::setWaitingListener(std::function<void(std::size_t)> listener)
{
    {
        const std::lock_guard lock(m_mutex);
        m_listener = std::move(listener);
    }
    notifyWaiting();
}

void DeductionJournal::notifyWaiting()
{
    const std::size_t count = waitingCount();
    std::function<void(std::size_t)> listener;
    {
        const std::lock_guard lock(m_mutex);
        listener = m_listener;
    }
    if (listener)
        listener(count);
}

} // namespace kavindo
