#include "app/LookupValidation.h"

#include "lookup/WebServiceLibrary.h"
#include "lookup/CustomerLookup.h"
#include "lookup/IdentityConnection.h"
#include "lookup/LookupContext.h"
#include "lookup/QueryCustomerService.h"

namespace kavindo {

LookupValidation::LookupValidation(IdentityConnection& connection, const WebServiceLibrary& sorvane, const Settings& settings,
                                 CardHolder& holder, std::atomic<std::int32_t>& outputAllowed, Beeper& beeper)
    : m_connection(connection)
    , m_sorvane(sorvane)
    , m_settings(settings)
    , m_holder(holder)
    , m_outputAllowed(outputAllowed)
    , m_beeper(beeper)
{
}

bool LookupValidation::databaseConnected() const
{
    return m_connection.DBConnected();
}

void LookupValidation::connectDatabase()
{
    m_connection.ConnectDatabase();
}

bool LookupValidation::queryCustomerService()
{
    return QueryCustomerService(m_sorvane, m_settings, m_holder, m_outputAllowed);
}

bool LookupValidation::queryCustomerNew()
{
    return QueryCustomerNew(LookupContext{m_connection, m_settings, m_outputAllowed, m_beeper}, m_holder);
}

bool LookupValidation::queryCustomerOld()
{
    return QueryCustomerOld(LookupContext{m_connection, m_settings, m_outputAllowed, m_beeper}, m_holder);
}

} // namespace kavindo
