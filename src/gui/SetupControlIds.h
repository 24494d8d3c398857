#pragma once

// Numbers of the settings dialog's controls, named after what they edit. They
// are the controls' object names ("ctl" + number), which the tests and the
// window picker use to find them.
namespace kavindo::setup {

enum ControlId : int {
    kSaveButton = 1,
    kCancelButton = 2,

    kAutoStart = 1011,
    kAutoStartInput = 1016,
    kInputOnDBFail = 1065,
    kDisplayPhoto = 1061,
    kDisplayHospInfo = 1064,
    kAutoHook = 1017,

    kAppID = 1103,
    kTimeSpan = 1028,
    kIDType = 1031,
    kSysID = 1087,
    kRegCode = 1036,

    kShow = 1009,
    kLeft = 1012,
    kUp = 1010,

    kUseHook = 1039,
    kTermID = 1083,
    kFirstButtonField = 1090, // 1090 to 1094
    kFirstAmountField = 1095, // 1095 to 1099

    kLogin = 1013,
    kServer = 1086,
    kUser = 1085,
    kCode = 1084,

    kSorvaneUrl = 1033,
    kDBServerName = 1030,
    kDatabase = 1037,
    kDBUser = 1038,
    kDBPwd = 1062,
    // This platform's additions: the ODBC driver and its further attributes.
    kDBDriver = 1104,
    kDBAttributes = 1105,
    kEmpDriver = 1106,
    kEmpServerKey = 1107,
    kEmpAttributes = 1108,
    kSourceNone = 1005,
    kSourceWebService = 1006,
    kSourceDatabase = 1007,
    kNewFormat = 1008,

    kRestoreColours = 1050,

    kAutoAddEnter = 1015,
    kAutoAddPreSign = 1034,
    kPreSign = 1035,
    kAutoTriEnd = 1063,
    kDeputyExtend = 1066,
    kAddr0 = 1003,
    kAddr2 = 1004,
    kAddr1 = 1014,
    kCardMode = 1102,
    kRvsSn = 1002,
};

// The placeholder that the log-in edits show instead of the stored values.
inline constexpr const char* kCredentialPlaceholder = "*********";

} // namespace kavindo::setup
