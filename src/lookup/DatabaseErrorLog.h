#pragma once

class QSqlError;

namespace kavindo {

// Logs the description of a database error with code 100. Never throws.
void LogComError(const QSqlError& error);

} // namespace kavindo
