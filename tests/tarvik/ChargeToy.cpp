// A small charging program for the monitor's tests: an amount box and three
// buttons side by side. "收费" charges the amount and empties the box in its
// click handler, as real charging programs do. Once shown it prints the
// screen rectangle of each button, one line each: "<caption> x y width height".
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("收费程序"));
    auto* layout = new QHBoxLayout(&window);
    auto* amount = new QLineEdit(app.arguments().value(1), &window);
    layout->addWidget(amount);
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
    window.move(100, 100);
    window.show();
    QTimer::singleShot(300, [&] {
        for (QPushButton* button : buttons) {
            const QPoint at = button->mapToGlobal(QPoint(0, 0));
            out << button->text() << ' ' << at.x() << ' ' << at.y() << ' ' << button->width() << ' '
                << button->height() << Qt::endl;
        }
    });
    return app.exec();
}
