// Drills of a server that stops answering while cards are read: the window's
// thread keeps turning, the card is decided as a failed lookup when the
// deadline passes, and cards are looked up again once the server is back.
#include "drills/DrillFixture.h"

#include "core/HolderStatus.h"
#include "LoopbackHttpServer.h"
#include "lookup/CustomerLookup.h"
#include "support/IdentityDatabase.h"


#include <QDateTime>
#include <QSqlQuery>

#include <csignal>
#include <fstream>
#include <mutex>
#include <sstream>

using namespace kavindo;
using namespace kavindo::test;
using namespace std::chrono_literals;

namespace {

// Short deadlines keep the drills quick; the rules are those of the program's own.
constexpr LookupDeadlines kDrillDeadlines{2000ms, 2000ms, 2000ms};
constexpr std::chrono::milliseconds kLongestStall{200};
constexpr int kRecoveryCards = 20;

pid_t ParentOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // pid (comm) state ppid ...: the command may hold spaces, its ")" is the last one.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

// Processes stopped with SIGSTOP for the life of the object, as a server that
// hangs without closing its sockets.
class FrozenProcesses {
public:
    explicit FrozenProcesses(std::vector<pid_t> pids)
        : m_pids(std::move(pids))
    {
        for (pid_t pid : m_pids)
            ::kill(pid, SIGSTOP);
    }
    ~FrozenProcesses() { thaw(); }
    FrozenProcesses(const FrozenProcesses&) = delete;
    FrozenProcesses& operator=(const FrozenProcesses&) = delete;

    void thaw()
    {
        for (auto pid = m_pids.rbegin(); pid != m_pids.rend(); ++pid)
            ::kill(*pid, SIGCONT);
        m_pids.clear();
    }

private:
    std::vector<pid_t> m_pids;
};

enum class Freeze { Backend, WholeServer };

struct FreezeCase {
    const char* name;
    Freeze freeze;
};

class DatabaseDrill : public DrillFixture, public ::testing::WithParamInterface<FreezeCase> {
protected:
    void SetUp() override
    {
        if (!PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL: run through scripts/with-postgres.sh (ctest does)";
        const OdbcConnectionSettings connection = EngineSettings(Engine::PostgreSQL, m_work.path());
        m_database.emplace(Engine::PostgreSQL, connection);
        writeDrillSettings("DBConfirm=6\n");
        WriteConnectionSettings(connection);
        start(kDrillDeadlines);
    }

    // The server processes serving the program: its backends, and for a
    // whole server also the process that accepts new connections.
    std::vector<pid_t> serverProcesses(Freeze freeze) const
    {
        std::vector<pid_t> pids;
        for (const QVariant& pid : m_database->column(
                 QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                "AND pid <> pg_backend_pid()")))
            pids.push_back(static_cast<pid_t>(pid.toLongLong()));
        if (freeze == Freeze::WholeServer && !pids.empty())
            pids.insert(pids.begin(), ParentOf(pids.front()));
        return pids;
    }

