// The window picker with a real drag under Xvfb: xdotool presses on a binding
// field of the settings dialog, moves onto the tests' charging program and
// releases there; the monitor library names the control.
#include "ModalResponder.h"
#include "SettingsDialogFixture.h"
#include "app/MonitorLibrary.h"
#include "gui/SetupControlIds.h"
#include "libs/tarvik/ChargeProgram.h"

#include <QScrollArea>
#include <QWindow>

namespace kavindo::test {
namespace {

using namespace setup;

// Counts the mouse presses and releases that reach this program's windows.
class MouseButtonCount : public QObject {
public:
    MouseButtonCount() { QCoreApplication::instance()->installEventFilter(this); }

    int presses = 0;
    int releases = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched->isWindowType() && event->type() == QEvent::MouseButtonPress)
            ++presses;
        else if (watched->isWindowType() && event->type() == QEvent::MouseButtonRelease)
            ++releases;
        return false;
    }
};

class WindowPickerTest : public SettingsDialogFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_monitor.loaded()) << m_monitor.loadError();
        ASSERT_TRUE(m_program.waitUntilShown(m_monitor)) << "the charging program never became visible to the monitor";
        // The program along the top of the screen, the dialog below it.
        open(&m_monitor).fitToScreen(QRect(0, 120, 1024, 640));
        m_dialog->findChild<QScrollArea*>()->ensureWidgetVisible(label(kFirstButtonField));
        m_dialog->findChild<QScrollArea*>()->ensureWidgetVisible(label(kFirstAmountField + 4));
        // On the screen, not only shown: a press before that reaches the desktop.
        ASSERT_TRUE(EventuallyHandlingEvents([&] {
            return m_dialog->windowHandle() && m_dialog->windowHandle()->isExposed() && label(kFirstButtonField)->isVisible();
        }));
        QCoreApplication::processEvents();
    }

    QPoint fieldCentre(int id) { return label(id)->mapToGlobal(label(id)->rect().center()); }

    // Runs xdotool while this thread goes on handling the dialog's events.
    void xdotool(const QStringList& arguments)
    {
        QProcess process;
        process.start(QStringLiteral("xdotool"), arguments);
        ASSERT_TRUE(EventuallyHandlingEvents([&] { return process.state() == QProcess::NotRunning; }));
        ASSERT_EQ(process.exitCode(), 0);
        QCoreApplication::processEvents();
    }
    // Each returns once the dialog has handled the press or the release: the
    // field grabs the pointer, so the release comes here wherever it happens.
    void pressAt(const QPoint& at)
    {
        const int before = m_buttons.presses;
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "mousedown", "1"});
        ASSERT_TRUE(EventuallyHandlingEvents([&] { return m_buttons.presses > before; })) << "no press arrived";
    }
    void releaseAt(const QPoint& at)
    {
        const int before = m_buttons.releases;
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "mouseup", "1"});
        ASSERT_TRUE(EventuallyHandlingEvents([&] { return m_buttons.releases > before; })) << "no release arrived";
    }
    void drag(int field, const QPoint& to)
    {
        pressAt(fieldCentre(field));
        releaseAt(to);
    }

    MonitorLibrary m_monitor{TARVIK_LIBRARY_PATH};
    ChargeProgram m_program{QStringLiteral("12.50"), {QStringLiteral("at=0,0")}};
    ModalResponder m_responder; // a message box records its text instead of waiting
    MouseButtonCount m_buttons;
};

