#include "gui/SettingsDialog.h"

#include "core/ScrambleText.h"
#include "core/SettingsFile.h"
#include "gui/SetupControlIds.h"
#include "core/SiteKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>

#include <string>
#include <vector>

namespace kavindo {

using namespace setup;

namespace {

const QString kMessageTitle = QStringLiteral("Kavindo");

// The edits in the order in which their input is checked, the order of the form.
constexpr int kCheckedEdits[] = {kAppID,        kSysID,     kRegCode,  kLeft,        kUp,     kTermID, kServer,
                                 kUser,         kCode,      kEmpDriver, kEmpServerKey, kEmpAttributes, kSorvaneUrl, kDBServerName, kDatabase, kDBUser, kDBPwd, kDBDriver, kDBAttributes,
                                 kPreSign,      kDeputyExtend, kAddr0,  kAddr2,       kAddr1};

constexpr int kTimeSpans[] = {500, 800, 1000, 2000, 3000};

std::string Text(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

const char* Flag(const QCheckBox* box)
{
    return box->isChecked() ? "1" : "0";
}

const char* TrueFlag(const QCheckBox* box)
{
    return box->isChecked() ? "true" : "false";
}

// Puts the dialog's values into the new file; the settings section unless
// another is chosen.
class SettingsWriter {
public:
    explicit SettingsWriter(IniDocument& file)
        : m_file(file)
    {
    }
    void section(std::string_view name) { m_section = name; }
    void put(std::string_view key, std::string_view value) { m_file.set(m_section, key, value); }
    void scrambled(std::string_view key, const std::string& plain, const ScrambleTable& table)
    {
        std::string stored;
        ScrambleText(plain, ScrambleDirection::Scramble, stored, table);
        put(key, stored);
    }

private:
    IniDocument& m_file;
    std::string_view m_section = kSectionAutoInput;
};

} // namespace

// The new file is built whole in memory from the file as it is now (so that
// lines the dialog does not show stay as they are) and replaces it in one step:
// either every value reaches the file or none does.
void SettingsDialog::accept()
{
    if (!checkInput())
        return;
    const bool autoStartChanged = changeAutoStart();
    IniDocument file = LoadSettingsFile();
    putAll(file, autoStartChanged);
    if (!file.save()) {
        // A file the program does not write says why; the notice names the file.
        const std::vector<std::string> notices = SettingsFileNotices(file);
        QMessageBox::critical(this, kMessageTitle,
                              !file.usable() ? QStringLiteral("设置未能保存：%1。\n请检查或移走该文件，然后再次保存。")
                                             .arg(QString::fromStdString(notices.front()))
                                       : QStringLiteral("设置未能保存：无法写入文件“%1”。\n"
                                                        "请检查该文件及其所在文件夹的写入权限，然后再次保存。")
                                             .arg(QString::fromStdString(file.path().string())));
        return;
    }
    if (!autoStartChanged) {
        QMessageBox::warning(this, kMessageTitle,
                             QStringLiteral("其余设置已保存，但“系统启动后自动运行”未能更改：无法写入“%1”"
                                            "（需要管理员权限）。")
                                 .arg(QString::fromStdString(m_autoStart.location())));
    }
    QDialog::accept();
}

// Only edits that are enabled are checked: a disabled one still holds what was
// read from the file, which the user cannot correct there.
bool SettingsDialog::checkInput()
{
    for (const int id : kCheckedEdits) {
        QLineEdit* line = edit(id);
        if (!line->isEnabled())
            continue;
        if (id == kLeft || id == kUp) {
            bool isNumber = false;
            const int percent = line->text().trimmed().toInt(&isNumber);
            if (!isNumber)
                return refuse(line, QStringLiteral("Enter an integer."));
            if (percent < 0 || percent > 100)
                return refuse(line, QStringLiteral("Enter an integer between %1 and %2.").arg(0).arg(100));
        }
        const auto* rules = qobject_cast<const EditValidator*>(line->validator());
        if (!rules->withinLimit(line->text()))
            return refuse(line, QStringLiteral("Enter no more than %1 characters.").arg(rules->maxBytes()));
    }
    return true;
}

bool SettingsDialog::refuse(QLineEdit* offender, const QString& message)
{
    QMessageBox::warning(this, kMessageTitle, message);
    offender->setFocus();
    offender->selectAll();
    return false;
}

bool SettingsDialog::bindingsSaved() const
{
    return result() == QDialog::Accepted && check(kUseHook)->isChecked();
}

// Registers or removes the start with the system as the box says; true when
// that succeeded.
bool SettingsDialog::changeAutoStart()
{
    return check(kAutoStart)->isChecked()
               ? m_autoStart.enable(QCoreApplication::applicationFilePath().toStdString())
               : m_autoStart.disable();
}

// Every key the dialog writes, in the order the settings have always been
// written. autoStartChanged: whether the start with the system now is as the
// box says; only then is AutoStart recorded.
void SettingsDialog::putAll(IniDocument& file, bool autoStartChanged) const
{
    SettingsWriter w(file);
    if (autoStartChanged)
        w.put("AutoStart", check(kAutoStart)->isChecked() ? "1" : "0");

    w.put("AutoStartInput", Flag(check(kAutoStartInput)));
    w.put("AutoAddEnter", Flag(check(kAutoAddEnter)));
    w.put("DisplayPhoto", Flag(check(kDisplayPhoto)));
    w.put("DisplayHospInfo", Flag(check(kDisplayHospInfo)));
    w.put("InputOnDBFail", Flag(check(kInputOnDBFail)));
    w.put("AutoAddPreSign", Flag(check(kAutoAddPreSign)));
    w.put("PreSign", Text(edit(kPreSign)));
    w.put("AutoTriEnd", Flag(check(kAutoTriEnd)));
    w.put("DeputyExtend", Text(edit(kDeputyExtend)));
    w.put("TimeSpan", std::to_string(kTimeSpans[list(kTimeSpan)->currentIndex()]));
    w.put("SysID", Text(edit(kSysID)));
    w.put("RegCode", Text(edit(kRegCode)));

    const ScrambleTable table = ReadSiteKeys().scrambleTable;
    w.put("LOGIN", TrueFlag(check(kLogin)));
    if (check(kLogin)->isChecked()) {
        for (const auto& [id, key] : {std::pair{kServer, "SERVER"}, std::pair{kUser, "USER"}, std::pair{kCode, "CODE"}}) {
            if (edit(id)->text() != QString::fromUtf8(kCredentialPlaceholder))
                w.scrambled(key, Text(edit(id)), table);
        }
        w.put("EmpDriver", Text(edit(kEmpDriver)));
        w.put("EmpServerKey", Text(edit(kEmpServerKey)));
        w.put("EmpAttributes", Text(edit(kEmpAttributes)));
    }
    if (m_source == Source::WebService) {
        w.put("SorvaneUrl", Text(edit(kSorvaneUrl)));
    } else if (m_source == Source::Database) {
        w.put("DBServerName", Text(edit(kDBServerName)));
        w.put("Database", Text(edit(kDatabase)));
        w.scrambled("DBUSER", Text(edit(kDBUser)), table);
        w.scrambled("DBPWD", Text(edit(kDBPwd)), table);
        w.put("DBDriver", Text(edit(kDBDriver)));
        w.put("DBAttributes", Text(edit(kDBAttributes)));
    }
    const unsigned confirm = static_cast<unsigned>(m_source) + (check(kNewFormat)->isChecked() ? 4U : 0U);
    w.put("DBConfirm", std::to_string(confirm));
    w.put("AppID", Text(edit(kAppID)));
    w.put("IDType", std::to_string(list(kIDType)->currentIndex()));

    w.put("USEHOOK", TrueFlag(check(kUseHook)));
    w.put("AutoHook", Flag(check(kAutoHook)));
    w.put("TermID", Text(edit(kTermID)));
    if (check(kUseHook)->isChecked()) {
        StoreButtonBindings(file, m_bindings);
        StoreBindingLocators(file, m_locators);
    }

    w.put("SHOW", TrueFlag(check(kShow)));
    if (check(kShow)->isChecked()) {
        w.put("LEFT", std::to_string(edit(kLeft)->text().trimmed().toInt()));
        w.put("UP", std::to_string(edit(kUp)->text().trimmed().toInt()));
    }
    w.put("Addr0", Text(edit(kAddr0)));
    w.put("Addr2", Text(edit(kAddr2)));
    w.put("Addr1", Text(edit(kAddr1)));
    w.put("CardMode", std::to_string(2 - list(kCardMode)->currentIndex()));
    w.put("RvsSn", TrueFlag(check(kRvsSn)));

    w.section(kSectionColor);
    for (std::size_t slot = 0; slot < m_colours.size(); ++slot)
        w.put(kSetupColourKeys[slot].key, std::to_string(static_cast<std::int32_t>(m_colours[slot].value)));
}

} // namespace kavindo
