/*
 * Drives the firmware download dialog and the hopper test pages against simulated modules, and
 * checks the marker and inset helpers by themselves. The simulated module records requests, resets
 * and memory writes, so a test can compare what the page shows with what was really sent. Message
 * boxes and file dialogs are answered by a script that has to be filled before the action that
 * opens them. Automatic card-outs run on a worker while the test serves the page's messages, since
 * the worker needs them to make progress.
 */
#include <QApplication>
#include <QImage>
#include <QProgressBar>
#include <QPushButton>
#include <fstream>

#include "DlgFirmDown.h"
#include "ModulePages.h"
#include "PageFixture.h"
#include "testing/ScriptedDialogs.h"

namespace pendor {
namespace {

using brelo::testing::ScriptedDialogs;
using test::PageTest;
using test::SimModule;

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The marker may stand anywhere in the file and in any letter case, but the file must be longer
// than the marker. "Brelo P Flipper ver" has 19 characters and is refused, while one more
// character makes it pass. Types 1 and 7 share a marker, and the flag makes type 2 ask for the
// same one.
TEST(FirmwareMarker, Table) {
    const std::string hopper = "Brelo P Hopper/Stacker ver";
    struct Case {
        int type, hopperFlag;
        std::string content;
        bool accepted;
    } cases[] = {
        {1, 0, "xx" + hopper + " 1.0", true},
        {7, 0, "xx" + hopper, true},
        {6, 0, "..brelo p flipper ver 2", true},  // letter case does not matter
        {6, 0, "Brelo P Flipper ver", false},     // exactly the marker: too short
        {6, 0, "Brelo P Flipper ver!", true},
        {6, 0, "Brelo P Flipper", false},
        {5, 0, "Brelo P Laminator ver 1", true},
        {5, 0, "Brelo P Flipper ver 1", false},
        {2, 0, "anything at all", true},          // the controller needs no marker
        {2, 1, "anything at all", false},
        {2, 1, hopper + " 3", true},
        {3, 0, hopper + " 3", false},
        {3, 0, "Erorr wrong file!", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDlgFirmDown::Accepts(Bytes(c.content), CDlgFirmDown::MarkerFor(c.type, c.hopperFlag)), c.accepted)
            << c.type << " " << c.content;
    }
}

class Firmware : public PageTest {
protected:
    // Fills the image with a repeating pattern, so that lost or shifted bytes show in a
    // comparison: byte 0 is 3, byte 1 is 10, byte 37 is 262 & 255 = 6. The marker replaces as many
    // bytes as it has, from offset 100 on, so the size stays as asked.
    std::string Image(const std::string& name, int size, const std::string& marker) {
        std::string data(static_cast<std::size_t>(size), '\0');
        for (int i = 0; i < size; ++i) data[static_cast<std::size_t>(i)] = static_cast<char>((i * 7 + 3) & 0xFF);
        data.replace(100, marker.size(), marker);
        WriteProgramFile(name, data);
        return FilePath(name);
    }
    // Binary mode keeps the bytes as they are on platforms that translate line ends.
    static std::vector<std::uint8_t> Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(Firmware, AnImageGoesInBlocksBetweenTheModeSwitches) {
    struct Case {
        int type, hopperFlag;
        // The reset values expected in order: the first before the blocks, the second after them.
        std::vector<std::uint8_t> resets;
    } cases[] = {{1, 0, {1, 0}}, {2, 1, {5, 4}}};
    for (const Case& c : cases) {
        auto m = Module(static_cast<std::uint8_t>(c.type), 0, 4);
        m->SetReset(true, 200);
        const std::string path = Image("fw.bin", 5000, "Brelo P Hopper/Stacker ver");
        CDlgFirmDown dlg(nullptr);
        // Set before the download because the flag decides both the marker and the reset values
        // expected for type 2.
        dlg.m_nHopperFirmware = c.hopperFlag;
        ASSERT_EQ(dlg.Attach(ModuleEntry{4, c.type, 0}, nullptr), 1);
        ASSERT_TRUE(dlg.Create());
        // The blanks around the path must be trimmed, or the file would not open.
        dlg.SetDlgItemText(286, QString::fromStdString("  " + path + " "));
        ScriptedDialogs d;
        dlg.OnDownload();
        EXPECT_EQ(m->MemoryWrites(),
                  (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 2048}, {2048, 2048}, {4096, 904}}));
        // Compares the module's memory with the file itself; the list of writes above proves only
        // offsets and lengths, 2048 + 2048 + 904 = 5000.
        EXPECT_EQ(m->Image(), Read(path));
        EXPECT_EQ(m->ResetRequests(), c.resets);
        // The progress bar counts bytes, so it ends at the file's size.
        EXPECT_EQ(dlg.Item<QProgressBar>(379)->value(), 5000);
        EXPECT_EQ(dlg.Result(), brelo::IDOK);
        EXPECT_TRUE(PortFree(*m));  // its own link is closed
    }
}

TEST_F(Firmware, AFailingThirdBlockSaysSoAndStaysInTheBootLoader) {
    auto m = Module(6, 0, 4);
    m->SetReset(true, 200);
    // Two blocks are accepted, so the third fails at offset 2 * 2048 = 4096, the number in the
    // second message and in FailedOffset.
    m->SetMemoryWriteLimit(2);
    const std::string path = Image("fw.bin", 5000, "Brelo P Flipper ver");
    CDlgFirmDown dlg(nullptr);
    ASSERT_EQ(dlg.Attach(ModuleEntry{4, 6, 0}, nullptr), 1);
    ASSERT_TRUE(dlg.Create());
    dlg.SetDlgItemText(286, QString::fromStdString(path));
    ScriptedDialogs d;
    d.AnswerMessageBox(brelo::IDOK, u"write timeout error 10 sec");
    d.AnswerMessageBox(brelo::IDOK, u"failed at offset 4096 (code:8000000D)");
    dlg.OnDownload();
    EXPECT_EQ(dlg.BlocksWritten(), 2);
    EXPECT_EQ(dlg.FailedOffset(), 4096);
    // Only the first reset was sent; the one that ends a successful download must not follow a
    // failed one.
    EXPECT_EQ(m->ResetRequests(), std::vector<std::uint8_t>{1});
    // The dialog closes with IDOK even after a failure, so Result does not tell success;
    // BlocksWritten and FailedOffset do.
    EXPECT_EQ(dlg.Result(), brelo::IDOK);
    EXPECT_TRUE(PortFree(*m));
}

TEST_F(Firmware, AFileThatIsUnreadableOrLacksItsMarkerNeverTouchesTheModule) {
    auto m = Module(5, 0, 4);
    const std::string wrong = Image("wrong.bin", 3000, "Brelo P Flipper ver");
    CDlgFirmDown dlg(nullptr);
    ASSERT_EQ(dlg.Attach(ModuleEntry{4, 5, 0}, nullptr), 1);
    ASSERT_TRUE(dlg.Create());
    // Drops the requests made so far, so the empty log below speaks for the three download
    // attempts alone.
    m->ClearLog();
    ScriptedDialogs d;
    // The path field is still empty here, which gives a different message from a wrong or missing
    // file.
    d.AnswerMessageBox(brelo::IDOK, u"Please choose .bin file first...");
    dlg.OnDownload();
    d.AnswerMessageBox(brelo::IDOK, u"The file is not proper firmware...");
    dlg.SetDlgItemText(286, QString::fromStdString(wrong));  // typed by hand
    dlg.OnDownload();
    d.AnswerMessageBox(brelo::IDOK, u"File Open Failed");
    dlg.SetDlgItemText(286, QString::fromStdString(FilePath("missing.bin")));
    dlg.OnDownload();
    // The file is checked before anything is sent: not even a reset may reach the module.
    EXPECT_TRUE(m->Log().empty());
    // Browse rejects it too and empties the path.
    d.AnswerFileDialog({QString::fromStdString(wrong)});
    d.AnswerMessageBox(brelo::IDOK, u"The file is not proper firmware...");
    dlg.OnBrowse();
    EXPECT_EQ(dlg.GetDlgItemText(286), QString());
    // The marker in capitals must pass, as the comparison ignores letter case.
    const std::string good = Image("good.bin", 3000, "BRELO P LAMINATOR VER");
    d.AnswerFileDialog({QString::fromStdString(good)});
    dlg.OnBrowse();
    EXPECT_EQ(dlg.GetDlgItemText(286), QString::fromStdString(good));
}

// With a slot passed to Attach the dialog works on a link that its container opened. Cancel must
// still close that link and leave the container's slot null, so the container can't go on using a
// dead one.
TEST_F(Firmware, CancelInTheSharedModeClosesTheContainersLink) {
    auto m = Module(2, 0, 4);
    ModulePortSlot shared;
    CQelm link;
    ASSERT_EQ(link.Open(ModuleEntry{4, 2, 0}, shared), QLM_OK);
    CDlgFirmDown dlg(nullptr);
    ASSERT_EQ(dlg.Attach(ModuleEntry{4, 2, 0}, &shared), 1);
    EXPECT_EQ(dlg.Marker(), "Brelo P Multi Hopper ver");
    ASSERT_TRUE(dlg.Create());
    dlg.SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(brelo::IDCANCEL, brelo::BN_CLICKED));
    EXPECT_EQ(shared, nullptr);
    EXPECT_EQ(dlg.Result(), brelo::IDCANCEL);
}

