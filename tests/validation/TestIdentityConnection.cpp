#include "validation/ValidationFixture.h"

using namespace kavindo;
using namespace kavindo::test;

namespace {

class IdentityConnectionTest : public ValidationTest {};

TEST_P(IdentityConnectionTest, ConnectsAndTellsTheOperator)
{
    EXPECT_EQ(m_connection->ConnectDatabase(), 1) << m_connection->lastError();
    EXPECT_EQ(m_connection->DBConnected(), 1);
    EXPECT_EQ(m_connection->DBConnecting(), 0);
    EXPECT_EQ(m_tip.events(), (std::vector<std::string>{std::string(kTipConnecting), std::string(kTipConnected)}));
    EXPECT_NE(logText().find("|10|正在连接数据库服务器 『" + m_connectionSettings.server + "』..."), std::string::npos);

    CardHolder h = Card("1001", "50001");
    EXPECT_TRUE(QueryCustomerNew(context(), h));
    EXPECT_EQ(h.StatusText, kStatusNormal);
    EXPECT_EQ(h.Name, "张三");
}

KAVINDO_ON_BOTH_ENGINES(IdentityConnectionTest);

} // namespace
