#include "platform/x11/XTestKeyOutput.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace kavindo::test {
namespace {

struct NoDisplayCase {
    const char* label;
    std::optional<std::string> display;
    std::string reason;
};

void PrintTo(const NoDisplayCase& c, std::ostream* out)
{
    *out << c.label;
}

class XTestWithoutDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

// Without an X server the output says why, sends nothing and can be asked again.
TEST_P(XTestWithoutDisplayTest, BeginFailsWithAReason)
{
    ScopedEnv display("DISPLAY", GetParam().display);
    XTestKeyOutput keys;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string reason;
        EXPECT_FALSE(keys.begin(reason));
        EXPECT_EQ(reason, GetParam().reason);
    }
    keys.send(KeyEvent::down('A'));
    keys.end();
}

INSTANTIATE_TEST_SUITE_P(Displays, XTestWithoutDisplayTest,
                         ::testing::Values(NoDisplayCase{"Unset", std::nullopt, "没有X显示(DISPLAY未设置)"},
                                           NoDisplayCase{"Empty", "", "没有X显示(DISPLAY未设置)"},
                                           NoDisplayCase{"Unreachable", ":9997", "无法连接X显示 :9997"}));

} // namespace
} // namespace kavindo::test