TEST_F(Firmware, OpenFailureNamesTheStacker) {
    ScriptedDialogs d;
    // No module was started on port 9. Attach reports the failure itself and returns 0; the 3 in
    // the text is the entry's index, not its port.
    d.AnswerMessageBox(brelo::IDOK, u"[Stacker 3] Open Failed... (code:FFFFFFFE)");
    CDlgFirmDown dlg(nullptr);
    EXPECT_EQ(dlg.Attach(ModuleEntry{9, 6, 3}, nullptr), 0);
}

// ---- hopper test pages ------------------------------------------------------

class HopperTest : public PageTest {
protected:
    template <typename Page>
    std::unique_ptr<Page> OpenPage(int type) {
        // Creates the page before attaching it, so its controls exist by the time the module on
        // port 4 is opened.
        auto p = std::make_unique<Page>(nullptr);
        EXPECT_TRUE(p->Create());
        EXPECT_EQ(p->Attach(ModuleEntry{4, type, 0}, nullptr), 1);
        return p;
    }
    // Serves the page's messages until `done` holds or the time is up.
    template <typename F>
    static bool PumpUntil(F done, int ms = 20000) {
        // Polls in steps of 10 ms, so the default of 20000 gives up to 2000 rounds. done() is
        // asked once more at the end, so a condition met in the last round still counts.
        for (int i = 0; i < ms / 10 && !done(); ++i) {
            QApplication::processEvents();
            brelo::Sleep(10);
        }
        return done();
    }
};

