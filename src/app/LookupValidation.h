#pragma once

#include "core/CardHolder.h"
#include "app/HolderValidation.h"

#include <atomic>
#include <cstdint>

namespace kavindo {

class Beeper;
class WebServiceLibrary;
class IdentityConnection;
struct Settings;

// The validation sources of the main window, the identity database and the web
// service, behind the handler's view of them. Built for each card event, as the
// flag it sets belongs to the reader thread of the moment.
class LookupValidation : public HolderValidation {
public:
    LookupValidation(IdentityConnection& connection, const WebServiceLibrary& sorvane, const Settings& settings,
                    CardHolder& holder, std::atomic<std::int32_t>& outputAllowed, Beeper& beeper);

    bool databaseConnected() const override;
    void connectDatabase() override;
    bool queryCustomerService() override;
    bool queryCustomerNew() override;
    bool queryCustomerOld() override;

private:
    IdentityConnection& m_connection;
    const WebServiceLibrary& m_sorvane;
    const Settings& m_settings;
    CardHolder& m_holder;
    std::atomic<std::int32_t>& m_outputAllowed;
    Beeper& m_beeper;
};

} // namespace kavindo
