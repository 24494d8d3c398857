#pragma once

#include <QDBusConnection>
#include <QVariant>

#include <optional>
#include <string>

namespace kavindo {

// How long a framework may take to answer before the card is typed without
// it, or refused: long enough for a busy desktop, short enough that the
// operator does not wonder.
inline constexpr int kFrameworkAnswerMs = 1500;

// Calls a method and waits for its answer: its first value (or an invalid
// QVariant for none), or nothing with error set. A framework that is not
// running is not started for it.
std::optional<QVariant> BusCall(const QDBusConnection& bus, const QString& service, const QString& path,
                                const QString& interface, const QString& method, const QVariantList& arguments,
                                std::string& error);

// The D-Bus peer ping: answered once the service has handled what it received
// before.
bool BusPing(const QDBusConnection& bus, const QString& service, const QString& path, std::string& error);

} // namespace kavindo
