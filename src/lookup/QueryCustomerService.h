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
// DisplayPhoto; the photo goes to "Photos/<OutID>.jpg" in the data folder and
// an existing file is never fetched again.
//
// Returns false when the service gave no answer (the library's -11 or -12): the
// lookup failed, so InputOnDBFail decides, and the holder shows "卡状态不对" with
// "服务器数据库未连接". Up to four calls of at most 10 s per network wait each.
bool QueryCustomerService(const WebServiceLibrary& sorvane, const Settings& settings, CardHolder& holder,
                          std::atomic<std::int32_t>& OutputAllowed);

} // namespace kavindo
