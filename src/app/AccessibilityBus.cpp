#include "app/AccessibilityBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace kavindo {

namespace {

// A program that does not answer within this is taken as not there.
constexpr int kAnswerWaitMs = 2000;
const QString kConnectionName = QStringLiteral("kavindo-accessibility-check");

std::optional<QVariant> Ask(const QDBusConnection& bus, const QString& service, const QString& path,
                            const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kAnswerWaitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst();
}

std::optional<QVariant> Property(const QDBusConnection& bus, const QString& service, const QString& path,
                                 const QString& interface, const QString& name)
{
    const std::optional<QVariant> value = Ask(bus, service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                              QStringLiteral("Get"), {interface, name});
    if (!value)
        return std::nullopt;
    return value->value<QDBusVariant>().variant();
}

// The programs the registry lists: each one's bus name and root object.
std::vector<std::pair<QString, QString>> Programs(const QDBusConnection& bus)
{
    const std::optional<QVariant> children =
        Ask(bus, QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root"),
            QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"), {});
    std::vector<std::pair<QString, QString>> programs;
    if (!children || !children->canConvert<QDBusArgument>())
        return programs;
    const QDBusArgument list = children->value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        programs.emplace_back(service, path.path());
    }
    list.endArray();
    return programs;
}

} // namespace

std::optional<bool> AccessibilityBus::SwitchedOn()
{
    const std::optional<QVariant> on =
        Property(QDBusConnection::sessionBus(), QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                 QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"));
    if (!on)
        return std::nullopt;
    return on->toBool();
}

std::optional<std::vector<std::string>> AccessibilityBus::ProgramNames()
{
    const std::optional<QVariant> address =
        Ask(QDBusConnection::sessionBus(), QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"), {});
    if (!address)
        return std::nullopt;
    std::optional<std::vector<std::string>> names;
    {
        const QDBusConnection bus = QDBusConnection::connectToBus(address->toString(), kConnectionName);
        if (bus.isConnected()) {
            names.emplace();
            for (const auto& [service, path] : Programs(bus)) {
                const std::optional<QVariant> name = Property(bus, service, path, QStringLiteral("org.a11y.atspi.Accessible"),
                                                              QStringLiteral("Name"));
                if (name)
                    names->push_back(name->toString().toStdString());
            }
        }
    }
    QDBusConnection::disconnectFromBus(kConnectionName);
    return names;
}

} // namespace kavindo
