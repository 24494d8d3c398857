// A small charging program for the monitor's tests: an amount box and three
// buttons side by side. "收费" charges the amount and empties the box in its
// click handler, as real charging programs do.
//
// Arguments: the amount; then optionally "nested" (the amount box sits in a
// group box of its own, so it does not share a parent with the buttons) and
// "at=X,Y" (where the window goes; 100,100 without it).
// Once on the screen it prints the screen rectangle of the amount box ("金额")
// and of each button, one line each: "<caption> x y width height". Whenever
// the keyboard focus moves inside the active window it prints "focused
// <caption>".
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>

namespace {

void PrintRect(QTextStream& out, const QString& name, const QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    out << name << ' ' << at.x() << ' ' << at.y() << ' ' << widget->width() << ' ' << widget->height() << Qt::endl;
}

// Runs an action once, when the window first shows on the screen: before
// that, a click at its place would reach the desktop.
class OnFirstExposure : public QObject {
public:
    OnFirstExposure(QWindow& window, std::function<void()> action)
        : m_window(window)
        , m_action(std::move(action))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && m_window.isExposed() && m_action)
            std::exchange(m_action, {})();
        return false;
    }

private:
    QWindow& m_window;
    std::function<void()> m_action;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList options = app.arguments().mid(2);
    QWidget window;
    window.setWindowTitle(QStringLiteral("收费程序"));
    auto* layout = new QHBoxLayout(&window);
    auto* amount = new QLineEdit(app.arguments().value(1));
    if (options.contains(QStringLiteral("nested"))) {
        auto* group = new QGroupBox(QStringLiteral("金额"), &window);
        (new QHBoxLayout(group))->addWidget(amount);
        layout->addWidget(group);
    } else {
        layout->addWidget(amount);
    }
    QTextStream out(stdout);
    QList<QPushButton*> buttons;
    for (const QString& caption : {QStringLiteral("收费"), QStringLiteral("退费"), QStringLiteral("查询")}) {
        auto* button = new QPushButton(caption, &window);
        layout->addWidget(button);
        buttons << button;
        QObject::connect(button, &QPushButton::clicked, [&out, amount, caption] {
            out << "clicked " << caption << ' ' << amount->text() << Qt::endl;
            if (caption == QStringLiteral("收费"))
                amount->clear();
        });
    }
    QPoint position(100, 100);
    for (const QString& option : options)
        if (option.startsWith(QStringLiteral("at=")))
            position = QPoint(option.mid(3).section(',', 0, 0).toInt(), option.mid(3).section(',', 1, 1).toInt());
    window.move(position);
    QObject::connect(&app, &QApplication::focusChanged, [&out, amount](QWidget*, QWidget* now) {
        if (auto* button = qobject_cast<QPushButton*>(now))
            out << "focused " << button->text() << Qt::endl;
        else if (now == amount)
            out << "focused " << QStringLiteral("金额") << Qt::endl;
    });
    window.show();
    const OnFirstExposure printRects(*window.windowHandle(), [&] {
        PrintRect(out, QStringLiteral("金额"), amount);
        for (QPushButton* button : buttons)
            PrintRect(out, button->text(), button);
    });
    return app.exec();
}
