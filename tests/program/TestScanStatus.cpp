// What an administrator's monitor sees of a running workstation: `scan
// --status` against the real program on a private X server and the simulated
// reader, its identity database on a real PostgreSQL that is stopped and
// started again; the records the journal receives meanwhile; and `scan --check
// --json` read back with Python's json and compared with `scan --check`.
#include "support/ChildProcess.h"
#include "support/Eventually.h"
#include "support/IdentityDatabase.h"
#include "support/JournalListener.h"
#include "support/ProgramFolders.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sys/wait.h>

#include <algorithm>
#include <sstream>

using namespace std::chrono_literals;
using namespace kavindo;
using namespace kavindo::test;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
};

// Runs a program to its end; its exit status and what it printed.
Outcome RunPrinting(const std::vector<std::string>& command, const std::filesystem::path& file)
{
    std::vector<std::string> shell{"bash", "-c", "\"$@\" >" + file.string(), "bash"};
    shell.insert(shell.end(), command.begin(), command.end());
    return {RunCommand(shell), ReadFile(file)};
}

QJsonObject Object(const std::string& json)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

QJsonObject Part(const QJsonObject& status, const char* name)
{
    return status.value(QLatin1String(name)).toObject();
}

class ScanStatusTest : public ::testing::Test, protected ProgramFolders {
protected:
    void SetUp() override
    {
        if (!PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL: run through scripts/with-postgres.sh (ctest does)";
        writeSettings("[AUTOINPUT]\nAutoStartInput=1\nIDType=1\nDBConfirm=6\n");
        OdbcConnectionSettings s = EngineSettings(Engine::PostgreSQL, m_work.path());
        m_database.emplace(Engine::PostgreSQL, s);
        // One attribute that would have the driver run statements at every
        // connection: left out, and said so at start-up.
        s.attributes += ";ConnSettings=SET search_path=x";
        WriteConnectionSettings(s);
    }

    void TearDown() override
    {
        if (m_scan > 0) {
            ::kill(m_scan, SIGTERM);
            ::waitpid(m_scan, nullptr, 0);
        }
    }

    Outcome status() { return RunPrinting({SCAN_PATH, "--status"}, m_work / "status.json"); }

    // Waits until the status answers and the condition holds of it.
    bool statusBecomes(const std::function<bool(const Outcome&, const QJsonObject&)>& condition,
                       const std::function<void()>& between = {})
    {
        return Eventually(
            [&] {
                m_last = status();
                return condition(m_last, Object(m_last.out));
            },
            kStateWait, [&] {
                if (between)
                    between();
                std::this_thread::sleep_for(100ms);
            });
    }

    void place(const std::string& serial)
    {
        ASSERT_EQ(RunCommand({TRELMO_SIM_PATH, "place", "--serial", serial, "--customer", "1001", "--card", "42",
                              "--outid", "S2026004", "--name", "张三"}),
                  0);
    }

    bool journalHas(const std::string& code, const std::string& text)
    {
        const auto& records = m_journal.receive(100ms);
        return std::any_of(records.begin(), records.end(), [&](const JournalFields& f) {
            return f.at("CODE") == code && f.at("MESSAGE").find(text) != std::string::npos;
        });
    }

    JournalListener m_journal{m_work / "journal.socket"};
    ScopedEnv m_journalEnv{"KAVINDO_JOURNAL_SOCKET", m_journal.path().string()};
    std::optional<IdentityDatabase> m_database;
    pid_t m_scan = 0;
    Outcome m_last;
};

TEST_F(ScanStatusTest, FollowsTheDatabaseGoingAwayAndComingBack)
{
    EXPECT_EQ(status().status, 2) << "no running copy yet";

    m_scan = Spawn({SCAN_PATH});
    ASSERT_GT(m_scan, 0);
    ASSERT_TRUE(statusBecomes([](const Outcome& o, const QJsonObject& s) {
        return o.status == 0 && Part(s, "reader").value(QLatin1String("open")).toBool()
            && Part(s, "identity_database").value(QLatin1String("since")).isString();
    })) << m_last.status << "\n" << m_last.out;
    QJsonObject s = Object(m_last.out);
    EXPECT_EQ(s.value(QLatin1String("version")).toString().toStdString(), KAVINDO_VERSION);
    EXPECT_TRUE(s.value(QLatin1String("output")).toBool());
    EXPECT_FALSE(s.value(QLatin1String("automatic_deduction")).toBool());
    EXPECT_TRUE(s.value(QLatin1String("last_card")).isNull());
    EXPECT_FALSE(s.value(QLatin1String("key_output")).toString().isEmpty());
    EXPECT_EQ(Part(s, "journal").value(QLatin1String("state")).toString(), QLatin1String("ok"));
    EXPECT_TRUE(Part(s, "reader").value(QLatin1String("library")).toString().endsWith(QLatin1String("libTrelmo.so")));

    // The attribute left out is in the log and the journal, with the settings' code.
    EXPECT_TRUE(Eventually([&] { return journalHas("14", "ConnSettings=SET search_path=x"); }));
    EXPECT_NE(ReadFile(m_work / "Log" / "ZodoREZO.log").find("|14|设置 DBAttributes 中的“ConnSettings=SET"),
              std::string::npos);

    ASSERT_EQ(std::system(std::getenv("KAVINDO_TEST_PG_STOP")), 0);
    place("1A2B3C4D");
    ASSERT_TRUE(statusBecomes([](const Outcome& o, const QJsonObject& s) {
        return o.status == 1 && !Part(s, "identity_database").value(QLatin1String("reachable")).toBool();
    })) << m_last.status << "\n" << m_last.out;
    s = Object(m_last.out);
    EXPECT_FALSE(Part(s, "identity_database").value(QLatin1String("last_error")).toString().isEmpty());
    EXPECT_TRUE(s.value(QLatin1String("last_card")).isString());
    EXPECT_FALSE(s.value(QLatin1String("all_well")).toBool());
    // No holder data: neither the name, the identifier nor the serial.
    for (const char* holder : {"张三", "S2026004", "1A2B3C4D", "1001"})
        EXPECT_EQ(m_last.out.find(holder), std::string::npos) << holder;
    EXPECT_TRUE(Eventually([&] { return journalHas("12", "数据库无法连接"); }));

    ASSERT_EQ(std::system(std::getenv("KAVINDO_TEST_PG_START")), 0);
    // The card lying on the reader is looked up again, and with it the
    // database connected again.
    ASSERT_TRUE(statusBecomes([](const Outcome& o, const QJsonObject& s) {
        return o.status == 0 && Part(s, "identity_database").value(QLatin1String("reachable")).toBool();
    })) << m_last.status << "\n" << m_last.out;
    EXPECT_TRUE(Eventually([&] { return journalHas("12", "数据库已连接"); }));
}

// `scan --check` in folders of the test's own.
class CheckJson : public ::testing::Test, protected ProgramFolders {};
class CheckMonitorBindings : public ::testing::Test, protected ProgramFolders {};

// Every line `scan --check` prints is in `scan --check --json`, and nothing else.
TEST_F(CheckJson, SaysWhatCheckSays)
{
    writeSettings("[AUTOINPUT]\nLOGIN=TRUE\nTimeSpan=800ms\nDBDriver=SQLite3\n"
                                     "DBAttributes=Timeout=5000;LoadExt=/tmp/x.so\nPreSign=\"a=b\"\nUSEHOOK=true\n"
                                     "[HOOK]\nButton0=收费\nButtonID0=1002\nEdit0=1001\nButtonProgram0=charge.exe\n"
                                     "ButtonWindow0=收费台\nButton1=OK\nButtonID1=2\nEdit1=1\nButtonProgram1=zenity\n");
    const Outcome text = RunPrinting({SCAN_PATH, "--check"}, m_work / "check.txt");
    const Outcome json = RunPrinting({SCAN_PATH, "--check", "--json"}, m_work / "check.json");
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(json.status, text.status);
    // The JSON told back as --check's lines by Python's own json module.
    const Outcome lines = RunPrinting({"/usr/bin/python3", "-c", R"(
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
out = [d["settings_file"]["line"]] + d["problems"]
out += ["warning: " + w for w in d["warnings"]] + ["refused: " + r["message"] for r in d["refused"]]
out += [f"{s}.{k} = {v}" for s, keys in d["settings"].items() for k, v in keys.items()]
out += d["web_service"] + d["reader_library"] + d["key_output"] + d["windows"] + d["monitor_bindings"]
out += [d["identity_database"]["line"]]
print("\n".join(out))
)", (m_work / "check.json").string()},
                              m_work / "lines.txt");
    ASSERT_EQ(lines.status, 0) << json.out;
    const auto sorted = [](const std::string& text) {
        std::vector<std::string> all;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                all.push_back(line);
        std::sort(all.begin(), all.end());
        return all;
    };
    EXPECT_EQ(sorted(lines.out), sorted(text.out));
    EXPECT_NE(text.out.find("refused: DBAttributes: LoadExt=/tmp/x.so is left out"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("warning: "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("AUTOINPUT.DBAttributes = Timeout=5000;LoadExt=/tmp/x.so\n"), std::string::npos);
    EXPECT_NE(text.out.find("monitor binding 0 (收费): Windows program charge.exe under Wine, window \"收费台\": "),
              std::string::npos) << text.out;
    EXPECT_NE(text.out.find("monitor binding 1 (OK): accessibility binding, watched over AT-SPI; "), std::string::npos)
        << text.out;
}

// A Windows program's binding on a machine without Wine: the check says why
// the monitor cannot watch it.
TEST_F(CheckMonitorBindings, AWindowsProgramsBindingWithoutWineSaysWineIsMissing)
{
    writeSettings("[AUTOINPUT]\nUSEHOOK=true\n[HOOK]\nButton0=收费\nButtonID0=1002\nEdit0=1001\n"
                                     "ButtonProgram0=Charge.EXE\nButtonWindow0=收费台\n");
    const Outcome text = RunPrinting({"/usr/bin/env", "PATH=" + m_work.path().string(), SCAN_PATH, "--check"},
                                     m_work / "check.txt");
    EXPECT_NE(text.out.find("monitor binding 0 (收费): Windows program Charge.EXE under Wine, window \"收费台\": "
                            "the helper cannot be started: Wine is not installed\n"),
              std::string::npos)
        << text.out;
}

// A program bound over the accessibility bus: the check says whether it is
// there now, on a session of its own; with the desktop's accessibility switch
// off, without which web browsers show no page controls, it says so too.
TEST_F(CheckMonitorBindings, SaysWhetherTheBoundProgramIsOnTheAccessibilityBus)
{
    writeSettings("[AUTOINPUT]\nUSEHOOK=true\n[HOOK]\nButton0=OK\nButtonID0=2\nEdit0=1\nButtonProgram0=zenity\n");
    // A shell script on a session bus of its own, given scan's path as $0.
    const auto inSession = [&](const char* script, const char* output) {
        return RunPrinting({"dbus-run-session", "--", "sh", "-c", script, SCAN_PATH}, m_work / output);
    };
    const Outcome absent =
        inSession("gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method "
                  "org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<false>' >/dev/null && \"$0\" --check",
                  "absent.txt");
    EXPECT_NE(absent.out.find("monitor binding 0 (OK): accessibility binding, watched over AT-SPI; zenity is not on "
                              "the accessibility bus now (it does not run, or shows no controls there: the desktop's "
                              "accessibility switch is off"),
              std::string::npos)
        << absent.out;
    // zenity shows itself there whatever the switch says; asked until it does.
    const Outcome present = inSession(
        "zenity --entry & timeout 120 sh -c 'until \"$0\" --check | grep -F \"zenity is on\"; do :; done' \"$0\"; kill $!",
        "present.txt");
    EXPECT_NE(present.out.find("monitor binding 0 (OK): accessibility binding, watched over AT-SPI; zenity is on the "
                               "accessibility bus\n"),
              std::string::npos)
        << present.out;
}

} // namespace
