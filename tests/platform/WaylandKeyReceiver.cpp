// wayland-key-receiver: a native Wayland Qt window for the typing tests (run it
// with QT_QPA_PLATFORM=wayland). It appends what arrives to a file as text,
// Enter as a line break and shortcuts as "<Ctrl+Shift+1>", and keeps in
// FILE.held how many keys are down at the moment. It creates FILE.ready once
// it has the keyboard focus, and adds a line to FILE.focus-lost each time it
// loses it.
//
//   wayland-key-receiver FILE
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QRasterWindow>
#include <QSet>

#include <cstdio>

namespace {

class Receiver : public QRasterWindow {
public:
    explicit Receiver(const QString& path)
        : m_out(path)
        , m_path(path)
    {
        m_out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
        setTitle(QStringLiteral("wayland-key-receiver"));
        resize(300, 80);
        writeHeld();
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn)
            QFile(m_path + QStringLiteral(".ready")).open(QIODevice::WriteOnly);
        if (e->type() == QEvent::FocusOut) {
            QFile lost(m_path + QStringLiteral(".focus-lost"));
            if (lost.open(QIODevice::WriteOnly | QIODevice::Append))
                lost.write("lost\n");
        }
        return QRasterWindow::event(e);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        if (!e->isAutoRepeat())
            m_down.insert(e->nativeScanCode());
        writeHeld();
        const Qt::KeyboardModifiers mods = e->modifiers();
        if (e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control)
            return;
        if (mods & Qt::ControlModifier) {
            // The key as on the key cap, whatever Shift makes of it.
            QString text = QStringLiteral("<Ctrl");
            if (mods & Qt::ShiftModifier)
                text += QStringLiteral("+Shift");
            text += QLatin1Char('+') + QKeySequence(e->key()).toString() + QLatin1Char('>');
            append(text);
        } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            append(QStringLiteral("\n"));
        } else {
            append(e->text());
        }
    }

    void keyReleaseEvent(QKeyEvent* e) override
    {
        if (!e->isAutoRepeat())
            m_down.remove(e->nativeScanCode());
        writeHeld();
    }

private:
    void append(const QString& text) { m_out.write(text.toUtf8()); }

    void writeHeld()
    {
        QFile held(m_path + QStringLiteral(".held"));
        if (held.open(QIODevice::WriteOnly | QIODevice::Truncate))
            held.write(QByteArray::number(m_down.size()));
    }

    QFile m_out;
    QString m_path;
    QSet<quint32> m_down;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: wayland-key-receiver FILE\n");
        return 2;
    }
    Receiver window(QString::fromLocal8Bit(argv[1]));
    window.show();
    return QGuiApplication::exec();
}