    std::optional<IdentityDatabase> m_database;
};

TEST_P(DatabaseDrill, FrozenServerCostsOneCardAndNeverTheWindow)
{
    present(1001, 50001);
    ASSERT_TRUE(waitForCards(1));
    ASSERT_EQ(lastShown().Name, "张三") << "looked up in the database";

    FrozenProcesses frozen(serverProcesses(GetParam().freeze));
    present(1001, 50001);
    ASSERT_TRUE(waitForCards(2));
    EXPECT_EQ(lastShown().DeptName, kDeptNotConnected);
    EXPECT_EQ(lastShown().Identifier, "1001") << "InputOnDBFail lets the card's own number through";
    EXPECT_NE(logText().find("身份查询超时"), std::string::npos);

    frozen.thaw();
    bool lookedUp = false;
    for (int card = 0; card < kRecoveryCards && !lookedUp; ++card) {
        present(1001, 50001);
        ASSERT_TRUE(waitForCards(m_view.filled.size() + 1));
        lookedUp = lastShown().Name == "张三";
    }
    EXPECT_TRUE(lookedUp) << "cards are looked up again once the server answers";
    EXPECT_LT(m_watch.longestStall(), kLongestStall);
}

TEST_P(DatabaseDrill, FrozenServerCostsOneRecordAndNeverTheWindow)
{
    ASSERT_TRUE(storeRecord(journalWrite(1)));

    FrozenProcesses frozen(serverProcesses(GetParam().freeze));
    const std::int64_t second = journalWrite(2);
    EXPECT_FALSE(storeRecord(second));
    EXPECT_NE(logText().find("扣款记录入库超时"), std::string::npos);

    frozen.thaw();
    bool stored = false;
    for (int attempt = 0; attempt < kRecoveryCards && !stored; ++attempt)
        stored = storeRecord(journalWrite(3 + attempt));
    EXPECT_TRUE(stored) << "records are stored again once the server answers";
    EXPECT_LT(m_watch.longestStall(), kLongestStall);
}

INSTANTIATE_TEST_SUITE_P(Drill, DatabaseDrill,
                         ::testing::Values(FreezeCase{"Backend", Freeze::Backend},
                                           FreezeCase{"WholeServer", Freeze::WholeServer}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class ServiceFault { Silent, Trickle };

struct ServiceCase {
    const char* name;
    ServiceFault fault;
};

class ServiceDrill : public DrillFixture, public ::testing::WithParamInterface<ServiceCase> {
protected:
    void SetUp() override
    {
        writeDrillSettings("DBConfirm=1\nAppID=42\nSorvaneUrl=" + m_server.url() + "\n");
        start(deadlines());
    }
    virtual LookupDeadlines deadlines() const { return kDrillDeadlines; }

    void setFault(bool on)
    {
        if (GetParam().fault == ServiceFault::Silent) {
            std::lock_guard lock(m_mutex);
            m_silent = on;
        } else {
            m_server.setPace(on ? 2000ms : 0ms);
        }
    }

    std::optional<std::string> answer(const LoopbackHttpServer::Request& request)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_silent)
                return std::nullopt;
        }
        const std::string action = request.header("SOAPAction");
        if (action.find("GetCustStatusNew") != std::string::npos)
            return HttpResponse(200, "OK", SoapResponse("GetCustStatusNew", "<GetCustStatusNewResult>0</GetCustStatusNewResult>"));
        if (action.find("GetDeptNameByOutIDNew") != std::string::npos)
            return HttpResponse(200, "OK",
                                SoapResponse("GetDeptNameByOutIDNew",
                                             "<GetDeptNameByOutIDNewResult>外国语学院</GetDeptNameByOutIDNewResult>"));
        return HttpResponse(500, "Internal Server Error", SoapFault("not part of the drill"));
    }

    std::mutex m_mutex;
    bool m_silent = false;
    LoopbackHttpServer m_server{[this](const LoopbackHttpServer::Request& request) { return answer(request); }};
};

TEST_P(ServiceDrill, ServiceThatNeverFinishesCostsOneCardAndNeverTheWindow)
{
    setFault(true);
    present(1001, 50001);
    ASSERT_TRUE(waitForCards(1));
    EXPECT_EQ(lastShown().DeptName, kDeptNotConnected);
    EXPECT_NE(logText().find("身份查询超时"), std::string::npos);

    setFault(false);
    bool lookedUp = false;
    for (int card = 0; card < kRecoveryCards && !lookedUp; ++card) {
        present(1001, 50001);
        ASSERT_TRUE(waitForCards(m_view.filled.size() + 1));
        lookedUp = lastShown().DeptName == "外国语学院";
    }
    EXPECT_TRUE(lookedUp) << "cards are looked up again once the service answers";
    EXPECT_EQ(lastShown().State, HolderStatus::Normal);
    EXPECT_LT(m_watch.longestStall(), kLongestStall);
}

// The program's own deadlines, longer than the reader thread's time to stop.
class ExitDrill : public ServiceDrill {
protected:
    LookupDeadlines deadlines() const override { return LookupDeadlines::FromTimeouts(); }
};

// The exit command (as a SIGTERM takes it) while a card's lookup waits: the
// reader thread stops in time, closing the reader, instead of being given up.
TEST_P(ExitDrill, ExitWhileALookupWaitsStopsTheReaderThreadInTime)
{
    setFault(true);
    present(1001, 50001);
    ASSERT_TRUE(turnUntil([&] { return !m_server.requests().empty(); }, std::chrono::seconds(60)));
    m_controller->shutdown();
    EXPECT_NE(trelmo::ReadCalls(m_stateDir.path()).find("RWD_Close"), std::string::npos);
    EXPECT_TRUE(m_view.filled.empty()) << "the card was not decided after the exit";
}

INSTANTIATE_TEST_SUITE_P(Drill, ExitDrill, ::testing::Values(ServiceCase{"Silent", ServiceFault::Silent}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Drill, ServiceDrill,
                         ::testing::Values(ServiceCase{"Silent", ServiceFault::Silent},
                                           ServiceCase{"Trickle", ServiceFault::Trickle}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
