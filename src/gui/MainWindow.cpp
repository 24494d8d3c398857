#include "gui/MainWindow.h"

#include "app/MonitorLibrary.h"
#include "gui/MessageTip.h"
#include "gui/InfoWindow.h"
#include "platform/alsa/AlsaBeeper.h"
#include "platform/x11/X11ForegroundGuard.h"
#include "platform/x11/XTestKeyOutput.h"
#include "gui/SettingsDialog.h"
#include "core/LoadSettings.h"
#include "core/SettingsFile.h"
#include "gui/About.h"
#include "app/CardEventHandler.h"
#include "gui/MainBitmap.h"
#include "app/QtCardEventSink.h"
#include "gui/SampleHolder.h"
#include "app/UiCardEventSink.h"
#include "lookup/WebServiceLibrary.h"
#include "lookup/IdentityConnection.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>

namespace kavindo {

namespace {

// 32 x 32 dialog units at 1.5 pixels each.
constexpr int kWindowSize = 48;
constexpr double kOpacity = 153 / 255.0;
constexpr int kTrayRetryMs = 2000;
constexpr std::int32_t kSourceDatabase = 2;

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_beeper(std::make_shared<AlsaBeeper>())
    , m_keys(std::make_shared<XTestKeyOutput>())
    , m_tip(new MessageTip(this))
    , m_info(new InfoWindow(m_settings, *m_beeper, this))
    , m_sorvane(std::make_unique<WebServiceLibrary>())
    , m_connection(std::make_unique<IdentityConnection>(*m_tip))
    , m_guard(new X11ForegroundGuard(this))
{
    setWindowTitle(QStringLiteral("Kavindo"));
    setWindowIcon(QIcon(MainBitmap(64)));
    setFixedSize(kWindowSize, kWindowSize);
    if (!m_sorvane->loaded())
        QMessageBox::warning(nullptr, QStringLiteral("Kavindo"), QString::fromUtf8(kMessageSorvaneLoadFailed.data()));
    bindMonitor();

    // The log-in's "配置" opens the settings dialog itself; what it saves is
    // loaded after the log-in.
    m_openSettings = [this] { return runSettingsDialog(); };
    m_hideInfoTimer.setSingleShot(true);
    connect(&m_hideInfoTimer, &QTimer::timeout, m_info, &QWidget::hide);
    m_trayRetry.setInterval(kTrayRetryMs);
    connect(&m_trayRetry, &QTimer::timeout, this, [this] {
        if (hideInTray())
            m_trayRetry.stop();
    });
}

MainWindow::~MainWindow()
{
    stopReader();
}

bool MainWindow::initialise()
{
    setWindowOpacity(kOpacity);
    createMenu();
    m_tray = new QSystemTrayIcon(QIcon(MainBitmap(64)), this);
    m_tray->setToolTip(QStringLiteral("Kavindo"));
    m_tray->setContextMenu(m_menu);

    QDir().mkpath(QStringLiteral("Log"));
    QDir().mkpath(QStringLiteral("Photos"));
    createDeductionDialog();

    loadSettings();
    if (!logInAtStartUp())
        return false;
    if (m_settings.DBConfirm & kSourceDatabase)
        m_connection->ConnectDatabase();
    startReader();
    setOutput(m_settings.AutoStartInput);
    setAutoDeduct(m_settings.UseHook && m_settings.AutoHook);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.center() - rect().center());
    show();
    if (m_settings.MinMain && !hideInTray())
        m_trayRetry.start(); // no tray host yet: use one as soon as it appears
    return true;
}

void MainWindow::createMenu()
{
    m_menu = new QMenu(this);
    m_outputAction = m_menu->addAction(QStringLiteral("输出信息"), this, &MainWindow::toggleOutput);
    m_outputAction->setStatusTip(QStringLiteral("启用或关闭识别编号的输出功能"));
    m_outputAction->setCheckable(true);
    m_hideAction = m_menu->addAction(QStringLiteral("隐藏界面"), this, &MainWindow::toggleHidden);
    m_hideAction->setStatusTip(QStringLiteral("隐藏显示到任务栏"));
    m_hideAction->setCheckable(true);
    m_autoDeductAction = m_menu->addAction(QStringLiteral("自动扣款"), this, &MainWindow::toggleAutoDeduct);
    m_autoDeductAction->setStatusTip(QStringLiteral("启用或关闭自动扣款功能"));
    m_autoDeductAction->setCheckable(true);
    m_menu->addSeparator();
    m_switchUserAction = m_menu->addAction(QStringLiteral("切换用户"), this, &MainWindow::switchUser);
    m_switchUserAction->setStatusTip(QStringLiteral("切换已登录的用户"));
    QAction* settings = m_menu->addAction(QStringLiteral("设置选项"), this, &MainWindow::openSettings);
    settings->setStatusTip(QStringLiteral("设置Kavindo的选项"));
    m_menu->addSeparator();
    QAction* about = m_menu->addAction(QStringLiteral("关于"), this, &MainWindow::showAbout);
    about->setStatusTip(QStringLiteral("查看程序相关信息"));
    QAction* exit = m_menu->addAction(QStringLiteral("退出"), this, &MainWindow::shutdown);
    exit->setStatusTip(QStringLiteral("关闭Kavindo"));
}

// The window picker inside asks the monitor library for the controls it binds.
bool MainWindow::runSettingsDialog()
{
    SettingsDialog dialog(m_bindings, m_locators, m_monitor.get(), this);
    return dialog.exec() == QDialog::Accepted;
}

void MainWindow::loadSettings()
{
    LoadSettings(m_settings, m_bindings);
    if (m_settings.UseHook)
        LoadBindingLocators(m_locators);
    passBindingsToMonitor();
    refreshMenu();
}

void MainWindow::refreshMenu()
{
    m_hideAction->setChecked(m_settings.MinMain);
    m_switchUserAction->setEnabled(m_settings.Login);
    m_autoDeductAction->setEnabled(m_settings.UseHook);
}

bool MainWindow::startReader()
{
    m_sink = std::make_shared<QtCardEventSink>(
        this, [this](int code, CardHolder& holder, const std::string* notice) { onCardEvent(code, holder, notice); });
    ScanParams& params = m_reader.params();
    params.Window = m_sink;
    params.ClipboardOwner = m_sink;
    params.Keys = m_keys;
    params.Speaker = m_beeper;
    params.settings = m_settings;
    return StartReaderThread(m_reader) == 1;
}

void MainWindow::stopReader()
{
    // A reader thread waiting for this window must not keep it waiting in turn.
    if (m_sink)
        m_sink->cancel();
    StopReaderThread(m_reader);
}

void MainWindow::toggleOutput()
{
    setOutput(m_reader.params().PauseEvent->isSet());
}

void MainWindow::setOutput(bool on)
{
    ManualResetEvent& pause = *m_reader.params().PauseEvent;
    if (on)
        pause.reset();
    else
        pause.set();
    m_outputAction->setChecked(!pause.isSet());
    m_beeper->beep(kToggleBeepHz, kToggleBeepMs);
}

bool MainWindow::trayIconVisible() const
{
    return m_tray && m_tray->isVisible();
}

bool MainWindow::hideInTray()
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

void MainWindow::showFromTray()
{
    show();
    m_tray->hide();
    m_hideAction->setChecked(false);
    m_minMain = false;
}

void MainWindow::toggleHidden()
{
    m_trayRetry.stop();
    if (m_minMain)
        showFromTray();
    else
        hideInTray();
}

void MainWindow::showAbout()
{
    if (m_dialogBusy)
        return;
    m_dialogBusy = true;
    About about(this);
    about.exec();
    m_dialogBusy = false;
}

void MainWindow::openSettings()
{
    if (m_dialogBusy)
        return;
    m_dialogBusy = true;
    // No card is read while the dialog is open; afterwards output is as it was.
    const bool wasPaused = m_reader.params().PauseEvent->isSet();
    m_reader.params().PauseEvent->set();

    if (runSettingsDialog())
        applySavedSettings();

    if (m_reader.running() && !wasPaused)
        m_reader.params().PauseEvent->reset();
    m_dialogBusy = false;
}

// The dialog only wrote the file: the reader thread is restarted on what it wrote.
void MainWindow::applySavedSettings()
{
    m_tip->hideTip();
    stopReader();
    loadSettings();
    if (m_settings.DBConfirm & kSourceDatabase)
        m_connection->ConnectDatabase();
    startReader();
    // Automatic deduction follows the saved USEHOOK: on with it, off and the
    // monitor stopped without it.
    setAutoDeduct(m_settings.UseHook);
    if (!m_settings.UseHook)
        m_monitor->StopHook();
}

void MainWindow::showSample()
{
    m_info->setTexts(SampleHolder());
    m_info->show();
    m_info->raise();
    m_hideInfoTimer.start(CardEventHandler::kHideAfterMs);
}

void MainWindow::shutdown()
{
    if (m_shuttingDown)
        return;
    m_shuttingDown = true;
    m_trayRetry.stop();
    m_tray->hide();
    stopReader();
    stopMonitor();
    m_connection->Close();
    WriteSetting(kSectionAutoInput, "MinMain", m_minMain ? "TRUE" : "");
    QApplication::quit();
}

void MainWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), MainBitmap(width()));
}

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = true;
    QWidget::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        const QPoint cursor = event->globalPosition().toPoint();
        move(cursor.x() - width() / 2, cursor.y() - height() / 2);
    }
    QWidget::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu opens upwards from the click, its bottom edge on the cursor.
    m_menu->popup(event->globalPos() - QPoint(0, m_menu->sizeHint().height()));
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc does not close the program: it shows what the information window looks like.
    if (event->key() == Qt::Key_Escape) {
        showSample();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The window is closed only through the exit command, which saves the state first.
    if (!m_shuttingDown)
        event->ignore();
}

} // namespace kavindo
