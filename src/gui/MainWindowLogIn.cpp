// The operator log-in of the main window: at start-up and through the switch-user command.
#include "gui/MainWindow.h"

#include "gui/CheckLoginSettings.h"
#include "gui/LogInDialog.h"
#include "gui/LoginTexts.h"

#include <QSystemTrayIcon>

namespace kavindo {

// With LOGIN set nobody works without an operator: false when the operator
// chose to leave instead, and the program has been shut down.
bool MainWindow::logInAtStartUp()
{
    const Settings& settings = m_controller.settings();
    if (!settings.Login)
        return true;
    CheckLoginSettings(nullptr, m_openSettings);
    LogInDialog dialog(nullptr, m_openSettings);
    if (dialog.exec() != QDialog::Accepted) {
        // The window has not been hidden or shown yet: what the user chose stays.
        m_minMain = settings.MinMain;
        shutdown();
        return false;
    }
    m_operatorCardNo = dialog.cardNo();
    // The operator may have changed the settings through "配置".
    loadSettings();
    return true;
}

// The reader thread is paused while the dialog is up and left as it was.
// Settings saved through the log-in's "配置" are applied once it has closed,
// whether the log-in succeeded or not: they are in the file now.
void MainWindow::switchUser()
{
    CardHolder none; // hold and release concern no card
    m_controller.handleCardEvent(static_cast<int>(CardEvent::CARD_EVT_RELEASE), none, nullptr);
    const bool wasPaused = m_controller.pauseReading();

    bool settingsSaved = false;
    SettingsDialogOpener openSettings;
    if (m_openSettings) {
        openSettings = [this, &settingsSaved] {
            const bool saved = m_openSettings();
            settingsSaved = settingsSaved || saved;
            return saved;
        };
    }
    LogInDialog dialog(this, openSettings);
    const bool done = dialog.exec() == QDialog::Accepted;
    if (done)
        m_operatorCardNo = dialog.cardNo();
    if (settingsSaved)
        applySavedSettings();
    m_tray->setToolTip(QString::fromUtf8(done ? kTipSwitchUserDone.data() : kTipSwitchUserFailed.data()));

    m_controller.resumeReading(wasPaused);
    m_controller.handleCardEvent(static_cast<int>(CardEvent::CARD_EVT_HOLD), none, nullptr);
    m_controller.handleCardEvent(static_cast<int>(CardEvent::CARD_EVT_RELEASE), none, nullptr);
}

} // namespace kavindo
