#pragma once

#include "app/LogInCheck.h"
#include "gui/SettingsDialogOpener.h"

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavindo {

// The operator's log-in against the staff table: staff code and password, then
// "登录(&L)" checks them (LogInCheck, off the window's thread) and closes with
// Accepted only when the operator is found. While the check runs the dialog
// keeps answering: it says "正在验证…" under a busy cursor, with the edits,
// "登录(&L)" and "配置" disabled. After a failed check the button "配置"
// appears, which opens the settings dialog so that wrong connection settings
// can be mended on the spot; the next attempt reads the settings file anew.
// "退出(&A)", Esc and the close box leave with Rejected at any time, a running
// check then being given up.
//
// The typed password is never shown and not kept: its edit is emptied after
// every attempt.
class LogInDialog : public QDialog {
    Q_OBJECT
public:
    explicit LogInDialog(QWidget* parent, SettingsDialogOpener openSettings = {});

    // After the dialog has closed.
    bool loggedIn() const { return m_loggedIn; }
    // The operator's card number (EMPCARDNO); -1 until a check succeeds.
    std::int32_t cardNo() const { return m_cardNo; }

    // Starts the log-in attempt, for the default button and Enter alike.
    void accept() override;
    // Every way of closing the dialog: gives up a running check.
    void done(int result) override;

private:
    void checked(const LoginResult& result);
    void showChecking(bool checking);
    void openSettings();

    SettingsDialogOpener m_openSettings;
    QLineEdit* m_code;
    QLineEdit* m_password;
    QPushButton* m_login;
    QPushButton* m_configure;
    QLabel* m_checking;
    LogInCheck m_check;
    std::int32_t m_cardNo = -1;
    bool m_loggedIn = false;
};

} // namespace kavindo
