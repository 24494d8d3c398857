// The main window as the card-event handler sees it: the windows it shows and the reader thread it releases.
#include "gui/MainWindow.h"

#include "gui/MessageTip.h"
#include "gui/InfoWindow.h"
#include "platform/x11/X11ForegroundGuard.h"
#include "app/CardEventHandler.h"
#include "app/LookupValidation.h"
#include "lookup/WebServiceLibrary.h"
#include "lookup/IdentityConnection.h"

namespace kavindo {

void MainWindow::onCardEvent(int code, CardHolder& holder, const std::string* notice)
{
    LookupValidation validation(*m_connection, *m_sorvane, m_settings, holder, m_reader.params().OutputAllowed,
                                *m_beeper);
    CardEventHandler(m_settings, holder, m_reader.params().OutputAllowed, *this, validation).handle(code, notice);
}

void MainWindow::keepFocusAway()
{
    m_guard->keepFocusAway();
}

void MainWindow::placeInfoWindow()
{
    m_info->place();
}

void MainWindow::fillInfoWindow(const CardHolder& holder)
{
    m_info->fill(holder);
}

void MainWindow::hideInfoWindow()
{
    m_info->hide();
}

void MainWindow::showInfoWindow()
{
    m_info->showInfo();
}

void MainWindow::raiseInfoWindow()
{
    m_info->raise();
    m_info->update();
}

void MainWindow::restartHideTimer(int milliseconds)
{
    m_hideInfoTimer.start(milliseconds);
}

void MainWindow::placeMessageTip()
{
    m_tip->place();
}

void MainWindow::showMessageTip(std::string_view text)
{
    m_tip->showTip(text);
}

void MainWindow::raiseMessageTip()
{
    m_tip->raise();
}

void MainWindow::hideMessageTip()
{
    m_tip->hideTip();
}

void MainWindow::setHold(bool hold)
{
    ManualResetEvent& event = *m_reader.params().HoldEvent;
    if (hold)
        event.set();
    else
        event.reset();
}

void MainWindow::setHandled()
{
    m_reader.params().HandledEvent->set();
}

} // namespace kavindo
