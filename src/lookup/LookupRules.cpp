#include "lookup/LookupRules.h"

#include "core/Log.h"
#include "lookup/DatabaseErrorLog.h"
#include "platform/Beeper.h"
#include "core/HolderStatus.h"
#include "lookup/CustomerLookup.h"
#include "lookup/DatabaseAccess.h"
#include "lookup/DatabaseError.h"
#include "lookup/IdentityConnection.h"

#include <QSqlError>

#include <charconv>

namespace kavindo {

namespace {

// The system's simple beep, which tells that a lookup went wrong rather than
// that a holder is not normal (that one is 1000 Hz for 300 ms).
constexpr int kSimpleBeepHz = 750;
constexpr int kSimpleBeepMs = 200;

DatabaseError DataError(const QString& text)
{
    return DatabaseError(QSqlError(QString(), text, QSqlError::StatementError), false);
}

} // namespace

std::optional<qint64> CardNumber(const std::string& decimal)
{
    qint64 value = 0;
    const char* end = decimal.data() + decimal.size();
    const auto [ptr, ec] = std::from_chars(decimal.data(), end, value);
    if (decimal.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

QVariant NumberParameter(const std::string& decimal)
{
    const std::optional<qint64> number = CardNumber(decimal);
    return number ? QVariant(*number) : QVariant(QMetaType::fromType<qint64>());
}

std::optional<qint64> IntegerColumn(const QVariant& value)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (value.isNull() || !ok)
        return std::nullopt;
    return number;
}

bool ReadyToLookUp(const LookupContext& context, CardHolder& holder)
{
    context.OutputAllowed = 0;
    if (!context.connection.DBConnected()) {
        holder.DeptName = kDeptNotConnected;
        return false;
    }
    const std::optional<qint64> number = CardNumber(holder.CustomerID);
    if (number && *number != 0)
        return true;
    holder.State = HolderStatus::Incomplete;
    return false;
}

bool OpenCustomerRow(QSqlQuery& query, const QString& sql, CardHolder& holder)
{
    if (OpenFirstRow(query, sql, {NumberParameter(holder.CustomerID), NumberParameter(holder.CardNo)}))
        return true;
    holder.State = HolderStatus::NotFound;
    holder.DeptName = kDeptNotFound;
    return false;
}

QDateTime StartOfToday()
{
    return QDate::currentDate().startOfDay();
}

void MergeText(std::string& field, const QVariant& value)
{
    if (!value.isNull())
        field = value.toString().toStdString();
}

std::string RequiredText(const QVariant& value, const char* column)
{
    if (value.isNull())
        throw DataError(QStringLiteral("column %1 is NULL").arg(QLatin1String(column)));
    return value.toString().toStdString();
}

std::optional<QDateTime> DateColumn(const QVariant& value, const char* column)
{
    if (value.isNull())
        return std::nullopt;
    if (value.metaType() == QMetaType::fromType<QDate>())
        return value.toDate().startOfDay();
    QDateTime when = value.toDateTime();
    const QString text = value.toString().trimmed();
    for (const QString& format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd")}) {
        if (!when.isValid())
            when = QDateTime::fromString(text.left(format.size()), format);
    }
    if (!when.isValid())
        throw DataError(QStringLiteral("column %1 holds no date: %2").arg(QLatin1String(column), value.toString()));
    return when;
}

void Classify(CardHolder& holder, bool databaseNormal, std::atomic<std::int32_t>& OutputAllowed)
{
    const bool cardLost = holder.State == HolderStatus::Lost;
    if (databaseNormal) {
        holder.State = cardLost ? HolderStatus::CardLost : HolderStatus::Normal;
        OutputAllowed = cardLost ? 0 : 1;
    } else {
        holder.State = cardLost ? HolderStatus::Lost : HolderStatus::DbLost;
        OutputAllowed = 0;
    }
}

void MarkExpired(CardHolder& holder, std::atomic<std::int32_t>& OutputAllowed)
{
    holder.State = HolderStatus::Expired;
    OutputAllowed = 0;
}

void FailLookup(const LookupContext& context, CardHolder& holder, const DatabaseError& error, bool keepStatus)
{
    LogComError(error.error());
    context.beeper.beep(kSimpleBeepHz, kSimpleBeepMs);
    try {
        CloseQuery(context.connection.query());
    } catch (...) {
        // The result set goes with the connection below in any case.
    }
    if (!keepStatus)
        holder.State = HolderStatus::DbMismatch;
    if (error.connectionLost())
        context.connection.ConnectionLost(error.error().text().toStdString());
}

} // namespace kavindo
