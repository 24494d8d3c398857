#include "gui/InfoContent.h"
#include "gui/StatusClass.h"
#include "support/RecordingBeeper.h"

#include "support/TestEnvironment.h"

#include <filesystem>

using namespace kavindo;
namespace fs = std::filesystem;

namespace {

TEST(StatusClass, EveryStatusHasItsClass)
{
    const std::pair<HolderStatus, StatusClass> cases[] = {
        {HolderStatus::Normal, StatusClass::Normal},       {HolderStatus::Lost, StatusClass::Lost},
        {HolderStatus::CardLost, StatusClass::CardLost},   {HolderStatus::DbLost, StatusClass::DbLost},
        {HolderStatus::NotFound, StatusClass::Other},      {HolderStatus::Expired, StatusClass::Other},
        {HolderStatus::DbMismatch, StatusClass::Other},    {HolderStatus::Incomplete, StatusClass::Other},
        {HolderStatus::BlackCard, StatusClass::Other},     {HolderStatus::OffBookCard, StatusClass::Other},
        {HolderStatus::WrongCardState, StatusClass::Other}, {HolderStatus::PlaceCard, StatusClass::Other},
        {HolderStatus::NoIdentification, StatusClass::Other},
    };
    for (const auto& [status, expected] : cases) {
        SCOPED_TRACE(std::string(StatusText(status)));
        EXPECT_EQ(ClassifyStatus(status), expected);
    }
}

// The texts are what the information window and the message tip show, and
// what the card centre's staff know the states by.
TEST(HolderStatusText, EveryStatusHasItsText)
{
    const std::pair<HolderStatus, const char*> cases[] = {
        {HolderStatus::PlaceCard, "请放卡!"},          {HolderStatus::Normal, "正常"},
        {HolderStatus::Lost, "挂失卡"},                {HolderStatus::CardLost, "卡挂失"},
        {HolderStatus::DbLost, "库挂失"},              {HolderStatus::Expired, "卡已失效"},
        {HolderStatus::NotFound, "查无此人"},          {HolderStatus::Incomplete, "此人信息不全"},
        {HolderStatus::DbMismatch, "服务数据库不匹配"}, {HolderStatus::BlackCard, "黑卡"},
        {HolderStatus::OffBookCard, "帐外卡"},         {HolderStatus::WrongCardState, "卡状态不对"},
        {HolderStatus::NoIdentification, "卡不具备身份识别功能"},
    };
    for (const auto& [status, text] : cases)
        EXPECT_EQ(StatusText(status), text);
}

class FillInfoContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(m_dir / "Photos");
        m_holder.Name = "李四";
        m_holder.OutID = "S2010001";
        m_holder.Identifier = "2010001";
        m_holder.State = HolderStatus::Normal;
        m_holder.DeptName = "计算机学院";
        m_holder.Remark = "备注文字";
        m_holder.MedicalType = 1;
        m_settings.BGDBLoss = 0x010203;
        m_settings.DBLoss = 0x040506;
    }

    InfoContent fill()
    {
        FillInfoContent(m_content, m_holder, m_settings, m_beeper);
        return m_content;
    }

    kavindo::test::TempDir m_dir;
    kavindo::test::ScopedCurrentDir m_cwd{m_dir.path()};
    CardHolder m_holder;
    Settings m_settings;
    RecordingBeeper m_beeper;
    InfoContent m_content;
};

TEST_F(FillInfoContentTest, CopiesTheHolder)
{
    const InfoContent c = fill();
    EXPECT_EQ(c.ShownName, "李四");
    EXPECT_EQ(c.ShownStatus, "正常");
    EXPECT_EQ(c.ShownNumber, "2010001");
    EXPECT_EQ(c.ShownDept, "计算机学院");
    EXPECT_EQ(c.ShownRemark, "备注文字");
    EXPECT_FALSE(c.ShowPhoto);
    EXPECT_TRUE(m_beeper.tones().empty());
}

TEST_F(FillInfoContentTest, MedicalCareChangesStatusLineAndBackground)
{
    struct Case {
        std::int32_t medicalType;
        bool display;
        const char* status;
        Colour back;
    };
    const Case cases[] = {
        {0, true, "库挂失    公费医疗", 12615680},
        {1, true, "库挂失    自费医疗", 255},
        {2, true, "库挂失", 0x010203},
        {-1, true, "库挂失", 0x010203},
        {1, false, "库挂失", 0x010203},
    };
    m_holder.State = HolderStatus::DbLost;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.medicalType);
        m_holder.MedicalType = c.medicalType;
        m_settings.DisplayHospInfo = c.display;
        const InfoContent content = fill();
        EXPECT_EQ(content.ShownStatus, c.status);
        EXPECT_EQ(content.BackColor, c.back);
        EXPECT_EQ(content.TextColor, 0x040506u);
    }
    EXPECT_EQ(m_beeper.tones().size(), std::size(cases));
    EXPECT_EQ(m_beeper.tones().front(), std::make_pair(1000, 300));
}

TEST_F(FillInfoContentTest, PhotoOfTheHolderElseTheStandIn)
{
    m_settings.DisplayPhoto = true;
    EXPECT_EQ(fill().PhotoPath, "NoPhoto.jpg");
    EXPECT_TRUE(m_content.ShowPhoto);

    kavindo::test::WriteFile(m_dir / "Photos" / "S2010001.jpg", "jpeg");
    EXPECT_EQ(fill().PhotoPath, "./Photos/S2010001.jpg");

    m_settings.DisplayPhoto = false;
    EXPECT_FALSE(fill().ShowPhoto);
}

TEST_F(FillInfoContentTest, IdentifierNamingAnotherFolderGetsTheStandIn)
{
    m_settings.DisplayPhoto = true;
    fs::create_directory(m_dir / "elsewhere");
    kavindo::test::WriteFile(m_dir / "elsewhere" / "secret.jpg", "jpeg");
    m_holder.OutID = "../elsewhere/secret";
    EXPECT_EQ(fill().PhotoPath, "NoPhoto.jpg");
}

TEST_F(FillInfoContentTest, UnknownHolderKeepsOnlyTheStatus)
{
    m_settings.DisplayPhoto = true;
    m_settings.DisplayHospInfo = true;
    kavindo::test::WriteFile(m_dir / "Photos" / "S2010001.jpg", "jpeg");
    m_holder.State = HolderStatus::NotFound;
    const InfoContent c = fill();
    EXPECT_EQ(c.ShownStatus, "查无此人    自费医疗");
    EXPECT_EQ(c.ShownName, "");
    EXPECT_EQ(c.ShownNumber, "");
    EXPECT_EQ(c.ShownDept, "");
    EXPECT_EQ(c.ShownRemark, "");
    EXPECT_EQ(c.PhotoPath, "");
    EXPECT_FALSE(c.ShowPhoto);
    EXPECT_EQ(m_beeper.tones().size(), 1u);
}

} // namespace
