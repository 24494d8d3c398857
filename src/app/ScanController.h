#pragma once

#include "app/CardEventControl.h"
#include "app/IdentityLookup.h"
#include "core/ButtonBinding.h"
#include "core/ControlLocator.h"
#include "core/ServiceStatus.h"
#include "core/Settings.h"
#include "platform/Desktop.h"
#include "reader/ReaderThread.h"

#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;

namespace kavindo {

class CardEventSink;
class CardEventView;
class DeductionJournal;
class RecordForwarding;
class MonitorLibrary;
class NoticeDisplay;
class QtCardEventSink;
class UiCardEventSink;
class WebServiceLibrary;
struct CardHolder;

// The program without its windows. It owns the settings in use, the reader
// thread, the identity lookups and their worker (which also sends the
// deduction records from the journal), the web-service and monitor libraries and the desktop's
// backends. A new card is looked up on the reader thread's side of the
// hand-over, by the worker; every card event is then handled on the window's
// thread. What a card shows goes to the windows through a CardEventView.
class ScanController : private CardEventControl {
public:
    // How often records that wait in the journal are sent again.
    static constexpr std::chrono::milliseconds kRecordRetry{60000};

    // window: the object on the UI thread through which card events arrive;
    // notices: where the identity database reports its connection state.
    ScanController(Desktop desktop, CardEventView& view, NoticeDisplay& notices, QObject* window,
                   LookupDeadlines deadlines = LookupDeadlines::FromTimeouts(),
                   std::chrono::milliseconds recordRetry = kRecordRetry);
    ~ScanController() override;
    ScanController(const ScanController&) = delete;
    ScanController& operator=(const ScanController&) = delete;

    const Settings& settings() const { return m_settings; }
    ButtonBindings& bindings() { return m_bindings; }
    BindingLocators& locators() { return m_locators; }
    const Desktop& desktop() const { return m_desktop; }
    MonitorLibrary& monitor() { return *m_monitor; }
    // The journal of the workstation's purse writes.
    DeductionJournal& journal() { return *m_journal; }
    // Where the deduction dialog's records go: from the journal to the lookup
    // worker's connection.
    RecordForwarding& records();
    // Whether the reader, the database and the web service can be reached.
    ServiceStatus& status() { return *m_status; }
    // Where the deduction dialog sends its card events.
    CardEventSink& dialogEvents();
    // When the last new card was read (for a monitor; nothing of its holder).
    std::optional<ServiceStatus::Clock::time_point> lastCard() const { return m_lastCard; }
    // Whether the reader is open, as every later reader thread keeps it.
    std::shared_ptr<const std::atomic<bool>> readerOpened() { return m_reader.params().ReaderOpened; }

    // Reads the settings file; the monitor gets the bindings read. Returns what
    // is wrong with the file (SettingsFileNotices) and the connection settings
    // left out (OdbcAttributeFilter.h), for the start-up to report.
    std::vector<std::string> loadSettings();
    // Connects to the identity database in the background when the settings
    // look cards up there, and sends the records that wait in the journal,
    // now and every kRecordRetry.
    void connectDatabase();
    bool startReader();
    void stopReader();
    // The settings dialog only wrote the file: reads it and restarts the
    // reader thread on it.
    void reloadSettings();

    // Typing of identifiers on or off, with the tone of a switch.
    void setOutput(bool on);
    bool outputOn() const;
    // Stops card reading while a dialog is up; resumeReading puts it back as
    // pauseReading found it.
    bool pauseReading();
    void resumeReading(bool wasPaused);

    // Automatic deduction: presses of bound buttons reach receiver while it is
    // on. Switching on fails when the monitor cannot watch. Returns whether it is on.
    bool setAutoDeduct(bool on, QObject* receiver);
    bool autoDeductOn() const { return m_deductRunning; }

    // Stops the reader thread, the monitor and the lookups, which close the database.
    void shutdown();

    // One card event: a new card, already looked up, is shown; notices, hold
    // and release go where they belong; the waiting reader thread is released.
    void handleCardEvent(int code, CardHolder& holder, const std::string* notice);

private:
    // The tone of every switch of the menu.
    static constexpr int kToggleBeepHz = 800;
    static constexpr int kToggleBeepMs = 350;

    void passBindingsToMonitor();
    void keepFocusAway() override;
    void setHold(bool hold) override;
    void setHandled() override;
    void reconnectDatabase() override;

    Desktop m_desktop;
    CardEventView& m_view;
    QObject* m_window;
    Settings m_settings;
    std::shared_ptr<ServiceStatus> m_status = std::make_shared<ServiceStatus>();
    ButtonBindings m_bindings{};
    BindingLocators m_locators{};
    std::shared_ptr<WebServiceLibrary> m_webService;
    std::shared_ptr<DeductionJournal> m_journal;
    std::shared_ptr<IdentityLookup> m_lookup;
    std::unique_ptr<RecordForwarding> m_records;
    QTimer m_recordRetry;
    std::unique_ptr<MonitorLibrary> m_monitor;
    ReaderThread m_reader;
    std::shared_ptr<QtCardEventSink> m_sink;
    std::unique_ptr<UiCardEventSink> m_dialogEvents;
    // Automatic deduction is on. Only the window's thread switches it, so a
    // flag does what a waitable event would.
    bool m_deductRunning = false;
    std::optional<ServiceStatus::Clock::time_point> m_lastCard;
};

} // namespace kavindo
