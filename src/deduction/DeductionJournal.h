#pragma once

#include "deduction/JournalRecord.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kavindo {

// The moments of a rewrite of the journal, in their order: a drill ends the
// program at each.
enum class CompactionStep {
    ArchiveAppended,  // the finished records' entries are in the archive, on disk
    NewFileBegun,     // the new file holds its first line only
    NewFileWritten,   // the new file holds every waiting record's entries
    NewFileSynced,    // ... on disk
    Renamed,          // the new file is the journal
    FolderSynced,     // ... on disk
};

// When the journal is rewritten without its finished records, and who hears of each step.
struct JournalCompaction {
    // A file of 1 MiB (some 1 700 debits of three entries) is read in a few
    // milliseconds at start, and a rewrite once in so many debits keeps rare
    // the read of the month's archive file that comes with it (to leave out
    // what the archive holds already) on the thread whose entry passed the size.
    std::uintmax_t size = 1024 * 1024;
    // Called after each step of a rewrite, under the journal's lock.
    std::function<void(CompactionStep)> stepDone;
};

// The workstation's journal of purse writes: a file written by appending,
// readable by its owner only, that holds every debit until its row is in the
// database.
// Each entry is one line of tab-separated fields ending in the CRC-32 of the
// line before it, and reaches the disk (fsync) before the call returns:
//
//   intent   ID TIME serial= purse= amount= opdt= count= balance= term= sam= cpu= customer= card= cardsn= total= asn=
//   written  ID TIME tac= trade=
//   failed   ID TIME             the card refused the write
//   resolved ID TIME written=0|1 count=   an unknown outcome, settled by the card's counter
//   deferred ID TIME why=        an insert failed
//   stored   ID TIME             the row is in the database
//   compacted ID TIME            ids up to ID have been given (first line of a rewritten file)
//
// Finished records (stored, or never written) leave the file: at start and
// whenever the file passes a size, their entries are appended to an archive
// beside it, one file per month, and the journal is rewritten atomically with
// the entries of the waiting records only.
//
// A file with a damaged entry (a cut-off last line, a wrong checksum) is never
// written again: it is kept beside itself as ".damaged-TIME" and a fresh file
// takes the complete entries of the writes still waiting. Calls may come from
// several threads.
class DeductionJournal {
public:
    // The journal of this workstation in the program's data folder.
    static std::filesystem::path DefaultPath();
    // The archive file of the finished records of a month (the month of the
    // deduction: the intent's opdt).
    static std::filesystem::path ArchivePath(const std::filesystem::path& journal, const QDate& month);

    // Reads the file (when there is one), opens it for new entries and
    // compacts it when it holds finished records.
    explicit DeductionJournal(std::filesystem::path path, JournalCompaction compaction = {});
    DeductionJournal(const DeductionJournal&) = delete;
    DeductionJournal& operator=(const DeductionJournal&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // What was wrong with the file found at start, for the log and the
    // operator; empty when it was sound.
    const std::string& problem() const { return m_problem; }
    // Whether new entries can be written; no purse may be written otherwise.
    bool writable() const;

    // Before a purse write: its id, or nothing when the entry could not be written.
    std::optional<std::int64_t> recordIntent(const PurseIntent& intent);
    void recordWritten(std::int64_t id, std::int32_t tac, std::int32_t samTradeNo);
    void recordFailed(std::int64_t id);
    void recordResolved(std::int64_t id, bool written, std::int32_t countNow);
    void recordDeferred(std::int64_t id, const std::string& why);
    void recordStored(std::int64_t id);

    // The writes waiting, oldest first.
    std::vector<JournalRecord> waiting() const;
    std::size_t waitingCount() const;
    // A record of the journal; a finished one leaves it at the next compaction.
    std::optional<JournalRecord> find(std::int64_t id) const;
    // Writes of the card with this serial whose outcome is not known.
    std::vector<JournalRecord> unknownOutcomes(const std::string& serial) const;

    // A sender takes a record before inserting it and lets it go afterwards,
    // so that a retry never runs beside an insert still under way.
    bool claim(std::int64_t id);
    void release(std::int64_t id);

    // Called with the number of records waiting whenever it changes, on the
    // thread that changed it.
    void setWaitingListener(std::function<void(std::size_t)> listener);

    // Reads a journal without opening it for writing (scan --journal).
    static std::vector<JournalRecord> Read(const std::filesystem::path& path, std::string& problem);

    ~DeductionJournal();

private:
    using Fields = std::map<std::string, std::string>;

    bool append(const std::string& kind, std::int64_t id, const Fields& fields);
    bool appendLine(const std::string& line);
    JournalRecord* known(std::int64_t id);
    void load();
    void setAside();
    bool archiveFinished();
    bool rewrite();
    void compact();
    void compactWhenLarge();
    void stepDone(CompactionStep step) const;
    void notifyWaiting();

    std::filesystem::path m_path;
    JournalCompaction m_compaction;
    std::string m_problem;
    mutable std::mutex m_mutex;
    int m_fd = -1;
    std::uintmax_t m_size = 0; // of the file in use
    std::uintmax_t m_compactAt = 0;
    std::int64_t m_nextId = 1;
    std::map<std::int64_t, JournalRecord> m_records;
    // Each record's entries as they stand in the file, for the rewrite and the archive.
    std::map<std::int64_t, std::string> m_lines;
    std::set<std::int64_t> m_claimed;
    std::function<void(std::size_t)> m_listener;
};

} // namespace kavindo
