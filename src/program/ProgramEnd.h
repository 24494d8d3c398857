#pragma once

#include "platform/posix/TerminationSignals.h"

#include <QObject>

namespace kavindo {

class MainWindow;

// Every way the running program can be told to end takes the window's exit
// command, which stops the reader and the monitor, closes the database and
// writes MinMain: SIGTERM (a session logout), SIGINT and SIGHUP, and the loss
// of the X server. Qt's xcb connection ends the process with exit() when the
// server goes and offers no hook of its own, so the exit command also runs
// from an atexit handler while the window is still up. One at a time, for the
// life of the window.
class ProgramEnd : public QObject {
    Q_OBJECT
public:
    explicit ProgramEnd(MainWindow& window);
    ~ProgramEnd() override;
    ProgramEnd(const ProgramEnd&) = delete;
    ProgramEnd& operator=(const ProgramEnd&) = delete;

private:
    static void endAtExit();

    MainWindow& m_window;
    TerminationSignals m_signals;
};

// Writes an X error or the loss of the server to the log.
void LogX11Problem(const std::string& text);

} // namespace kavindo
