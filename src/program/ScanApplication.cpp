#include "program/ScanApplication.h"

#include "gui/MainWindow.h"
#include "platform/alsa/AlsaBeeper.h"
#include "platform/native/NativeDesktop.h"
#include "platform/posix/SingleInstanceLock.h"

#include <QApplication>
#include <QMessageBox>

namespace kavindo {

int ScanApplication::run(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    const SingleInstanceLock instance("Kavindo");
    if (instance.heldByAnother()) {
        AlsaBeeper speaker; // kept until the message is answered, so the tone plays out
        speaker.beep(300, 300);
        QMessageBox::information(nullptr, QStringLiteral("Kavindo"),
                                 QStringLiteral("Kavindo程序已经运行，请尝试从状态栏图标处继续运行！"));
        return 1;
    }

    MainWindow window(NativeDesktop());
    if (!window.initialise())
        return 0;
    return QApplication::exec();
}

} // namespace kavindo
