#pragma once

#include <QVariantList>

#include <string>

namespace kavindo {

// Where the deduction's records go: one row of Rec_Cust_Acc per purse write.
class RecordStore {
public:
    virtual ~RecordStore() = default;

    // row: the values of ConnectionRecordStore::kInsertRecord's placeholders,
    // in their order. Stores the row unless the database holds it already,
    // so that a retry after an unknown outcome never makes a second row.
    // False when it is not stored; why then says why (also logged).
    virtual bool insert(const QVariantList& row, std::string& why) = 0;
};

} // namespace kavindo
