// The monitor against the two web browsers of Debian's packages, each showing
// the tests' charging page (an amount box, 收费 whose click handler empties
// the box, 取消) from a file. Each browser is started once: its page is bound
// as the settings dialog's picker binds it, then an amount is typed and the
// bound button pressed by mouse, Tab and Space, Tab and Enter: every press
// must open the deduction dialog with the amount typed for it, a press of 取消
// none; after the page is reloaded a click still gives its amount.
//
// KAVINDO_MONITOR_LOOPS sets the presses per activation (20).
//
// The browsers show the page's controls on the accessibility bus only when
// the desktop's accessibility switch is on, which the tests turn on as a
// desktop does, and Chromium only when started with
// --force-renderer-accessibility besides.
#include "libs/tarvik/RealProgram.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace kavindo::test {
namespace {

constexpr int kPageStep = 10; // pixels between the points tried down the page's middle

struct BrowserCase {
    const char* name;
    // The command, given its private profile folder and the page's address.
    std::function<QStringList(const QString& profile, const QString& page)> command;
};

// The desktop's accessibility switch, as a desktop sets it: programs that
// ask the accessibility bus's launcher learn that someone listens.
bool SwitchAccessibilityOn()
{
    return QProcess::execute(QStringLiteral("gdbus"),
                             {"call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                              "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled",
                              "<true>"}) == 0;
}

// The top-level window whose title begins with title; empty when there is none.
QString WindowTitled(const QString& title)
{
    return Output({"xdotool", "search", "--onlyvisible", "--name", "^" + title}).section('\n', 0, 0);
}

// Waits until an amount box of a web page shows at point on the
// accessibility bus, as a person sees the page before typing; asked by a
// client of its own so that the monitor learns of the new page only from the
// browser.
bool BoxShownAt(QPoint point)
{
    static const char* const script = R"(
import gi, sys, time
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi
x, y, waiting = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
def innermost(node):
    for depth in range(32):
        child = node.get_accessible_at_point(x, y, Atspi.CoordType.SCREEN)
        if not child:
            return node
        node = child
    return node
def shown():
    desktop = Atspi.get_desktop(0)
    for a in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(a)
        # The test waits for this script and answers no one meanwhile.
        if not application or application.get_process_id() == waiting:
            continue
        for w in range(application.get_child_count()):
            try:
                if innermost(application.get_child_at_index(w)).get_role() == Atspi.Role.ENTRY:
                    return True
            except Exception:
                pass
    return False
end = time.monotonic() + 30
while time.monotonic() < end:
    if shown():
        sys.exit(0)
    time.sleep(0.02)
sys.exit(1)
)";
    return QProcess::execute(QStringLiteral("/usr/bin/python3"),
                             {"-c", QString::fromUtf8(script), QString::number(point.x()), QString::number(point.y()),
                              QString::number(QCoreApplication::applicationPid())}) == 0;
}

QElapsedTimer Started()
{
    QElapsedTimer timer;
    timer.start();
    return timer;
}

class BrowserTest : public RealProgramFixture {
protected:
    struct Page {
        QString window;
        QPoint box, charge, cancel; // from the window's corner
    };

