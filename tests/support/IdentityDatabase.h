#pragma once

// The identity database of data/identity on a real engine through ODBC, for
// the validation tests and the lookup benchmark: SQLite in a file of the
// caller's folder, or the throwaway PostgreSQL that scripts/with-postgres.sh
// starts (its KAVINDO_TEST_PG_* variables).

#include "core/ScrambleText.h"
#include "core/SettingsFile.h"
#include "core/SiteKeys.h"
#include "lookup/OdbcConnectionString.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef KAVINDO_IDENTITY_DATA_DIR
#error "KAVINDO_IDENTITY_DATA_DIR must name data/identity"
#endif

namespace kavindo::test {

enum class Engine { SQLite, PostgreSQL };

inline const char* EngineName(Engine engine)
{
    return engine == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

inline std::filesystem::path IdentityDataDir()
{
    return KAVINDO_IDENTITY_DATA_DIR;
}

inline std::optional<std::string> Env(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? std::optional<std::string>(value) : std::nullopt;
}

inline bool PostgresAvailable()
{
    return Env("KAVINDO_TEST_PG_PORT").has_value();
}

// Connection settings of the engine; for SQLite the database is a file in dir.
inline OdbcConnectionSettings EngineSettings(Engine engine, const std::filesystem::path& dir)
{
    OdbcConnectionSettings s;
    if (engine == Engine::SQLite) {
        s.driver = "SQLite3";
        s.server = "localhost";
        s.database = (dir / "identity.db").string();
        s.user = "kavindo";
        s.password = "unused-by-sqlite";
        s.attributes = "Timeout=5000";
        return s;
    }
    s.driver = "PostgreSQL Unicode";
    s.server = "127.0.0.1";
    s.database = Env("KAVINDO_TEST_PG_DATABASE").value_or("");
    s.user = Env("KAVINDO_TEST_PG_USER").value_or("");
    s.password = Env("KAVINDO_TEST_PG_PASSWORD").value_or("");
    // bytea travels as a long binary value, the form in which Qt binds a QByteArray.
    s.attributes = "Port=" + Env("KAVINDO_TEST_PG_PORT").value_or("") + ";ByteaAsLongVarBinary=1";
    return s;
}

inline std::string Scrambled(const std::string& plain)
{
    std::string out;
    ScrambleText(plain, ScrambleDirection::Scramble, out, ReadSiteKeys().scrambleTable);
    return out;
}

// Writes the connection keys into the settings file as the settings dialog stores them.
inline void WriteConnectionSettings(const OdbcConnectionSettings& s)
{
    WriteSetting(kSectionAutoInput, kKeyDBDriver, s.driver);
    WriteSetting(kSectionAutoInput, kKeyDBAttributes, s.attributes);
    WriteSetting(kSectionAutoInput, "DBServerName", s.server);
    WriteSetting(kSectionAutoInput, "Database", s.database);
    WriteSetting(kSectionAutoInput, "DBUSER", Scrambled(s.user));
    WriteSetting(kSectionAutoInput, "DBPWD", Scrambled(s.password));
}

// The statements of an SQL file: comment lines dropped, split at ';' ending a line.
inline std::vector<QString> SqlStatements(const std::filesystem::path& file)
{
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::vector<QString> statements;
    std::string line;
    std::string current;
    while (std::getline(in, line)) {
        if (line.starts_with("--"))
            continue;
        current += line + "\n";
        if (line.ends_with(';')) {
            current.pop_back();
            current.pop_back();
            statements.push_back(QString::fromStdString(current));
            current.clear();
        }
    }
    return statements;
}

inline QByteArray FileBytes(const std::filesystem::path& file)
{
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.string());
    return f.readAll();
}

// A connection of its own that sets the database up afresh (schema, seed,
// photos) and lets a test add or change rows.
class IdentityDatabase {
public:
    IdentityDatabase(Engine engine, const OdbcConnectionSettings& settings)
        : m_name(QStringLiteral("kavindo-test-admin-%1").arg(++counter()))
    {
        if (engine == Engine::SQLite)
            std::filesystem::remove(settings.database);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
            db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=20"));
            db.setDatabaseName(QString::fromStdString(BuildOdbcConnectionString(settings)));
            if (!db.open())
                throw std::runtime_error("cannot open the test database: " + db.lastError().text().toStdString());
        }
        // One transaction for the whole set-up: a commit per statement makes
        // SQLite wait for the disk some forty times.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.transaction();
        if (engine == Engine::PostgreSQL) {
            exec(QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE"));
            exec(QStringLiteral("CREATE SCHEMA public"));
        }
        runFile(IdentityDataDir() / "schema.sql");
        runFile(IdentityDataDir()
                / (engine == Engine::SQLite ? "binary-columns.sqlite.sql" : "binary-columns.postgresql.sql"));
        runFile(IdentityDataDir() / "seed.sql");
        loadPhotos();
        if (!db.commit())
            throw std::runtime_error("cannot set the test database up: " + db.lastError().text().toStdString());
    }
    ~IdentityDatabase()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    IdentityDatabase(const IdentityDatabase&) = delete;
    IdentityDatabase& operator=(const IdentityDatabase&) = delete;

    void exec(const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.prepare(sql))
            throw std::runtime_error(failure(sql, query));
        for (const QVariant& value : params)
            query.addBindValue(value);
        if (!query.exec())
            throw std::runtime_error(failure(sql, query));
    }

    // The first column of every row the statement returns.
    QVariantList column(const QString& sql) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.exec(sql))
            throw std::runtime_error(failure(sql, query));
        QVariantList values;
        while (query.next())
            values.push_back(query.value(0));
        return values;
    }

private:
    static std::atomic<int>& counter()
    {
        static std::atomic<int> n{0};
        return n;
    }

    static std::string failure(const QString& sql, const QSqlQuery& query)
    {
        return "test database statement failed: " + sql.toStdString() + ": " + query.lastError().text().toStdString();
    }

    void runFile(const std::filesystem::path& file)
    {
        for (const QString& statement : SqlStatements(file))
            exec(statement);
    }

    void loadPhotos()
    {
        for (const auto& entry : std::filesystem::directory_iterator(IdentityDataDir() / "photos")) {
            const QString outId = QString::fromStdString(entry.path().stem().string());
            const QByteArray bytes = FileBytes(entry.path());
            exec(QStringLiteral("INSERT INTO BASE_CUSTOMERS_PHOTO (outid, photo) VALUES (?, ?)"), {outId, bytes});
            exec(QStringLiteral("UPDATE T_Customers SET Photo = ? WHERE outid = ?"), {bytes, outId});
        }
    }

    QString m_name;
};

} // namespace kavindo::test
