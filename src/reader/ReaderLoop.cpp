#include "reader/ReaderLoop.h"

#include "core/Log.h"
#include "core/IdentifierFormat.h"
#include "reader/IdentifierOutput.h"
#include "reader/ReaderAccess.h"
#include "reader/ReaderOwnership.h"
#include "trelmo.h"

#include <chrono>
#include <exception>

namespace kavindo {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kStopWait{100};
constexpr milliseconds kShortWait{10};
constexpr milliseconds kSameCardWait{500};
constexpr milliseconds kNoIdentificationPause{500};
constexpr milliseconds kHandledWait{1500};
// A cycle that cannot have the reader at once leaves it to the deduction.
constexpr milliseconds kReaderWait{100};
constexpr int kUnreadableBeepHz = 1000;
constexpr int kUnreadableBeepMs = 300;
constexpr const char* kPhotoNone = "NoPhoto.jpg";

bool CanIdentify(std::int32_t flag)
{
    return flag == 0 || flag == 2;
}

} // namespace

ReaderLoop::ReaderLoop(ScanParams& params)
    : m_params(params)
{
}

void ReaderLoop::start()
{
    const Settings& s = m_params.settings;
    SetFirstRwd(s.FirstRwd);
    SetCompCardType(s.CompType);
    RWD_SYSWORKMODE mode{};
    mode.Addr0 = s.Addr0;
    mode.Addr1 = s.Addr1;
    mode.Addr2 = s.Addr2;
    for (std::int32_t& reserved : mode.Reserved)
        reserved = 255;
    mode.CardMode = s.CardMode;
    mode.Zero = 0;
    mode.SysID = s.SysID;
    mode.RegCode = s.RegCode;
    mode.SiteDigits = m_siteDigits;
    SetSysWorkMode(1, &mode);
    // The first cycle opens the reader again; an open reader answers 0 to that.
    RWD_Open();
}

bool ReaderLoop::stopping() const
{
    return m_params.StopEvent->isSet();
}

bool ReaderLoop::runCycle()
{
    if (m_params.StopEvent->wait(kStopWait))
        return false;
    if (m_params.PauseEvent->wait(kShortWait))
        return true;
    m_params.Sleep(kShortWait);
    if (m_params.settings.UseHook && m_params.HoldEvent->wait(kShortWait)) {
        m_skipEnter = true;
        return true;
    }
    std::uint32_t serial = 0;
    const std::optional<bool> found = pollReader(serial);
    if (!found || stopping())
        return true;
    if (!*found)
        m_lastSerial = kNoCard;
    else
        handleCard(serial);
    return true;
}

// The hold is asked again with the reader in hand: once the deduction has the
// reader after setting it, this thread makes no call until the release. The
// reader is let go before a card is handed to the window. Nothing when this
// cycle made no search.
std::optional<bool> ReaderLoop::pollReader(std::uint32_t& serial)
{
    const std::int32_t port = m_params.settings.IDXComm;
    if (!m_readerOpen || m_openedPort != port) {
        const ReaderAccess access(kReaderWait);
        if (!access.owns() || held())
            return std::nullopt;
        if (m_readerOpen)
            RWD_Close();
        m_readerOpen = false;
        m_openedPort = port;
        openReader();
        return std::nullopt;
    }
    m_params.Sleep(milliseconds(m_params.settings.TimeSpan));
    *m_params.ReaderOpened = true;
    const ReaderAccess access(kReaderWait);
    if (!access.owns() || held())
        return std::nullopt;
    return findCard(serial);
}

bool ReaderLoop::held()
{
    if (!m_params.settings.UseHook || !m_params.HoldEvent->isSet())
        return false;
    m_skipEnter = true;
    return true;
}

void ReaderLoop::reportKeyFailure(const std::string& reason)
{
    // One log line per failure, not one per card, until keys work again.
    if (reason == m_loggedKeyFailure)
        return;
    m_loggedKeyFailure = reason;
    WriteLog(std::string(kCannotTypeNotice) + "：" + reason, kLogKeyOutput);
}

void ReaderLoop::finish()
{
    if (m_readerOpen && ReaderOwnership::Owns(m_params.ReaderOwner))
        RWD_Close();
    m_params.StoppedEvent->set();
}

int ReaderThreadProc(ScanParams* params)
{
    ReaderLoop loop(*params);
    loop.start();
    for (;;) {
        try {
            if (!loop.runCycle())
                break;
        } catch (const std::exception&) {
            // Only this cycle is lost; the reader keeps being polled.
        }
    }
    loop.finish();
    return 0;
}

} // namespace kavindo
