#pragma once

// The tests' own Windows charging program (WineChargeToy.c) under Wine, in a
// Wine prefix made once per test program, with the deduction dialog that the
// monitor's reports open: bound with the picker as the settings dialog binds
// it and pressed by mouse and keyboard. For the tests and the benchmark.
#include "libs/tarvik/RealProgram.h"

#include "common/WineProcesses.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#if !defined(WINE_CHARGE_TOY_PATH) || !defined(WINE_CHARGE_TOY32_PATH) || !defined(SCAN_PATH)
#error "WINE_CHARGE_TOY_PATH and WINE_CHARGE_TOY32_PATH (empty: not built) must name the tests' Windows charging programs, SCAN_PATH scan"
#endif

namespace kavindo::test {

constexpr int kPresses = 2; // per activation
// Clicks into the amount box until it takes the focus, and how long each waits for it.
constexpr int kFocusClicks = 5;
constexpr auto kFocusWait = std::chrono::seconds(2);
// The dialog posts the reader's hold and sends it at each report it shows.
constexpr int kHoldsPerReport = 2;
// wineboot makes a prefix in tens of seconds on a loaded machine.
constexpr auto kPrefixWait = std::chrono::minutes(3);
constexpr const char* kProgram = "wine-charge.exe";
constexpr const char* kTitle = "收费台";
constexpr const char* kCharge = "收费(&S)";
constexpr const char* kCancel = "取消(&C)";

// Where WineChargeToy.c puts its controls in its window (100 x 30 from x 20,
// 140 and 260, y 20): their middles, from the window's corner.
const Layout kLayout{{70, 35}, {190, 35}, {310, 35}};

// A Wine prefix for the test program, made once; Wine's server for it ends with it.
class WinePrefix {
public:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WINEPREFIX", m_folder.path());
        env.insert("WINEDEBUG", "-all");
        // No .NET nor web engine installs, which would take minutes.
        env.insert("WINEDLLOVERRIDES", "mscoree,mshtml,winemenubuilder.exe=");
        return env;
    }
    bool make()
    {
        return m_folder.isValid() && Run({"wineboot", "-i"}, environment()) == 0;
    }
    ~WinePrefix() { Run({"wineserver", "-k"}, environment()); }

    static int Run(const QStringList& command, const QProcessEnvironment& env)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(command.first(), command.mid(1));
        process.waitForFinished(std::chrono::duration_cast<std::chrono::milliseconds>(kPrefixWait).count());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private:
    QTemporaryDir m_folder;
};

