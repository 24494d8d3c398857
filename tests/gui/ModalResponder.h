#pragma once

#include "support/ModalWatcher.h"

#include <QColorDialog>
#include <QMessageBox>

#include <optional>
#include <string>
#include <vector>

namespace kavindo::test {

// Answers the modal dialogs that the dialog under test opens while this object
// lives: message boxes are recorded and closed; a colour dialog records the
// colour it opened with, then takes the given choice or is cancelled.
class ModalResponder {
public:
    explicit ModalResponder(std::optional<QColor> colourChoice = std::nullopt)
    {
        m_watcher.onMessage = [this](QMessageBox& box) {
            messages.push_back(box.text());
            box.done(QMessageBox::Ok);
        };
        m_watcher.onDialog = [this, colourChoice](QDialog& dialog) {
            auto* chooser = qobject_cast<QColorDialog*>(&dialog);
            if (!chooser)
                return;
            openedWith.push_back(chooser->currentColor());
            if (colourChoice) {
                chooser->setCurrentColor(*colourChoice);
                chooser->accept();
            } else {
                chooser->reject();
            }
        };
    }

    std::vector<QString> messages;
    std::vector<QColor> openedWith;

private:
    std::vector<std::string> m_events;
    ModalWatcher m_watcher{m_events};
};

} // namespace kavindo::test
