#include "deduction/PurseDeduction.h"

#include "deduction/AmountText.h"
#include "deduction/DeductionTexts.h"
#include "deduction/DeductionView.h"
#include "core/Log.h"
#include "reader/CustInfoRecord.h"
#include "core/Settings.h"
#include "reader/ReaderAccess.h"
#include "trelmo.h"
#include "deduction/DeductionJournal.h"
#include "deduction/RecordForwarding.h"

#include <cmath>
#include <cstdio>

namespace kavindo {

namespace {

constexpr std::int32_t kBuzzer = 300;
constexpr const char* kRecordTimeFormat = "yyyy-MM-dd HH:mm:ss";
constexpr std::string_view kLogSettledWritten = "扣款结果未知，卡计数显示已扣款，记录待入库：";
constexpr std::string_view kLogSettledUnwritten = "扣款结果未知，卡计数显示未扣款：";

std::string SerialHex(std::uint32_t serial)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08X", serial);
    return text;
}

std::int64_t LittleEndian(const std::array<std::uint8_t, 8>& bytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
        value = value << 8 | bytes[i];
    return static_cast<std::int64_t>(value);
}

// The card's numbers reach the record as the decimal texts the read made of them.
qint64 Number(const std::string& decimal)
{
    return QString::fromStdString(decimal).toLongLong();
}

void Substitute(std::string& text, std::string_view placeholder, const std::string& value)
{
    const std::size_t at = text.find(placeholder);
    if (at != std::string::npos)
        text.replace(at, placeholder.size(), value);
}

// A reader library that cannot reach purses at all (the PC/SC one) says so in
// the record it read; the operator then sees why instead of a bare failure.
std::string PurseReadFailedText(const CustInfoRecord& record)
{
    std::string text(kMsgReadFailed);
    if (const std::string why = record.text(&RWD_CUSTINFO::ErrorText); !why.empty())
        text.append("：").append(why);
    return text;
}

} // namespace

std::int64_t CardAsn(const std::string& cardText)
{
    std::array<std::uint8_t, 8> bytes{};
    if (cardText.size() > 4)
        HexToBytes(std::string_view(cardText).substr(4), bytes);
    std::uint64_t value = 0;
    for (const std::uint8_t byte : bytes)
        value = value << 8 | byte;
    return static_cast<std::int64_t>(value);
}

PurseDeduction::PurseDeduction(DeductionView& view, DeductionJournal& journal, RecordForwarding& records,
                               const Settings& settings)
    : m_view(view)
    , m_journal(journal)
    , m_records(records)
    , m_settings(settings)
{
}

void PurseDeduction::clearCard()
{
    AccountBalance = SubsidyBalance = AccountCount = SubsidyCount = 0;
    CardText.clear();
    CardKind = 0;
    TotalFare = 0;
    SamNumber.fill(0);
    NormalCardRead = false;
    CustomerNoText.clear();
}

void PurseDeduction::clearShownCard()
{
    HolderNameText.clear();
    HolderNumberText.clear();
    NormalCardRead = false;
    SerialText.clear();
    CardSeqText.clear();
    BalanceText.clear();
    TotalText.clear();
}

