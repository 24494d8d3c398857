#pragma once

#include "deduction/RecordStore.h"

#include <QString>

namespace kavindo {

class IdentityConnection;

// Stores records through an identity-database connection, on the thread that
// owns it: connects first when it is not connected, inserts the row in a
// transaction of its own, and drops a lost connection so that the next record
// connects anew instead of failing on a dead link.
//
// A purse write is known by its natural key: the card (CardNo, CardASN), the
// purse (WalletType), the purse's count after the write (OpCount) and the
// moment (Opdt). The same transaction looks for a row with that key before it
// inserts, so a retry of a row whose commit went through unseen stores nothing.
class ConnectionRecordStore : public RecordStore {
public:
    static const QString kInsertRecord;
    static const QString kFindRecord;

    explicit ConnectionRecordStore(IdentityConnection& connection);

    bool insert(const QVariantList& row, std::string& why) override;

private:
    IdentityConnection& m_connection;
};

} // namespace kavindo
