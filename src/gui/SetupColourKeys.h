#pragma once

#include "core/Settings.h"

#include <array>
#include <string_view>

namespace kavindo {

// The ten colours of the information window as the settings dialog shows them:
// two groups (background, text) of five rows (normal, reported lost, card
// reported lost, reported lost in the database, not found), each row a sample
// label drawn in its colour and a button that chooses it.
struct SetupColourKey {
    std::string_view key;   // key in section COLOR
    bool background;        // row of the background group, else of the text group
    int row;                // 0 to 4
    int sampleId;           // control numbers of the sample label and its button
    int buttonId;
    const char* sample;     // the sample label's text
    Colour loadDefault;     // when the key is missing or empty
    Colour restoreValue;    // what "恢复颜色默认值" sets
};

// In the order in which the file is read and written.
inline constexpr std::array<SetupColourKey, 10> kSetupColourKeys = {{
    {"Background", true, 0, 1046, 1040, "显示正常客户信息", 12615680, 12615680},
    {"Normal", false, 0, 1042, 1041, "显示正常客户信息", 13171450, 250},
    {"DBLoss", false, 3, 1043, 1048, "显示库挂失客户信息", 16777088, 16777088},
    {"CardLoss", false, 2, 1044, 1047, "显示卡挂失客户信息", 16777088, 16711680},
    {"NotExist", false, 4, 1045, 1049, "显示客户不存在信息", 16777088, 65280},
    {"BGDBLoss", true, 3, 1052, 1055, "显示库挂失客户信息", 12615680, 12615680},
    {"BGCardLoss", true, 2, 1051, 1054, "显示卡挂失客户信息", 12615680, 12615680},
    {"BGNotExist", true, 4, 1053, 1056, "显示不存在客户信息", 12615680, 12615680},
    {"Loss", false, 1, 1059, 1060, "显示挂失客户信息", 16777088, 16711680},
    {"BGLoss", true, 1, 1057, 1058, "显示挂失客户信息", 12615680, 12615680},
}};

} // namespace kavindo
