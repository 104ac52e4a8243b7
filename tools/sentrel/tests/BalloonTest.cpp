// The balloon's layouts, slides and colours, driven through its timer.
#include <gtest/gtest.h>

#include <QImage>

#include "SentrelFixture.h"
#include "TBalloon.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

namespace sentrel {
namespace {

using namespace sentrel::test;

constexpr char kN[] = "Vantro BRELO-N Card Printer";

std::vector<QueueSpec> Queues(int n) {
    std::vector<QueueSpec> q;
    for (int i = 0; i < n; ++i) q.push_back({"BRELO-N " + std::to_string(i), kN});
    return q;
}

// Every printer ready (nothing asks for attention), `remaining` prints left.
void PublishReady(int n, std::uint16_t remaining = 300) {
    for (int i = 0; i < n; ++i)
        Publish("BRELO-N " + std::to_string(i), "N", "1.0", Kind3Block(0, 0, 500, remaining));
}

void Tick(CTBalloon& b, int n = 1) {
    for (int i = 0; i < n; ++i) b.OnTimer(kBalloonTimer);
}

// The picture settings of the ribbon-low alarm.
void WriteAlarmSettings(const std::string& root, int percent, int count) {
    brelo::MakeFolders(root + "/DrvOption");
    QImage pic(20, 10, QImage::Format_RGB32);
    pic.fill(QColor(0, 200, 0));
    ASSERT_TRUE(pic.save(QString::fromStdString(root + "/DrvOption/low.bmp")));
    const std::string ini = "[Sentrel_Option]\nRibbon_Low_Bmp_Path=" + root +
                            "/DrvOption/low.bmp\nRibbon_Low_Bmp_Link=https://example.com/ribbon\n"
                            "Ribbon_Low_Alarm_Percent=" + std::to_string(percent) +
                            "\nRibbon_Low_Alarm_Period=0\nRibbon_Low_Alarm_Count=" + std::to_string(count) + "\n";
    ASSERT_TRUE(brelo::WriteFileAtomic(DriverSetupIniPath(), ini));
}

TEST(SentrelBalloon, OnePrinterReachesFullHeightOnThe19thTick) {
    Spooler sp(Queues(1));
    PublishReady(1);
    CTBalloon b;
    b.Mode().popup = true;
    b.Show();
    const QRect work = b.WorkArea();
    EXPECT_EQ(b.WindowRect().height(), 0);
    Tick(b, 18);
    EXPECT_EQ(b.SlideStateValue(), kSlidingUp);
    Tick(b);
    EXPECT_EQ(b.SlideStateValue(), kShown);
    const QRect r = b.WindowRect();
    EXPECT_EQ(r.size(), QSize(246, 90));
    EXPECT_EQ(r.right() + 1, work.x() + work.width());
    EXPECT_EQ(r.bottom() + 1, work.y() + work.height());
}

// The corner the balloon sits in, beside a notification area on a
// 1280x1024 work area.
TEST(SentrelBalloon, TheAreaLeftBesideTheNotificationArea) {
    const QRect work(0, 0, 1280, 1024);
    struct Case {
        const char* what;
        QRect keepClear;
        QRect area;
    };
    for (const Case& c : std::vector<Case>{
             {"none", QRect(), work},
             {"a panel along the bottom", QRect(0, 998, 1280, 26), QRect(0, 0, 1280, 998)},
             {"a short panel at the lower right", QRect(1200, 990, 80, 34), QRect(0, 0, 1280, 990)},
             {"only the icon at the lower right", QRect(1257, 999, 22, 24), QRect(0, 0, 1280, 999)},
             {"a column along the right edge", QRect(1240, 0, 40, 1024), QRect(0, 0, 1240, 1024)},
             {"a panel along the top", QRect(0, 0, 1280, 26), work},
             {"a column along the left edge", QRect(0, 0, 40, 1024), work},
             {"off the work area", QRect(0, 1100, 1280, 26), work},
             {"a panel over a second screen's edge", QRect(0, 1000, 1280, 100), QRect(0, 0, 1280, 1000)},
             {"a short panel at the lower left", QRect(0, 990, 200, 34), work},
             {"a short panel just left of the column", QRect(880, 990, 60, 34), work},
             {"a short panel just inside the column", QRect(920, 990, 40, 34), QRect(0, 0, 1280, 990)},
         })
        EXPECT_EQ(AreaClearOf(work, c.keepClear, 340), c.area) << c.what;
}

// The balloon keeps clear of the notification area, and moves out of its
// way when one comes later or the work area changes, whether shown or
// sliding.
TEST(SentrelBalloon, MovesWhenTheNotificationAreaOrTheWorkAreaChanges) {
    Spooler sp(Queues(2));
    PublishReady(2);
    CTBalloon b;
    b.Mode().always = true;
    b.SetScreenWorkArea(QRect(0, 0, 1280, 1024));
    b.Create();
    Tick(b);
    ASSERT_EQ(b.SlideStateValue(), kShown);
    EXPECT_EQ(b.WindowRect(), QRect(1034, 844, 246, 180));
    // A panel along the bottom comes.
    b.SetKeepClear(QRect(0, 998, 1280, 26));
    EXPECT_EQ(b.WindowRect(), QRect(1034, 818, 246, 180));
    EXPECT_EQ(b.WorkArea(), QRect(0, 0, 1280, 998));
    EXPECT_EQ(b.geometry(), b.WindowRect());
    Tick(b, 30);
    EXPECT_EQ(b.WindowRect(), QRect(1034, 818, 246, 180));
    // The work area shrinks on the right (a panel that reserves room).
    b.SetScreenWorkArea(QRect(0, 0, 1200, 1024));
    EXPECT_EQ(b.WindowRect(), QRect(954, 818, 246, 180));
    // The notification area goes: back to the work area's corner.
    b.SetKeepClear(QRect());
    EXPECT_EQ(b.WindowRect(), QRect(954, 844, 246, 180));

    // Sliding up, it goes on from the new corner.
    CTBalloon s;
    s.Mode().popup = true;
    s.SetScreenWorkArea(QRect(0, 0, 1280, 1024));
    s.Show();
    Tick(s, 10);
    ASSERT_EQ(s.SlideStateValue(), kSlidingUp);
    s.SetKeepClear(QRect(0, 998, 1280, 26));
    Tick(s, 40);
    EXPECT_EQ(s.SlideStateValue(), kShown);
    EXPECT_EQ(s.WindowRect(), QRect(1034, 818, 246, 180));
}

TEST(SentrelBalloon, FourPrintersAndCreateAtFullHeight) {
    Spooler sp(Queues(4));
    PublishReady(4);
    CTBalloon b;
    b.Mode().always = true;
    b.Create();
    EXPECT_EQ(b.WindowRect().size(), QSize(246, 360));
    Tick(b);
    EXPECT_EQ(b.SlideStateValue(), kShown);
    EXPECT_EQ(b.WindowRect().size(), QSize(246, 360));
}

TEST(SentrelBalloon, PopupSlidesDownAfterTheStayTimeAlwaysStays) {
    Spooler sp(Queues(1));
    PublishReady(1);
    CTBalloon popup;
    popup.Mode().popup = true;
    popup.SetStayTime(2);
    popup.Show();
    Tick(popup, 100);  // 2000 ms: not yet over the stay time
    EXPECT_EQ(popup.SlideStateValue(), kShown);
    Tick(popup);
    EXPECT_EQ(popup.SlideStateValue(), kSlidingDown);
    Tick(popup, 18);
    EXPECT_EQ(popup.SlideStateValue(), kSlidingDown);
    Tick(popup);
    EXPECT_EQ(popup.SlideStateValue(), kIdle);

    CTBalloon always;
    always.Mode().always = true;
    always.SetStayTime(2);
    always.Show();
    Tick(always, 500);
    EXPECT_EQ(always.SlideStateValue(), kShown);
}

TEST(SentrelBalloon, PinnedOrAttentionKeepsItUp) {
    Spooler sp(Queues(1));
    Publish("BRELO-N 0", "N", "1.0", Kind3Block(0, 0x8, 500, 300));  // a print error
    CTBalloon b;
    b.Mode().popup = true;
    b.SetStayTime(2);
    b.Show();
    Tick(b, 300);
    EXPECT_EQ(b.SlideStateValue(), kShown);
    EXPECT_TRUE(b.AnyNeedsAttention());
    // The error clears: the next half-second refresh sees it, then the stay time runs.
    PublishReady(1);
    Tick(b, 25);
    EXPECT_FALSE(b.AnyNeedsAttention());
    Tick(b, 102);
    EXPECT_NE(b.SlideStateValue(), kShown);
}

TEST(SentrelBalloon, AlarmPictureInTheSameCornerAndBack) {
    Spooler sp(Queues(1));
    WriteAlarmSettings(sp.root(), 20, 0);
    PublishReady(1, 300);
    CTBalloon b;
    b.Mode().always = true;
    b.Create();
    ASSERT_TRUE(b.Alarm().enabled);
    Tick(b);
    EXPECT_EQ(b.WindowRect().size(), QSize(246, 90));
    const QRect panels = b.WindowRect();
    PublishReady(1, 50);  // 10 %: the alarm is raised by the next refresh
    Tick(b, 25);
    ASSERT_TRUE(b.Alarm().pictureMode);
    Tick(b);
    const QRect pic = b.WindowRect();
    EXPECT_EQ(pic.size(), QSize(340, 100));
    EXPECT_EQ(pic.right(), panels.right());
    EXPECT_EQ(pic.bottom(), panels.bottom());
    const QImage img = b.Render();
    EXPECT_EQ(img.pixelColor(170, 50), QColor(0, 200, 0));
    Tick(b, 300);
    EXPECT_EQ(b.WindowRect().size(), QSize(340, 100));

    // Closed by the user: back to the panels at the next tick, and with a
    // count of 0 the alarm does not come back.
    b.RequestRelayout();
    b.Alarm().pictureMode = false;
    b.Alarm().closedCount += 1;
    Tick(b);
    EXPECT_EQ(b.WindowRect().size(), QSize(246, 90));
    PublishReady(1, 40);
    Tick(b, 50);
    EXPECT_FALSE(b.Alarm().pictureMode);
}

TEST(SentrelBalloon, PanelColourFollowsTheWarningCount) {
    Spooler sp(Queues(2));
    Publish("BRELO-N 0", "N", "1.0", Kind3Block(0, 0, 500, 30));
    Publish("BRELO-N 1", "N", "1.0", Kind3Block(0, 0, 500, 300));
    const char16_t key[] = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vantro";
    CTBalloon b;
    b.Mode().always = true;
    b.Create();
    Tick(b);
    // Missing: created as 0, every panel blue.
    QImage img = b.Render();
    std::uint32_t stored = 99;
    EXPECT_TRUE(brelo::reg::GetDword(key, u"SentrelRibbonWarnCnt", stored));
    EXPECT_EQ(stored, 0u);
    EXPECT_EQ(img.pixelColor(5, 5), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(5, 95), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(5, 50), QColor(32, 32, 255));  // background beside the cells
    ASSERT_TRUE(brelo::reg::SetDword(key, u"SentrelRibbonWarnCnt", 100));
    img = b.Render();
    EXPECT_EQ(img.pixelColor(5, 5), QColor(255, 126, 0));
    EXPECT_EQ(img.pixelColor(13, 27), QColor(255, 126, 0));  // a character cell
    EXPECT_EQ(img.pixelColor(5, 95), QColor(0, 0, 255));
}

}  // namespace
}  // namespace sentrel
