#include "program/ScanApplication.h"

#include "gui/MainWindow.h"
#include "platform/alsa/AlsaBeeper.h"
#include "platform/native/NativeDesktop.h"
#include "platform/posix/ShowWindowRequests.h"
#include "platform/posix/SingleInstanceLock.h"
#include "platform/x11/X11ErrorHandlers.h"
#include "program/ProgramEnd.h"

#include <QApplication>
#include <QMessageBox>

namespace kavindo {

namespace {

// The lock and the socket of the running copy are named after it.
const std::string kName = "Kavindo";

} // namespace

int ScanApplication::run(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Qt's X connection has put its own silent handlers in place of ours.
    InstallX11ErrorHandlers();
    QApplication::setQuitOnLastWindowClosed(false);

    const SingleInstanceLock instance(kName);
    if (instance.heldByAnother()) {
        ShowWindowRequests::send(kName);
        AlsaBeeper speaker; // kept until the message is answered, so the tone plays out
        speaker.beep(300, 300);
        QMessageBox::information(nullptr, QStringLiteral("Kavindo"),
                                 QStringLiteral("Kavindo程序已经运行，请尝试从状态栏图标处继续运行！"));
        return 1;
    }

    MainWindow window(NativeDesktop());
    const ProgramEnd end(window);
    const ShowWindowRequests requests(kName);
    QObject::connect(&requests, &ShowWindowRequests::requested, &window, &MainWindow::showWindow);
    // A signal during start-up has already run the exit command.
    if (!window.initialise() || window.shuttingDown())
        return 0;
    return QApplication::exec();
}

} // namespace kavindo
