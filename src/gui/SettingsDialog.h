#pragma once

#include "core/ButtonBinding.h"
#include "core/ControlLocator.h"
#include "core/ControlPicker.h"
#include "core/IniDocument.h"
#include "platform/AutoStartEntry.h"
#include "gui/EditValidator.h"
#include "gui/SetupColourKeys.h"

#include <QDialog>

#include <array>
#include <unordered_map>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;

namespace kavindo {

// The settings dialog: shows the settings file, lets the user change a copy of
// it, and on "保存退出" writes the whole new file in one step and ends with
// Accepted; "取消" (or Escape) ends with Rejected, writes nothing and hands
// nothing back. It works on copies of the button bindings too: the caller takes
// bindings() and locators() after Accepted only. It never touches the loaded
// Settings record: after Accepted the caller reloads and applies the file.
//
// Controls carry the object name "ctl" + their number (controlName()), the
// numbers the rest of the system and its documentation use for them.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // bindings, locators: the program's button bindings, copied; opening reloads
    // the copy from the file, the window picker changes it, and saving with
    // "启用监控" ticked writes it. picker finds the controls of another
    // program; without one the picker only says that it cannot pick.
    // autoStart: what "系统启动后自动运行" switches.
    SettingsDialog(const ButtonBindings& bindings, const BindingLocators& locators, AutoStartEntry& autoStart,
                   ControlPicker* picker = nullptr, QWidget* parent = nullptr);

    // The dialog's bindings, and whether the save wrote them ("启用监控" ticked).
    const ButtonBindings& bindings() const { return m_bindings; }
    const BindingLocators& locators() const { return m_locators; }
    bool bindingsSaved() const;

    static QString controlName(int id);

    // Sizes the dialog to show the whole form where the screen's free area allows,
    // scrolling where it does not, and centres it there.
    void fitToScreen(const QRect& available);

protected:
    // The window picker: a drag from one of the ten binding fields.
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // Checks the input, then saves; stays open when either fails.
    void accept() override;

private:
    enum class Source { None = 0, WebService = 1, Database = 2 };

    struct ColourSlot {
        Colour value = 0;
        QLabel* sample = nullptr;
    };

    // Building the controls (SettingsDialog.cpp).
    QWidget* buildForm();
    QGroupBox* buildStartGroup();
    QGroupBox* buildGeneralGroup();
    QGroupBox* buildHolderGroup();
    QGroupBox* buildMonitorGroup();
    QGroupBox* buildLoginGroup();
    QGroupBox* buildValidationGroup();
    QGroupBox* buildStaffConnectionGroup();
    QGroupBox* buildColourGroup(bool background);
    QGroupBox* buildMiscGroup();
    QCheckBox* addCheck(int id, const QString& text);
    QLineEdit* addEdit(int id, int maxBytes, EditValidator::Style style = EditValidator::Style::Plain,
                       bool masked = false);
    QComboBox* addList(int id, const QStringList& items);
    void registerControl(int id, QWidget* control);

    QCheckBox* check(int id) const;
    QLineEdit* edit(int id) const;
    QComboBox* list(int id) const;

    // Enabling rules and colours (SettingsDialog.cpp).
    void applyHolderRule(bool moveFocus);
    void applyLoginRule();
    void applyMonitorRule();
    void applySourceRule();
    void chooseSource(Source source);
    void chooseColour(std::size_t slot);
    void restoreColours();
    void showColour(std::size_t slot);

    // Opening (SettingsDialogOpen.cpp).
    void openFromFile();
    void openCredentials();
    void openSource();
    void openBindings();
    void openPlacement();
    void openCardMode();
    void openColours();

    // The window picker (SettingsDialogPicker.cpp).
    void startPick(int field);
    void finishPick(const QPointF& globalPosition);
    void bindPicked(int field, const PickedControl& control);

    // Saving (SettingsDialogSave.cpp).
    bool checkInput();
    bool refuse(QLineEdit* offender, const QString& message);
    void putAll(IniDocument& file, bool autoStartChanged) const;
    bool changeAutoStart();

    IniDocument m_file; // as read at opening
    ButtonBindings m_bindings;
    BindingLocators m_locators;
    AutoStartEntry& m_autoStart;
    ControlPicker* m_picker = nullptr;
    int m_pickTarget = 0; // the field a drag started on, 0 when none is under way
    std::unordered_map<int, QWidget*> m_controls;
    std::array<ColourSlot, kSetupColourKeys.size()> m_colours{};
    Source m_source = Source::None;
    QScrollArea* m_scroll = nullptr;
};

} // namespace kavindo
