#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

class QSqlQuery;

namespace kavindo {

// The few database operations the identity-database code relies on, over the
// one shared query object. Every value from outside the statement text is a
// bound "?" parameter. Failures throw DatabaseError (DatabaseError.h).

// Longest wait for one statement, as a database client waits by default: a
// server that stops answering in the middle of a query must not hold the
// workstation for good. Drivers without statement time-outs ignore it.
inline constexpr int kQueryTimeoutSeconds = 30;

// Prepares sql, binds params in order, runs it and moves to the first row.
// True when there is a row, false when there is none.
bool OpenFirstRow(QSqlQuery& query, const QString& sql, const QVariantList& params);

// Runs a statement that returns no rows (an insert).
void ExecuteCommand(QSqlQuery& query, const QString& sql, const QVariantList& params);

// Releases the result set so that the query object can serve the next statement.
void CloseQuery(QSqlQuery& query);

// The value of the named column of the current row, the name matched without
// regard to case. NULL comes back as a null QVariant.
QVariant ColumnValue(const QSqlQuery& query, const QString& name);

} // namespace kavindo
