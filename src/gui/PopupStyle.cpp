#include "gui/PopupStyle.h"

#include "gui/InfoTexts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kavindo {

void MakeQuietPopup(QWidget& window)
{
    window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setFocusPolicy(Qt::NoFocus);
}

QFont PopupFont()
{
    QFont font;
    font.setFamilies({QString::fromUtf8(kInfoFontFace.data(), static_cast<qsizetype>(kInfoFontFace.size())),
                      QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    font.setStyleHint(QFont::SansSerif, QFont::NoAntialias);
    return font;
}

QRect PrimaryScreenRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

qreal PrimaryScreenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

} // namespace kavindo
