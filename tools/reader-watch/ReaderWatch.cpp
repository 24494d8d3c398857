// reader-watch: the reader thread on its own, without the windows of scan.
// It polls the reader with the settings of DozeVO.Ini, types each accepted
// card's identifier into the focused window (XTest) and prints the card
// events, until Ctrl+C. A holder counts as accepted by the card's own status
// alone, as scan does when no lookup is configured.
#include "platform/alsa/AlsaBeeper.h"
#include "platform/x11/XTestKeyOutput.h"
#include "core/CardHolder.h"
#include "core/IdentifierFormat.h"
#include "core/LoadSettings.h"
#include "reader/ReaderThread.h"

#include <csignal>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

namespace kavindo {
namespace {

class ConsoleWindow : public CardEventSink {
public:
    explicit ConsoleWindow(ReaderThread& thread)
        : m_thread(thread)
    {
    }

    std::optional<CardHolder> send(CardEvent event, CardHolder holder) override
    {
        ScanParams& params = m_thread.params();
        if (event == CardEvent::CARD_EVT_READ)
            decide(params, holder);
        else if (event == CardEvent::CARD_EVT_SAME)
            print("card still on the reader");
        params.HandledEvent->set();
        return holder;
    }

    void post(CardEvent, std::string notice) override { print("notice: " + notice); }

private:
    void decide(ScanParams& params, CardHolder& holder)
    {
        holder.Identifier = FormatIdentifier(params.settings.IDType, params.settings.RvsSn, holder);
        const bool allowed = holder.State == HolderStatus::Normal;
        params.OutputAllowed = allowed ? 1 : 0;
        print("card: " + holder.Name + " (" + holder.OutID + "), customer " + holder.CustomerID + ", card " +
              holder.CardNo + ", " + std::string(StatusText(holder.State)) + (allowed ? ", typing \"" + holder.Identifier + "\"" : ""));
    }

    void print(const std::string& line)
    {
        std::lock_guard lock(m_mutex);
        std::cout << line << std::endl;
    }

    ReaderThread& m_thread;
    std::mutex m_mutex;
};

} // namespace
} // namespace kavindo

int main()
{
    using namespace kavindo;
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before the threads start, so that only the sigwait below sees them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ReaderThread thread;
    ScanParams& params = thread.params();
    ButtonBindings bindings;
    LoadSettings(params.settings, bindings);
    if (params.settings.UseHook)
        std::cout << "USEHOOK is set: reader-watch types instead of pasting through the clipboard\n";
    params.settings.UseHook = false;
    params.Window = std::make_shared<ConsoleWindow>(thread);
    params.Keys = std::make_shared<XTestKeyOutput>();
    params.Speaker = std::make_shared<AlsaBeeper>();

    if (!StartReaderThread(thread)) {
        std::cerr << "reader-watch: the reader thread could not be started\n";
        return 1;
    }
    params.PauseEvent->reset();
    std::cout << "polling the reader every " << params.settings.TimeSpan << " ms, IDType "
              << params.settings.IDType << "; Ctrl+C ends" << std::endl;
    int signal = 0;
    sigwait(&stopSignals, &signal);
    StopReaderThread(thread);
    return 0;
}
