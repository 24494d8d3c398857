#include "shell/ShellValidation.h"

#include "validation/CSorvane.h"
#include "validation/CustomerLookup.h"
#include "validation/IdentityConnection.h"
#include "validation/LookupContext.h"
#include "validation/QueryCustomerService.h"

namespace kavindo {

ShellValidation::ShellValidation(IdentityConnection& connection, const CSorvane& sorvane, const Settings& settings,
                                 CardHolder& holder, std::atomic<std::int32_t>& outputAllowed, Beeper& beeper)
    : m_connection(connection)
    , m_sorvane(sorvane)
    , m_settings(settings)
    , m_holder(holder)
    , m_outputAllowed(outputAllowed)
    , m_beeper(beeper)
{
}

bool ShellValidation::databaseConnected() const
{
    return m_connection.DBConnected() != 0;
}

void ShellValidation::connectDatabase()
{
    m_connection.ConnectDatabase();
}

void ShellValidation::reconnectRequested()
{
    m_connection.OnReconnectEvent();
}

bool ShellValidation::queryCustomerService()
{
    return QueryCustomerService(m_sorvane, m_settings, m_holder, m_outputAllowed);
}

bool ShellValidation::queryCustomerNew()
{
    return QueryCustomerNew(LookupContext{m_connection, m_settings, m_outputAllowed, m_beeper}, m_holder);
}

bool ShellValidation::queryCustomerOld()
{
    return QueryCustomerOld(LookupContext{m_connection, m_settings, m_outputAllowed, m_beeper}, m_holder);
}

} // namespace kavindo
