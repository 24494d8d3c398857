#include "gui/InfoContent.h"

#include "gui/InfoTexts.h"
#include "gui/StatusClass.h"
#include "lookup/PhotoCache.h"

#include <filesystem>
#include <system_error>

namespace kavindo {

namespace {

constexpr int kWarningHz = 1000;
constexpr int kWarningMs = 300;

void ApplyStatusColours(InfoContent& content, HolderStatus status, const Settings& settings, Beeper& beeper)
{
    const StatusClass statusClass = ClassifyStatus(status);
    const StatusColours colours = ColoursForClass(statusClass, settings);
    content.BackColor = colours.back;
    content.TextColor = colours.text;
    if (statusClass != StatusClass::Normal)
        beeper.beep(kWarningHz, kWarningMs);
}

void ApplyMedicalCare(InfoContent& content, std::int32_t medicalType)
{
    if (medicalType == 0) {
        content.ShownStatus += kMedicalPublic;
        content.BackColor = kMedicalPublicBack;
    } else if (medicalType == 1) {
        content.ShownStatus += kMedicalSelfPaid;
        content.BackColor = kMedicalSelfPaidBack;
    }
}

std::string ChoosePhoto(std::string_view outId)
{
    const auto photo = PhotoFilePath(outId);
    std::error_code ec;
    if (photo && std::filesystem::exists(*photo, ec))
        return photo->string();
    return std::string(kNoPhotoFile);
}

// A holder the card centre does not know shows nothing but the status.
void EmptyForUnknownHolder(InfoContent& content)
{
    content.ShownNumber.clear();
    content.ShownName.clear();
    content.ShownRemark.clear();
    content.ShownDept.clear();
    content.PhotoPath.clear();
    content.ShowPhoto = false;
}

} // namespace

void FillInfoContent(InfoContent& content, const CardHolder& holder, const Settings& settings,
                     Beeper& beeper)
{
    content.ShownName = holder.Name;
    content.ShownStatus = StatusText(holder.State);
    ApplyStatusColours(content, holder.State, settings, beeper);
    if (settings.DisplayHospInfo)
        ApplyMedicalCare(content, holder.MedicalType);
    content.ShowPhoto = settings.DisplayPhoto;
    if (settings.DisplayPhoto)
        content.PhotoPath = ChoosePhoto(holder.OutID);
    content.ShownDept = holder.DeptName;
    content.ShownRemark = holder.Remark;
    content.ShownNumber = holder.Identifier;
    if (holder.State == HolderStatus::NotFound)
        EmptyForUnknownHolder(content);
}

} // namespace kavindo
