#pragma once

#include <QObject>

#include <string>

class QSocketNotifier;

namespace kavindo {

// How a second start asks the running copy to show its window: the running
// copy listens on a Unix socket of the session (SessionFilePath, ".socket"),
// and a connection to it is the request. Only the user's own processes are
// heard: the socket is owner-only and every caller's user id is checked.
class ShowWindowRequests : public QObject {
    Q_OBJECT
public:
    // Listens under the program's name; false when the socket cannot be made
    // (another user's file in its place, a full disk): the program runs without.
    explicit ShowWindowRequests(const std::string& name, QObject* parent = nullptr);
    ~ShowWindowRequests() override;
    ShowWindowRequests(const ShowWindowRequests&) = delete;
    ShowWindowRequests& operator=(const ShowWindowRequests&) = delete;

    bool listening() const { return m_socket >= 0; }

    // From the second start: asks the copy running under name to show its
    // window. False when nobody of this user listens there.
    static bool send(const std::string& name);

signals:
    void requested();

private:
    bool listen();
    void acceptAll();

    std::string m_path;
    int m_socket = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace kavindo
