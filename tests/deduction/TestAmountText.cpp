#include "deduction/AmountText.h"
#include "deduction/PurseDeduction.h"

#include <gtest/gtest.h>

#include <clocale>

namespace kavindo {
namespace {

struct AmountCase {
    const char* text;
    bool valid;
    std::int32_t cents; // for the valid ones
};

// The forms an operator types or another program's amount box holds.
const AmountCase kAmounts[] = {
    {"12", true, 1200},      {"12.", true, 1200},     {"12.5", true, 1250},   {"12.34", true, 1234},
    {".5", true, 50},        {"-3", true, 300},       {"-0.05", true, 5},     {"-5", true, 500},
    {"007", true, 700},      {"0.5", true, 50},       {"-0.5", true, 50},     {"5.", true, 500},
    {"0", true, 0},          {"0.00", true, 0},       {"-", true, 0},         {".", true, 0},
    {"-8.00", true, 800},    {"10.00", true, 1000},   {"0.1", true, 10},
    {"", false, 0},          {"1.234", false, 0},     {"1,5", false, 0},      {"01.5", false, 0},
    {"00.5", false, 0},      {"-01.5", false, 0},     {"--5", false, 0},      {"5-", false, 0},
    {"1.2.3", false, 0},     {" 5", false, 0},        {"+5", false, 0},       {"５", false, 0},
    {"12a", false, 0},       {"1e3", false, 0},
};

class AmountTextTest : public ::testing::TestWithParam<AmountCase> {};

TEST_P(AmountTextTest, AcceptsTheAmountFormsAndCountsCents)
{
    const AmountCase& c = GetParam();
    EXPECT_EQ(IsValidAmount(c.text), c.valid) << '"' << c.text << '"';
    if (c.valid) {
        EXPECT_EQ(YuanToCents(c.text), c.cents) << '"' << c.text << '"';
    }
}

INSTANTIATE_TEST_SUITE_P(Amounts, AmountTextTest, ::testing::ValuesIn(kAmounts));

TEST(AmountText, HugeAmountsSaturateInsteadOfWrapping)
{
    ASSERT_TRUE(IsValidAmount("99999999999"));
    EXPECT_EQ(YuanToCents("99999999999"), 2147483647);
    EXPECT_EQ(YuanToCents("21474836.47"), 2147483647);
    EXPECT_EQ(YuanToCents("21474836.46"), 2147483646);
}

TEST(AmountText, ValueAndYuanTextIgnoreTheLocaleDecimalComma)
{
    // A workstation in a locale with a decimal comma must still read "12.50".
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_DOUBLE_EQ(AmountValue("12.50"), 12.5);
    EXPECT_DOUBLE_EQ(AmountValue("-8.00"), -8.0);
    EXPECT_DOUBLE_EQ(AmountValue("-"), 0.0);
    EXPECT_DOUBLE_EQ(AmountValue("."), 0.0);
    EXPECT_DOUBLE_EQ(AmountValue(""), 0.0);
    EXPECT_EQ(CentsToYuanText(1250), "12.50");
    EXPECT_EQ(CentsToYuanText(5), "0.05");
    EXPECT_EQ(CentsToYuanText(0), "0.00");
    EXPECT_EQ(CentsToYuanText(-105), "-1.05");
    EXPECT_EQ(CentsToYuanText(4294967294), "42949672.94");
    if (german)
        std::setlocale(LC_NUMERIC, "C");
}

TEST(HexToBytes, FillsFromTheHighEndAndStopsAtTheFirstNonDigit)
{
    std::array<std::uint8_t, 8> out{1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(HexToBytes("", out), -1);
    EXPECT_EQ(out, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8})) << "an empty text leaves the bytes alone";

    EXPECT_EQ(HexToBytes("ABCD", out), 0);
    EXPECT_EQ(out, (std::array<std::uint8_t, 8>{0xAB, 0xCD, 0, 0, 0, 0, 0, 0}));

    EXPECT_EQ(HexToBytes("0123456789abcdefFF", out), 0);
    EXPECT_EQ(out, (std::array<std::uint8_t, 8>{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}));

    EXPECT_EQ(HexToBytes("12G4", out), -2);
    EXPECT_EQ(out, (std::array<std::uint8_t, 8>{0x12, 0, 0, 0, 0, 0, 0, 0}));

    EXPECT_EQ(HexToBytes("ABC", out), 0);
    EXPECT_EQ(out, (std::array<std::uint8_t, 8>{0xAB, 0xC0, 0, 0, 0, 0, 0, 0}));
}

struct AsnCase {
    const char* cardText;
    std::int64_t asn;
};

const AsnCase kAsns[] = {
    {"12340123456789ABCDEF", 81985529216486895},           // 0x0123456789ABCDEF
    {"1234F123456789ABCDEF", -1070935975390360081},        // 0xF123456789ABCDEF, signed
    {"1234ABCD", static_cast<std::int64_t>(0xABCD000000000000ull)},
    {"1234", 0},
    {"12", 0},
    {"", 0},
    {"CT-00001X23", 0x0001000000000000},                   // digits before the first non-digit count
};

class CardAsnTest : public ::testing::TestWithParam<AsnCase> {};

TEST_P(CardAsnTest, ReadsTheCardTextFromItsFifthCharacter)
{
    EXPECT_EQ(CardAsn(GetParam().cardText), GetParam().asn) << GetParam().cardText;
}

INSTANTIATE_TEST_SUITE_P(CardTexts, CardAsnTest, ::testing::ValuesIn(kAsns));

} // namespace
} // namespace kavindo
