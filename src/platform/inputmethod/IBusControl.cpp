#include "platform/inputmethod/IBusControl.h"

#include "platform/inputmethod/BusCall.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QProcess>

#include <atomic>
#include <cstdlib>

namespace kavindo {

namespace {

const QString kIBusService = QStringLiteral("org.freedesktop.IBus");
const QString kIBusPath = QStringLiteral("/org/freedesktop/IBus");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kUsKeyboard = QStringLiteral("xkb:us::eng");
constexpr int kAddressWaitMs = 3000;

// What typing needs of an IBusEngineDesc.
struct EngineDesc {
    QString name;
    QString layout;
    QString variant;
};

// An IBusEngineDesc as IBus serialises it: ("IBusEngineDesc", attachments,
// name, long name, description, language, license, author, icon, layout,
// rank, hotkeys, symbol, setup, layout variant, ...).
std::optional<EngineDesc> ReadEngineDesc(const QVariant& value)
{
    QVariant inner = value;
    while (inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    if (inner.userType() != qMetaTypeId<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = inner.value<QDBusArgument>();
    argument.beginStructure();
    QString typeName;
    QVariantMap attachments;
    argument >> typeName >> attachments;
    EngineDesc desc;
    QString longName, description, language, license, author, icon, hotkeys, symbol, setup;
    uint rank = 0;
    argument >> desc.name >> longName >> description >> language >> license >> author >> icon >> desc.layout >> rank >>
        hotkeys >> symbol >> setup >> desc.variant;
    if (typeName != QStringLiteral("IBusEngineDesc") || desc.name.isEmpty())
        return std::nullopt;
    return desc;
}

// The address of the running daemon's bus, as IBus's own clients find it.
QString IBusAddress()
{
    if (const char* address = std::getenv("IBUS_ADDRESS"); address && *address)
        return QString::fromLocal8Bit(address);
    QProcess ibus;
    ibus.start(QStringLiteral("ibus"), {QStringLiteral("address")});
    if (!ibus.waitForFinished(kAddressWaitMs) || ibus.exitCode() != 0)
        return {};
    const QString address = QString::fromLocal8Bit(ibus.readAllStandardOutput()).trimmed();
    // Printed when no daemon has written its address.
    return address.contains(QLatin1Char(':')) ? address : QString();
}

QDBusConnection Bus(const QString& name)
{
    return QDBusConnection(name);
}

} // namespace

QString KeyboardEngineFor(const QString& layout, const QString& variant, const QStringList& engines)
{
    if (layout.isEmpty() || layout == QStringLiteral("default"))
        return kUsKeyboard;
    const QString prefix = QStringLiteral("xkb:") + layout + QLatin1Char(':') + variant + QLatin1Char(':');
    for (const QString& engine : engines)
        if (engine.startsWith(prefix))
            return engine;
    return kUsKeyboard;
}

IBusControl::~IBusControl()
{
    disconnect();
}

bool IBusControl::connect(std::string& error)
{
    if (!m_connection.isEmpty() && Bus(m_connection).isConnected())
        return true;
    disconnect();
    const QString address = IBusAddress();
    if (address.isEmpty()) {
        error = "no IBus daemon has written its address (ibus address)";
        return false;
    }
    static std::atomic<int> connections{0};
    m_connection = QStringLiteral("kavindo-ibus-%1").arg(++connections);
    if (!QDBusConnection::connectToBus(address, m_connection).isConnected()) {
        error = "cannot connect to IBus at " + address.toStdString();
        disconnect();
        return false;
    }
    return true;
}

void IBusControl::disconnect()
{
    if (!m_connection.isEmpty())
        QDBusConnection::disconnectFromBus(m_connection);
    m_connection.clear();
}

bool IBusControl::answers()
{
    std::string error;
    if (!connect(error))
        return false;
    if (BusPing(Bus(m_connection), kIBusService, kIBusPath, error))
        return true;
    disconnect(); // a restarted daemon has a new address
    return false;
}

std::optional<std::string> IBusControl::composingMode(std::string& error)
{
    if (!connect(error))
        return std::nullopt;
    const std::optional<QVariant> engine = BusCall(Bus(m_connection), kIBusService, kIBusPath, kProperties,
                                                   QStringLiteral("Get"), {kIBusService, QStringLiteral("GlobalEngine")},
                                                   error);
    if (!engine) {
        // Also what IBus answers before any engine was set: nothing composes.
        if (error.find("No global engine") != std::string::npos)
            error.clear();
        else
            disconnect();
        return std::nullopt;
    }
    const std::optional<EngineDesc> desc = ReadEngineDesc(*engine);
    if (!desc) {
        error = "IBus described its engine in a form not understood";
        return std::nullopt;
    }
    if (desc->name.startsWith(QStringLiteral("xkb:")))
        return std::nullopt;
    QStringList keyboards;
    if (!desc->layout.isEmpty() && desc->layout != QStringLiteral("default") && desc->layout != QStringLiteral("us"))
        keyboards = keyboardEngines();
    m_passingEngine = KeyboardEngineFor(desc->layout, desc->variant, keyboards);
    return desc->name.toStdString();
}

QStringList IBusControl::keyboardEngines()
{
    std::string error;
    const std::optional<QVariant> list = BusCall(Bus(m_connection), kIBusService, kIBusPath, kProperties,
                                                 QStringLiteral("Get"), {kIBusService, QStringLiteral("Engines")}, error);
    QStringList names;
    if (!list)
        return names;
    QVariant inner = *list;
    if (inner.userType() == qMetaTypeId<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    const QDBusArgument array = inner.value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        QDBusVariant element;
        array >> element;
        if (const std::optional<EngineDesc> desc = ReadEngineDesc(QVariant::fromValue(element)))
            if (desc->name.startsWith(QStringLiteral("xkb:")))
                names << desc->name;
    }
    array.endArray();
    return names;
}

bool IBusControl::passKeys(std::string& error)
{
    if (!connect(error))
        return false;
    return BusCall(Bus(m_connection), kIBusService, kIBusPath, kIBusService, QStringLiteral("SetGlobalEngine"),
                   {m_passingEngine.isEmpty() ? kUsKeyboard : m_passingEngine}, error)
        .has_value();
}

bool IBusControl::putBack(const std::string& mode, std::string& error)
{
    if (!connect(error))
        return false;
    if (BusCall(Bus(m_connection), kIBusService, kIBusPath, kIBusService, QStringLiteral("SetGlobalEngine"),
                {QString::fromStdString(mode)}, error))
        return true;
    disconnect();
    return false;
}

void IBusControl::roundTrip()
{
    std::string error;
    if (!m_connection.isEmpty())
        BusPing(Bus(m_connection), kIBusService, kIBusPath, error);
}

} // namespace kavindo
