#include "gui/InfoContent.h"
#include "gui/StatusClass.h"
#include "support/RecordingBeeper.h"

#include "support/TestEnvironment.h"

#include <filesystem>

using namespace kavindo;
namespace fs = std::filesystem;

namespace {

TEST(StatusClass, WholeTextDecidesTheClass)
{
    const std::pair<const char*, StatusClass> cases[] = {
        {"正常", StatusClass::Normal},          {"挂失卡", StatusClass::Lost},
        {"卡挂失", StatusClass::CardLost},      {"库挂失", StatusClass::DbLost},
        {"查无此人", StatusClass::Other},       {"卡已失效", StatusClass::Other},
        {"服务数据库不匹配", StatusClass::Other}, {"正常 ", StatusClass::Other},
        {"正常    公费医疗", StatusClass::Other}, {"", StatusClass::Other},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ClassifyStatus(text), expected);
    }
}

class FillInfoContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(m_dir / "Photos");
        m_holder.Name = "李四";
        m_holder.OutID = "S2010001";
        m_holder.Identifier = "2010001";
        m_holder.StatusText = "正常";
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
    m_holder.StatusText = "库挂失";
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
    EXPECT_EQ(fill().PhotoPath, "Photos/S2010001.jpg");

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
    m_holder.StatusText = "查无此人";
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
