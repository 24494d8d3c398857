#include "app/CardEventHandler.h"
#include "app/CardLookup.h"

#include "core/Settings.h"
#include "core/CardEventSink.h"
#include "app/CardEventControl.h"
#include "app/CardEventView.h"
#include "app/HolderValidation.h"
#include "lookup/CustomerLookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kavindo;

namespace {

constexpr int Code(CardEvent event)
{
    return static_cast<int>(event);
}

// Records what the handler does to the windows, the reader thread and the connection.
class RecordingHost : public CardEventView, public CardEventControl {
public:
    std::vector<std::string> calls;

    void keepFocusAway() override { calls.push_back("focus"); }
    void placeInfoWindow() override { calls.push_back("placeInfo"); }
    void fillInfoWindow(const CardHolder&) override { calls.push_back("fillInfo"); }
    void hideInfoWindow() override { calls.push_back("hideInfo"); }
    void showInfoWindow() override { calls.push_back("showInfo"); }
    void raiseInfoWindow() override { calls.push_back("raiseInfo"); }
    void restartHideTimer(int ms) override { calls.push_back("timer " + std::to_string(ms)); }
    void placeMessageTip() override { calls.push_back("placeTip"); }
    void showMessageTip(std::string_view text) override { calls.push_back("tip " + std::string(text)); }
    void raiseMessageTip() override { calls.push_back("raiseTip"); }
    void hideMessageTip() override { calls.push_back("hideTip"); }
    void setHold(bool hold) override { calls.push_back(hold ? "hold" : "release"); }
    void setHandled() override { calls.push_back("handled"); }
    void reconnectDatabase() override { calls.push_back("reconnect"); }
};

// Plays a validation source whose answers the test sets.
class ScriptedValidation : public HolderValidation {
public:
    bool connected = false;
    bool connectSucceeds = false;
    bool lookupResult = false;
    std::vector<std::string> calls;

