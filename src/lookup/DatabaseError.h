#pragma once

#include <QSqlError>

#include <exception>

namespace kavindo {

// A failed database step. The access layer throws it so that a caller can catch
// around a whole step, log the description once and decide from connectionLost
// whether the next card must reconnect first.
class DatabaseError : public std::exception {
public:
    DatabaseError(QSqlError error, bool connectionLost)
        : m_error(std::move(error))
        , m_connectionLost(connectionLost)
        , m_what(m_error.text().toStdString())
    {
    }

    const QSqlError& error() const { return m_error; }
    // The driver reported a time-out or a broken connection (see OdbcDiagnostics.h).
    bool connectionLost() const { return m_connectionLost; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QSqlError m_error;
    bool m_connectionLost;
    std::string m_what;
};

} // namespace kavindo
