#pragma once

#include <QObject>

#include <functional>
#include <string>

class QSocketNotifier;

namespace kavindo {

// How a second start asks the running copy to show its window, and how
// `scan --status` asks for its state: the running copy listens on a Unix
// socket of the session (SessionFilePath, ".socket"). A caller sends one line,
// "show" or "status", and ends its writing; "status" is answered with the
// text statusAnswer gives, then the connection ends. A caller that ends
// without a line asks to show the window, as the first versions did. Only the
// user's own processes are heard: the socket is owner-only and every caller's
// user id is checked before anything is read.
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

    // What a "status" request is answered with, on the window's thread.
    void setStatusAnswer(std::function<std::string()> answer) { m_statusAnswer = std::move(answer); }

    // From the second start: asks the copy running under name to show its
    // window. False when nobody of this user listens there.
    static bool send(const std::string& name);

    enum class StatusOutcome { Answered, NoCopy, NoAnswer };
    // From `scan --status`: the running copy's answer, waiting up to wait.
    static StatusOutcome askStatus(const std::string& name, std::string& answer, int waitMs);

signals:
    void requested();

private:
    bool listen();
    void acceptAll();
    void hear(int caller);
    void answer(int caller, const std::string& request);

    std::string m_path;
    int m_socket = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::function<std::string()> m_statusAnswer;
};

} // namespace kavindo