TEST_F(HopperTest, StatusShowsLabelsIndicatorsAndDrawingFlags) {
    auto m = Module(1, 0, 4);
    auto page = OpenPage<CDlgDispenser_Test>(1);
    // Status word bits 1, 27, 29 (bytes 0-3 big-endian) and bit 0 of bytes 4-7.
    m->SetStatus({0x28, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0xAB, 0xCD});
    page->OnGetStatus();
    // The text covers the first 8 of the 10 bytes; AB and CD are left out.
    EXPECT_EQ(page->GetDlgItemText(261), QStringLiteral("28000002 00000001"));
    EXPECT_EQ(page->LastStatus(), 0x2800000200000001ull);
    // Bit k of the second word belongs to label k + 1, and bit k of the first to label k + 33. Bit
    // 0 of the second word thus shows label 1, and bits 1, 27 and 29 of the first show 34, 60 and
    // 62.
    for (int n = 1; n <= 64; ++n) {
        const bool expected = n == 1 || n == 32 || n == 34 || n == 60 || n == 62;  // 32 always
        EXPECT_EQ(page->LabelShown(n), expected) << n;
    }
    // Label 0 is outside the loop above and must stay hidden.
    EXPECT_FALSE(page->LabelShown(0));
    EXPECT_EQ(page->StatusName(32), QStringLiteral("Status-32"));
    EXPECT_TRUE(page->IndicatorLit(203));   // bit 1 "Card Out"
    EXPECT_TRUE(page->IndicatorLit(213));   // bit 27 "Cartridge Lock (S)"
    EXPECT_TRUE(page->IndicatorLit(217));   // bit 29
    EXPECT_FALSE(page->IndicatorLit(205));
    EXPECT_FALSE(page->DrawFlag(0));        // the lock lamp is dark while bit 27 is set
    EXPECT_TRUE(page->DrawFlag(6));

    // The lamps by pixel: the lock lamp dark now, bright once bit 27 clears.
    auto lockLamp = [&] {
        // Grabs the page anew on each call, so the color is that of the latest status. The sampled
        // point is the center of the left half of the box's inner area.
        const QImage img = page->widget()->grab().toImage();
        QWidget* etc = page->GetDlgItem(713);
        const QRect work = etc->geometry().adjusted(5, 35, -5, -15);
        const QRect left(work.left(), work.top(), work.width() / 2, work.height());
        return img.pixelColor(left.center());
    };
    EXPECT_EQ(lockLamp(), QColor(62, 113, 64));
    m->SetStatus({0x00, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0});
    page->OnGetStatus();
    EXPECT_EQ(lockLamp(), QColor(62, 246, 70));
    EXPECT_FALSE(page->IndicatorLit(213));
    EXPECT_TRUE(page->LabelShown(32));

    // A short reply: its hex text, missing bytes counting 0.
    m->SetStatus({0x80, 0x00, 0x00});
    page->OnGetStatus();
    EXPECT_EQ(page->GetDlgItemText(261), QStringLiteral("80"));
    // The missing bytes count 0, so the first word is 0x80000000 and only its bit 31 is set.
    EXPECT_TRUE(page->IndicatorLit(221));
    // A failed request leaves the display.
    m->SetSilent(true);
    page->OnGetStatus();
    EXPECT_TRUE(page->GetDlgItemText(261).startsWith(QStringLiteral("*** Error (")));
    // Only the text changes on a failed request; the indicator lit by the short reply before it
    // stays lit.
    EXPECT_TRUE(page->IndicatorLit(221));
}

