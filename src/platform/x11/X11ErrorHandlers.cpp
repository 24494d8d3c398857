#include "platform/x11/X11ErrorHandlers.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>

namespace kavindo {

namespace {

std::atomic<X11Report> g_report{nullptr};
std::atomic<bool> g_lostReported{false};

void Report(const std::string& text)
{
    if (const X11Report report = g_report.load())
        report(text);
}

int LogError(Display* display, XErrorEvent* error)
{
    char description[160] = {};
    XGetErrorText(display, error->error_code, description, sizeof description);
    char text[320] = {};
    std::snprintf(text, sizeof text, "X错误: %s (请求 %d.%d, 资源 0x%lx)", description, error->request_code,
                  error->minor_code, error->resourceid);
    Report(text);
    return 0;
}

int LogLostServer(Display* display)
{
    if (!g_lostReported.exchange(true))
        Report(std::string("X服务器连接中断: ") + DisplayString(display));
    return 0;
}

void KeepRunning(Display*, void* lost)
{
    *static_cast<bool*>(lost) = true;
}

} // namespace

void InstallX11ErrorHandlers(X11Report report)
{
    g_report = report;
    InstallX11ErrorHandlers();
}

void InstallX11ErrorHandlers()
{
    XSetErrorHandler(LogError);
    XSetIOErrorHandler(LogLostServer);
}

void SurviveLostServer(Display* display, bool* lost)
{
    XSetIOErrorExitHandler(display, KeepRunning, lost);
}

bool QtDisplayLost()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    return connection && xcb_connection_has_error(connection);
}

} // namespace kavindo
