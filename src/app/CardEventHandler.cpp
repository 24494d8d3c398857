#include "app/CardEventHandler.h"

#include "core/Settings.h"
#include "core/CardEventSink.h"
#include "app/CardEventControl.h"
#include "app/CardEventView.h"
#include "app/HolderValidation.h"
#include "core/IdentifierFormat.h"

namespace kavindo {

namespace {

constexpr int Code(CardEvent event)
{
    return static_cast<int>(event);
}

constexpr std::int32_t kSourceWebService = 1;
constexpr std::int32_t kSourceDatabase = 2;
constexpr std::int32_t kNewRecordFormat = 4;
constexpr std::string_view kUpdateBarcode = "请到一卡通中心更新条码 !";

} // namespace

CardEventHandler::CardEventHandler(const Settings& settings, CardHolder& holder,
                                   std::atomic<std::int32_t>& outputAllowed, CardEventView& view,
                                   CardEventControl& control, HolderValidation& validation)
    : m_settings(settings)
    , m_holder(holder)
    , m_outputAllowed(outputAllowed)
    , m_view(view)
    , m_control(control)
    , m_validation(validation)
{
}

void CardEventHandler::handle(int code, const std::string* notice)
{
    m_control.keepFocusAway();
    m_view.placeInfoWindow();
    m_view.placeMessageTip();
    switch (code) {
    case Code(CardEvent::CARD_EVT_READ):
        handleNewCard();
        break;
    case Code(CardEvent::CARD_EVT_SAME):
        showInfoWindowIfWanted();
        break;
    case Code(CardEvent::CARD_EVT_NOTICE):
        m_view.showMessageTip(notice ? std::string_view(*notice) : StatusText(m_holder.State));
        return;
    case Code(CardEvent::CARD_EVT_RECONNECT):
        m_validation.reconnectRequested();
        return;
    case Code(CardEvent::CARD_EVT_HOLD):
        m_control.setHold(true);
        break;
    case Code(CardEvent::CARD_EVT_RELEASE):
        m_control.setHold(false);
        break;
    case Code(CardEvent::CARD_EVT_BARCODE):
        m_view.raiseMessageTip();
        m_view.showMessageTip(kUpdateBarcode);
        return;
    default:
        break;
    }
    commonEnd();
}

void CardEventHandler::handleNewCard()
{
    if (m_settings.DBConfirm & (kSourceWebService | kSourceDatabase)) {
        // A failed lookup may still let the identifier through when the site
        // asked for it and the database is out of reach.
        if (!runLookup() && m_settings.InputOnDBFail && !m_validation.databaseConnected())
            m_outputAllowed = 1;
    } else {
        m_outputAllowed = m_holder.State == HolderStatus::Normal ? 1 : 0;
    }
    chooseIdentifier();
    m_view.fillInfoWindow(m_holder);
    m_view.hideInfoWindow();
    showInfoWindowIfWanted();
}

void CardEventHandler::showInfoWindowIfWanted()
{
    if (m_settings.Show)
        m_view.showInfoWindow();
}

bool CardEventHandler::runLookup()
{
    if ((m_settings.DBConfirm & kSourceDatabase) && !m_validation.databaseConnected())
        m_validation.connectDatabase();
    if (m_settings.DBConfirm & kSourceWebService)
        return m_validation.queryCustomerService();
    return (m_settings.DBConfirm & kNewRecordFormat) ? m_validation.queryCustomerNew()
                                                      : m_validation.queryCustomerOld();
}

// Chosen again from the holder as the lookup completed it.
void CardEventHandler::chooseIdentifier()
{
    m_holder.Identifier = FormatIdentifier(m_settings.IDType, m_settings.RvsSn, m_holder);
}

void CardEventHandler::commonEnd()
{
    m_view.raiseInfoWindow();
    m_view.restartHideTimer(kHideAfterMs);
    m_control.setHandled();
}

} // namespace kavindo