// The input hopper's conveyor shows its card as a narrow black block with
// a small triangle at its top, left of the path's middle sensor.
TEST_F(HopperTest, TheConveyorCardIsANarrowBlock) {
    auto m = Module(1, 0, 4);
    auto page = OpenPage<CDlgDispenser_Test>(1);
    const QImage img = page->widget()->grab().toImage();
    const QRect group = page->GetDlgItem(716)->geometry();
    // Grows to the smallest rectangle around the pure black pixels in the group, so a stray black
    // pixel far from the card would widen it and fail the checks.
    QRect black;
    for (int y = group.top(); y <= group.bottom(); ++y)
        for (int x = group.left(); x <= group.right(); ++x)
            if (img.pixelColor(x, y) == QColor(Qt::black)) black |= QRect(x, y, 1, 1);
    // Without this an empty rectangle would pass the width check below.
    ASSERT_FALSE(black.isEmpty());
    EXPECT_LE(black.width() * 8, group.width()) << black.width() << " of " << group.width();
    EXPECT_LT(black.right(), group.left() + group.width() / 3);
}

TEST_F(HopperTest, EchoLabelsFollowTheFlags) {
    auto m = Module(7, 0, 4);
    auto page = OpenPage<CDlgStacker_Test>(7);
    m->SetCardIn(true);
    m->SetError(true);
    page->OnEcho();
    // Label 1 follows the error flag and label 3 the card. Label 6 belongs to the reply flag,
    // which the answer carries by itself.
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(page->EchoLabelShown(n), n == 1 || n == 3 || n == 6) << n;
}

TEST_F(HopperTest, CardInFailureShowsTheCodeWithoutPrefix) {
    auto m = Module(7, 0, 4);
    auto page = OpenPage<CDlgStacker_Test>(7);
    m->SetCommand(0x32, {0, brelo::sim::CommandResult::Ok, -1});
    {
        ScriptedDialogs d;
        // No answer is prepared for this call, as a successful command must not open a box.
        page->OnCardCommand();  // success shows nothing
    }
    m->SetSilent(true);
    ScriptedDialogs d;
    // Only the start of the code is given. It shows that this message has no 0x, unlike the one of
    // the automatic card-out.
    d.AnswerMessageBox(brelo::IDOK, u"Failed. (8000");
    page->OnCardCommand();
}

