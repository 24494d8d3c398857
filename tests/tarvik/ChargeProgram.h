#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>

#include <functional>
#include <map>

#ifndef CHARGE_TOY_PATH
#error "CHARGE_TOY_PATH must name the tests' charging program"
#endif

namespace kavindo::test {

inline constexpr int kMonitorWaitMs = 20000;

// Runs the UI thread's events until done() or the generous time-out.
inline bool WaitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(kMonitorWaitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// The tests' charging program (ChargeToy.cpp) with its amount box holding
// amount, visible to AT-SPI, and clicked as a person clicks it. Children of its
// window: amount box 1, "收费" 2, "退费" 3, "查询" 4.
class ChargeProgram {
public:
    explicit ChargeProgram(const QString& amount)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(CHARGE_TOY_PATH), {amount});
    }
    ~ChargeProgram()
    {
        m_process.kill();
        m_process.waitForFinished(kMonitorWaitMs);
    }

    // True once the program shows its three buttons.
    bool waitUntilShown()
    {
        return m_process.waitForStarted(kMonitorWaitMs) && WaitFor([&] { return m_buttons.size() == 3 || !readLines(); }) &&
               m_buttons.size() == 3;
    }

    // Press, a short hold, release; returns once the program saw the click.
    void click(const QString& caption)
    {
        const QPoint centre = m_buttons.at(caption).center();
        const auto before = m_clicks.size();
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                    QStringList{"mousemove", QString::number(centre.x()), QString::number(centre.y()),
                                                "mousedown", "1", "sleep", "0.08", "mouseup", "1"}),
                  0);
        ASSERT_TRUE(WaitFor([&] { return m_clicks.size() > before || !readLines(); })) << "no click arrived";
    }

    // "<caption> <amount box text at the click>", one per click.
    const QStringList& clicks() const { return m_clicks; }

private:
    // Reads what the program printed; false once it has ended.
    bool readLines()
    {
        while (m_process.canReadLine()) {
            const QStringList fields = QString::fromUtf8(m_process.readLine()).trimmed().split(' ');
            if (fields.value(0) == QStringLiteral("clicked"))
                m_clicks << fields.mid(1).join(' ');
            else if (fields.size() == 5)
                m_buttons[fields[0]] = QRect(fields[1].toInt(), fields[2].toInt(), fields[3].toInt(), fields[4].toInt());
        }
        return m_process.state() == QProcess::Running;
    }

    QProcess m_process;
    std::map<QString, QRect> m_buttons;
    QStringList m_clicks;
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
