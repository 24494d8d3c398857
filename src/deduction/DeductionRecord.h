#pragma once

#include <QDateTime>

#include <cstdint>

namespace kavindo {

// Purse numbers as the transaction record stores them.
enum class WalletType : std::int32_t {
    Account = 0,
    Subsidy = 1,
};

// One purse write of a deduction, as it is recorded in Rec_Cust_Acc.
struct DeductionRecord {
    WalletType walletType = WalletType::Account;
    std::int32_t samTradeNo = 0; // the terminal's trade number from the write
    std::int32_t tac = 0;        // the card's transaction authentication code
    QDateTime opdt;              // the moment of the deduction, whole seconds; one for both writes of a split
    std::int32_t oddFare = 0;    // cents left in the purse after the write
    std::int32_t opFare = 0;     // cents taken from the purse
    std::int32_t mngFare = 0;    // always 0
    std::int32_t opCount = 0;    // the purse's transaction count after the write
};

} // namespace kavindo
