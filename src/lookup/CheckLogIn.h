#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QSqlError;

namespace kavindo {

enum class LoginOutcome {
    LoggedIn,       // a BASE_EMP row matched and its EMPCARDNO is a card number above 0
    EmptyInput,     // staff code or password empty: the database was not asked
    NoMatch,        // no such row, or its EMPCARDNO is NULL, 0, negative or no whole number
    DatabaseFailed, // the connection or the query failed (logged with code 100)
};

struct LoginResult {
    LoginOutcome outcome = LoginOutcome::NoMatch;
    std::int32_t cardNo = -1; // the operator's card number when LoggedIn
    std::string error;        // the driver's description when DatabaseFailed, passwords masked
};

// Checks a staff code and password against the staff table BASE_EMP: one
// connection for this attempt only, opened from the settings file as it stands
// now (StaffConnectionString.h) within the 20 s login time-out, closed again
// before returning. The typed values travel as bound parameters, never as
// statement text. Neither the typed password nor CODE is logged or kept.
// Runs on the calling thread and blocks it for the attempt.
LoginResult CheckLogIn(std::string_view staffCode, std::string_view password);

// A failure's description, passwords masked, on its way to the log.
using LoginFailureLog = std::function<void(const QSqlError&)>;

// As above, with the failure handed to logFailure instead of written to the
// log: a caller that may have given up on the attempt decides whether it is
// still written.
LoginResult CheckLogIn(std::string_view staffCode, std::string_view password, const LoginFailureLog& logFailure);

} // namespace kavindo
