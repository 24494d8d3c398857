// trelmo-sim as scripts use it: a separate process working on the state folder.
#include "TrelmoFixture.h"

#include <sys/wait.h>

#include <cstdio>

namespace kavindo::test {
namespace {

struct Result {
    int status;
    std::string output;
};

// Runs trelmo-sim with the arguments (quoted for the shell), capturing stdout and stderr.
Result Sim(const std::string& arguments)
{
    const std::string command = std::string(TRELMO_SIM_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    Result result{-1, {}};
    if (!pipe)
        return result;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

using TrelmoSimTest = TrelmoFixture;

TEST_F(TrelmoSimTest, PlaceShowRemove)
{
    EXPECT_EQ(Sim("show").output, "no card\n");
    ASSERT_EQ(Sim("place --serial 1a2b --customer 1001 --card 52 --name '张 三' --outid S17 --account 1234 "
                  "--account-count 3 --kind 8")
                  .status,
              0);
    const std::optional<trelmo::SimCard> card = trelmo::LoadCard(dir());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->serial, 0x1A2Bu);
    EXPECT_EQ(card->name, "张 三");
    EXPECT_EQ(card->kind, 8);
    EXPECT_EQ(card->status, 241) << "defaults";
    EXPECT_EQ(card->medical, -1);
    EXPECT_EQ(card->ident, 0);

    const Result shown = Sim("show");
    EXPECT_NE(shown.output.find("serial    00001A2B"), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("account   12.34 (1234 cents, 3 transactions)"), std::string::npos) << shown.output;

    // A second place replaces the card whole.
    ASSERT_EQ(Sim("place --serial FFFFFFFF --customer 2 --card 3").status, 0);
    EXPECT_EQ(trelmo::LoadCard(dir())->name, "");
    EXPECT_EQ(trelmo::LoadCard(dir())->serial, 0xFFFFFFFFu);

    EXPECT_EQ(Sim("remove").status, 0);
    EXPECT_EQ(Sim("show").output, "no card\n");
}

struct BadUse {
    const char* arguments;
    const char* message;
};

void PrintTo(const BadUse& c, std::ostream* out)
{
    *out << c.arguments;
}

class TrelmoSimBadUseTest : public TrelmoFixture, public ::testing::WithParamInterface<BadUse> {};

TEST_P(TrelmoSimBadUseTest, SaysWhatIsWrongAndChangesNothing)
{
    ASSERT_EQ(Sim("place --serial 1 --customer 1 --card 1 --name kept").status, 0);
    const Result result = Sim(GetParam().arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.output.find(GetParam().message), std::string::npos) << result.output;
    EXPECT_EQ(trelmo::LoadCard(dir())->name, "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, TrelmoSimBadUseTest,
    ::testing::Values(BadUse{"place --customer 1 --card 1", "place needs --serial"},
                      BadUse{"place --serial 1 --card 1", "place needs --customer"},
                      BadUse{"place --serial 123456789 --customer 1 --card 1", "--serial: not a hexadecimal"},
                      BadUse{"place --serial xyz --customer 1 --card 1", "--serial: not a hexadecimal"},
                      BadUse{"place --serial 1 --customer 12x --card 1", "--customer: not a 32-bit number"},
                      BadUse{"place --serial 1 --customer 1 --card 99999999999", "--card: not a 32-bit number"},
                      BadUse{"place --serial 1 --customer 1 --card 1 --name", "--name needs a value"},
                      BadUse{"place --serial 1 --customer 1 --card 1 --colour red", "unknown option '--colour'"},
                      BadUse{"place --serial 1 --customer 1 --card 1 --name \"$(printf 'a\\nb')\"",
                             "line break"},
                      BadUse{"reader", "reader needs an option"},
                      BadUse{"reader --hang -5", "negative"},
                      BadUse{"reader --fail-after-write FindCard", "not a purse write: 'FindCard'"},
                      BadUse{"place --taken", "no card was taken away"},
                      BadUse{"fly", "unknown command 'fly'"}));

TEST_F(TrelmoSimTest, ReaderFaultsReachTheLibrary)
{
    ASSERT_EQ(Sim("place --serial 1 --customer 1 --card 1").status, 0);
    ASSERT_EQ(Sim("reader --absent").status, 0);
    EXPECT_NE(RWD_Open(), 0);
    ASSERT_EQ(Sim("reader --present --read-error '卡片校验错' --hang 20 --call RWD_Open --log-polls").status, 0);
    const trelmo::ReaderFaults faults = trelmo::LoadFaults(dir());
    EXPECT_FALSE(faults.absent);
    EXPECT_EQ(faults.readError, "卡片校验错");
    EXPECT_EQ(faults.hangMs, 20);
    EXPECT_EQ(faults.hangCall, "RWD_Open");
    EXPECT_TRUE(faults.logPolls);
    EXPECT_EQ(RWD_Open(), 0);

    ASSERT_EQ(Sim("reader --no-read-error --no-hang --no-log-polls").status, 0);
    const trelmo::ReaderFaults cleared = trelmo::LoadFaults(dir());
    EXPECT_TRUE(cleared.readError.empty());
    EXPECT_EQ(cleared.hangMs, 0);
    EXPECT_FALSE(cleared.logPolls);
}

// A reader whose answer to a purse write is lost: the card holds the debit,
// the write reports an error, once; the card may go with it.
TEST_F(TrelmoSimTest, WriteWhoseAnswerIsLostIsMadeOnTheCard)
{
    ASSERT_EQ(Sim("place --serial 1 --customer 1 --card 1 --cardtext T --account 1000 --account-count 4").status, 0);
    ASSERT_EQ(Sim("reader --fail-after-write WriteAccountInfo --card-taken").status, 0);
    ASSERT_EQ(RWD_Open(), 0);
    std::int32_t tac = 0;
    std::int32_t trade = 0;
    EXPECT_NE(WriteAccountInfo(300, "T", "", &tac, &trade, 0), 0);
    std::uint32_t serial = 0;
    EXPECT_EQ(FindCard(&serial), 0) << "taken away with the answer";

    ASSERT_EQ(Sim("place --taken").status, 0);
    const trelmo::SimCard card = *trelmo::LoadCard(dir());
    EXPECT_EQ(card.account, 700);
    EXPECT_EQ(card.accountCount, 5);
    EXPECT_TRUE(trelmo::LoadFaults(dir()).failAfterWrite.empty());
    EXPECT_EQ(WriteAccountInfo(300, "T", "", &tac, &trade, 0), 0) << "the fault is used once";

    ASSERT_EQ(Sim("reader --fail-after-write WriteSubsidyInfo").status, 0);
    EXPECT_EQ(WriteAccountInfo(100, "T", "", &tac, &trade, 0), 0) << "only the write named fails";
    EXPECT_EQ(trelmo::LoadFaults(dir()).failAfterWrite, "WriteSubsidyInfo");
}

TEST_F(TrelmoSimTest, LogPrintsAndClearsTheCalls)
{
    RWD_Open();
    RWD_Beep(300);
    EXPECT_EQ(Sim("log").output, "RWD_Open 0\nRWD_Beep 300\n");
    EXPECT_EQ(Sim("log --clear").status, 0);
    EXPECT_EQ(Sim("log").output, "");
}

TEST_F(TrelmoSimTest, HelpDocumentsEveryOption)
{
    const Result help = Sim("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"place", "--serial HEX", "--customer N", "--card N", "--status N", "--name TEXT",
                               "--outid TEXT", "--idcard TEXT", "--barcode TEXT", "--medical N", "--ident N",
                               "--kind N", "--seq N", "--amount CENTS", "--cardtext TEXT", "--account CENTS",
                               "--account-count N", "--subsidy CENTS", "--subsidy-count N", "remove", "show",
                               "--absent", "--present", "--read-error TEXT", "--no-read-error", "--hang MS",
                               "--no-hang", "--fail-after-write CALL", "--card-taken", "place --taken",
                               "log [--clear]", "TRELMO_SIM_DIR"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    EXPECT_EQ(Sim("").status, 2);
}

} // namespace
} // namespace kavindo::test
