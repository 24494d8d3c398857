#pragma once

#include "gui/InfoContent.h"
#include "gui/PopupMirror.h"
#include "platform/Beeper.h"
#include "core/Settings.h"

#include <QDialog>

#include <memory>

namespace kavindo {

// The pop-up that shows the holder of the card just read: name, status,
// identifier, department, remark and photo, in the colours of the holder's
// status. The main window creates it hidden and keeps it; the card-event
// handler places, fills and shows it, and hides it again after a while.
class InfoWindow : public QDialog {
public:
    // settings is the main window's record and must outlive the window; it is
    // read at every step, so a reload takes effect with the next card.
    InfoWindow(const Settings& settings, Beeper& beeper, QWidget* parent = nullptr);

    // On every card event: moves the window, keeping its size, by LEFT and UP.
    void place();
    // After a card has been read and looked up: takes the holder (its
    // identifier as the handler chose it) and beeps for a status that is not
    // normal.
    void fill(const CardHolder& holder);
    // Replaces the texts and the photo, keeping the colours: the main window's
    // Esc shows sample data this way.
    void setTexts(const InfoContent& texts);
    // Hides the window and shows it again on top, with its present content,
    // when SHOW is set. Hiding it again later is up to the caller.
    void showInfo();
    // Shows it on top now, with its present content, whatever SHOW says.
    void present();
    // Brings it to the top again with its present content.
    void raiseInfo();
    void hideInfo();
    // From now on shown as its picture on surface instead of as a window.
    void showOn(std::unique_ptr<PopupSurface> surface);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void contentChanged();
    void drawTexts(QPainter& painter) const;
    void drawPhoto(QPainter& painter) const;

    const Settings& m_settings;
    Beeper& m_beeper;
    InfoContent m_content;
    QRect m_frame;
    std::unique_ptr<PopupMirror> m_mirror;
};

} // namespace kavindo
