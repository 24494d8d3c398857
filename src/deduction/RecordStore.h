#pragma once

#include <QVariantList>

namespace kavindo {

// Where the deduction's records go: one row of Rec_Cust_Acc per purse write.
class RecordStore {
public:
    virtual ~RecordStore() = default;

    // row: the values of ConnectionRecordStore::kInsertRecord's placeholders,
    // in their order. False when the row was not stored (logged).
    virtual bool insert(const QVariantList& row) = 0;
};

} // namespace kavindo
