#include "deduction/JournalReport.h"

#include "deduction/AmountText.h"
#include "deduction/DeductionJournal.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace kavindo {

namespace fs = std::filesystem;

namespace {

std::string WhyWaiting(const JournalRecord& record)
{
    if (record.outcome == WriteOutcome::Unknown)
        return "write outcome unknown: read the card in the deduction dialog";
    if (!record.whyNotStored.empty())
        return record.whyNotStored;
    return "not sent yet";
}

std::string RecordLine(const JournalRecord& record)
{
    const PurseIntent& intent = record.intent;
    return "  card " + std::to_string(intent.cardNo) + " (serial " + intent.serial + ")  " +
           (intent.walletType == WalletType::Subsidy ? "subsidy" : "account") + " purse  " +
           CentsToYuanText(intent.amount) + "  " +
           intent.opdt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString() + "  " + WhyWaiting(record) +
           '\n';
}

// Journals set aside as damaged, beside the journal in use.
std::vector<fs::path> DamagedBeside(const fs::path& path)
{
    std::vector<fs::path> found;
    std::error_code error;
    const std::string prefix = path.filename().string() + ".damaged-";
    for (const fs::directory_entry& entry : fs::directory_iterator(path.parent_path(), error))
        if (entry.path().filename().string().starts_with(prefix))
            found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

JournalReportText JournalReport(const fs::path& path)
{
    JournalReportText report;
    std::error_code error;
    report.text = "journal: " + path.string() + (fs::exists(path, error) ? "" : " (none yet)") + '\n';
    std::string problem;
    const std::vector<JournalRecord> records = DeductionJournal::Read(path, problem);
    if (!problem.empty()) {
        report.text += "journal damaged or unreadable: " + problem + '\n';
        report.readable = !problem.starts_with("cannot be read");
    }
    for (const fs::path& damaged : DamagedBeside(path))
        report.text += "damaged journal kept: " + damaged.string() + '\n';
    std::vector<const JournalRecord*> waiting;
    for (const JournalRecord& record : records)
        if (record.waiting())
            waiting.push_back(&record);
    report.text += "records waiting: " + std::to_string(waiting.size()) + '\n';
    for (const JournalRecord* record : waiting)
        report.text += RecordLine(*record);
    return report;
}

} // namespace kavindo
