#include "lookup/CustomerLookup.h"

#include "core/Settings.h"
#include "lookup/DatabaseAccess.h"
#include "lookup/DatabaseError.h"
#include "lookup/IdentityConnection.h"
#include "lookup/LookupRules.h"
#include "lookup/PhotoCache.h"

namespace kavindo {

namespace {

const QString kOldCustomerQuery = QStringLiteral(
    "Select CustomerID,DragonCardNo,CardNo,Name,Status,Account,NoUseDate,MedicalType,AlterDt,outid "
    "From T_Customers Where CustomerID=? and CardNo=?");

const QString kOldPhotoQuery = QStringLiteral("Select Photo From T_Customers Where CustomerID=?");

const QString kDepartmentQuery = QStringLiteral("select dpname from v_depment where dpcode=?");

// Status and medical-care class are bytes in this schema: only the low 8 bits count.
std::optional<int> LowByte(const QVariant& value)
{
    const std::optional<qint64> number = IntegerColumn(value);
    return number ? std::optional<int>(static_cast<int>(*number & 0xFF)) : std::nullopt;
}

void MergeNumber(std::string& field, const QVariant& value)
{
    if (const std::optional<qint64> number = IntegerColumn(value))
        field = std::to_string(static_cast<std::int32_t>(*number));
}

// Fetched when missing, and again when the record changed after the file was
// written. Without a change date a cached photo is kept.
void RefreshPhoto(QSqlQuery& query, const CardHolder& holder, const std::optional<QDateTime>& changed)
{
    const std::optional<std::filesystem::path> file = PhotoFilePath(holder.OutID);
    if (!file)
        return;
    const std::optional<QDateTime> written = PhotoModified(*file);
    if (written && !(changed && *written < *changed))
        return;
    if (OpenFirstRow(query, kOldPhotoQuery, {NumberParameter(holder.CustomerID)}))
        StorePhoto(*file, ColumnValue(query, QStringLiteral("photo")));
}

struct OldRow {
    bool normal = false;
    std::optional<QDateTime> expiry;
    std::optional<QDateTime> changed;
};

// Name, Account and outid must not be NULL; DeptName holds the department
// code until the department step replaces it.
OldRow MergeRow(const QSqlQuery& query, CardHolder& holder)
{
    OldRow row;
    holder.Name = RequiredText(ColumnValue(query, QStringLiteral("Name")), "Name");
    row.normal = LowByte(ColumnValue(query, QStringLiteral("Status"))) == 1;
    if (const std::optional<int> medical = LowByte(ColumnValue(query, QStringLiteral("MedicalType"))))
        holder.MedicalType = *medical;
    holder.DeptName = RequiredText(ColumnValue(query, QStringLiteral("Account")), "Account");
    row.expiry = DateColumn(ColumnValue(query, QStringLiteral("NoUseDate")), "NoUseDate");
    holder.OutID = RequiredText(ColumnValue(query, QStringLiteral("outid")), "outid");
    MergeNumber(holder.CustomerID, ColumnValue(query, QStringLiteral("CustomerID")));
    const QVariant dragonCardNo = ColumnValue(query, QStringLiteral("DragonCardNo"));
    holder.IDCardNo = dragonCardNo.isNull() ? std::string() : dragonCardNo.toString().toStdString();
    MergeNumber(holder.CardNo, ColumnValue(query, QStringLiteral("CardNo")));
    row.changed = DateColumn(ColumnValue(query, QStringLiteral("AlterDt")), "AlterDt");
    return row;
}

void LookUpDepartment(QSqlQuery& query, CardHolder& holder)
{
    if (OpenFirstRow(query, kDepartmentQuery, {QString::fromStdString(holder.DeptName)}))
        MergeText(holder.DeptName, ColumnValue(query, QStringLiteral("dpname")));
    CloseQuery(query);
}

} // namespace

bool QueryCustomerOld(const LookupContext& context, CardHolder& holder)
{
    if (!ReadyToLookUp(context, holder))
        return false;
    const QDateTime today = StartOfToday();
    QSqlQuery& query = context.connection.query();
    try {
        if (!OpenCustomerRow(query, kOldCustomerQuery, holder)) {
            CloseQuery(query);
            return false;
        }
        const OldRow row = MergeRow(query, holder);
        Classify(holder, row.normal, context.OutputAllowed);
        // The expiry day itself already counts as expired here; no date, no expiry.
        if (row.expiry && *row.expiry <= today)
            MarkExpired(holder, context.OutputAllowed);
        if (context.settings.DisplayPhoto)
            RefreshPhoto(query, holder, row.changed);
    } catch (const DatabaseError& error) {
        FailLookup(context, holder, error, false);
        return false;
    }
    try {
        LookUpDepartment(query, holder);
        return true;
    } catch (const DatabaseError& error) {
        FailLookup(context, holder, error, true);
        return false;
    }
}

} // namespace kavindo
