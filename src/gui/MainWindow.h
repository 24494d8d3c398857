#pragma once

#include "gui/SettingsDialogOpener.h"
#include "reader/ReaderThread.h"
#include "core/ButtonBinding.h"
#include "core/ControlLocator.h"
#include "core/Settings.h"
#include "app/CardEventHost.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace kavindo {

class Beeper;
class DeductionDialog;
class MessageTip;
class MonitorLibrary;
class WebServiceLibrary;
class InfoWindow;
class IdentityConnection;
class KeyOutput;
class QtCardEventSink;
class UiCardEventSink;
class X11ForegroundGuard;

// The program's main window: a small translucent picture the user can drag
// around, the command menu behind it and behind the tray icon, the receiver of
// the reader thread's card events, and the owner of everything that lives as
// long as the program.
class MainWindow : public QWidget, private CardEventHost {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up after construction; false when the program is to end at once.
    bool initialise();

    const Settings& settings() const { return m_settings; }
    bool hiddenInTray() const { return m_minMain; }
    bool trayIconVisible() const;
    // The card number of the operator who logged in last; -1 while nobody has.
    std::int32_t operatorCardNo() const { return m_operatorCardNo; }

    // How the log-in opens the settings dialog (its "配置" button, and the
    // start-up while the log-in settings are missing). Set before initialise().
    void setSettingsDialog(SettingsDialogOpener open) { m_openSettings = std::move(open); }

    // A card event from the reader thread or the deduction dialog, with the
    // holder it concerns, completed here.
    void onCardEvent(int code, CardHolder& holder, const std::string* notice);

public slots:
    void toggleOutput();
    void openSettings();
    void toggleAutoDeduct();
    void toggleHidden();
    void switchUser();
    void shutdown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The tone of every switch of the menu.
    static constexpr int kToggleBeepHz = 800;
    static constexpr int kToggleBeepMs = 350;

    void createMenu();
    void refreshMenu();
    void loadSettings();
    bool runSettingsDialog();
    bool logInAtStartUp();
    bool startReader();
    void stopReader();
    void setOutput(bool on);
    void applySavedSettings();
    bool hideInTray();
    void showFromTray();
    void showAbout();
    void showSample();
    void createDeductionDialog();
    void bindMonitor();
    void passBindingsToMonitor();
    void setAutoDeduct(bool on);
    void stopMonitor();

    // What the card-event handler does to the windows and the reader thread.
    void keepFocusAway() override;
    void placeInfoWindow() override;
    void fillInfoWindow(const CardHolder& holder) override;
    void hideInfoWindow() override;
    void showInfoWindow() override;
    void raiseInfoWindow() override;
    void restartHideTimer(int milliseconds) override;
    void placeMessageTip() override;
    void showMessageTip(std::string_view text) override;
    void raiseMessageTip() override;
    void hideMessageTip() override;
    void setHold(bool hold) override;
    void setHandled() override;

    Settings m_settings;
    ButtonBindings m_bindings{};
    BindingLocators m_locators{};
    std::shared_ptr<Beeper> m_beeper;
    std::shared_ptr<KeyOutput> m_keys;
    MessageTip* m_tip;
    InfoWindow* m_info;
    std::unique_ptr<WebServiceLibrary> m_sorvane;
    std::unique_ptr<IdentityConnection> m_connection;
    ReaderThread m_reader;
    std::shared_ptr<QtCardEventSink> m_sink;
    X11ForegroundGuard* m_guard;
    std::unique_ptr<UiCardEventSink> m_dialogEvents;
    DeductionDialog* m_hookDialog = nullptr;
    std::unique_ptr<MonitorLibrary> m_monitor;
    QAction* m_autoDeductAction = nullptr;
    // Automatic deduction is on. Only this thread switches it, so a flag does
    // what a waitable event would.
    bool m_deductRunning = false;
    QTimer m_hideInfoTimer;
    QTimer m_trayRetry;
    QMenu* m_menu = nullptr;
    QAction* m_outputAction = nullptr;
    QAction* m_hideAction = nullptr;
    QAction* m_switchUserAction = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    bool m_dragging = false;
    bool m_dialogBusy = false;
    bool m_minMain = false;
    bool m_shuttingDown = false;
    SettingsDialogOpener m_openSettings;
    std::int32_t m_operatorCardNo = -1;
};

} // namespace kavindo
