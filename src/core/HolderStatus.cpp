#include "core/HolderStatus.h"

namespace kavindo {

std::string_view StatusText(HolderStatus status)
{
    switch (status) {
    case HolderStatus::PlaceCard:
        return "请放卡!";
    case HolderStatus::Normal:
        return "正常";
    case HolderStatus::Lost:
        return "挂失卡";
    case HolderStatus::CardLost:
        return "卡挂失";
    case HolderStatus::DbLost:
        return "库挂失";
    case HolderStatus::Expired:
        return "卡已失效";
    case HolderStatus::NotFound:
        return "查无此人";
    case HolderStatus::Incomplete:
        return "此人信息不全";
    case HolderStatus::DbMismatch:
        return "服务数据库不匹配";
    case HolderStatus::BlackCard:
        return "黑卡";
    case HolderStatus::OffBookCard:
        return "帐外卡";
    case HolderStatus::WrongCardState:
        return "卡状态不对";
    case HolderStatus::NoIdentification:
        return "卡不具备身份识别功能";
    }
    return {};
}

} // namespace kavindo
