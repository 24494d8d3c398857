#include "core/IdentifierFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace kavindo {
namespace {

CardHolder Holder(std::uint32_t serial = 0)
{
    CardHolder holder;
    holder.Serial = serial;
    holder.Name = "张三";
    holder.OutID = "S2024-017";
    holder.CustomerID = "1001";
    holder.CardNo = "52";
    holder.IDCardNo = "110101199003070011";
    holder.Barcode = "LIB0042";
    return holder;
}

struct FormatCase {
    std::int32_t idType;
    bool rvsSn;
    std::uint32_t serial;
    std::string expected;
};

void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << "IDType " << c.idType << (c.rvsSn ? " reversed " : " ") << std::hex << c.serial;
}

class FormatIdentifierTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatIdentifierTest, ChoosesByIdType)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatIdentifier(c.idType, c.rvsSn, Holder(c.serial)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryIdType, FormatIdentifierTest,
    ::testing::Values(FormatCase{0, false, 0x12345678, "110101199003070011"},
                      FormatCase{1, false, 0x12345678, "S2024-017"},
                      FormatCase{2, false, 0x12345678, "52"},
                      FormatCase{3, false, 0x12345678, "LIB0042"},
                      FormatCase{4, false, 0x12345678, "1001"},
                      FormatCase{5, false, 0x12345678, "+305419896"},     // top bit clear: plus sign
                      FormatCase{5, false, 0x80000001, "-2147483647"},    // top bit set: taken as signed
                      FormatCase{5, false, 0, "+0"},
                      FormatCase{5, true, 0x78563412, "+305419896"},      // reversed before formatting
                      FormatCase{5, true, 0x00000080, "-2147483648"},
                      FormatCase{6, false, 0x12345678, "12345678"},
                      FormatCase{6, true, 0x12345678, "78563412"},
                      FormatCase{6, false, 0xAB, "000000AB"},             // padded, upper case
                      FormatCase{6, true, 0xAB, "AB000000"},
                      FormatCase{7, false, 0x12345678, "张三"},
                      FormatCase{8, false, 0x12345678, "52"},             // unknown types give the card number
                      FormatCase{-1, false, 0x12345678, "52"},
                      FormatCase{2, true, 0x12345678, "52"}));            // RvsSn touches only the serial

TEST(ReverseBytesTest, SwapsEveryByte)
{
    EXPECT_EQ(ReverseBytes(0x12345678u), 0x78563412u);
    EXPECT_EQ(ReverseBytes(ReverseBytes(0xDEADBEEFu)), 0xDEADBEEFu);
}

struct SuffixCase {
    std::string identifier;
    bool autoTriEnd;
    std::string deputyExtend;
    std::string expected;
};

void PrintTo(const SuffixCase& c, std::ostream* out)
{
    *out << c.identifier << (c.autoTriEnd ? " cut " : " kept ") << c.deputyExtend;
}

class CutDeputySuffixTest : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(CutDeputySuffixTest, CutsOnlyAnExactTwoCharacterTail)
{
    const SuffixCase& c = GetParam();
    std::string identifier = c.identifier;
    CutDeputySuffix(identifier, c.autoTriEnd, c.deputyExtend);
    EXPECT_EQ(identifier, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tails, CutDeputySuffixTest,
    ::testing::Values(SuffixCase{"2024001701", true, "01", "20240017"},
                      SuffixCase{"2024001710", true, "01", "2024001710"},
                      SuffixCase{"2024001701", false, "01", "2024001701"},  // AutoTriEnd off
                      SuffixCase{"20240017ab", true, "AB", "20240017ab"},   // case-sensitive
                      SuffixCase{"2024001701", true, "1", "2024001701"},    // other lengths never match
                      SuffixCase{"2024001701", true, "701", "2024001701"},
                      SuffixCase{"01", true, "01", ""},
                      SuffixCase{"1", true, "01", "1"},
                      SuffixCase{"", true, "", ""},
                      SuffixCase{"张三副卡", true, "副卡", "张三"}));       // characters, not bytes

TEST(TypingBufferTest, TakesAtMost25BytesAndNeverHalfACharacter)
{
    const TypingBuffer exact = FillTypingBuffer("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(std::string(exact.bytes, kTypingBufferSize), "ABCDEFGHIJKLMNOPQRSTUVWXY");

    const TypingBuffer shortOne = FillTypingBuffer("S1");
    EXPECT_EQ(std::string(shortOne.bytes, 3), std::string("S1\0", 3));
    for (std::size_t i = 2; i < kTypingBufferSize; ++i)
        EXPECT_EQ(shortOne.bytes[i], '\0');

    // 8 Chinese characters are 24 bytes; a ninth would straddle the end.
    const TypingBuffer name = FillTypingBuffer("一二三四五六七八九");
    EXPECT_EQ(std::string(name.bytes), "一二三四五六七八");
    EXPECT_EQ(name.bytes[24], '\0');
}

} // namespace
} // namespace kavindo
