// libFuzzer target for the deduction journal and its archive: any bytes as the
// journal found at start and as the archive of its month, read as the program
// reads them (scan --journal, then a start: archive, rewrite, set aside) and
// written on. Built and run by scripts/fuzz.sh.
//
// An input is the journal's bytes, then optionally a NUL byte and the
// archive's. A journal line ending in a tab and "#" gets its right checksum
// here, so that the fuzzer reaches what lies beyond the checksum test.
#include "deduction/DeductionJournal.h"
#include "../LeftFolders.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

using namespace kavindo;
namespace fs = std::filesystem;

namespace {

fs::path g_folder;

// The journal's checksum, CRC-32 (IEEE), in its eight hexadecimal digits.
std::string Crc32Hex(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1u ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", ~crc);
    return hex;
}

std::string WithChecksums(const std::string& bytes)
{
    std::string out;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const bool ended = end != std::string::npos;
        if (!ended)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\t#") == 0) {
            line.pop_back();
            line += Crc32Hex(line);
        }
        out += line;
        if (ended)
            out += '\n';
        start = end + 1;
    }
    return out;
}

void Write(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // On a memory file system: every entry and rewrite is synced.
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    RemoveLeftFolders(base, "kavindo-fuzz-journal-");
    g_folder = base / ("kavindo-fuzz-journal-" + std::to_string(::getpid()));
    fs::create_directories(g_folder);
    setenv("KAVINDO_DATA_DIR", g_folder.c_str(), 1);
    std::atexit([] { fs::remove_all(g_folder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string journalBytes = WithChecksums(input.substr(0, nul));

    const fs::path folder = g_folder / "journal";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = folder / "Deductions-fuzz.journal";
    Write(path, journalBytes);
    if (nul != std::string::npos)
        Write(DeductionJournal::ArchivePath(path, QDate(2026, 12, 1)), input.substr(nul + 1));

    std::string problem;
    (void)DeductionJournal::Read(path, problem);

    DeductionJournal journal(path);
    for (const JournalRecord& record : journal.waiting()) {
        (void)record.record();
        (void)journal.unknownOutcomes(record.intent.serial);
    }
    if (journal.writable()) {
        PurseIntent intent;
        intent.serial = "0A0B0C0D";
        intent.amount = 100;
        intent.opdt = QDateTime(QDate(2026, 12, 18), QTime(10, 0));
        if (const std::optional<std::int64_t> id = journal.recordIntent(intent)) {
            journal.recordWritten(*id, 1, 2);
            journal.recordStored(*id);
        }
    }
    return 0;
}
