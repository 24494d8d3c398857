#include "program/ScanApplication.h"

#include "app/LoadableLibraries.h"
#include "app/WorkstationStatus.h"

#include "core/DataDirectory.h"
#include "core/LoadSettings.h"
#include "core/Log.h"
#include "core/NoticeDisplay.h"
#include "gui/MainWindow.h"
#include "platform/alsa/AlsaBeeper.h"
#include "platform/native/NativeDesktop.h"
#include "platform/native/PendingKeyOutput.h"
#include "platform/posix/ShowWindowRequests.h"
#include "platform/posix/SingleInstanceLock.h"
#include "platform/x11/X11ErrorHandlers.h"
#include "program/KeyOutputChoosing.h"
#include "program/ProgramEnd.h"
#include "reader/ReaderLoop.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <cstdlib>

namespace kavindo {

namespace {

// The lock and the socket of the running copy are named after it.
const std::string kName = "Kavindo";

// How long a card laid before the key output is chosen waits for the choice
// on the reader's thread: the portal's probe gives up after 5 s, the others
// answer at once.
constexpr std::chrono::seconds kKeyOutputChoiceWait{10};

std::string KeyOutputSetting()
{
    Settings settings;
    ButtonBindings bindings{};
    LoadSettings(settings, bindings);
    return settings.KeyOutput;
}

// Our windows go through XWayland where there is one: there the information
// window and the message tip stand where they are placed, on top, without
// taking the focus, as on X11. A native Wayland window can do none of that
// (the compositor places it and may give it the focus). The keys still take
// the Wayland way, chosen apart from the windows.
void PreferXWaylandForOurWindows()
{
    const char* display = std::getenv("DISPLAY");
    if (SessionKindOf(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"), display) ==
            SessionKind::Wayland &&
        display && *display && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "xcb", 0);
}

// For support: which way keys go, and why.
void LogKeyOutput(const KeyOutputChoice& choice)
{
    WriteLog("键盘输出方式：" + std::string(KeyOutputBackendName(choice.backend)) + "（" + choice.why + "）",
             kLogKeyOutput);
}

// The key output says from its own thread when a way of typing is refused: in
// the log at once, and in the message tip once the window is there.
KeyOutputContext KeyOutputContextFor(std::shared_ptr<QPointer<MainWindow>> window)
{
    return {DataDirectory(), [window](const std::string& text) {
                WriteLog(text, kLogKeyOutput);
                QMetaObject::invokeMethod(
                    qApp,
                    [window, text] {
                        if (*window)
                            (*window)->notices().showTip(text);
                    },
                    Qt::QueuedConnection);
            }};
}

// `scan --status` asks the running copy over the socket of the second start.
// keyOutput: the way keys are typed, once chosen; both it and the answers
// live on the window's thread.
void AnswerStatus(ShowWindowRequests& requests, MainWindow& window, std::shared_ptr<const std::string> keyOutput)
{
    const auto started = ServiceStatus::Clock::now();
    requests.setStatusAnswer([&window, started, keyOutput] {
        const ProgramFacts facts{KAVINDO_VERSION, started, *keyOutput};
        return DescribeWorkstation(window.controller(), facts).json;
    });
}

} // namespace

int ScanApplication::run(int argc, char* argv[])
{
    PreferXWaylandForOurWindows();
    // Asked while Qt connects to the desktop: the answer is there when the
    // window reports it. After the last change to the environment, which the
    // check's loader process is given.
    const std::shared_future<LoadableLibraries> libraries = CheckLibrariesInBackground();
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

    // The window shows while the desktop is probed; the keys wait for the choice.
    const auto windowForNotices = std::make_shared<QPointer<MainWindow>>();
    const auto keys = std::make_shared<PendingKeyOutput>(kKeyOutputChoiceWait);
    const auto keyOutputName = std::make_shared<std::string>("(being chosen)");
    const KeyOutputChoosing choosing(KeyOutputSetting(), [keys, keyOutputName, windowForNotices](
                                                             const KeyOutputChoice& choice) {
        keys->provide(NativeKeyOutput(choice, KeyOutputContextFor(windowForNotices)));
        *keyOutputName = KeyOutputBackendName(choice.backend);
        LogKeyOutput(choice);
    });
    MainWindow window(NativeDesktop(keys), libraries);
    *windowForNotices = &window;
    const ProgramEnd end(window);
    ShowWindowRequests requests(kName);
    QObject::connect(&requests, &ShowWindowRequests::requested, &window, &MainWindow::showWindow);
    AnswerStatus(requests, window, keyOutputName);
    // A signal during start-up has already run the exit command.
    if (!window.initialise() || window.shuttingDown())
        return 0;
    return QApplication::exec();
}

} // namespace kavindo
