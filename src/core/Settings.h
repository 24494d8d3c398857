#pragma once

#include <cstdint>
#include <string>

namespace kavindo {

// Colour values hold red in the lowest byte, then green, then blue (0x00BBGGRR).
using Colour = std::uint32_t;

// The loaded settings. Fields bear the key names of the settings file; the
// initial values are those of a missing file.
// The parts of DBConfirm: where holders are looked up, and the database's record format.
inline constexpr std::int32_t kDBConfirmWebService = 1;
inline constexpr std::int32_t kDBConfirmDatabase = 2;
inline constexpr std::int32_t kDBConfirmNewFormat = 4;

struct Settings {
    // section AUTOINPUT
    bool MinMain = false;
    bool AutoAddEnter = false;
    bool DisplayPhoto = false;
    bool DisplayHospInfo = false;
    bool InputOnDBFail = false;
    bool AutoAddPreSign = false;
    char PreSign[21] = {};
    bool AutoTriEnd = false;
    char DeputyExtend[21] = {};
    std::int32_t TimeSpan = 500;
    std::int32_t DBConfirm = 0;
    std::string SorvaneUrl;
    bool Login = false;
    std::int32_t AppID = 0;
    std::int32_t SysID = 0;
    char RegCode[64] = {};
    std::int32_t IDXComm = 0;
    std::int32_t FindCardAttempts = 5;
    std::int32_t IDType = 0;
    bool AutoStartInput = false;
    bool UseHook = false;
    bool AutoHook = false;
    std::int32_t TermID = 0;
    std::int32_t CardMode = 2;
    bool RvsSn = false;
    std::int32_t Addr0 = 0;
    std::int32_t Addr1 = 1;
    std::int32_t Addr2 = 2;
    bool Show = false;
    std::int32_t Left = 0;
    std::int32_t Up = 0;
    // How keys reach the focused application: "auto" chooses from the session,
    // a backend's name ("portal", "virtual-keyboard", "uinput", "xtest") forces it.
    std::string KeyOutput = "auto";

    // section SysMode
    std::int32_t FirstRwd = 0;
    std::int32_t CompType = 1;

    // section COLOR: background and text of the five holder states
    Colour Background = 12615680;
    Colour Normal = 13171450;
    Colour BGLoss = 12615680;
    Colour Loss = 16777088;
    Colour BGCardLoss = 12615680;
    Colour CardLoss = 16777088;
    Colour BGDBLoss = 12615680;
    Colour DBLoss = 16777088;
    Colour BGNotExist = 12615680;
    Colour NotExist = 16777088;
};

} // namespace kavindo
