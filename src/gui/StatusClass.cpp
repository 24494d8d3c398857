#include "gui/StatusClass.h"

namespace kavindo {

StatusClass ClassifyStatus(HolderStatus status)
{
    switch (status) {
    case HolderStatus::Normal:
        return StatusClass::Normal;
    case HolderStatus::Lost:
        return StatusClass::Lost;
    case HolderStatus::CardLost:
        return StatusClass::CardLost;
    case HolderStatus::DbLost:
        return StatusClass::DbLost;
    default:
        return StatusClass::Other;
    }
}

StatusColours ColoursForClass(StatusClass statusClass, const Settings& settings)
{
    switch (statusClass) {
    case StatusClass::Normal:
        return {settings.Background, settings.Normal};
    case StatusClass::Lost:
        return {settings.BGLoss, settings.Loss};
    case StatusClass::CardLost:
        return {settings.BGCardLoss, settings.CardLoss};
    case StatusClass::DbLost:
        return {settings.BGDBLoss, settings.DBLoss};
    case StatusClass::Other:
        break;
    }
    return {settings.BGNotExist, settings.NotExist};
}

} // namespace kavindo
