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
inline constexpr std::string_view kMsgWriteFailed = "写数据不成功";                      // 33037
inline constexpr std::string_view kMsgDeducted = "扣款成功";                             // 33038
// Not in the table: the reader thread did not let the reader go in time.
inline constexpr std::string_view kMsgReaderBusy = "发卡器忙，请稍后再试";
// Not in the table: the card was debited and its record waits in the journal
// for the database. Not a failure: the operator must not deduct again.
inline constexpr std::string_view kMsgDeductedRecordWaiting =
    "扣款成功。数据库暂时无法连接，扣款记录已保存在本机，连接恢复后自动入库";
// Not in the table: of a charge split over both purses, the subsidy purse was
// debited and the account purse refused its write. The amount box then holds
// what is left, so that the next press debits only that.
inline constexpr std::string_view kMsgPartlyDeducted = "补助钱包已扣款 {subsidy}，账户钱包写数据不成功；"
                                                       "扣款金额已改为余下的 {rest}，再按扣款只扣余下的金额";
// Not in the table: the card reported a write failed and was taken away before
// it could be checked. Only the card knows whether it was debited: the next
// read of it settles that, and the operator must not deduct again before.
inline constexpr std::string_view kMsgWriteOutcomeUnknown =
    "扣款结果未知：卡片已拿开。请将同一张卡放回发卡器并按读卡，读卡后即知是否已扣款，确认前请勿再次扣款";
// Not in the table: the journal cannot be written, so nothing is debited.
inline constexpr std::string_view kMsgJournalUnwritable = "扣款日志无法写入，未扣款";

} // namespace kavindo
