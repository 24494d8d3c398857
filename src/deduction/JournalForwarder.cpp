#include "deduction/JournalForwarder.h"

#include "deduction/DeductionJournal.h"
#include "deduction/RecordStore.h"

namespace kavindo {

namespace {

constexpr std::int32_t kAccCode = 217;

} // namespace

JournalForwarder::JournalForwarder(DeductionJournal& journal, RecordStore& store)
    : m_journal(journal)
    , m_store(store)
{
}

QVariantList JournalForwarder::Row(const JournalRecord& journalRecord)
{
    const PurseIntent& intent = journalRecord.intent;
    const DeductionRecord record = journalRecord.record();
    return {
        intent.termId,
        qint64{intent.samCardNo},
        intent.isCpuCard,
        qint64{intent.customerId},
        qint64{intent.cardNo},
        qint64{intent.cardSn},
        intent.sumFare,
        record.mngFare,
        record.oddFare,
        record.opFare,
        record.opCount,
        record.opdt,
        static_cast<std::int32_t>(record.walletType),
        record.samTradeNo,
        record.tac,
        qint64{intent.cardAsn},
        kAccCode,
    };
}

bool JournalForwarder::forward(std::int64_t id)
{
    const std::optional<JournalRecord> record = m_journal.find(id);
    if (!record || record->outcome != WriteOutcome::Written)
        return false;
    if (record->stored)
        return true;
    if (!m_journal.claim(id))
        return false;
    std::string why;
    const bool stored = m_store.insert(Row(*record), why);
    if (stored)
        m_journal.recordStored(id);
    else
        m_journal.recordDeferred(id, why);
    m_journal.release(id);
    return stored;
}

std::size_t JournalForwarder::forwardWaiting()
{
    std::size_t stored = 0;
    for (const JournalRecord& record : m_journal.waiting()) {
        if (record.outcome != WriteOutcome::Written)
            continue; // settled at the next read of its card
        if (!forward(record.id))
            break;
        ++stored;
    }
    return stored;
}

} // namespace kavindo