TEST_F(HopperTest, AutoCardOutRunsCountsAndReturnsToIdle) {
    auto m = Module(1, 0, 4);
    m->SetCardIn(true);
    auto page = OpenPage<CDlgDispenser_Test>(1);
    EXPECT_EQ(page->GetDlgItemText(733), QStringLiteral("0"));
    EXPECT_EQ(page->GetDlgItemText(734), QStringLiteral("1"));
    EXPECT_EQ(page->GetDlgItemText(735), QStringLiteral("30"));
    // Count 0: one card-out on this thread.
    page->SetDlgItemText(734, QStringLiteral("0"));
    // With count 0 the call does its work before it returns, so the results can be checked without
    // serving messages. It also puts the count field back to 1.
    page->OnBnClickedAutoCardOut();
    EXPECT_FALSE(page->AutoCardOutRunning());
    EXPECT_EQ(page->GetDlgItemText(734), QStringLiteral("1"));
    EXPECT_EQ(page->GetDlgItemText(733), QStringLiteral("1"));
    EXPECT_EQ(m->RequestCount(0x31), 1);

    // Count 3 with pauses of 1 s: three card-outs, then idle by itself.
    page->SetDlgItemText(734, QStringLiteral("3"));
    page->SetDlgItemText(735, QStringLiteral("1"));
    page->OnBnClickedAutoCardOut();
    EXPECT_TRUE(page->AutoCardOutRunning());
    EXPECT_EQ(page->GetDlgItemText(103), QStringLiteral("Stop Auto Card-Out Test"));
    EXPECT_FALSE(page->GetDlgItem(734)->isEnabled());
    ASSERT_TRUE(PumpUntil([&] { return !page->AutoCardOutRunning(); }));
    // One request from the single card-out before and three from this run.
    EXPECT_EQ(m->RequestCount(0x31), 4);
    // The counter starts again with each run: it shows 3, not 4.
    EXPECT_EQ(page->GetDlgItemText(733), QStringLiteral("3"));
    EXPECT_EQ(page->GetDlgItemText(103), QStringLiteral("Auto Card-Out Test"));
    EXPECT_TRUE(page->GetDlgItem(735)->isEnabled());
}

TEST_F(HopperTest, TheSecondOfFiveFails) {
    auto m = Module(1, 0, 4);
    m->SetCardIn(true);
    // The first card-out succeeds and leaves the module without a card, which is what makes the
    // second one fail.
    m->SetCommand(0x31, {0, brelo::sim::CommandResult::Ok, 0});  // the card is out afterwards
    auto page = OpenPage<CDlgDispenser_Test>(1);
    page->SetDlgItemText(734, QStringLiteral("5"));
    page->SetDlgItemText(735, QString());  // no pauses
    ScriptedDialogs d;
    d.AnswerMessageBox(brelo::IDOK, u"Failed. (0x80000403)");
    page->OnBnClickedAutoCardOut();
    ASSERT_TRUE(PumpUntil([&] { return !page->AutoCardOutRunning(); }));
    EXPECT_EQ(m->RequestCount(0x31), 1);  // the second never reached the module
    // The counter includes the failed attempt, so it reads 2 although one request was sent.
    EXPECT_EQ(page->GetDlgItemText(733), QStringLiteral("2"));
}

TEST_F(HopperTest, StopsMidRun) {
    auto m = Module(1, 0, 4);
    m->SetCardIn(true);
    auto page = OpenPage<CDlgDispenser_Test>(1);
    page->SetDlgItemText(734, QStringLiteral("5"));
    page->SetDlgItemText(735, QStringLiteral("30"));
    // The button: idle after at most 6 s while the worker ends its pause.
    page->OnBnClickedAutoCardOut();
    // Waits for the first card-out to be counted, so that the stop below falls into the 30 s
    // pause.
    ASSERT_TRUE(PumpUntil([&] { return page->GetDlgItemText(733) == QStringLiteral("1"); }));
    const std::uint64_t start = brelo::ScaledTickCount();
    page->OnBnClickedAutoCardOut();
    EXPECT_FALSE(page->AutoCardOutRunning());
    // The worker is still in its pause, so the button waits out its full 6 s before the page goes
    // idle. The time is measured on the scaled clock.
    EXPECT_GE(brelo::ScaledTickCount() - start, 6000u);
    EXPECT_EQ(page->GetDlgItemText(103), QStringLiteral("Auto Card-Out Test"));
    // A tab switch mid-run: the worker ends at once and the port is free.
    page->OnBnClickedAutoCardOut();
    // The total includes the one card-out of the first run, so 2 means that this run has sent its
    // first.
    ASSERT_TRUE(PumpUntil([&] { return m->RequestCount(0x31) >= 2; }));
    page->Detach();
    EXPECT_FALSE(page->AutoCardOutRunning());
    EXPECT_TRUE(PortFree(*m));
    // No further card-out may be sent after the detach.
    EXPECT_EQ(m->RequestCount(0x31), 2);
    // Destroying a page mid-run joins its worker too.
    page->Attach(ModuleEntry{4, 1, 0}, nullptr);
    page->OnBnClickedAutoCardOut();
    // The worker uses the page, so the destructor has to end it before the page is gone; the free
    // port below shows that the link was closed too.
    page.reset();
    EXPECT_TRUE(PortFree(*m));
}

