#include "login/CheckLoginSettings.h"

#include "login/LoginTexts.h"
#include "login/StaffConnectionString.h"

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
