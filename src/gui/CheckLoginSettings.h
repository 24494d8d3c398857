#pragma once

#include "gui/SettingsDialogOpener.h"

class QWidget;

namespace kavindo {

// Before the first log-in at start-up: while SERVER, USER or CODE is missing
// from the settings file, says so ("请先配置【登录设置】的内容!") and runs the
// settings dialog again and again until it is closed with OK. Without a
// settings dialog to open, the message alone is shown: the log-in then fails
// with the database message, and the operator can still leave.
void CheckLoginSettings(QWidget* parent, const SettingsDialogOpener& openSettings);

} // namespace kavindo
