// The exports against a real SOAP service that is not ours (spyne on loopback,
// started by scripts/with-soap-service.sh, which sets SORVANE_TEST_SERVICE_URL).
#include "sorvane/Sorvane.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace kavindo::test;

namespace {

constexpr int kAppId = 42; // the service refuses other applications with a Fault

class AgainstService : public testing::Test {
protected:
    void SetUp() override
    {
        const char* url = std::getenv("SORVANE_TEST_SERVICE_URL");
        ASSERT_NE(url, nullptr) << "run through scripts/with-soap-service.sh";
        m_url = url;
    }
    const char* url() const { return m_url.c_str(); }

    std::string m_url;
};

TEST_F(AgainstService, StatusComesBackWithKeyAndCardNumberAsSent)
{
    EXPECT_EQ(xCustStatusFunc(url(), "card", 12345, kAppId), 12345);
    EXPECT_EQ(xCustStatusFunc(url(), "card", -7, kAppId), -7);
    EXPECT_EQ(xCustStatusFunc(url(), "0", 1, kAppId), 0);
    EXPECT_EQ(xCustStatusFunc(url(), "-4", 1, kAppId), -4);
    EXPECT_EQ(xCustStatusFunc(url(), "4294967301", 1, kAppId), 5);
}

TEST_F(AgainstService, FaultOfTheServiceIsAFailedExchange)
{
    char buffer[SORVANE_DEPT_NAME_BUFFER_SIZE] = "untouched";
    EXPECT_EQ(xCustStatusFunc(url(), "0", 1, 7), -12);
    EXPECT_EQ(xGetDeptName(url(), "1", buffer, 7), -12);
    EXPECT_EQ(xGetCustPhoto(url(), "photo:10", "/nonexistent/p.jpg", 7), -12);
    EXPECT_STREQ(buffer, "untouched");
}

TEST_F(AgainstService, EscapedTextArrivesAndComesBackUnescaped)
{
    char buffer[SORVANE_DEPT_NAME_BUFFER_SIZE] = {};
    EXPECT_EQ(xGetDeptName(url(), "A&B<C>\"'中😀", buffer, kAppId), 1);
    EXPECT_STREQ(buffer, "部门:A&B<C>\"'中😀");
}

TEST_F(AgainstService, AbsentOrEmptyDepartmentLeavesTheBuffer)
{
    char buffer[SORVANE_DEPT_NAME_BUFFER_SIZE] = "untouched";
    EXPECT_EQ(xGetDeptName(url(), nullptr, buffer, kAppId), 1);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(xGetDeptName(url(), "empty", buffer, kAppId), 1);
    EXPECT_STREQ(buffer, "untouched");
}

TEST_F(AgainstService, BarcodeOfTheWholeRecordRoundTrip)
{
    char buffer[SORVANE_BARCODE_BUFFER_SIZE] = {};
    EXPECT_EQ(xGetOtherCustInfo(url(), "20230001%s", buffer, kAppId), 0);
    EXPECT_STREQ(buffer, "BC-20230001%s");
}

TEST_F(AgainstService, DepartmentLevels)
{
    char buffer[SORVANE_DEPT_CODE_BUFFER_SIZE] = {};
    EXPECT_EQ(xGetByDeptCode(url(), "1234", buffer, kAppId), 0);
    EXPECT_STREQ(buffer, "理学院00000000");
    EXPECT_EQ(xGetByDeptCode(url(), "1", buffer, kAppId), 0);
    EXPECT_STREQ(buffer, "理学院");
}

TEST_F(AgainstService, PhotoIsWrittenWhole)
{
    TempDir dir;
    const std::string path = (dir / "p.jpg").string();
    EXPECT_EQ(xGetCustPhoto(url(), "photo:1000", path.c_str(), kAppId), 1000);
    const std::string photo = ReadFile(path);
    ASSERT_EQ(photo.size(), 1000u);
    for (std::size_t i = 0; i < photo.size(); ++i)
        ASSERT_EQ(static_cast<unsigned char>(photo[i]), i * 7 % 256) << i;

    const std::string none = (dir / "none.jpg").string();
    EXPECT_EQ(xGetCustPhoto(url(), "nobody", none.c_str(), kAppId), -13);
    EXPECT_FALSE(std::filesystem::exists(none));
}

} // namespace
