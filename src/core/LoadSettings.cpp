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

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// True when the text is exactly what ReadNumber reads: blanks, a sign and
// digits, nothing after them.
bool IsWholeNumber(std::string_view text)
{
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos)
        return false;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    const std::size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    return i > digits && i == text.size();
}

// Written as a "no" that a "1"/"0" flag reads as yes.
bool LooksFalse(const std::string& value)
{
    const std::string lower = Lower(value);
    return lower == "false" || lower == "no" || lower == "off" || (IsWholeNumber(value) && ReadNumber(value) == 0);
}

// Reads the keys of the settings file by their kinds and notes every value that
// reads differently from how it looks.
class SettingsReader {
public:
    SettingsReader(const IniDocument& file, std::vector<std::string>* warnings)
        : m_file(file)
        , m_warnings(warnings)
    {
    }

    const IniDocument& file() const { return m_file; }
    std::string text(std::string_view section, std::string_view key) const { return m_file.read(section, key); }
    std::string text(std::string_view key) const { return text(kSectionAutoInput, key); }

    // "1"/"0" keys: anything but empty or exactly "0" is true.
    bool flag(std::string_view key)
    {
        const std::string value = text(key);
        if (value != "0" && LooksFalse(value))
            warn(kSectionAutoInput, key, value, "reads as true: these flags are false only when empty or exactly \"0\"");
        return !value.empty() && value != "0";
    }

    // Keys that are true only when they are exactly the given word.
    bool exactFlag(std::string_view key, std::string_view trueWord, std::string_view falseWord)
    {
        const std::string value = text(key);
        if (!value.empty() && value != trueWord && value != falseWord)
            warn(kSectionAutoInput, key, value,
                 "reads as false: this flag is true only when exactly \"" + std::string(trueWord) + "\"");
        return value == trueWord;
    }

    bool trueFlag(std::string_view key) { return exactFlag(key, "true", "false"); }

    // A number as ReadNumber reads it; an empty value reads as 0.
    std::int32_t number(std::string_view section, std::string_view key)
    {
        const std::string value = text(section, key);
        const std::int32_t read = ReadNumber(value);
        if (!value.empty() && !IsWholeNumber(value))
            warn(section, key, value, "reads as " + std::to_string(read) + ": a number ends at its first non-digit");
        return read;
    }
    std::int32_t number(std::string_view key) { return number(kSectionAutoInput, key); }

    // A number of at least floor; a smaller one gives floor.
    std::int32_t atLeast(std::string_view section, std::string_view key, std::int32_t floor)
    {
        const std::int32_t read = number(section, key);
        if (read < floor && !text(section, key).empty())
            warn(section, key, text(section, key),
                 "is below " + std::to_string(floor) + ": " + std::to_string(floor) + " is used");
        return std::max(floor, read);
    }

    // A missing value, or one outside low..high, gives the fallback.
    std::int32_t inRange(std::string_view section, std::string_view key, std::int32_t low, std::int32_t high,
                         std::int32_t fallback)
    {
        const std::string value = text(section, key);
        if (value.empty())
            return fallback;
        const std::int32_t read = number(section, key);
        if (read >= low && read <= high)
            return read;
        warn(section, key, value, "is outside " + std::to_string(low) + ".." + std::to_string(high) + ": "
                                      + std::to_string(fallback) + " is used");
        return fallback;
    }

    void warn(std::string_view section, std::string_view key, const std::string& value, const std::string& how)
    {
        if (m_warnings)
            m_warnings->push_back(std::string(section) + '.' + std::string(key) + " = \"" + value + "\" " + how);
    }

private:
    const IniDocument& m_file;
    std::vector<std::string>* m_warnings;
};

Colour ReadColour(SettingsReader& reader, std::string_view key, Colour fallback)
{
    return reader.text(kSectionColor, key).empty() ? fallback
                                                   : static_cast<Colour>(reader.number(kSectionColor, key));
}

// The stored registration code is the scrambled form as typed; the reader
// library wants it plain. Without one the site's default code applies.
void LoadRegCode(const SettingsReader& reader, char (&regCode)[64])
{
    const SiteKeys keys = ReadSiteKeys();
    std::string stored = reader.text("RegCode");
    if (stored.empty())
        stored = keys.defaultRegCode;
    std::string plain;
    CopyToField(regCode, ScrambleText(stored, ScrambleDirection::Unscramble, plain, keys.scrambleTable) == 0
                             ? std::string_view(plain) : std::string_view());
}

// The card key scheme is 0 to 2; a hand-edited negative value wraps like a
// positive one instead of giving a scheme that does not exist.
std::int32_t ReadCardMode(SettingsReader& reader)
{
    const std::string text = reader.text("CardMode");
    if (text.empty())
        return 2;
    const std::int32_t read = reader.number(kSectionAutoInput, "CardMode");
    const std::int32_t remainder = read % 3 < 0 ? read % 3 + 3 : read % 3;
    if (remainder != read)
        reader.warn(kSectionAutoInput, "CardMode", text,
                    "reads as " + std::to_string(remainder) + ": the scheme is taken modulo 3");
    return remainder;
}

