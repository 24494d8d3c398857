#include "gui/MessageTip.h"
#include "gui/QtOneShotTimer.h"

#include "ManualTimer.h"
#include "WidgetPixels.h"
#include "support/EventuallyHandlingEvents.h"
#include "support/RecordingPopupSurface.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <string>
#include <vector>

using namespace kavindo;
using namespace kavindo::test;
using namespace std::chrono_literals;

namespace {

// Records every time the strip appears (with its text) or disappears.
class VisibilityLog : public QObject {
public:
    explicit VisibilityLog(MessageTip& tip)
        : m_tip(tip)
    {
        tip.installEventFilter(this);
    }
    std::vector<std::string> entries;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            entries.push_back("show " + m_tip.tipText().toStdString());
        else if (event->type() == QEvent::Hide)
            entries.push_back("hide");
        return false;
    }

private:
    MessageTip& m_tip;
};

class MessageTipTest : public ::testing::Test {
protected:
    MessageTipTest()
    {
        auto timer = std::make_unique<ManualTimer>();
        m_timer = timer.get();
        m_tip = std::make_unique<MessageTip>(std::move(timer));
    }

    ManualTimer* m_timer = nullptr;
    std::unique_ptr<MessageTip> m_tip;
};

TEST_F(MessageTipTest, NoticeStaysThreeSeconds)
{
    NoticeDisplay& tip = *m_tip;
    tip.showTip("读卡器打开失败");
    EXPECT_TRUE(m_tip->isVisible());
    EXPECT_EQ(m_tip->tipText(), QStringLiteral("读卡器打开失败"));

    m_timer->advance(2999ms);
    EXPECT_TRUE(m_tip->isVisible());
    m_timer->advance(1ms);
    EXPECT_FALSE(m_tip->isVisible());
    EXPECT_FALSE(m_tip->tipVisible());
}

TEST_F(MessageTipTest, SecondNoticeReplacesTheFirstForAFullThreeSeconds)
{
    VisibilityLog log(*m_tip);
    m_tip->showTip("第一条");
    m_timer->advance(1000ms);
    m_tip->showTip("第二条");
    // Hidden before the new text is shown: never two notices at once.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"show 第一条", "hide", "show 第二条"}));

    m_timer->advance(2999ms);
    EXPECT_TRUE(m_tip->isVisible());
    EXPECT_EQ(m_tip->tipText(), QStringLiteral("第二条"));
    m_timer->advance(1ms);
    EXPECT_FALSE(m_tip->isVisible());
}

TEST_F(MessageTipTest, HidingFromOutsideLetsTheThreeSecondsRunOut)
{
    m_tip->showTip("正在连接数据库服务器");
    m_tip->hideTip();
    EXPECT_FALSE(m_tip->isVisible());
    EXPECT_TRUE(m_tip->tipVisible());
    EXPECT_TRUE(m_timer->running());

    m_timer->advance(3000ms);
    EXPECT_FALSE(m_tip->isVisible());
    EXPECT_FALSE(m_tip->tipVisible());

    VisibilityLog log(*m_tip);
    m_tip->showTip("请到一卡通中心更新条码 !");
    EXPECT_EQ(log.entries, (std::vector<std::string>{"show 请到一卡通中心更新条码 !"}));
}

TEST_F(MessageTipTest, RedTextOnPaleYellowInABorder)
{
    m_tip->showTip("卡片读取失败");
    const QImage image = m_tip->grab().toImage();
    const QColor back(255, 255, 200);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(m_tip->width() - 1, m_tip->height() - 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(3, m_tip->height() / 2), back);
    EXPECT_EQ(image.pixelColor(m_tip->width() - 4, m_tip->height() / 2), back);
    EXPECT_GT(CountPixels(image, m_tip->rect().adjusted(1, 1, -1, -1), QColor(255, 0, 0)), 20);
}

TEST_F(MessageTipTest, PlacedAboveTheBottomRightCorner)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int w = m_tip->width();
    const int h = m_tip->height();
    EXPECT_EQ(m_tip->pos(), QPoint(screen.width() - w - 20, screen.height() - h - 50));

    m_tip->place();
    EXPECT_EQ(m_tip->pos(), QPoint(screen.width() - w, screen.height() - 50));
}

TEST(QtOneShotTimer, FiresOnceOnTheEventLoopAndNotWhenStopped)
{
    QtOneShotTimer timer;
    int fired = 0;
    timer.setCallback([&] { ++fired; });
    timer.start(10ms);
    EXPECT_TRUE(EventuallyHandlingEvents([&] { return fired == 1; }));

    timer.start(10ms);
    timer.stop();
    // Timers fire in the order they are due: once a later one has fired, the
    // stopped one would have.
    bool laterFired = false;
    QTimer::singleShot(30ms, [&] { laterFired = true; });
    ASSERT_TRUE(EventuallyHandlingEvents([&] { return laterFired; }));
    EXPECT_EQ(fired, 1);
}

} // namespace

namespace {

TEST_F(MessageTipTest, OnAPopupSurfaceTheNoticeGoesThereForThreeSeconds)
{
    const auto record = std::make_shared<PopupRecord>();
    m_tip->showOn(std::make_unique<RecordingPopupSurface>(record));
    m_tip->place();
    m_tip->showTip("读卡器打开失败");
    ASSERT_TRUE(record->shown);
    EXPECT_FALSE(m_tip->isVisible());
    EXPECT_EQ(record->picture.size(), m_tip->size());
    EXPECT_EQ(record->picture, m_tip->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));

    m_timer->advance(2999ms);
    EXPECT_TRUE(record->shown);
    m_timer->advance(1ms);
    EXPECT_FALSE(record->shown);
}

} // namespace
