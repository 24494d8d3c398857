#pragma once

// Real programs that nobody here wrote, from Debian's packages, bound as the
// settings dialog's picker binds them and pressed by mouse or keyboard, with
// the deduction dialog that the monitor's reports open.
#include "libs/tarvik/ChargeProgram.h"
#include "libs/tarvik/HookedDialogFixture.h"

#include <QLineEdit>
#include <QProcess>

#include <csignal>
#include <map>
#include <optional>

namespace kavindo::test {

constexpr int kDefaultLoops = 20;
constexpr int kPickStep = 8; // pixels between the points tried when binding

enum class Activation { Click, TabSpace, TabEnter, Mnemonic };

struct ProgramCase {
    const char* name;
    QStringList command;
    const char* bound;   // the caption of the bound button
    const char* unbound; // another button of the program
    int tabs;            // Tab presses from the amount box to the bound button
    const char* mnemonic; // the letter typed with Alt to press the bound button; none: it has none
};

// Where the controls sit relative to the program window's corner.
struct Layout {
    QPoint box, bound, unbound;
};

inline int Loops()
{
    bool ok = false;
    const int loops = qEnvironmentVariableIntValue("KAVINDO_MONITOR_LOOPS", &ok);
    return ok && loops > 0 ? loops : kDefaultLoops;
}

inline QString Output(const QStringList& command)
{
    QProcess process;
    process.start(command.first(), command.mid(1));
    process.waitForFinished(kMonitorWaitMs);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Where the X window lies on the screen; empty when it is not shown.
inline QRect WindowFrame(const QString& window)
{
    const QStringList lines = Output({"xdotool", "getwindowgeometry", "--shell", window}).split('\n');
    std::map<QString, int> values;
    for (const QString& line : lines)
        values[line.section('=', 0, 0)] = line.section('=', 1).toInt();
    return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
}

// One run of the program: started, its window found, ended when done.
class ForeignProgram {
public:
    explicit ForeignProgram(const QStringList& command)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Qt programs show themselves to assistive technology only when asked.
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        m_process.setProcessEnvironment(env);
        m_process.start(command.first(), command.mid(1));
    }
    ~ForeignProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kMonitorWaitMs);
        }
    }

    // Where its window lies on the screen once it is shown; nothing when it is not.
    std::optional<QRect> frame()
    {
        if (!m_process.waitForStarted(kMonitorWaitMs))
            return std::nullopt;
        const QString pid = QString::number(m_process.processId());
        QString window;
        // Asked again and again rather than with --sync, which waits half a second between tries.
        if (!EventuallyHandlingEvents([&] {
                window = Output({"xdotool", "search", "--onlyvisible", "--pid", pid}).section('\n', 0, 0);
                return !window.isEmpty() || m_process.state() == QProcess::NotRunning;
            }) || window.isEmpty())
            return std::nullopt;
        const QRect at = WindowFrame(window);
        if (at.isEmpty())
            return std::nullopt;
        return at;
    }

    // Stops it until resumed: its input waits for it, as for a program busy with something else.
    void pause() { kill(static_cast<pid_t>(m_process.processId()), SIGSTOP); }
    void resume() { kill(static_cast<pid_t>(m_process.processId()), SIGCONT); }

    // What it printed once it ended.
    QString result()
    {
        EventuallyHandlingEvents([&] { return m_process.state() == QProcess::NotRunning; });
        return QString::fromUtf8(m_process.readAllStandardOutput()).trimmed();
    }

private:
    QProcess m_process;
};

// A process that keeps one core busy until it is destroyed.
class CpuLoad {
public:
    CpuLoad() { m_process.start(QStringLiteral("sh"), {"-c", "while :; do :; done"}); }
    ~CpuLoad()
    {
        m_process.kill();
        m_process.waitForFinished(kMonitorWaitMs);
    }

private:
    QProcess m_process;
};

// The deduction dialog, receiving the reports of the monitor library.
class RealProgramFixture : public HookedDialogFixture {
protected:
    void SetUp() override
    {
        HookedDialogFixture::SetUp();
        if (IsSkipped())
            return;
        openDialog([](QWidget*, std::string_view, MessageIcon) {});
        if (HasFatalFailure())
            return;
        startHook();
    }

    PickedControl pickAt(QPoint at)
    {
        PickedControl control;
        std::string reason;
        if (!m_monitor.PickControl(at.x(), at.y(), control, reason))
            return {};
        return control;
    }

