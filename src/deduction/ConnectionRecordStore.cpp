#include "deduction/ConnectionRecordStore.h"

#include "lookup/DatabaseAccess.h"
#include "lookup/DatabaseError.h"
#include "lookup/DatabaseErrorLog.h"
#include "lookup/IdentityConnection.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace kavindo {

const QString ConnectionRecordStore::kInsertRecord = QStringLiteral(
    "INSERT INTO Rec_Cust_Acc (TermID, SamCardNo, IsCpuCard, CustomerId, CardNo, CardSn, SumFare, MngFare,"
    " OddFare, OpFare, OpCount, Opdt, WalletType, SamTradeNo, Tac, CardASN, AccCode, OpType, RecState,"
    " PosCode, IsOffline) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, 0, 0)");

ConnectionRecordStore::ConnectionRecordStore(IdentityConnection& connection)
    : m_connection(connection)
{
}

bool ConnectionRecordStore::insert(const QVariantList& row)
{
    if (!m_connection.DBConnected() && !m_connection.ConnectDatabase())
        return false;
    QSqlDatabase database = m_connection.database();
    if (!database.transaction()) {
        LogComError(database.lastError());
        return false;
    }
    try {
        ExecuteCommand(m_connection.query(), kInsertRecord, row);
        if (!database.commit())
            throw DatabaseError(database.lastError(), false);
        return true;
    } catch (const DatabaseError& error) {
        database.rollback();
        LogComError(error.error());
        if (error.connectionLost())
            m_connection.ConnectionLost();
        return false;
    }
}

} // namespace kavindo
