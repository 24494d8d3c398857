#include "platform/portal/RemoteDesktopSession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <utility>

namespace kavindo {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");

constexpr uint kKeyboard = 1;
constexpr uint kPersistUntilRevoked = 2;
constexpr uint kUserCancelled = 1;
// The portal remembers approvals (restore tokens) from this interface version on.
constexpr uint kVersionWithRestore = 2;
// A key press is one short call; a portal that takes longer is not answering.
constexpr int kKeyTimeoutMs = 2000;
constexpr int kCloseTimeoutMs = 2000;

std::string Text(const QString& text)
{
    return text.toStdString();
}

} // namespace

RemoteDesktopSession::RemoteDesktopSession(RestoreTokenFile tokenFile,
                                           std::function<void(const std::string&)> notice)
    : m_tokenFile(std::move(tokenFile))
    , m_notice(std::move(notice))
{
}

std::string RemoteDesktopSession::failure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

void RemoteDesktopSession::start()
{
    State idle = State::Idle;
    if (m_state.compare_exchange_strong(idle, State::Starting))
        checkPortal();
}

// The portal has the RemoteDesktop interface only when a backend of the
// desktop offers it, and says which devices that backend can drive.
void RemoteDesktopSession::checkPortal()
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("GetAll"));
    message << kRemoteDesktop;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *call;
        if (reply.isError()) {
            fail(State::Unavailable, "桌面门户不提供远程桌面接口(" + Text(reply.error().message()) + ")");
            return;
        }
        const QVariantMap properties = reply.value();
        if (!(properties.value(QStringLiteral("AvailableDeviceTypes")).toUInt() & kKeyboard)) {
            fail(State::Unavailable, "桌面门户的远程桌面不提供键盘");
            return;
        }
        m_portalVersion = properties.value(QStringLiteral("version")).toUInt();
        // A session the desktop closed may still hold its name for a moment.
        request(Step::CreateSession, QStringLiteral("CreateSession"), {},
                {{QStringLiteral("session_handle_token"), QStringLiteral("kavindo%1").arg(m_requests + 1)}});
    });
}

// A portal request answers with the Response signal of a Request object whose
// path follows from our bus name and the token we choose, so we listen there
// before asking, and the answer cannot slip past.
void RemoteDesktopSession::request(Step step, const QString& method, QList<QVariant> arguments, QVariantMap options)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString token = QStringLiteral("kavindo%1").arg(++m_requests);
    const QString sender = bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    m_requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    m_step = step;
    bus.connect(kService, m_requestPath, kRequest, QStringLiteral("Response"), this,
                SLOT(onResponse(uint, QVariantMap)));
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kRemoteDesktop, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, step](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (call->isError() && m_step == step) {
            QDBusConnection::sessionBus().disconnect(kService, m_requestPath, kRequest, QStringLiteral("Response"),
                                                     this, SLOT(onResponse(uint, QVariantMap)));
            m_step = Step::None;
            fail(State::Unavailable, "桌面门户拒绝了远程桌面请求(" + Text(call->error().message()) + ")");
        }
    });
}

void RemoteDesktopSession::onResponse(uint response, const QVariantMap& results)
{
    QDBusConnection::sessionBus().disconnect(kService, m_requestPath, kRequest, QStringLiteral("Response"), this,
                                             SLOT(onResponse(uint, QVariantMap)));
    const Step step = std::exchange(m_step, Step::None);
    if (response != 0) {
        if (step == Step::Start && response == kUserCancelled)
            fail(State::Refused, "用户没有允许本程序通过桌面门户输入键盘");
        else
            fail(State::Unavailable, "桌面门户没有建立远程桌面会话");
        return;
    }
    switch (step) {
    case Step::CreateSession: {
        std::lock_guard lock(m_mutex);
        m_sessionHandle = results.value(QStringLiteral("session_handle")).toString();
    }
        listenForClose(m_sessionHandle);
        selectDevices();
        break;
    case Step::SelectDevices:
        startSession();
        break;
    case Step::Start: {
        if (!(results.value(QStringLiteral("devices")).toUInt() & kKeyboard)) {
            fail(State::Refused, "用户没有允许本程序使用键盘");
            return;
        }
        // Every start hands out the token for the next one.
        const QString token = results.value(QStringLiteral("restore_token")).toString();
        if (!token.isEmpty())
            m_tokenFile.write(Text(token));
        m_state = State::Ready;
        break;
    }
    case Step::None:
        break;
    }
}

void RemoteDesktopSession::selectDevices()
{
    QVariantMap options{{QStringLiteral("types"), QVariant::fromValue(kKeyboard)}};
    if (m_portalVersion >= kVersionWithRestore) {
        options.insert(QStringLiteral("persist_mode"), QVariant::fromValue(kPersistUntilRevoked));
        const std::string token = m_tokenFile.read();
        if (!token.empty())
            options.insert(QStringLiteral("restore_token"), QString::fromStdString(token));
    }
    QString handle;
    {
        std::lock_guard lock(m_mutex);
        handle = m_sessionHandle;
    }
    request(Step::SelectDevices, QStringLiteral("SelectDevices"), {QVariant::fromValue(QDBusObjectPath(handle))},
            options);
}

// The desktop asks the user here, unless it restores an approval.
void RemoteDesktopSession::startSession()
{
    QString handle;
    {
        std::lock_guard lock(m_mutex);
        handle = m_sessionHandle;
    }
    request(Step::Start, QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(handle)), QString()}, {});
}

bool RemoteDesktopSession::sendKeysym(std::uint32_t keysym, bool down)
{
    QString handle;
    {
        std::lock_guard lock(m_mutex);
        handle = m_sessionHandle;
    }
    if (m_state != State::Ready || handle.isEmpty())
        return false;
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kRemoteDesktop, QStringLiteral("NotifyKeyboardKeysym"));
    message << QVariant::fromValue(QDBusObjectPath(handle)) << QVariantMap() << static_cast<int>(keysym)
            << static_cast<uint>(down ? 1 : 0);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, kKeyTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void RemoteDesktopSession::close()
{
    QString handle;
    {
        std::lock_guard lock(m_mutex);
        handle = std::exchange(m_sessionHandle, QString());
    }
    if (handle.isEmpty())
        return;
    listenForClose({});
    if (m_state == State::Ready || m_state == State::Starting)
        m_state = State::Idle;
    QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(kService, handle, kSession, QStringLiteral("Close")), QDBus::Block,
        kCloseTimeoutMs);
}

// The desktop ended the session (the user stopped it from the desktop's own
// controls): the next identifier starts a new one.
void RemoteDesktopSession::onClosed()
{
    {
        std::lock_guard lock(m_mutex);
        m_sessionHandle.clear();
    }
    listenForClose({});
    if (m_state == State::Ready)
        m_state = State::Idle;
}

void RemoteDesktopSession::listenForClose(const QString& handle)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!m_closePath.isEmpty())
        bus.disconnect(kService, m_closePath, kSession, QStringLiteral("Closed"), this, SLOT(onClosed()));
    m_closePath = handle;
    if (!m_closePath.isEmpty())
        bus.connect(kService, m_closePath, kSession, QStringLiteral("Closed"), this, SLOT(onClosed()));
}

void RemoteDesktopSession::fail(State state, const std::string& reason)
{
    {
        std::lock_guard lock(m_mutex);
        m_failure = reason;
    }
    close();
    m_state = state;
    if (m_notice)
        m_notice(reason);
}

} // namespace kavindo
