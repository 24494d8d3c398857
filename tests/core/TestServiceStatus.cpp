#include "core/Log.h"
#include "core/ServiceStatus.h"

#include "support/TestEnvironment.h"

#include <sstream>
#include <vector>

using namespace kavindo;
using kavindo::test::ReadFile;

namespace {

struct Report {
    Service service;
    bool reachable;
};

struct Case {
    const char* name;
    std::vector<Report> reports;
    std::vector<std::string> logged; // texts of the records, in order
    int changes;                     // times the listener was told
};

// The texts of the log's records, without stamp and code.
std::vector<std::string> LoggedTexts(const std::string& log)
{
    std::vector<std::string> texts;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        EXPECT_NE(line.find("|12|"), std::string::npos) << line;
        texts.push_back(line.substr(line.rfind('|') + 1, line.size() - line.rfind('|') - 2));
    }
    return texts;
}

class ServiceStatusTest : public ::testing::TestWithParam<Case> {
protected:
    kavindo::test::TempDir m_dir;
    kavindo::test::ScopedCurrentDir m_cwd{m_dir.path()};
};

const std::string kReaderDown(ServiceStatus::logText(Service::Reader, false));
const std::string kReaderUp(ServiceStatus::logText(Service::Reader, true));
const std::string kDatabaseDown(ServiceStatus::logText(Service::Database, false));
const std::string kDatabaseUp(ServiceStatus::logText(Service::Database, true));
const std::string kServiceDown(ServiceStatus::logText(Service::WebService, false));

TEST_P(ServiceStatusTest, LogsEachChangeOnce)
{
    std::filesystem::create_directory(m_dir / "Log");
    ServiceStatus status;
    int changes = 0;
    status.setListener([&] { ++changes; });
    for (const Report& report : GetParam().reports)
        status.report(report.service, report.reachable);
    EXPECT_EQ(LoggedTexts(ReadFile(m_dir / "Log" / "ZodoREZO.log")), GetParam().logged);
    EXPECT_EQ(changes, GetParam().changes);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ServiceStatusTest,
    ::testing::Values(
        Case{"StartingWellSaysNothing", {{Service::Reader, true}, {Service::Database, true}}, {}, 2},
        Case{"ReaderRetriedWhileAbsent",
             {{Service::Reader, false}, {Service::Reader, false}, {Service::Reader, false}, {Service::Reader, true},
              {Service::Reader, true}},
             {kReaderDown, kReaderUp},
             2},
        Case{"DownUpDownAfterAGoodStart",
             {{Service::Database, true}, {Service::Database, false}, {Service::Database, true},
              {Service::Database, false}, {Service::Database, false}},
             {kDatabaseDown, kDatabaseUp, kDatabaseDown},
             4},
        Case{"ServicesKeptApart",
             {{Service::Reader, false}, {Service::WebService, false}, {Service::Reader, false}},
             {kReaderDown, kServiceDown},
             2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceStatus, DownTextNamesWhatIsDown)
{
    kavindo::test::TempDir dir;
    kavindo::test::ScopedCurrentDir cwd(dir.path());
    ServiceStatus status;
    EXPECT_TRUE(status.allReachable());
    status.report(Service::Reader, false);
    status.report(Service::WebService, false);
    status.report(Service::Database, true);
    EXPECT_FALSE(status.allReachable());
    EXPECT_EQ(status.downText(), kReaderDown + "\n" + kServiceDown);
    status.report(Service::Reader, true);
    status.report(Service::WebService, true);
    EXPECT_TRUE(status.allReachable());
    EXPECT_EQ(status.downText(), "");
}

} // namespace