    void run(const BrowserCase& browser)
    {
        const QElapsedTimer took = Started();
        ASSERT_TRUE(SwitchAccessibilityOn());
        QTemporaryDir profile;
        ASSERT_TRUE(profile.isValid());
        const QString page = QUrl::fromLocalFile(QStringLiteral(CHARGE_PAGE_PATH)).toString();
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        const QStringList command = browser.command(profile.path(), page);
        process.start(command.first(), command.mid(1));
        const std::optional<Page> bound = bind();
        ASSERT_TRUE(bound) << "the page's controls were not found on the accessibility bus";

        struct Activation {
            const char* name;
            QStringList keys; // after the amount; empty: a click on the button
        };
        const Activation activations[] = {{"mouse click", {}},
                                          {"Tab and Space", {"key", "Tab", "sleep", "0.05", "key", "space"}},
                                          {"Tab and Enter", {"key", "Tab", "sleep", "0.05", "key", "Return"}}};
        const int loops = Loops();
        for (const Activation& activation : activations) {
            SCOPED_TRACE(activation.name);
            QStringList failures;
            for (int i = 0; i < loops; ++i) {
                const QString amount = QString::number(10 + i) + "." + QString::number(10 + i * 3 % 90);
                const QString failure = press(*bound, amount, bound->charge, activation.keys);
                if (!failure.isEmpty())
                    failures << QString::number(i) + ": " + failure;
            }
            std::printf("%s, %s: %lld of %d presses opened the dialog with their amount\n", browser.name,
                        activation.name, static_cast<long long>(loops - failures.size()), loops);
            EXPECT_EQ(failures.join("; ").toStdString(), "");
        }
        EXPECT_EQ(cancelOpensNothing(*bound).toStdString(), "");

        // A reload replaces the page's objects on the accessibility bus; the
        // amount is typed as soon as the page shows its title again.
        QStringList failures;
        for (int i = 0; i < loops; ++i) {
            if (ChargeProgram::Xdotool({"windowactivate", "--sync", bound->window, "key", "F5"}) != 0 ||
                !EventuallyHandlingEvents([&] { return WindowTitled(QStringLiteral("收费")) == bound->window; }) ||
                !BoxShownAt(WindowFrame(bound->window).topLeft() + bound->box)) {
                failures << QString::number(i) + ": the page was not reloaded";
                continue;
            }
            const QString amount = QString::number(60 + i) + ".20";
            const QString failure = press(*bound, amount, bound->charge, {});
            if (!failure.isEmpty())
                failures << QString::number(i) + ": " + failure;
        }
        std::printf("%s, mouse click after a reload: %lld of %d presses opened the dialog with their amount\n",
                    browser.name, static_cast<long long>(loops - failures.size()), loops);
        EXPECT_EQ(failures.join("; ").toStdString(), "");
        process.kill();
        process.waitForFinished(kMonitorWaitMs);
        std::printf("%s: bound and pressed in %.1f s\n", browser.name, took.elapsed() / 1000.0);
    }

    // Binds 收费 with the amount box as the picker does, trying points down
    // the middle of the browser's window until both buttons and the box are
    // found on the accessibility bus.
    std::optional<Page> bind()
    {
        Page page;
        if (!EventuallyHandlingEvents([&] { return !(page.window = WindowTitled(QStringLiteral("收费"))).isEmpty(); }))
            return std::nullopt;
        std::optional<PickedControl> box, charge, cancel;
        // The window manager may still move the window and the browser its
        // bars while the page loads: the points are tried again until the
        // controls were found at the same places twice.
        Page before;
        const bool found = EventuallyHandlingEvents(
            [&] {
                before = page;
                const QRect frame = WindowFrame(page.window);
                box.reset();
                charge.reset();
                cancel.reset();
                for (int y = kPageStep / 2; y < frame.height() && !(box && charge && cancel); y += kPageStep) {
                    const QPoint at(frame.width() / 2, y);
                    const PickedControl control = pickAt(frame.topLeft() + at);
                    // The page's box is the last one above 收费, below the browser's address bar.
                    if (control.locator.role == "entry" && !charge &&
                        !(box && box->locator.path == control.locator.path)) {
                        box = control;
                        page.box = at;
                    } else if (control.locator.role == "push button" && control.text == "收费" && !charge) {
                        charge = control;
                        page.charge = at;
                    } else if (control.locator.role == "push button" && control.text == "取消" && !cancel) {
                        cancel = control;
                        page.cancel = at;
                    }
                }
                return box && charge && cancel && WindowFrame(page.window) == frame && page.box == before.box &&
                       page.charge == before.charge && page.cancel == before.cancel;
            },
            std::chrono::seconds(60));
        if (!found)
            return std::nullopt;
        // The middles of the controls: each is 90 pixels high and was found at its top.
        for (QPoint* at : {&page.box, &page.charge, &page.cancel})
            *at += QPoint(0, 40);
        std::snprintf(m_bindings[0].caption, sizeof m_bindings[0].caption, "%s", charge->text.c_str());
        m_bindings[0].buttonId = charge->id;
        m_bindings[0].amountId = box->id;
        m_bindings[0].bindingNumber = kFirstBindingNumber;
        BindingLocators locators{};
        locators[0] = {charge->locator, box->locator};
        m_monitor.SetTarget(m_bindings);
        m_monitor.SetLocators(locators);
        m_monitor.ContinueHook();
        return page;
    }

    static QStringList Typing(const Page& page, const QString& amount)
    {
        const QPoint box = WindowFrame(page.window).topLeft() + page.box;
        QStringList arguments{"mousemove", QString::number(box.x()), QString::number(box.y()),
                              "click", "1", "key", "ctrl+a", "key", "BackSpace"};
        return arguments + ChargeProgram::TypedKeys(amount);
    }