    bool databaseConnected() const override { return connected; }
    void connectDatabase() override
    {
        calls.push_back("connect");
        connected = connectSucceeds;
    }
    bool queryCustomerService() override { return query("service"); }
    bool queryCustomerNew() override { return query("new"); }
    bool queryCustomerOld() override { return query("old"); }

private:
    bool query(const std::string& which)
    {
        calls.push_back(which);
        return lookupResult;
    }
};

struct Fixture {
    Settings settings;
    CardHolder holder;
    std::atomic<std::int32_t> outputAllowed{0};
    RecordingHost host;
    ScriptedValidation validation;
    CardEventHandler handler{settings, holder, host, host};
    CardLookup lookup{settings, holder, outputAllowed};
};

struct DecisionCase {
    const char* name;
    std::int32_t dbConfirm;
    HolderStatus cardStatus;
    bool lookupResult;
    bool inputOnDBFail;
    bool connectSucceeds;
    std::vector<std::string> expectedCalls;
    std::int32_t expectedOutput;
};

void PrintTo(const DecisionCase& c, std::ostream* os)
{
    *os << c.name;
}

class NewCardDecision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(NewCardDecision, LookupAndOutput)
{
    const DecisionCase& c = GetParam();
    Fixture f;
    f.settings.DBConfirm = c.dbConfirm;
    f.settings.InputOnDBFail = c.inputOnDBFail;
    f.holder.State = c.cardStatus;
    f.validation.lookupResult = c.lookupResult;
    f.validation.connectSucceeds = c.connectSucceeds;
    f.lookup.run(f.validation);
    EXPECT_EQ(f.validation.calls, c.expectedCalls);
    EXPECT_EQ(f.outputAllowed, c.expectedOutput);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewCardDecision,
    ::testing::Values(
        DecisionCase{"NoLookupNormalCard", 0, HolderStatus::Normal, false, false, false, {}, 1},
        DecisionCase{"NoLookupLostCard", 0, HolderStatus::Lost, false, false, false, {}, 0},
        DecisionCase{"NoLookupIgnoresInputOnDBFail", 0, HolderStatus::Expired, false, true, false, {}, 0},
        DecisionCase{"ServiceFails", 1, HolderStatus::Normal, false, false, false, {"service"}, 0},
        DecisionCase{"ServiceFailsWithInputOnDBFail", 1, HolderStatus::Normal, false, true, false, {"service"}, 1},
        DecisionCase{"ServiceFailsWithInputOnDBFailBesideAConnectedDatabase", 3, HolderStatus::Normal, false, true, true, {"connect", "service"}, 1},
        DecisionCase{"DatabaseOldFormatConnectsFirst", 2, HolderStatus::Normal, true, false, true, {"connect", "old"}, 0},
        DecisionCase{"DatabaseNewFormat", 6, HolderStatus::Normal, true, false, true, {"connect", "new"}, 0},
        DecisionCase{"UnreachableDatabaseWithInputOnDBFail", 6, HolderStatus::Normal, false, true, false, {"connect", "new"}, 1},
        DecisionCase{"ConnectedDatabaseFailsWithInputOnDBFail", 6, HolderStatus::Normal, false, true, true, {"connect", "new"}, 0},
        DecisionCase{"BothBitsAskTheServiceAfterConnecting", 3, HolderStatus::Normal, false, false, true, {"connect", "service"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CardEventHandler, NewCardFillsShowsAndReleasesTheReader)
{
    Fixture f;
    f.settings.Show = true;
    f.handler.handle(Code(CardEvent::CARD_EVT_READ));
    EXPECT_EQ(f.host.calls, (std::vector<std::string>{"focus", "placeInfo", "placeTip", "fillInfo", "hideInfo",
                                                       "showInfo", "raiseInfo", "timer 3500", "handled"}));
}

TEST(CardEventHandler, WithoutShowTheWindowStaysHiddenButTheReaderIsReleased)
{
    Fixture f;
    f.handler.handle(Code(CardEvent::CARD_EVT_READ));
    f.handler.handle(Code(CardEvent::CARD_EVT_SAME));
    for (const auto& call : f.host.calls)
        EXPECT_NE(call, "showInfo");
    EXPECT_EQ(std::count(f.host.calls.begin(), f.host.calls.end(), "handled"), 2);
    EXPECT_EQ(std::count(f.host.calls.begin(), f.host.calls.end(), "timer 3500"), 2);
}

TEST(CardLookup, IdentifierChosenAgainFromTheCompletedHolder)
{
    const struct {
        std::int32_t idType;
        std::string expected;
    } cases[] = {{0, "110101199001011234"}, {1, "S2026001"}, {2, "52"},  {3, "B0042"},
                 {4, "1001"},               {5, "+305419896"}, {7, "张三"}, {9, "52"}};
    for (const auto& c : cases) {
        Fixture f;
        f.settings.IDType = c.idType;
        f.holder.Name = "张三";
        f.holder.OutID = "S2026001";
        f.holder.Identifier = "from the reader";
        f.holder.IDCardNo = "110101199001011234";
        f.holder.Barcode = "B0042";
        f.holder.CardNo = "52";
        f.holder.CustomerID = "1001";
        f.holder.Serial = 0x12345678;
        f.lookup.run(f.validation);
        EXPECT_EQ(f.holder.Identifier, c.expected) << "IDType " << c.idType;
    }
}

TEST(CardEventHandler, NoticesAndHoldCodes)
{
    const struct {
        int code;
        std::vector<std::string> tail;
    } cases[] = {
        {Code(CardEvent::CARD_EVT_SAME), {"raiseInfo", "timer 3500", "handled"}},
        {Code(CardEvent::CARD_EVT_NOTICE), {"tip 卡不具备身份识别功能"}},
        {3, {"raiseInfo", "timer 3500", "handled"}},
        {Code(CardEvent::CARD_EVT_HOLD), {"hold", "raiseInfo", "timer 3500", "handled"}},
        {Code(CardEvent::CARD_EVT_RELEASE), {"release", "raiseInfo", "timer 3500", "handled"}},
        {Code(CardEvent::CARD_EVT_BARCODE), {"raiseTip", "tip 请到一卡通中心更新条码 !"}},
        {99, {"raiseInfo", "timer 3500", "handled"}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.holder.State = HolderStatus::NoIdentification;
        f.handler.handle(c.code);
        std::vector<std::string> expected{"focus", "placeInfo", "placeTip"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(f.host.calls, expected) << "code " << c.code;
        EXPECT_TRUE(f.validation.calls.empty());
    }
}

TEST(CardEventHandler, ReconnectRequestGoesToTheConnection)
{
    Fixture f;
    f.handler.handle(Code(CardEvent::CARD_EVT_RECONNECT));
    EXPECT_TRUE(f.validation.calls.empty());
    EXPECT_EQ(f.host.calls, (std::vector<std::string>{"focus", "placeInfo", "placeTip", "reconnect"}));
}

TEST(CardLookup, PassedDeadlineCountsAsAnUnreachableSource)
{
    for (const bool inputOnDBFail : {false, true}) {
        Fixture f;
        f.settings.DBConfirm = 6;
        f.settings.InputOnDBFail = inputOnDBFail;
        f.settings.IDType = 4;
        f.holder.CustomerID = "1001";
        f.holder.Identifier = "from the reader";
        f.lookup.deadlinePassed();
        EXPECT_EQ(f.outputAllowed, inputOnDBFail ? 1 : 0);
        EXPECT_EQ(f.holder.DeptName, kDeptNotConnected);
        EXPECT_EQ(f.holder.Identifier, "1001");
        EXPECT_TRUE(f.validation.calls.empty()) << "nothing more is asked of the stuck source";
    }
}

TEST(CardEventHandler, PostedNoticeShowsItsOwnText)
{
    Fixture f;
    f.holder.State = HolderStatus::DbMismatch;
    const std::string notice = "读卡失败";
    f.handler.handle(Code(CardEvent::CARD_EVT_NOTICE), &notice);
    EXPECT_EQ(f.host.calls.back(), "tip 读卡失败");
}

} // namespace
