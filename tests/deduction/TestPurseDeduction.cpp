#include "deduction/AmountText.h"
#include "deduction/DeductionFixture.h"
#include "deduction/DeductionTexts.h"
#include "core/SettingsFile.h"

#include <cstdio>

namespace kavindo::test {
namespace {

using Message = RecordingDeductionView::Message;

const Message kSuccess{std::string(kMsgDeducted), MessageIcon::Information};

// One deduction from a card whose purses are given: what is written to the
// card, what is recorded and what the operator is told.
struct DeductCase {
    const char* name;
    std::int32_t subsidy;
    std::int32_t account;
    const char* amount;
    int result;
    Message message;
    std::int32_t subsidyAfter;
    std::int32_t accountAfter;
    std::vector<StoredRecord> records;
};

// The card has subsidy count 1 and account count 4.
const DeductCase kDeductCases[] = {
    {"AccountPaysWhenTheSubsidyCannot", 300, 1000, "5.00", 1, kSuccess, 300, 500, {{0, 500, 500, 5}}},
    {"SubsidyFirstWhenItCanPay", 1000, 1000, "5.00", 1, kSuccess, 500, 1000, {{1, 500, 500, 2}}},
    {"SplitEmptiesTheSubsidyFirst", 300, 800, "10.00", 1, kSuccess, 0, 100, {{1, 0, 300, 2}, {0, 100, 700, 5}}},
    {"WholeBalance", 300, 1000, "13.00", 1, kSuccess, 0, 0, {{1, 0, 300, 2}, {0, 0, 1000, 5}}},
    {"MinusSignIsIgnored", 0, 1000, "-5", 1, kSuccess, 0, 500, {{0, 500, 500, 5}}},
    {"ChargeProgramsNegativeAmount", 0, 1000, "-8.00", 1, kSuccess, 0, 200, {{0, 200, 800, 5}}},
    {"LeadingZerosWithoutPoint", 0, 1000, "007", 1, kSuccess, 0, 300, {{0, 300, 700, 5}}},
    {"OneCent", 300, 1000, "0.01", 1, kSuccess, 299, 1000, {{1, 299, 1, 2}}},
    {"OneCentTooMuch", 300, 1000, "13.01", 0, {std::string(kMsgNotEnough), MessageIcon::Error}, 300, 1000, {}},
    {"Zero", 300, 1000, "0", 0, {std::string(kMsgBadAmount), MessageIcon::Error}, 300, 1000, {}},
    {"ZeroWithCents", 300, 1000, "0.00", 0, {std::string(kMsgBadAmount), MessageIcon::Error}, 300, 1000, {}},
    {"LoneMinus", 300, 1000, "-", 0, {std::string(kMsgBadAmount), MessageIcon::Error}, 300, 1000, {}},
    {"LonePoint", 300, 1000, ".", 0, {std::string(kMsgBadAmount), MessageIcon::Error}, 300, 1000, {}},
};

class DeductTableTest : public DeductionTest {};

TEST_P(DeductTableTest, DebitsThePursesAndRecordsEveryWrite)
{
    for (const DeductCase& c : kDeductCases) {
        SCOPED_TRACE(c.name);
        m_database.emplace(GetParam(), m_connectionSettings);
        ASSERT_TRUE(m_connection->ConnectDatabase());
        trelmo::SimCard card = Card();
        card.subsidy = c.subsidy;
        card.account = c.account;
        place(card);

        EXPECT_EQ(readAndDeduct(c.amount), c.result);
        EXPECT_EQ(messages(), std::vector<Message>{c.message});
        EXPECT_EQ(cardOnReader().subsidy, c.subsidyAfter);
        EXPECT_EQ(cardOnReader().account, c.accountAfter);
        EXPECT_EQ(records(), c.records);
        // After a deduction the dialog shows the balance read anew.
        EXPECT_EQ(m_deduction->BalanceText, CentsToYuanText(c.subsidyAfter + c.accountAfter));
    }
}

TEST_P(DeductionTest, RecordCarriesTheCardTheTerminalAndOneMomentForASplit)
{
    trelmo::SimCard card = Card();
    card.kind = RWD_CARD_KIND_SAM;
    card.account = 800;
    place(card);
    ASSERT_EQ(readAndDeduct("10.00"), 1);

    const std::vector<QSqlRecord> rows = fullRecords();
    ASSERT_EQ(rows.size(), 2u);
    for (const QSqlRecord& row : rows) {
        EXPECT_EQ(row.value("TermID").toInt(), 12);
        // The simulated terminal's SAM number 10 00 00 00 00 00 00 01, read little-endian.
        EXPECT_EQ(row.value("SamCardNo").toLongLong(), 0x0100000000000010);
        EXPECT_EQ(row.value("IsCpuCard").toInt(), 2);
        EXPECT_EQ(row.value("CustomerId").toInt(), 1001);
        EXPECT_EQ(row.value("CardNo").toInt(), 50001);
        EXPECT_EQ(row.value("CardSn").toInt(), 3);
        EXPECT_EQ(row.value("SumFare").toInt(), 2500);
        EXPECT_EQ(row.value("MngFare").toInt(), 0);
        EXPECT_EQ(row.value("CardASN").toLongLong(), 81985529216486895);
        EXPECT_EQ(row.value("AccCode").toInt(), 217);
        EXPECT_EQ(row.value("OpType").toInt(), 1);
        EXPECT_EQ(row.value("RecState").toInt(), 0);
        EXPECT_EQ(row.value("PosCode").toInt(), 0);
        EXPECT_EQ(row.value("IsOffline").toInt(), 0);
        EXPECT_FALSE(row.value("Tac").isNull());
    }
    EXPECT_EQ(rows[0].value("SamTradeNo").toInt(), 1);
    EXPECT_EQ(rows[1].value("SamTradeNo").toInt(), 2);
    const QDateTime opdt = rows[0].value("Opdt").toDateTime();
    EXPECT_EQ(rows[1].value("Opdt").toDateTime(), opdt);
    EXPECT_LE(std::abs(opdt.secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_EQ(opdt.time().msec(), 0);
}

TEST_P(DeductionTest, NegativeCardAsnIsStoredAsASigned64BitNumber)
{
    trelmo::SimCard card = Card();
    card.cardtext = "1234F123456789ABCDEF";
    place(card);
    ASSERT_EQ(readAndDeduct("1"), 1);
    const std::vector<QSqlRecord> rows = fullRecords();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value("CardASN").toLongLong(), -1070935975390360081);
    EXPECT_EQ(rows[0].value("SamCardNo").toLongLong(), 0) << "no SAM number for an ordinary card";
    EXPECT_EQ(rows[0].value("IsCpuCard").toInt(), 0);
}

TEST_P(DeductionTest, ReadFillsTheDialogValues)
{
    place(Card());
    ASSERT_EQ(m_deduction->ReadCard(), 1);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(m_view.valuesShown, 1);
    const PurseDeduction& d = *m_deduction;
    EXPECT_EQ(d.SerialText, "00C0FFEE");
    EXPECT_TRUE(d.NormalCardRead);
    EXPECT_EQ(d.HolderNameText, "张三");
    EXPECT_EQ(d.HolderNumberText, "S2024001");
    EXPECT_EQ(d.CustomerNoText, "1001");
    EXPECT_EQ(d.CardNoText, "50001");
    EXPECT_EQ(d.CardSeqText, "3");
    EXPECT_EQ(d.TotalText, "25.00");
    EXPECT_EQ(d.BalanceText, "13.00");
    EXPECT_EQ(d.CountsText, "1,4");
    EXPECT_EQ(d.CardText, "12340123456789ABCDEF");
}

// A card that was read once, then a card that cannot be read normally.
struct ReadFailure {
    const char* name;
    bool cardOnReader;
    std::int32_t status;
    const char* readError;
    std::string_view message;
};

const ReadFailure kReadFailures[] = {
    {"NoCard", false, 241, "", kMsgNoCard},
    {"ReportedLost", true, 242, "", kMsgCardLost},
    {"RecordUnreadable", true, 241, "校验错", kMsgReadFailed},
};

TEST_P(DeductionTest, EachReadFailureShowsItsWarningAndLeavesNoNormalCard)
{
    for (const ReadFailure& f : kReadFailures) {
        SCOPED_TRACE(f.name);
        trelmo::SaveFaults(m_stateDir.path(), {});
        place(Card());
        ASSERT_EQ(m_deduction->ReadCard(), 1);

        trelmo::SimCard card = Card();
        card.serial = 0x0BADCAFE;
        card.status = f.status;
        if (f.cardOnReader)
            place(card);
        else
            trelmo::RemoveCard(m_stateDir.path());
        trelmo::ReaderFaults faults;
        faults.readError = f.readError;
        trelmo::SaveFaults(m_stateDir.path(), faults);

        m_view.messages.clear();
        EXPECT_EQ(m_deduction->ReadCard(), 0);
        EXPECT_EQ(messages(), (std::vector<Message>{{std::string(f.message), MessageIcon::Warning}}));
        EXPECT_FALSE(m_deduction->NormalCardRead);
    }
}

TEST_P(DeductionTest, CardExchangedOrTakenAwayBeforeTheDeductionIsNotTouched)
{
    place(Card());
    ASSERT_EQ(m_deduction->ReadCard(), 1);
    m_deduction->AmountText = "5";

    trelmo::SimCard other = Card();
    other.serial = 0x00C0FFEF;
    place(other);
    EXPECT_EQ(m_deduction->Deduct(), 0);
    EXPECT_EQ(messages(), (std::vector<Message>{{std::string(kMsgOtherCard), MessageIcon::Error}}));
    EXPECT_EQ(cardOnReader().account, 1000);

    m_view.messages.clear();
    trelmo::RemoveCard(m_stateDir.path());
    EXPECT_EQ(m_deduction->Deduct(), 0);
    EXPECT_EQ(messages(), (std::vector<Message>{{std::string(kMsgNoCard), MessageIcon::Error}}));
    EXPECT_TRUE(records().empty());
}

TEST_P(DeductionTest, RefusedWriteStopsWithoutARecord)
{
    place(Card());
    ASSERT_EQ(m_deduction->ReadCard(), 1);
    // The same card rewritten meanwhile: the reader refuses the write.
    trelmo::SimCard rewritten = Card();
    rewritten.cardtext = "12349999";
    place(rewritten);
    m_deduction->AmountText = "5";
    EXPECT_EQ(m_deduction->Deduct(), 0);
    EXPECT_EQ(messages(), (std::vector<Message>{{std::string(kMsgWriteFailed), MessageIcon::Error}}));
    EXPECT_TRUE(records().empty());
}

// The subsidy purse of a split is debited, then the account purse refuses:
// the subsidy write stands, and what is left of the charge becomes the amount,
// so that the next press takes only the rest and never the subsidy part again.
TEST_P(DeductionTest, SplitWhoseAccountWriteIsRefusedLeavesOnlyTheRestToDeduct)
{
    trelmo::SimCard card = Card();
    card.account = 800;
    place(card);
    ASSERT_EQ(m_deduction->ReadCard(), 1);
    card.account = 600; // spent elsewhere since the read
    place(card);
    m_deduction->AmountText = "10.00";
    EXPECT_EQ(m_deduction->Deduct(), 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].second, MessageIcon::Error);
    EXPECT_NE(messages()[0].first.find("3.00"), std::string::npos) << messages()[0].first;
    EXPECT_NE(messages()[0].first.find("7.00"), std::string::npos) << messages()[0].first;
    EXPECT_EQ(m_deduction->AmountText, "7.00");
    EXPECT_EQ(m_view.amountShown, 1);
    EXPECT_EQ(cardOnReader().subsidy, 0);
    EXPECT_EQ(cardOnReader().account, 600);
    EXPECT_EQ(records(), (std::vector<StoredRecord>{{1, 0, 300, 2}}));
    // The card is read again at once: no later press starts from the old balances.
    EXPECT_EQ(m_deduction->SubsidyBalance, 0);
    EXPECT_EQ(m_deduction->AccountBalance, 600);

    // Topped up meanwhile: the next press takes the rest from the account only.
    trelmo::SimCard toppedUp = cardOnReader();
    toppedUp.account = 900;
    place(toppedUp);
    ASSERT_EQ(m_deduction->ReadCard(), 1);
    m_view.messages.clear();
    EXPECT_EQ(m_deduction->Deduct(), 1);
    EXPECT_EQ(messages(), (std::vector<Message>{kSuccess}));
    EXPECT_EQ(cardOnReader().subsidy, 0);
    EXPECT_EQ(cardOnReader().account, 200);
    EXPECT_EQ(records(), (std::vector<StoredRecord>{{1, 0, 300, 2}, {0, 200, 700, 5}}));
}

TEST_P(DeductionTest, UnconnectedDatabaseIsConnectedForTheRecord)
{
    m_connection = std::make_unique<IdentityConnection>(m_tip);
    useConnection();
    place(Card());
    ASSERT_EQ(readAndDeduct("5"), 1);
    EXPECT_TRUE(m_connection->DBConnected());
    EXPECT_EQ(records().size(), 1u);
}

// The card was debited: a record that has to wait in the journal is no
// failure, and the operator is told so without an error.
const Message kDeductedRecordWaiting{std::string(kMsgDeductedRecordWaiting), MessageIcon::Information};

TEST_P(DeductionTest, UnreachableDatabaseAfterTheDebitIsADeductionWhoseRecordWaits)
{
    m_connection = std::make_unique<IdentityConnection>(m_tip);
    useConnection();
    WriteSetting(kSectionAutoInput, "DBServerName", "");
    place(Card());
    ASSERT_EQ(readAndDeduct("5"), 1);
    EXPECT_EQ(messages(), (std::vector<Message>{kDeductedRecordWaiting}));
    EXPECT_EQ(cardOnReader().account, 500) << "the card write stands";
    EXPECT_EQ(m_journal->waitingCount(), 1u);
}

TEST_P(DeductionTest, FailedInsertIsRolledBackAndLogged)
{
    m_database->exec(QStringLiteral("DROP TABLE Rec_Cust_Acc"));
    place(Card());
    ASSERT_EQ(readAndDeduct("5"), 1);
    EXPECT_EQ(messages(), (std::vector<Message>{kDeductedRecordWaiting}));
    EXPECT_NE(logText().find("|100|"), std::string::npos) << logText();
    // The connection is usable again at once: nothing was left open.
    EXPECT_TRUE(m_connection->DBConnected());
    QSqlQuery query(m_connection->database());
    EXPECT_TRUE(query.exec(QStringLiteral("SELECT name FROM base_customers WHERE customerid = 1001")));
    EXPECT_TRUE(query.next());
}

// Both purses of a split are written even when the first record has to wait:
// stopping between them would leave the charge half paid.
TEST_P(DeductionTest, SplitWhoseRecordsWaitDebitsBothPursesOnce)
{
    m_database->exec(QStringLiteral("ALTER TABLE Rec_Cust_Acc RENAME TO Rec_Cust_Acc_Away"));
    trelmo::SimCard card = Card();
    card.account = 1000;
    place(card);
    ASSERT_EQ(readAndDeduct("12.00"), 1);
    EXPECT_EQ(messages(), (std::vector<Message>{kDeductedRecordWaiting}));
    EXPECT_EQ(cardOnReader().subsidy, 0);
    EXPECT_EQ(cardOnReader().account, 100);
    EXPECT_EQ(m_journal->waitingCount(), 2u);

    m_database->exec(QStringLiteral("ALTER TABLE Rec_Cust_Acc_Away RENAME TO Rec_Cust_Acc"));
    EXPECT_EQ(m_forwarder->forwardWaiting(), 2u);
    EXPECT_EQ(records(), (std::vector<StoredRecord>{{1, 0, 300, 2}, {0, 100, 900, 5}}));
}

TEST_P(DeductionTest, ReaderToolShowsThePursesAfterADeduction)
{
    place(Card());
    ASSERT_EQ(readAndDeduct("10.00"), 1);
    FILE* pipe = ::popen((std::string(TRELMO_SIM_PATH) + " show").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string shown;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        shown += buffer;
    ASSERT_EQ(::pclose(pipe), 0);
    EXPECT_NE(shown.find("account   0.00 (0 cents, 5 transactions)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("subsidy   3.00 (300 cents, 1 transactions)"), std::string::npos) << shown;
}

KAVINDO_ON_BOTH_ENGINES(DeductionTest);
KAVINDO_ON_BOTH_ENGINES(DeductTableTest);

} // namespace
} // namespace kavindo::test
