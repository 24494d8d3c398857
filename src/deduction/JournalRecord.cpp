#include "deduction/JournalRecord.h"

namespace kavindo {

DeductionRecord JournalRecord::record() const
{
    DeductionRecord record;
    record.walletType = intent.walletType;
    record.samTradeNo = samTradeNo;
    record.tac = tac;
    record.opdt = intent.opdt;
    record.oddFare = intent.balanceRead - intent.amount;
    record.opFare = intent.amount;
    record.opCount = intent.countRead + 1;
    return record;
}

} // namespace kavindo
