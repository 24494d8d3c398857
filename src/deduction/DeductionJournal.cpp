#include "deduction/DeductionJournal.h"

#include "core/DataDirectory.h"
#include "core/Log.h"

#include <QSysInfo>

#include <algorithm>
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

constexpr const char* kJournalTimeFormat = "yyyy-MM-ddTHH:mm:ss";
constexpr std::string_view kLogDamaged = "扣款日志已损坏，已另存：";
constexpr std::string_view kLogUnwritable = "扣款日志无法写入：";

// CRC-32 (IEEE), a byte at a time from a table: every start checks each line of the journal.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        table[byte] = crc;
    }
    return table;
}();

std::uint32_t Crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = (crc >> 8) ^ kCrcTable[(crc ^ static_cast<unsigned char>(byte)) & 0xFFu];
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
    return time.toString(QString::fromLatin1(kJournalTimeFormat)).toStdString();
}

// The digits of TimeText's "yyyy-MM-ddTHH:mm:ss", read by hand: a general
// parse of two times per record was most of a start's cost. Anything else is
// no time, as it would be for that parse.
QDateTime ParseTime(std::string_view text)
{
    constexpr std::string_view kShape = "0000-00-00T00:00:00";
    if (text.size() != kShape.size())
        return {};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (kShape[i] == '0' ? text[i] < '0' || text[i] > '9' : text[i] != kShape[i])
            return {};
    const auto number = [text](std::size_t at, std::size_t digits) {
        int value = 0;
        for (std::size_t i = at; i < at + digits; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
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
    std::map<std::int64_t, std::string> lines; // each record's checked entries, line ends included
    std::int64_t lastId = 0;
    std::size_t damagedLines = 0;
    bool cutOff = false;
};

// Ids are given one at a time from 1: a field that is not such a number, or
// one so large that the ids after it could not be counted, is damage.
constexpr std::size_t kLongestId = 18;

std::optional<std::int64_t> ReadId(std::string_view text)
{
    if (text.empty() || text.size() > kLongestId || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::int64_t id = 0;
    for (const char digit : text)
        id = id * 10 + (digit - '0');
    return id;
}

// Applies one checked entry to the records it speaks of.
void Apply(Parsed& parsed, const std::vector<std::string>& parts, std::int64_t id, std::string_view line)
{
    const std::string& kind = parts[0];
    std::map<std::string, std::string> fields;
    for (std::size_t i = 3; i + 1 < parts.size(); ++i) {
        const std::size_t equals = parts[i].find('=');
        if (equals != std::string::npos)
            fields[parts[i].substr(0, equals)] = parts[i].substr(equals + 1);
    }
    parsed.lastId = std::max(parsed.lastId, id);
    if (kind == "compacted")
        return; // its id only keeps the ids of records gone to the archive from being given again
    if (kind == "intent") {
        JournalRecord& record = parsed.records[id];
        record.id = id;
        record.time = ParseTime(parts[2]);
        record.intent = ParseIntent(fields);
        parsed.lines[id] = std::string(line) + '\n';
        return;
    }
    const auto found = parsed.records.find(id);
    if (found == parsed.records.end())
        return; // its intent was in a damaged entry: nothing to rebuild a row from
    parsed.lines[id].append(line).push_back('\n');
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
        const std::optional<std::int64_t> id = parts.size() < 4 ? std::nullopt : ReadId(parts[1]);
        if (lastTab == std::string_view::npos || !id ||
            line.substr(lastTab + 1) != Hex8(Crc32(line.substr(0, lastTab + 1)))) {
            ++parsed.damagedLines;
            continue;
        }
        Apply(parsed, parts, *id, line);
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

bool ReadFd(int fd, std::string& bytes)
{
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A new name in a folder reaches the disk with the folder.
bool SyncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Opens the journal for appending, owner only, and takes its lock; -1 (errno
// set) when it cannot, EWOULDBLOCK when another process holds it. The holder
// may rename a rewritten journal in between the open and the lock: a lock
// counts only on the file that still bears the name.
int OpenLocked(const fs::path& path, int flags)
{
    constexpr int kTries = 3;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | flags, 0600);
        if (fd < 0)
            return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            ::close(fd);
            errno = why;
            return -1;
        }
        struct stat opened{};
        struct stat named{};
        if (::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            ::fchmod(fd, 0600);
            return fd;
        }
        ::close(fd);
    }
    errno = EWOULDBLOCK;
    return -1;
}

// A start that ended within the second it set the damaged journal aside finds it set aside already.
bool SameFile(const fs::path& one, const fs::path& other)
{
    const int why = errno;
    struct stat first{};
    struct stat second{};
    const bool same = ::stat(one.c_str(), &first) == 0 && ::stat(other.c_str(), &second) == 0 &&
                      first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    errno = why;
    return same;
}

// The second field of an entry: its record's id.
std::int64_t LineId(std::string_view line)
{
    const std::size_t tab = line.find('\t');
    return tab == std::string_view::npos ? 0 : std::strtoll(line.data() + tab + 1, nullptr, 10);
}

// Appends the entries of finished records to an archive file, leaving out
// those it holds already: a rewrite ended before its rename archives the same
// records again at its next run. A last line cut off by a crash is ended first,
// so that it stays one damaged line of its own.
bool AppendToArchive(const fs::path& file, const std::set<std::int64_t>& ids, const std::string& lines)
{
    const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    std::string held;
    bool done = ReadFd(fd, held);
    std::set<std::string_view> present;
    for (std::size_t start = 0, end; done && (end = held.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string_view line(held.data() + start, end - start);
        if (ids.contains(LineId(line)))
            present.insert(line);
    }
    std::string missing = held.empty() || held.back() == '\n' ? "" : "\n";
    for (std::size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string_view line(lines.data() + start, end - start);
        if (!present.contains(line))
            missing.append(line).push_back('\n');
    }
    done = done && WriteAll(fd, missing) && ::fdatasync(fd) == 0;
    const int why = errno;
    ::close(fd);
    errno = why;
    return done;
}

// The month whose archive file takes a record: that of the deduction.
QDate ArchiveMonth(const JournalRecord& record)
{
    const QDate day = record.intent.opdt.isValid() ? record.intent.opdt.date()
                      : record.time.isValid()      ? record.time.date()
                                                   : QDate::currentDate();
    return QDate(day.year(), day.month(), 1);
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

fs::path DeductionJournal::ArchivePath(const fs::path& journal, const QDate& month)
{
    return journal.string() + ".archive-" + month.toString(QStringLiteral("yyyy-MM")).toStdString();
}

DeductionJournal::DeductionJournal(fs::path path, JournalCompaction compaction)
    : m_path(std::move(path))
    , m_compaction(std::move(compaction))
    , m_compactAt(m_compaction.size)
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
    m_lines = std::move(parsed.lines);
    m_nextId = parsed.lastId + 1;
    m_size = bytes.size();
    if (inUse) {
        WriteLog(std::string(kLogUnwritable) + m_path.string() + ": " + m_problem, kLogConnection);
        return;
    }
    if (m_fd >= 0)
        m_problem = read ? Describe(parsed) : unreadable;
    if (!m_problem.empty())
        setAside();
    else
        compact();
}

// The damaged file stays as it is, beside the fresh one, for the administrator:
// it gets a second name first, so that the journal's name always leads to a
// complete file, the damaged one until the fresh one is renamed over it.
void DeductionJournal::setAside()
{
    const fs::path kept = m_path.string() + ".damaged-" + TimeText(QDateTime::currentDateTime());
    if (::link(m_path.c_str(), kept.c_str()) != 0 && !SameFile(kept, m_path)) {
        m_problem += "; cannot be set aside: " + std::string(std::strerror(errno));
        WriteLog(std::string(kLogUnwritable) + m_path.string() + ": " + m_problem, kLogConnection);
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_problem += "; kept as " + kept.string();
    WriteLog(std::string(kLogDamaged) + kept.string() + " (" + m_problem + ")", kLogConnection);
    // Finished records the archive cannot take stay in the damaged copy.
    archiveFinished();
    if (!rewrite() && m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

// Before the rewrite leaves them out, so that a finished record is always in
// the journal, in the archive or in both.
bool DeductionJournal::archiveFinished()
{
    struct Batch {
        std::set<std::int64_t> ids;
        std::string lines;
    };
    std::map<QDate, Batch> months;
    for (const auto& [id, record] : m_records) {
        if (record.waiting())
            continue;
        Batch& batch = months[ArchiveMonth(record)];
        batch.ids.insert(id);
        batch.lines += m_lines[id];
    }
    for (const auto& [month, batch] : months) {
        const fs::path file = ArchivePath(m_path, month);
        if (!AppendToArchive(file, batch.ids, batch.lines)) {
            WriteLog(std::string(kLogUnwritable) + file.string() + ": " + std::strerror(errno), kLogConnection);
            return false;
        }
    }
    if (!SyncFolder(m_path.parent_path())) {
        WriteLog(std::string(kLogUnwritable) + m_path.parent_path().string() + ": " + std::strerror(errno),
                 kLogConnection);
        return false;
    }
    stepDone(CompactionStep::ArchiveAppended);
    return true;
}

// The journal's content becomes the waiting records' entries, whole or not at
// all: a new file beside it is written, synced and renamed over it. The new
// file is locked before the rename, so that no other copy of the program finds
// it unlocked under the journal's name.
bool DeductionJournal::rewrite()
{
    const fs::path next = m_path.string() + ".compacting";
    const int fd = OpenLocked(next, O_CREAT | O_TRUNC);
    const std::string first = EntryLine("compacted", m_nextId - 1, {});
    std::string rest;
    for (const auto& [id, record] : m_records)
        if (record.waiting())
            rest += m_lines[id];
    bool done = fd >= 0 && WriteAll(fd, first);
    if (done)
        stepDone(CompactionStep::NewFileBegun);
    done = done && WriteAll(fd, rest);
    if (done)
        stepDone(CompactionStep::NewFileWritten);
    done = done && ::fsync(fd) == 0;
    if (done)
        stepDone(CompactionStep::NewFileSynced);
    done = done && ::rename(next.c_str(), m_path.c_str()) == 0;
    if (!done) {
        WriteLog(std::string(kLogUnwritable) + next.string() + ": " + std::strerror(errno), kLogConnection);
        if (fd >= 0)
            ::close(fd);
        ::unlink(next.c_str());
        return false;
    }
    stepDone(CompactionStep::Renamed);
    if (SyncFolder(m_path.parent_path()))
        stepDone(CompactionStep::FolderSynced);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_size = first.size() + rest.size();
    std::erase_if(m_records, [this](const auto& entry) {
        if (entry.second.waiting())
            return false;
        m_lines.erase(entry.first);
        return true;
    });
    return true;
}

// A journal that keeps growing with records waiting (the database away for
// long) is not rewritten at every entry: the next try waits for twice its size.
void DeductionJournal::compact()
{
    const bool anyFinished =
        std::any_of(m_records.begin(), m_records.end(), [](const auto& entry) { return !entry.second.waiting(); });
    if (anyFinished && archiveFinished())
        rewrite();
    m_compactAt = std::max(m_compaction.size, 2 * m_size);
}

void DeductionJournal::compactWhenLarge()
{
    if (m_fd >= 0 && m_size >= m_compactAt)
        compact();
}

void DeductionJournal::stepDone(CompactionStep step) const
{
    if (m_compaction.stepDone)
        m_compaction.stepDone(step);
}

bool DeductionJournal::writable() const
{
    const std::lock_guard lock(m_mutex);
    return m_fd >= 0;
}

bool DeductionJournal::appendLine(const std::string& line)
{
    if (m_fd < 0 || !WriteAll(m_fd, line))
        return false;
    m_size += line.size();
    return ::fdatasync(m_fd) == 0;
}

// An intent begins its record's lines; a later entry joins them.
bool DeductionJournal::append(const std::string& kind, std::int64_t id, const Fields& fields)
{
    const std::string line = EntryLine(kind, id, fields);
    if (!appendLine(line)) {
        WriteLog(std::string(kLogUnwritable) + m_path.string() + ": " + std::strerror(errno), kLogConnection);
        return false;
    }
    if (kind == "intent")
        m_lines[id] = line;
    else if (const auto found = m_lines.find(id); found != m_lines.end())
        found->second += line;
    return true;
}

// A record the journal holds; a finished one may have gone to the archive.
JournalRecord* DeductionJournal::known(std::int64_t id)
{
    const auto found = m_records.find(id);
    return found == m_records.end() ? nullptr : &found->second;
}

// Every change is in memory before a rewrite may start: the rewrite copies
// the records from there, so an entry just written is never left behind.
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
        compactWhenLarge();
    }
    notifyWaiting();
    return id;
}

void DeductionJournal::recordWritten(std::int64_t id, std::int32_t tac, std::int32_t samTradeNo)
{
    {
        const std::lock_guard lock(m_mutex);
        append("written", id, {{"tac", std::to_string(tac)}, {"trade", std::to_string(samTradeNo)}});
        if (JournalRecord* record = known(id)) {
            record->outcome = WriteOutcome::Written;
            record->tac = tac;
            record->samTradeNo = samTradeNo;
        }
        compactWhenLarge();
    }
    notifyWaiting();
}

void DeductionJournal::recordFailed(std::int64_t id)
{
    {
        const std::lock_guard lock(m_mutex);
        append("failed", id, {});
        if (JournalRecord* record = known(id))
            record->outcome = WriteOutcome::NotWritten;
        compactWhenLarge();
    }
    notifyWaiting();
}

void DeductionJournal::recordResolved(std::int64_t id, bool written, std::int32_t countNow)
{
    {
        const std::lock_guard lock(m_mutex);
        append("resolved", id, {{"written", written ? "1" : "0"}, {"count", std::to_string(countNow)}});
        if (JournalRecord* record = known(id))
            record->outcome = written ? WriteOutcome::Written : WriteOutcome::NotWritten;
        compactWhenLarge();
    }
    notifyWaiting();
}

// A reason already in the journal is not written again at every retry.
void DeductionJournal::recordDeferred(std::int64_t id, const std::string& why)
{
    const std::lock_guard lock(m_mutex);
    JournalRecord* record = known(id);
    if (record && record->whyNotStored == OneLine(why))
        return;
    append("deferred", id, {{"why", why}});
    if (record)
        record->whyNotStored = OneLine(why);
    compactWhenLarge();
}

void DeductionJournal::recordStored(std::int64_t id)
{
    {
        const std::lock_guard lock(m_mutex);
        append("stored", id, {});
        if (JournalRecord* record = known(id))
            record->stored = true;
        compactWhenLarge();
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
    const std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(
        std::count_if(m_records.begin(), m_records.end(), [](const auto& entry) { return entry.second.waiting(); }));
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

// The count goes over every record: it is made only for a listener.
void DeductionJournal::notifyWaiting()
{
    std::function<void(std::size_t)> listener;
    {
        const std::lock_guard lock(m_mutex);
        listener = m_listener;
    }
    if (listener)
        listener(waitingCount());
}

} // namespace kavindo
