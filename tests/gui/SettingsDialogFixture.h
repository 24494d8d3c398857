#pragma once

#include "gui/SettingsDialog.h"
#include "core/ScrambleText.h"
#include "core/SettingsFile.h"
#include "core/SiteKeys.h"
#include "platform/xdg/XdgAutoStartEntry.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace kavindo::test {

// A settings dialog on a private settings folder and a private autostart folder.
class SettingsDialogFixture : public SettingsFixture {
protected:
    TempDir m_autoStartDir;
    ScopedEnv m_autoStartEnv{"KAVINDO_AUTOSTART_DIR", m_autoStartDir.path().string()};
    ButtonBindings m_bindings{};
    BindingLocators m_locators{};
    XdgAutoStartEntry m_autoStart;
    std::unique_ptr<SettingsDialog> m_dialog;

    SettingsDialog& open(ControlPicker* picker = nullptr)
    {
        m_dialog = std::make_unique<SettingsDialog>(m_bindings, m_locators, m_autoStart, picker);
        m_dialog->show();
        return *m_dialog;
    }

    template <typename Control>
    Control* control(int id) const
    {
        auto* found = m_dialog->findChild<Control*>(SettingsDialog::controlName(id));
        if (!found)
            ADD_FAILURE() << "no control " << id;
        return found;
    }
    QCheckBox* check(int id) const { return control<QCheckBox>(id); }
    QLineEdit* edit(int id) const { return control<QLineEdit>(id); }
    QComboBox* list(int id) const { return control<QComboBox>(id); }
    QLabel* label(int id) const { return control<QLabel>(id); }
    void click(int id) const { control<QAbstractButton>(id)->click(); }

    bool accepted() const { return m_dialog->result() == QDialog::Accepted; }

    static std::string Scrambled(const std::string& plain)
    {
        std::string out;
        ScrambleText(plain, ScrambleDirection::Scramble, out, ReadSiteKeys().scrambleTable);
        return out;
    }
    static std::string Unscrambled(const std::string& stored)
    {
        std::string out;
        ScrambleText(stored, ScrambleDirection::Unscramble, out, ReadSiteKeys().scrambleTable);
        return out;
    }
    static std::string Auto(const char* key) { return ReadSetting(kSectionAutoInput, key); }
};

} // namespace kavindo::test