TEST_F(WindowPickerTest, DragBindsTheButtonOrAmountBoxUnderTheReleaseAndSavingKeepsIt)
{
    pressAt(fieldCentre(kFirstButtonField + 2));
    EXPECT_EQ(QWidget::mouseGrabber(), label(kFirstButtonField + 2)) << "the field holds the pointer during the drag";
    releaseAt(m_program.centre(QStringLiteral("退费")));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    ASSERT_EQ(m_responder.messages, std::vector<QString>{});
    EXPECT_EQ(m_dialog->bindings()[2].buttonId, 3u);
    EXPECT_STREQ(m_dialog->bindings()[2].caption, "退费");
    EXPECT_EQ(m_dialog->bindings()[2].amountId, 0u);
    EXPECT_EQ(label(kFirstButtonField + 2)->text(), QStringLiteral("退费"));
    EXPECT_EQ(m_dialog->locators()[2].button, (ControlLocator{"charge-toy", "收费程序", "2", "push button"}));

    drag(kFirstAmountField, m_program.centre(ChargeProgram::kAmountBox));
    EXPECT_EQ(m_dialog->bindings()[0].amountId, 1u);
    EXPECT_EQ(m_dialog->bindings()[0].buttonId, 0u);
    EXPECT_EQ(label(kFirstAmountField)->text(), QStringLiteral("12.50"));
    EXPECT_EQ(m_dialog->locators()[0].amount.role, "text");

    check(kUseHook)->setChecked(true);
    m_dialog->accept();
    ASSERT_TRUE(accepted());
    EXPECT_EQ(ReadSetting(kSectionHook, "Button2"), "退费");
    EXPECT_EQ(ReadSetting(kSectionHook, "ButtonID2"), "3");
    EXPECT_EQ(ReadSetting(kSectionHook, "ButtonPath2"), "2");
    EXPECT_EQ(ReadSetting(kSectionHook, "Edit0"), "1");
    EXPECT_EQ(ReadSetting(kSectionHook, "EditWindow0"), "收费程序");

    // Reopened as the program does it, with the bindings it took from the save:
    // the bound amount box shows "OK!", the button its caption; the locators
    // come from the file.
    m_bindings = m_dialog->bindings();
    m_locators = {};
    open(&m_monitor);
    EXPECT_EQ(label(kFirstAmountField)->text(), QStringLiteral("OK!"));
    EXPECT_EQ(label(kFirstButtonField + 2)->text(), QStringLiteral("退费"));
    EXPECT_EQ(m_dialog->locators()[0].amount.path, "0");
}

// The picker binds on the dialog's copy: cancelling leaves the program's
// bindings and the file as they were, and the next opening shows nothing of it.
TEST_F(WindowPickerTest, APickInACancelledDialogIsKeptNowhere)
{
    drag(kFirstButtonField + 2, m_program.centre(QStringLiteral("退费")));
    ASSERT_EQ(m_dialog->bindings()[2].buttonId, 3u);
    check(kUseHook)->setChecked(true);
    click(2);
    ASSERT_EQ(m_dialog->result(), QDialog::Rejected);
    EXPECT_EQ(m_bindings[2].buttonId, 0u);
    EXPECT_EQ(m_locators[2].button, ControlLocator{});
    EXPECT_FALSE(std::filesystem::exists(settingsPath()));

    open(&m_monitor);
    EXPECT_EQ(label(kFirstButtonField + 2)->text(), QStringLiteral("扣费按钮3"));
}

TEST_F(WindowPickerTest, PressOutsideTheFieldsStartsNoDrag)
{
    const ButtonBindings before = m_dialog->bindings();
    pressAt(check(kUseHook)->mapToGlobal(QPoint(-20, 5)));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    releaseAt(m_program.centre(QStringLiteral("退费")));
    EXPECT_EQ(std::memcmp(&before, &m_dialog->bindings(), sizeof before), 0);
    EXPECT_EQ(m_responder.messages, std::vector<QString>{});
}

TEST_F(WindowPickerTest, ReleaseWhereNoControlCanBeIdentifiedSaysSoAndBindsNothing)
{
    drag(kFirstButtonField + 1, QPoint(1000, 40)); // the bare desktop, right of the program
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return !m_responder.messages.empty(); }));
    EXPECT_TRUE(m_responder.messages[0].startsWith(QStringLiteral("无法识别鼠标所指的控件")))
        << m_responder.messages[0].toStdString();
    EXPECT_EQ(m_dialog->bindings()[1].buttonId, 0u);
    EXPECT_EQ(label(kFirstButtonField + 1)->text(), QStringLiteral("扣费按钮2"));
}

} // namespace
} // namespace kavindo::test
