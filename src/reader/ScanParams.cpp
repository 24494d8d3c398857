#include "reader/ScanParams.h"

#include <thread>

namespace kavindo {

ScanParams::ScanParams()
    : StopEvent(std::make_shared<ManualResetEvent>(false))
    , StoppedEvent(std::make_shared<ManualResetEvent>(false))
    , PauseEvent(std::make_shared<ManualResetEvent>(true))
    , HandledEvent(std::make_shared<ManualResetEvent>(true))
    , HoldEvent(std::make_shared<ManualResetEvent>(false))
    , ReaderOpened(std::make_shared<std::atomic<bool>>(false))
    , Sleep([](std::chrono::milliseconds time) { std::this_thread::sleep_for(time); })
{
}

std::shared_ptr<ScanParams> ScanParams::copyForNewThread() const
{
    auto copy = std::make_shared<ScanParams>();
    copy->Window = Window;
    copy->ReaderOpened = ReaderOpened;
    copy->settings = settings;
    copy->Keys = Keys;
    copy->ClipboardOwner = ClipboardOwner;
    copy->Speaker = Speaker;
    copy->Status = Status;
    copy->Sleep = Sleep;
    return copy;
}

} // namespace kavindo
