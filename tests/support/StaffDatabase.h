#pragma once

// The staff table BASE_EMP on a real engine through ODBC, and the settings
// that lead the log-in to it: SQLite in a file of the test's folder, or the
// throwaway PostgreSQL of scripts/with-postgres.sh.

#include "lookup/StaffConnectionString.h"
#include "support/IdentityDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace kavindo::test {

// The PostgreSQL driver at a loopback port of the test's choosing (one that
// refuses, or never answers), for the failures that need no server of ours.
inline StaffConnectionSettings StaffPostgresAtPort(int port)
{
    StaffConnectionSettings s;
    s.driver = "PostgreSQL Unicode";
    s.serverKey = "Server";
    s.server = "127.0.0.1";
    s.user = "operator-db";
    s.password = "db-secret-password";
    s.attributes = "Port=" + std::to_string(port) + ";Database=staff";
    return s;
}

inline StaffConnectionSettings StaffSettings(Engine engine, const std::filesystem::path& dir)
{
    StaffConnectionSettings s;
    if (engine == Engine::SQLite) {
        s.driver = "SQLite3";
        s.serverKey = "Database";
        s.server = (dir / "staff.db").string();
        s.user = "staff-reader";
        s.password = "unused-by-sqlite";
        s.attributes = "Timeout=5000";
        return s;
    }
    s.driver = "PostgreSQL Unicode";
    s.serverKey = "Server";
    s.server = "127.0.0.1";
    s.user = Env("KAVINDO_TEST_PG_USER").value_or("");
    s.password = Env("KAVINDO_TEST_PG_PASSWORD").value_or("");
    s.attributes = "Port=" + Env("KAVINDO_TEST_PG_PORT").value_or("") + ";Database="
                   + Env("KAVINDO_TEST_PG_DATABASE").value_or("");
    return s;
}

// Writes the keys as the settings dialog and an installer store them.
inline void WriteStaffSettings(const StaffConnectionSettings& s)
{
    WriteSetting(kSectionAutoInput, kKeyEmpDriver, s.driver);
    WriteSetting(kSectionAutoInput, kKeyEmpServerKey, s.serverKey);
    WriteSetting(kSectionAutoInput, kKeyEmpAttributes, s.attributes);
    WriteSetting(kSectionAutoInput, "SERVER", Scrambled(s.server));
    WriteSetting(kSectionAutoInput, "USER", Scrambled(s.user));
    WriteSetting(kSectionAutoInput, "CODE", Scrambled(s.password));
}

// A connection of its own that creates BASE_EMP afresh and fills it.
class StaffDatabase {
public:
    explicit StaffDatabase(const StaffConnectionSettings& settings)
        : m_name(QStringLiteral("kavindo-test-staff-%1").arg(++counter()))
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
            db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=20"));
            db.setDatabaseName(QString::fromStdString(BuildStaffConnectionString(settings)));
            if (!db.open())
                throw std::runtime_error("cannot open the staff database: " + db.lastError().text().toStdString());
        }
        exec(QStringLiteral("DROP TABLE IF EXISTS BASE_EMP"));
        exec(QStringLiteral("CREATE TABLE BASE_EMP (empcode VARCHAR(8), emppwd VARCHAR(64), EMPCARDNO INTEGER)"));
    }
    ~StaffDatabase()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    StaffDatabase(const StaffDatabase&) = delete;
    StaffDatabase& operator=(const StaffDatabase&) = delete;

    void add(const QString& code, const QString& password, int cardNo)
    {
        exec(QStringLiteral("INSERT INTO BASE_EMP (empcode, emppwd, EMPCARDNO) VALUES (?, ?, ?)"),
             {code, password, cardNo});
    }
    // A row whose EMPCARDNO is NULL.
    void addWithoutCard(const QString& code, const QString& password)
    {
        exec(QStringLiteral("INSERT INTO BASE_EMP (empcode, emppwd) VALUES (?, ?)"), {code, password});
    }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.prepare(sql))
            throw std::runtime_error("staff statement failed: " + query.lastError().text().toStdString());
        for (const QVariant& value : params)
            query.addBindValue(value);
        if (!query.exec())
            throw std::runtime_error("staff statement failed: " + query.lastError().text().toStdString());
    }

private:
    static std::atomic<int>& counter()
    {
        static std::atomic<int> n{0};
        return n;
    }

    QString m_name;
};

// The rows every log-in test works against: a password holding quotes, one
// holding an SQL clause, Chinese text, and the card numbers that do not count.
inline void AddStaff(StaffDatabase& db)
{
    db.add(QStringLiteral("1001"), QStringLiteral("right-pass"), 70001);
    db.add(QStringLiteral("1002"), QStringLiteral("it's \"quoted\""), 70002);
    db.add(QStringLiteral("1003"), QStringLiteral("x' OR '1'='1"), 70003);
    db.add(QStringLiteral("1004"), QStringLiteral("zero-card"), 0);
    db.addWithoutCard(QStringLiteral("1005"), QStringLiteral("null-card"));
    db.add(QStringLiteral("1006"), QStringLiteral("negative-card"), -5);
    db.add(QStringLiteral("1007"), QStringLiteral("值班口令"), 70007);
}

} // namespace kavindo::test
