#include "lookup/CustomerLookup.h"

#include "core/Settings.h"
#include "lookup/DatabaseAccess.h"
#include "lookup/DatabaseError.h"
#include "lookup/IdentityConnection.h"
#include "lookup/LookupRules.h"
#include "lookup/PhotoCache.h"

#include <filesystem>

namespace kavindo {

namespace {

// Inner joins: a customer without a row in base_customers_info, or whose
// department code is not in V_CUSTDEPT, is not found.
const QString kNewCustomerQuery = QStringLiteral(
    "select a.customerid,a.name,a.cardno,a.status,a.outid,a.NOUSEDATE,a.IDCARDNO ,b.barcode, c.DPNAME "
    " from base_customers a, base_customers_info b, V_CUSTDEPT c "
    " where a.customerid=? and a.cardno=? and b.outid=a.outid and c.DPCODE=a.CUSTDEPT");

const QString kNewPhotoQuery = QStringLiteral("select photo from BASE_CUSTOMERS_PHOTO where outid=?");

// Status: an integer 1 means normal; NULL or anything else does not.
bool StatusIsNormal(const QVariant& value)
{
    const std::optional<qint64> status = IntegerColumn(value);
    return status && *status == 1;
}

// A cached photo is never fetched again in this schema.
void CachePhoto(QSqlQuery& query, const std::string& outId)
{
    const std::optional<std::filesystem::path> file = PhotoFilePath(outId);
    std::error_code ec;
    if (!file || std::filesystem::exists(*file, ec))
        return;
    if (OpenFirstRow(query, kNewPhotoQuery, {QString::fromStdString(outId)}))
        StorePhoto(*file, ColumnValue(query, QStringLiteral("photo")));
}

void MergeRow(const QSqlQuery& query, CardHolder& holder, bool& normal, std::optional<QDateTime>& expiry)
{
    MergeText(holder.Barcode, ColumnValue(query, QStringLiteral("barcode")));
    MergeText(holder.IDCardNo, ColumnValue(query, QStringLiteral("IDCardNo")));
    MergeText(holder.Name, ColumnValue(query, QStringLiteral("Name")));
    normal = StatusIsNormal(ColumnValue(query, QStringLiteral("Status")));
    expiry = DateColumn(ColumnValue(query, QStringLiteral("NOUSEDATE")), "NOUSEDATE");
    MergeText(holder.OutID, ColumnValue(query, QStringLiteral("outid")));
    MergeText(holder.DeptName, ColumnValue(query, QStringLiteral("dpname")));
}

} // namespace

bool QueryCustomerNew(const LookupContext& context, CardHolder& holder)
{
    if (!ReadyToLookUp(context, holder))
        return false;
    const QDateTime today = StartOfToday();
    QSqlQuery& query = context.connection.query();
    try {
        if (OpenCustomerRow(query, kNewCustomerQuery, holder)) {
            bool normal = false;
            std::optional<QDateTime> expiry;
            MergeRow(query, holder, normal, expiry);
            Classify(holder, normal, context.OutputAllowed);
            // No expiry date means the card runs out today, which still counts as valid.
            if (expiry.value_or(today) < today)
                MarkExpired(holder, context.OutputAllowed);
            if (context.settings.DisplayPhoto)
                CachePhoto(query, holder.OutID);
        }
        CloseQuery(query);
        return true;
    } catch (const DatabaseError& error) {
        FailLookup(context, holder, error, false);
        return false;
    }
}

} // namespace kavindo
