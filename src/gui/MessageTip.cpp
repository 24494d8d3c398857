#include "gui/MessageTip.h"

#include "gui/PopupStyle.h"
#include "gui/QtOneShotTimer.h"
#include "gui/WindowPlacement.h"

#include <QLabel>
#include <QPainter>

namespace kavindo {

namespace {

constexpr Colour kBackColor = 13172735;
constexpr Colour kTextColor = 255;
constexpr std::chrono::milliseconds kShowFor{3000};

constexpr QSize kClientUnits{164, 11};
constexpr QPoint kTextUnits{8, 1};
constexpr QSize kTextSizeUnits{140, 10};
constexpr int kFontPoints = 9;
// The strip has a thin border around its client area.
constexpr int kBorder = 1;

QPoint UnitsToPoint(QPoint units, qreal dpi)
{
    const QSize pixels = DialogUnitsToPixels(QSize(units.x(), units.y()), dpi);
    return {pixels.width(), pixels.height()};
}

} // namespace

MessageTip::MessageTip(QWidget* parent)
    : MessageTip(std::make_unique<QtOneShotTimer>(), parent)
{
}

MessageTip::MessageTip(std::unique_ptr<OneShotTimer> timer, QWidget* parent)
    : QDialog(parent)
    , m_timer(std::move(timer))
{
    MakeQuietPopup(*this);
    const qreal dpi = PrimaryScreenDpi();
    const QSize client = DialogUnitsToPixels(kClientUnits, dpi);
    setFixedSize(client + QSize(2 * kBorder, 2 * kBorder));

    QFont font = PopupFont();
    font.setPointSize(kFontPoints);
    setFont(font);

    m_label = new QLabel(this);
    m_label->setGeometry(QRect(UnitsToPoint(kTextUnits, dpi) + QPoint(kBorder, kBorder),
                               DialogUnitsToPixels(kTextSizeUnits, dpi)));
    // A notice too long for the line wraps, and only its first line shows.
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_label->setWordWrap(true);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, ToQColor(kTextColor));
    m_label->setPalette(palette);

    move(StartPosition(PrimaryScreenRect(), size()));
    m_timer->setCallback([this] { timerFired(); });
}

void MessageTip::showTip(std::string_view text)
{
    if (m_tipVisible) {
        hideStrip();
        m_tipVisible = false;
    }
    m_label->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    showStrip();
    m_timer->start(kShowFor);
    m_tipVisible = true;
}

void MessageTip::hideTip()
{
    hideStrip();
}

void MessageTip::place()
{
    move(MessageTipPosition(PrimaryScreenRect(), size()));
    if (m_mirror)
        m_mirror->refresh();
}

void MessageTip::raiseTip()
{
    if (m_mirror)
        m_mirror->refresh();
    else
        raise();
}

void MessageTip::showOn(std::unique_ptr<PopupSurface> surface)
{
    m_mirror = std::make_unique<PopupMirror>(*this, std::move(surface));
}

void MessageTip::showStrip()
{
    if (m_mirror) {
        m_mirror->show();
        return;
    }
    show();
    repaint();
}

void MessageTip::hideStrip()
{
    if (m_mirror)
        m_mirror->hide();
    hide();
}

QString MessageTip::tipText() const
{
    return m_label->text();
}

void MessageTip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(kBackColor));
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MessageTip::timerFired()
{
    if (!m_tipVisible)
        return;
    m_timer->stop();
    hideStrip();
    m_tipVisible = false;
}

} // namespace kavindo
