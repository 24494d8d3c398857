// How long the window's thread goes without turning while a card's lookup
// waits on a frozen database server and on a silent web service, and how long
// after the fault ends the next card is typed. Figures, not pass or fail:
//   scripts/with-postgres.sh build/bench/ui-stall/bench_ui_stall
#include "drills/DrillFixture.h"

#include "LoopbackHttpServer.h"
#include "lookup/CustomerLookup.h"
#include "support/IdentityDatabase.h"

#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>

using namespace kavindo;
using namespace kavindo::test;
using namespace std::chrono_literals;

namespace {

// The drills' deadlines: the stall does not depend on them, the run time does.
constexpr LookupDeadlines kDeadlines{2000ms, 2000ms, 2000ms};

class UiStall : public DrillFixture {
protected:
    // Cards until one is typed after the fault has ended; the time that took.
    std::chrono::milliseconds recovery(const std::function<bool()>& lookedUp)
    {
        QElapsedTimer since;
        since.start();
        for (int card = 0; card < 50; ++card) {
            const int typed = m_keys->sequences();
            present(1001, 50001);
            if (!waitForCards(m_view.filled.size() + 1))
                break;
            turnUntil([&] { return m_keys->sequences() > typed; }, std::chrono::seconds(10));
            if (lookedUp())
                return std::chrono::milliseconds(since.elapsed());
        }
        return std::chrono::milliseconds(-1);
    }

    void report(const char* fault, std::chrono::milliseconds toNextCard)
    {
        std::cout << fault << ": longest UI stall " << m_watch.longestStall().count()
                  << " ms (target < 50 ms); fault end to next card typed " << toNextCard.count() << " ms\n";
    }
};

TEST_F(UiStall, FrozenDatabaseServer)
{
    if (!PostgresAvailable())
        GTEST_SKIP() << "run through scripts/with-postgres.sh";
    const OdbcConnectionSettings connection = EngineSettings(Engine::PostgreSQL, m_work.path());
    IdentityDatabase database(Engine::PostgreSQL, connection);
    writeDrillSettings("DBConfirm=6\n");
    WriteConnectionSettings(connection);
    start(kDeadlines);
    present(1001, 50001);
    ASSERT_TRUE(waitForCards(1));

    std::vector<pid_t> pids;
    for (const QVariant& pid : database.column(QStringLiteral(
             "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()")))
        pids.push_back(static_cast<pid_t>(pid.toLongLong()));
    for (pid_t pid : pids)
        ::kill(pid, SIGSTOP);
    present(1001, 50001);
    waitForCards(2);
    for (pid_t pid : pids)
        ::kill(pid, SIGCONT);
    report("frozen database", recovery([&] { return lastShown().Name == "张三"; }));
}

TEST_F(UiStall, SilentWebService)
{
    std::atomic<bool> silent{true};
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request& request) -> std::optional<std::string> {
        if (silent)
            return std::nullopt;
        if (request.header("SOAPAction").find("GetCustStatusNew") != std::string::npos)
            return HttpResponse(200, "OK",
                                SoapResponse("GetCustStatusNew", "<GetCustStatusNewResult>0</GetCustStatusNewResult>"));
        return HttpResponse(500, "Internal Server Error", SoapFault("not part of the benchmark"));
    });
    writeDrillSettings("DBConfirm=1\nAppID=42\nSorvaneUrl=" + server.url() + "\n");
    start(kDeadlines);
    present(1001, 50001);
    ASSERT_TRUE(waitForCards(1));
    silent = false;
    report("silent web service", recovery([&] { return lastShown().DeptName != kDeptNotConnected; }));
}

} // namespace
