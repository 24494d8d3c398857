#include "lookup/DatabaseErrorLog.h"

#include "core/Log.h"

#include <QSqlError>

namespace kavindo {

void LogComError(const QSqlError& error)
{
    try {
        WriteLog(error.text().toStdString(), kLogDatabaseError);
    } catch (...) {
        // Logging a failure must never become a failure of its own.
    }
}

} // namespace kavindo
