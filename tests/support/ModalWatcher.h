#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace kavindo::test {

// Plays the operator for modal windows: every 20 ms it looks at the active
// modal window. A message box is recorded ("message <caption>|<text>|<icon>")
// and handed to onMessage, which answers it, or without one closed with OK;
// any other dialog is recorded ("dialog <objectName>") and handed to onDialog,
// which fills it and presses its buttons. Actions are queued, so that a box
// opened by a press is seen by the next look.
class ModalWatcher {
public:
    explicit ModalWatcher(std::vector<std::string>& events)
        : m_events(events)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }

    std::function<void(QMessageBox&)> onMessage;
    std::function<void(QDialog&)> onDialog;

    static std::string IconName(QMessageBox::Icon icon)
    {
        switch (icon) {
        case QMessageBox::NoIcon: return "none";
        case QMessageBox::Information: return "information";
        case QMessageBox::Warning: return "warning";
        case QMessageBox::Critical: return "error";
        case QMessageBox::Question: return "question";
        }
        return "?";
    }

    // Presses a button of the dialog by its object name, from the event loop.
    static void Press(QDialog& dialog, const char* button)
    {
        QWidget* widget = dialog.findChild<QWidget*>(QLatin1String(button));
        if (widget)
            QMetaObject::invokeMethod(widget, "click", Qt::QueuedConnection);
    }

private:
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || m_seen.contains(modal))
            return;
        m_seen.push_back(modal);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            m_events.push_back("message " + box->windowTitle().toStdString() + "|" + box->text().toStdString() + "|"
                               + IconName(box->icon()));
            if (onMessage)
                onMessage(*box);
            else
                QMetaObject::invokeMethod(box, "accept", Qt::QueuedConnection);
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (!dialog)
            return;
        m_events.push_back("dialog " + dialog->objectName().toStdString());
        if (onDialog)
            onDialog(*dialog);
    }

    std::vector<std::string>& m_events;
    QTimer m_timer;
    QList<QPointer<QWidget>> m_seen;
};

} // namespace kavindo::test
