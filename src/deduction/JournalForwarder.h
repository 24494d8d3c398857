#pragma once

#include "deduction/RecordForwarding.h"

#include <QVariantList>

#include <cstddef>

namespace kavindo {

class DeductionJournal;
class RecordStore;
struct JournalRecord;

// Feeds the database from the journal, on the thread that owns the store: a
// record is taken, inserted once and marked stored, or left waiting with the
// reason. A record another sender has taken is left alone.
class JournalForwarder : public RecordForwarding {
public:
    JournalForwarder(DeductionJournal& journal, RecordStore& store);

    bool forward(std::int64_t id) override;
    // Sends the records waiting, oldest first, up to the first that fails
    // (the next ones would fail the same way). Returns how many were stored.
    std::size_t forwardWaiting();

    // The row of Rec_Cust_Acc for a purse write, in the insert's order.
    static QVariantList Row(const JournalRecord& record);

private:
    DeductionJournal& m_journal;
    RecordStore& m_store;
};

} // namespace kavindo
