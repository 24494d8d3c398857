#pragma once

#include "deduction/JournalRecord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kavindo {

class DeductionJournal;
class DeductionView;
class RecordForwarding;
struct Settings;

// The debit of the card on the reader and its record in the identity database,
// behind the two buttons of the auto-deduction dialog. Every purse write goes
// through the journal: its intent before, its result after, and the record is
// sent to the database from there, so that no debit is ever without its record. The values are those the
// dialog shows and exchanges with its controls; the dialog takes the controls'
// contents into them before Deduct.
//
// Runs on the UI thread, on the reader that the reader thread opened: the dialog
// holds the reader thread while it is up, so the two never use the reader at once.
class PurseDeduction {
public:
    PurseDeduction(DeductionView& view, DeductionJournal& journal, RecordForwarding& records,
                   const Settings& settings);

    // Reads holder, purses and counters of the card on the reader. 1 when the
    // card was read and is normal, 0 otherwise (the reason shown). Writes to
    // this card whose outcome the journal does not know are settled here.
    int ReadCard();

    // Debits AmountText from the card read before, subsidy purse first, and
    // records every purse write. 1 when all of it was debited, whether its
    // records are stored or wait in the journal for the database (the operator
    // is told which); 0 otherwise (the reason shown, the card read again
    // before the next try). Of a split whose account write was refused, the
    // subsidy write stands and AmountText becomes what is left, so that the
    // next press never debits that purse again for the same charge.
    //
    // A write that reports failure is checked against the card's purse: its
    // count tells whether the card took it after all. A card taken away
    // before it could be checked leaves the charge unknown; the next ReadCard
    // of that card settles it and tells the operator (the view's
    // deductionFinished when it turns out paid in full).
    int Deduct();

    // Empties what the dialog shows of the card before it pops up for a new
    // amount; the balances and counts are kept until the next read.
    void clearShownCard();

    // Values of the card read last (cents and counts as the card gives them).
    std::int32_t CardKind = 0;
    std::string SerialText;
    std::array<std::uint8_t, 8> SamNumber{};
    std::string CustomerNoText;
    std::string CardNoText;
    std::string CardSeqText;
    std::string HolderNameText;
    std::string HolderNumberText;
    std::int32_t TotalFare = 0;
    std::string TotalText;
    std::string CardText; // passed back to the purse writes; its digits give CardASN
    std::int32_t AccountBalance = 0;
    std::int32_t AccountCount = 0;
    std::int32_t SubsidyBalance = 0;
    std::int32_t SubsidyCount = 0;
    std::string BalanceText;
    std::string CountsText;
    bool NormalCardRead = false; // a card of normal status has been read
    std::string AmountText;    // typed or copied from the charging program

private:
    // What became of one purse write of a deduction.
    enum class PurseWrite {
        NoJournal,     // the journal could not be written: the card was not touched
        Refused,       // the card refused the write
        Stored,        // debited, and its record is in the database
        RecordWaiting, // debited; its record waits in the journal for the database
        Unknown,       // reported failed, and the card was gone before it could be checked
    };

    // The charge whose last write's outcome is unknown, until the card's next read.
    struct UnknownCharge {
        std::int64_t id = 0;             // the journal's record of that write
        std::int32_t charge = 0;         // cents of the whole charge
        std::int32_t debitedBefore = 0;  // cents its earlier writes took
        std::int32_t part = 0;           // cents that write was to take
    };

    int readCard();
    PurseWrite writePurse(WalletType wallet, std::int32_t amount, const QDateTime& opdt);
    PurseWrite checkReportedFailure(std::int64_t id, const PurseIntent& intent);
    std::optional<std::int32_t> purseCountNow(WalletType wallet) const;
    int fail(PurseWrite write);
    int finishPartly(std::int32_t subsidyDebited, std::int32_t rest);
    void showPartlyPaid(std::int32_t subsidyDebited, std::int32_t rest);
    int leaveUnknown(std::int32_t charge, std::int32_t debitedBefore);
    void finishUnknownCharge(bool written);
    PurseIntent intentOf(WalletType wallet, std::int32_t amount, const QDateTime& opdt) const;
    std::optional<bool> settleUnknownOutcomes();
    void clearCard();

    DeductionView& m_view;
    DeductionJournal& m_journal;
    RecordForwarding& m_records;
    const Settings& m_settings;
    std::optional<UnknownCharge> m_unknownCharge;
    std::optional<bool> m_settledCharge; // its outcome, once the last read settled it
};

// The record's CardASN: the hexadecimal digits of the card text from its fifth
// character on, read as a big-endian 64-bit number filled from its high end.
std::int64_t CardAsn(const std::string& cardText);

} // namespace kavindo
