#include "gui/InfoWindow.h"

#include "gui/InfoTexts.h"
#include "gui/PopupStyle.h"
#include "gui/WindowPlacement.h"
#include "gui/Utf8Text.h"
#include "core/Log.h"
#include "core/CardHolder.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace kavindo {

namespace {

constexpr QSize kWindowUnits{169, 92};
constexpr QPoint kFrameUnits{3, 0};
constexpr QSize kFrameSizeUnits{166, 90};
constexpr int kFontPixels = 12;

// Painting uses fixed pixel positions, whatever the window's size.
constexpr QPoint kNameAt{10, 15};
constexpr QPoint kStatusAt{10, 35};
constexpr QPoint kNumberAt{10, 55};
constexpr QPoint kDeptLabelAt{10, 70};
constexpr QRect kDeptBlock{QPoint(45, 70), QPoint(159, 117)};
constexpr QPoint kRemarkAt{10, 120};
// The photo rectangle is the client rectangle with these edges moved inwards.
constexpr int kPhotoLeft = 160;
constexpr int kPhotoTop = 10;
constexpr int kPhotoRight = 5;
constexpr int kPhotoBottom = 6;

// Text drawn with its top-left corner at the point.
void DrawLine(QPainter& painter, QPoint at, const QString& text)
{
    painter.drawText(QPoint(at.x(), at.y() + painter.fontMetrics().ascent()), text);
}

QRect FrameRect(qreal dpi)
{
    const QSize origin = DialogUnitsToPixels(QSize(kFrameUnits.x(), kFrameUnits.y()), dpi);
    return QRect(QPoint(origin.width(), origin.height()), DialogUnitsToPixels(kFrameSizeUnits, dpi));
}

// An etched frame without a title around the texts: a group box's line sits
// half a text line below its top. Drawn by hand because the styles' group
// boxes tint their inside, which would change the status colours.
void DrawEtchedFrame(QPainter& painter, const QRect& box)
{
    const QRect line = box.adjusted(0, kFontPixels / 2, 0, 0);
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(line.adjusted(0, 0, -2, -2));
    painter.setPen(Qt::white);
    painter.drawRect(line.adjusted(1, 1, -1, -1));
}

} // namespace

InfoWindow::InfoWindow(const Settings& settings, Beeper& beeper, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_beeper(beeper)
{
    MakeQuietPopup(*this);
    const qreal dpi = PrimaryScreenDpi();
    setFixedSize(DialogUnitsToPixels(kWindowUnits, dpi));
    m_frame = FrameRect(dpi);
    move(StartPosition(PrimaryScreenRect(), size()));
}

void InfoWindow::place()
{
    move(InfoWindowPosition(PrimaryScreenRect(), size(), m_settings.Left, m_settings.Up));
    contentChanged();
}

void InfoWindow::fill(const CardHolder& holder)
{
    FillInfoContent(m_content, holder, m_settings, m_beeper);
    contentChanged();
}

void InfoWindow::setTexts(const InfoContent& texts)
{
    const Colour back = m_content.BackColor;
    const Colour text = m_content.TextColor;
    m_content = texts;
    m_content.BackColor = back;
    m_content.TextColor = text;
    contentChanged();
}

void InfoWindow::showInfo()
{
    hideInfo();
    if (m_settings.Show)
        present();
}

void InfoWindow::present()
{
    if (m_mirror) {
        m_mirror->show();
        return;
    }
    show();
    raise();
    repaint();
}

void InfoWindow::raiseInfo()
{
    if (!m_mirror)
        raise();
    contentChanged();
}

void InfoWindow::hideInfo()
{
    if (m_mirror)
        m_mirror->hide();
    hide();
}

void InfoWindow::showOn(std::unique_ptr<PopupSurface> surface)
{
    m_mirror = std::make_unique<PopupMirror>(*this, std::move(surface));
}

void InfoWindow::contentChanged()
{
    update();
    if (m_mirror)
        m_mirror->refresh();
}

void InfoWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawTexts(painter);
    DrawEtchedFrame(painter, m_frame);
    drawPhoto(painter);
}

void InfoWindow::drawTexts(QPainter& painter) const
{
    QFont font = PopupFont();
    font.setPixelSize(kFontPixels);
    painter.setFont(font);

    const QColor back = ToQColor(m_content.BackColor);
    painter.fillRect(rect(), back);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(back);
    painter.setPen(ToQColor(m_content.TextColor));

    DrawLine(painter, kNameAt, Utf8Text(kInfoLabelName) + Utf8Text(m_content.ShownName));
    DrawLine(painter, kStatusAt, Utf8Text(kInfoLabelStatus) + Utf8Text(m_content.ShownStatus));
    DrawLine(painter, kNumberAt, Utf8Text(kInfoLabelNumber) + Utf8Text(m_content.ShownNumber));
    DrawLine(painter, kDeptLabelAt, Utf8Text(kInfoLabelDept));
    painter.drawText(kDeptBlock, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Utf8Text(m_content.ShownDept));
    DrawLine(painter, kRemarkAt, Utf8Text(kInfoLabelRemark) + Utf8Text(m_content.ShownRemark));
    painter.setBackgroundMode(Qt::TransparentMode);
}

// A photo that cannot be read is skipped; one that cannot be decoded or drawn
// leaves the background and a log line.
void InfoWindow::drawPhoto(QPainter& painter) const
{
    if (!m_content.ShowPhoto || m_content.PhotoPath.empty())
        return;
    QFile file(QString::fromStdString(m_content.PhotoPath));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return;

    QImage photo;
    if (!photo.loadFromData(bytes)) {
        WriteLog(kInfoLoadFailed, kLogPicture);
        return;
    }
    const QRect target = rect().adjusted(kPhotoLeft, kPhotoTop, -kPhotoRight, -kPhotoBottom);
    if (target.isEmpty() || !painter.isActive()) {
        WriteLog(kInfoRenderFailed, kLogPicture);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, photo);
}

} // namespace kavindo
