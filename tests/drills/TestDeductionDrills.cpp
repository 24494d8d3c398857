// Drills of a debit whose record cannot be stored at once, on a real
// PostgreSQL server and the simulated reader's purses: the server stopped, the
// commit's answer lost, a row refused, the workstation killed. Every debit
// ends as exactly one row, without a restart where the program keeps running.
#include "drills/DeductionDrillFixture.h"

#include "deduction/DeductionTexts.h"
#include "support/ChildProcess.h"
#include "support/Eventually.h"
#include "support/CommitDroppingProxy.h"

using namespace kavindo;
using namespace kavindo::test;
using namespace std::chrono_literals;

namespace {

using Message = RecordingDeductionView::Message;

TEST_F(DeductionDrill, ServerStoppedBetweenTheCardWriteAndTheInsertGetsTheRowOnceItIsBack)
{
    trelmo::SaveCard(m_stateDir.path(), Card());
    startWorkstation();
    ASSERT_EQ(m_deduction->ReadCard(), 1);
    stopServer();

    EXPECT_EQ(readAndDeduct("5"), 1) << "the card was debited: a deduction, whatever the database does";
    EXPECT_EQ(m_messages.messages,
              (std::vector<Message>{{std::string(kMsgDeductedRecordWaiting), MessageIcon::Information}}));
    EXPECT_EQ(cardOnReader().account, 300);
    EXPECT_EQ(m_controller->status().waitingText(), "待入库记录：1");
    EXPECT_EQ(m_deduction->AccountBalance, 300) << "the card is read again: a second press starts from 3.00";
    EXPECT_EQ(m_deduction->AccountCount, 5);

    startServer();
    ASSERT_TRUE(waitUntilNothingWaits());
    EXPECT_EQ(rows(), "0|500|1");
    EXPECT_EQ(cardOnReader().account, 300) << "one debit";
    EXPECT_EQ(cardOnReader().accountCount, 5);
}

TEST_F(DeductionDrill, CommitWhoseAnswerIsLostMakesOneRow)
{
    CommitDroppingProxy proxy(static_cast<std::uint16_t>(std::stoi(EnvText("KAVINDO_TEST_PG_PORT"))));
    OdbcConnectionSettings throughProxy = m_connection;
    throughProxy.attributes = "Port=" + std::to_string(proxy.port()) + ";ByteaAsLongVarBinary=1";
    WriteConnectionSettings(throughProxy);
    trelmo::SaveCard(m_stateDir.path(), Card());
    startWorkstation();
    ASSERT_EQ(m_deduction->ReadCard(), 1);

    proxy.armForNextCommit();
    readAndDeduct("5");
    ASSERT_TRUE(waitUntilNothingWaits());
    EXPECT_EQ(proxy.commitsDropped(), 1);
    EXPECT_EQ(rows(), "0|500|1") << "the retry found the row the lost commit had stored";
    EXPECT_EQ(cardOnReader().account, 300);
}

TEST_F(DeductionDrill, SplitWhoseSecondRowIsRefusedEndsWithBothRowsOnce)
{
    psql("CREATE TABLE refuse_account (x INTEGER);"
         "INSERT INTO refuse_account VALUES (1);"
         "CREATE FUNCTION refuse_account_rows() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
         "IF NEW.WalletType = 0 AND EXISTS (SELECT 1 FROM refuse_account) THEN "
         "RAISE EXCEPTION 'account rows refused'; END IF; RETURN NEW; END $$;"
         "CREATE TRIGGER refuse_account BEFORE INSERT ON Rec_Cust_Acc "
         "FOR EACH ROW EXECUTE FUNCTION refuse_account_rows();");
    trelmo::SaveCard(m_stateDir.path(), Card());
    startWorkstation();

    EXPECT_EQ(readAndDeduct("10.00"), 1);
    EXPECT_EQ(m_messages.messages,
              (std::vector<Message>{{std::string(kMsgDeductedRecordWaiting), MessageIcon::Information}}));
    EXPECT_EQ(rows(), "1|300|1");
    EXPECT_EQ(m_controller->status().waitingRecords(), 1u);

    psql("DELETE FROM refuse_account;");
    ASSERT_TRUE(waitUntilNothingWaits());
    EXPECT_EQ(rows(), "1|300|1\n0|700|1");
    EXPECT_EQ(cardOnReader().subsidy, 0);
    EXPECT_EQ(cardOnReader().account, 100);
}

// Where the workstation dies, and what the card and the database must show
// after its next start.
struct KillMoment {
    const char* name;
    bool hangBeforeWrite; // killed while the reader writes
    bool hangAfterWrite;  // killed once the card is written, before its answer
    bool serverStopped;   // killed after the write, with its record not stored
    int debits;           // of 5.00, and as many rows
};

class KillDrill : public DeductionDrill, public ::testing::WithParamInterface<KillMoment> {};

TEST_P(KillDrill, NextStartEndsWithOneRowPerDebit)
{
    const KillMoment& moment = GetParam();
    trelmo::SimCard card = Card();
    card.subsidy = 0;
    card.account = 1000;
    trelmo::SaveCard(m_stateDir.path(), card);
    trelmo::ReaderFaults faults;
    faults.hangCall = "WriteAccountInfo";
    faults.hangMs = moment.hangBeforeWrite || moment.hangAfterWrite ? 600000 : 0;
    faults.hangAfterWrite = moment.hangAfterWrite;
    trelmo::SaveFaults(m_stateDir.path(), faults);
    if (moment.serverStopped)
        stopServer();
    const std::filesystem::path journal = m_work / DeductionJournal::DefaultPath().filename();

    const pid_t child = Spawn({KAVINDO_DEDUCTION_CHILD, "5"});
    ASSERT_GT(child, 0);
    const bool reached = Eventually([&] {
        return moment.serverStopped ? ReadFile(journal).find("\ndeferred\t") != std::string::npos
                                    : trelmo::ReadCalls(m_stateDir.path()).find("WriteAccountInfo hangs") !=
                                          std::string::npos;
    }, kLimit);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(reached) << ReadFile(journal);
    trelmo::SaveFaults(m_stateDir.path(), trelmo::ReaderFaults{});
    if (moment.serverStopped)
        startServer();

    startWorkstation();
    ASSERT_EQ(m_deduction->ReadCard(), 1) << "the read settles a write whose outcome is unknown";
    ASSERT_TRUE(waitUntilNothingWaits());
    EXPECT_EQ(cardOnReader().account, 1000 - 500 * moment.debits);
    EXPECT_EQ(rows(), moment.debits == 0 ? "" : "0|500|1");
    if (moment.hangBeforeWrite || moment.hangAfterWrite) {
        EXPECT_NE(logText().find(moment.debits ? "卡计数显示已扣款" : "卡计数显示未扣款"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Moment, KillDrill,
                         ::testing::Values(KillMoment{"WhileTheCardIsWritten", true, false, false, 0},
                                           KillMoment{"RightAfterTheCardWrite", false, true, false, 1},
                                           KillMoment{"WithTheRecordNotStored", false, false, true, 1}),
                         [](const ::testing::TestParamInfo<KillMoment>& info) { return std::string(info.param.name); });

} // namespace
