#pragma once

namespace kavindo {

// The validation sources as the lookup of a new card sees them. Each query
// completes the holder of the card event, sets its status and sets OutputAllowed only for
// a holder it classifies as normal; false means the lookup failed.
class HolderValidation {
public:
    virtual ~HolderValidation() = default;

    virtual bool databaseConnected() const = 0;
    virtual void connectDatabase() = 0;

    virtual bool queryCustomerService() = 0;
    virtual bool queryCustomerNew() = 0;
    virtual bool queryCustomerOld() = 0;
};

} // namespace kavindo
