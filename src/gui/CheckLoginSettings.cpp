#include "gui/CheckLoginSettings.h"

#include "gui/LoginTexts.h"
#include "lookup/StaffConnectionString.h"

#include <QMessageBox>

namespace kavindo {

void CheckLoginSettings(QWidget* parent, const SettingsDialogOpener& openSettings)
{
    if (LoginSettingsComplete())
        return;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Kavindo"), QString::fromUtf8(kLoginSettingsMissingText.data()),
                    QMessageBox::Ok, parent);
    box.exec();
    if (!openSettings)
        return;
    while (!openSettings()) {
    }
}

} // namespace kavindo
