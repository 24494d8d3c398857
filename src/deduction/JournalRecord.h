#pragma once

#include "deduction/DeductionRecord.h"

#include <QDateTime>

#include <cstdint>
#include <string>

namespace kavindo {

// What the card said before a purse write and what the row of that write
// carries besides the write's own results: enough to rebuild the row and to
// tell from the card later whether the write happened.
struct PurseIntent {
    std::string serial;          // the card serial as the dialog shows it ("%08X")
    WalletType walletType = WalletType::Account;
    std::int32_t amount = 0;     // cents to take
    QDateTime opdt;              // the moment of the deduction, whole seconds
    std::int32_t countRead = 0;  // the purse's transaction count before the write
    std::int32_t balanceRead = 0;
    std::int32_t termId = 0;
    std::int64_t samCardNo = 0;
    std::int32_t isCpuCard = 0;
    std::int64_t customerId = 0;
    std::int64_t cardNo = 0;
    std::int64_t cardSn = 0;
    std::int32_t sumFare = 0;
    std::int64_t cardAsn = 0;
};

// What became of a purse write.
enum class WriteOutcome {
    Unknown,    // the program ended between the intent and the write's result
    Written,    // the card was debited
    NotWritten, // the card refused the write, or was found untouched later
};

// One purse write as the journal knows it.
struct JournalRecord {
    std::int64_t id = 0;
    QDateTime time; // when the intent was written
    PurseIntent intent;
    WriteOutcome outcome = WriteOutcome::Unknown;
    std::int32_t tac = 0;
    std::int32_t samTradeNo = 0;
    bool stored = false;
    std::string whyNotStored; // the last reason an insert failed

    // A debit whose row is not in the database yet, or one not yet known to
    // be a debit.
    bool waiting() const { return !stored && outcome != WriteOutcome::NotWritten; }
    // The row of Rec_Cust_Acc it stands for (the results of the write included).
    DeductionRecord record() const;
};

} // namespace kavindo
