#pragma once

#include "core/ButtonBinding.h"
#include "core/IniDocument.h"
#include "core/Settings.h"

#include <string>
#include <vector>

namespace kavindo {

// Fills settings from the settings file, key by key in a fixed order, applying
// each key's default, floor and range. When USEHOOK is true it also loads the
// button bindings and numbers them 10101 to 10105; otherwise AutoHook is false
// and bindings are left alone.
//
// The main window's own LoadSettings wraps this: it then hands the bindings to
// the monitor library (when loaded and USEHOOK is true) and refreshes the tray
// menu's "切换用户", "自动扣款" and "隐藏界面" entries.
//
// When warnings is given, it receives one line per key whose value reads
// differently from how it looks (a flag written "TRUE" that reads as false, a
// number with trailing text, a value outside its range that gives way to the
// default), as "SECTION.Key = \"value\" reads as ...". The values read are the
// same either way.
void LoadSettings(const IniDocument& file, Settings& settings, ButtonBindings& bindings,
                  std::vector<std::string>* warnings = nullptr);

// As above from the settings file as it is now.
void LoadSettings(Settings& settings, ButtonBindings& bindings);

} // namespace kavindo
