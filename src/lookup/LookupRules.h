#pragma once

#include "core/CardHolder.h"
#include "lookup/LookupContext.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace kavindo {

class DatabaseError;

// The steps the two lookups share.

// The customer or card number the program formatted from the card, as the
// integer the database compares it with; nothing when it is not a number.
std::optional<qint64> CardNumber(const std::string& decimal);

// The number as a bound parameter; one that is no number goes as NULL, which
// matches no row.
QVariant NumberParameter(const std::string& decimal);

// An integer column; nothing for NULL or a value that is no integer.
std::optional<qint64> IntegerColumn(const QVariant& value);

// The common start of both database lookups: output stays off until the holder
// is classified. False, with the reason in the holder's texts, when there is
// nothing to look up: no connection, or no customer number on the card.
bool ReadyToLookUp(const LookupContext& context, CardHolder& holder);

// Opens the holder's row (the query takes the customer number, then the card
// number). False when there is none, with "查无此人" in the holder's texts.
// Throws DatabaseError.
bool OpenCustomerRow(QSqlQuery& query, const QString& sql, CardHolder& holder);

// Today at 00:00:00 local time.
QDateTime StartOfToday();

// A text column merged into the record: NULL keeps what the card gave.
void MergeText(std::string& field, const QVariant& value);

// Text of a column that must not be NULL; throws DatabaseError otherwise.
std::string RequiredText(const QVariant& value, const char* column);

// A date or timestamp column; nothing for NULL. A value that is no date
// throws DatabaseError.
std::optional<QDateTime> DateColumn(const QVariant& value, const char* column);

// Status 1 is normal; the card's own "挂失卡" decides between the two texts
// of each case. Sets or clears OutputAllowed.
void Classify(CardHolder& holder, bool databaseNormal, std::atomic<std::int32_t>& OutputAllowed);

void MarkExpired(CardHolder& holder, std::atomic<std::int32_t>& OutputAllowed);

// A failed database step: logs the description, beeps, releases the result,
// sets "服务数据库不匹配" unless keepStatus, and drops a lost connection so that
// the next card reconnects first.
void FailLookup(const LookupContext& context, CardHolder& holder, const DatabaseError& error, bool keepStatus);

} // namespace kavindo