// What this test program writes to standard error, the monitor's included,
// kept in a file: the monitor says there when its helper watches the program.
class ErrorLog {
public:
    ErrorLog() : m_saved(dup(STDERR_FILENO))
    {
        std::fflush(stderr);
        const int file = open(m_file.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(file, STDERR_FILENO);
        close(file);
    }
    ~ErrorLog()
    {
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        std::printf("standard error meanwhile:\n%s\n", text().toUtf8().constData());
    }
    QString text() const
    {
        QFile file(m_file);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // How often the monitor said that a helper hooked the program's window.
    int watching() const { return static_cast<int>(text().count(QString(kProgram) + ": watching ")); }

private:
    QTemporaryDir m_folder;
    QString m_file = m_folder.filePath("stderr");
    int m_saved;
};

// One run of the charging program under Wine; its lines say what its buttons did.
class WineChargeProgram {
public:
    WineChargeProgram(const WinePrefix& prefix, const QString& toy)
    {
        m_process.setProcessEnvironment(prefix.environment());
        m_process.start("wine", {toy});
    }
    ~WineChargeProgram()
    {
        m_process.kill();
        m_process.waitForFinished(kMonitorWaitMs);
    }

    // Its window's corner on the screen once shown.
    std::optional<QPoint> corner()
    {
        QString& window = m_window;
        if (!m_process.waitForStarted(kMonitorWaitMs) || !EventuallyHandlingEvents([&] {
                window = Output({"xdotool", "search", "--onlyvisible", "--name", kTitle}).section('\n', 0, 0);
                return !window.isEmpty();
            }))
            return std::nullopt;
        // xwininfo, not xdotool's geometry, which counts the window manager's frame twice.
        std::map<QString, int> values;
        for (const QString& line : Output({"xwininfo", "-id", window}).split('\n'))
            values[line.section(':', 0, 0).trimmed()] = line.section(':', 1).trimmed().toInt();
        return QPoint(values["Absolute upper-left X"], values["Absolute upper-left Y"]);
    }

    // Waits for the program to say line (as "charged 12.50"); a failure with
    // what it said when it does not.
    ::testing::AssertionResult said(const QString& line)
    {
        if (EventuallyHandlingEvents([&] {
                // Its C library writes lines in Windows text mode: "\r\n".
                m_output += QString::fromUtf8(m_process.readAllStandardOutput()).remove('\r');
                return m_output.split('\n').contains(line);
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the program did not say \"" << line.toStdString() << "\" but:\n"
                                             << m_output.toStdString();
    }

    QString output() const { return m_output; }

    // Whether the program said yes after it last said no (as "focus" after "blur").
    bool last(const QString& yes, const QString& no)
    {
        m_output += QString::fromUtf8(m_process.readAllStandardOutput()).remove('\r');
        return m_output.lastIndexOf("\n" + yes + "\n") > m_output.lastIndexOf("\n" + no + "\n");
    }

    // Activates its window unless it is active, and waits until the program
    // took that in: keys typed before would go astray. (The deduction dialog
    // takes the activation when it opens.)
    ::testing::AssertionResult activate()
    {
        const auto active = [&] { return last("active", "inactive"); };
        if (active())
            return ::testing::AssertionSuccess();
        if (ChargeProgram::Xdotool({"windowactivate", m_window}) != 0 || !EventuallyHandlingEvents(active))
            return ::testing::AssertionFailure() << "its window did not become active";
        return ::testing::AssertionSuccess();
    }

private:
    QProcess m_process;
    QString m_output = QStringLiteral("\n"); // every line, each after a line break
    QString m_window;
};

// The error log and the prefix, made once for all the tests of this program:
// the 32-bit program runs in the same 64-bit prefix as the 64-bit one.
class WineSetUp : public ::testing::Environment {
public:
    void TearDown() override
    {
        s_prefix.reset();
        s_log.reset();
    }
    static ErrorLog& Log() { return *s_log; }
    // The prefix, made on first use; nothing when wineboot could not make it.
    static const WinePrefix* Prefix()
    {
        if (!s_log) {
            s_log = std::make_unique<ErrorLog>();
            s_prefix = std::make_unique<WinePrefix>();
            s_prefixMade = s_prefix->make();
        }
        return s_prefixMade ? s_prefix.get() : nullptr;
    }

private:
    static inline std::unique_ptr<ErrorLog> s_log;
    static inline std::unique_ptr<WinePrefix> s_prefix;
    static inline bool s_prefixMade = false;
};
inline ::testing::Environment* const kWineSetUp = ::testing::AddGlobalTestEnvironment(new WineSetUp);

class WineProgramTest : public RealProgramFixture {
protected:
    void SetUp() override
    {
        m_prefix = WineSetUp::Prefix();
        ASSERT_TRUE(m_prefix) << "wineboot could not make the Wine prefix";
        RealProgramFixture::SetUp();
    }

    // The charging program these tests run, and its word size.
    virtual QString toy() const { return WINE_CHARGE_TOY_PATH; }
    virtual wine::Bitness bitness() const { return wine::Bitness::Bits64; }

    std::unique_ptr<WineChargeProgram> runToy() { return std::make_unique<WineChargeProgram>(*m_prefix, toy()); }

    // The control at the point; a failure with the picker's reason when none.
    PickedControl pickAt(QPoint at)
    {
        PickedControl control;
        std::string reason;
        if (!m_monitor.PickControl(at.x(), at.y(), control, reason))
            ADD_FAILURE() << "nothing picked at " << at.x() << ", " << at.y() << ": " << reason;
        return control;
    }

    // Starts the program and binds its 收费 and amount box with the picker;
    // false when it cannot.
    bool start(const std::string& role = "push button")
    {
        m_program = runToy();
        const std::optional<QPoint> corner = m_program->corner();
        if (!corner)
            return false;
        m_corner = *corner;
        const PickedControl box = pickAt(m_corner + kLayout.box);
        const PickedControl charge = pickAt(m_corner + kLayout.bound);
        if (box.locator.role != "text" || charge.text != kCharge)
            return false;
        std::snprintf(m_bindings[0].caption, sizeof m_bindings[0].caption, "%s", charge.text.c_str());
        m_bindings[0].buttonId = charge.id;
        m_bindings[0].amountId = box.id;
        m_bindings[0].bindingNumber = kFirstBindingNumber;
        BindingLocators locators{};
        locators[0] = {charge.locator, box.locator};
        locators[0].button.role = role;
        const int watching = WineSetUp::Log().watching();
        m_monitor.SetTarget(m_bindings);
        m_monitor.SetLocators(locators);
        m_monitor.ContinueHook();
        return EventuallyHandlingEvents([&] { return WineSetUp::Log().watching() > watching; });
    }

    // Runs xdotool with arguments, then waits until the program's state
    // holds: each step only once the program took in the one before.
    ::testing::AssertionResult Step(const QStringList& arguments, const std::function<bool()>& state,
                                    const char* what)
    {
        if (ChargeProgram::Xdotool(arguments) != 0)
            return ::testing::AssertionFailure() << "xdotool " << arguments.join(' ').toStdString() << " failed";
        if (!EventuallyHandlingEvents(state))
            return ::testing::AssertionFailure() << what << "; the program said:" << m_program->output().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Activates the program's window, clicks into the amount box and types
    // amount there in place of what it held.
    ::testing::AssertionResult typeIntoTheBox(const QString& amount)
    {
        WineChargeProgram& program = *m_program;
        const QPoint box = m_corner + kLayout.box;
        const QStringList typing =
            QStringList{"key", "End", "key", "--repeat", "10", "BackSpace"} + ChargeProgram::TypedKeys(amount);
        ::testing::AssertionResult done = program.activate();
        // Right after its window was activated again (the deduction dialog
        // took the activation), Wine now and then drops the click: clicked
        // again, as a person would, when the box does not take the focus.
        const auto focused = [&] { return program.last("focus", "blur"); };
        const QStringList click{"mousemove", QString::number(box.x()), QString::number(box.y()), "click", "1"};
        for (int clicks = 0; done && !focused() && clicks < kFocusClicks; ++clicks)
            if (ChargeProgram::Xdotool(click) == 0)
                EventuallyHandlingEvents(focused, kFocusWait);
        if (done && !focused())
            done = ::testing::AssertionFailure() << "the amount box did not take the focus; the program said:"
                                                 << program.output().toStdString();
        if (done)
            done = Step(typing, [&] { return program.last("amount " + amount, "amount"); }, "the amount was not typed");
        return done;
    }

    // Types amount into the box and presses a button (the bound 收费 or
    // 取消); succeeds once the program said it took the press.
    ::testing::AssertionResult press(Activation activation, const QString& amount, bool bound)
    {
        WineChargeProgram& program = *m_program;
        ::testing::AssertionResult done = typeIntoTheBox(amount);
        if (done && (activation == Activation::TabSpace || activation == Activation::TabEnter))
            done = Step({"key", "Tab"}, [&] { return program.last("blur", "focus"); },
                        "Tab left the focus in the amount box");
        if (!done)
            return done;
        const QPoint button = m_corner + (bound ? kLayout.bound : kLayout.unbound);
        QStringList pressing;
        if (activation == Activation::Click)
            pressing = {"mousemove", QString::number(button.x()), QString::number(button.y()), "click", "1"};
        else if (activation == Activation::Mnemonic)
            pressing = {"key", bound ? "alt+s" : "alt+c"};
        else
            pressing = {"key", activation == Activation::TabSpace ? "space" : "Return"};
        if (ChargeProgram::Xdotool(pressing) != 0)
            return ::testing::AssertionFailure() << "xdotool failed";
        return program.said((bound ? "charged " : "cancelled ") + amount);
    }

    // Types a digit into the amount box and presses Enter there, which presses
    // 收费 as the window's default button; succeeds once the program charged it.
    ::testing::AssertionResult enterInTheBox(const QString& digit)
    {
        ::testing::AssertionResult done = typeIntoTheBox(digit);
        if (!done)
            return done;
        if (ChargeProgram::Xdotool({"key", "Return"}) != 0)
            return ::testing::AssertionFailure() << "xdotool failed";
        return m_program->said("charged " + digit);
    }

    // The amount the dialog opened with, once it did; closes it again.
    QString dialogAmount()
    {
        if (!EventuallyHandlingEvents([&] { return m_dialog->isVisible(); }))
            return QStringLiteral("(no dialog)");
        const QString shown = m_dialog->amountBox()->text();
        m_dialog->reject();
        return shown;
    }

    // Presses 收费 with a fresh amount: its amount must open the dialog, and
    // nothing pressed before it may have opened it.
    void expectBoundPressOpensTheDialog(Activation activation, const QString& amount)
    {
        const int holds = m_events.count(CardEvent::CARD_EVT_HOLD);
        ASSERT_TRUE(press(activation, amount, true));
        EXPECT_EQ(dialogAmount(), amount);
        EXPECT_EQ(m_events.count(CardEvent::CARD_EVT_HOLD), holds + kHoldsPerReport);
    }

    // The picker names the program's controls by their identifiers; the
    // running program's word size is the one it was built with.
    void expectPickerBindsByIdentifiers()
    {
        m_program = runToy();
        const std::optional<QPoint> corner = m_program->corner();
        ASSERT_TRUE(corner);
        const std::optional<pid_t> running = wine::FindProgram(kProgram);
        ASSERT_TRUE(running);
        EXPECT_EQ(wine::ProgramBitness(*running, kProgram), bitness());
        const PickedControl box = pickAt(*corner + kLayout.box);
        const PickedControl charge = pickAt(*corner + kLayout.bound);
        EXPECT_EQ(box.id, 1001u);
        EXPECT_EQ(box.locator, (ControlLocator{kProgram, kTitle, "#1001", "text"}));
        EXPECT_EQ(charge.id, 1002u);
        EXPECT_EQ(charge.text, kCharge);
        EXPECT_EQ(charge.locator, (ControlLocator{kProgram, kTitle, "#1002", "push button"}));

        PickedControl control;
        std::string reason;
        EXPECT_FALSE(m_monitor.PickControl(corner->x() + 5, corner->y() + 70, control, reason));
        EXPECT_EQ(reason, "the Windows program shows no control at that point");
    }

    // `scan --check` with 收费 of the running program bound: its line names
    // the helper for the program's word size, in the program's prefix.
    void expectCheckNamesTheHelperOfItsWordSize()
    {
        m_program = runToy();
        ASSERT_TRUE(m_program->corner());
        QTemporaryDir system, work, runtime;
        QFile settings(system.filePath("DozeVO.Ini"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[AUTOINPUT]\nUSEHOOK=true\n[HOOK]\nButton0=收费\nButtonID0=1002\nEdit0=1001\n"
                       "ButtonProgram0=wine-charge.exe\nButtonWindow0=收费台\n");
        settings.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KAVINDO_SYSTEM_DIR", system.path());
        env.insert("TRELMO_SIM_DIR", work.path());
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        QProcess check;
        check.setProcessEnvironment(env);
        check.setWorkingDirectory(work.path());
        check.start(SCAN_PATH, {"--check"});
        ASSERT_TRUE(check.waitForFinished(kMonitorWaitMs));
        const std::string out = check.readAllStandardOutput().toStdString();
        const std::string prefix = m_prefix->environment().value("WINEPREFIX").toStdString();
        EXPECT_NE(out.find("monitor binding 0 (收费): Windows program wine-charge.exe under Wine, window \"收费台\": the " +
                           wine::BitnessName(bitness()) + " program's helper can be started ("),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("prefix " + prefix + ": the running program's)\n"), std::string::npos) << out;
    }

    // Binds 收费 and presses it kPresses times with each activation, each
    // time with an amount of its own.
    void expectEachActivationOpensTheDialog(const std::vector<std::pair<Activation, const char*>>& activations)
    {
        ASSERT_TRUE(start());
        int i = 0;
        for (const auto& [activation, name] : activations) {
            SCOPED_TRACE(name);
            for (int n = 0; n < kPresses; ++n, ++i)
                expectBoundPressOpensTheDialog(activation, QString::number(10 + i) + "." + QString::number(10 + 7 * i));
        }
    }

    const WinePrefix* m_prefix = nullptr;
    std::unique_ptr<WineChargeProgram> m_program;
    QPoint m_corner;
};

} // namespace kavindo::test
