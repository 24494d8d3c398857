#pragma once

#include <string_view>

namespace kavindo {

// Texts of the information window, as shown to the user.
inline constexpr std::string_view kInfoFontFace = "宋体";
inline constexpr std::string_view kInfoLabelName = "姓名：";
inline constexpr std::string_view kInfoLabelStatus = "状态：";
inline constexpr std::string_view kInfoLabelNumber = "号码：";
inline constexpr std::string_view kInfoLabelDept = "部门：";
inline constexpr std::string_view kInfoLabelRemark = "备注：";
inline constexpr std::string_view kInfoRenderFailed = "渲染图像失败！";
inline constexpr std::string_view kInfoLoadFailed = "从流中装载图像失败！";

// The stand-in photo in the working folder.
inline constexpr std::string_view kNoPhotoFile = "NoPhoto.jpg";

// Appended to the status line, four spaces first, when the medical-care class is shown.
inline constexpr std::string_view kMedicalPublic = "    公费医疗";
inline constexpr std::string_view kMedicalSelfPaid = "    自费医疗";

} // namespace kavindo
