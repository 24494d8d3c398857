#pragma once

#include "core/NoticeDisplay.h"
#include "gui/OneShotTimer.h"
#include "gui/PopupMirror.h"

#include <QDialog>

#include <memory>

class QLabel;

namespace kavindo {

// The one-line strip in the bottom-right corner that shows a notice for 3
// seconds. The main window owns one and reuses it for every notice.
class MessageTip : public QDialog, public NoticeDisplay {
    Q_OBJECT

public:
    explicit MessageTip(QWidget* parent = nullptr);
    // With a timer of the caller's, so that tests can drive the 3 seconds.
    explicit MessageTip(std::unique_ptr<OneShotTimer> timer, QWidget* parent = nullptr);

    // Shows text for 3 seconds; a notice still on screen is hidden first, so the
    // new one gets its full 3 seconds.
    void showTip(std::string_view text) override;
    // Hides the strip at once. The running 3 seconds still end as usual, so a
    // notice shown after them is not taken for a replacement.
    void hideTip() override;
    // On every card event: right edge on the screen's right edge, top 50 pixels
    // above the screen's bottom.
    void place();
    // Brings the strip to the top again, as it is.
    void raiseTip();
    // From now on shown as its picture on surface instead of as a window.
    void showOn(std::unique_ptr<PopupSurface> surface);

    QString tipText() const;
    // Set from showing a notice until its 3 seconds end.
    bool tipVisible() const { return m_tipVisible; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void timerFired();
    void showStrip();
    void hideStrip();

    std::unique_ptr<OneShotTimer> m_timer;
    QLabel* m_label = nullptr;
    bool m_tipVisible = false;
    std::unique_ptr<PopupMirror> m_mirror;
};

} // namespace kavindo
