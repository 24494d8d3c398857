#include "app/LogInCheck.h"

#include "lookup/DatabaseErrorLog.h"

#include <QSqlError>

#include <mutex>
#include <string>
#include <string.h>
#include <thread>

namespace kavindo {

namespace {

const QString kDeadlineText = QStringLiteral("登录验证超时：职员数据库%1秒内未应答，已放弃该次验证");

} // namespace

struct LogInCheck::Attempt {
    Attempt(std::string_view code, std::string_view typedPassword)
        : staffCode(code)
        , password(typedPassword)
    {
    }
    // The thread may end long after the dialog: the password goes with it.
    ~Attempt() { explicit_bzero(password.data(), password.size()); }
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;

    const std::string staffCode;
    std::string password;
    // Held while the thread logs or hands its result over, so that once
    // abandoned is set under it, the thread writes and posts nothing more.
    std::mutex mutex;
    bool abandoned = false;
};

LogInCheck::LogInCheck(std::chrono::milliseconds deadline)
    : m_deadline(deadline)
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_receiver, [this] { deadlinePassed(); });
}

LogInCheck::~LogInCheck()
{
    cancel();
}

void LogInCheck::start(std::string_view staffCode, std::string_view password, Finished finished)
{
    if (running())
        return;
    m_attempt = std::make_shared<Attempt>(staffCode, password);
    m_finished = std::move(finished);
    m_timer.start(m_deadline);
    std::thread(&LogInCheck::Run, m_attempt, this).detach();
}

void LogInCheck::cancel()
{
    giveUp();
}

// The connection is opened, used and removed on this thread only, as the SQL
// module requires. The check object is only posted to while the attempt is not
// abandoned, and it abandons the attempt before it goes; a post still queued
// then goes with its receiver.
void LogInCheck::Run(std::shared_ptr<Attempt> attempt, LogInCheck* check)
{
    const LoginResult result = CheckLogIn(attempt->staffCode, attempt->password, [&attempt](const QSqlError& error) {
        const std::lock_guard lock(attempt->mutex);
        if (!attempt->abandoned)
            LogComError(error);
    });
    explicit_bzero(attempt->password.data(), attempt->password.size());
    const std::lock_guard lock(attempt->mutex);
    if (attempt->abandoned)
        return;
    QMetaObject::invokeMethod(
        &check->m_receiver, [check, attempt, result] { check->finish(attempt, result); }, Qt::QueuedConnection);
}

void LogInCheck::finish(const std::shared_ptr<Attempt>& attempt, const LoginResult& result)
{
    // A result posted just before the deadline passed belongs to a check given up.
    if (attempt != m_attempt)
        return;
    giveUp();
    Finished finished = std::move(m_finished);
    finished(result);
}

void LogInCheck::deadlinePassed()
{
    if (!giveUp())
        return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_deadline).count();
    const QSqlError error(kDeadlineText.arg(seconds), QString(), QSqlError::ConnectionError);
    LogComError(error);
    Finished finished = std::move(m_finished);
    finished(LoginResult{LoginOutcome::DatabaseFailed, -1, error.text().toStdString()});
}

// Marks the running check abandoned; the check it was, or none.
std::shared_ptr<LogInCheck::Attempt> LogInCheck::giveUp()
{
    m_timer.stop();
    std::shared_ptr<Attempt> attempt = std::move(m_attempt);
    if (attempt) {
        const std::lock_guard lock(attempt->mutex);
        attempt->abandoned = true;
    }
    return attempt;
}

} // namespace kavindo
