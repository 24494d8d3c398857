#include "lookup/DatabaseAccess.h"
#include "lookup/DatabaseError.h"
#include "lookup/LookupFixture.h"

#include <QSqlDatabase>

using namespace kavindo;
using namespace kavindo::test;

namespace {

class DatabaseAccessTest : public LookupTest {};

// The deduction record's statement over the shared query, in a transaction of
// the main window's connection.
TEST_P(DatabaseAccessTest, InsertsARecordInATransactionAndReadsItBack)
{
    QSqlQuery& query = m_connection->query();
    const QDateTime when(QDate(2026, 3, 14), QTime(9, 26, 53));
    ASSERT_TRUE(m_connection->database().transaction());
    ExecuteCommand(query,
                   QStringLiteral("INSERT INTO Rec_Cust_Acc (TermID, SamCardNo, IsCpuCard, CustomerId, CardNo, CardSn,"
                                  " SumFare, MngFare, OddFare, OpFare, OpCount, Opdt, WalletType, SamTradeNo, Tac,"
                                  " CardASN, AccCode, OpType, RecState, PosCode, IsOffline)"
                                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, 0, 0)"),
                   {12, qint64(4294967301), 0, 1001, 50001, 3, 1250, 0, 8750, 1250, 17, when, 0, qint64(88),
                    qint64(3735928559), qint64(1234567890123), 217});
    ASSERT_TRUE(m_connection->database().commit());

    ASSERT_TRUE(OpenFirstRow(query, QStringLiteral("select * from Rec_Cust_Acc where CustomerId = ?"), {1001}));
    // Column names match without regard to case.
    EXPECT_EQ(ColumnValue(query, QStringLiteral("samcardno")).toLongLong(), 4294967301);
    EXPECT_EQ(ColumnValue(query, QStringLiteral("TAC")).toLongLong(), 3735928559);
    EXPECT_EQ(ColumnValue(query, QStringLiteral("OpFare")).toInt(), 1250);
    EXPECT_EQ(ColumnValue(query, QStringLiteral("Opdt")).toDateTime(), when);
    EXPECT_EQ(ColumnValue(query, QStringLiteral("AccCode")).toInt(), 217);
    EXPECT_THROW(ColumnValue(query, QStringLiteral("NoSuchColumn")), DatabaseError);
    CloseQuery(query);
}

TEST_P(DatabaseAccessTest, RolledBackRecordLeavesNothing)
{
    QSqlQuery& query = m_connection->query();
    ASSERT_TRUE(m_connection->database().transaction());
    ExecuteCommand(query, QStringLiteral("INSERT INTO Rec_Cust_Acc (TermID, CustomerId) VALUES (?, ?)"), {1, 1002});
    EXPECT_THROW(ExecuteCommand(query, QStringLiteral("INSERT INTO No_Such_Table (a) VALUES (?)"), {1}), DatabaseError);
    ASSERT_TRUE(m_connection->database().rollback());
    EXPECT_FALSE(OpenFirstRow(query, QStringLiteral("select TermID from Rec_Cust_Acc where CustomerId = ?"), {1002}));
}

TEST_P(DatabaseAccessTest, StatementErrorIsNoLostConnection)
{
    QSqlQuery& query = m_connection->query();
    try {
        OpenFirstRow(query, QStringLiteral("select nothing from nowhere where x = ?"), {1});
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        EXPECT_FALSE(error.connectionLost());
        EXPECT_FALSE(error.error().text().isEmpty());
    }
    EXPECT_TRUE(OpenFirstRow(query, QStringLiteral("select name from base_customers where customerid = ?"), {1001}));
}

KAVINDO_ON_BOTH_ENGINES(DatabaseAccessTest);

} // namespace
