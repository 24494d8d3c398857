#pragma once

#include "shell/CardHolder.h"
#include "shell/HolderValidation.h"

#include <atomic>
#include <cstdint>

namespace kavindo {

class Beeper;
class CSorvane;
class IdentityConnection;
struct Settings;

// The validation sources of the main window, the identity database and the web
// service, behind the handler's view of them. Built for each card event, as the
// flag it sets belongs to the reader thread of the moment.
class ShellValidation : public HolderValidation {
public:
    ShellValidation(IdentityConnection& connection, const CSorvane& sorvane, const Settings& settings,
                    CardHolder& holder, std::atomic<std::int32_t>& outputAllowed, Beeper& beeper);

    bool databaseConnected() const override;
    void connectDatabase() override;
    void reconnectRequested() override;
    bool queryCustomerService() override;
    bool queryCustomerNew() override;
    bool queryCustomerOld() override;

private:
    IdentityConnection& m_connection;
    const CSorvane& m_sorvane;
    const Settings& m_settings;
    CardHolder& m_holder;
    std::atomic<std::int32_t>& m_outputAllowed;
    Beeper& m_beeper;
};

} // namespace kavindo
