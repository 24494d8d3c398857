#pragma once

#include "deduction/RecordForwarding.h"

#include <memory>

namespace kavindo {

class IdentityLookup;
struct Settings;

// The deduction's records, sent from the journal by the lookup worker on its
// connection. The window's thread waits for the row in an event loop of its own that leaves
// out the user's input: the window repaints and answers the desktop, while no
// second press of the dialog can start another debit.
class WorkerRecordForwarding : public RecordForwarding {
public:
    WorkerRecordForwarding(std::shared_ptr<IdentityLookup> lookup, const Settings& settings);

    bool forward(std::int64_t id) override;

private:
    std::shared_ptr<IdentityLookup> m_lookup;
    const Settings& m_settings;
};

} // namespace kavindo
