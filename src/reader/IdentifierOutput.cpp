#include "reader/IdentifierOutput.h"

#include "reader/TypingRules.h"
#include "trelmo.h"

#include <chrono>
#include <cstring>

namespace kavindo {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kChordPause{10};
constexpr milliseconds kCharacterPause{12};
constexpr std::size_t kPrefixPositions = 21;
constexpr std::int32_t kReaderBeep = 300;
// The tone in place of a reader without a buzzer the library can sound.
constexpr int kOwnBeepHz = 2000;
constexpr int kOwnBeepMs = 100;

void Send(KeyOutput& keys, const std::vector<KeyEvent>& events)
{
    for (const KeyEvent& event : events)
        keys.send(event);
}

// A chord: the pause follows every event but the last.
void SendChord(ScanParams& params, const std::vector<KeyEvent>& events)
{
    for (std::size_t i = 0; i < events.size(); ++i) {
        params.Keys->send(events[i]);
        if (i + 1 < events.size())
            params.Sleep(kChordPause);
    }
}

// Ends a begun sequence on every way out, a thrown exception included: a key
// the output holds down would otherwise stay down after the typing.
class Sequence {
public:
    explicit Sequence(ScanParams& params)
        : m_params(params)
    {
    }
    ~Sequence()
    {
        if (m_begun)
            m_params.Keys->end();
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    bool begin(std::string& reason)
    {
        if (!m_params.Keys) {
            reason = "没有键盘输出";
            return false;
        }
        m_begun = m_params.Keys->begin(reason);
        return m_begun;
    }

private:
    ScanParams& m_params;
    bool m_begun = false;
};

void TypeKeyboard(ScanParams& params, const TypingBuffer& buffer)
{
    KeyOutput& keys = *params.Keys;
    if (params.settings.AutoAddPreSign) {
        const char* prefix = params.settings.PreSign;
        for (std::size_t i = 0; i < kPrefixPositions && i < sizeof params.settings.PreSign && prefix[i]; ++i) {
            Send(keys, PrefixKeys(prefix[i]));
            params.Sleep(kCharacterPause);
        }
    }
    for (const std::vector<KeyEvent>& position : TypingBufferKeys(buffer)) {
        Send(keys, position);
        params.Sleep(kCharacterPause);
    }
}

bool PasteClipboard(ScanParams& params, Sequence& keys, std::string& identifier, std::string& reason,
                    OutputResult& result)
{
    if (params.settings.AutoAddPreSign)
        identifier = std::string(params.settings.PreSign) + identifier;
    if (!params.ClipboardOwner || !params.ClipboardOwner->setText(identifier)) {
        result = OutputResult::NotPasted;
        return false;
    }
    if (!keys.begin(reason)) {
        result = OutputResult::KeysUnavailable;
        return false;
    }
    SendChord(params, PasteChordKeys());
    return true;
}

} // namespace

bool SendAnnounceChord(ScanParams& params, std::string& reason)
{
    Sequence keys(params);
    if (!keys.begin(reason))
        return false;
    SendChord(params, AnnounceChordKeys());
    return true;
}

OutputResult OutputIdentifier(ScanParams& params, std::string& identifier, const TypingBuffer& buffer,
                              bool enterWanted, std::string& reason)
{
    OutputResult result = OutputResult::Done;
    bool sending = false;
    {
        Sequence keys(params);
        if (params.settings.UseHook) {
            sending = PasteClipboard(params, keys, identifier, reason, result);
        } else if (keys.begin(reason)) {
            TypeKeyboard(params, buffer);
            sending = true;
        } else {
            result = OutputResult::KeysUnavailable;
        }
        if (sending && enterWanted)
            Send(*params.Keys, EnterKeys());
    } // the sequence has ended before the reader beeps
    if (sending && RWD_Beep(kReaderBeep) != 0 && params.Speaker)
        params.Speaker->beep(kOwnBeepHz, kOwnBeepMs);
    params.OutputAllowed = 0;
    return result;
}

} // namespace kavindo
