#include "lookup/IdentityConnection.h"

#include "core/NoticeDisplay.h"
#include "core/Log.h"
#include "core/ServiceStatus.h"
#include "lookup/DatabaseErrorLog.h"
#include "lookup/DatabaseAccess.h"
#include "lookup/OdbcAttributeFilter.h"
#include "lookup/OdbcConnectionString.h"
#include "lookup/OdbcDiagnostics.h"

#include <QSqlError>

#include <atomic>
#include <stdexcept>

namespace kavindo {

namespace {

QString UniqueIdentityConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("kavindo-identity-%1").arg(++counter);
}

std::string ConnectingLogLine(const std::string& server)
{
    std::string line(kLogConnectingTo);
    line.replace(line.find("%s"), 2, server);
    return line;
}

} // namespace

IdentityConnection::IdentityConnection(NoticeDisplay& tip)
    : m_tip(tip)
    , m_name(UniqueIdentityConnectionName())
{
}

IdentityConnection::~IdentityConnection()
{
    Close();
    m_query.reset();
    if (m_database) {
        m_database.reset();
        QSqlDatabase::removeDatabase(m_name);
    }
}

bool IdentityConnection::ConnectDatabase()
{
    m_dbConnecting = true;
    m_reconnectCount = 0;
    m_dbConnected = false;

    const OdbcConnectionSettings settings = ReadOdbcConnectionSettings();
    if (!settings.complete()) {
        // DBConnecting stays set: reconnect events try nothing until another
        // caller makes the next attempt with, perhaps, corrected settings.
        m_lastError = "DBServerName, Database, DBUSER and DBPWD must all be set";
        reportState(false);
        m_tip.showTip(kTipConnectFailed);
        return false;
    }
    if (DriverIsPath(settings.driver)) {
        m_lastError = "DBDriver names a file; a driver is named as registered in odbcinst.ini";
        reportState(false);
        m_tip.showTip(kTipConnectFailed);
        return false;
    }
    m_tip.showTip(kTipConnecting);
    WriteLog(ConnectingLogLine(settings.server), kLogConnection);

    if (!prepareObjects())
        return fail(QSqlError(QStringLiteral("Qt's ODBC driver (QODBC) is not available"), QString(),
                              QSqlError::ConnectionError),
                    settings.password);

    m_database->setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(kLoginTimeoutSeconds));
    m_database->setDatabaseName(QString::fromStdString(BuildOdbcConnectionString(settings)));
    if (!m_database->open())
        return fail(m_database->lastError(), settings.password);

    m_lastError.clear();
    m_dbConnected = true;
    reportState(true);
    m_tip.showTip(kTipConnected);
    m_dbConnecting = false;
    return true;
}

void IdentityConnection::OnReconnectEvent()
{
    if (m_dbConnecting)
        return;
    m_tip.hideTip();
    const std::int32_t before = m_reconnectCount++;
    if (before > 4 && !m_dbConnected)
        ConnectDatabase();
}

void IdentityConnection::ConnectionLost(std::string_view why)
{
    if (!why.empty())
        m_lastError = why;
    Close();
    m_dbConnected = false;
    reportState(false);
}

void IdentityConnection::Close()
{
    // Clearing frees the statement itself: some drivers refuse to close a
    // connection that still holds a prepared statement.
    if (m_query)
        m_query->clear();
    if (m_database && m_database->isOpen())
        m_database->close();
}

QSqlQuery& IdentityConnection::query()
{
    if (!m_query)
        throw std::logic_error("the identity database has not been connected yet");
    return *m_query;
}

// The connection and its query object come into being at the first attempt and
// are reused by every later one; an open connection is closed first.
bool IdentityConnection::prepareObjects()
{
    if (!m_database)
        m_database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
    if (!m_database->isValid())
        return false;
    if (!m_query)
        m_query.emplace(*m_database);
    Close();
    return true;
}

bool IdentityConnection::fail(const QSqlError& error, std::string_view password)
{
    const QSqlError logged = WithoutSecret(error, password);
    LogComError(logged);
    m_lastError = logged.text().toStdString();
    m_tip.showTip(kTipConnectFailed);
    m_dbConnected = false;
    m_dbConnecting = false;
    reportState(false);
    return false;
}

void IdentityConnection::reportState(bool reachable)
{
    if (m_status)
        m_status->report(Service::Database, reachable, m_lastError);
}

} // namespace kavindo
