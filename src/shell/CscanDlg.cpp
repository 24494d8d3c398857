#include "shell/CscanDlg.h"

#include "settings/LoadSettings.h"
#include "settings/SettingsFile.h"
#include "shell/About.h"
#include "shell/MainBitmap.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSystemTrayIcon>

namespace kavindo {

namespace {

// 32 x 32 dialog units at 1.5 pixels each.
constexpr int kWindowSize = 48;
constexpr double kOpacity = 153 / 255.0;
constexpr int kTrayRetryMs = 2000;

} // namespace

CscanDlg::CscanDlg(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Kavindo"));
    setWindowIcon(QIcon(MainBitmap(64)));
    setFixedSize(kWindowSize, kWindowSize);
    m_trayRetry.setInterval(kTrayRetryMs);
    connect(&m_trayRetry, &QTimer::timeout, this, [this] {
        if (hideInTray())
            m_trayRetry.stop();
    });
}

CscanDlg::~CscanDlg() = default;

bool CscanDlg::initialise()
{
    setWindowOpacity(kOpacity);
    createMenu();
    m_tray = new QSystemTrayIcon(QIcon(MainBitmap(64)), this);
    m_tray->setToolTip(QStringLiteral("Kavindo"));
    m_tray->setContextMenu(m_menu);

    QDir().mkpath(QStringLiteral("Log"));
    QDir().mkpath(QStringLiteral("Photos"));

    loadSettings();
    show();
    if (m_settings.MinMain && !hideInTray())
        m_trayRetry.start(); // no tray host yet: use one as soon as it appears
    return true;
}

void CscanDlg::createMenu()
{
    m_menu = new QMenu(this);
    m_hideAction = m_menu->addAction(QStringLiteral("隐藏界面"), this, &CscanDlg::toggleHidden);
    m_hideAction->setStatusTip(QStringLiteral("隐藏显示到任务栏"));
    m_hideAction->setCheckable(true);
    m_menu->addSeparator();
    QAction* about = m_menu->addAction(QStringLiteral("关于"), this, &CscanDlg::showAbout);
    about->setStatusTip(QStringLiteral("查看程序相关信息"));
    QAction* exit = m_menu->addAction(QStringLiteral("退出"), this, &CscanDlg::shutdown);
    exit->setStatusTip(QStringLiteral("关闭Kavindo"));
}

void CscanDlg::loadSettings()
{
    LoadSettings(m_settings, m_bindings);
    refreshMenu();
}

void CscanDlg::refreshMenu()
{
    m_hideAction->setChecked(m_settings.MinMain);
}

bool CscanDlg::hideInTray()
{
    // Without a tray host the window is the only way back to the menu: it stays.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        m_hideAction->setChecked(false);
        return false;
    }
    m_tray->show();
    hide();
    m_hideAction->setChecked(true);
    m_minMain = true;
    return true;
}

void CscanDlg::showFromTray()
{
    show();
    m_tray->hide();
    m_hideAction->setChecked(false);
    m_minMain = false;
}

void CscanDlg::toggleHidden()
{
    m_trayRetry.stop();
    if (m_minMain)
        showFromTray();
    else
        hideInTray();
}

void CscanDlg::showAbout()
{
    if (m_dialogBusy)
        return;
    m_dialogBusy = true;
    About about(this);
    about.exec();
    m_dialogBusy = false;
}

void CscanDlg::shutdown()
{
    if (m_shuttingDown)
        return;
    m_shuttingDown = true;
    m_tray->hide();
    WriteSetting(kSectionAutoInput, "MinMain", m_minMain ? "TRUE" : "");
    QApplication::quit();
}

void CscanDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), MainBitmap(width()));
}

void CscanDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = true;
    QWidget::mousePressEvent(event);
}

void CscanDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        const QPoint cursor = event->globalPosition().toPoint();
        move(cursor.x() - width() / 2, cursor.y() - height() / 2);
    }
    QWidget::mouseMoveEvent(event);
}

void CscanDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void CscanDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu opens upwards from the click, its bottom edge on the cursor.
    m_menu->popup(event->globalPos() - QPoint(0, m_menu->sizeHint().height()));
}

void CscanDlg::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
}

void CscanDlg::closeEvent(QCloseEvent* event)
{
    // The window is closed only through the exit command, which saves the state first.
    if (!m_shuttingDown)
        event->ignore();
}

} // namespace kavindo
