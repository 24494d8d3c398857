// The PC/SC reader library against a real pcscd with vpcd's virtual reader
// and virtual MIFARE Classic cards (virtual-card.py).
#include "libs/trelmo-pcsc/PcscFixture.h"
#include "trelmo.h"

#include <sys/stat.h>

#include <cstring>

namespace kavindo::test {
namespace {

// The holder's record with its texts pointed into a text area of its own, as the program does it.
struct HolderRecord {
    HolderRecord()
    {
        info.CardText = area;
        info.Name = area + 149;
        info.OutID = area + 170;
        info.IDCardNo = area + 191;
        info.Barcode = area + 210;
        info.ErrorText = area + 289;
    }
    RWD_CUSTINFO info{};
    char area[RWD_CUSTINFO_TEXT_AREA]{};
};

// A card the site wrote: customer 1001, card 50001, status 1 (in use), medical
// type 0, flag 2, student number S2024001, identity-card number
// 110101199001011234, name 张三 (GBK), barcode LIB0042.
const std::vector<std::string> kSiteCard = {
    "--uid", "1A2B3C4D",
    "--key", "1=A:A0A1A2A3A4A5", "--key", "2=B:B0B1B2B3B4B5",
    "--block", "4=000003E951C300010002",
    "--block", "5=53323032343030310000110101199001",
    "--block", "6=011234",
    "--block", "8=D5C5C8FD",
    "--block", "9=4C494230303432"};

std::vector<std::string> With(std::vector<std::string> options, const std::vector<std::string>& more)
{
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

class PcscReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string why = PcscUnavailable(); !why.empty())
            GTEST_SKIP() << why;
        PrivateSocketFolder();
    }
    void TearDown() override { RWD_Close(); }

    void writeProfile(const std::string& text, mode_t mode = 0640) const
    {
        const fs::path file = m_settings.path() / "Cards.ini";
        std::ofstream(file) << text;
        ::chmod(file.c_str(), mode);
    }

    static bool OpenReader(std::int32_t first = 0)
    {
        SetFirstRwd(first);
        return RWD_Open() == 0;
    }

    static std::int32_t Find(std::uint32_t& serial) { return FindCard(&serial); }

    // The library hears of a change from its watcher thread, a moment after
    // pcscd told the test: its answer is awaited, up to the state's wait.
    static std::int32_t AwaitFind(std::int32_t expected, std::uint32_t& serial)
    {
        std::int32_t found = 0;
        Eventually([&] { return (found = Find(serial)) == expected; });
        return found;
    }

    TempDir m_settings;
    ScopedEnv m_settingsEnv{"KAVINDO_SYSTEM_DIR", m_settings.path().string()};
    PcscDaemon m_daemon{FreePortPair()};
    VirtualCard m_card;
    VirtualCard m_secondCard;
};

// ---- what is read from a card

struct ReadCase {
    const char* name;
    const char* profile; // nullptr: no profile file
    std::vector<std::string> card;
    std::uint32_t serial;
    std::int32_t customer; // with result 0
    std::int32_t cardNo;
    std::int32_t status;
    const char* holderName;
    const char* outId;
    const char* errorPart; // nullptr: the read succeeds
};

void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

class CardReadTest : public PcscReaderTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(CardReadTest, ReadsTheCardOrSaysWhyNot)
{
    const ReadCase& c = GetParam();
    if (c.profile)
        writeProfile(c.profile);
    ASSERT_TRUE(m_daemon.start());
    ASSERT_TRUE(m_card.place(m_daemon, 0, c.card));
    ASSERT_TRUE(OpenReader());

    std::uint32_t serial = 0;
    ASSERT_EQ(Find(serial), 1);
    EXPECT_EQ(serial, c.serial);
    HolderRecord record;
    const std::int32_t result = ReadAllCustomerInfo(&record.info);
    if (c.errorPart) {
        EXPECT_NE(result, 0);
        EXPECT_NE(std::strstr(record.info.ErrorText, c.errorPart), nullptr) << record.info.ErrorText;
        EXPECT_EQ(record.info.CustomerID, 0) << "no holder from a failed read";
        return;
    }
    ASSERT_EQ(result, 0) << record.info.ErrorText;
    EXPECT_EQ(record.info.CustomerID, c.customer);
    EXPECT_EQ(record.info.CardNo, c.cardNo);
    EXPECT_EQ(record.info.CardStatus, c.status);
    EXPECT_STREQ(record.info.Name, c.holderName);
    EXPECT_STREQ(record.info.OutID, c.outId);
}

const std::string kUltralightAtr = "3B8F8001804F0CA0000003060300030000000068";

