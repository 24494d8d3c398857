#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kavindo {

class NoticeDisplay;
class ServiceStatus;

// Texts of the connection, as the message tip and the log show them.
inline constexpr std::string_view kTipConnecting = "Kavindo---正在连接数据库...";
inline constexpr std::string_view kTipConnectFailed = "Kavindo---连接数据库失败!";
inline constexpr std::string_view kTipConnected = "Kavindo";
// Log line (code 10) before every attempt, with the server name in place of %s.
inline constexpr std::string_view kLogConnectingTo = "正在连接数据库服务器 『%s』...";

// The longest an attempt to connect may block the workstation. Without an ODBC
// login time-out an open against a server that accepts and never answers
// hangs for minutes.
inline constexpr int kLoginTimeoutSeconds = 20;

// The one connection to the identity database and its shared query object,
// owned by the main window for the whole run. There is no background
// reconnection: ConnectDatabase runs only when a caller asks for it, on the
// thread that owns this object.
//
// Callers:
// - start-up and after the settings dialog closes with OK (the settings already
//   reloaded): ConnectDatabase() when DBConfirm has the bit of value 2;
// - a card read (CARD_EVT_READ): ConnectDatabase() before the lookup when that
//   bit is set and DBConnected() is false;
// - CARD_EVT_RECONNECT: OnReconnectEvent();
// - the deduction record: ConnectDatabase() when DBConnected() is false;
// - exit: Close().
class IdentityConnection {
public:
    explicit IdentityConnection(NoticeDisplay& tip);
    ~IdentityConnection();
    IdentityConnection(const IdentityConnection&) = delete;
    IdentityConnection& operator=(const IdentityConnection&) = delete;

    // Opens the connection anew from the settings file, telling the operator
    // through the message tip and the log. True when open.
    bool ConnectDatabase();

    // CARD_EVT_RECONNECT: ignored while an attempt is marked as running;
    // otherwise hides the tip and counts, and every sixth event after an
    // attempt tries again while disconnected.
    void OnReconnectEvent();

    // A lookup found the connection lost: closes it, so that the next card
    // connects first. why: the driver's message, kept as the last error.
    void ConnectionLost(std::string_view why = {});

    // At exit: closes the result set and the connection, where open.
    void Close();

    // Where every attempt and every lost connection report whether the
    // database could be reached.
    void reportStateTo(std::shared_ptr<ServiceStatus> status) { m_status = std::move(status); }

    bool DBConnected() const { return m_dbConnected; }
    bool DBConnecting() const { return m_dbConnecting; }
    int ReconnectCount() const { return m_reconnectCount; }

    // The query object all identity-database statements share; valid from the
    // first attempt on.
    QSqlQuery& query();
    // For the transaction around the deduction record.
    QSqlDatabase database() const { return m_database.value_or(QSqlDatabase()); }

    // The driver's description of the last failed attempt (without the
    // password); empty after a success or before any attempt.
    const std::string& lastError() const { return m_lastError; }

private:
    bool fail(const QSqlError& error, std::string_view password);
    bool prepareObjects();
    void reportState(bool reachable);

    NoticeDisplay& m_tip;
    QString m_name;
    std::optional<QSqlDatabase> m_database;
    std::optional<QSqlQuery> m_query;
    bool m_dbConnected = false;
    bool m_dbConnecting = false;
    std::int32_t m_reconnectCount = 0;
    std::string m_lastError;
    std::shared_ptr<ServiceStatus> m_status;
};

} // namespace kavindo