int PurseDeduction::ReadCard()
{
    const ReaderAccess access(ReaderAccess::kDialogWait);
    if (!access.owns()) {
        m_view.showMessage(kMsgReaderBusy, MessageIcon::Warning);
        return 0;
    }
    clearCard();
    std::uint32_t serial = 0;
    const std::int32_t kind = FindCard(&serial);
    if (kind < 1) {
        m_view.showMessage(kMsgNoCard, MessageIcon::Warning);
        return 0;
    }
    CardKind = kind;
    SerialText = SerialHex(serial);
    if (CardKind == RWD_CARD_KIND_SAM && GetSamTermId(SamNumber.data()) != 0) {
        m_view.showMessage(kMsgNoCard, MessageIcon::Warning);
        return 0;
    }
    CustInfoRecord record;
    if (ReadAllCustomerInfo(record.get()) != 0) {
        m_view.showMessage(kMsgReadFailed, MessageIcon::Warning);
        return 0;
    }
    std::int32_t reserved = 0;
    if (ReadEPinfo(RWD_PURSE_ACCOUNT, &AccountBalance, &AccountCount, &reserved, 1) != 0 ||
        ReadEPinfo(RWD_PURSE_SUBSIDY, &SubsidyBalance, &SubsidyCount, &reserved, 1) != 0) {
        m_view.showMessage(PurseReadFailedText(record), MessageIcon::Warning);
        return 0;
    }
    settleUnknownOutcomes();
    const RWD_CUSTINFO& info = record.info();
    if (info.CardStatus != RWD_CARD_STATUS_NORMAL) {
        m_view.showMessage(kMsgCardLost, MessageIcon::Warning);
        return 0;
    }
    NormalCardRead = true;
    CustomerNoText = std::to_string(info.CustomerID);
    CardNoText = std::to_string(info.CardNo);
    CardSeqText = std::to_string(info.CardSeq);
    HolderNameText = record.text(&RWD_CUSTINFO::Name);
    HolderNumberText = record.text(&RWD_CUSTINFO::OutID);
    TotalFare = info.Amount;
    TotalText = CentsToYuanText(TotalFare);
    CardText = record.text(&RWD_CUSTINFO::CardText);
    BalanceText = CentsToYuanText(std::int64_t{AccountBalance} + SubsidyBalance);
    CountsText = std::to_string(SubsidyCount) + ',' + std::to_string(AccountCount);
    m_view.showValues();
    return 1;
}

int PurseDeduction::Deduct()
{
    const double amount = std::fabs(AmountValue(AmountText));
    if (!(amount > 0)) {
        m_view.showMessage(kMsgBadAmount, MessageIcon::Error);
        return 0;
    }
    if (amount > AmountValue(BalanceText)) {
        m_view.showMessage(kMsgNotEnough, MessageIcon::Error);
        return 0;
    }
    const ReaderAccess access(ReaderAccess::kDialogWait);
    if (!access.owns()) {
        m_view.showMessage(kMsgReaderBusy, MessageIcon::Warning);
        return 0;
    }
    std::uint32_t serial = 0;
    if (FindCard(&serial) < 1) {
        m_view.showMessage(kMsgNoCard, MessageIcon::Error);
        return 0;
    }
    if (SerialHex(serial) != SerialText) {
        m_view.showMessage(kMsgOtherCard, MessageIcon::Error);
        return 0;
    }
    if (!m_journal.writable()) {
        m_view.showMessage(kMsgJournalUnwritable, MessageIcon::Error);
        return 0;
    }
    const std::int32_t cents = YuanToCents(AmountText);
    // One moment for the card and for every record of this deduction.
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));

    // A write that succeeded is never undone by a record that has to wait:
    // the journal holds the record until the database takes it.
    bool waiting = false;
    const auto debited = [&](PurseWrite write) {
        waiting = waiting || write == PurseWrite::RecordWaiting;
        return write == PurseWrite::Stored || write == PurseWrite::RecordWaiting;
    };
    if (SubsidyBalance >= cents || AccountBalance >= cents) {
        const WalletType wallet = SubsidyBalance >= cents ? WalletType::Subsidy : WalletType::Account;
        if (const PurseWrite write = writePurse(wallet, cents, now); !debited(write))
            return fail(write);
    } else {
        const std::int32_t subsidy = SubsidyBalance;
        if (const PurseWrite write = writePurse(WalletType::Subsidy, subsidy, now); !debited(write))
            return fail(write);
        if (!debited(writePurse(WalletType::Account, cents - subsidy, now)))
            return finishPartly(subsidy, cents - subsidy);
    }

    RWD_Beep(kBuzzer);
    ReadCard();
    m_view.showMessage(waiting ? kMsgDeductedRecordWaiting : kMsgDeducted, MessageIcon::Information);
    return 1;
}