INSTANTIATE_TEST_SUITE_P(
    Cards, CardReadTest,
    ::testing::Values(
        ReadCase{"UidOnlyFourBytes", nullptr, {"--uid", "DEADBEEF"}, 0xDEADBEEF, 0x5EADBEEF, 0x5EADBEEF, 241, "", "",
                 nullptr},
        ReadCase{"UidOnlySevenBytesKeepTheLastFour", nullptr, {"--uid", "04A1B2C3D4E5F6"}, 0xC3D4E5F6, 0x43D4E5F6,
                 0x43D4E5F6, 241, "", "", nullptr},
        ReadCase{"UidOnlyAnyCardType", "[Card]\nLayout = Uid\n", {"--uid", "01020304", "--atr", kUltralightAtr},
                 0x01020304, 0x01020304, 0x01020304, 241, "", "", nullptr},
        ReadCase{"SiteRecord", kSiteProfile, kSiteCard, 0x1A2B3C4D, 1001, 50001, 241, "张三", "S2024001", nullptr},
        ReadCase{"SiteRecordReportedLost", kSiteProfile,
                 With(kSiteCard, {"--block", "4=000003E951C300070002"}), 0x1A2B3C4D, 1001, 50001, 7,
                 "张三", "S2024001", nullptr},
        ReadCase{"WrongKey", kSiteProfile, With(kSiteCard, {"--key", "2=B:FFFFFFFFFFFF"}), 0x1A2B3C4D, 0, 0, 0, "", "",
                 "扇区2的密钥不符"},
        ReadCase{"CardTakenAwayDuringTheRead", kSiteProfile, With(kSiteCard, {"--vanish-at-block", "8"}), 0x1A2B3C4D,
                 0, 0, 0, "", "", "读卡时卡被拿开"},
        ReadCase{"ReaderAnswersGarbage", kSiteProfile, With(kSiteCard, {"--garbage"}), 0x1A2B3C4D, 0, 0, 0, "", "",
                 "读卡器应答无效"},
        ReadCase{"NotAClassicCard", kSiteProfile, With(kSiteCard, {"--atr", kUltralightAtr}), 0x1A2B3C4D, 0, 0, 0, "",
                 "", "不是 MIFARE Classic 卡"},
        ReadCase{"BytesThatAreNotTheEncoding", kSiteProfile, With(kSiteCard, {"--block", "5=5332300132"}),
                 0x1A2B3C4D, 0, 0, 0, "", "", "OutID 与卡片档案所说的编码不符"},
        ReadCase{"ProfileWithAnUnknownEncoding", "[Card]\nLayout = Classic\n[Fields]\nName = 2, 0, 0, 12, utf16\n",
                 kSiteCard, 0x1A2B3C4D, 0, 0, 0, "", "", "未知编码“utf16”"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(PcscReaderTest, KeysInAProfileOthersMayReadAreRefused)
{
    writeProfile(kSiteProfile, 0644);
    ASSERT_TRUE(m_daemon.start());
    ASSERT_TRUE(m_card.place(m_daemon, 0, kSiteCard));
    ASSERT_TRUE(OpenReader());
    std::uint32_t serial = 0;
    ASSERT_EQ(Find(serial), 1);
    HolderRecord record;
    EXPECT_NE(ReadAllCustomerInfo(&record.info), 0);
    const std::string error = record.info.ErrorText;
    EXPECT_NE(error.find("其他用户"), std::string::npos) << error;
    EXPECT_EQ(error.find("A0A1A2"), std::string::npos) << "a key never appears in a message";
}

// ---- cards, readers and pcscd coming and going

TEST_F(PcscReaderTest, ACardIsFoundOnceAndAnotherCardIsNew)
{
    ASSERT_TRUE(m_daemon.start());
    ASSERT_TRUE(OpenReader());
    std::uint32_t serial = 0;
    EXPECT_EQ(Find(serial), 0);
    ASSERT_TRUE(m_card.place(m_daemon, 0, {"--uid", "11223344"}));
    ASSERT_EQ(AwaitFind(1, serial), 1);
    EXPECT_EQ(serial, 0x11223344u);
    ASSERT_EQ(Find(serial), 1) << "the card still lying there";
    ASSERT_TRUE(m_card.take());
    EXPECT_EQ(AwaitFind(0, serial), 0);
    ASSERT_TRUE(m_card.place(m_daemon, 0, {"--uid", "55667788"}));
    ASSERT_EQ(AwaitFind(1, serial), 1);
    EXPECT_EQ(serial, 0x55667788u);
}

TEST_F(PcscReaderTest, PcscdNotRunningAtStartThenStarted)
{
    EXPECT_NE(RWD_Open(), 0);
    ASSERT_TRUE(m_daemon.start());
    ASSERT_TRUE(m_card.place(m_daemon, 0, {"--uid", "CAFEF00D"}));
    ASSERT_EQ(RWD_Open(), 0);
    std::uint32_t serial = 0;
    ASSERT_EQ(Find(serial), 1);
    EXPECT_EQ(serial, 0xCAFEF00Du);
}

TEST_F(PcscReaderTest, ReaderGoneAndBackIsFoundAgainAfterOpening)
{
    ASSERT_TRUE(m_daemon.start());
    ASSERT_TRUE(m_card.place(m_daemon, 0, {"--uid", "0A0B0C0D"}));
    ASSERT_TRUE(OpenReader());
    std::uint32_t serial = 0;
    ASSERT_EQ(Find(serial), 1);

    m_daemon.stop();
    EXPECT_LT(AwaitFind(-1, serial), 0) << "the program is told to open the reader again";
    RWD_Close();
    EXPECT_NE(RWD_Open(), 0);

    m_card.take();
    ASSERT_TRUE(m_daemon.start());
    ASSERT_TRUE(m_card.place(m_daemon, 0, {"--uid", "0A0B0C0D"}));
    ASSERT_EQ(RWD_Open(), 0);
    ASSERT_EQ(Find(serial), 1);
    EXPECT_EQ(serial, 0x0A0B0C0Du);
}

struct ChoiceCase {
    const char* name;
    const char* profile;
    std::int32_t firstReader;
    std::uint32_t serial; // 0: no reader chosen
};

void PrintTo(const ChoiceCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReaderChoiceTest : public PcscReaderTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ReaderChoiceTest, TwoReadersOneChosen)
{
    const ChoiceCase& c = GetParam();
    if (*c.profile)
        writeProfile(c.profile);
    ASSERT_TRUE(m_daemon.start());
    ASSERT_TRUE(m_card.place(m_daemon, 0, {"--uid", "00000A00"}));
    ASSERT_TRUE(m_secondCard.place(m_daemon, 1, {"--uid", "00000A01"}));
    SetFirstRwd(c.firstReader);
    if (c.serial == 0) {
        EXPECT_NE(RWD_Open(), 0);
        return;
    }
    ASSERT_EQ(RWD_Open(), 0);
    std::uint32_t serial = 0;
    ASSERT_EQ(Find(serial), 1);
    EXPECT_EQ(serial, c.serial);
}

INSTANTIATE_TEST_SUITE_P(
    Readers, ReaderChoiceTest,
    ::testing::Values(ChoiceCase{"FirstByIndex", "", 0, 0x0A00}, ChoiceCase{"SecondByIndex", "", 1, 0x0A01},
                      ChoiceCase{"IndexBeyondTheReaders", "", 2, 0},
                      ChoiceCase{"NameBeforeIndex", "[Reader]\nName = test 00 00\n", 1, 0x0A00},
                      ChoiceCase{"NameOfNoReader", "[Reader]\nName = nowhere\n", 0, 0}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// ---- what PC/SC does not offer, and the buzzer

TEST_F(PcscReaderTest, PurseCallsAreRefusedAndTheBuzzerNeedsItsCommand)
{
    ASSERT_TRUE(m_daemon.start());
    ASSERT_TRUE(m_card.place(m_daemon, 0, {"--uid", "0A0B0C0D"}));
    ASSERT_TRUE(OpenReader());
    std::uint32_t serial = 0;
    ASSERT_EQ(Find(serial), 1);
    std::int32_t balance = -1, count = -1, reserved = 0, tac = -1, trade = -1;
    std::uint8_t sam[8]{};
    EXPECT_NE(ReadEPinfo(RWD_PURSE_ACCOUNT, &balance, &count, &reserved, 1), 0);
    EXPECT_NE(GetSamTermId(sam), 0);
    EXPECT_NE(WriteAccountInfo(100, "", "2024-01-01 00:00:00", &tac, &trade, 0), 0);
    EXPECT_NE(WriteSubsidyInfo(100, "", "2024-01-01 00:00:00", &tac, &trade, 0), 0);
    EXPECT_EQ(balance, -1);
    EXPECT_EQ(tac, -1);
    EXPECT_NE(RWD_Beep(300), 0) << "no buzzer command in the profile: the program beeps itself";

    writeProfile("[Reader]\nBeep = FF 00 40 00 04 01 00 01 01\n");
    RWD_Close();
    ASSERT_TRUE(OpenReader());
    ASSERT_EQ(Find(serial), 1);
    EXPECT_EQ(RWD_Beep(300), 0);
}

} // namespace
} // namespace kavindo::test
