/*
 * Checks the test and diagnostic pages of a multi-input hopper against a simulated module on COM4.
 * The fixture starts the simulator, opens one link into a shared port slot and attaches pages to
 * that slot, so they send over a port they did not open themselves. A test then calls the page's
 * button handlers and compares the controls on the page and the request frames in the simulator's
 * log with what it expects. Work done by timers or workers needs the event loop pumped until it
 * ends. The DiagLayout tests use no module and check sizing and decoding helpers alone.
 */
#include <QApplication>
#include <QComboBox>
#include <QImage>

#include "ModulePages.h"
#include "PageFixture.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TextFit.h"

namespace pendor {
namespace {

using brelo::testing::ScriptedDialogs;
using test::PageTest;
using test::SimModule;

// Eject requests in the log: (parameter, payload bytes).
std::vector<std::pair<int, std::vector<std::uint8_t>>> Ejects(const SimModule& m) {
    // Byte 6 of a frame holds the command and byte 7 its parameter; the payload starts after the
    // 12-byte header. The size test must come before the indexing, and it also keeps begin() + 12
    // within the frame when there is no payload.
    std::vector<std::pair<int, std::vector<std::uint8_t>>> out;
    for (const auto& e : m.Log())
        if (e.fromHost && e.check == 0 && e.bytes.size() >= 12 && e.bytes[6] == 0x31)
            out.emplace_back(e.bytes[7], std::vector<std::uint8_t>(e.bytes.begin() + 12, e.bytes.end() - 0));
    return out;
}

std::vector<int> HopperStatusRequests(const SimModule& m) {
    // Parameter 0 asks for the controller's own status, 1 and up for that hopper's, so the result
    // shows both who was asked and in which order.
    std::vector<int> out;
    for (const auto& e : m.Log())
        if (e.fromHost && e.check == 0 && e.bytes.size() >= 12 && e.bytes[6] == 0x02) out.push_back(e.bytes[7]);
    return out;
}

class MultiPages : public PageTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it shortens the sleeps used from here on. Note the
        // two orders: Module() takes type, index, port, while ModuleEntry takes port, type, index.
        PageTest::SetUp();
        module_ = Module(2, 0, 4);
        ASSERT_EQ(link_.Open(ModuleEntry{4, 2, 0}, shared_), QLM_OK);
    }
    void TearDown() override {
        // Reverse order of SetUp: the link closes while the simulator still runs. A page is a
        // local of its test, so it is gone before this point.
        link_.Close(shared_);
        module_.reset();
        PageTest::TearDown();
    }
    template <typename Page>
    std::unique_ptr<Page> OpenPage() {
        auto p = std::make_unique<Page>(nullptr);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that returns one.
        EXPECT_TRUE(p->Create());
        EXPECT_EQ(p->Attach(ModuleEntry{4, 2, 0}, &shared_), 1);
        return p;
    }
    template <typename F>
    static bool PumpUntil(F done, int ms = 5000) {
        // The limit counts rounds, not real time: 5000 gives 500 rounds of Sleep(10), which the
        // fixture scales down. Events are processed in each round because timers and finished
        // workers report through the event loop. The last call of done() catches a condition met
        // in the final round.
        for (int i = 0; i < ms / 10 && !done(); ++i) {
            QApplication::processEvents();
            brelo::Sleep(10);
        }
        return done();
    }

    std::unique_ptr<SimModule> module_;
    // Filled by link_.Open and handed to the pages by address, so it must outlive every page
    // attached to it.
    ModulePortSlot shared_;
    CQelm link_;
};

TEST_F(MultiPages, EncodingPositionCommands) {
    auto page = OpenPage<CDlgMulti_Dispenser_Test>();
    page->Item<QComboBox>(725)->setCurrentIndex(2);  // hopper "3"
    EXPECT_EQ(page->GetDlgItemText(724), QStringLiteral("150"));
    // Hopper 3 gives the parameter 0x39, and the 150 in box 724 travels as a big-endian word:
    // 0x00000096.
    page->OnBnClickedGetCard();
    page->SetDlgItemText(724, QStringLiteral("7"));
    // The eject command takes its position from box 724 and not from the hopper list: 7 becomes
    // the high digit of 0x71, although hopper 3 is still selected, and the payload is zero.
    page->OnBnClickedEjectCard();
    const auto e = Ejects(*module_);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].first, 0x39);
    EXPECT_EQ(e[0].second, (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0x96}));
    EXPECT_EQ(e[1].first, 0x71);
    EXPECT_EQ(e[1].second, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    module_->SetSilent(true);
    ScriptedDialogs d;
    // The failure opens a message box, so its answer has to be scripted before the call.
    d.AnswerMessageBox(brelo::IDOK, u"Failed. (8000");
    page->OnBnClickedEjectCard();
}

