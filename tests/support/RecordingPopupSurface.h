#pragma once

#include "platform/PopupSurface.h"

#include <QImage>
#include <QPoint>

#include <memory>

namespace kavindo::test {

// What a PopupSurface was last given, kept where the test can see it after the
// surface has gone to its window.
struct PopupRecord {
    bool shown = false;
    int showings = 0;
    QImage picture;
    QPoint at;
};

class RecordingPopupSurface : public PopupSurface {
public:
    explicit RecordingPopupSurface(std::shared_ptr<PopupRecord> record)
        : m_record(std::move(record))
    {
    }

    void show(const std::uint8_t* pixels, int width, int height, int stride, int x, int y) override
    {
        m_record->picture = QImage(pixels, width, height, stride, QImage::Format_ARGB32_Premultiplied).copy();
        m_record->at = QPoint(x, y);
        m_record->shown = true;
        ++m_record->showings;
    }
    void hide() override { m_record->shown = false; }

private:
    std::shared_ptr<PopupRecord> m_record;
};

} // namespace kavindo::test