    // Binds the program's button as the settings dialog's picker does. The
    // points of its window are tried in a grid; each control is then pressed
    // at the middle of the points where it was found.
    std::optional<Layout> bind(const ProgramCase& program)
    {
        ForeignProgram run(program.command);
        const std::optional<QRect> frame = run.frame();
        if (!frame)
            return std::nullopt;
        struct Found {
            PickedControl control;
            QPoint sum;
            int points = 0;
            QPoint middle() const { return sum / points; }
        };
        std::map<std::string, Found> found; // by role and text
        const auto complete = [&] {
            return found.contains("text") && found.contains(std::string("push button ") + program.bound) &&
                   found.contains(std::string("push button ") + program.unbound);
        };
        // The program may show itself on the accessibility bus a little after its window.
        const bool all = EventuallyHandlingEvents([&] {
            found.clear();
            for (int y = kPickStep / 2; y < frame->height(); y += kPickStep) {
                for (int x = kPickStep / 2; x < frame->width(); x += kPickStep) {
                    const PickedControl control = pickAt(frame->topLeft() + QPoint(x, y));
                    const std::string key = control.locator.role == "text" ? control.locator.role
                                                                            : control.locator.role + " " + control.text;
                    Found& into = found[key];
                    into.control = control;
                    into.sum += QPoint(x, y);
                    ++into.points;
                }
            }
            return complete();
        });
        if (!all)
            return std::nullopt;
        const Found& box = found["text"];
        const Found& bound = found[std::string("push button ") + program.bound];
        const Found& unbound = found[std::string("push button ") + program.unbound];
        std::snprintf(m_bindings[0].caption, sizeof m_bindings[0].caption, "%s", bound.control.text.c_str());
        m_bindings[0].buttonId = bound.control.id;
        m_bindings[0].amountId = box.control.id;
        m_bindings[0].bindingNumber = kFirstBindingNumber;
        BindingLocators locators{};
        locators[0] = {bound.control.locator, box.control.locator};
        m_monitor.SetTarget(m_bindings);
        m_monitor.SetLocators(locators);
        m_monitor.ContinueHook();
        return Layout{box.middle(), bound.middle(), unbound.middle()};
    }

    // Types amount into the box.
    static QStringList Typing(QPoint corner, const Layout& layout, const QString& amount)
    {
        const QPoint box = corner + layout.box;
        QStringList arguments{"mousemove", QString::number(box.x()), QString::number(box.y()), "click", "1",
                              "key", "ctrl+a"};
        return arguments + ChargeProgram::TypedKeys(amount);
    }

    // Presses the bound (or the other) button 50 ms after the typing.
    static QStringList Pressing(const ProgramCase& program, Activation activation, QPoint corner, const Layout& layout,
                                bool bound)
    {
        const QPoint button = corner + (bound ? layout.bound : layout.unbound);
        QStringList arguments;
        switch (activation) {
        case Activation::Click:
            arguments << ChargeProgram::ClickAt(button);
            break;
        case Activation::TabSpace:
        case Activation::TabEnter:
            for (int i = 0; i < program.tabs; ++i)
                arguments << "key" << "Tab";
            arguments << "sleep" << "0.05" << "key" << (activation == Activation::TabSpace ? "space" : "Return");
            break;
        case Activation::Mnemonic:
            arguments << "sleep" << "0.05" << "key" << QStringLiteral("alt+") + program.mnemonic;
            break;
        }
        return arguments;
    }

    // The keystrokes of the press, when the program takes them in: as they
    // come, or only once the amount is in its box and all of the press was
    // typed (behind), as a program busy with something else takes in its input.
    QString type(ForeignProgram& run, const ProgramCase& program, Activation activation, QPoint corner,
                 const Layout& layout, const QString& amount, bool bound, bool behind)
    {
        if (!behind)
            return ChargeProgram::Xdotool(Typing(corner, layout, amount) +
                                          Pressing(program, activation, corner, layout, bound)) == 0
                       ? QString()
                       : "xdotool failed";
        if (ChargeProgram::Xdotool(Typing(corner, layout, amount)) != 0)
            return "xdotool failed";
        if (!EventuallyHandlingEvents([&] { return pickAt(corner + layout.box).text == amount.toStdString(); }))
            return "the amount never showed in the program's box";
        run.pause();
        const int pressed = ChargeProgram::Xdotool(Pressing(program, activation, corner, layout, bound));
        run.resume();
        return pressed == 0 ? QString() : "xdotool failed";
    }

    // One run of the program with one press; an empty text when all went as
    // it should, else what went wrong.
    QString press(const ProgramCase& program, Activation activation, const Layout& layout, const QString& amount,
                  bool bound, bool behind = false)
    {
        ForeignProgram run(program.command);
        const std::optional<QRect> frame = run.frame();
        if (!frame)
            return "the program showed no window";
        const QPoint corner = frame->topLeft();
        // Seen by the monitor before the press, as a person would see it before pressing.
        if (!EventuallyHandlingEvents([&] { return pickAt(corner + layout.box).locator.role == "text"; }))
            return "the program's amount box is not on the accessibility bus";
        const int holdsBefore = m_events.count(CardEvent::CARD_EVT_HOLD);
        if (const QString failure = type(run, program, activation, corner, layout, amount, bound, behind);
            !failure.isEmpty())
            return failure;
        const QString printed = run.result();
        if (!bound) {
            // The program ended on the press: a report, had there been one, came before that.
            QCoreApplication::processEvents();
            const bool opened = m_events.count(CardEvent::CARD_EVT_HOLD) != holdsBefore;
            m_dialog->reject();
            return opened ? "an unbound button opened the dialog" : QString();
        }
        if (!printed.startsWith(amount))
            return "the program itself did not end with the amount: " + printed;
        if (!EventuallyHandlingEvents([&] { return m_dialog->isVisible(); }))
            return "no dialog";
        const QString shown = m_dialog->amountBox()->text();
        m_dialog->reject();
        return shown == amount ? QString() : "the dialog showed \"" + shown + "\"";
    }

};

} // namespace kavindo::test
