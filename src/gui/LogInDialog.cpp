#include "gui/LogInDialog.h"

#include "gui/LoginTexts.h"
#include "gui/Utf8Text.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <string.h>

namespace kavindo {

namespace {

// 172 x 86 dialog units at 1.5 pixels each.
constexpr int kWidth = 258;
constexpr int kHeight = 129;
constexpr int kCodeLimit = 8;
constexpr int kPasswordLimit = 64;

QLineEdit* Edit(QWidget* parent, const char* name, int limit)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(limit);
    return edit;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

void ShowMessage(QWidget* parent, QMessageBox::Icon icon, std::string_view caption, std::string_view text)
{
    QMessageBox box(icon, Utf8Text(caption), Utf8Text(text), QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

LogInDialog::LogInDialog(QWidget* parent, SettingsDialogOpener openSettings)
    : QDialog(parent)
    , m_openSettings(std::move(openSettings))
    , m_code(Edit(this, "staffCode", kCodeLimit))
    , m_password(Edit(this, "password", kPasswordLimit))
    , m_login(Button(this, "login", "登录(&L)"))
    , m_configure(Button(this, "configure", "配置"))
    , m_checking(new QLabel(Utf8Text(kLoginCheckingText), this))
{
    setWindowTitle(Utf8Text(kLoginCaption));
    setObjectName(QStringLiteral("LogInDialog"));
    m_password->setEchoMode(QLineEdit::Password);

    auto* codeLabel = new QLabel(QStringLiteral("职员代码(&C):"), this);
    codeLabel->setBuddy(m_code);
    auto* passwordLabel = new QLabel(QStringLiteral("密码(&P):"), this);
    passwordLabel->setBuddy(m_password);
    m_login->setDefault(true);
    QPushButton* exit = Button(this, "exit", "退出(&A)");
    m_configure->hide();
    m_checking->setObjectName(QStringLiteral("checking"));
    m_checking->hide();

    auto* fields = new QGridLayout;
    fields->addWidget(codeLabel, 0, 0);
    fields->addWidget(m_code, 0, 1);
    fields->addWidget(passwordLabel, 1, 0);
    fields->addWidget(m_password, 1, 1);
    fields->addWidget(m_checking, 2, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_login);
    buttons->addWidget(exit);
    buttons->addWidget(m_configure);
    buttons->addStretch();
    auto* layout = new QGridLayout(this);
    layout->addLayout(fields, 0, 0);
    layout->addLayout(buttons, 0, 1);
    setMinimumSize(kWidth, kHeight);

    connect(m_login, &QPushButton::clicked, this, &LogInDialog::accept);
    connect(exit, &QPushButton::clicked, this, &LogInDialog::reject);
    connect(m_configure, &QPushButton::clicked, this, &LogInDialog::openSettings);
}

void LogInDialog::accept()
{
    if (m_check.running())
        return;
    if (m_code->text().isEmpty() || m_password->text().isEmpty()) {
        ShowMessage(this, QMessageBox::Warning, kLoginEmptyCaption, kLoginEmptyText);
        return;
    }
    std::string password = m_password->text().toStdString();
    m_password->clear();
    showChecking(true);
    m_check.start(m_code->text().toStdString(), password, [this](const LoginResult& result) { checked(result); });
    explicit_bzero(password.data(), password.size());
}

void LogInDialog::done(int result)
{
    m_check.cancel();
    showChecking(false);
    QDialog::done(result);
}

void LogInDialog::checked(const LoginResult& result)
{
    showChecking(false);
    if (result.outcome == LoginOutcome::LoggedIn) {
        m_cardNo = result.cardNo;
        m_loggedIn = true;
        QDialog::accept();
        return;
    }
    if (result.outcome == LoginOutcome::DatabaseFailed)
        ShowMessage(this, QMessageBox::NoIcon, {}, kLoginDatabaseFailedText);
    ShowMessage(this, QMessageBox::Critical, kLoginFailedCaption, kLoginFailedText);
    // Without a settings dialog to open, the button would do nothing.
    if (m_openSettings)
        m_configure->show();
    m_password->setFocus();
}

// "退出(&A)" stays enabled: the operator can always leave.
void LogInDialog::showChecking(bool checking)
{
    for (QWidget* widget : {static_cast<QWidget*>(m_code), static_cast<QWidget*>(m_password),
                            static_cast<QWidget*>(m_login), static_cast<QWidget*>(m_configure)})
        widget->setEnabled(!checking);
    m_checking->setVisible(checking);
    if (checking)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void LogInDialog::openSettings()
{
    if (m_openSettings)
        m_openSettings();
}

} // namespace kavindo
