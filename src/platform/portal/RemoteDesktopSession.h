#pragma once

#include "platform/portal/RestoreTokenFile.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace kavindo {

// One remote desktop session of the desktop portal, keyboard only, held until
// the program ends. Starting it takes three requests whose answers come as
// signals, and the last one waits for the user to approve in a dialog of the
// desktop, which may take minutes: the object lives on a thread of its own
// with an event loop, and the key output asks it for its state instead of
// waiting. The restore token of an approved session is kept, so that the next
// start of the program is approved without the dialog where the portal can
// restore sessions.
class RemoteDesktopSession : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Starting, Ready, Refused, Unavailable };

    // notice is told once, on this object's thread, why the portal cannot type.
    RemoteDesktopSession(RestoreTokenFile tokenFile, std::function<void(const std::string&)> notice);

    State state() const { return m_state.load(); }
    // Why the session is refused or unavailable.
    std::string failure() const;

    // Presses (down) or releases a key by keysym. Callable from any thread; it
    // waits for the portal's reply, so that the keys stay in order and a
    // session closed meanwhile is noticed.
    bool sendKeysym(std::uint32_t keysym, bool down);

public slots:
    // Starts the session unless it is starting or started.
    void start();
    // Ends the session.
    void close();

private slots:
    void onResponse(uint response, const QVariantMap& results);
    void onClosed();

private:
    enum class Step { None, CreateSession, SelectDevices, Start };

    void checkPortal();
    void request(Step step, const QString& method, QList<QVariant> arguments, QVariantMap options);
    void selectDevices();
    void startSession();
    void fail(State state, const std::string& reason);
    void listenForClose(const QString& handle);

    RestoreTokenFile m_tokenFile;
    std::function<void(const std::string&)> m_notice;
    std::atomic<State> m_state{State::Idle};
    mutable std::mutex m_mutex; // guards m_sessionHandle and m_failure
    QString m_sessionHandle;
    std::string m_failure;
    Step m_step = Step::None;
    QString m_requestPath;
    QString m_closePath;
    uint m_portalVersion = 0;
    unsigned m_requests = 0;
};

} // namespace kavindo
