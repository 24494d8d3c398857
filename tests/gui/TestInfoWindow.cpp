#include "gui/InfoWindow.h"
#include "gui/PopupStyle.h"
#include "support/RecordingBeeper.h"
#include "support/RecordingPopupSurface.h"
#include "core/CardHolder.h"

#include "support/TestEnvironment.h"
#include "WidgetPixels.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

using namespace kavindo;
using namespace kavindo::test;
namespace fs = std::filesystem;

namespace {

const QColor kGreen(0, 200, 0);
const QColor kBlue(0, 0, 220);

void WritePhoto(const fs::path& path, const QColor& colour)
{
    QImage image(20, 30, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "JPG", 100));
}

class InfoWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(m_dir / "Log");
        fs::create_directory(m_dir / "Photos");
        m_settings.Show = true;
        m_settings.Background = Rgb(10, 20, 30);
        m_settings.Normal = Rgb(240, 230, 220);
        m_settings.BGLoss = Rgb(40, 50, 60);
        m_settings.Loss = Rgb(250, 250, 0);
        m_settings.BGCardLoss = Rgb(70, 80, 90);
        m_settings.CardLoss = Rgb(0, 250, 250);
        m_settings.BGDBLoss = Rgb(100, 110, 120);
        m_settings.DBLoss = Rgb(250, 0, 250);
        m_settings.BGNotExist = Rgb(130, 140, 150);
        m_settings.NotExist = Rgb(200, 255, 100);

        m_holder.Name = "王小明";
        m_holder.OutID = "T1001";
        m_holder.Identifier = "1001";
        m_holder.State = HolderStatus::Normal;
        m_holder.DeptName = "信息中心";
    }

    QImage fillAndGrab()
    {
        m_tip.fill(m_holder);
        return m_tip.grab().toImage();
    }
    QRect photoArea() const { return m_tip.rect().adjusted(160, 10, -5, -6); }
    // Inside the photo area, away from its edges' scaling seams.
    QList<QPoint> photoProbes() const
    {
        const QRect area = photoArea();
        return {area.topLeft() + QPoint(1, 1), area.center(), area.bottomRight() - QPoint(1, 1)};
    }
    // The name line right of its label.
    QRect nameValueArea() const
    {
        QFont font = PopupFont();
        font.setPixelSize(12);
        const int labelEnd = 10 + QFontMetrics(font).horizontalAdvance(QStringLiteral("姓名："));
        return QRect(QPoint(labelEnd + 1, 15), QPoint(159, 28));
    }
    QColor backgroundAt(const QImage& image) const { return image.pixelColor(2, m_tip.height() / 2); }

    TempDir m_dir;
    ScopedCurrentDir m_cwd{m_dir.path()};
    Settings m_settings;
    RecordingBeeper m_beeper;
    InfoWindow m_tip{m_settings, m_beeper};
    CardHolder m_holder;
};

TEST_F(InfoWindowTest, ColoursFollowTheStatusClass)
{
    struct Case {
        HolderStatus status;
        Colour back;
        Colour text;
    };
    const Case cases[] = {
        {HolderStatus::Normal, m_settings.Background, m_settings.Normal},
        {HolderStatus::Lost, m_settings.BGLoss, m_settings.Loss},
        {HolderStatus::CardLost, m_settings.BGCardLoss, m_settings.CardLoss},
        {HolderStatus::DbLost, m_settings.BGDBLoss, m_settings.DBLoss},
        {HolderStatus::Expired, m_settings.BGNotExist, m_settings.NotExist},
        {HolderStatus::DbMismatch, m_settings.BGNotExist, m_settings.NotExist},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(StatusText(c.status)));
        m_holder.State = c.status;
        const QImage image = fillAndGrab();
        EXPECT_EQ(backgroundAt(image), ToColor(c.back));
        EXPECT_GT(CountPixels(image, nameValueArea(), ToColor(c.text)), 20);
        EXPECT_EQ(CountPixels(image, m_tip.rect(), ToColor(m_settings.NotExist)) > 0,
                  c.text == m_settings.NotExist);
    }
    // One warning tone for each holder that is not normal.
    EXPECT_EQ(m_beeper.tones(), (std::vector<std::pair<int, int>>(5, {1000, 300})));
}

TEST_F(InfoWindowTest, MedicalCareBackgrounds)
{
    m_settings.DisplayHospInfo = true;
    const std::pair<std::int32_t, QColor> cases[] = {
        {0, QColor(0, 128, 192)},
        {1, QColor(255, 0, 0)},
        {7, ToColor(m_settings.BGDBLoss)},
    };
    m_holder.State = HolderStatus::DbLost;
    for (const auto& [medicalType, back] : cases) {
        SCOPED_TRACE(medicalType);
        m_holder.MedicalType = medicalType;
        const QImage image = fillAndGrab();
        EXPECT_EQ(backgroundAt(image), back);
        EXPECT_GT(CountPixels(image, nameValueArea(), ToColor(m_settings.DBLoss)), 20);
    }
}

TEST_F(InfoWindowTest, PhotoAreaByAvailableFiles)
{
    struct Case {
        const char* name;
        bool holderPhoto;
        bool standIn;
        QColor expected;
    };
    const QColor back = ToColor(m_settings.Background);
    const Case cases[] = {
        {"holder's photo stretched over the area", true, true, kGreen},
        {"stand-in when the holder has none", false, true, kBlue},
        {"background when neither exists", false, false, back},
    };
    m_settings.DisplayPhoto = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_dir / "Photos" / "T1001.jpg");
        fs::remove(m_dir / "NoPhoto.jpg");
        if (c.holderPhoto)
            WritePhoto(m_dir / "Photos" / "T1001.jpg", kGreen);
        if (c.standIn)
            WritePhoto(m_dir / "NoPhoto.jpg", kBlue);
        const QImage image = fillAndGrab();
        for (const QPoint& probe : photoProbes())
            EXPECT_TRUE(Near(image.pixelColor(probe), c.expected, 8)) << probe.x() << "," << probe.y();
        // Just outside the area on the right and below.
        EXPECT_EQ(image.pixelColor(m_tip.width() - 3, photoArea().center().y()), back);
        EXPECT_EQ(image.pixelColor(photoArea().center().x(), m_tip.height() - 2), back);
    }
}

