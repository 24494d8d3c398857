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
#include <utility>

namespace kavindo {

namespace {

constexpr std::int32_t kBuzzer = 300;
constexpr const char* kRecordTimeFormat = "yyyy-MM-dd HH:mm:ss";
constexpr std::string_view kLogSettledWritten = "扣款结果未知，卡计数显示已扣款，记录待入库：";
constexpr std::string_view kLogSettledUnwritten = "扣款结果未知，卡计数显示未扣款：";
constexpr std::string_view kLogFailedButWritten = "写卡报告失败，卡计数显示已扣款：";
constexpr std::string_view kLogFailedCardGone = "写卡报告失败，卡片已拿开，扣款结果未知：";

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

// Every purse write moves the purse's transaction count on by one.
bool WrittenByCount(std::int32_t countBefore, std::int32_t countNow)
{
    return countNow > countBefore;
}

// One line of the log on a write whose outcome the card had to tell.
void LogOutcome(std::string_view what, const PurseIntent& intent, const std::string& countNow)
{
    WriteLog(std::string(what) + "card " + intent.serial + ", " +
                 (intent.walletType == WalletType::Subsidy ? "subsidy" : "account") + " purse, " +
                 CentsToYuanText(intent.amount) + ", count " + std::to_string(intent.countRead) + " -> " + countNow,
             kLogDatabaseError);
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
    const int read = readCard();
    if (m_settledCharge)
        finishUnknownCharge(*std::exchange(m_settledCharge, std::nullopt));
    return read;
}

int PurseDeduction::readCard()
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
    m_settledCharge = settleUnknownOutcomes();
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
    if (m_unknownCharge) {
        m_view.showMessage(kMsgWriteOutcomeUnknown, MessageIcon::Warning);
        return 0;
    }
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
            return write == PurseWrite::Unknown ? leaveUnknown(cents, 0) : fail(write);
    } else {
        const std::int32_t subsidy = SubsidyBalance;
        if (const PurseWrite write = writePurse(WalletType::Subsidy, subsidy, now); !debited(write))
            return write == PurseWrite::Unknown ? leaveUnknown(cents, 0) : fail(write);
        if (const PurseWrite write = writePurse(WalletType::Account, cents - subsidy, now); !debited(write))
            return write == PurseWrite::Unknown ? leaveUnknown(cents, subsidy) : finishPartly(subsidy, cents - subsidy);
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
    showPartlyPaid(subsidyDebited, rest);
    return 0;
}

void PurseDeduction::showPartlyPaid(std::int32_t subsidyDebited, std::int32_t rest)
{
    AmountText = CentsToYuanText(rest);
    m_view.showAmount();
    std::string text(kMsgPartlyDeducted);
    Substitute(text, "{subsidy}", CentsToYuanText(subsidyDebited));
    Substitute(text, "{rest}", AmountText);
    m_view.showMessage(text, MessageIcon::Error);
}

// The card went away with a write whose outcome only it knows. Nothing more is
// debited until it is read again, which settles that write.
int PurseDeduction::leaveUnknown(std::int32_t charge, std::int32_t debitedBefore)
{
    m_unknownCharge->charge = charge;
    m_unknownCharge->debitedBefore = debitedBefore;
    NormalCardRead = false;
    m_view.showMessage(kMsgWriteOutcomeUnknown, MessageIcon::Warning);
    return 0;
}

// The card, read again, told what became of the charge left unknown: the
// operator hears it as the press would have told it.
void PurseDeduction::finishUnknownCharge(bool written)
{
    const UnknownCharge charge = *std::exchange(m_unknownCharge, std::nullopt);
    const bool waiting = written && !m_records.forward(charge.id);
    const std::int32_t debited = charge.debitedBefore + (written ? charge.part : 0);
    if (debited == charge.charge) {
        m_view.showMessage(waiting ? kMsgDeductedRecordWaiting : kMsgDeducted, MessageIcon::Information);
        m_view.deductionFinished();
        return;
    }
    if (debited == 0)
        m_view.showMessage(kMsgWriteFailed, MessageIcon::Error);
    else
        showPartlyPaid(debited, charge.charge - debited);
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
    const PurseIntent intent = intentOf(wallet, amount, opdt);
    const std::optional<std::int64_t> id = m_journal.recordIntent(intent);
    if (!id)
        return PurseWrite::NoJournal;
    const std::string time = opdt.toString(QString::fromLatin1(kRecordTimeFormat)).toStdString();
    std::int32_t tac = 0;
    std::int32_t tradeNo = 0;
    const std::int32_t result = wallet == WalletType::Subsidy
                                    ? WriteSubsidyInfo(amount, CardText.c_str(), time.c_str(), &tac, &tradeNo, 0)
                                    : WriteAccountInfo(amount, CardText.c_str(), time.c_str(), &tac, &tradeNo, 0);
    if (result != 0)
        return checkReportedFailure(*id, intent);
    m_journal.recordWritten(*id, tac, tradeNo);
    return m_records.forward(*id) ? PurseWrite::Stored : PurseWrite::RecordWaiting;
}

// A reader may report a write failed that the card took all the same: taken
// away while the reader waited for its answer, a time-out on the line, an
// answer lost. The purse's count, read again, tells; the write's own results
// (TAC, trade number) are not to be trusted then and stay 0, as for a write
// settled at a later read.
PurseDeduction::PurseWrite PurseDeduction::checkReportedFailure(std::int64_t id, const PurseIntent& intent)
{
    const std::optional<std::int32_t> count = purseCountNow(intent.walletType);
    if (!count) {
        m_unknownCharge = UnknownCharge{id, 0, 0, intent.amount};
        LogOutcome(kLogFailedCardGone, intent, "?");
        return PurseWrite::Unknown;
    }
    if (!WrittenByCount(intent.countRead, *count)) {
        m_journal.recordFailed(id);
        return PurseWrite::Refused;
    }
    m_journal.recordResolved(id, true, *count);
    LogOutcome(kLogFailedButWritten, intent, std::to_string(*count));
    return m_records.forward(id) ? PurseWrite::Stored : PurseWrite::RecordWaiting;
}

// The count of a purse of the card read before, if that card is still there.
std::optional<std::int32_t> PurseDeduction::purseCountNow(WalletType wallet) const
{
    std::uint32_t serial = 0;
    if (FindCard(&serial) < 1 || SerialHex(serial) != SerialText)
        return std::nullopt;
    const std::int32_t purse = wallet == WalletType::Subsidy ? RWD_PURSE_SUBSIDY : RWD_PURSE_ACCOUNT;
    std::int32_t balance = 0;
    std::int32_t count = 0;
    std::int32_t reserved = 0;
    if (ReadEPinfo(purse, &balance, &count, &reserved, 1) != 0)
        return std::nullopt;
    return count;
}

// A write whose end the program did not see (it died meanwhile, or the card
// went away before its reported failure could be checked): the purse's count
// tells whether the card took it. Gives the outcome of the charge this
// deduction left unknown, when it was among them.
std::optional<bool> PurseDeduction::settleUnknownOutcomes()
{
    std::optional<bool> chargeWritten;
    for (const JournalRecord& record : m_journal.unknownOutcomes(SerialText)) {
        const bool subsidy = record.intent.walletType == WalletType::Subsidy;
        const std::int32_t count = subsidy ? SubsidyCount : AccountCount;
        const bool written = WrittenByCount(record.intent.countRead, count);
        m_journal.recordResolved(record.id, written, count);
        LogOutcome(written ? kLogSettledWritten : kLogSettledUnwritten, record.intent, std::to_string(count));
        if (m_unknownCharge && m_unknownCharge->id == record.id)
            chargeWritten = written;
    }
    return chargeWritten;
}

} // namespace kavindo
