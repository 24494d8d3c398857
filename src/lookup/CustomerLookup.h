#pragma once

#include "core/CardHolder.h"
#include "lookup/LookupContext.h"

#include <string_view>

namespace kavindo {

// Department texts of a lookup that found nobody.
inline constexpr std::string_view kDeptNotConnected = "服务器数据库未连接";
inline constexpr std::string_view kDeptNotFound = "查无此人或卡已挂失或服务器数据库未连接";

// Both lookups complete the record the reader thread filled from the card
// (CustomerID and CardNo as decimal numbers, status normal or lost), set the
// status, and set OutputAllowed only for a holder classified normal. The
// card-event handler then chooses the identifier from the completed holder.

// New schema (base_customers, base_customers_info, V_CUSTDEPT,
// BASE_CUSTOMERS_PHOTO). True when the query ran, found or not; false when
// not connected, without a customer number, and after a database error.
bool QueryCustomerNew(const LookupContext& context, CardHolder& holder);

// Old schema (T_Customers, v_depment). True only when the holder was found and
// every step succeeded.
bool QueryCustomerOld(const LookupContext& context, CardHolder& holder);

} // namespace kavindo
