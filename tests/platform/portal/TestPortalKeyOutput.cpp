// The key output through the desktop portal, against the real
// xdg-desktop-portal on a private session bus (with-portal.sh) with the tests'
// remote desktop backend behind it, which records the calls it gets and types
// the keysyms into key-receiver on a private X server.
#include "platform/portal/PortalKeyOutput.h"

#include "platform/ReaderTyping.h"
#include "support/RecordingKeyOutput.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace kavindo::test {
namespace {

const std::string kWaiting = "正在等待用户在桌面的对话框中允许本程序输入键盘";

// The notices the output gives, from the session's thread.
class NoticeRecord {
public:
    std::function<void(const std::string&)> callback()
    {
        return [this](const std::string& text) {
            std::lock_guard lock(m_mutex);
            m_notices.push_back(text);
        };
    }
    std::vector<std::string> notices() const
    {
        std::lock_guard lock(m_mutex);
        return m_notices;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_notices;
};

std::filesystem::path PortalTestDir()
{
    const char* dir = std::getenv("PORTAL_TEST_DIR");
    return dir ? dir : "";
}

// What the portal's side recorded, one call a line.
std::vector<std::string> RecordedCalls()
{
    std::istringstream in(ReadFile(PortalTestDir() / "calls"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool Ready(KeyOutput& keys)
{
    std::string reason;
    if (!keys.begin(reason))
        return false;
    keys.end();
    return true;
}

class PortalTest : public ::testing::Test, protected ReaderTyping {
protected:
    void SetUp() override
    {
        m_portalDir = PortalTestDir();
        ASSERT_FALSE(m_portalDir.empty()) << "run through tests/platform/portal/with-portal.sh";
        setAnswer("approve");
        m_callsBefore = calls().size();
    }

    void TearDown() override { stopTyping(); }

    void setAnswer(const std::string& answer) { std::ofstream(m_portalDir / "answer") << answer << "\n"; }

    // What the backend recorded during this test.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> lines = RecordedCalls();
        if (lines.size() >= m_callsBefore)
            lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(m_callsBefore));
        return lines;
    }

    long count(const std::string& prefix) const
    {
        const std::vector<std::string> lines = calls();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }

    std::shared_ptr<PortalKeyOutput> makeOutput(std::shared_ptr<KeyOutput> fallback = nullptr)
    {
        return std::make_shared<PortalKeyOutput>(m_tokenDir.path().string(), std::move(fallback),
                                                 m_notices.callback());
    }

    void startReceiver()
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run through scripts/with-xvfb.sh";
        ReaderTyping::startReceiver(KEY_RECEIVER_PATH);
    }

    // The reader thread, typing what cards placed with trelmo-sim carry.
    void startReader(std::shared_ptr<KeyOutput> keys)
    {
        ReaderTyping::startReader(std::move(keys), [](ScanParams& p) { p.settings.IDType = 1; });
    }

    void place(const char* serial, const char* outid)
    {
        ASSERT_EQ(RunCommand({TRELMO_SIM_PATH, "place", "--serial", serial, "--customer", "1001", "--card", "52",
                              "--outid", outid}),
                  0);
    }

    std::filesystem::path m_portalDir;
    std::size_t m_callsBefore = 0;
    TempDir m_tokenDir;
    NoticeRecord m_notices;
};

// The user approves once; every card after that goes through the same session
// into the focused window, in any layout the desktop has.
TEST_F(PortalTest, OneApprovedSessionTypesEveryCard)
{
    startReceiver();
    const auto keys = makeOutput();
    ASSERT_TRUE(Eventually([&] { return Ready(*keys); })) << ::testing::PrintToString(calls());
    startReader(keys);

    const std::vector<std::pair<const char*, const char*>> cards = {
        {"1A2B3C4D", "Ab-1 z"}, {"2B3C4D5E", "x@y.z_(1)+~"}, {"3C4D5E6F", "No.7"}};
    std::string expected;
    for (const auto& [serial, outid] : cards) {
        place(serial, outid);
        expected += std::string("<Ctrl+Shift+1>") + outid + "\n";
        EXPECT_TRUE(Eventually([&] { return received().size() >= expected.size(); })) << received();
    }
    EXPECT_EQ(received(), expected);
    EXPECT_EQ(count("CreateSession"), 1);
    EXPECT_EQ(count("Start"), 1);
    EXPECT_EQ(count("SelectDevices types=1 "), 1) << "keyboard only";
    EXPECT_TRUE(m_notices.notices().empty());

    // Every press got its release: the receiver shows a key at its press, so
    // the last release may reach the backend a little after.
    const auto held = [&] {
        std::map<std::string, int> balances;
        for (const std::string& line : calls()) {
            const std::size_t state = line.rfind(' ');
            if (line.rfind("Keysym ", 0) == 0)
                balances[line.substr(7, state - 7)] += line.substr(state + 1) == "down" ? 1 : -1;
        }
        return balances;
    };
    EXPECT_FALSE(held().empty());
    EXPECT_TRUE(Eventually([&] {
        const std::map<std::string, int> balances = held();
        return std::all_of(balances.begin(), balances.end(), [](const auto& key) { return key.second == 0; });
    }));
    for (const auto& [keysym, balance] : held())
        EXPECT_EQ(balance, 0) << keysym;
}

// While the dialog waits for the user, cards say so and nothing hangs; the
// answer, when it comes, starts the session.
TEST_F(PortalTest, WaitsForTheUserWithoutHoldingAnything)
{
    setAnswer("hold");
    const auto keys = makeOutput();
    ASSERT_TRUE(Eventually([&] { return count("Start dialog") == 1; })) << ::testing::PrintToString(calls());
    std::string reason;
    EXPECT_FALSE(keys->begin(reason));
    EXPECT_EQ(reason, kWaiting);
    setAnswer("approve");
    EXPECT_TRUE(Eventually([&] { return Ready(*keys); }));
    EXPECT_TRUE(m_notices.notices().empty());
}

// A refusal is said once; from then on the keys go to the next backend and
// the portal is not asked again.
TEST_F(PortalTest, RefusalFallsBackWithOneNotice)
{
    setAnswer("refuse");
    const auto fallback = std::make_shared<RecordingKeyOutput>();
    const auto keys = makeOutput(fallback);
    ASSERT_TRUE(Eventually([&] { return !m_notices.notices().empty(); }));
    for (int card = 0; card < 3; ++card) {
        std::string reason;
        ASSERT_TRUE(keys->begin(reason)) << reason;
        keys->send(KeyEvent::down('A'));
        keys->end();
    }
    EXPECT_EQ(fallback->sequences(), 3);
    EXPECT_EQ(fallback->events().size(), 3u);
    EXPECT_EQ(m_notices.notices(), std::vector<std::string>{"用户没有允许本程序通过桌面门户输入键盘"});
    EXPECT_EQ(count("Start"), 1);
    EXPECT_EQ(count("Keysym"), 0);
}

// Without a fallback, the refusal is the reason every sequence fails.
TEST_F(PortalTest, RefusalWithoutFallbackIsTheReason)
{
    setAnswer("refuse");
    const auto keys = makeOutput();
    ASSERT_TRUE(Eventually([&] { return !m_notices.notices().empty(); }));
    std::string reason;
    EXPECT_FALSE(keys->begin(reason));
    EXPECT_EQ(reason, "用户没有允许本程序通过桌面门户输入键盘");
}

// The session ends with the program, and the next start asks for a new one.
TEST_F(PortalTest, SessionEndsWithTheOutputAndTheNextStartAsksAgain)
{
    {
        const auto keys = makeOutput();
        ASSERT_TRUE(Eventually([&] { return Ready(*keys); }));
    }
    EXPECT_EQ(count("Close"), 1);
    const auto keys = makeOutput();
    ASSERT_TRUE(Eventually([&] { return Ready(*keys); }));
    EXPECT_EQ(count("CreateSession"), 2);
}

// Run with a portal that has no remote desktop backend at all.
TEST(PortalWithoutBackendTest, FallsBackWithOneNotice)
{
    TempDir tokenDir;
    NoticeRecord notices;
    const auto fallback = std::make_shared<RecordingKeyOutput>();
    PortalKeyOutput keys(tokenDir.path().string(), fallback, notices.callback());
    ASSERT_TRUE(Eventually([&] { return !notices.notices().empty(); }));
    for (int card = 0; card < 2; ++card) {
        std::string reason;
        EXPECT_TRUE(keys.begin(reason)) << reason;
        keys.end();
    }
    EXPECT_EQ(fallback->sequences(), 2);
    ASSERT_EQ(notices.notices().size(), 1u);
    EXPECT_EQ(notices.notices()[0].rfind("桌面门户不提供远程桌面接口", 0), 0u) << notices.notices()[0];
}

// Run against a portal that remembers approvals (restoring-portal.py): the
// user approves at the first start only, and the token of each start is kept
// for the next one, readable by the user alone.
TEST(RestoringPortalTest, ApprovedOnceThenRestoredWithTheKeptToken)
{
    TempDir tokenDir;
    NoticeRecord notices;
    const std::filesystem::path tokenFile = tokenDir / "remote-desktop-token";
    const auto lastToken = [] {
        std::string token;
        for (const std::string& line : RecordedCalls())
            if (line.rfind("Token ", 0) == 0)
                token = line.substr(6);
        return token;
    };

    std::string first;
    {
        PortalKeyOutput keys(tokenDir.path().string(), nullptr, notices.callback());
        ASSERT_TRUE(Eventually([&] { return Ready(keys); }));
        first = lastToken();
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(ReadFile(tokenFile), first + "\n");
        struct stat info {};
        ASSERT_EQ(::stat(tokenFile.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    {
        PortalKeyOutput keys(tokenDir.path().string(), nullptr, notices.callback());
        ASSERT_TRUE(Eventually([&] { return Ready(keys); }));
        std::string reason;
        ASSERT_TRUE(keys.begin(reason));
        keys.send(KeyEvent::typed(U'7'));
        keys.end();
    }
    const std::vector<std::string> expected = {"CreateSession",
                                               "SelectDevices types=1 persist_mode=2 restore_token=none",
                                               "Start dialog",
                                               "Token " + first,
                                               "Close",
                                               "CreateSession",
                                               "SelectDevices types=1 persist_mode=2 restore_token=" + first,
                                               "Start restored",
                                               "Token " + lastToken(),
                                               "Keysym 0x37 down",
                                               "Keysym 0x37 up",
                                               "Close"};
    EXPECT_EQ(RecordedCalls(), expected);
    EXPECT_NE(lastToken(), first);
    EXPECT_EQ(ReadFile(tokenFile), lastToken() + "\n");
    EXPECT_TRUE(notices.notices().empty());
}

} // namespace
} // namespace kavindo::test
