#include "program/ProgramEnd.h"

#include "core/Log.h"
#include "gui/MainWindow.h"
#include "platform/x11/X11ErrorHandlers.h"

#include <QThread>

#include <cstdlib>

namespace kavindo {

namespace {

// The window while it runs, for the atexit handler.
MainWindow* g_running = nullptr;

constexpr std::string_view kLogSignal = "收到信号 %1，程序退出";
constexpr std::string_view kLogDisplayLost = "X服务器连接中断，程序退出";
constexpr std::string_view kLogExitCalled = "程序运行中被exit()结束";

} // namespace

ProgramEnd::ProgramEnd(MainWindow& window)
    : m_window(window)
{
    connect(&m_signals, &TerminationSignals::received, this, [this](int signal) {
        WriteLog(QString::fromUtf8(kLogSignal.data()).arg(TerminationSignals::name(signal)).toStdString(),
                 kLogProgramEnd);
        m_window.shutdown();
    });
    static const bool registered = std::atexit(endAtExit) == 0;
    (void)registered;
    g_running = &window;
}

ProgramEnd::~ProgramEnd()
{
    g_running = nullptr;
}

// Only the window's thread may take the windows down; from another thread the
// end is at least logged.
void ProgramEnd::endAtExit()
{
    if (!g_running || g_running->shuttingDown())
        return;
    WriteLog(QtDisplayLost() ? kLogDisplayLost : kLogExitCalled, kLogProgramEnd);
    if (QThread::currentThread() == g_running->thread())
        g_running->shutdown();
}

void LogX11Problem(const std::string& text)
{
    WriteLog(text, kLogProgramEnd);
}

} // namespace kavindo