TEST_F(MultiPages, HopperAndControllerStatusReadTheWordsInTheirOrders) {
    auto page = OpenPage<CDlgMulti_Dispenser_Test>();
    // The same bytes serve both requests. The hopper list takes the 1 as the lowest bit and shows
    // Status-01; for the controller the first word is the upper half, so labels 32 and 33 light up
    // and label 1 does not.
    const std::vector<std::uint8_t> payload = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    module_->SetHopperStatus(2, payload);
    module_->SetStatus(payload);
    page->OnBnClickedHopperStatus(2);
    EXPECT_EQ(page->HopperList(2), QStringList{QStringLiteral("Status-01")});
    EXPECT_EQ(page->GetDlgItemText(266), QStringLiteral("00000001 00000000"));
    page->OnGetStatus();
    EXPECT_TRUE(page->LabelShown(33));
    EXPECT_TRUE(page->LabelShown(32));
    EXPECT_FALSE(page->LabelShown(1));
    EXPECT_EQ(HopperStatusRequests(*module_), (std::vector<int>{2, 0}));
}

TEST_F(MultiPages, TimersStopOnATabChangeAndTheTickedOnesComeBack) {
    auto page = OpenPage<CDlgMulti_Dispenser_Test>();
    // The position in this array is the timer number. Box 196 is hopper 1, so hopper 4 is box 199
    // and timer 5, the one expected to stay off below.
    const int boxes[] = {188, 193, 196, 197, 198, 199, 200, 201};
    for (int id : boxes) {
        if (id == 199) continue;  // hopper 4 stays off
        page->CheckDlgButton(id, brelo::BST_CHECKED);
        // Setting the tick does not act as a click, so the click message is sent by hand to start
        // the timer.
        page->SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(static_cast<std::uint16_t>(id), brelo::BN_CLICKED));
    }
    for (int i = 0; i < 8; ++i) EXPECT_EQ(page->TimerRunning(i), i != 5) << i;
    page->StopRealTime();
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(page->TimerRunning(i)) << i;
    EXPECT_EQ(page->IsDlgButtonChecked(188), brelo::BST_CHECKED);  // the boxes keep their ticks
    page->ResumeRealTime();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(page->TimerRunning(i), i != 5) << i;
    // Running flags alone don't prove that a resumed timer works. Two requests for hopper 6, the
    // last box, show that it fires repeatedly.
    ASSERT_TRUE(PumpUntil([&] {
        const auto r = HopperStatusRequests(*module_);
        return std::count(r.begin(), r.end(), 6) >= 2;
    }));
    page->StopRealTime();
}

TEST_F(MultiPages, AutoCardOutOnTheSharedLinkHasNoPausesByDefault) {
    auto page = OpenPage<CDlgMulti_Dispenser_Test>();
    // Box 728 holds the pause, 726 the number of cards wanted and 727 the number done.
    EXPECT_EQ(page->GetDlgItemText(728), QStringLiteral("0"));
    page->SetDlgItemText(726, QStringLiteral("5"));
    page->OnBnClickedAutoCardOut();
    ASSERT_TRUE(PumpUntil([&] { return !page->AutoCardOutRunning(); }));
    EXPECT_EQ(module_->RequestCount(0x31), 5);
    EXPECT_EQ(page->GetDlgItemText(727), QStringLiteral("5"));
    // The run borrowed the link, so the slot must still be filled after it ends.
    EXPECT_NE(shared_, nullptr);
}

