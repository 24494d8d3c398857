#pragma once

#include <string>

typedef struct _XDisplay Display;

namespace kavindo {

// The process's one pair of Xlib error handlers. Xlib's own end the process on
// any protocol error (a window that vanished between two requests) and on a
// lost server; Qt's xcb connection puts silent ones of its own in their place
// when it connects. These report every protocol error and let the request
// fail; a lost server is reported once, after which Xlib ends the process (Qt's
// display) or the display's own exit handler lets the caller go on.
using X11Report = void (*)(const std::string& text);

// Installs the handlers and reports through report from now on. Call in main
// before any thread starts, and again once Qt has connected.
void InstallX11ErrorHandlers(X11Report report);

// Installs them keeping the report given before, if any: for code that opens a
// display of its own and must not replace what the program chose.
void InstallX11ErrorHandlers();

// Lets a lost server fail every later call on display instead of ending the
// process; lost is set then. For displays used off the window's thread.
void SurviveLostServer(Display* display, bool* lost);

// True once Qt's own connection to the X server has broken.
bool QtDisplayLost();

} // namespace kavindo
