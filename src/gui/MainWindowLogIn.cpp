// The operator log-in of the main window: at start-up and through the switch-user command.
#include "gui/MainWindow.h"

#include "gui/CheckLoginSettings.h"
#include "gui/LogInDialog.h"
#include "gui/LoginTexts.h"

#include <QSystemTrayIcon>

#include <chrono>

namespace kavindo {

// With LOGIN set nobody works without an operator: false when the operator
// chose to leave instead, and the program has been shut down.
bool MainWindow::logInAtStartUp()
{
    if (!m_settings.Login)
        return true;
    CheckLoginSettings(nullptr, m_openSettings);
    LogInDialog dialog(nullptr, m_openSettings);
    if (dialog.exec() != QDialog::Accepted) {
        // The window has not been hidden or shown yet: what the user chose stays.
        m_minMain = m_settings.MinMain;
        shutdown();
        return false;
    }
    m_operatorCardNo = dialog.cardNo();
    // The operator may have changed the settings through "配置".
    loadSettings();
    return true;
}

// The reader thread is paused while the dialog is up and left as it was.
void MainWindow::switchUser()
{
    CardHolder none; // hold and release concern no card
    onCardEvent(static_cast<int>(CardEvent::CARD_EVT_RELEASE), none, nullptr);
    ManualResetEvent& pause = *m_reader.params().PauseEvent;
    const bool wasPaused = pause.wait(std::chrono::milliseconds(10));
    if (m_reader.running() && !wasPaused)
        pause.set();

    LogInDialog dialog(this, m_openSettings);
    const bool done = dialog.exec() == QDialog::Accepted;
    if (done)
        m_operatorCardNo = dialog.cardNo();
    m_tray->setToolTip(QString::fromUtf8(done ? kTipSwitchUserDone.data() : kTipSwitchUserFailed.data()));

    if (m_reader.running()) {
        if (wasPaused)
            pause.set();
        else
            pause.reset();
    }
    onCardEvent(static_cast<int>(CardEvent::CARD_EVT_HOLD), none, nullptr);
    onCardEvent(static_cast<int>(CardEvent::CARD_EVT_RELEASE), none, nullptr);
}

} // namespace kavindo
