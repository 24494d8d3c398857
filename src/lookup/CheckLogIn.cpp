#include "lookup/CheckLogIn.h"

#include "core/Log.h"
#include "lookup/DatabaseErrorLog.h"
#include "lookup/StaffConnectionString.h"
#include "lookup/DatabaseAccess.h"
#include "lookup/DatabaseError.h"
#include "lookup/IdentityConnection.h"
#include "lookup/OdbcDiagnostics.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <string.h>

namespace kavindo {

namespace {

const QString kStaffLookup = QStringLiteral("SELECT EMPCARDNO FROM BASE_EMP WHERE empcode = ? AND emppwd = ?");

QString UniqueStaffConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("kavindo-staff-%1").arg(++counter);
}

QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Overwrites a copy of a secret before its memory goes back to the heap.
void Wipe(std::string& secret)
{
    explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

// EMPCARDNO as a card number: a whole number above 0 that fits the 32-bit
// field. The column's type differs between sites (NUMBER, integer, text).
std::optional<std::int32_t> CardNumber(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || number != std::floor(number) || number <= 0 || number > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(number);
}

// Opens the connection and looks the row up. Throws DatabaseError.
std::optional<QVariant> LookUpCardNumber(const QString& name, const StaffConnectionSettings& settings,
                                         std::string_view staffCode, std::string_view password)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    if (!db.isValid())
        throw DatabaseError(QSqlError(QStringLiteral("Qt's ODBC driver (QODBC) is not available"), QString(),
                                      QSqlError::ConnectionError),
                            false);
    // Without a login time-out an open against a server that accepts and
    // never answers hangs for minutes, and with it the whole program.
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(kLoginTimeoutSeconds));
    std::string connectionString = BuildStaffConnectionString(settings);
    db.setDatabaseName(QString::fromStdString(connectionString));
    Wipe(connectionString);
    const bool opened = db.open();
    // The driver has what it needs; the connection must not keep CODE around.
    db.setDatabaseName(QString());
    if (!opened)
        throw DatabaseError(db.lastError(), false);

    std::optional<QVariant> value;
    QSqlQuery query(db);
    if (OpenFirstRow(query, kStaffLookup, {Text(staffCode), Text(password)}))
        value = ColumnValue(query, QStringLiteral("EMPCARDNO"));
    query.clear();
    db.close();
    return value;
}

LoginResult Failed(const DatabaseError& error, const StaffConnectionSettings& settings, std::string_view password,
                   const LoginFailureLog& logFailure)
{
    const QSqlError logged = WithoutSecret(WithoutSecret(error.error(), settings.password), password);
    logFailure(logged);
    return LoginResult{LoginOutcome::DatabaseFailed, -1, logged.text().toStdString()};
}

} // namespace

LoginResult CheckLogIn(std::string_view staffCode, std::string_view password)
{
    return CheckLogIn(staffCode, password, LogComError);
}

LoginResult CheckLogIn(std::string_view staffCode, std::string_view password, const LoginFailureLog& logFailure)
{
    if (staffCode.empty() || password.empty())
        return LoginResult{LoginOutcome::EmptyInput, -1, {}};

    StaffConnectionSettings settings = ReadStaffConnectionSettings();
    const QString name = UniqueStaffConnectionName();
    LoginResult result;
    try {
        const std::optional<QVariant> value = LookUpCardNumber(name, settings, staffCode, password);
        const std::optional<std::int32_t> cardNo = value ? CardNumber(*value) : std::nullopt;
        if (cardNo)
            result = LoginResult{LoginOutcome::LoggedIn, *cardNo, {}};
    } catch (const DatabaseError& error) {
        result = Failed(error, settings, password, logFailure);
    }
    // Closes the connection where an error left it open.
    QSqlDatabase::removeDatabase(name);
    Wipe(settings.password);
    return result;
}

} // namespace kavindo
