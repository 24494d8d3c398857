#include "deduction/ConnectionRecordStore.h"

#include "lookup/DatabaseAccess.h"
#include "lookup/DatabaseError.h"
#include "lookup/DatabaseErrorLog.h"
#include "lookup/IdentityConnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace kavindo {

namespace {

// The places of the natural key's values in the insert's row.
constexpr int kCardNo = 4;
constexpr int kOpCount = 10;
constexpr int kOpdt = 11;
constexpr int kWalletType = 12;
constexpr int kCardAsn = 15;

constexpr std::string_view kNotConnected = "identity database not connected";

QVariantList NaturalKey(const QVariantList& row)
{
    return {row[kCardNo], row[kCardAsn], row[kWalletType], row[kOpCount], row[kOpdt]};
}

} // namespace

const QString ConnectionRecordStore::kInsertRecord = QStringLiteral(
    "INSERT INTO Rec_Cust_Acc (TermID, SamCardNo, IsCpuCard, CustomerId, CardNo, CardSn, SumFare, MngFare,"
    " OddFare, OpFare, OpCount, Opdt, WalletType, SamTradeNo, Tac, CardASN, AccCode, OpType, RecState,"
    " PosCode, IsOffline) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, 0, 0)");

const QString ConnectionRecordStore::kFindRecord = QStringLiteral(
    "SELECT COUNT(*) FROM Rec_Cust_Acc WHERE CardNo = ? AND CardASN = ? AND WalletType = ? AND OpCount = ?"
    " AND Opdt = ?");

ConnectionRecordStore::ConnectionRecordStore(IdentityConnection& connection)
    : m_connection(connection)
{
}

bool ConnectionRecordStore::insert(const QVariantList& row, std::string& why)
{
    if (!m_connection.DBConnected() && !m_connection.ConnectDatabase()) {
        why = kNotConnected;
        return false;
    }
    QSqlDatabase database = m_connection.database();
    if (!database.transaction()) {
        why = database.lastError().text().toStdString();
        LogComError(database.lastError());
        m_connection.ConnectionLost(why);
        return false;
    }
    try {
        QSqlQuery& query = m_connection.query();
        const bool there = OpenFirstRow(query, kFindRecord, NaturalKey(row)) && query.value(0).toLongLong() > 0;
        CloseQuery(query);
        if (!there)
            ExecuteCommand(query, kInsertRecord, row);
        if (!database.commit())
            throw DatabaseError(database.lastError(), true); // its outcome is unknown: start anew
        return true;
    } catch (const DatabaseError& error) {
        database.rollback();
        why = error.error().text().toStdString();
        LogComError(error.error());
        if (error.connectionLost())
            m_connection.ConnectionLost(why);
        return false;
    }
}

} // namespace kavindo
