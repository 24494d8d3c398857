#include "core/LoadSettings.h"

#include "common/NumberText.h"
#include "core/ScrambleText.h"
#include "core/SettingsFile.h"
#include "core/SiteKeys.h"
#include "common/Utf8.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>

namespace kavindo {

namespace {

std::string ReadAuto(std::string_view key)
{
    return ReadSetting(kSectionAutoInput, key);
}

// "1"/"0" keys: anything but empty or exactly "0" is true.
bool ReadFlag(std::string_view key)
{
    const std::string value = ReadAuto(key);
    return !value.empty() && value != "0";
}

// "true"/"false" keys: only exactly "true" is true.
bool ReadTrueFlag(std::string_view key)
{
    return ReadAuto(key) == "true";
}

std::int32_t ReadAutoNumber(std::string_view key)
{
    return ReadNumber(ReadAuto(key));
}

// A missing value, or one outside low..high, gives the fallback.
std::int32_t ReadInRange(std::string_view section, std::string_view key, std::int32_t low, std::int32_t high,
                         std::int32_t fallback)
{
    const std::string text = ReadSetting(section, key);
    if (text.empty())
        return fallback;
    const std::int32_t value = ReadNumber(text);
    return value < low || value > high ? fallback : value;
}

Colour ReadColour(std::string_view key, Colour fallback)
{
    const std::string text = ReadSetting(kSectionColor, key);
    return text.empty() ? fallback : static_cast<Colour>(ReadNumber(text));
}

// The stored registration code is the scrambled form as typed; the reader
// library wants it plain. Without one the site's default code applies.
void LoadRegCode(char (&regCode)[64])
{
    const SiteKeys keys = ReadSiteKeys();
    std::string stored = ReadAuto("RegCode");
    if (stored.empty())
        stored = keys.defaultRegCode;
    std::string plain;
    CopyToField(regCode, ScrambleText(stored, ScrambleDirection::Unscramble, plain, keys.scrambleTable) == 0
                             ? std::string_view(plain) : std::string_view());
}

// The card key scheme is 0 to 2; a hand-edited negative value wraps like a
// positive one instead of giving a scheme that does not exist.
std::int32_t ReadCardMode()
{
    const std::string text = ReadAuto("CardMode");
    if (text.empty())
        return 2;
    const std::int32_t remainder = ReadNumber(text) % 3;
    return remainder < 0 ? remainder + 3 : remainder;
}

void LoadHook(Settings& settings, ButtonBindings& bindings)
{
    settings.UseHook = ReadTrueFlag("USEHOOK");
    if (!settings.UseHook) {
        settings.AutoHook = false;
        return;
    }
    settings.AutoHook = ReadFlag("AutoHook");
    LoadButtonBindings(bindings);
    for (std::size_t i = 0; i < bindings.size(); ++i)
        bindings[i].bindingNumber = kFirstBindingNumber + static_cast<std::uint32_t>(i);
}

// Compared as written by hand: case and surrounding blanks do not count.
std::string ReadKeyOutput()
{
    std::string value = ReadAuto("KeyOutput");
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    value.erase(value.begin(), std::find_if_not(value.begin(), value.end(), blank));
    value.erase(std::find_if_not(value.rbegin(), value.rend(), blank).base(), value.end());
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
    return value.empty() ? Settings().KeyOutput : value;
}

void LoadColours(Settings& s)
{
    const Settings defaults;
    s.Background = ReadColour("Background", defaults.Background);
    s.Normal = ReadColour("Normal", defaults.Normal);
    s.DBLoss = ReadColour("DBLoss", defaults.DBLoss);
    s.CardLoss = ReadColour("CardLoss", defaults.CardLoss);
    s.NotExist = ReadColour("NotExist", defaults.NotExist);
    s.BGDBLoss = ReadColour("BGDBLoss", defaults.BGDBLoss);
    s.BGCardLoss = ReadColour("BGCardLoss", defaults.BGCardLoss);
    s.BGNotExist = ReadColour("BGNotExist", defaults.BGNotExist);
    s.Loss = ReadColour("Loss", defaults.Loss);
    s.BGLoss = ReadColour("BGLoss", defaults.BGLoss);
}

} // namespace

void LoadSettings(Settings& s, ButtonBindings& bindings)
{
    s.MinMain = ReadAuto("MinMain") == "TRUE";
    s.AutoAddEnter = ReadFlag("AutoAddEnter");
    s.DisplayPhoto = ReadFlag("DisplayPhoto");
    s.DisplayHospInfo = ReadFlag("DisplayHospInfo");
    s.InputOnDBFail = ReadFlag("InputOnDBFail");
    s.AutoAddPreSign = ReadFlag("AutoAddPreSign");
    CopyToField(s.PreSign, s.AutoAddPreSign ? ReadAuto("PreSign") : std::string());
    s.AutoTriEnd = ReadFlag("AutoTriEnd");
    CopyToField(s.DeputyExtend, s.AutoTriEnd ? ReadAuto("DeputyExtend") : std::string());

    s.TimeSpan = std::max(500, ReadAutoNumber("TimeSpan"));
    s.DBConfirm = std::max(0, ReadAutoNumber("DBConfirm"));
    s.SorvaneUrl = ReadAuto("SorvaneUrl");
    s.Login = ReadTrueFlag("LOGIN");
    s.AppID = ReadAutoNumber("AppID");
    s.SysID = ReadAutoNumber("SysID");
    LoadRegCode(s.RegCode);

    s.IDXComm = ReadAutoNumber("IDXComm");
    s.FindCardAttempts = 5;
    s.IDType = ReadAutoNumber("IDType");
    s.AutoStartInput = ReadFlag("AutoStartInput");

    LoadHook(s, bindings);

    s.TermID = ReadAutoNumber("TermID");
    s.CardMode = ReadCardMode();
    s.RvsSn = ReadTrueFlag("RvsSn");
    s.Addr0 = ReadInRange(kSectionAutoInput, "Addr0", 0, 65535, 0);
    s.Addr1 = ReadInRange(kSectionAutoInput, "Addr1", 0, 65535, 1);
    s.Addr2 = ReadInRange(kSectionAutoInput, "Addr2", 0, 65535, 2);
    s.Show = ReadTrueFlag("SHOW");
    s.Left = ReadInRange(kSectionAutoInput, "LEFT", 0, 100, 0);
    s.Up = ReadInRange(kSectionAutoInput, "UP", 0, 100, 0);
    s.KeyOutput = ReadKeyOutput();

    s.FirstRwd = std::max(0, ReadNumber(ReadSetting(kSectionSysMode, "FirstRwd")));
    s.CompType = ReadInRange(kSectionSysMode, "CompType", 0, std::numeric_limits<std::int32_t>::max(), 1);

    LoadColours(s);
}

} // namespace kavindo
