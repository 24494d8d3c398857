#include "app/CardLookup.h"

#include "app/HolderValidation.h"
#include "core/IdentifierFormat.h"
#include "core/Settings.h"
#include "lookup/CustomerLookup.h"

namespace kavindo {

CardLookup::CardLookup(const Settings& settings, CardHolder& holder, std::atomic<std::int32_t>& outputAllowed)
    : m_settings(settings)
    , m_holder(holder)
    , m_outputAllowed(outputAllowed)
{
}

void CardLookup::run(HolderValidation& validation)
{
    if (m_settings.DBConfirm & (kDBConfirmWebService | kDBConfirmDatabase)) {
        // A failed lookup may still let the identifier through when the site
        // asked for it and the source is out of reach: the web service fails
        // only without an answer, the database also for a holder not found.
        const bool webService = (m_settings.DBConfirm & kDBConfirmWebService) != 0;
        if (!runLookup(validation) && m_settings.InputOnDBFail && (webService || !validation.databaseConnected()))
            m_outputAllowed = 1;
    } else {
        m_outputAllowed = m_holder.State == HolderStatus::Normal ? 1 : 0;
    }
    chooseIdentifier();
}

void CardLookup::deadlinePassed()
{
    m_holder.DeptName = kDeptNotConnected;
    m_outputAllowed = m_settings.InputOnDBFail ? 1 : 0;
    chooseIdentifier();
}

bool CardLookup::runLookup(HolderValidation& validation)
{
    if ((m_settings.DBConfirm & kDBConfirmDatabase) && !validation.databaseConnected())
        validation.connectDatabase();
    if (m_settings.DBConfirm & kDBConfirmWebService)
        return validation.queryCustomerService();
    return (m_settings.DBConfirm & kDBConfirmNewFormat) ? validation.queryCustomerNew()
                                                      : validation.queryCustomerOld();
}

// Chosen again from the holder as the lookup completed it.
void CardLookup::chooseIdentifier()
{
    m_holder.Identifier = FormatIdentifier(m_settings.IDType, m_settings.RvsSn, m_holder);
}

} // namespace kavindo
