#pragma once

#include "SimState.h"

#include <cstdint>

namespace kavindo::test {

// The card the deduction tests debit: customer 1001's card 50001 of the test
// identity database, 3.00 in the subsidy purse and the given cents in the
// account purse, both with earlier debits on them.
inline trelmo::SimCard DeductionCard(std::int32_t account)
{
    trelmo::SimCard card;
    card.serial = 0x00C0FFEE;
    card.customer = 1001;
    card.card = 50001;
    card.cardtext = "12340123456789ABCDEF";
    card.subsidy = 300;
    card.subsidyCount = 1;
    card.account = account;
    card.accountCount = 4;
    return card;
}

} // namespace kavindo::test
