#include "deduction/AmountText.h"
#include "deduction/DeductionFixture.h"
#include "deduction/DeductionTexts.h"
#include "deduction/JournalReport.h"

#include <algorithm>
#include <fstream>
#include <sstream>

// A reader that reports a purse write failed after the card took it (its
// answer lost, the card taken away while it waited for it): the card's own
// count decides, never the reported result, so that the holder pays once and
// the books show it once.
namespace kavindo::test {
namespace {

using Message = RecordingDeductionView::Message;

const Message kDeductedMessage{std::string(kMsgDeducted), MessageIcon::Information};
const Message kOutcomeUnknownMessage{std::string(kMsgWriteOutcomeUnknown), MessageIcon::Warning};

class WriteReportedFailedTest : public DeductionTest {
protected:
    // The next write named call is made on the card and reports an error;
    // with taken, the card is gone before that answer.
    void failAfterWrite(const char* call, bool taken = false)
    {
        trelmo::ReaderFaults faults;
        faults.failAfterWrite = call;
        faults.cardTaken = taken;
        trelmo::SaveFaults(m_stateDir.path(), faults);
    }

    // Subsidy row first, whatever trade numbers the rows carry.
    std::vector<StoredRecord> recordsByPurse()
    {
        std::vector<StoredRecord> rows = records();
        std::sort(rows.begin(), rows.end(),
                  [](const StoredRecord& a, const StoredRecord& b) { return a.walletType > b.walletType; });
        return rows;
    }

