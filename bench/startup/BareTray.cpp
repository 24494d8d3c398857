// The yardstick of scan's start-up: a Qt Widgets program that shows what a
// tray program cannot do without (a small frameless window, a tray icon with a
// five-entry menu) and nothing else.
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

QIcon PlainIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::darkBlue);
    QPainter painter(&pixmap);
    painter.fillRect(16, 16, 32, 32, Qt::white);
    return QIcon(pixmap);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window.setFixedSize(48, 48);

    QMenu menu;
    for (const char* entry : {"Output", "Hide", "Settings", "About", "Exit"})
        menu.addAction(QString::fromLatin1(entry));
    QObject::connect(menu.actions().last(), &QAction::triggered, &app, &QApplication::quit);

    QSystemTrayIcon tray(PlainIcon());
    tray.setContextMenu(&menu);
    window.show();
    tray.show();
    return QApplication::exec();
}
