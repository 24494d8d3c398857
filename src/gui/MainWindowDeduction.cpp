// Automatic deduction in the main window: the deduction dialog, the monitor library and the command that switches it.
#include "gui/MainWindow.h"

#include "gui/DeductionDialog.h"

#include <QAction>

namespace kavindo {

// Hidden until the charging-software monitor reports a bound button; it holds
// and releases the reader thread through the controller's card events. Made
// when automatic deduction is first switched on, not at start-up: its edit
// fields would load the fonts before the tray icon shows, and settings
// without automatic deduction never show it.
DeductionDialog* MainWindow::deductionDialog()
{
    if (m_hookDialog)
        return m_hookDialog;
    m_hookDialog = new DeductionDialog(m_controller.dialogEvents(), m_controller.journal(), m_controller.records(),
                                       m_controller.settings(), m_controller.bindings(),
                                       m_controller.readerOpened(), this);
    m_hookDialog->showWaitingRecords(QString::fromStdString(m_controller.status().waitingText()));
    return m_hookDialog;
}

void MainWindow::toggleAutoDeduct()
{
    setAutoDeduct(!m_controller.autoDeductOn());
}

void MainWindow::setAutoDeduct(bool on)
{
    const bool running = m_controller.setAutoDeduct(on, on ? deductionDialog() : m_hookDialog);
    if (m_hookDialog)
        m_hookDialog->AutoDeductOn = running;
    m_autoDeductAction->setChecked(running);
}

} // namespace kavindo
