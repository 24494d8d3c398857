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

constexpr milliseconds kStopPollInterval{100};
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
    if (m_params.StopEvent->wait(kStopPollInterval))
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

void ReaderLoop::openReader()
{
    const int result = RWD_Open();
    if (result == 0)
        m_readerOpen = true;
    else
        m_openedPort = -1;
    if (m_params.Status)
        m_params.Status->report(Service::Reader, m_readerOpen, "RWD_Open returned " + std::to_string(result));
}

bool ReaderLoop::findCard(std::uint32_t& serial)
{
    for (std::int32_t attempt = 0; attempt < m_params.settings.FindCardAttempts; ++attempt) {
        const std::int32_t kind = FindCard(&serial);
        if (kind > 0)
            return true;
        if (kind < 0) {
            loseReader();
            return false;
        }
    }
    return false;
}

// The library lost the reader (unplugged, its service stopped): the next
// cycles open it again until it is back, and the tray says so meanwhile.
void ReaderLoop::loseReader()
{
    RWD_Close();
    m_readerOpen = false;
    m_openedPort = -1;
    if (m_params.Status)
        m_params.Status->report(Service::Reader, false);
}

void ReaderLoop::handleCard(std::uint32_t serial)
{
    if (serial == m_lastSerial)
        handleSameCard();
    else
        handleNewCard(serial);
}

void ReaderLoop::handleSameCard()
{
    m_params.HandledEvent->reset();
    if (!m_params.Window->send(CardEvent::CARD_EVT_SAME, m_holder) || stopping())
        return;
    m_params.HandledEvent->wait(kSameCardWait);
}

void ReaderLoop::handleNewCard(std::uint32_t serial)
{
    bool enterWanted = m_params.settings.AutoAddEnter;
    if (m_skipEnter) {
        enterWanted = false;
        m_skipEnter = false;
    }
    m_lastSerial = serial;
    if (!readCard())
        return;
    fillHolder(serial);
    const RWD_CUSTINFO& info = m_record.info();
    if (info.CustomerID <= 0 || info.CardNo <= 0)
        return;

    m_params.HandledEvent->reset();
    std::optional<CardHolder> decided = m_params.Window->send(CardEvent::CARD_EVT_READ, m_holder);
    if (!decided) {
        m_lastSerial = 0;
        return;
    }
    m_holder = std::move(*decided);
    if (stopping())
        return;
    if (!m_params.settings.UseHook) {
        std::string reason;
        if (!SendAnnounceChord(m_params, reason))
            reportKeyFailure(reason);
    }
    m_params.HandledEvent->wait(kHandledWait);
    outputIdentifier(enterWanted);
}

bool ReaderLoop::readCard()
{
    m_holder = CardHolder{};
    m_holder.PhotoName = kPhotoNone;
    m_params.OutputAllowed = 0;
    m_record.reset();

    const ReaderAccess access(kReaderWait);
    if (!access.owns() || held()) {
        m_lastSerial = 0; // read again once the reader is free
        return false;
    }
    if (ReadAllCustomerInfo(m_record.get()) != 0) {
        if (stopping())
            return false;
        if (m_params.Speaker)
            m_params.Speaker->beep(kUnreadableBeepHz, kUnreadableBeepMs);
        notice(m_record.text(&RWD_CUSTINFO::ErrorText));
        m_lastSerial = 0;
        return false;
    }
    if (stopping())
        return false;
    if (!CanIdentify(m_record.info().IdentFlag)) {
        m_holder.State = HolderStatus::NoIdentification;
        notice(std::string(StatusText(m_holder.State)));
        m_params.Sleep(kNoIdentificationPause);
    }
    return true;
}

void ReaderLoop::fillHolder(std::uint32_t serial)
{
    const RWD_CUSTINFO& info = m_record.info();
    m_holder.State = info.CardStatus == RWD_CARD_STATUS_NORMAL ? HolderStatus::Normal : HolderStatus::Lost;
    m_holder.Name = m_record.text(&RWD_CUSTINFO::Name);
    m_holder.OutID = m_record.text(&RWD_CUSTINFO::OutID);
    m_holder.IDCardNo = m_record.text(&RWD_CUSTINFO::IDCardNo);
    m_holder.Barcode = m_record.text(&RWD_CUSTINFO::Barcode);
    m_holder.MedicalType = info.MedicalType;
    m_holder.CustomerID = std::to_string(info.CustomerID);
    m_holder.CardNo = std::to_string(info.CardNo);
    m_holder.Serial = serial;
    const Settings& s = m_params.settings;
    m_holder.Identifier = FormatIdentifier(s.IDType, s.RvsSn, m_holder);
}

void ReaderLoop::outputIdentifier(bool enterWanted)
{
    const Settings& s = m_params.settings;
    CutDeputySuffix(m_holder.Identifier, s.AutoTriEnd, s.DeputyExtend);
    const TypingBuffer buffer = s.UseHook ? TypingBuffer{} : FillTypingBuffer(m_holder.Identifier);
    if (m_params.PauseEvent->wait(kShortWait) || m_params.OutputAllowed == 0) {
        m_lastSerial = 0;
        return;
    }
    std::string reason;
    switch (OutputIdentifier(m_params, m_holder.Identifier, buffer, enterWanted, reason)) {
    case OutputResult::Done:
        m_loggedKeyFailure.clear();
        break;
    case OutputResult::NotPasted:
        m_lastSerial = 0;
        break;
    case OutputResult::KeysUnavailable:
        // The card stays handled: reading it again every cycle would only
        // repeat the lookup and the notice while it lies on the reader.
        reportKeyFailure(reason);
        notice(std::string(kCannotTypeNotice) + "：" + reason);
        break;
    }
}

void ReaderLoop::notice(std::string text)
{
    m_params.Window->post(CardEvent::CARD_EVT_NOTICE, std::move(text));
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
