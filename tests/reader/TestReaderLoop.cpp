#include "ReaderFixture.h"

#include "core/Log.h"
#include "core/ServiceStatus.h"
#include "reader/ReaderAccess.h"
#include "reader/ReaderLoop.h"

#include <algorithm>

namespace kavindo::test {
namespace {

using std::chrono::milliseconds;

// The keys typed for the identifier "S17" after the Ctrl+Shift+1 chord.
std::vector<KeyEvent> TypedKeys(const RecordingKeyOutput& keys)
{
    std::vector<KeyEvent> typed;
    for (const KeyEvent& event : keys.events())
        if (event.kind != KeyEvent::Kind::Up && event.key != static_cast<std::uint8_t>(VirtualKey::Control) &&
            event.key != static_cast<std::uint8_t>(VirtualKey::Shift))
            typed.push_back(event);
    return typed;
}

int CountKey(const RecordingKeyOutput& keys, KeyEvent wanted)
{
    const auto events = keys.events();
    return static_cast<int>(std::count(events.begin(), events.end(), wanted));
}

using ReaderLoopTest = ReaderFixture;

TEST_F(ReaderLoopTest, CardIsOutputOnceWhileItStays)
{
    m_thread.params().settings.IDType = 1;
    place(card());
    start();
    ASSERT_TRUE(m_window->waitFor(CardEvent::CARD_EVT_SAME, 3, std::chrono::seconds(20)));

    EXPECT_EQ(m_window->count(CardEvent::CARD_EVT_READ), 1);
    EXPECT_EQ(TypedKeys(*m_keys),
              (std::vector<KeyEvent>{KeyEvent::down(0x31), KeyEvent::down('S'), KeyEvent::down('1'),
                                     KeyEvent::down('7')}));
    EXPECT_EQ(countCalls("RWD_Beep 300"), 1);
    EXPECT_EQ(m_thread.params().OutputAllowed, 0);
    EXPECT_TRUE(*m_thread.params().ReaderOpened);
}

TEST_F(ReaderLoopTest, CardTakenAwayForOneCycleIsOutputAgain)
{
    place(card());
    start();
    ASSERT_TRUE(m_window->waitFor(CardEvent::CARD_EVT_SAME, 1, std::chrono::seconds(20)));
    remove();
    ASSERT_TRUE(Eventually([&] { return countCalls("FindCard 0") >= 5; }));
    place(card());
    ASSERT_TRUE(m_window->waitFor(CardEvent::CARD_EVT_READ, 2, std::chrono::seconds(20)));
    EXPECT_TRUE(Eventually([&] { return countCalls("RWD_Beep 300") == 2; }));
}

TEST_F(ReaderLoopTest, AnotherCardIsNewWithoutAGap)
{
    place(card(0x11111111));
    start();
    ASSERT_TRUE(m_window->waitFor(CardEvent::CARD_EVT_SAME, 1, std::chrono::seconds(20)));
    place(card(0x22222222));
    ASSERT_TRUE(m_window->waitFor(CardEvent::CARD_EVT_READ, 2, std::chrono::seconds(20)));
}

TEST_F(ReaderLoopTest, PauseStopsPolling)
{
    place(card());
    ASSERT_TRUE(StartReaderThread(m_thread)); // PauseEvent starts set: output off
    ASSERT_TRUE(Eventually([&] { return countCalls("RWD_Open 0") >= 1; }));
    std::this_thread::sleep_for(milliseconds(800)); // several cycles' worth
    EXPECT_EQ(countCalls("FindCard 1") + countCalls("FindCard 0"), 0);
    EXPECT_EQ(countCalls("RWD_Open 0"), 1) << "only the open at start; the cycles stop before opening";

    m_thread.params().PauseEvent->reset();
    EXPECT_TRUE(m_window->waitFor(CardEvent::CARD_EVT_READ, 1, std::chrono::seconds(20)));
}

TEST_F(ReaderLoopTest, ChangedPortReopensTheReaderWithinACycle)
{
    place(card());
    m_onEvent = [this, changed = false](CardEvent event, CardHolder&) mutable {
        // The window changes the port while the reader thread waits for it.
        if (event == CardEvent::CARD_EVT_SAME && !changed) {
            m_thread.params().settings.IDXComm = 3;
            changed = true;
        }
    };
    start();
    ASSERT_TRUE(Eventually([&] { return countCalls("RWD_Close") == 1; }));
    ASSERT_TRUE(pollsPass(1));
    const auto log = calls();
    const auto close = std::find(log.begin(), log.end(), "RWD_Close");
    ASSERT_NE(close, log.end());
    ASSERT_NE(close + 1, log.end());
    EXPECT_EQ(*(close + 1), "RWD_Open 0") << "reopened at once, before any further poll";
}

TEST_F(ReaderLoopTest, HoldKeepsTheThreadOffTheReaderAndTheNextCardGoesWithoutEnter)
{
    ScanParams& p = m_thread.params();
    p.settings.UseHook = true;
    p.settings.AutoAddEnter = true;
    p.settings.IDType = 2;
    // Every cycle pauses at least once, so the pauses count the cycles.
    std::atomic<int> pauses{0};
    p.Sleep = [&](milliseconds pause) {
        ++pauses;
        std::this_thread::sleep_for(pause);
    };
    start();
    p.HoldEvent->set();
    // A cycle begun before the hold may still poll once; that poll is over
    // before the next cycle's first pause.
    const int heldAt = pauses;
    ASSERT_TRUE(Eventually([&] { return pauses >= heldAt + 2; }));
    const int pollsBefore = countCalls("FindCard 0");
    place(card());
    ASSERT_TRUE(Eventually([&] { return pauses >= heldAt + 12; })) << "the loop goes on cycling";
    EXPECT_EQ(countCalls("FindCard 0"), pollsBefore);
    EXPECT_EQ(countCalls("FindCard 1"), 0);

    p.HoldEvent->reset();
    ASSERT_TRUE(Eventually([&] { return countCalls("RWD_Beep 300") == 1; }));
    EXPECT_EQ(m_clipboard->texts(), std::vector<std::string>{"52"});
    EXPECT_EQ(CountKey(*m_keys, KeyEvent::down(0x56)), 1);
    EXPECT_EQ(CountKey(*m_keys, KeyEvent::down(0x31)), 0) << "no Ctrl+Shift+1 in clipboard mode";
    EXPECT_EQ(CountKey(*m_keys, KeyEvent::down(VirtualKey::Return)), 0);

    // The card after that one gets its Enter again.
    place(card(0x55555555));
    ASSERT_TRUE(Eventually([&] { return countCalls("RWD_Beep 300") == 2; }));
    EXPECT_EQ(CountKey(*m_keys, KeyEvent::down(VirtualKey::Return)), 1);
}

// The deduction's side of a hold: it takes the reader after setting the hold.
// It gets the reader only once the loop's call in progress has ended, and the
// loop makes no further call until the release.
TEST_F(ReaderLoopTest, HungCallEndsBeforeTheHeldReaderGoesToTheDeduction)
{
    ScanParams& p = m_thread.params();
    p.settings.UseHook = true;
    std::atomic<int> pauses{0};
    p.Sleep = [&](milliseconds pause) {
        ++pauses;
        std::this_thread::sleep_for(pause);
    };
    trelmo::ReaderFaults faults;
    faults.logPolls = true;
    faults.hangMs = 1500;
    faults.hangCall = "FindCard";
    setFaults(faults);
    start();
    ASSERT_TRUE(Eventually([&] { return countCalls("FindCard hangs") >= 1; }));

    p.HoldEvent->set();
    faults.hangMs = 0;
    setFaults(faults);
    int polls = 0;
    {
        const ReaderAccess deduction(std::chrono::seconds(20));
        ASSERT_TRUE(deduction.owns());
        polls = countCalls("FindCard 0");
        EXPECT_GE(polls, 1) << "the hung call had ended before the deduction got the reader";
    }
    const int pausesBefore = pauses;
    ASSERT_TRUE(Eventually([&] { return pauses >= pausesBefore + 10; })) << "the loop goes on cycling";
    EXPECT_EQ(countCalls("FindCard 0"), polls) << "but makes no call while held";

    p.HoldEvent->reset();
    EXPECT_TRUE(Eventually([&] { return countCalls("FindCard 0") > polls; }));
}

TEST_F(ReaderLoopTest, AbsentReaderIsLoggedOnceAndItsReturnOnce)
{
    auto status = std::make_shared<ServiceStatus>();
    m_thread.params().Status = status;
    trelmo::ReaderFaults faults;
    faults.logPolls = true;
    faults.absent = true;
    setFaults(faults);
    start();
    ASSERT_TRUE(Eventually([&] { return countCalls("RWD_Open -1") >= 5; })) << "the reader is tried again and again";
    EXPECT_FALSE(status->reachable(Service::Reader));

    faults.absent = false;
    setFaults(faults);
    ASSERT_TRUE(Eventually([&] { return status->reachable(Service::Reader); }));
    const std::string log = ReadFile(m_workDir / "Log" / std::string(kLogFileName));
    const auto count = [&](std::string_view text) {
        std::size_t n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(ServiceStatus::logText(Service::Reader, false)), 1u) << log;
    EXPECT_EQ(count(ServiceStatus::logText(Service::Reader, true)), 1u) << log;
}

TEST_F(ReaderLoopTest, HoldIsIgnoredWithoutTheMonitor)
{
    place(card());
    start();
    m_thread.params().HoldEvent->set();
    EXPECT_TRUE(m_window->waitFor(CardEvent::CARD_EVT_READ, 1, std::chrono::seconds(20)));
}

TEST_F(ReaderLoopTest, ReadFailureNoticesAndBeepsEveryCycle)
{
    trelmo::ReaderFaults faults;
    faults.logPolls = true;
    faults.readError = "卡片校验错";
    setFaults(faults);
    place(card());
    start();
    ASSERT_TRUE(m_window->waitFor(CardEvent::CARD_EVT_NOTICE, 3, std::chrono::seconds(20)));
    for (const auto& record : m_window->records()) {
        EXPECT_EQ(record.event, CardEvent::CARD_EVT_NOTICE);
        EXPECT_TRUE(record.posted);
        EXPECT_EQ(record.notice, "卡片校验错");
    }
    const auto tones = m_beeper->tones();
    EXPECT_GE(std::count(tones.begin(), tones.end(), std::pair{1000, 300}), 3);
    EXPECT_EQ(m_window->count(CardEvent::CARD_EVT_READ), 0);
    EXPECT_TRUE(m_keys->events().empty());
}

struct NumbersCase {
    std::int32_t customer;
    std::int32_t card;
};

void PrintTo(const NumbersCase& c, std::ostream* out)
{
    *out << "customer " << c.customer << " card " << c.card;
}

class IgnoredCardTest : public ReaderFixture, public ::testing::WithParamInterface<NumbersCase> {};

TEST_P(IgnoredCardTest, CustomerOrCardNumberNotAboveZeroIsIgnoredSilently)
{
    trelmo::SimCard c = card();
    c.customer = GetParam().customer;
    c.card = GetParam().card;
    place(c);
    start();
    // The card stays the last one seen: it is not read again, only reported as still there.
    ASSERT_TRUE(m_window->waitFor(CardEvent::CARD_EVT_SAME, 2, std::chrono::seconds(20)));
    EXPECT_EQ(countCalls("ReadAllCustomerInfo 0"), 1);
    EXPECT_EQ(m_window->count(CardEvent::CARD_EVT_READ), 0);
    EXPECT_EQ(m_window->count(CardEvent::CARD_EVT_NOTICE), 0);
    EXPECT_TRUE(m_keys->events().empty());
}

INSTANTIATE_TEST_SUITE_P(Numbers, IgnoredCardTest,
                         ::testing::Values(NumbersCase{0, 52}, NumbersCase{1001, 0}, NumbersCase{-5, 52},
                                           NumbersCase{1001, -1}));

TEST_F(ReaderLoopTest, RefusedOutputReadsTheCardAgain)
{
    m_allowOutput = false;
    place(card());
    start();
    ASSERT_TRUE(m_window->waitFor(CardEvent::CARD_EVT_READ, 3, std::chrono::seconds(20)));
    StopReaderThread(m_thread);
    EXPECT_EQ(m_window->count(CardEvent::CARD_EVT_SAME), 0);
    // Only the chords: one per handled read (the last read may have met the stop).
    const std::vector<KeyEvent> typed = TypedKeys(*m_keys);
    EXPECT_GE(typed.size(), 2u);
    EXPECT_EQ(typed, std::vector<KeyEvent>(typed.size(), KeyEvent::down(0x31)));
    EXPECT_EQ(countCalls("RWD_Beep 300"), 0);
}

TEST_F(ReaderLoopTest, LostCardIsNotOutput)
{
    trelmo::SimCard c = card();
    c.status = 242;
    place(c);
    m_onEvent = [this](CardEvent event, CardHolder& holder) {
        if (event == CardEvent::CARD_EVT_READ)
            m_seen.push_back(holder);
    };
    start();
    ASSERT_TRUE(m_window->waitFor(CardEvent::CARD_EVT_READ, 2, std::chrono::seconds(20)));
    StopReaderThread(m_thread);
    EXPECT_EQ(StatusText(m_seen.front().State), "挂失卡");
    EXPECT_EQ(countCalls("RWD_Beep 300"), 0);
}

TEST_F(ReaderLoopTest, CardWithoutIdentificationIsNoticedAndStillHandled)
{
    trelmo::SimCard c = card();
    c.ident = 1;
    place(c);
    m_onEvent = [this](CardEvent event, CardHolder& holder) {
        if (event == CardEvent::CARD_EVT_READ)
            m_seen.push_back(holder);
    };
    start();
    ASSERT_TRUE(m_window->waitFor(CardEvent::CARD_EVT_READ, 1, std::chrono::seconds(20)));
    StopReaderThread(m_thread);
    const auto records = m_window->records();
    ASSERT_GE(records.size(), 2u);
    const CardHolder& seen = m_seen.front();
    EXPECT_EQ(records[0].event, CardEvent::CARD_EVT_NOTICE);
    EXPECT_EQ(records[0].notice, "卡不具备身份识别功能");
    EXPECT_EQ(StatusText(seen.State), "正常");
    EXPECT_EQ(seen.Name, "张三");
    EXPECT_EQ(seen.OutID, "S17");
    EXPECT_EQ(seen.CustomerID, "1001");
    EXPECT_EQ(seen.CardNo, "52");
    EXPECT_EQ(seen.PhotoName, "NoPhoto.jpg");
}

TEST_F(ReaderLoopTest, WindowChangesToTheIdentifierAreTyped)
{
    ScanParams& p = m_thread.params();
    p.settings.AutoTriEnd = true;
    std::snprintf(p.settings.DeputyExtend, sizeof p.settings.DeputyExtend, "01");
    m_onEvent = [](CardEvent event, CardHolder& holder) {
        if (event == CardEvent::CARD_EVT_READ)
            holder.Identifier = "a-701";
    };
    place(card());
    start();
    ASSERT_TRUE(Eventually([&] { return countCalls("RWD_Beep 300") == 1; }));
    EXPECT_EQ(TypedKeys(*m_keys), (std::vector<KeyEvent>{KeyEvent::down(0x31), KeyEvent::down('A'),
                                                          KeyEvent::down(VirtualKey::Subtract),
                                                          KeyEvent::down('7')}));
}

TEST_F(ReaderLoopTest, NoKeyOutputGivesOneLogLineAndANoticeAndPollingGoesOn)
{
    m_keys->makeUnavailable("没有X显示");
    place(card(0x01010101));
    start();
    ASSERT_TRUE(m_window->waitFor(CardEvent::CARD_EVT_SAME, 1, std::chrono::seconds(20)));
    place(card(0x02020202));
    ASSERT_TRUE(m_window->waitFor(CardEvent::CARD_EVT_NOTICE, 2, std::chrono::seconds(20)));
    StopReaderThread(m_thread);

    int notices = 0;
    for (const auto& record : m_window->records())
        if (record.event == CardEvent::CARD_EVT_NOTICE) {
            ++notices;
            EXPECT_EQ(record.notice, "无法输出标识号：没有X显示");
        }
    EXPECT_EQ(notices, 2) << "one per card";
    EXPECT_EQ(m_window->count(CardEvent::CARD_EVT_READ), 2);
    EXPECT_EQ(countCalls("RWD_Beep 300"), 0);
    const std::string log = ReadFile(m_workDir / "Log/ZodoREZO.log");
    EXPECT_NE(log.find("|11|无法输出标识号：没有X显示"), std::string::npos) << log;
    EXPECT_EQ(log.find("\r\n"), log.rfind("\r\n")) << "one line: " << log;
}

// A backend failing in the middle of an identifier still has its sequence
// ended, which lifts the keys it holds.
TEST_F(ReaderLoopTest, KeyOutputFailingMidIdentifierIsEndedAllTheSame)
{
    m_thread.params().settings.IDType = 1;
    m_keys->throwAtEvent(7); // after the chord's five events and Shift for the S of S17: S itself
    place(card());
    start();
    ASSERT_TRUE(Eventually([&] { return m_keys->events().size() >= 6 && m_keys->ends() >= 2; }));
    StopReaderThread(m_thread);
    EXPECT_EQ(m_keys->events().back(), KeyEvent::down(VirtualKey::Shift, false)) << "held when it failed";
    EXPECT_EQ(m_keys->ends(), m_keys->sequences()) << "every begun sequence is ended";
}

TEST_F(ReaderLoopTest, UnpastedClipboardReadsTheCardAgain)
{
    m_thread.params().settings.UseHook = true;
    m_clipboard->refuse(true);
    place(card());
    start();
    ASSERT_TRUE(m_window->waitFor(CardEvent::CARD_EVT_READ, 2, std::chrono::seconds(20)));
    EXPECT_TRUE(m_keys->events().empty());
    EXPECT_EQ(countCalls("RWD_Beep 300"), 0);
}

} // namespace
} // namespace kavindo::test
