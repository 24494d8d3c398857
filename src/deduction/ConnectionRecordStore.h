#pragma once

#include "deduction/RecordStore.h"

#include <QString>

namespace kavindo {

class IdentityConnection;

// Stores records through an identity-database connection, on the thread that
// owns it: connects first when it is not connected, inserts the row in a
// transaction of its own, and drops a lost connection so that the next record
// connects anew instead of failing on a dead link.
class ConnectionRecordStore : public RecordStore {
public:
    static const QString kInsertRecord;

    explicit ConnectionRecordStore(IdentityConnection& connection);

    bool insert(const QVariantList& row) override;

private:
    IdentityConnection& m_connection;
};

} // namespace kavindo
