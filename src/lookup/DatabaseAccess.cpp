#include "lookup/DatabaseAccess.h"

#include "lookup/DatabaseError.h"
#include "lookup/OdbcDiagnostics.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>

namespace kavindo {

namespace {

[[noreturn]] void ThrowQueryError(const QSqlQuery& query)
{
    throw DatabaseError(query.lastError(), IsConnectionLost(query));
}

void SetQueryTimeout(const QSqlQuery& query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<void*>())
        return;
    const SQLHANDLE statement = *static_cast<SQLHANDLE const*>(handle.constData());
    if (statement != SQL_NULL_HANDLE)
        SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(kQueryTimeoutSeconds)), 0);
}

void Run(QSqlQuery& query, const QString& sql, const QVariantList& params)
{
    CloseQuery(query);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        ThrowQueryError(query);
    SetQueryTimeout(query);
    for (const QVariant& value : params)
        query.addBindValue(value);
    if (!query.exec())
        ThrowQueryError(query);
}

} // namespace

bool OpenFirstRow(QSqlQuery& query, const QString& sql, const QVariantList& params)
{
    Run(query, sql, params);
    if (query.next())
        return true;
    // next() is false both at the end and on a failed fetch; only the latter sets an error.
    if (query.lastError().isValid())
        ThrowQueryError(query);
    return false;
}

void ExecuteCommand(QSqlQuery& query, const QString& sql, const QVariantList& params)
{
    Run(query, sql, params);
    CloseQuery(query);
}

void CloseQuery(QSqlQuery& query)
{
    if (query.isActive())
        query.finish();
}

QVariant ColumnValue(const QSqlQuery& query, const QString& name)
{
    const int index = query.record().indexOf(name);
    if (index < 0)
        throw DatabaseError(QSqlError(QString(), "the result has no column " + name, QSqlError::StatementError),
                            false);
    return query.value(index);
}

} // namespace kavindo
