#pragma once

#include <QApplication>
#include <QColorDialog>
#include <QMessageBox>
#include <QTimer>

#include <optional>
#include <vector>

namespace kavindo::test {

// Answers the modal dialogs that the dialog under test opens while this object
// lives: message boxes are recorded and closed; a colour dialog records the
// colour it opened with, then takes the given choice or is cancelled.
class ModalResponder : public QObject {
public:
    explicit ModalResponder(std::optional<QColor> colourChoice = std::nullopt)
        : m_colourChoice(colourChoice)
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalResponder::answer);
        m_timer.start(10);
    }

    std::vector<QString> messages;
    std::vector<QColor> openedWith;

private:
    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages.push_back(box->text());
            box->done(QMessageBox::Ok);
        } else if (auto* chooser = qobject_cast<QColorDialog*>(modal)) {
            openedWith.push_back(chooser->currentColor());
            if (m_colourChoice) {
                chooser->setCurrentColor(*m_colourChoice);
                chooser->accept();
            } else {
                chooser->reject();
            }
        }
    }

    std::optional<QColor> m_colourChoice;
    QTimer m_timer;
};

} // namespace kavindo::test
