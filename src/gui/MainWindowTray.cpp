// The tray side of the main window: what the icon says about the services the
// workstation depends on, and the ways back to a window the operator cannot
// see.
#include "gui/MainWindow.h"

#include "core/Log.h"
#include "gui/DeductionDialog.h"
#include "gui/MainBitmap.h"

#include <QSystemTrayIcon>

namespace kavindo {

namespace {

constexpr int kIconSize = 64;
constexpr std::string_view kLogTrayGone = "系统托盘已消失，显示主窗口";

} // namespace

// Reports come from the reader thread and the lookups: the icon follows on
// the window's thread.
void MainWindow::watchServiceState()
{
    m_controller.status().setListener(
        [this] { QMetaObject::invokeMethod(this, &MainWindow::showServiceState, Qt::QueuedConnection); });
    showServiceState();
}

void MainWindow::showServiceState()
{
    const std::string down = m_controller.status().downText();
    const std::string waiting = m_controller.status().waitingText();
    QString tip = QStringLiteral("Kavindo");
    if (!down.empty())
        tip += QLatin1Char('\n') + QString::fromStdString(down);
    if (!waiting.empty())
        tip += QLatin1Char('\n') + QString::fromStdString(waiting);
    if (m_hookDialog)
        m_hookDialog->showWaitingRecords(QString::fromStdString(waiting));
    m_tray->setIcon(QIcon(down.empty() ? MainBitmap(kIconSize) : FaultBitmap(kIconSize)));
    m_tray->setToolTip(tip);
    setToolTip(tip);
    update();
}

// Hidden in a tray that went away, the program could not be reached at all:
// the window comes back, and goes into the tray again once a host appears.
void MainWindow::checkTrayHost()
{
    if (!m_minMain || QSystemTrayIcon::isSystemTrayAvailable())
        return;
    WriteLog(kLogTrayGone, kLogServiceState);
    showFromTray();
    m_trayRetry.start();
}

void MainWindow::showWindow()
{
    m_trayRetry.stop();
    if (m_minMain)
        showFromTray();
    else
        show();
    raise();
}

} // namespace kavindo
