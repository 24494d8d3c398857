#include "TrelmoFixture.h"

#include "reader/CustInfoRecord.h"

#include <atomic>
#include <thread>

namespace kavindo::test {
namespace {

trelmo::SimCard Card()
{
    trelmo::SimCard card;
    card.serial = 0xCAFE0001;
    card.customer = 1001;
    card.card = 52;
    card.status = 241;
    card.medical = 1;
    card.ident = 2;
    card.kind = 8;
    card.seq = 3;
    card.amount = 150;
    card.name = "张三";
    card.outid = "S2024017";
    card.idcard = "110101199003070011";
    card.barcode = "LIB0042";
    card.cardtext = "CT-0001";
    card.account = 1000;
    card.accountCount = 4;
    card.subsidy = 300;
    card.subsidyCount = 1;
    return card;
}

using TrelmoTest = TrelmoFixture;

TEST_F(TrelmoTest, NothingWorksBeforeTheReaderIsOpened)
{
    trelmo::SaveCard(dir(), Card());
    std::uint32_t serial = 0;
    EXPECT_EQ(FindCard(&serial), 0);
    CustInfoRecord record;
    EXPECT_NE(ReadAllCustomerInfo(record.get()), 0);
    EXPECT_STREQ(record.info().ErrorText, "读卡器未打开");
    std::int32_t balance = 0, count = 0, reserved = 0;
    EXPECT_NE(ReadEPinfo(RWD_PURSE_ACCOUNT, &balance, &count, &reserved, 1), 0);
}

TEST_F(TrelmoTest, OpeningTwiceAnswersOpenBothTimesAndTheCallsAreRecorded)
{
    SetFirstRwd(0);
    SetCompCardType(1);
    RWD_SYSWORKMODE mode{};
    mode.Addr0 = 7;
    mode.CardMode = 2;
    mode.SysID = 9;
    EXPECT_EQ(SetSysWorkMode(1, &mode), 0);
    EXPECT_EQ(RWD_Open(), 0);
    EXPECT_EQ(RWD_Open(), 0);
    RWD_Beep(300);
    RWD_Close();
    EXPECT_EQ(calls(), (std::vector<std::string>{"SetFirstRwd 0", "SetCompCardType 1",
                                                 "SetSysWorkMode 1 7 0 0 2 9", "RWD_Open 0", "RWD_Open 0",
                                                 "RWD_Beep 300", "RWD_Close"}));
}

TEST_F(TrelmoTest, ReadsTheWholeRecordOfTheCardOnTheReader)
{
    ASSERT_EQ(RWD_Open(), 0);
    std::uint32_t serial = 0;
    EXPECT_EQ(FindCard(&serial), 0) << "no card yet";
    trelmo::SaveCard(dir(), Card());
    EXPECT_EQ(FindCard(&serial), 8);
    EXPECT_EQ(serial, 0xCAFE0001u);

    CustInfoRecord record;
    ASSERT_EQ(ReadAllCustomerInfo(record.get()), 0);
    const RWD_CUSTINFO& info = record.info();
    EXPECT_EQ(info.IdentFlag, 2);
    EXPECT_EQ(info.CustomerID, 1001);
    EXPECT_EQ(info.CardNo, 52);
    EXPECT_EQ(info.CardStatus, 241);
    EXPECT_EQ(info.MedicalType, 1);
    EXPECT_EQ(info.CardSeq, 3);
    EXPECT_EQ(info.Amount, 150);
    EXPECT_STREQ(info.Name, "张三");
    EXPECT_STREQ(info.OutID, "S2024017");
    EXPECT_STREQ(info.IDCardNo, "110101199003070011");
    EXPECT_STREQ(info.Barcode, "LIB0042");
    EXPECT_STREQ(info.CardText, "CT-0001");

    std::int32_t balance = 0, count = 0, reserved = 0;
    EXPECT_EQ(ReadEPinfo(RWD_PURSE_SUBSIDY, &balance, &count, &reserved, 1), 0);
    EXPECT_EQ(balance, 300);
    EXPECT_EQ(count, 1);
    std::uint8_t sam[8] = {};
    EXPECT_EQ(GetSamTermId(sam), 0);
    EXPECT_NE(sam[0] | sam[7], 0);

    trelmo::RemoveCard(dir());
    EXPECT_EQ(FindCard(&serial), 0);
    EXPECT_NE(ReadAllCustomerInfo(record.get()), 0);
}

TEST_F(TrelmoTest, TextsAreCutToTheirFieldsAtACharacterBoundary)
{
    trelmo::SimCard card = Card();
    card.name = "一二三四五六七八"; // 24 bytes for a field of 20 plus the terminator
    card.outid = std::string(40, '9');
    trelmo::SaveCard(dir(), card);
    ASSERT_EQ(RWD_Open(), 0);
    CustInfoRecord record;
    ASSERT_EQ(ReadAllCustomerInfo(record.get()), 0);
    EXPECT_STREQ(record.info().Name, "一二三四五六");
    EXPECT_EQ(std::string(record.info().OutID), std::string(20, '9'));
    EXPECT_STREQ(record.info().IDCardNo, "110101199003070011") << "a neighbour is untouched";
}

TEST_F(TrelmoTest, FaultsOfTheReader)
{
    trelmo::SaveCard(dir(), Card());
    trelmo::ReaderFaults faults;
    faults.absent = true;
    trelmo::SaveFaults(dir(), faults);
    EXPECT_NE(RWD_Open(), 0);

    faults.absent = false;
    faults.readError = "卡片校验错";
    trelmo::SaveFaults(dir(), faults);
    ASSERT_EQ(RWD_Open(), 0);
    std::uint32_t serial = 0;
    EXPECT_GT(FindCard(&serial), 0);
    CustInfoRecord record;
    EXPECT_NE(ReadAllCustomerInfo(record.get()), 0);
    EXPECT_STREQ(record.info().ErrorText, "卡片校验错");

    // A reader unplugged while open finds no card any more.
    faults.readError.clear();
    faults.absent = true;
    trelmo::SaveFaults(dir(), faults);
    EXPECT_EQ(FindCard(&serial), 0);
}

TEST_F(TrelmoTest, PurseWritesDebitAndPersist)
{
    trelmo::SaveCard(dir(), Card());
    ASSERT_EQ(RWD_Open(), 0);
    std::int32_t tac = 0, trade = 0;
    EXPECT_EQ(WriteAccountInfo(250, "CT-0001", "2026-12-15 10:00:00", &tac, &trade, 0), 0);
    EXPECT_EQ(trade, 1);
    EXPECT_EQ(WriteSubsidyInfo(300, "CT-0001", "2026-12-15 10:00:01", &tac, &trade, 0), 0);
    EXPECT_EQ(trade, 2);

    const trelmo::SimCard after = *trelmo::LoadCard(dir());
    EXPECT_EQ(after.account, 750);
    EXPECT_EQ(after.accountCount, 5);
    EXPECT_EQ(after.subsidy, 0);
    EXPECT_EQ(after.subsidyCount, 2);
    EXPECT_EQ(after.name, "张三") << "the rest of the card is kept";

    std::int32_t balance = 0, count = 0, reserved = 0;
    EXPECT_EQ(ReadEPinfo(RWD_PURSE_ACCOUNT, &balance, &count, &reserved, 1), 0);
    EXPECT_EQ(balance, 750);
    const auto log = calls();
    EXPECT_EQ(log[log.size() - 3], "WriteAccountInfo 250 0");
    EXPECT_EQ(log[log.size() - 2], "WriteSubsidyInfo 300 0");
}

struct RefusedWrite {
    const char* label;
    std::int32_t amount;
    const char* cardText;
};

void PrintTo(const RefusedWrite& c, std::ostream* out)
{
    *out << c.label;
}

class RefusedWriteTest : public TrelmoFixture, public ::testing::WithParamInterface<RefusedWrite> {};

TEST_P(RefusedWriteTest, LeavesThePurseAlone)
{
    trelmo::SaveCard(dir(), Card());
    ASSERT_EQ(RWD_Open(), 0);
    std::int32_t tac = 0, trade = 0;
    EXPECT_NE(WriteAccountInfo(GetParam().amount, GetParam().cardText, "2026-12-15 10:00:00", &tac, &trade, 0), 0);
    EXPECT_EQ(trelmo::LoadCard(dir())->account, 1000);
    EXPECT_EQ(trelmo::LoadCard(dir())->accountCount, 4);
}

INSTANTIATE_TEST_SUITE_P(Writes, RefusedWriteTest,
                         ::testing::Values(RefusedWrite{"MoreThanTheBalance", 1001, "CT-0001"},
                                           RefusedWrite{"NegativeAmount", -5, "CT-0001"},
                                           RefusedWrite{"AnotherCard", 10, "CT-0002"},
                                           RefusedWrite{"NoCardText", 10, nullptr}));

// A card replaced while being read reads as the old or the new card, never as
// a mixture of both.
TEST_F(TrelmoTest, CardReplacedDuringReadsIsNeverHalfOfOne)
{
    trelmo::SimCard first = Card();
    trelmo::SimCard second = Card();
    second.customer = 2002;
    second.name = "李四";
    second.outid = "T9";
    trelmo::SaveCard(dir(), first);
    ASSERT_EQ(RWD_Open(), 0);

    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 400; ++i)
            trelmo::SaveCard(dir(), i % 2 ? first : second);
        done = true;
    });
    int reads = 0;
    while (!done || reads < 50) {
        CustInfoRecord record;
        ASSERT_EQ(ReadAllCustomerInfo(record.get()), 0);
        const RWD_CUSTINFO& info = record.info();
        if (info.CustomerID == 1001) {
            EXPECT_STREQ(info.Name, "张三");
            EXPECT_STREQ(info.OutID, "S2024017");
        } else {
            EXPECT_EQ(info.CustomerID, 2002);
            EXPECT_STREQ(info.Name, "李四");
            EXPECT_STREQ(info.OutID, "T9");
        }
        ++reads;
    }
    writer.join();
}

} // namespace
} // namespace kavindo::test
