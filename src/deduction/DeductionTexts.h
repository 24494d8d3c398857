#pragma once

#include <string_view>

namespace kavindo {

// The messages of the deduction, by their number in the program's string table.
inline constexpr std::string_view kMsgCardStateWrong = "卡状态不对";                        // 33025
inline constexpr std::string_view kMsgReaderNotOpen = "读端口失败，请确认发卡器处于连接状态"; // 33026
inline constexpr std::string_view kMsgNoCard = "读卡失败，请确认卡片放到发卡器";         // 33027
inline constexpr std::string_view kMsgReadFailed = "读数据不成功";                       // 33029
inline constexpr std::string_view kMsgCardLost = "挂失卡";                               // 33031
inline constexpr std::string_view kMsgBadAmount = "扣款额不合法";                        // 33033
inline constexpr std::string_view kMsgNotEnough = "余额不足";                            // 33034
inline constexpr std::string_view kMsgOtherCard = "不是同一张卡";                        // 33035
inline constexpr std::string_view kMsgNotRecorded = "数据入库失败，请检测网络";          // 33036
inline constexpr std::string_view kMsgWriteFailed = "写数据不成功";                      // 33037
inline constexpr std::string_view kMsgDeducted = "扣款成功";                             // 33038
// Not in the table: the reader thread did not let the reader go in time.
inline constexpr std::string_view kMsgReaderBusy = "发卡器忙，请稍后再试";
// Not in the table: the journal cannot be written, so nothing is debited.
inline constexpr std::string_view kMsgJournalUnwritable = "扣款日志无法写入，未扣款";

} // namespace kavindo
