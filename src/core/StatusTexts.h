#pragma once

#include <string_view>

namespace kavindo {

// Status texts shared by the reader thread, the lookups and the information window.
// Only "正常" allows the identifier to be typed.
inline constexpr std::string_view kStatusNormal = "正常";
inline constexpr std::string_view kStatusLost = "挂失卡";
inline constexpr std::string_view kStatusCardLost = "卡挂失";
inline constexpr std::string_view kStatusDbLost = "库挂失";
inline constexpr std::string_view kStatusExpired = "卡已失效";
inline constexpr std::string_view kStatusNotFound = "查无此人";
inline constexpr std::string_view kStatusIncomplete = "此人信息不全";
inline constexpr std::string_view kStatusDbMismatch = "服务数据库不匹配";
inline constexpr std::string_view kStatusBlackCard = "黑卡";
inline constexpr std::string_view kStatusOffBookCard = "帐外卡";
inline constexpr std::string_view kStatusWrongCardState = "卡状态不对";
inline constexpr std::string_view kStatusPlaceCard = "请放卡!";
inline constexpr std::string_view kStatusNoIdentification = "卡不具备身份识别功能";
// Notice when no key can be sent; the reason follows after a colon.
inline constexpr std::string_view kStatusCannotType = "无法输出标识号";

} // namespace kavindo
