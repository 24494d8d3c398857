#pragma once

#include "core/Settings.h"
#include "core/CardHolder.h"
#include "lookup/WebServiceLibrary.h"

#include <atomic>
#include <cstdint>

namespace kavindo {

// The web-service lookup of one card read: asks the card centre, through the
// client library, for the holder's status, barcode, photo and department and
// writes them into holder. OutputAllowed is
// set only for a holder the service calls normal. Uses SorvaneUrl, AppID and
// DisplayPhoto; the photo goes to "Photos/<OutID>.jpg" below the working
// folder and an existing file is never fetched again.
//
// Returns true in every case: a failed web service shows as a status text,
// never as a database failure. Runs on the UI thread; up to four calls of at
// most 10 s per network wait each.
bool QueryCustomerService(const WebServiceLibrary& sorvane, const Settings& settings, CardHolder& holder,
                          std::atomic<std::int32_t>& OutputAllowed);

} // namespace kavindo
