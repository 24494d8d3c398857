#pragma once

namespace kavindo {

// The validation sources as the card-event handler sees them. Each query
// completes the holder of the card event, sets its status and sets OutputAllowed only for
// a holder it classifies as normal; false means the lookup failed.
class HolderValidation {
public:
    virtual ~HolderValidation() = default;

    virtual bool databaseConnected() const = 0;
    virtual void connectDatabase() = 0;
    // A request from outside to reconnect: counted, and acted on now and then.
    virtual void reconnectRequested() = 0;

    virtual bool queryCustomerService() = 0;
    virtual bool queryCustomerNew() = 0;
    virtual bool queryCustomerOld() = 0;
};

} // namespace kavindo
