#pragma once

#include "reader/ScanParams.h"
#include "support/RecordingCardEventSink.h"

#include <sys/resource.h>

#include <memory>

namespace kavindo {

// The window's part for a reader benchmark: every card read is allowed out,
// and every event is answered at once.
inline std::shared_ptr<RecordingCardEventSink> WindowAllowingOutput(ScanParams& params)
{
    auto window = std::make_shared<RecordingCardEventSink>();
    window->setHandler([&params](CardEvent event, CardHolder&) {
        if (event == CardEvent::CARD_EVT_READ)
            params.OutputAllowed = 1;
        params.HandledEvent->set();
    });
    return window;
}

// The processor time of this process so far, user and system, in seconds.
inline double ProcessCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace kavindo