void LoadHook(SettingsReader& reader, Settings& settings, ButtonBindings& bindings)
{
    settings.UseHook = reader.trueFlag("USEHOOK");
    if (!settings.UseHook) {
        settings.AutoHook = false;
        return;
    }
    settings.AutoHook = reader.flag("AutoHook");
    LoadButtonBindings(reader.file(), bindings);
    for (std::size_t i = 0; i < bindings.size(); ++i)
        bindings[i].bindingNumber = kFirstBindingNumber + static_cast<std::uint32_t>(i);
}

// Compared as written by hand: case and surrounding blanks do not count.
std::string ReadKeyOutput(const SettingsReader& reader)
{
    std::string value = reader.text("KeyOutput");
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    value.erase(value.begin(), std::find_if_not(value.begin(), value.end(), blank));
    value.erase(std::find_if_not(value.rbegin(), value.rend(), blank).base(), value.end());
    return value.empty() ? Settings().KeyOutput : Lower(value);
}

void LoadColours(SettingsReader& reader, Settings& s)
{
    const Settings defaults;
    s.Background = ReadColour(reader, "Background", defaults.Background);
    s.Normal = ReadColour(reader, "Normal", defaults.Normal);
    s.DBLoss = ReadColour(reader, "DBLoss", defaults.DBLoss);
    s.CardLoss = ReadColour(reader, "CardLoss", defaults.CardLoss);
    s.NotExist = ReadColour(reader, "NotExist", defaults.NotExist);
    s.BGDBLoss = ReadColour(reader, "BGDBLoss", defaults.BGDBLoss);
    s.BGCardLoss = ReadColour(reader, "BGCardLoss", defaults.BGCardLoss);
    s.BGNotExist = ReadColour(reader, "BGNotExist", defaults.BGNotExist);
    s.Loss = ReadColour(reader, "Loss", defaults.Loss);
    s.BGLoss = ReadColour(reader, "BGLoss", defaults.BGLoss);
}

} // namespace

void LoadSettings(Settings& s, ButtonBindings& bindings)
{
    LoadSettings(LoadSettingsFile(), s, bindings);
}

void LoadSettings(const IniDocument& file, Settings& s, ButtonBindings& bindings, std::vector<std::string>* warnings)
{
    SettingsReader r(file, warnings);
    s.MinMain = r.exactFlag("MinMain", "TRUE", "FALSE");
    s.AutoAddEnter = r.flag("AutoAddEnter");
    s.DisplayPhoto = r.flag("DisplayPhoto");
    s.DisplayHospInfo = r.flag("DisplayHospInfo");
    s.InputOnDBFail = r.flag("InputOnDBFail");
    s.AutoAddPreSign = r.flag("AutoAddPreSign");
    CopyToField(s.PreSign, s.AutoAddPreSign ? r.text("PreSign") : std::string());
    s.AutoTriEnd = r.flag("AutoTriEnd");
    CopyToField(s.DeputyExtend, s.AutoTriEnd ? r.text("DeputyExtend") : std::string());

    s.TimeSpan = r.atLeast(kSectionAutoInput, "TimeSpan", 500);
    s.DBConfirm = r.atLeast(kSectionAutoInput, "DBConfirm", 0);
    s.SorvaneUrl = r.text("SorvaneUrl");
    s.Login = r.trueFlag("LOGIN");
    s.AppID = r.number("AppID");
    s.SysID = r.number("SysID");
    LoadRegCode(r, s.RegCode);

    s.IDXComm = r.number("IDXComm");
    s.FindCardAttempts = 5;
    s.IDType = r.number("IDType");
    s.AutoStartInput = r.flag("AutoStartInput");

    LoadHook(r, s, bindings);

    s.TermID = r.number("TermID");
    s.CardMode = ReadCardMode(r);
    s.RvsSn = r.trueFlag("RvsSn");
    s.Addr0 = r.inRange(kSectionAutoInput, "Addr0", 0, 65535, 0);
    s.Addr1 = r.inRange(kSectionAutoInput, "Addr1", 0, 65535, 1);
    s.Addr2 = r.inRange(kSectionAutoInput, "Addr2", 0, 65535, 2);
    s.Show = r.trueFlag("SHOW");
    s.Left = r.inRange(kSectionAutoInput, "LEFT", 0, 100, 0);
    s.Up = r.inRange(kSectionAutoInput, "UP", 0, 100, 0);
    s.KeyOutput = ReadKeyOutput(r);

    s.FirstRwd = r.atLeast(kSectionSysMode, "FirstRwd", 0);
    s.CompType = r.inRange(kSectionSysMode, "CompType", 0, std::numeric_limits<std::int32_t>::max(), 1);

    LoadColours(r, s);
}

} // namespace kavindo
