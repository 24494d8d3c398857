#include "core/ScrambleText.h"

#include "support/TestEnvironment.h"

using namespace kavindo;

namespace {

constexpr ScrambleTable kTable = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};

std::string Scrambled(std::string_view plain, const ScrambleTable& table = kTable)
{
    std::string out;
    EXPECT_EQ(ScrambleText(plain, ScrambleDirection::Scramble, out, table), 0);
    return out;
}

std::string Unscrambled(std::string_view scrambled, const ScrambleTable& table = kTable)
{
    std::string out;
    EXPECT_EQ(ScrambleText(scrambled, ScrambleDirection::Unscramble, out, table), 0);
    return out;
}

TEST(ScrambleText, StoredFormIsReversedUpperCaseHex)
{
    // "ab" XOR 01 02 is 60 60; "z~" XOR 01 02 is 7B 7C; the text is then reversed.
    EXPECT_EQ(Scrambled("ab"), "0606");
    EXPECT_EQ(Scrambled("z~"), "C7B7");
    EXPECT_EQ(Unscrambled("C7B7"), "z~");
}

TEST(ScrambleText, RoundTripsAnyTextUpTo127Bytes)
{
    std::string every;
    for (int b = 1; b < 128; ++b)
        every += static_cast<char>(b % 2 ? b : 256 - b);
    for (const std::string& plain : {std::string("s"), std::string("sa"), std::string("P@ss w0rd;'\""),
                                     std::string("数据库口令"), every}) {
        const std::string scrambled = Scrambled(plain);
        EXPECT_EQ(scrambled.size(), 2 * plain.size());
        EXPECT_EQ(scrambled.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(Unscrambled(scrambled), plain);
    }
    EXPECT_EQ(Scrambled(every).size(), 254u);
}

TEST(ScrambleText, TheTableMatters)
{
    const ScrambleTable other = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    EXPECT_NE(Scrambled("secret", other), Scrambled("secret"));
    EXPECT_NE(Unscrambled(Scrambled("secret", other)), "secret");
}

TEST(ScrambleText, EmptyInputLeavesTheBufferAlone)
{
    std::string out = "untouched";
    EXPECT_EQ(ScrambleText("", ScrambleDirection::Scramble, out, kTable), -1);
    EXPECT_EQ(ScrambleText("", ScrambleDirection::Unscramble, out, kTable), -1);
    EXPECT_EQ(out, "untouched");
}

TEST(ScrambleText, OddLengthIgnoresTheLastCharacter)
{
    const std::string scrambled = Scrambled("abc");
    // Reversal puts the first stored character last; a dangling one in front is ignored.
    EXPECT_EQ(Unscrambled("F" + scrambled), "abc");
}

TEST(ScrambleText, ZeroByteEndsTheResult)
{
    const std::string withZero("ab\0cd", 5);
    EXPECT_EQ(Unscrambled(Scrambled(withZero)), "ab");
}

TEST(ScrambleText, LowerCaseDigitsGiveOtherBytesWithoutError)
{
    // "J" XOR 01 is 4B, stored "B4"; a lower-case "b" counts from 'A', so 4b reads as 6B.
    ASSERT_EQ(Scrambled("J"), "B4");
    EXPECT_EQ(Unscrambled("b4"), "j");
}

class SiteKeysTest : public kavindo::test::SettingsFixture {};

TEST_F(SiteKeysTest, DefaultTableWithoutKeyFile)
{
    const SiteKeys keys = ReadSiteKeys();
    EXPECT_EQ(keys.scrambleTable, kDefaultScrambleTable);
    EXPECT_EQ(keys.defaultRegCode, "");
    EXPECT_EQ(keys.problem, "");
}

TEST_F(SiteKeysTest, KeyFileSetsTableAndDefaultCode)
{
    writeKeyFile("[Keys]\nScrambleTable=0102030a0B0c\nRegCode=ABCD\n");
    const SiteKeys keys = ReadSiteKeys();
    EXPECT_EQ(keys.scrambleTable, (ScrambleTable{0x01, 0x02, 0x03, 0x0A, 0x0B, 0x0C}));
    EXPECT_EQ(keys.defaultRegCode, "ABCD");
    EXPECT_EQ(keys.problem, "");
}

TEST_F(SiteKeysTest, MalformedTableIsReportedAndTheDefaultUsed)
{
    for (const char* bad : {"0102030405", "01020304050607", "01020304050G"}) {
        writeKeyFile(std::string("[Keys]\nScrambleTable=") + bad + "\n");
        const SiteKeys keys = ReadSiteKeys();
        EXPECT_EQ(keys.scrambleTable, kDefaultScrambleTable) << bad;
        EXPECT_NE(keys.problem.find("ScrambleTable"), std::string::npos) << bad;
    }
}

} // namespace
