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

std::string ReadAuto(const IniDocument& file, std::string_view key)
{
    return file.read(kSectionAutoInput, key);
}

// "1"/"0" keys: anything but empty or exactly "0" is true.
bool ReadFlag(const IniDocument& file, std::string_view key)
{
    const std::string value = ReadAuto(file, key);
    return !value.empty() && value != "0";
}

// "true"/"false" keys: only exactly "true" is true.
bool ReadTrueFlag(const IniDocument& file, std::string_view key)
{
    return ReadAuto(file, key) == "true";
}

std::int32_t ReadAutoNumber(const IniDocument& file, std::string_view key)
{
    return ReadNumber(ReadAuto(file, key));
}

// A missing value, or one outside low..high, gives the fallback.
std::int32_t ReadInRange(const IniDocument& file, std::string_view section, std::string_view key, std::int32_t low, std::int32_t high,
                         std::int32_t fallback)
{
    const std::string text = file.read(section, key);
    if (text.empty())
        return fallback;
    const std::int32_t value = ReadNumber(text);
    return value < low || value > high ? fallback : value;
}

Colour ReadColour(const IniDocument& file, std::string_view key, Colour fallback)
{
    const std::string text = file.read(kSectionColor, key);
    return text.empty() ? fallback : static_cast<Colour>(ReadNumber(text));
}

// The stored registration code is the scrambled form as typed; the reader
// library wants it plain. Without one the site's default code applies.
void LoadRegCode(const IniDocument& file, char (&regCode)[64])
{
    const SiteKeys keys = ReadSiteKeys();
    std::string stored = ReadAuto(file, "RegCode");
    if (stored.empty())
        stored = keys.defaultRegCode;
    std::string plain;
    CopyToField(regCode, ScrambleText(stored, ScrambleDirection::Unscramble, plain, keys.scrambleTable) == 0
                             ? std::string_view(plain) : std::string_view());
}

// The card key scheme is 0 to 2; a hand-edited negative value wraps like a
// positive one instead of giving a scheme that does not exist.
std::int32_t ReadCardMode(const IniDocument& file)
{
    const std::string text = ReadAuto(file, "CardMode");
    if (text.empty())
        return 2;
    const std::int32_t remainder = ReadNumber(text) % 3;
    return remainder < 0 ? remainder + 3 : remainder;
}

void LoadHook(const IniDocument& file, Settings& settings, ButtonBindings& bindings)
{
    settings.UseHook = ReadTrueFlag(file, "USEHOOK");
    if (!settings.UseHook) {
        settings.AutoHook = false;
        return;
    }
    settings.AutoHook = ReadFlag(file, "AutoHook");
    LoadButtonBindings(file, bindings);
    for (std::size_t i = 0; i < bindings.size(); ++i)
        bindings[i].bindingNumber = kFirstBindingNumber + static_cast<std::uint32_t>(i);
}

// Compared as written by hand: case and surrounding blanks do not count.
std::string ReadKeyOutput(const IniDocument& file)
{
    std::string value = ReadAuto(file, "KeyOutput");
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    value.erase(value.begin(), std::find_if_not(value.begin(), value.end(), blank));
    value.erase(std::find_if_not(value.rbegin(), value.rend(), blank).base(), value.end());
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
    return value.empty() ? Settings().KeyOutput : value;
}

void LoadColours(const IniDocument& file, Settings& s)
{
    const Settings defaults;
    s.Background = ReadColour(file, "Background", defaults.Background);
    s.Normal = ReadColour(file, "Normal", defaults.Normal);
    s.DBLoss = ReadColour(file, "DBLoss", defaults.DBLoss);
    s.CardLoss = ReadColour(file, "CardLoss", defaults.CardLoss);
    s.NotExist = ReadColour(file, "NotExist", defaults.NotExist);
    s.BGDBLoss = ReadColour(file, "BGDBLoss", defaults.BGDBLoss);
    s.BGCardLoss = ReadColour(file, "BGCardLoss", defaults.BGCardLoss);
    s.BGNotExist = ReadColour(file, "BGNotExist", defaults.BGNotExist);
    s.Loss = ReadColour(file, "Loss", defaults.Loss);
    s.BGLoss = ReadColour(file, "BGLoss", defaults.BGLoss);
}

} // namespace

void LoadSettings(Settings& s, ButtonBindings& bindings)
{
    LoadSettings(LoadSettingsFile(), s, bindings);
}

void LoadSettings(const IniDocument& file, Settings& s, ButtonBindings& bindings)
{
    s.MinMain = ReadAuto(file, "MinMain") == "TRUE";
    s.AutoAddEnter = ReadFlag(file, "AutoAddEnter");
    s.DisplayPhoto = ReadFlag(file, "DisplayPhoto");
    s.DisplayHospInfo = ReadFlag(file, "DisplayHospInfo");
    s.InputOnDBFail = ReadFlag(file, "InputOnDBFail");
    s.AutoAddPreSign = ReadFlag(file, "AutoAddPreSign");
    CopyToField(s.PreSign, s.AutoAddPreSign ? ReadAuto(file, "PreSign") : std::string());
    s.AutoTriEnd = ReadFlag(file, "AutoTriEnd");
    CopyToField(s.DeputyExtend, s.AutoTriEnd ? ReadAuto(file, "DeputyExtend") : std::string());

    s.TimeSpan = std::max(500, ReadAutoNumber(file, "TimeSpan"));
    s.DBConfirm = std::max(0, ReadAutoNumber(file, "DBConfirm"));
    s.SorvaneUrl = ReadAuto(file, "SorvaneUrl");
    s.Login = ReadTrueFlag(file, "LOGIN");
    s.AppID = ReadAutoNumber(file, "AppID");
    s.SysID = ReadAutoNumber(file, "SysID");
    LoadRegCode(file, s.RegCode);

    s.IDXComm = ReadAutoNumber(file, "IDXComm");
    s.FindCardAttempts = 5;
    s.IDType = ReadAutoNumber(file, "IDType");
    s.AutoStartInput = ReadFlag(file, "AutoStartInput");

    LoadHook(file, s, bindings);

    s.TermID = ReadAutoNumber(file, "TermID");
    s.CardMode = ReadCardMode(file);
    s.RvsSn = ReadTrueFlag(file, "RvsSn");
    s.Addr0 = ReadInRange(file, kSectionAutoInput, "Addr0", 0, 65535, 0);
    s.Addr1 = ReadInRange(file, kSectionAutoInput, "Addr1", 0, 65535, 1);
    s.Addr2 = ReadInRange(file, kSectionAutoInput, "Addr2", 0, 65535, 2);
    s.Show = ReadTrueFlag(file, "SHOW");
    s.Left = ReadInRange(file, kSectionAutoInput, "LEFT", 0, 100, 0);
    s.Up = ReadInRange(file, kSectionAutoInput, "UP", 0, 100, 0);
    s.KeyOutput = ReadKeyOutput(file);

    s.FirstRwd = std::max(0, ReadNumber(file.read(kSectionSysMode, "FirstRwd")));
    s.CompType = ReadInRange(file, kSectionSysMode, "CompType", 0, std::numeric_limits<std::int32_t>::max(), 1);

    LoadColours(file, s);
}

} // namespace kavindo
