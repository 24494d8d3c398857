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

QString ReadText(std::string_view key)
{
    return QString::fromStdString(ReadSetting(kSectionAutoInput, key));
}

// "1"/"0" keys: anything but empty or exactly "0" ticks the box.
bool ReadFlag(std::string_view key)
{
    const std::string value = ReadSetting(kSectionAutoInput, key);
    return !value.empty() && value != "0";
}

// "true"/"false" keys: only exactly "true" ticks the box.
bool ReadTrueFlag(std::string_view key)
{
    return ReadSetting(kSectionAutoInput, key) == "true";
}

std::int32_t ReadAutoNumber(std::string_view key)
{
    return ReadNumber(ReadSetting(kSectionAutoInput, key));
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

QString Unscrambled(std::string_view key, const ScrambleTable& table)
{
    std::string plain;
    ScrambleText(ReadSetting(kSectionAutoInput, key), ScrambleDirection::Unscramble, plain, table);
    return QString::fromStdString(plain);
}

} // namespace

void SettingsDialog::openFromFile()
{
    check(kAutoStart)->setChecked(ReadFlag("AutoStart"));
    check(kAutoAddEnter)->setChecked(ReadFlag("AutoAddEnter"));
    check(kDisplayPhoto)->setChecked(ReadFlag("DisplayPhoto"));
    check(kInputOnDBFail)->setChecked(ReadFlag("InputOnDBFail"));
    check(kDisplayHospInfo)->setChecked(ReadFlag("DisplayHospInfo"));

    check(kAutoAddPreSign)->setChecked(ReadFlag("AutoAddPreSign"));
    edit(kPreSign)->setEnabled(check(kAutoAddPreSign)->isChecked());
    edit(kPreSign)->setText(ReadText("PreSign"));
    check(kAutoTriEnd)->setChecked(ReadFlag("AutoTriEnd"));
    edit(kDeputyExtend)->setEnabled(check(kAutoTriEnd)->isChecked());
    edit(kDeputyExtend)->setText(ReadText("DeputyExtend"));
    check(kAutoStartInput)->setChecked(ReadFlag("AutoStartInput"));
    list(kTimeSpan)->setCurrentIndex(TimeSpanIndex(ReadAutoNumber("TimeSpan")));

    openCredentials();
    openSource();

    edit(kSysID)->setText(ReadText("SysID"));
    edit(kRegCode)->setText(ReadText("RegCode"));
    edit(kAppID)->setText(ReadText("AppID"));
    // An index beyond the list (a hand-edited file) selects the first item
    // rather than leaving the list without a selection.
    const std::int32_t idType = ReadAutoNumber("IDType");
    list(kIDType)->setCurrentIndex(idType >= 0 && idType < list(kIDType)->count() ? idType : 0);

    check(kUseHook)->setChecked(ReadTrueFlag("USEHOOK"));
    applyMonitorRule();
    check(kAutoHook)->setChecked(ReadFlag("AutoHook"));
    openBindings();
    edit(kTermID)->setText(ReadText("TermID"));

    openPlacement();
    edit(kAddr0)->setText(ReadText("Addr0"));
    edit(kAddr2)->setText(ReadText("Addr2"));
    edit(kAddr1)->setText(ReadText("Addr1"));
    openCardMode();
    check(kRvsSn)->setChecked(ReadTrueFlag("RvsSn"));
    openColours();
}

// The stored log-in values never reach the dialog: the edits show a
// placeholder that saving recognises as "unchanged".
void SettingsDialog::openCredentials()
{
    check(kLogin)->setChecked(ReadTrueFlag("LOGIN"));
    applyLoginRule();
    for (const int id : {kServer, kUser, kCode})
        edit(id)->setText(QString::fromUtf8(kCredentialPlaceholder));
    // Empty: the staff connection's built-in default applies.
    edit(kEmpDriver)->setText(ReadText("EmpDriver"));
    edit(kEmpServerKey)->setText(ReadText("EmpServerKey"));
    edit(kEmpAttributes)->setText(ReadText("EmpAttributes"));

    edit(kDBServerName)->setText(ReadText("DBServerName"));
    edit(kDatabase)->setText(ReadText("Database"));
    const ScrambleTable table = ReadSiteKeys().scrambleTable;
    edit(kDBUser)->setText(Unscrambled("DBUSER", table));
    edit(kDBPwd)->setText(Unscrambled("DBPWD", table));
    // Empty: the database connection's built-in default applies.
    edit(kDBDriver)->setText(ReadText("DBDriver"));
    edit(kDBAttributes)->setText(ReadText("DBAttributes"));
    const QString url = ReadText("SorvaneUrl");
    if (!url.isEmpty())
        edit(kSorvaneUrl)->setText(url);
}

void SettingsDialog::openSource()
{
    std::int32_t confirm = ReadAutoNumber("DBConfirm");
    const bool newFormat = (confirm & 4) != 0;
    check(kNewFormat)->setChecked(newFormat);
    if (newFormat)
        confirm -= 4;
    m_source = static_cast<Source>(confirm == 1 || confirm == 2 ? confirm : 0);
    applySourceRule();
}

void SettingsDialog::openBindings()
{
    LoadButtonBindings(m_bindings);
    LoadBindingLocators(m_locators);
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
    check(kShow)->setChecked(ReadTrueFlag("SHOW"));
    applyHolderRule(false);
    for (const auto& [id, key] : {std::pair{kLeft, "LEFT"}, std::pair{kUp, "UP"}}) {
        const std::int32_t percent = ReadAutoNumber(key);
        edit(id)->setText(QString::number(percent < 0 || percent > 100 ? 0 : percent));
    }
}

// The list runs 2, 1, 0; a negative hand-edited value wraps like a positive one.
void SettingsDialog::openCardMode()
{
    const std::string text = ReadSetting(kSectionAutoInput, "CardMode");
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
        const std::string text = ReadSetting(kSectionColor, key.key);
        m_colours[slot].value = text.empty() ? key.loadDefault : static_cast<Colour>(ReadNumber(text));
        showColour(slot);
    }
}

} // namespace kavindo