    // Presses button: with keys, else by a click on it 50 ms later.
    static QStringList Pressing(const Page& page, QPoint button, const QStringList& keys)
    {
        if (!keys.isEmpty())
            return keys;
        return ChargeProgram::ClickAt(WindowFrame(page.window).topLeft() + button);
    }

    // Types amount into the box and presses button once the amount shows in
    // the box on the accessibility bus, as a person sees it in the box before
    // pressing: a loaded browser shows its page there well after it drew it.
    QString type(const Page& page, const QString& amount, QPoint button, const QStringList& keys)
    {
        if (ChargeProgram::Xdotool(Typing(page, amount)) != 0)
            return "xdotool failed";
        const QPoint box = WindowFrame(page.window).topLeft() + page.box;
        if (!EventuallyHandlingEvents([&] { return pickAt(box).text == amount.toStdString(); }))
            return "the amount never showed in the page's box on the accessibility bus";
        return ChargeProgram::Xdotool(Pressing(page, button, keys)) == 0 ? QString() : "xdotool failed";
    }

    // One press of 收费 after amount is typed; an empty text when the page
    // took the amount and the dialog showed it, else what went wrong.
    QString press(const Page& page, const QString& amount, QPoint button, const QStringList& keys)
    {
        if (const QString failure = type(page, amount, button, keys); !failure.isEmpty())
            return failure;
        if (!EventuallyHandlingEvents([&] { return WindowTitled("已收 " + amount) == page.window; }))
            return "the page did not take the amount " + amount;
        if (!EventuallyHandlingEvents([&] { return m_dialog->isVisible(); }))
            return "no dialog";
        const QString shown = m_dialog->amountBox()->text();
        m_dialog->reject();
        return shown == amount ? QString() : "the dialog showed \"" + shown + "\" for " + amount;
    }

    // 取消 pressed, then 收费: the one dialog shown is 收费's.
    QString cancelOpensNothing(const Page& page)
    {
        const int holdsBefore = m_events.count(CardEvent::CARD_EVT_HOLD);
        const QString failure = press(page, QStringLiteral("12.34"), page.charge, {});
        if (!failure.isEmpty())
            return failure;
        const int holdsPerDialog = m_events.count(CardEvent::CARD_EVT_HOLD) - holdsBefore;
        if (const QString failure = type(page, QStringLiteral("9.99"), page.cancel, {}); !failure.isEmpty())
            return failure;
        if (!EventuallyHandlingEvents([&] { return WindowTitled(QStringLiteral("已取消 9.99")) == page.window; }))
            return "the page did not take 取消";
        const int holdsAfterCancel = m_events.count(CardEvent::CARD_EVT_HOLD);
        const QString next = press(page, QStringLiteral("56.78"), page.charge, {});
        if (!next.isEmpty())
            return next;
        return m_events.count(CardEvent::CARD_EVT_HOLD) - holdsAfterCancel == holdsPerDialog
                   ? QString()
                   : QStringLiteral("取消 opened the dialog");
    }
};

TEST_P(BrowserTest, FirefoxEsr)
{
    run({"Firefox ESR", [](const QString& profile, const QString& page) {
             // A private profile that skips the first start's welcome pages.
             QFile prefs(profile + "/user.js");
             if (prefs.open(QIODevice::WriteOnly))
                 prefs.write("user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                             "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
                             "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
                             "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
                             "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n");
             return QStringList{"firefox-esr", "--no-remote", "--profile", profile, "--width", "700", "--height", "600",
                                page};
         }});
}

TEST_P(BrowserTest, Chromium)
{
    run({"Chromium", [](const QString& profile, const QString& page) {
             // As root it runs only without its sandbox; --test-type keeps the bar that
             // warns of that, which would push the page down, away.
             return QStringList{"chromium", "--no-sandbox", "--test-type", "--user-data-dir=" + profile, "--no-first-run",
                                "--no-default-browser-check", "--disable-gpu", "--disable-features=Translate",
                                "--password-store=basic", "--force-renderer-accessibility", "--window-position=0,0", "--window-size=700,600", page};
         }});
}

INSTANTIATE_TEST_SUITE_P(Engine, BrowserTest, ::testing::Values(Engine::SQLite), EngineParamName);

} // namespace
} // namespace kavindo::test