TEST_F(HopperTest, RealTimeTimersAndTheirStop) {
    auto m = Module(1, 0, 4);
    auto page = OpenPage<CDlgDispenser_Test>(1);
    page->CheckDlgButton(192, brelo::BST_CHECKED);
    // CheckDlgButton only sets the box; the handler that reads it and starts the timer has to be
    // called by hand.
    page->OnRealTimeStatus();
    page->CheckDlgButton(187, brelo::BST_CHECKED);
    page->OnRealTimeEcho();
    ASSERT_TRUE(PumpUntil([&] { return m->RequestCount(0x02) >= 1 && m->RequestCount(0x01) >= 2; }));
    page->StopRealTime();
    EXPECT_EQ(page->IsDlgButtonChecked(192), brelo::BST_UNCHECKED);
    EXPECT_EQ(page->IsDlgButtonChecked(187), brelo::BST_UNCHECKED);
    const int echoes = m->RequestCount(0x01);
    // Serves messages for 50 rounds, so an echo timer still running would raise the count compared
    // below.
    for (int i = 0; i < 50; ++i) QApplication::processEvents(), brelo::Sleep(10);
    EXPECT_EQ(m->RequestCount(0x01), echoes);
}

TEST_F(HopperTest, ButtonFlags) {
    // Written before the page is opened, so the flags are there when it sets up its buttons. Of
    // the three keys only ECHO=1 leaves its button enabled; "yes" disables like 0.
    WriteProgramFile("Pendor.ini", "[STACKER_BUTTON]\nCARDIN=0\nECHO=1\nSTATUS=yes\n");
    auto m = Module(7, 0, 4);
    auto page = OpenPage<CDlgStacker_Test>(7);
    EXPECT_FALSE(page->GetDlgItem(142)->isEnabled());
    EXPECT_TRUE(page->GetDlgItem(154)->isEnabled());
    EXPECT_FALSE(page->GetDlgItem(166)->isEnabled());
    EXPECT_TRUE(page->GetDlgItem(191)->isEnabled());
}


// The test pages' pictures are drawn in rectangles cut from their boxes by
// fixed insets; a box smaller than the insets (the stacker's conveyer at a
// small dialog font) keeps its picture inside it, never a rectangle turned
// inside out that spills over the box's edges.
TEST(TestPagePictures, InsetsNeverLeaveTheBox) {
    struct Case {
        QRect box;
        int l, t, r, b;
        QRect want;  // empty: only inside the box and not empty
    } cases[] = {
        {QRect(0, 0, 400, 200), 30, 15, 30, 15, QRect(30, 15, 340, 170)},  // insets that fit stay as they are
        {QRect(0, 0, 264, 90), 123, 23, 123, 23, QRect(123, 23, 18, 44)},  // however little they leave
        {QRect(10, 10, 300, 100), 180, 25, 180, 25, QRect()},              // wider than the box
        {QRect(0, 0, 200, 60), 140, 42, 140, 42, QRect()},                 // wider and taller
        {QRect(0, 0, 4, 4), 10, 10, 10, 10, QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.width() << "x" << c.box.height() << " insets " << c.l);
        const QRect r = InsetWithin(c.box, c.l, c.t, c.r, c.b);
        EXPECT_FALSE(r.isEmpty());
        EXPECT_TRUE(c.box.contains(r));
        // A default QRect is null and marks the cases without an exact expected result.
        if (!c.want.isNull()) { EXPECT_EQ(r, c.want); }
        // Even insets stay even.
        EXPECT_NEAR(r.left() - c.box.left(), c.box.right() - r.right(), 1);
    }
}

}  // namespace
}  // namespace pendor
