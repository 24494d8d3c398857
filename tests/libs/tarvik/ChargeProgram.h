#pragma once

#include "core/ControlPicker.h"
#include "support/EventuallyHandlingEvents.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRect>

#include <map>

#ifndef CHARGE_TOY_PATH
#error "CHARGE_TOY_PATH must name the tests' charging program"
#endif

namespace kavindo::test {

inline constexpr int kMonitorWaitMs = 20000;

// The tests' charging program (ChargeToy.cpp) with its amount box holding
// amount, visible to AT-SPI, and clicked as a person clicks it. Children of its
// window: amount box 1 (or, with "nested", the group box holding it), "收费" 2,
// "退费" 3, "查询" 4. options: those of ChargeToy.
class ChargeProgram {
public:
    static constexpr const char* kAmountBox = "金额";

    explicit ChargeProgram(const QString& amount, const QStringList& options = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(CHARGE_TOY_PATH), QStringList{amount} + options);
    }
    ~ChargeProgram()
    {
        m_process.kill();
        m_process.waitForFinished(kMonitorWaitMs);
    }

    // True once the program shows its amount box and three buttons and the
    // monitor sees them: a busy machine may show the program before it is on
    // the accessibility bus.
    bool waitUntilShown(ControlPicker& monitor)
    {
        if (!m_process.waitForStarted(kMonitorWaitMs) ||
            !EventuallyHandlingEvents([&] { return m_controls.size() == 4 || !readLines(); }) || m_controls.size() != 4)
            return false;
        return EventuallyHandlingEvents([&] {
            PickedControl control;
            std::string reason;
            return monitor.PickControl(centre(kAmountBox).x(), centre(kAmountBox).y(), control, reason);
        });
    }

    // The centre of a button (by caption) or of the amount box (kAmountBox), on the screen.
    QPoint centre(const QString& control) const { return m_controls.at(control).center(); }

    // Press, a short hold, release; returns once the program saw the click.
    void click(const QString& caption)
    {
        const auto before = m_clicks.size();
        ASSERT_EQ(Xdotool({"mousemove", QString::number(centre(caption).x()), QString::number(centre(caption).y()),
                           "mousedown", "1", "sleep", "0.08", "mouseup", "1"}),
                  0);
        ASSERT_TRUE(waitForClick(before)) << "no click arrived";
    }

    // Puts the keyboard focus into the amount box, then moves it on with Tab
    // tabs times and presses key there; returns once the program saw a click.
    void pressKeyAfterTabs(int tabs, const QString& key)
    {
        const auto before = m_clicks.size();
        ASSERT_EQ(Xdotool({"mousemove", QString::number(centre(kAmountBox).x()),
                           QString::number(centre(kAmountBox).y()), "click", "1"}),
                  0);
        // Keys reach the box only once its window is active and the box has the focus.
        const auto amountBoxFocused = [&] { return m_focused == QString::fromUtf8(kAmountBox); };
        ASSERT_TRUE(EventuallyHandlingEvents([&] { return !readLines() || amountBoxFocused(); }) && amountBoxFocused())
            << "the amount box never got the keyboard focus";
        QStringList keys;
        for (int i = 0; i < tabs; ++i)
            keys << "key" << "Tab";
        keys << "key" << key;
        ASSERT_EQ(Xdotool(keys), 0);
        ASSERT_TRUE(waitForClick(before)) << "no click arrived";
    }

    static int Xdotool(const QStringList& arguments) { return QProcess::execute(QStringLiteral("xdotool"), arguments); }

    // xdotool's arguments typing text key by key: its "type" would take the
    // rest of the line as its text.
    static QStringList TypedKeys(const QString& text)
    {
        QStringList keys;
        for (const QChar c : text)
            keys << "key" << (c == '.' ? QStringLiteral("period") : QString(c));
        return keys;
    }

    // xdotool's arguments for a click at a point of the screen 50 ms after
    // the pointer got there: press, a short hold, release.
    static QStringList ClickAt(QPoint at)
    {
        return {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.05",
                "mousedown", "1", "sleep", "0.08", "mouseup", "1"};
    }

    // "<caption> <amount box text at the click>", one per click.
    const QStringList& clicks() const { return m_clicks; }

private:
    bool waitForClick(qsizetype before)
    {
        return EventuallyHandlingEvents([&] { return m_clicks.size() > before || !readLines(); });
    }

    // Reads what the program printed; false once it has ended.
    bool readLines()
    {
        while (m_process.canReadLine()) {
            const QStringList fields = QString::fromUtf8(m_process.readLine()).trimmed().split(' ');
            if (fields.value(0) == QStringLiteral("clicked"))
                m_clicks << fields.mid(1).join(' ');
            else if (fields.value(0) == QStringLiteral("focused"))
                m_focused = fields.value(1);
            else if (fields.size() == 5)
                m_controls[fields[0]] = QRect(fields[1].toInt(), fields[2].toInt(), fields[3].toInt(), fields[4].toInt());
        }
        return m_process.state() == QProcess::Running;
    }

    QProcess m_process;
    std::map<QString, QRect> m_controls;
    QStringList m_clicks;
    QString m_focused; // the control that has the keyboard focus
};

// The bindings of the charging program: "收费" as binding 0, "退费" as binding
// 3, "查询" with its caption only (not bound).
inline ButtonBindings ChargeProgramBindings()
{
    ButtonBindings bindings{};
    for (std::size_t i = 0; i < bindings.size(); ++i)
        bindings[i].bindingNumber = kFirstBindingNumber + static_cast<std::uint32_t>(i);
    const auto bind = [&](std::size_t index, const char* caption, std::uint32_t button, std::uint32_t amount) {
        std::snprintf(bindings[index].caption, sizeof bindings[index].caption, "%s", caption);
        bindings[index].buttonId = button;
        bindings[index].amountId = amount;
    };
    bind(0, "收费", 2, 1);
    bind(3, "退费", 3, 1);
    bind(4, "查询", 0, 0);
    return bindings;
}

} // namespace kavindo::test
