#include "gui/SettingsDialog.h"

#include "common/NumberText.h"
#include "core/ScrambleText.h"
#include "core/SettingsFile.h"
#include "gui/SetupControlIds.h"
#include "core/SiteKeys.h"
#include "common/Utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cstring>

namespace kavindo {

using namespace setup;

namespace {

QString ReadText(const IniDocument& file, std::string_view key)
{
    return QString::fromStdString(file.read(kSectionAutoInput, key));
}

// "1"/"0" keys: anything but empty or exactly "0" ticks the box.
bool ReadFlag(const IniDocument& file, std::string_view key)
{
    const std::string value = file.read(kSectionAutoInput, key);
    return !value.empty() && value != "0";
}

// "true"/"false" keys: only exactly "true" ticks the box.
bool ReadTrueFlag(const IniDocument& file, std::string_view key)
{
    return file.read(kSectionAutoInput, key) == "true";
}

std::int32_t ReadAutoNumber(const IniDocument& file, std::string_view key)
{
    return ReadNumber(file.read(kSectionAutoInput, key));
}

int TimeSpanIndex(std::int32_t milliseconds)
{
    constexpr std::int32_t kSpans[] = {500, 800, 1000, 2000, 3000};
    for (int i = 0; i < 5; ++i) {
        if (kSpans[i] == milliseconds)
            return i;
    }
    return 0;
}

QString Unscrambled(const IniDocument& file, std::string_view key, const ScrambleTable& table)
{
    std::string plain;
    ScrambleText(file.read(kSectionAutoInput, key), ScrambleDirection::Unscramble, plain, table);
    return QString::fromStdString(plain);
}

} // namespace

void SettingsDialog::openFromFile()
{
    m_file = LoadSettingsFile();
    check(kAutoStart)->setChecked(ReadFlag(m_file, "AutoStart"));
    check(kAutoAddEnter)->setChecked(ReadFlag(m_file, "AutoAddEnter"));
    check(kDisplayPhoto)->setChecked(ReadFlag(m_file, "DisplayPhoto"));
    check(kInputOnDBFail)->setChecked(ReadFlag(m_file, "InputOnDBFail"));
    check(kDisplayHospInfo)->setChecked(ReadFlag(m_file, "DisplayHospInfo"));

    check(kAutoAddPreSign)->setChecked(ReadFlag(m_file, "AutoAddPreSign"));
    edit(kPreSign)->setEnabled(check(kAutoAddPreSign)->isChecked());
    edit(kPreSign)->setText(ReadText(m_file, "PreSign"));
    check(kAutoTriEnd)->setChecked(ReadFlag(m_file, "AutoTriEnd"));
    edit(kDeputyExtend)->setEnabled(check(kAutoTriEnd)->isChecked());
    edit(kDeputyExtend)->setText(ReadText(m_file, "DeputyExtend"));
    check(kAutoStartInput)->setChecked(ReadFlag(m_file, "AutoStartInput"));
    list(kTimeSpan)->setCurrentIndex(TimeSpanIndex(ReadAutoNumber(m_file, "TimeSpan")));

    openCredentials();
    openSource();

    edit(kSysID)->setText(ReadText(m_file, "SysID"));
    edit(kRegCode)->setText(ReadText(m_file, "RegCode"));
    edit(kAppID)->setText(ReadText(m_file, "AppID"));
    // An index beyond the list (a hand-edited file) selects the first item
    // rather than leaving the list without a selection.
    const std::int32_t idType = ReadAutoNumber(m_file, "IDType");
    list(kIDType)->setCurrentIndex(idType >= 0 && idType < list(kIDType)->count() ? idType : 0);

    check(kUseHook)->setChecked(ReadTrueFlag(m_file, "USEHOOK"));
    applyMonitorRule();
    check(kAutoHook)->setChecked(ReadFlag(m_file, "AutoHook"));
    openBindings();
    edit(kTermID)->setText(ReadText(m_file, "TermID"));

    openPlacement();
    edit(kAddr0)->setText(ReadText(m_file, "Addr0"));
    edit(kAddr2)->setText(ReadText(m_file, "Addr2"));
    edit(kAddr1)->setText(ReadText(m_file, "Addr1"));
    openCardMode();
    check(kRvsSn)->setChecked(ReadTrueFlag(m_file, "RvsSn"));
    openColours();
}

// The stored log-in values never reach the dialog: the edits show a
// placeholder that saving recognises as "unchanged".
void SettingsDialog::openCredentials()
{
    check(kLogin)->setChecked(ReadTrueFlag(m_file, "LOGIN"));
    applyLoginRule();
    for (const int id : {kServer, kUser, kCode})
        edit(id)->setText(QString::fromUtf8(kCredentialPlaceholder));
    // Empty: the staff connection's built-in default applies.
    edit(kEmpDriver)->setText(ReadText(m_file, "EmpDriver"));
    edit(kEmpServerKey)->setText(ReadText(m_file, "EmpServerKey"));
    edit(kEmpAttributes)->setText(ReadText(m_file, "EmpAttributes"));

    edit(kDBServerName)->setText(ReadText(m_file, "DBServerName"));
    edit(kDatabase)->setText(ReadText(m_file, "Database"));
    const ScrambleTable table = ReadSiteKeys().scrambleTable;
    edit(kDBUser)->setText(Unscrambled(m_file, "DBUSER", table));
    edit(kDBPwd)->setText(Unscrambled(m_file, "DBPWD", table));
    // Empty: the database connection's built-in default applies.
    edit(kDBDriver)->setText(ReadText(m_file, "DBDriver"));
    edit(kDBAttributes)->setText(ReadText(m_file, "DBAttributes"));
    const QString url = ReadText(m_file, "SorvaneUrl");
    if (!url.isEmpty())
        edit(kSorvaneUrl)->setText(url);
}

void SettingsDialog::openSource()
{
    std::int32_t confirm = ReadAutoNumber(m_file, "DBConfirm");
    const bool newFormat = (confirm & 4) != 0;
    check(kNewFormat)->setChecked(newFormat);
    if (newFormat)
        confirm -= 4;
    m_source = static_cast<Source>(confirm == 1 || confirm == 2 ? confirm : 0);
    applySourceRule();
}

void SettingsDialog::openBindings()
{
    LoadButtonBindings(m_file, m_bindings);
    LoadBindingLocators(m_file, m_locators);
    for (std::size_t i = 0; i < m_bindings.size(); ++i) {
        const ButtonBinding& binding = m_bindings[i];
        const int offset = static_cast<int>(i);
        if (binding.buttonId != 0) {
            const std::string_view text = FieldText(binding.caption);
            const QString caption = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
            qobject_cast<QLabel*>(m_controls.at(kFirstButtonField + offset))->setText(caption);
        }
        if (binding.amountId != 0)
            qobject_cast<QLabel*>(m_controls.at(kFirstAmountField + offset))->setText(QStringLiteral("OK!"));
    }
}

void SettingsDialog::openPlacement()
{
    check(kShow)->setChecked(ReadTrueFlag(m_file, "SHOW"));
    applyHolderRule(false);
    for (const auto& [id, key] : {std::pair{kLeft, "LEFT"}, std::pair{kUp, "UP"}}) {
        const std::int32_t percent = ReadAutoNumber(m_file, key);
        edit(id)->setText(QString::number(percent < 0 || percent > 100 ? 0 : percent));
    }
}

// The list runs 2, 1, 0; a negative hand-edited value wraps like a positive one.
void SettingsDialog::openCardMode()
{
    const std::string text = m_file.read(kSectionAutoInput, "CardMode");
    int mode = 2;
    if (!text.empty()) {
        mode = ReadNumber(text) % 3;
        if (mode < 0)
            mode += 3;
    }
    list(kCardMode)->setCurrentIndex(2 - mode);
}

void SettingsDialog::openColours()
{
    for (std::size_t slot = 0; slot < m_colours.size(); ++slot) {
        const SetupColourKey& key = kSetupColourKeys[slot];
        const std::string text = m_file.read(kSectionColor, key.key);
        m_colours[slot].value = text.empty() ? key.loadDefault : static_cast<Colour>(ReadNumber(text));
        showColour(slot);
    }
}

} // namespace kavindo
