#include "lookup/OdbcDiagnostics.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>

namespace kavindo {

namespace {

SQLHANDLE HandleOf(const QVariant& handle)
{
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<void*>())
        return SQL_NULL_HANDLE;
    return *static_cast<SQLHANDLE const*>(handle.constData());
}

void AppendStates(SQLSMALLINT type, SQLHANDLE handle, std::vector<std::string>& states)
{
    if (handle == SQL_NULL_HANDLE)
        return;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[8] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN r = SQLGetDiagRec(type, handle, record, state, &native, message,
                                          static_cast<SQLSMALLINT>(sizeof message), &length);
        if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
            return;
        states.emplace_back(reinterpret_cast<const char*>(state));
    }
}

} // namespace

std::vector<std::string> SqlStates(const QSqlQuery& query)
{
    std::vector<std::string> states;
    if (const QSqlResult* result = query.result())
        AppendStates(SQL_HANDLE_STMT, HandleOf(result->handle()), states);
    if (const QSqlDriver* driver = query.driver())
        AppendStates(SQL_HANDLE_DBC, HandleOf(driver->handle()), states);
    return states;
}

bool IsConnectionLostState(std::string_view sqlState)
{
    return sqlState == "HYT00" || sqlState == "HYT01" || sqlState.starts_with("08");
}

bool IsConnectionLost(const QSqlQuery& query)
{
    const std::vector<std::string> states = SqlStates(query);
    return std::any_of(states.begin(), states.end(), [](const std::string& s) { return IsConnectionLostState(s); });
}

QSqlError WithoutSecret(const QSqlError& error, std::string_view secret)
{
    if (secret.size() < 4)
        return error;
    const QString text = QString::fromUtf8(secret.data(), static_cast<qsizetype>(secret.size()));
    QString driverText = error.driverText();
    QString databaseText = error.databaseText();
    driverText.replace(text, QStringLiteral("***"));
    databaseText.replace(text, QStringLiteral("***"));
    return QSqlError(driverText, databaseText, error.type(), error.nativeErrorCode());
}

} // namespace kavindo
