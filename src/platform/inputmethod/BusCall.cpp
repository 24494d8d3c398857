#include "platform/inputmethod/BusCall.h"

#include <QDBusMessage>

namespace kavindo {

std::optional<QVariant> BusCall(const QDBusConnection& bus, const QString& service, const QString& path,
                                const QString& interface, const QString& method, const QVariantList& arguments,
                                std::string& error)
{
    if (!bus.isConnected()) {
        error = "not connected to its bus";
        return std::nullopt;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    message.setAutoStartService(false);
    const QDBusMessage reply = bus.call(message, QDBus::Block, kFrameworkAnswerMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        error = (reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString();
        return std::nullopt;
    }
    return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first();
}

bool BusPing(const QDBusConnection& bus, const QString& service, const QString& path, std::string& error)
{
    return BusCall(bus, service, path, QStringLiteral("org.freedesktop.DBus.Peer"),
                   QStringLiteral("Ping"), {}, error)
        .has_value();
}

} // namespace kavindo
