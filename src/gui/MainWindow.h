#pragma once

#include "app/CardEventView.h"
#include "app/LoadableLibraries.h"
#include "app/ScanController.h"
#include "gui/SettingsDialogOpener.h"
#include "platform/Desktop.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace kavindo {

class DeductionDialog;
class MessageTip;
class InfoWindow;

// The program's main window: a small translucent picture the user can drag
// around, the command menu behind it and behind the tray icon, and the windows
// a card is shown in. The controller it holds does the work.
class MainWindow : public QWidget, private CardEventView {
    Q_OBJECT
public:
    // libraries: the answer the start-up reports, asked early by the program;
    // by default asked here.
    explicit MainWindow(Desktop desktop,
                        std::shared_future<LoadableLibraries> libraries = CheckLibrariesInBackground(),
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up after construction; false when the program is to end at once.
    bool initialise();

    const Settings& settings() const { return m_controller.settings(); }
    // For the state a monitor asks for.
    ScanController& controller() { return m_controller; }
    bool hiddenInTray() const { return m_minMain; }
    // Once the exit command has begun.
    bool shuttingDown() const { return m_shuttingDown; }
    bool trayIconVisible() const;
    // The message tip, for notices from outside the card events.
    NoticeDisplay& notices();
    // The card number of the operator who logged in last; -1 while nobody has.
    std::int32_t operatorCardNo() const { return m_operatorCardNo; }

    // How the log-in opens the settings dialog (its "配置" button, and the
    // start-up while the log-in settings are missing). Set before initialise().
    void setSettingsDialog(SettingsDialogOpener open) { m_openSettings = std::move(open); }

public slots:
    void toggleOutput();
    void openSettings();
    void toggleAutoDeduct();
    void toggleHidden();
    void switchUser();
    void shutdown();
    // Brings the window up where the operator sees it: out of the tray when
    // hidden there, else raised above other windows.
    void showWindow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenu();
    void refreshMenu();
    void loadSettings();
    void reportStartUpProblems(const std::vector<std::string>& problems);
    bool runSettingsDialog();
    bool logInAtStartUp();
    void setOutput(bool on);
    void applySavedSettings();
    bool hideInTray();
    void showFromTray();
    void watchServiceState();
    void showServiceState();
    void checkTrayHost();
    void showAbout();
    void showSample();
    DeductionDialog* deductionDialog();
    void setAutoDeduct(bool on);

    // What the card-event handler does to the windows.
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

    MessageTip* m_tip;
    ScanController m_controller;
    InfoWindow* m_info;
    DeductionDialog* m_hookDialog = nullptr;
    QAction* m_autoDeductAction = nullptr;
    QTimer m_hideInfoTimer;
    QTimer m_trayRetry;
    QTimer m_trayWatch;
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