    std::string journalText() const
    {
        std::ifstream in(m_journal->path());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// A write reported failed that the card took: a deduction, recorded once.
struct TakenWriteCase {
    const char* name;
    const char* failingWrite;
    std::int32_t account;
    const char* amount;
    std::int32_t subsidyAfter;
    std::int32_t accountAfter;
    std::vector<StoredRecord> records; // subsidy row first
};

// The card has 3.00 in the subsidy purse (count 1) and its account purse
// count is 4.
const TakenWriteCase kTakenWriteCases[] = {
    {"AccountAlone", "WriteAccountInfo", 1000, "5.00", 300, 500, {{0, 500, 500, 5}}},
    {"SubsidyAlone", "WriteSubsidyInfo", 1000, "2.00", 100, 1000, {{1, 100, 200, 2}}},
    {"SplitsSubsidyPart", "WriteSubsidyInfo", 800, "10.00", 0, 100, {{1, 0, 300, 2}, {0, 100, 700, 5}}},
    {"SplitsAccountPart", "WriteAccountInfo", 800, "10.00", 0, 100, {{1, 0, 300, 2}, {0, 100, 700, 5}}},
};

TEST_P(WriteReportedFailedTest, WriteTheCardTookIsADeductionRecordedOnce)
{
    for (const TakenWriteCase& c : kTakenWriteCases) {
        SCOPED_TRACE(c.name);
        m_database.emplace(GetParam(), m_connectionSettings);
        ASSERT_TRUE(m_connection->ConnectDatabase());
        trelmo::SimCard card = Card();
        card.account = c.account;
        place(card);
        ASSERT_EQ(m_deduction->ReadCard(), 1);
        failAfterWrite(c.failingWrite);
        m_view.messages.clear();
        m_deduction->AmountText = c.amount;

        EXPECT_EQ(m_deduction->Deduct(), 1);
        EXPECT_EQ(messages(), std::vector<Message>{kDeductedMessage});
        EXPECT_EQ(cardOnReader().subsidy, c.subsidyAfter);
        EXPECT_EQ(cardOnReader().account, c.accountAfter);
        EXPECT_EQ(recordsByPurse(), c.records);
        EXPECT_TRUE(trelmo::LoadFaults(m_stateDir.path()).failAfterWrite.empty()) << "the fault is used once";
        // The reported write's own results are not trusted: 0, as for a
        // write settled at a later read.
        const int failedWallet = std::string(c.failingWrite) == "WriteSubsidyInfo" ? 1 : 0;
        for (const QSqlRecord& row : fullRecords()) {
            if (row.value("WalletType").toInt() == failedWallet) {
                EXPECT_EQ(row.value("Tac").toInt(), 0);
                EXPECT_EQ(row.value("SamTradeNo").toInt(), 0);
            }
        }
        EXPECT_NE(journalText().find("\twritten=1\t"), std::string::npos) << journalText();
        EXPECT_EQ(m_journal->waitingCount(), 0u);
    }
}

// The card taken away before its write could be checked: the charge is
// unknown, nothing more is debited, and the card's next read settles it.
TEST_P(WriteReportedFailedTest, CardTakenAwayLeavesTheChargeUnknownUntilItsNextRead)
{
    place(Card());
    ASSERT_EQ(m_deduction->ReadCard(), 1);
    failAfterWrite("WriteAccountInfo", true);
    m_view.messages.clear();
    m_deduction->AmountText = "5.00";

    EXPECT_EQ(m_deduction->Deduct(), 0);
    EXPECT_EQ(messages(), std::vector<Message>{kOutcomeUnknownMessage});
    EXPECT_FALSE(m_deduction->NormalCardRead) << "the dialog asks for the card to be read again";
    EXPECT_TRUE(records().empty());
    EXPECT_EQ(m_journal->waitingCount(), 1u);
    const std::string report = JournalReport(m_journal->path()).text;
    EXPECT_NE(report.find("account purse  5.00"), std::string::npos) << report;
    EXPECT_NE(report.find("write outcome unknown"), std::string::npos) << report;

    // The card placed again before it was read: no second debit.
    ASSERT_TRUE(trelmo::PlaceTakenCard(m_stateDir.path()));
    m_view.messages.clear();
    EXPECT_EQ(m_deduction->Deduct(), 0);
    EXPECT_EQ(messages(), std::vector<Message>{kOutcomeUnknownMessage});
    EXPECT_EQ(cardOnReader().account, 500);

    m_view.messages.clear();
    EXPECT_EQ(m_deduction->ReadCard(), 1);
    EXPECT_EQ(messages(), std::vector<Message>{kDeductedMessage});
    EXPECT_EQ(m_view.deductionsFinished, 1) << "the dialog's work for the charge is done";
    EXPECT_EQ(cardOnReader().account, 500);
    EXPECT_EQ(records(), (std::vector<StoredRecord>{{0, 500, 500, 5}}));
    EXPECT_EQ(m_journal->waitingCount(), 0u);
    EXPECT_NE(logText().find("写卡报告失败，卡片已拿开"), std::string::npos) << logText();

    // Settled once: a later read of the card tells nothing more.
    m_view.messages.clear();
    EXPECT_EQ(m_deduction->ReadCard(), 1);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(m_view.deductionsFinished, 1);
}

// A card that comes back with its purse untouched was not debited: the charge
// stands whole in the dialog, and the next press takes it once.
TEST_P(WriteReportedFailedTest, CardBackUntouchedIsNoDebitAndThePressCanBeRepeated)
{
    place(Card());
    ASSERT_EQ(m_deduction->ReadCard(), 1);
    failAfterWrite("WriteAccountInfo", true);
    m_deduction->AmountText = "5.00";
    ASSERT_EQ(m_deduction->Deduct(), 0);

    place(Card()); // as it was before the write: its answer was lost before it reached the card
    m_view.messages.clear();
    EXPECT_EQ(m_deduction->ReadCard(), 1);
    EXPECT_EQ(messages(), (std::vector<Message>{{std::string(kMsgWriteFailed), MessageIcon::Error}}));
    EXPECT_EQ(m_view.deductionsFinished, 0);
    EXPECT_EQ(m_deduction->AmountText, "5.00");
    EXPECT_TRUE(records().empty());

    m_view.messages.clear();
    EXPECT_EQ(m_deduction->Deduct(), 1);
    EXPECT_EQ(messages(), std::vector<Message>{kDeductedMessage});
    EXPECT_EQ(cardOnReader().account, 500);
    EXPECT_EQ(records(), (std::vector<StoredRecord>{{0, 500, 500, 5}}));
}

// Of a split, the subsidy part's write went with the card: settled as made,
// only the rest is left to take from the account.
TEST_P(WriteReportedFailedTest, SplitWhoseSubsidyWriteWentWithTheCardLeavesOnlyTheRest)
{
    trelmo::SimCard card = Card();
    card.account = 800;
    place(card);
    ASSERT_EQ(m_deduction->ReadCard(), 1);
    failAfterWrite("WriteSubsidyInfo", true);
    m_deduction->AmountText = "10.00";
    ASSERT_EQ(m_deduction->Deduct(), 0);

    ASSERT_TRUE(trelmo::PlaceTakenCard(m_stateDir.path()));
    EXPECT_EQ(cardOnReader().account, 800) << "nothing written after the card went";
    m_view.messages.clear();
    EXPECT_EQ(m_deduction->ReadCard(), 1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].second, MessageIcon::Error);
    EXPECT_NE(messages()[0].first.find("3.00"), std::string::npos) << messages()[0].first;
    EXPECT_EQ(m_deduction->AmountText, "7.00");
    EXPECT_EQ(m_view.deductionsFinished, 0);

    m_view.messages.clear();
    EXPECT_EQ(m_deduction->Deduct(), 1);
    EXPECT_EQ(messages(), std::vector<Message>{kDeductedMessage});
    EXPECT_EQ(cardOnReader().subsidy, 0);
    EXPECT_EQ(cardOnReader().account, 100);
    EXPECT_EQ(recordsByPurse(), (std::vector<StoredRecord>{{1, 0, 300, 2}, {0, 100, 700, 5}}));
}

KAVINDO_ON_BOTH_ENGINES(WriteReportedFailedTest);

} // namespace
} // namespace kavindo::test
