// The main window as the card-event handler sees it: the windows it shows and the reader thread it releases.
#include "shell/CscanDlg.h"

#include "infowindow/CDlgMsgTip.h"
#include "infowindow/CSysTip.h"
#include "platform/x11/X11ForegroundGuard.h"
#include "shell/CardEventHandler.h"
#include "shell/ShellValidation.h"
#include "validation/CSorvane.h"
#include "validation/IdentityConnection.h"

namespace kavindo {

void CscanDlg::onCardEvent(int code, const std::string* notice)
{
    ShellValidation validation(*m_connection, *m_sorvane, m_settings, CurrentHolder,
                               m_reader.params().OutputAllowed, *m_beeper);
    CardEventHandler(m_settings, CurrentHolder, m_reader.params().OutputAllowed, *this, validation)
        .handle(code, notice);
}

void CscanDlg::keepFocusAway()
{
    m_guard->keepFocusAway();
}

void CscanDlg::placeInfoWindow()
{
    m_info->place();
}

void CscanDlg::fillInfoWindow()
{
    m_info->fill();
}

void CscanDlg::hideInfoWindow()
{
    m_info->hide();
}

void CscanDlg::showInfoWindow()
{
    m_info->showInfo();
}

void CscanDlg::raiseInfoWindow()
{
    m_info->raise();
    m_info->update();
}

void CscanDlg::restartHideTimer(int milliseconds)
{
    m_hideInfoTimer.start(milliseconds);
}

void CscanDlg::placeMessageTip()
{
    m_tip->place();
}

void CscanDlg::showMessageTip(std::string_view text)
{
    m_tip->showTip(text);
}

void CscanDlg::raiseMessageTip()
{
    m_tip->raise();
}

void CscanDlg::hideMessageTip()
{
    m_tip->hideTip();
}

void CscanDlg::setHold(bool hold)
{
    ManualResetEvent& event = *m_reader.params().HoldEvent;
    if (hold)
        event.set();
    else
        event.reset();
}

void CscanDlg::setHandled()
{
    m_reader.params().HandledEvent->set();
}

} // namespace kavindo
