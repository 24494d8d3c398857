#pragma once

#include <QObject>

class QSocketNotifier;

namespace kavindo {

// SIGTERM (a session logout), SIGINT and SIGHUP as a Qt signal on the thread
// that made this object, so that they end the program the way its exit command
// does. The signal handler only writes the signal's number into a pipe, which
// is all a handler may safely do; the event loop reads it. One object per
// process; its end restores the default actions.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The short name of a signal ("SIGTERM"), for the log.
    static QString name(int signal);

signals:
    void received(int signal);

private:
    void readPipe();

    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace kavindo
