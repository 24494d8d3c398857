#include "app/SettingsReport.h"

#include "lookup/StaffConnectionString.h"
#include "core/ControlLocator.h"
#include "core/LoadSettings.h"
#include "core/SettingsFile.h"
#include "core/SiteKeys.h"
#include "common/Utf8.h"
#include "lookup/OdbcAttributeFilter.h"
#include "lookup/OdbcConnectionString.h"

#include <sstream>
#include <vector>

namespace kavindo {

namespace {

std::string FileStatusLine(const IniDocument& file)
{
    const std::string path = file.path().string();
    switch (file.state()) {
    case IniFileState::Missing:
        return "settings file " + path + " is missing: the defaults below are in use";
    case IniFileState::Readable:
        return "settings file " + path;
    default:
        return "settings file " + path + " cannot be read (it " + file.problem()
            + "): the defaults below are in use, and the program never rewrites it";
    }
}

// What an installer should mend in the file, one line each, after the line
// that says where it is.
std::vector<std::string> FileWarnings(const IniDocument& file)
{
    std::vector<std::string> warnings;
    for (const std::string& key : file.invalidKeys())
        warnings.push_back(key + " is not UTF-8 text: it is read as empty");
    if (const std::string problem = ReadSiteKeys().problem; !problem.empty())
        warnings.push_back(problem);
    return warnings;
}

std::string Presence(bool set)
{
    return set ? "(set)" : "(empty)";
}

std::string StoredPresence(std::string_view key)
{
    return Presence(!ReadSetting(kSectionAutoInput, key).empty());
}

// A "1"/"0" key that the program reads only where it is used.
bool StoredFlag(std::string_view key)
{
    const std::string value = ReadSetting(kSectionAutoInput, key);
    return !value.empty() && value != "0";
}

std::string Flag(bool value)
{
    return value ? "true" : "false";
}

std::string ColourText(Colour c)
{
    std::ostringstream out;
    out << c << " (RGB " << (c & 0xFF) << ", " << (c >> 8 & 0xFF) << ", " << (c >> 16 & 0xFF) << ")";
    return out.str();
}

class Report {
public:
    explicit Report(SettingsReportData& data)
        : m_data(data)
    {
    }
    void add(std::string_view section, std::string_view key, const std::string& value)
    {
        m_data.entries.push_back({std::string(section), std::string(key), value});
    }

private:
    SettingsReportData& m_data;
};

std::string FileState(const IniDocument& file)
{
    switch (file.state()) {
    case IniFileState::Missing:
        return "missing";
    case IniFileState::Readable:
        return "readable";
    default:
        return "unusable";
    }
}

void AddAutoInput(Report& r, const Settings& s)
{
    const auto add = [&r](std::string_view key, const std::string& value) { r.add(kSectionAutoInput, key, value); };
    const auto number = [](std::int32_t n) { return std::to_string(n); };
    const OdbcConnectionSettings connection = ReadOdbcConnectionSettings();
    add("MinMain", Flag(s.MinMain));
    add("AutoStart", Flag(StoredFlag("AutoStart")));
    add("AutoStartInput", Flag(s.AutoStartInput));
    add("AutoAddEnter", Flag(s.AutoAddEnter));
    add("DisplayPhoto", Flag(s.DisplayPhoto));
    add("DisplayHospInfo", Flag(s.DisplayHospInfo));
    add("InputOnDBFail", Flag(s.InputOnDBFail));
    add("AutoAddPreSign", Flag(s.AutoAddPreSign));
    add("PreSign", s.PreSign);
    add("AutoTriEnd", Flag(s.AutoTriEnd));
    add("DeputyExtend", s.DeputyExtend);
    add("TimeSpan", number(s.TimeSpan));
    add("SysID", number(s.SysID));
    add("RegCode", Presence(s.RegCode[0] != '\0'));
    add("LOGIN", Flag(s.Login));
    add("SERVER", StoredPresence("SERVER"));
    add("USER", StoredPresence("USER"));
    add("CODE", StoredPresence("CODE"));
    const StaffConnectionSettings staff = ReadStaffConnectionSettings();
    add(kKeyEmpDriver, staff.driver);
    add(kKeyEmpServerKey, staff.serverKey);
    add(kKeyEmpAttributes, staff.attributes);
    add("SorvaneUrl", s.SorvaneUrl);
    add("DBServerName", ReadSetting(kSectionAutoInput, "DBServerName"));
    add("Database", ReadSetting(kSectionAutoInput, "Database"));
    add(kKeyDBDriver, connection.driver);
    add(kKeyDBAttributes, connection.attributes);
    add("DBUSER", StoredPresence("DBUSER"));
    add("DBPWD", StoredPresence("DBPWD"));
    add("DBConfirm", number(s.DBConfirm));
    add("AppID", number(s.AppID));
    add("IDType", number(s.IDType));
    add("USEHOOK", Flag(s.UseHook));
    add("AutoHook", Flag(s.AutoHook));
    add("TermID", number(s.TermID));
    add("SHOW", Flag(s.Show));
    add("LEFT", number(s.Left));
    add("UP", number(s.Up));
    add("Addr0", number(s.Addr0));
    add("Addr1", number(s.Addr1));
    add("Addr2", number(s.Addr2));
    add("CardMode", number(s.CardMode));
    add("RvsSn", Flag(s.RvsSn));
    add("IDXComm", number(s.IDXComm));
    add("KeyOutput", s.KeyOutput);
}

void AddColours(Report& r, const Settings& s)
{
    const std::pair<std::string_view, Colour> colours[] = {
        {"Background", s.Background}, {"Normal", s.Normal},         {"BGLoss", s.BGLoss},
        {"Loss", s.Loss},             {"BGCardLoss", s.BGCardLoss}, {"CardLoss", s.CardLoss},
        {"BGDBLoss", s.BGDBLoss},     {"DBLoss", s.DBLoss},         {"BGNotExist", s.BGNotExist},
        {"NotExist", s.NotExist},
    };
    for (const auto& [key, colour] : colours)
        r.add(kSectionColor, key, ColourText(colour));
}

void AddLocator(Report& r, const std::string& stem, const std::string& index, const ControlLocator& locator)
{
    r.add(kSectionHook, stem + "Program" + index, locator.program);
    r.add(kSectionHook, stem + "Window" + index, locator.window);
    r.add(kSectionHook, stem + "Path" + index, locator.path);
    r.add(kSectionHook, stem + "Role" + index, locator.role);
}

void AddBindings(Report& r, const ButtonBindings& bindings)
{
    BindingLocators locators{};
    LoadBindingLocators(LoadSettingsFile(), locators);
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const ButtonBinding& b = bindings[i];
        const std::string index = std::to_string(i);
        r.add(kSectionHook, "Button" + index, std::string(FieldText(b.caption)));
        r.add(kSectionHook, "ButtonID" + index, std::to_string(b.buttonId));
        r.add(kSectionHook, "Edit" + index, std::to_string(b.amountId));
        AddLocator(r, "Button", index, locators[i].button);
        AddLocator(r, "Edit", index, locators[i].amount);
    }
}

} // namespace

