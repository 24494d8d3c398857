#include "gui/LogInDialog.h"

#include "lookup/CheckLogIn.h"
#include "gui/LoginTexts.h"

#include <QApplication>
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

QString Text(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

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
    QMessageBox box(icon, Text(caption), Text(text), QMessageBox::Ok, parent);
    box.exec();
}

// Keeps the wait cursor up while a check blocks the window: opening a
// connection may take the whole login time-out.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

LogInDialog::LogInDialog(QWidget* parent, SettingsDialogOpener openSettings)
    : QDialog(parent)
    , m_openSettings(std::move(openSettings))
    , m_code(Edit(this, "staffCode", kCodeLimit))
    , m_password(Edit(this, "password", kPasswordLimit))
    , m_configure(Button(this, "configure", "配置"))
{
    setWindowTitle(Text(kLoginCaption));
    setObjectName(QStringLiteral("LogInDialog"));
    m_password->setEchoMode(QLineEdit::Password);

    auto* codeLabel = new QLabel(QStringLiteral("职员代码(&C):"), this);
    codeLabel->setBuddy(m_code);
    auto* passwordLabel = new QLabel(QStringLiteral("密码(&P):"), this);
    passwordLabel->setBuddy(m_password);
    QPushButton* login = Button(this, "login", "登录(&L)");
    login->setDefault(true);
    QPushButton* exit = Button(this, "exit", "退出(&A)");
    m_configure->hide();

    auto* fields = new QGridLayout;
    fields->addWidget(codeLabel, 0, 0);
    fields->addWidget(m_code, 0, 1);
    fields->addWidget(passwordLabel, 1, 0);
    fields->addWidget(m_password, 1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(login);
    buttons->addWidget(exit);
    buttons->addWidget(m_configure);
    buttons->addStretch();
    auto* layout = new QGridLayout(this);
    layout->addLayout(fields, 0, 0);
    layout->addLayout(buttons, 0, 1);
    setMinimumSize(kWidth, kHeight);

    connect(login, &QPushButton::clicked, this, &LogInDialog::accept);
    connect(exit, &QPushButton::clicked, this, &LogInDialog::reject);
    connect(m_configure, &QPushButton::clicked, this, &LogInDialog::openSettings);
}

void LogInDialog::accept()
{
    if (m_code->text().isEmpty() || m_password->text().isEmpty()) {
        ShowMessage(this, QMessageBox::Warning, kLoginEmptyCaption, kLoginEmptyText);
        return;
    }
    m_loggedIn = CheckLogIn();
    if (m_loggedIn) {
        QDialog::accept();
        return;
    }
    ShowMessage(this, QMessageBox::Critical, kLoginFailedCaption, kLoginFailedText);
    // Without a settings dialog to open, the button would do nothing.
    if (m_openSettings)
        m_configure->show();
}

bool LogInDialog::CheckLogIn()
{
    std::string password = m_password->text().toStdString();
    m_password->clear();
    LoginResult result;
    {
        const WaitCursor wait;
        result = kavindo::CheckLogIn(m_code->text().toStdString(), password);
    }
    explicit_bzero(password.data(), password.size());
    if (result.outcome == LoginOutcome::DatabaseFailed)
        ShowMessage(this, QMessageBox::NoIcon, {}, kLoginDatabaseFailedText);
    if (result.outcome != LoginOutcome::LoggedIn)
        return false;
    m_cardNo = result.cardNo;
    return true;
}

void LogInDialog::openSettings()
{
    if (m_openSettings)
        m_openSettings();
}

} // namespace kavindo
