// The main window as the card-event handler sees it: the windows a card is shown in.
#include "gui/MainWindow.h"

#include "gui/InfoWindow.h"
#include "gui/MessageTip.h"

namespace kavindo {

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
    m_info->hideInfo();
}

void MainWindow::showInfoWindow()
{
    m_info->showInfo();
}

void MainWindow::raiseInfoWindow()
{
    m_info->raiseInfo();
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
    m_tip->raiseTip();
}

void MainWindow::hideMessageTip()
{
    m_tip->hideTip();
}

NoticeDisplay& MainWindow::notices()
{
    return *m_tip;
}

} // namespace kavindo
