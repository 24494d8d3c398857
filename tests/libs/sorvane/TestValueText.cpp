#include "sorvane/ValueText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ProxySorvane;

namespace {

TEST(ValueText, DecimalsArePlainAndIntegralOnesHaveNoPoint)
{
    const std::pair<double, const char*> cases[] = {
        {0, "0"}, {12345, "12345"}, {-7, "-7"}, {2147483647.0, "2147483647"}, {2.5, "2.5"}, {0.1, "0.1"}, {1e20, "100000000000000000000"},
    };
    for (const auto& [value, text] : cases) {
        std::string out;
        AppendDecimal(out, value);
        EXPECT_EQ(out, text);
    }
}

TEST(ValueText, ReadsWholeValuesOnly)
{
    std::int32_t i = 99;
    EXPECT_TRUE(ReadInt32(" -42\n", i));
    EXPECT_EQ(i, -42);
    EXPECT_TRUE(ReadInt32("+5", i));
    EXPECT_EQ(i, 5);
    for (const char* bad : {"", "1.0", "12a", "2147483648", "- 1", "+-1"})
        EXPECT_FALSE(ReadInt32(bad, i)) << bad;
    EXPECT_EQ(i, 5);

    std::int64_t l = 0;
    EXPECT_TRUE(ReadInt64("4294967301", l));
    EXPECT_EQ(l, 4294967301LL);
    EXPECT_FALSE(ReadInt64("9223372036854775808", l));

    double d = 0;
    EXPECT_TRUE(ReadDecimal("12.50", d));
    EXPECT_EQ(d, 12.5);
    EXPECT_TRUE(ReadDecimal("-.5", d));
    EXPECT_EQ(d, -0.5);
    for (const char* bad : {"", "1e5", "NaN", "inf", "1,5", "0x10"})
        EXPECT_FALSE(ReadDecimal(bad, d)) << bad;
}

TEST(ValueText, Base64RoundTripsEveryLength)
{
    std::vector<std::uint8_t> bytes;
    for (int length = 0; length < 70; ++length) {
        std::string text;
        AppendBase64(text, bytes);
        EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(ReadBase64(text, back)) << text;
        EXPECT_EQ(back, bytes);
        bytes.push_back(static_cast<std::uint8_t>(length * 37 + 255));
    }
}

TEST(ValueText, Base64KnownFormsAndRejections)
{
    std::string text;
    AppendBase64(text, {'M', 'a', 'n', 0xFB, 0xFF});
    EXPECT_EQ(text, "TWFu+/8=");

    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(ReadBase64("TWFu\r\n +/8=", bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'M', 'a', 'n', 0xFB, 0xFF}));
    for (const char* bad : {"TWF", "TWFu*", "TQ=x", "T===", "=", "TQ==TQ=="})
        EXPECT_FALSE(ReadBase64(bad, bytes)) << bad;
}

} // namespace
