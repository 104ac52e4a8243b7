/*
 * Runs the program's main window, status window and test button against simulated modules. A test
 * starts its modules first, because creating the main window searches for them and builds a tab
 * for each one found. Tabs carry a pointer to their container, whose pages talk to the module over
 * a link; the tests follow which links are open and which widgets are shown as tabs change. The
 * status window is tested alone, first by feeding it headers and then by counting the messages its
 * refresh sends. Sleeps are scaled down for the whole process during each test.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QListWidget>

#include "PendorDlg.h"
#include "TestButton.h"
#include "modules/SimModule.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "platform/Text.h"
#include "platform/VersionInfo.h"
#include "testing/TempDir.h"

namespace pendor {
namespace {

using brelo::sim::SimModule;

class PendorWindow : public ::testing::Test {
protected:
    void SetUp() override { brelo::SetSleepScale(0.2); }
    void TearDown() override { brelo::SetSleepScale(1.0); }
    // Modules are declared before the dialog in the tests, so they are destroyed after it and its
    // links never outlast the device they use.
    std::unique_ptr<SimModule> Module(std::uint8_t type, std::uint8_t index, int com) {
        auto m = std::make_unique<SimModule>(type, index);
        EXPECT_TRUE(m->Start(com));
        return m;
    }
    // True when another program could open the module's port now.
    static bool PortFree(const SimModule& m) {
        brelo::SerialPort probe;
        return probe.Open(m.Device(), 115200);
    }
    brelo::testing::ScopedBreloRoot root_;
};

TEST_F(PendorWindow, OneTabPerModuleTheFirstShown) {
    auto hopper = Module(1, 0, 4);
    auto lam = Module(5, 1, 6);
    hopper->SetVersion("IH V1.02");
    hopper->SetText(0, "AB12CD34EF56GH78");
    lam->SetLaminInfo("A LAMI");
    CPendorDlg dlg;
    ASSERT_TRUE(dlg.Create());
    CTabCtrl* tabs = dlg.Tabs();
    ASSERT_EQ(tabs->GetItemCount(), 2);
    EXPECT_EQ(tabs->GetItemText(0), QStringLiteral("[COM4] Dispenser [0]"));
    EXPECT_EQ(tabs->GetItemText(1), QStringLiteral("[COM6] Laminator [1]"));
    EXPECT_EQ(tabs->GetCurSel(), 0);
    ASSERT_EQ(dlg.ContainerList().size(), 2u);
    // The item data has no type of its own, so the cast must match the module: two-page containers
    // here, CMultiDispenser for a multi dispenser, and null for an encoder.
    auto* first = static_cast<CTwoPageContainer*>(tabs->GetItemData(0));
    auto* second = static_cast<CTwoPageContainer*>(tabs->GetItemData(1));
    EXPECT_TRUE(first->widget()->isVisibleTo(dlg.widget()));
    EXPECT_FALSE(second->widget()->isVisibleTo(dlg.widget()));
    EXPECT_EQ(dlg.CurrentContainer(), nullptr);  // until the user picks a tab
    EXPECT_EQ(dlg.GetWindowText(), QStringLiteral("BRELOP Test"));  // this program carries no version block

    // The setup pages read their module at attach.
    EXPECT_EQ(first->SetupPage()->VersionText(), QStringLiteral("IH V1.02"));
    EXPECT_EQ(first->SetupPage()->SerialText(), QStringLiteral("AB12CD34EF56GH78"));
    EXPECT_EQ(static_cast<CDlgLaminator*>(second->SetupPage())->LaminInfoText(), QStringLiteral("A LAMI"));
    EXPECT_EQ(lam->RequestCount(0x05), 2);  // the film type at attach, and again by Get Config
    // Every frame reached the packet log, the last one received.
    EXPECT_EQ(dlg.LastPacket().direction, u"Recv");
    // COM6 is attached after COM4, so the last frame comes from the laminator.
    EXPECT_EQ(dlg.LastPacket().port, 6);

    // Stands for the user's pick. Unlike the first display, it also sets the current container.
    dlg.SelectTab(1);
    EXPECT_EQ(dlg.CurrentContainer(), second);
    EXPECT_TRUE(second->widget()->isVisibleTo(dlg.widget()));
    EXPECT_FALSE(first->widget()->isVisibleTo(dlg.widget()));

    // Looking again leaves one tab per module, and the old links closed.
    dlg.OnBnClickedFindDevice();
    dlg.OnBnClickedFindDevice();
    EXPECT_EQ(tabs->GetItemCount(), 2);
    EXPECT_EQ(dlg.ContainerList().size(), 2u);
    // One such request from Create and one from each of the two searches.
    EXPECT_EQ(hopper->RequestCount(0x03), 3);
}

TEST_F(PendorWindow, OneOpenLinkPerContainerAcrossTabSwitches) {
    auto hopper = Module(7, 0, 4);
    CPendorDlg dlg;
    ASSERT_TRUE(dlg.Create());
    auto* c = static_cast<CTwoPageContainer*>(dlg.Tabs()->GetItemData(0));
    ASSERT_NE(c, nullptr);
    // Each page has its own link here, and a port can be held by one at a time. So ShowTab has to
    // close the old page's link before the new page can open its own.
    EXPECT_TRUE(c->SetupPage()->Qelm().IsOpen());
    EXPECT_FALSE(c->TestPage()->Qelm().IsOpen());
    EXPECT_FALSE(PortFree(*hopper));
    // The second round proves that both pages can open the port again after having closed it.
    for (int round = 0; round < 2; ++round) {
        c->ShowTab(1);
        EXPECT_FALSE(c->SetupPage()->Qelm().IsOpen());
        EXPECT_TRUE(c->TestPage()->Qelm().IsOpen());
        EXPECT_TRUE(c->TestPage()->widget()->isVisibleTo(c->widget()));
        EXPECT_FALSE(c->SetupPage()->widget()->isVisibleTo(c->widget()));
        std::uint8_t header[12];
        // A filler other than zero tells a buffer that was cleared from one that was never
        // written.
        std::memset(header, 0xAA, 12);
        c->SetupPage()->GetLastEcho(header);
        EXPECT_EQ(header[0], 0);  // a closed page answers zeros
        c->ShowTab(0);
        EXPECT_TRUE(c->SetupPage()->Qelm().IsOpen());
        EXPECT_FALSE(c->TestPage()->Qelm().IsOpen());
    }
    // The container itself leaves the buffer as it is.
    std::uint8_t header[12];
    std::memset(header, 0xAA, 12);
    c->GetLastEcho(header);
    EXPECT_EQ(header[0], 0xAA);
    // Closing the container must also release the port, whichever page held it.
    c->SendMessage(brelo::WM_CLOSE);
    EXPECT_TRUE(PortFree(*hopper));
}

TEST_F(PendorWindow, EncoderFirstAndAMultiInputHopperSharingItsLink) {
    auto encoder = Module(3, 0, 2);
    auto multi = Module(2, 0, 3);
    CPendorDlg dlg;
    ASSERT_TRUE(dlg.Create());
    ASSERT_EQ(dlg.Tabs()->GetItemCount(), 2);
    EXPECT_EQ(dlg.Tabs()->GetItemText(0), QStringLiteral("[COM2] Encoder [0]"));
    // The encoder gets a tab but no container, so code that reads the item data must allow for
    // null.
    EXPECT_EQ(dlg.Tabs()->GetItemData(0), nullptr);
    EXPECT_EQ(dlg.Tabs()->GetItemText(1), QStringLiteral("[COM3] Multi Dispenser [0]"));
    auto* m = static_cast<CMultiDispenser*>(dlg.Tabs()->GetItemData(1));
    EXPECT_FALSE(m->widget()->isVisibleTo(dlg.widget()));  // nothing shown until another tab is picked
    EXPECT_TRUE(m->Qelm().IsOpen());
    // Unlike the two-page containers, all three pages use the container's link, so they count as
    // open at the same time, shown or not.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(m->Page(i)->SharesLink());
        EXPECT_TRUE(m->Page(i)->Qelm().IsOpen());
    }
    CEchoPacket echo;
    // Page 1 is not the one picked, yet it gets an answer through the shared link.
    EXPECT_EQ(m->Page(1)->Qelm().GetEcho(echo), QLM_OK);
    m->ShowTab(2);
    EXPECT_TRUE(m->Page(2)->widget()->isVisibleTo(m->widget()));
    EXPECT_TRUE(m->Qelm().IsOpen());  // tab changes keep the link
    // A tab without a container hides every container and keeps the current one.
    dlg.SelectTab(1);
    dlg.SelectTab(0);
    EXPECT_EQ(dlg.CurrentContainer(), m);
    EXPECT_FALSE(m->widget()->isVisibleTo(dlg.widget()));
}

// Every control of every page lies inside its container, and the caption of
// every button, radio button and check box fits its control.
TEST_F(PendorWindow, PagesFitTheWindow) {
    struct Case {
        const char* name;
        std::uint8_t type;
        int com;
    };
    const Case cases[] = {{"hopper", 1, 4}, {"laminator", 5, 6}, {"flipper", 6, 7},
                          {"stacker", 7, 8}, {"multi-input hopper", 2, 5}};
    // Set by the first case, so the type 1 row must stay at the top of the table. With the value
    // still 0, the comparisons for types 2 and 6 would pass at any width.
    int standardWidth = 0;
    for (const Case& c : cases) {
        auto module = Module(c.type, 0, c.com);
        CPendorDlg dlg;
        ASSERT_TRUE(dlg.Create()) << c.name;
        // Fatal, because front() on an empty list below would be undefined.
        ASSERT_EQ(dlg.ContainerList().size(), 1u) << c.name;
        CContainerBase* box = dlg.ContainerList().front().get();
        if (c.type == 1) standardWidth = dlg.widget()->width();
        else if (c.type == 2 || c.type == 6) { EXPECT_GT(dlg.widget()->width(), standardWidth) << c.name; }
        EXPECT_TRUE(dlg.widget()->rect().contains(box->widget()->geometry())) << c.name;
        for (int i = 0; i < box->PageCount(); ++i) {
            QWidget* page = box->Page(i)->widget();
            // Direct children only: the inner parts of compound controls are not controls of the
            // page.
            for (QWidget* w : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                // isHidden() is true for a control hidden on its own account. isVisible() would be
                // false for all controls of a page that isn't shown, and those pages would go
                // unchecked.
                if (w->isHidden()) continue;
                // Control positions are relative to the page, so they are mapped to the container
                // before the comparison.
                const QRect r(w->mapTo(box->widget(), QPoint(0, 0)), w->size());
                EXPECT_TRUE(box->widget()->rect().contains(r)) << c.name << " page " << i << " " << w->objectName().toStdString();
                auto* b = qobject_cast<QAbstractButton*>(w);
                if (!b || b->text().isEmpty()) continue;
                // A caption may have several lines, and the widest one decides.
                int widest = 0;
                for (const QString& line : b->text().split(QLatin1Char('\n')))
                    widest = std::max(widest, b->fontMetrics().horizontalAdvance(line));
                // A push button loses 4 pixels to its frame; the others lose the indicator and 8
                // more. At 100 pixels wide that leaves 96 for a push button and, with a 16-pixel
                // indicator, 76 for a check box.
                const int room = b->width() - (b->inherits("QPushButton") ? 4 : b->iconSize().width() + 8);
                EXPECT_LE(widest, room) << c.name << " page " << i << ": " << b->text().toStdString();
            }
        }
    }
}

TEST_F(PendorWindow, PacketLogTextAndTitle) {
    // The text takes the frame's length from bytes 8 and 9, high byte first, plus the 12-byte
    // header. At 70 bytes it passes the limit of 64, so 64 pairs of digits with a space each are
    // followed by dots: 64 * 3 + 4 = 196 characters.
    std::vector<std::uint8_t> frame(70, 0xAB);
    frame[8] = 0;
    frame[9] = 58;  // 12 + 58 = 70 bytes
    std::u16string expect;
    for (int i = 0; i < 64; ++i) {
        const std::uint8_t b = frame[static_cast<std::size_t>(i)];
        const char hex[] = "0123456789ABCDEF";
        expect += char16_t(hex[b >> 4]);
        expect += char16_t(hex[b & 15]);
        expect += u' ';
    }
    EXPECT_EQ(PacketLogText(frame.data()), expect + u"... ");
    frame[9] = 0;
    EXPECT_EQ(PacketLogText(frame.data()).size(), 36u);  // 12 pairs, no dots

    // The commas and spaces of the version become single dots. An empty build name still leaves
    // its brackets.
    EXPECT_EQ(TitleWithVersion(QStringLiteral("BRELOP Test"), u"1, 0, 3, 5", u"Beta"),
              QStringLiteral("BRELOP Test v1.0.3.5 (Beta)"));
    EXPECT_EQ(TitleWithVersion(QStringLiteral("BRELOP Test"), u"7", u""), QStringLiteral("BRELOP Test v7 ()"));
    // The folder ends in a slash, so a file name can be appended directly.
    EXPECT_EQ(GetModuleFolder().back(), '/');

    // The program's own version block gives its title.
    brelo::VersionInfo info(brelo::testing::BinDir() + "/Pendor");
    // Needs the built program in the binary folder; without it the test stops here.
    ASSERT_TRUE(info.Read());
    EXPECT_EQ(TitleWithVersion(QStringLiteral("BRELOP Test"), brelo::U16FromFixed(info.Info().FileVersion, 256),
                               brelo::U16FromFixed(info.Info().SpecialBuild, 256)),
              QStringLiteral("BRELOP Test v1.0.0.1 (Release)"));
}

TEST_F(PendorWindow, StatusWindowDecodeTable) {
    std::atomic<int> closing{0};
    CDlgStatus status(nullptr, &closing);
    ASSERT_TRUE(status.Create());
    status.widget()->hide();
    EXPECT_EQ(status.FlagsText(), QStringLiteral("00"));
    struct Case {
        const char* name;
        std::uint8_t flags, mode, command, param;
        const char* edit;
        QStringList lines;
        const char* modeText;
    };
    // The order of the rows matters, because one window shows them all. The last two expect 2F and
    // "Unknown (02)", left over from the row before. Flags are listed from the lowest bit up, high
    // half first: A6 gives 0x20 Reply, 0x80 Request, a divider, then 0x02 Running and 0x04 Card is
    // in. Without a high bit there is no divider.
    const Case cases[] = {
        {"A6", 0xA6, 0, 1, 0, "A6", {"Reply", "Request", "----------------", "Running", "Card is in"}, "Application"},
        {"initialising only", 0x08, 1, 1, 0, "08", {"Initializing"}, "Boot Loader"},
        {"high bits only", 0xF0, 0, 1, 0, "F0", {"Rejected", "Reply", "Broadcast", "Request", "----------------"},
         "Application"},
        {"all low bits", 0x2F, 2, 1, 0, "2F", {"Reply", "----------------", "ERROR", "Running", "Card is in", "Initializing"},
         "Unknown (02)"},
        {"not an echo: the edit keeps its text", 0x00, 0, 0, 0, "2F", {"*** Not Connected ***"}, "Unknown (02)"},
        {"echo with a parameter", 0x20, 0, 1, 4, "2F", {"*** Not Connected ***"}, "Unknown (02)"},
    };
    for (const auto& c : cases) {
        // Flags sit in byte 3, the mode in byte 5, the command in 6 and the parameter in 7. Only
        // command 1 with parameter 0 counts as an echo here; the rest show as not connected.
        std::uint8_t h[12] = {0x53, 1, 0x10, c.flags, 0, c.mode, c.command, c.param, 0, 0, 0, 0};
        status.ShowHeader(h);
        EXPECT_EQ(status.FlagsText(), QString::fromLatin1(c.edit)) << c.name;
        EXPECT_EQ(status.FlagLines(), c.lines) << c.name;
        EXPECT_EQ(status.ModeText(), QString::fromLatin1(c.modeText)) << c.name;
    }
    status.ShowHeader(nullptr);  // nothing changes
    EXPECT_EQ(status.FlagLines(), QStringList{"*** Not Connected ***"});
}

TEST_F(PendorWindow, StatusRefreshAsksTheMainWindowAndStopsCleanly) {
    // Declared before status, which keeps its address, so that it outlives the window.
    std::atomic<int> closing{0};
    std::atomic<int> asked{0};
    brelo::HWND main = brelo::RegisterWindow([&](brelo::HWND, brelo::UINT msg, brelo::WPARAM, brelo::LPARAM) {
        // Counts the requests only; nothing is sent back to the status window.
        if (msg == brelo::WM_APP) ++asked;
        return brelo::LRESULT{0};
    });
    CDlgStatus status(nullptr, &closing);
    ASSERT_TRUE(status.Create());
    ASSERT_TRUE(status.StartRefresh(main));
    EXPECT_FALSE(status.StartRefresh(main));  // one at a time
    brelo::PumpMessagesUntil([&] { return asked.load() >= 3; }, 5000);
    EXPECT_GE(asked.load(), 3);
    closing = 1;  // no more requests once the window closes
    brelo::PumpMessages();
    // The messages already queued are handled first, so they don't count as new ones.
    const int before = asked.load();
    // The condition is never met, so this simply pumps for the full 60. One more request is
    // allowed, as the worker may have been past its check when closing was set.
    brelo::PumpMessagesUntil([] { return false; }, 60);
    EXPECT_LE(asked.load(), before + 1);
    // Stopped before the window is unregistered, so that no request goes to a handle that is gone.
    status.StopRefresh();
    EXPECT_FALSE(status.Refreshing());
    brelo::UnregisterWindow(main);
}

TEST_F(PendorWindow, TestButtonColours) {
    QWidget parent;
    parent.setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    // Wide letters with thick strokes give pixels in the pure text colour; smoothed edges would be
    // blends that fail the exact comparison.
    CTestButton button(QStringLiteral("WWWWWWWW"), &parent);
    button.resize(120, 24);
    struct Case {
        bool active;
        QColor fill, text;
    };
    for (const Case& c : {Case{true, CTestButton::kActiveFill, CTestButton::kActiveText},
                          Case{false, CTestButton::kIdleFill, CTestButton::kIdleText}}) {
        button.SetActive(c.active);
        EXPECT_EQ(button.IsActive(), c.active);
        const QImage img = button.grab().toImage();
        // Near the right edge at half height, clear of the caption and the frame, so this pixel
        // shows the fill alone.
        EXPECT_EQ(QColor(img.pixel(img.width() - 8, img.height() / 2)), c.fill);
        EXPECT_NE(QColor(img.pixel(img.width() - 8, 0)), c.fill);  // the top row stays out of the fill
        EXPECT_EQ(QColor(img.pixel(1, 1)), CTestButton::kFrame);
        // Some pixel of the text has the text colour.
        bool found = false;
        // Searches the left half inside the frame and stops at the first match, since the exact
        // glyph positions depend on the font.
        for (int x = 4; x < img.width() / 2 && !found; ++x)
            for (int y = 2; y < img.height() - 2 && !found; ++y) found = QColor(img.pixel(x, y)) == c.text;
        EXPECT_TRUE(found);
    }
}

}  // namespace
}  // namespace pendor
