#include "app/CardEventHandler.h"

#include "core/Settings.h"
#include "core/CardEventSink.h"
#include "app/CardEventControl.h"
#include "app/CardEventView.h"

namespace kavindo {

namespace {

constexpr int Code(CardEvent event)
{
    return static_cast<int>(event);
}

constexpr std::string_view kUpdateBarcode = "请到一卡通中心更新条码 !";

} // namespace

CardEventHandler::CardEventHandler(const Settings& settings, const CardHolder& holder, CardEventView& view,
                                   CardEventControl& control)
    : m_settings(settings)
    , m_holder(holder)
    , m_view(view)
    , m_control(control)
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
        m_control.reconnectDatabase();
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
    m_view.fillInfoWindow(m_holder);
    m_view.hideInfoWindow();
    showInfoWindowIfWanted();
}

void CardEventHandler::showInfoWindowIfWanted()
{
    if (m_settings.Show)
        m_view.showInfoWindow();
}

void CardEventHandler::commonEnd()
{
    m_view.raiseInfoWindow();
    m_view.restartHideTimer(kHideAfterMs);
    m_control.setHandled();
}

} // namespace kavindo