TEST_F(InfoWindowTest, PhotoSettingOffDrawsNoPhotoOfAnEarlierHolder)
{
    WritePhoto(m_dir / "Photos" / "T1001.jpg", kGreen);
    m_settings.DisplayPhoto = true;
    ASSERT_TRUE(Near(fillAndGrab().pixelColor(photoArea().center()), kGreen, 8));

    m_settings.DisplayPhoto = false;
    EXPECT_EQ(fillAndGrab().pixelColor(photoArea().center()), ToColor(m_settings.Background));
}

TEST_F(InfoWindowTest, UndecodablePhotoKeepsTheBackgroundAndIsLogged)
{
    WriteFile(m_dir / "Photos" / "T1001.jpg", "not a picture");
    m_settings.DisplayPhoto = true;
    EXPECT_EQ(fillAndGrab().pixelColor(photoArea().center()), ToColor(m_settings.Background));
    EXPECT_NE(ReadFile(m_dir / "Log" / "ZodoREZO.log").find("|9|从流中装载图像失败！\r\n"), std::string::npos);
}

TEST_F(InfoWindowTest, UnknownHolderShowsTheLabelsAndTheStatus)
{
    WritePhoto(m_dir / "Photos" / "T1001.jpg", kGreen);
    m_settings.DisplayPhoto = true;
    m_holder.State = HolderStatus::NotFound;
    const QImage image = fillAndGrab();
    const QColor text = ToColor(m_settings.NotExist);
    EXPECT_EQ(backgroundAt(image), ToColor(m_settings.BGNotExist));
    EXPECT_EQ(CountPixels(image, nameValueArea(), text), 0);
    EXPECT_GT(CountPixels(image, nameValueArea().translated(0, 20), text), 20); // the status
    EXPECT_EQ(CountPixels(image, nameValueArea().translated(0, 40), text), 0);  // the number
    EXPECT_EQ(CountPixels(image, QRect(QPoint(45, 70), QPoint(159, 117)), text), 0);
    EXPECT_EQ(image.pixelColor(photoArea().center()), ToColor(m_settings.BGNotExist));
}

TEST_F(InfoWindowTest, ChineseTextHasAFontThatDrawsIt)
{
    const QFontInfo used(PopupFont());
    EXPECT_TRUE(QFontDatabase::writingSystems(used.family()).contains(QFontDatabase::SimplifiedChinese))
        << used.family().toStdString() << " cannot draw Chinese; install fonts-wqy-microhei";
}

TEST_F(InfoWindowTest, ShowOnlyWhenTheSettingAsks)
{
    m_settings.Show = false;
    m_tip.show();
    m_tip.showInfo();
    EXPECT_FALSE(m_tip.isVisible());

    m_settings.Show = true;
    m_tip.showInfo();
    EXPECT_TRUE(m_tip.isVisible());
}

TEST_F(InfoWindowTest, PlacedByLeftAndUpFromTheStartCorner)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int w = m_tip.width();
    const int h = m_tip.height();
    EXPECT_EQ(m_tip.pos(), QPoint(screen.width() - w - 20, screen.height() - h - 50));

    m_settings.Left = 10;
    m_settings.Up = 20;
    m_tip.place();
    EXPECT_EQ(m_tip.pos(), QPoint(screen.width() * 90 / 100 - w, screen.height() * 80 / 100 - h));
}

} // namespace

namespace {

// Where a window would take the focus: the picture goes to the surface, drawn
// as the window would be and at its place, and the window itself stays hidden.
TEST_F(InfoWindowTest, OnAPopupSurfaceThePictureFollowsTheWindowWhichStaysHidden)
{
    const auto record = std::make_shared<PopupRecord>();
    m_tip.showOn(std::make_unique<RecordingPopupSurface>(record));
    m_tip.fill(m_holder);
    EXPECT_FALSE(record->shown) << "filled, not yet shown";

    m_tip.showInfo();
    ASSERT_TRUE(record->shown);
    EXPECT_FALSE(m_tip.isVisible());
    EXPECT_EQ(record->picture.size(), m_tip.size());
    EXPECT_EQ(record->picture.pixelColor(2, m_tip.height() / 2), ToColor(m_settings.Background));
    EXPECT_EQ(record->at, m_tip.pos() - QGuiApplication::primaryScreen()->geometry().topLeft());

    // A later holder while shown, placed elsewhere: the picture follows both.
    m_holder.State = HolderStatus::CardLost;
    m_tip.fill(m_holder);
    EXPECT_EQ(record->picture.pixelColor(2, m_tip.height() / 2), ToColor(m_settings.BGCardLoss));
    m_settings.Left = 10;
    m_tip.place();
    EXPECT_EQ(record->at, m_tip.pos() - QGuiApplication::primaryScreen()->geometry().topLeft());

    m_tip.hideInfo();
    EXPECT_FALSE(record->shown);
    m_settings.Show = false;
    m_tip.showInfo();
    EXPECT_FALSE(record->shown) << "SHOW off";
}

} // namespace
