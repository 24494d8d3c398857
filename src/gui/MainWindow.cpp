#include "gui/MainWindow.h"

#include "app/CardEventHandler.h"
#include "app/MonitorLibrary.h"
#include "core/DataDirectory.h"
#include "core/Log.h"
#include "core/SettingsFile.h"
#include "gui/About.h"
#include "gui/InfoWindow.h"
#include "gui/MainBitmap.h"
#include "gui/MessageTip.h"
#include "gui/SampleHolder.h"
#include "gui/SettingsDialog.h"
#include "lookup/WebServiceLibrary.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>

#include <iostream>

namespace kavindo {

namespace {

// 32 x 32 dialog units at 1.5 pixels each.
constexpr int kWindowSize = 48;
constexpr double kOpacity = 153 / 255.0;
constexpr int kTrayRetryMs = 2000;
constexpr int kTrayWatchMs = 1000;

} // namespace

MainWindow::MainWindow(Desktop desktop, std::shared_future<LoadableLibraries> libraries, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_tip(new MessageTip(this))
    , m_controller(std::move(desktop), *this, *m_tip, this)
    , m_info(new InfoWindow(m_controller.settings(), *m_controller.desktop().speaker, this))
{
    setWindowTitle(QStringLiteral("Kavindo"));
    setWindowIcon(QIcon(MainBitmap(64)));
    setFixedSize(kWindowSize, kWindowSize);
    // Both libraries are loaded on first use; whether they can be is reported
    // here, where it was when they were loaded at start.
    const LoadableLibraries loadable = libraries.get();
    if (!loadable.webService)
        QMessageBox::warning(nullptr, QStringLiteral("Kavindo"), QString::fromUtf8(kMessageSorvaneLoadFailed.data()));
    // A missing monitor library is no reason to stop: the program runs without
    // automatic deduction.
    if (!loadable.monitor) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Kavindo"),
                        QString::fromUtf8(kMessageTarvikLoadFailed.data()), QMessageBox::Ok);
        box.exec();
    }

    // The log-in's "配置" opens the settings dialog itself; what it saves is
    // loaded after the log-in.
    m_openSettings = [this] { return runSettingsDialog(); };
    m_hideInfoTimer.setSingleShot(true);
    connect(&m_hideInfoTimer, &QTimer::timeout, m_info, &InfoWindow::hideInfo);
    // Where a window would take the keyboard focus, the small ones go past the
    // window manager, or as pictures.
    if (m_controller.desktop().popupsUnmanaged) {
        m_info->setWindowFlag(Qt::X11BypassWindowManagerHint);
        m_tip->setWindowFlag(Qt::X11BypassWindowManagerHint);
    }
    if (const std::shared_ptr<PopupSurfaces>& popups = m_controller.desktop().popups) {
        m_info->showOn(popups->create());
        m_tip->showOn(popups->create());
    }
    m_trayRetry.setInterval(kTrayRetryMs);
    connect(&m_trayRetry, &QTimer::timeout, this, [this] {
        if (hideInTray())
            m_trayRetry.stop();
    });
    m_trayWatch.setInterval(kTrayWatchMs);
    connect(&m_trayWatch, &QTimer::timeout, this, &MainWindow::checkTrayHost);
}

MainWindow::~MainWindow()
{
    m_controller.status().setListener({});
    // No card event may reach the windows while they are taken down.
    m_controller.stopReader();
}

bool MainWindow::initialise()
{
    setWindowOpacity(kOpacity);
    createMenu();
    m_tray = new QSystemTrayIcon(QIcon(MainBitmap(64)), this);
    m_tray->setToolTip(QStringLiteral("Kavindo"));
    m_tray->setContextMenu(m_menu);
    watchServiceState();

    const std::string folderProblem = CreateDataFolders();

    std::vector<std::string> problems = m_controller.loadSettings();
    refreshMenu();
    if (!folderProblem.empty())
        problems.insert(problems.begin(), folderProblem);
    reportStartUpProblems(problems);
    if (!logInAtStartUp())
        return false;
    m_controller.connectDatabase();
    m_controller.startReader();
    const Settings& settings = m_controller.settings();
    setOutput(settings.AutoStartInput);
    setAutoDeduct(settings.UseHook && settings.AutoHook);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.center() - rect().center());
    // Started hidden, the window goes straight to the tray: it is made and
    // shown only when it is seen, and the icon comes sooner.
    if (settings.MinMain && hideInTray())
        return true;
    show();
    if (settings.MinMain)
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
// The dialog binds on copies: only bindings it saved are handed over, so that
// the program uses exactly what the file holds.
bool MainWindow::runSettingsDialog()
{
    SettingsDialog dialog(m_controller.bindings(), m_controller.locators(), *m_controller.desktop().autoStart,
                          &m_controller.monitor(), this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (dialog.bindingsSaved()) {
        m_controller.bindings() = dialog.bindings();
        m_controller.locators() = dialog.locators();
    }
    return true;
}

void MainWindow::loadSettings()
{
    m_controller.loadSettings();
    refreshMenu();
}

// Once, at start-up: each line goes to the log (which may be what could not be
// made: standard error then has it) and all of them to the message tip.
void MainWindow::reportStartUpProblems(const std::vector<std::string>& problems)
{
    if (problems.empty())
        return;
    QStringList lines;
    for (const std::string& problem : problems) {
        WriteLog(problem, kLogSettings);
        std::cerr << problem << '\n';
        lines << QString::fromStdString(problem);
    }
    m_tip->place();
    m_tip->showTip(lines.join(QLatin1Char('\n')).toStdString());
}

void MainWindow::refreshMenu()
{
    const Settings& settings = m_controller.settings();
    m_hideAction->setChecked(settings.MinMain);
    m_switchUserAction->setEnabled(settings.Login);
    m_autoDeductAction->setEnabled(settings.UseHook);
}

void MainWindow::toggleOutput()
{
    setOutput(!m_controller.outputOn());
}

void MainWindow::setOutput(bool on)
{
    m_controller.setOutput(on);
    m_outputAction->setChecked(m_controller.outputOn());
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
    m_trayWatch.start();
    return true;
}

void MainWindow::showFromTray()
{
    m_trayWatch.stop();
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
    const bool wasPaused = m_controller.pauseReading();
    if (runSettingsDialog())
        applySavedSettings();
    m_controller.resumeReading(wasPaused);
    m_dialogBusy = false;
}

// The dialog only wrote the file: the reader thread is restarted on what it wrote.
void MainWindow::applySavedSettings()
{
    m_tip->hideTip();
    m_controller.reloadSettings();
    refreshMenu();
    // Automatic deduction follows the saved USEHOOK: on with it, off and the
    // monitor stopped without it.
    const bool useHook = m_controller.settings().UseHook;
    setAutoDeduct(useHook);
    if (!useHook)
        m_controller.monitor().StopHook();
}

void MainWindow::showSample()
{
    m_info->setTexts(SampleHolder());
    m_info->present();
    m_hideInfoTimer.start(CardEventHandler::kHideAfterMs);
}

void MainWindow::shutdown()
{
    if (m_shuttingDown)
        return;
    m_shuttingDown = true;
    m_trayRetry.stop();
    m_trayWatch.stop();
    m_tray->hide();
    m_controller.shutdown();
    if (!WriteSetting(kSectionAutoInput, "MinMain", m_minMain ? "TRUE" : ""))
        WriteLog("退出时未能在设置文件“" + SettingsFilePath() + "”中写入MinMain", kLogSettings);
    QApplication::quit();
}

void MainWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), m_controller.status().allReachable() ? MainBitmap(width()) : FaultBitmap(width()));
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
