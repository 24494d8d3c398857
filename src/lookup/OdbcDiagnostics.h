#pragma once

#include <string>
#include <string_view>
#include <vector>

class QSqlError;
class QSqlQuery;

namespace kavindo {

// The SQLSTATEs of the diagnostic records that the driver left on the query's
// statement handle and on its connection handle, in that order. Qt reports only
// the driver's native error number, which differs from driver to driver; the
// SQLSTATE is the portable code. Read them right after the failing call: the next
// call on the handle clears them.
std::vector<std::string> SqlStates(const QSqlQuery& query);

// Time-out (HYT00, HYT01) or connection failure (class 08): the connection is
// gone or stuck, and the next card must open a new one.
bool IsConnectionLostState(std::string_view sqlState);

bool IsConnectionLost(const QSqlQuery& query);

// The error with every occurrence of secret masked. Drivers do not echo
// passwords, but a connection string or a bound value carries one: should a
// driver ever do so, the log and the screen must still not show it. Very short
// secrets are left alone, as masking them would garble the description itself.
QSqlError WithoutSecret(const QSqlError& error, std::string_view secret);

} // namespace kavindo
