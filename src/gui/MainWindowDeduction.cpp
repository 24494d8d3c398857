// Automatic deduction in the main window: the deduction dialog, the monitor library and the command that switches it.
#include "gui/MainWindow.h"

#include "gui/DeductionDialog.h"
#include "app/MonitorLibrary.h"
#include "platform/Beeper.h"
#include "app/UiCardEventSink.h"

#include <QAction>
#include <QMessageBox>

namespace kavindo {

// Hidden until the charging-software monitor reports a bound button; it holds
// and releases the reader thread through this window's card events.
void MainWindow::createDeductionDialog()
{
    m_dialogEvents = std::make_unique<UiCardEventSink>(
        this, [this](int code, CardHolder& holder, const std::string* notice) { onCardEvent(code, holder, notice); });
    m_hookDialog = new DeductionDialog(*m_dialogEvents, *m_connection, m_settings, m_bindings,
                                       m_reader.params().ReaderOpened, this);
}

// A missing monitor library is no reason to stop: the program runs without
// automatic deduction.
void MainWindow::bindMonitor()
{
    m_monitor = std::make_unique<MonitorLibrary>();
    if (!m_monitor->loaded()) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Kavindo"),
                        QString::fromUtf8(kMessageTarvikLoadFailed.data()), QMessageBox::Ok);
        box.exec();
    }
}

// The library copies what it is given: it sees the bindings as they were at
// the last settings load, never half of a reload.
void MainWindow::passBindingsToMonitor()
{
    if (!m_settings.UseHook)
        return;
    m_monitor->SetTarget(m_bindings);
    m_monitor->SetLocators(m_locators);
}

void MainWindow::toggleAutoDeduct()
{
    setAutoDeduct(!m_deductRunning);
}

void MainWindow::setAutoDeduct(bool on)
{
    if (on && !m_deductRunning && m_monitor->StartHook(m_hookDialog) != 0) {
        m_deductRunning = true;
        m_beeper->beep(kToggleBeepHz, kToggleBeepMs);
        m_monitor->ContinueHook();
        m_hookDialog->AutoDeductOn = 1;
    } else if (!on) {
        m_monitor->PauseHook();
        m_hookDialog->AutoDeductOn = 0;
        m_deductRunning = false;
        m_beeper->beep(kToggleBeepHz, kToggleBeepMs);
    }
    m_autoDeductAction->setChecked(m_deductRunning);
}

void MainWindow::stopMonitor()
{
    if (m_settings.UseHook)
        m_monitor->StopHook();
}

} // namespace kavindo