// Nothing was debited. The card is read again all the same: the balances shown
// must be the card's before any second press.
int PurseDeduction::fail(PurseWrite write)
{
    m_view.showMessage(write == PurseWrite::NoJournal ? kMsgJournalUnwritable : kMsgWriteFailed, MessageIcon::Error);
    ReadCard();
    return 0;
}

// The subsidy purse of a split was debited, the account purse refused: the
// charge is paid in part. What is left becomes the amount, so that the next
// press takes only that, from the card as it is now.
int PurseDeduction::finishPartly(std::int32_t subsidyDebited, std::int32_t rest)
{
    ReadCard();
    AmountText = CentsToYuanText(rest);
    m_view.showAmount();
    std::string text(kMsgPartlyDeducted);
    Substitute(text, "{subsidy}", CentsToYuanText(subsidyDebited));
    Substitute(text, "{rest}", AmountText);
    m_view.showMessage(text, MessageIcon::Error);
    return 0;
}

PurseIntent PurseDeduction::intentOf(WalletType wallet, std::int32_t amount, const QDateTime& opdt) const
{
    const bool subsidy = wallet == WalletType::Subsidy;
    PurseIntent intent;
    intent.serial = SerialText;
    intent.walletType = wallet;
    intent.amount = amount;
    intent.opdt = opdt;
    intent.countRead = subsidy ? SubsidyCount : AccountCount;
    intent.balanceRead = subsidy ? SubsidyBalance : AccountBalance;
    intent.termId = m_settings.TermID;
    intent.samCardNo = LittleEndian(SamNumber);
    intent.isCpuCard = CardKind / 4;
    intent.customerId = Number(CustomerNoText);
    intent.cardNo = Number(CardNoText);
    intent.cardSn = Number(CardSeqText);
    intent.sumFare = TotalFare;
    intent.cardAsn = CardAsn(CardText);
    return intent;
}

PurseDeduction::PurseWrite PurseDeduction::writePurse(WalletType wallet, std::int32_t amount, const QDateTime& opdt)
{
    const std::optional<std::int64_t> id = m_journal.recordIntent(intentOf(wallet, amount, opdt));
    if (!id)
        return PurseWrite::NoJournal;
    const std::string time = opdt.toString(QString::fromLatin1(kRecordTimeFormat)).toStdString();
    std::int32_t tac = 0;
    std::int32_t tradeNo = 0;
    const std::int32_t result = wallet == WalletType::Subsidy
                                    ? WriteSubsidyInfo(amount, CardText.c_str(), time.c_str(), &tac, &tradeNo, 0)
                                    : WriteAccountInfo(amount, CardText.c_str(), time.c_str(), &tac, &tradeNo, 0);
    if (result != 0) {
        m_journal.recordFailed(*id);
        return PurseWrite::Refused;
    }
    m_journal.recordWritten(*id, tac, tradeNo);
    return m_records.forward(*id) ? PurseWrite::Stored : PurseWrite::RecordWaiting;
}

// A write that the program did not see end: the purse's count tells whether
// the card took it, as every write moves the count on by one.
void PurseDeduction::settleUnknownOutcomes()
{
    for (const JournalRecord& record : m_journal.unknownOutcomes(SerialText)) {
        const bool subsidy = record.intent.walletType == WalletType::Subsidy;
        const std::int32_t count = subsidy ? SubsidyCount : AccountCount;
        const bool written = count > record.intent.countRead;
        m_journal.recordResolved(record.id, written, count);
        WriteLog(std::string(written ? kLogSettledWritten : kLogSettledUnwritten) + "card " + SerialText + ", " +
                     (subsidy ? "subsidy" : "account") + " purse, " + CentsToYuanText(record.intent.amount) +
                     ", count " + std::to_string(record.intent.countRead) + " -> " + std::to_string(count),
                 kLogDatabaseError);
    }
}

} // namespace kavindo
