#include "gui/StatusClass.h"

#include "core/StatusTexts.h"

namespace kavindo {

StatusClass ClassifyStatus(std::string_view statusText)
{
    if (statusText == kStatusNormal)
        return StatusClass::Normal;
    if (statusText == kStatusLost)
        return StatusClass::Lost;
    if (statusText == kStatusCardLost)
        return StatusClass::CardLost;
    if (statusText == kStatusDbLost)
        return StatusClass::DbLost;
    return StatusClass::Other;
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
