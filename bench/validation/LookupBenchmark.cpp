// One card's lookup in the new format with its photo already cached, as the
// card-event handler runs it: target under 5 ms on SQLite and under 10 ms on
// PostgreSQL over loopback.
#include "core/NoticeDisplay.h"
#include "support/RecordingBeeper.h"
#include "core/Settings.h"
#include "core/HolderStatus.h"
#include "support/IdentityDatabase.h"
#include "support/TestEnvironment.h"
#include "lookup/CustomerLookup.h"
#include "lookup/IdentityConnection.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace kavindo;
using namespace kavindo::test;

namespace {

class SilentTip : public NoticeDisplay {
public:
    void showTip(std::string_view) override {}
    void hideTip() override {}
};

void LookupNewFormatCachedPhoto(benchmark::State& state)
{
    const auto engine = static_cast<Engine>(state.range(0));
    state.SetLabel(std::string(EngineName(engine)) + (engine == Engine::SQLite ? ", target < 5 ms" : ", target < 10 ms"));
    if (engine == Engine::PostgreSQL && !PostgresAvailable()) {
        state.SkipWithError("no PostgreSQL: run through scripts/with-postgres.sh");
        return;
    }
    TempDir work;
    ScopedEnv systemDir("KAVINDO_SYSTEM_DIR", work.path().string());
    ScopedCurrentDir cwd(work.path());
    std::filesystem::create_directory(work / "Log");
    std::filesystem::create_directory(work / "Photos");
    const OdbcConnectionSettings settings = EngineSettings(engine, work.path());
    WriteConnectionSettings(settings);
    IdentityDatabase database(engine, settings);

    SilentTip tip;
    IdentityConnection connection(tip);
    if (!connection.ConnectDatabase()) {
        state.SkipWithError(connection.lastError().c_str());
        return;
    }
    Settings loaded;
    loaded.DisplayPhoto = true;
    loaded.IDType = 1;
    std::atomic<std::int32_t> outputAllowed{0};
    RecordingBeeper beeper;
    const LookupContext context{connection, loaded, outputAllowed, beeper};

    for (auto _ : state) {
        CardHolder holder;
        holder.CustomerID = "1001";
        holder.CardNo = "50001";
        holder.State = HolderStatus::Normal;
        if (!QueryCustomerNew(context, holder) || holder.State != HolderStatus::Normal) {
            state.SkipWithError("the lookup failed");
            return;
        }
    }
}

BENCHMARK(LookupNewFormatCachedPhoto)
    ->Arg(static_cast<int>(Engine::SQLite))
    ->Arg(static_cast<int>(Engine::PostgreSQL))
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
