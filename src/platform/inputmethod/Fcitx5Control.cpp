#include "platform/inputmethod/Fcitx5Control.h"

#include "platform/inputmethod/BusCall.h"

#include <QDBusConnection>

namespace kavindo {

namespace {

const QString kFcitxService = QStringLiteral("org.fcitx.Fcitx5");
const QString kFcitxPath = QStringLiteral("/controller");
const QString kFcitxInterface = QStringLiteral("org.fcitx.Fcitx.Controller1");
// fcitx5's State(): 2 when an input method other than the keyboard layout is on.
constexpr int kActive = 2;

std::optional<QVariant> Call(const QString& method, const QVariantList& arguments, std::string& error)
{
    return BusCall(QDBusConnection::sessionBus(), kFcitxService, kFcitxPath, kFcitxInterface, method, arguments, error);
}

} // namespace

bool Fcitx5Control::answers()
{
    std::string error;
    return Call(QStringLiteral("State"), {}, error).has_value();
}

std::optional<std::string> Fcitx5Control::composingMode(std::string& error)
{
    const std::optional<QVariant> state = Call(QStringLiteral("State"), {}, error);
    if (!state || state->toInt() != kActive)
        return std::nullopt;
    const std::optional<QVariant> current = Call(QStringLiteral("CurrentInputMethod"), {}, error);
    if (!current)
        return std::nullopt;
    return current->toString().toStdString();
}

bool Fcitx5Control::passKeys(std::string& error)
{
    return Call(QStringLiteral("Deactivate"), {}, error).has_value();
}

bool Fcitx5Control::putBack(const std::string& mode, std::string& error)
{
    return Call(QStringLiteral("SetCurrentIM"), {QString::fromStdString(mode)}, error).has_value();
}

void Fcitx5Control::roundTrip()
{
    std::string error;
    BusPing(QDBusConnection::sessionBus(), kFcitxService, kFcitxPath, error);
}

} // namespace kavindo
