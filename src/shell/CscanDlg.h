#pragma once

#include "settings/ButtonBinding.h"
#include "settings/Settings.h"

#include <QTimer>
#include <QWidget>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace kavindo {

// The program's main window: a small translucent picture the user can drag
// around, the command menu behind it and behind the tray icon, and the owner of
// everything that lives as long as the program.
class CscanDlg : public QWidget {
    Q_OBJECT
public:
    explicit CscanDlg(QWidget* parent = nullptr);
    ~CscanDlg() override;

    // Start-up after construction; false when the program is to end at once.
    bool initialise();

    const Settings& settings() const { return m_settings; }
    bool hiddenInTray() const { return m_minMain; }

public slots:
    void toggleHidden();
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
    void createMenu();
    void refreshMenu();
    void loadSettings();
    bool hideInTray();
    void showFromTray();
    void showAbout();

    Settings m_settings;
    ButtonBindings m_bindings{};
    QMenu* m_menu = nullptr;
    QAction* m_hideAction = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QTimer m_trayRetry;
    bool m_dragging = false;
    bool m_dialogBusy = false;
    bool m_minMain = false;
    bool m_shuttingDown = false;
};

} // namespace kavindo