TEST(DiagLayout, ColumnsAndDispenseParameters) {
    // The controller needs a column too, so six hoppers make seven: 1000 / 7 = 142. For 2000 the
    // result would be 285, which the upper limit cuts to 240.
    EXPECT_EQ(CDlgMulti_Dispenser_Diag::ColumnWidthFor(1000, 6), 142);
    EXPECT_EQ(CDlgMulti_Dispenser_Diag::ColumnWidthFor(2000, 6), 240);
    // The parameter is 0x01 plus the hopper in the high digit; the last flag adds 0x08 and the
    // middle one 0xC0. So hopper 3 with both gives 0x01 + 0x30 + 0x08 + 0xC0 = 0xF9.
    EXPECT_EQ(CDlgMulti_Dispenser_Diag::DispenseParameter(0, false, false), 0x01);
    EXPECT_EQ(CDlgMulti_Dispenser_Diag::DispenseParameter(3, false, true), 0x39);
    EXPECT_EQ(CDlgMulti_Dispenser_Diag::DispenseParameter(3, true, true), 0xF9);
}

// A drop-down list narrower than its entries grows to the right until each
// one shows whole; one wide enough keeps its place and size.
TEST(DiagLayout, DropDownListsWidenToTheirEntries) {
    for (const int width : {20, 40, 200}) {
        QWidget window;
        window.resize(400, 100);
        auto* list = new QComboBox(&window);
        list->addItems({QStringLiteral("1"), QStringLiteral("Auto"), QStringLiteral("2")});
        list->setGeometry(10, 10, width, list->sizeHint().height());
        window.show();
        WidenToEntries(list);
        EXPECT_EQ(list->pos(), QPoint(10, 10));
        EXPECT_GE(list->width(), width);
        if (width == 200) {
            EXPECT_EQ(list->width(), 200);
        }
        for (int i = 0; i < list->count(); ++i) {
            list->setCurrentIndex(i);
            // Each entry is made current in turn, since the closed list draws only that one. The
            // front() in the message is evaluated only on failure, when there is an entry to name.
            const auto cut = brelo::testing::ClippedTexts(&window);
            EXPECT_TRUE(cut.empty()) << width << ": " << cut.front();
        }
    }
}

TEST(DiagLayout, ControllerLinesAreFilteredForTheLaidOutHoppers) {
    // Hoppers 1-3 connected; hopper 4 running, shifter at D, D-0 card; hopper 4 empty.
    const std::uint32_t a = (0x7u << 4) | (1u << 13) | (1u << 23) | (1u << 30) | (1u << 16);
    const std::uint32_t b = (1u << 13) | (1u << 2) | (1u << 10);
    // Bits without a name are numbered from one, with b following a: bit 16 of a is the 17th, bit
    // 2 of b is 32 + 2 + 1 = the 35th. With three hoppers laid out, the lines about hopper 4 drop
    // out; with four they return.
    const QStringList lines = CDlgMulti_Dispenser_Diag::ControllerLines(a, b, 3);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("hopper 1 connected"), QStringLiteral("hopper 2 connected"),
                                  QStringLiteral("hopper 3 connected"), QStringLiteral("(17th bit)"),
                                  QStringLiteral("(35th bit)"), QStringLiteral("hopper 1 empty")}));
    EXPECT_TRUE(CDlgMulti_Dispenser_Diag::ControllerLines(a, b, 4).contains(QStringLiteral("hopper 4 empty")));
    EXPECT_EQ(CDlgMulti_Dispenser_Diag::HopperLines((1u << 26) | (1u << 3), 1u << 16),
              (QStringList{QStringLiteral("(4th bit)"), QStringLiteral("empty"), QStringLiteral("init. error")}));
}