SettingsReportData ReadSettingsReport()
{
    const IniDocument file = LoadSettingsFile();
    Settings settings;
    ButtonBindings bindings{};
    SettingsReportData data;
    LoadSettings(file, settings, bindings, &data.warnings);
    data.path = file.path().string();
    data.state = FileState(file);
    data.statusLine = FileStatusLine(file);
    data.problems = FileWarnings(file);
    data.refused = RefusedConnectionSettings();

    Report r(data);
    AddAutoInput(r, settings);
    r.add(kSectionSysMode, "FirstRwd", std::to_string(settings.FirstRwd));
    r.add(kSectionSysMode, "CompType", std::to_string(settings.CompType));
    AddColours(r, settings);
    AddBindings(r, bindings);
    return data;
}

std::string SettingsReportText(const SettingsReportData& data)
{
    std::ostringstream text;
    text << data.statusLine << '\n';
    for (const std::string& problem : data.problems)
        text << problem << '\n';
    for (const std::string& warning : data.warnings)
        text << "warning: " << warning << '\n';
    for (const RefusedAttribute& refused : data.refused)
        text << "refused: " << RefusalCheckLine(refused) << '\n';
    for (const SettingsReportData::Entry& e : data.entries)
        text << e.section << '.' << e.key << " = " << e.value << '\n';
    return text.str();
}

std::string SettingsReport()
{
    return SettingsReportText(ReadSettingsReport());
}

bool SettingsFileUnusable()
{
    return !LoadSettingsFile().usable();
}

} // namespace kavindo
