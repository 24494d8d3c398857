#pragma once

#include "deduction/JournalRecord.h"

#include <QDateTime>

namespace kavindo::test {

// A purse write's intent as the dialog makes it, on a day of the caller's choosing.
inline PurseIntent Intent(std::int32_t amount, std::int64_t card, QDate day = QDate(2026, 3, 4))
{
    PurseIntent intent;
    intent.serial = "00C0FFEE";
    intent.walletType = WalletType::Account;
    intent.amount = amount;
    intent.opdt = QDateTime(day, QTime(10, 20, 30));
    intent.countRead = 4;
    intent.balanceRead = 1000;
    intent.termId = 12;
    intent.customerId = 1001;
    intent.cardNo = card;
    intent.cardAsn = -81985529216486895;
    return intent;
}

} // namespace kavindo::test