TEST_F(MultiPages, RefreshAsksTheCountedHoppersAndLaysOutColumns) {
    auto page = OpenPage<CDlgMulti_Dispenser_Diag>();
    // The layout is computed from the page width during Refresh, so the size has to be fixed
    // first.
    page->widget()->setFixedSize(1000, 500);
    // Connected bits of hoppers 1 and 3: a count of two.
    module_->SetStatus({0x00, 0x00, 0x00, 0x50, 0, 0, 0, 0, 0, 0});
    module_->SetHopperStatus(1, {0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // bits 28 and 26
    // Drops what attaching may have logged, so that the list below holds the requests of this
    // Refresh alone.
    module_->ClearLog();
    page->Refresh();
    // The controller is asked first because its reply gives the count. The count decides, not
    // which bits are set: hoppers 1 and 2 are asked here. Column 736 is the controller's, 737
    // hopper 1's, and so on.
    EXPECT_EQ(HopperStatusRequests(*module_), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(page->LaidOutCount(), 2);
    EXPECT_TRUE(page->GetDlgItem(738)->isVisibleTo(page->widget()));
    EXPECT_FALSE(page->GetDlgItem(739)->isVisibleTo(page->widget()));
    EXPECT_EQ(page->GetDlgItem(737)->width(), 240);
    EXPECT_EQ(page->Word(1, 0), 0x14000000u);
    auto* list = page->Item<QComboBox>(746);
    // "Auto" and one entry per counted hopper, so an index in this list equals the hopper number.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), QStringLiteral("Auto"));

    // Six hoppers on 1000 pixels: a seventh of the page at most (142), less
    // the gaps and margins, so that the last column ends inside the page.
    module_->SetStatus({0x00, 0x00, 0x03, 0xF0, 0, 0, 0, 0, 0, 0});
    page->Refresh();
    EXPECT_EQ(page->LaidOutCount(), 6);
    const int left = page->GetDlgItem(736)->x();
    EXPECT_EQ(page->GetDlgItem(742)->width(), std::min(142, (1000 - 2 * left - 24) / 7));
    EXPECT_LE(page->GetDlgItem(742)->geometry().right(), 1000 - left);

    // The lamps by pixel: hopper 1's whole bin is lit ("empty").
    page->Refresh();
    const QImage img = page->widget()->grab().toImage();
    const QRect panel = page->PanelArea(1);
    // The panel below its first 204 pixels is split into three, and the sample is the middle of
    // the second part. With a panel from 0 to 504, third is 100 and the sample lies at 204 + 100 +
    // 50 = 354.
    const int third = (panel.bottom() - (panel.top() + 200 + 4)) / 3;
    const QPoint binCentre(panel.center().x() + 6, panel.top() + 200 + 4 + third + third / 2);
    EXPECT_EQ(img.pixelColor(binCentre), QColor(62, 246, 70));
    // Hopper 2 reported no such bit, so the same height in its panel must show the unlit colour.
    const QPoint otherBin(page->PanelArea(2).center().x() + 6, binCentre.y());
    EXPECT_EQ(img.pixelColor(otherBin), QColor(62, 113, 64));

    // Three hoppers on a page a little narrower than four full columns.
    page->widget()->setFixedSize(975, 500);
    module_->SetStatus({0x00, 0x00, 0x00, 0x70, 0, 0, 0, 0, 0, 0});
    page->Refresh();
    ASSERT_EQ(page->LaidOutCount(), 3);
    // Four columns of 240 take 960 pixels and leave 15 for margins and gaps, so the columns must
    // shrink a little, but stay above 200.
    EXPECT_LE(page->GetDlgItem(739)->geometry().right(), 975 - left);
    EXPECT_GT(page->GetDlgItem(739)->width(), 200);
    module_->SetStatus({0x00, 0x00, 0x03, 0xF0, 0, 0, 0, 0, 0, 0});
    page->Refresh();

    // A silent controller changes nothing.
    module_->SetSilent(true);
    page->Refresh();
    EXPECT_EQ(page->LaidOutCount(), 6);
}

TEST_F(MultiPages, DispenseRunsOneWorkerAtATime) {
    auto page = OpenPage<CDlgMulti_Dispenser_Diag>();
    module_->SetStatus({0x00, 0x00, 0x00, 0x70, 0, 0, 0, 0, 0, 0});
    page->Refresh();
    page->Item<QComboBox>(746)->setCurrentIndex(3);
    page->CheckDlgButton(748, brelo::BST_CHECKED);
    page->OnDispense();
    EXPECT_FALSE(page->GetDlgItem(745)->isEnabled());
    page->OnDispense();  // refused while the first runs
    ASSERT_TRUE(PumpUntil([&] { return !page->DispenseRunning(); }));
    EXPECT_TRUE(page->GetDlgItem(745)->isEnabled());
    page->CheckDlgButton(747, brelo::BST_CHECKED);
    page->OnDispense();
    // Detach waits for the worker instead of dropping its job: the second request is in the log
    // afterwards.
    page->Detach();  // joined before the link can close
    EXPECT_FALSE(page->DispenseRunning());
    const auto e = Ejects(*module_);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].first, 0x39);
    EXPECT_EQ(e[1].first, 0xF9);
}

}  // namespace
}  // namespace pendor
