#pragma once

#include "core/ButtonBinding.h"
#include "core/IniDocument.h"
#include "core/Settings.h"

namespace kavindo {

// Fills settings from the settings file, key by key in a fixed order, applying
// each key's default, floor and range. When USEHOOK is true it also loads the
// button bindings and numbers them 10101 to 10105; otherwise AutoHook is false
// and bindings are left alone.
//
// The main window's own LoadSettings wraps this: it then hands the bindings to
// the monitor library (when loaded and USEHOOK is true) and refreshes the tray
// menu's "切换用户", "自动扣款" and "隐藏界面" entries.
void LoadSettings(const IniDocument& file, Settings& settings, ButtonBindings& bindings);

// As above from the settings file as it is now.
void LoadSettings(Settings& settings, ButtonBindings& bindings);

} // namespace kavindo
