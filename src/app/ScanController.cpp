#include "app/ScanController.h"

#include "app/CardEventHandler.h"
#include "app/MonitorLibrary.h"
#include "app/QtCardEventSink.h"
#include "app/QueuedNoticeDisplay.h"
#include "app/UiCardEventSink.h"
#include "app/WorkerRecordForwarding.h"
#include "core/LoadSettings.h"
#include "core/SettingsFile.h"
#include "deduction/DeductionJournal.h"
#include "lookup/OdbcAttributeFilter.h"
#include "lookup/WebServiceLibrary.h"

namespace kavindo {

ScanController::ScanController(Desktop desktop, CardEventView& view, NoticeDisplay& notices, QObject* window,
                               LookupDeadlines deadlines, std::chrono::milliseconds recordRetry)
    : m_desktop(std::move(desktop))
    , m_view(view)
    , m_window(window)
    , m_webService(std::make_shared<WebServiceLibrary>())
    , m_journal(std::make_shared<DeductionJournal>(DeductionJournal::DefaultPath()))
    , m_lookup(std::make_shared<IdentityLookup>(m_webService, m_desktop.speaker,
                                                std::make_shared<QueuedNoticeDisplay>(notices, window), m_status,
                                                m_journal, deadlines))
    , m_records(std::make_unique<WorkerRecordForwarding>(m_lookup, m_settings))
    , m_monitor(std::make_unique<MonitorLibrary>())
    , m_dialogEvents(std::make_unique<UiCardEventSink>(
          window, [this](int code, CardHolder& holder, const std::string* notice) {
              handleCardEvent(code, holder, notice);
          }))
{
    m_webService->reportStateTo(m_status);
    m_status->reportJournalProblem(!m_journal->problem().empty());
    m_journal->setWaitingListener([status = m_status](std::size_t count) { status->reportWaitingRecords(count); });
    m_recordRetry.setInterval(recordRetry);
    QObject::connect(&m_recordRetry, &QTimer::timeout, [lookup = m_lookup] { lookup->forwardWaiting(); });
}

ScanController::~ScanController()
{
    stopReader();
}

RecordForwarding& ScanController::records()
{
    return *m_records;
}

CardEventSink& ScanController::dialogEvents()
{
    return *m_dialogEvents;
}

std::vector<std::string> ScanController::loadSettings()
{
    const IniDocument file = LoadSettingsFile();
    LoadSettings(file, m_settings, m_bindings);
    if (m_settings.UseHook)
        LoadBindingLocators(file, m_locators);
    passBindingsToMonitor();
    std::vector<std::string> notices = SettingsFileNotices(file);
    for (const RefusedAttribute& refused : RefusedConnectionSettings())
        notices.push_back(RefusalNotice(refused));
    return notices;
}

// The library copies what it is given: it sees the bindings as they were at
// the last settings load, never half of a reload.
void ScanController::passBindingsToMonitor()
{
    if (!m_settings.UseHook)
        return;
    m_monitor->SetTarget(m_bindings);
    m_monitor->SetLocators(m_locators);
}

void ScanController::connectDatabase()
{
    m_lookup->connect(m_settings);
    m_lookup->forwardWaiting();
    m_recordRetry.start();
}

// The lookup runs while the reader thread waits anyway; it holds what it uses,
// as a reader thread that had to be given up may still come back to it.
bool ScanController::startReader()
{
    ScanParams& params = m_reader.params();
    m_sink = std::make_shared<QtCardEventSink>(
        m_window,
        [this](int code, CardHolder& holder, const std::string* notice) { handleCardEvent(code, holder, notice); },
        [lookup = m_lookup, block = &params](CardEvent event, CardHolder& holder) {
            if (event != CardEvent::CARD_EVT_READ)
                return;
            std::int32_t output = 0;
            lookup->lookUp(holder, output, block->settings, *block->StopEvent);
            block->OutputAllowed = output;
        });
    params.Window = m_sink;
    params.ClipboardOwner = m_sink;
    params.Keys = m_desktop.keys;
    params.Speaker = m_desktop.speaker;
    params.Status = m_status;
    params.settings = m_settings;
    return StartReaderThread(m_reader);
}

void ScanController::stopReader()
{
    // A reader thread waiting for the window must not keep it waiting in turn.
    if (m_sink)
        m_sink->cancel();
    StopReaderThread(m_reader);
}

void ScanController::reloadSettings()
{
    stopReader();
    loadSettings();
    connectDatabase();
    startReader();
}

void ScanController::setOutput(bool on)
{
    ManualResetEvent& pause = *m_reader.params().PauseEvent;
    if (on)
        pause.reset();
    else
        pause.set();
    m_desktop.speaker->beep(kToggleBeepHz, kToggleBeepMs);
}

bool ScanController::outputOn() const
{
    return !m_reader.params().PauseEvent->isSet();
}

bool ScanController::pauseReading()
{
    ManualResetEvent& pause = *m_reader.params().PauseEvent;
    const bool wasPaused = pause.isSet();
    pause.set();
    return wasPaused;
}

// A restart while paused (after the settings dialog) begins paused: only
// reading that ran before is resumed.
void ScanController::resumeReading(bool wasPaused)
{
    if (m_reader.running() && !wasPaused)
        m_reader.params().PauseEvent->reset();
}

bool ScanController::setAutoDeduct(bool on, QObject* receiver)
{
    if (on && !m_deductRunning && m_monitor->StartHook(receiver)) {
        m_deductRunning = true;
        m_desktop.speaker->beep(kToggleBeepHz, kToggleBeepMs);
        m_monitor->ContinueHook();
    } else if (!on) {
        m_monitor->PauseHook();
        m_deductRunning = false;
        m_desktop.speaker->beep(kToggleBeepHz, kToggleBeepMs);
    }
    return m_deductRunning;
}

void ScanController::shutdown()
{
    m_recordRetry.stop();
    stopReader();
    // A reader thread that did not stop in time was left in the middle of an
    // identifier: what its keys hold is lifted before the program goes.
    if (m_desktop.keys)
        m_desktop.keys->end();
    if (m_settings.UseHook)
        m_monitor->StopHook();
    m_lookup->stop();
}

void ScanController::handleCardEvent(int code, CardHolder& holder, const std::string* notice)
{
    if (code == static_cast<int>(CardEvent::CARD_EVT_READ))
        m_lastCard = ServiceStatus::Clock::now();
    CardEventHandler(m_settings, holder, m_view, *this).handle(code, notice);
}

void ScanController::keepFocusAway()
{
    m_desktop.focus->keepFocusAway();
}

void ScanController::setHold(bool hold)
{
    ManualResetEvent& event = *m_reader.params().HoldEvent;
    if (hold)
        event.set();
    else
        event.reset();
}

void ScanController::setHandled()
{
    m_reader.params().HandledEvent->set();
}

void ScanController::reconnectDatabase()
{
    m_lookup->reconnectRequested();
}

} // namespace kavindo
