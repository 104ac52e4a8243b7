/*
 * Runs the design view's print job against printers declared in an ini file and checks the panel
 * images, the job log and the driver settings that come out. The fixture gives a test its own root
 * folder, document and queue list. Bind points the shared printer state and a new view at one
 * queue, Answer scripts the print dialog, and RunPrintJob or OnCommand starts the job, after which
 * Files and Pixel read the images back. Much of the state involved is global, so SetUp and
 * TearDown reset it, and Bind has to come before anything that uses the view or the output folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <cstring>
#include <QImage>

#include "database/CBreloDB.h"
#include "document/CDDoc.h"
#include "document/CardMetrics.h"
#include "document/DocDevManager.h"
#include "document/DriverSettings.h"
#include "document/view/DesignView.h"
#include "driver/PrintSystem.h"
#include "driver/PrinterDC.h"
#include <QFile>
#include "framework/PrintDialog.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "core/Globals.h"
#include "core/Program.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"
#include "vprinter/DriverPrint.h"

#include "TestViewFrame.h"
#include "vprinter/VirtualPrinter.h"

namespace {

namespace dp = brelo::vprinter::driverprint;

// Unpacks raw device mode bytes into a settings block, lets `change` edit that, and packs the
// result again. Bytes that cannot be loaded as a device mode come back unchanged, without `change`
// being called.
QByteArray WithSettings(const QByteArray& bytes, const std::function<void(PrintSettings&)>& change) {
    DevModeHandle h;
    h.bytes.assign(bytes.begin(), bytes.end());
    DrvDevMode* dm = nullptr;
    if (!DevModeFromHandle(&dm, h) || !dm) return bytes;
    DocDevBlock b{};
    // The block is filled from the device mode first, so settings that `change` leaves alone are
    // written back with the values they had.
    dm->ToSettings(b);
    change(b.settings);
    dm->FromSettings(b);
    // The return value is built from h, so the edit has to be written into the handle before dm is
    // freed.
    dm->WriteToHandle(h);
    FreeDrvDevMode(&dm);
    return QByteArray(reinterpret_cast<const char*>(h.bytes.data()), qsizetype(h.bytes.size()));
}

// The Type numbers of the card printers are the model numbers that the tests read back from
// dm->modelType: 4 for BRELO-M, 5 for BRELO-N, 6 for BRELO-P and 8 for BRELO-T. Office Laser, with
// Type 0, stands for a printer outside the family. The QueueN and PrinterN sections are separate
// lists; a laser device appears only in the second.
const char* kQueues =
    "[Spooler]\nCount=5\n"
    "[Queue1]\nName=Vantro BRELO-N Card Printer\nType=5\nPort=USB004\n"
    "[Queue2]\nName=Vantro BRELO-P Card Printer\nType=6\nPort=USB007\n"
    "[Queue3]\nName=Office Laser\nType=0\nPort=LPT1\n"
    "[Queue4]\nName=Vantro BRELO-T Card Printer\nType=8\nPort=USB008\nDpi=600\n"
    "[Queue5]\nName=Vantro BRELO-M Card Printer\nType=4\nPort=USB009\n"
    "[Printers]\nCount=2\n"
    "[Printer1]\nLibrary=P\nName=Vantro BRELO-P Card Printer\nDeviceName=BRELO-P#1\n"
    "[Printer2]\nLibrary=P\nName=Engraver\nDeviceName=BRELO-P Laser#2\n";

// The view is declared after the document and the frame it is built from, so it is destroyed
// before them. The root folder comes first and therefore goes last.
struct PrintFixture : ::testing::Test {
    brelo::testing::ScopedBreloRoot root;
    CDDoc doc;
    TestViewFrame frame;
    std::unique_ptr<CDesignView> view;
    std::vector<brelo::PrintDialogRequest> requests;
    // Folder of the panel images for the current Bind; empty until Bind has run.
    std::string out;

    void SetUp() override {
        // The file has to be on disk before VirtualPrinter::Configure is given its path below.
        brelo::WriteFileAtomic(root.path() + "/printers.ini", kQueues);
        brelo::printsys::Configure();
        ASSERT_TRUE(brelo::vprinter::VirtualPrinter::Instance().Configure(root.path() + "/printers.ini"));
        ASSERT_TRUE(g_BreloCommander.Load(brelo::testing::BinDir() + "/BreloCommP.so"));
        doc.OnNewDocument();
        // The laser tests switch this global on and TearDown leaves it alone, so a test gets its
        // starting value here.
        g_BreloDB.m_laser_on = 0;
        g_BreloDB.m_open_state = 1;
        // The scripted message boxes are recognised by the R2272 or M0107 in their text, so the
        // strings are planted in the maps of the language currently in use.
        auto& res = g_BreloDB.m_res_maps[std::size_t(g_BreloDB.m_language)];
        res[2272] = "R2272 ribbon";
        res[2318] = "R2318 no printer";
        g_BreloDB.m_msg_maps[std::size_t(g_BreloDB.m_language)]["M0107"] = "M0107 failed";
        dp::Reset();
        brelo::printsys::ClearRecordedPanels();
    }
    void TearDown() override {
        // The handler made by Answer holds a pointer to this fixture and must not outlive it.
        brelo::SetPrintDialogHandler(nullptr);
        view.reset();
        g_BreloCommander.Unload();
        brelo::printsys::Configure(root.path() + "/none.ini");
        dp::Reset();
        // Rect adds its elements to the global ElementLists, which outlives the fixture. The
        // selection is emptied before the lists, so it does not go on naming elements that have
        // been dropped.
        doc.Selection().Clear();
        ClearAllElementLists(doc.Selection());
        g_InvertBlack = 0;
    }
    // The view bound to a printer; the panels of this case go to `folder`
    // among the kept artifacts.
    void Bind(const std::u16string& printer, const std::string& folder) {
        // The printer is set before the view exists, so that construction and OnInitialUpdate
        // already find it, and once more afterwards.
        g_BreloDB.m_printer.device = QString::fromStdU16String(printer);
        DocDevBlock b{};
        // The block is read, changed and stored as a whole; without the read, SetDocDev would
        // replace the document's other settings with zeros.
        g_DocDevManager->GetDocDev(&b);
        b.SetDeviceName(printer);
        g_DocDevManager->SetDocDev(b);
        view = std::make_unique<CDesignView>(doc, frame);
        view->resize(800, 600);
        view->OnInitialUpdate();
        // The printer of this case, whichever the new design took.
        g_BreloDB.m_printer.device = QString::fromStdU16String(printer);
        // Read again, because OnInitialUpdate may have changed the block since the first store.
        g_DocDevManager->GetDocDev(&b);
        b.SetDeviceName(printer);
        // Printing starts switched on. MagneticOnlySettingsByModel relies on this 1 to see it turn
        // into 0.
        b.settings.dwPrtUse = 1;
        g_DocDevManager->SetDocDev(b);
        const char* bin = std::getenv("BRELO_BIN_DIR");
        // With BRELO_BIN_DIR set, folder "masks" becomes artifacts/print/masks next to that
        // directory; otherwise it is printed/masks below the root folder.
        out = (bin ? std::string(bin) + "/../artifacts/print/" : root.path() + "/printed/") + folder;
        // Images left by an earlier run would be counted by Files and upset the panel counts.
        QDir(QString::fromStdString(out)).removeRecursively();
        dp::SetOutputFolder(out);
    }
    // Installs a dialog that accepts the request as it stands unless told otherwise: `change`
    // edits the settings, `ok` false acts as Cancel, and `printer` picks another queue. The
    // arguments are captured by value because the handler runs after this call has returned, and
    // it stays in place for later jobs until replaced.
    void Answer(std::function<void(PrintSettings&)> change = nullptr, bool ok = true, QString printer = {}) {
        brelo::SetPrintDialogHandler([=, this](const brelo::PrintDialogRequest& r) {
            requests.push_back(r);
            brelo::PrintDialogResult a;
            a.ok = ok;
            a.printer = printer.isEmpty() ? r.printer : printer;
            // Without `change` the device mode goes back byte for byte; with one it makes the
            // round trip through WithSettings.
            a.devMode = change ? WithSettings(r.devMode, change) : r.devMode;
            return a;
        });
    }
    // Returns a copy of the document's block. Edits to it take effect only once it is passed to
    // SetDocDev.
    DocDevBlock Block() const {
        DocDevBlock b{};
        g_DocDevManager->GetDocDev(&b);
        return b;
    }
    // Adds a filled rectangle to the global element lists. In the tests below layer 1 shows on the
    // i panel, layer 4 on the o panel and layer 8 on the u panel. The fill colour keeps red in its
    // low byte, so 0x0000FF is red.
    CWObj* Rect(int side, int layer, RectRecord r, uint32_t fill) {
        CWObj* e = CreateElement(uint8_t(side), uint8_t(layer), 0, ET_RECT, r, PenRecord{255, 1, 0}, FillRecord{1, fill, 0},
                                 TextPropsRecord{}, LaserRecord{});
        ElementLists.ListFor(side, layer).push_back(e);
        return e;
    }
    // The panel files of a page, in announcement order.
    QStringList Files(int page) const {
        QDir d(QString::fromStdString(out));
        // The hyphen after the number keeps page 1 from matching page 10. Sorting by name gives
        // the list its order, so indexes into it depend on which layers are on: i is f[1] for "mi"
        // but f[2] for "mriou".
        QStringList names = d.entryList({QString("*-page%1-*.png").arg(page)}, QDir::Files, QDir::Name);
        QStringList paths;
        for (const QString& n : names) paths << d.filePath(n);
        return paths;
    }
    // Loads the file anew on each call. Callers first assert how many files there are, since a
    // missing one would leave no image to read from.
    static QRgb Pixel(const QString& file, int x, int y) { return QImage(file).pixel(x, y); }
};

// The m panel leads in each case, and each layer switch adds one letter: colour i, mono r, black
// o, overlay u. The letters follow the order of announcement, not that of the switches, so with
// all four on r comes before i.
TEST_F(PrintFixture, PanelsFollowTheSidesLayers) {
    struct Case { int colour, mono, black, overlay; const char* panels; };
    for (const Case c : {Case{1, 0, 0, 0, "mi"}, Case{1, 1, 1, 1, "mriou"}, Case{0, 1, 0, 1, "mru"}}) {
        Bind(u"Vantro BRELO-N Card Printer", std::string("layers-") + c.panels);
        doc.SetPrintedSides(1, 0, 0, 0);
        doc.SetSideLayers(0, c.colour, c.mono, c.black, c.overlay);
        Answer();
        dp::Reset();
        // Set again after Reset, so that the images still go to the folder of this case.
        dp::SetOutputFolder(out);
        brelo::printsys::ClearRecordedPanels();
        // RunPrintJob returns the number of pages printed: 1 for a single side, 0 when the job is
        // refused or cancelled.
        EXPECT_EQ(view->RunPrintJob(), 1) << c.panels;
        EXPECT_EQ(brelo::printsys::RecordedPanels(u"Vantro BRELO-N Card Printer"), c.panels);
        const auto log = dp::Log();
        // Guards the access to log[1], the page entry, which reads "page 1 mi" for the first case.
        ASSERT_GE(log.size(), 3u);
        EXPECT_NE(log[1].find(std::string("page 1 ") + c.panels), std::string::npos) << log[1];
        EXPECT_EQ(Files(1).size(), std::strlen(c.panels));
    }
}

// A side whose mask file is missing gets masks by the fill rules: the
// side mask page is black and both panel bases come out black whatever
// the inversion flags; a white element on the black panel shows white
// only with the black inversion.
TEST_F(PrintFixture, PanelPixelsWithFilledMasks) {
    for (int invert : {0, 1}) {
        Bind(u"Vantro BRELO-N Card Printer", "pixels-invert" + std::to_string(invert));
        doc.SetPrintedSides(1, 0, 0, 0);
        doc.SetSideLayers(0, 1, 1, 1, 1);
        g_InvertBlack = invert;
        g_InvertOverlay = 1;
        Rect(0, 1, {100, 100, 200, 200}, 0x0000FF);   // red on the colour panel
        Rect(0, 4, {300, 100, 400, 200}, 0xFFFFFF);   // white on the black panel
        Answer();
        ASSERT_EQ(view->RunPrintJob(), 1);
        // All four layers are on, so the files are m, r, i, o, u. The point 150,150 lies in the
        // red rectangle, 350,150 in the white one, and 10,10 outside both.
        const QStringList f = Files(1);
        ASSERT_EQ(f.size(), 5);
        EXPECT_EQ(qGray(Pixel(f[0], 10, 10)), 0) << "m";
        EXPECT_EQ(Pixel(f[2], 150, 150), qRgb(255, 0, 0)) << "i";
        EXPECT_EQ(Pixel(f[2], 10, 10), qRgb(255, 255, 255));
        EXPECT_EQ(qGray(Pixel(f[3], 10, 10)), 0) << "o base";
        EXPECT_EQ(qGray(Pixel(f[3], 350, 150)), invert ? 255 : 0) << "o element";
        EXPECT_EQ(qGray(Pixel(f[4], 10, 10)), 0) << "u base";
        // Otherwise the second round would print the rectangles of the first as well.
        ClearAllElementLists(doc.Selection());
    }
}

// The loaded masks: the "m" page is the print area inverted, and the
// black-panel base merges the print area with the black mask.
TEST_F(PrintFixture, MaskMerge) {
    Bind(u"Vantro BRELO-N Card Printer", "masks");
    doc.SetPrintedSides(1, 0, 0, 0);
    doc.SetSideLayers(0, 1, 0, 1, 0);
    // A mask file: a left strip outside the print area (green 255), a
    // right strip for the black panel (red 255).
    QImage mask(1012, 636, QImage::Format_RGB32);
    // Blue is 255 over the whole mask, so only green and red tell the strips apart.
    mask.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 636; ++y) {
        for (int x = 0; x < 50; ++x) mask.setPixel(x, y, qRgb(0, 255, 255));
        for (int x = 900; x < 1012; ++x) mask.setPixel(x, y, qRgb(255, 0, 255));
    }
    const std::string path = root.path() + "/user_mask.bmp";
    ASSERT_TRUE(mask.save(QString::fromStdString(path)));
    // Drops whatever masks the view already holds, so that the result depends on this file alone.
    view->DeleteSideMasks();
    ASSERT_EQ(view->LoadPrinterMask(0, 7, QString::fromStdString(path).toStdU16String()), 1);
    // The dialog keeps the document's media: number 7 with the user file.
    Answer([&](PrintSettings& s) {
        s.dwPrtMediaFront = 7;
        const std::u16string p = QString::fromStdString(path).toStdU16String();
        // The whole field is cleared first, so nothing of a longer earlier path remains and the
        // copy ends in a zero. The path has to be shorter than the field.
        std::fill(std::begin(s.strPrtMediaUserFront), std::end(s.strPrtMediaUserFront), u'\0');
        std::copy(p.begin(), p.end(), s.strPrtMediaUserFront);
    });
    ASSERT_EQ(view->RunPrintJob(), 1);
    const QStringList f = Files(1);
    ASSERT_EQ(f.size(), 3);  // m i o
    // Column 10 is in the left strip (0 to 49), 500 is in the untouched middle, and 950 is in the
    // right strip (900 to 1011). On the o panel both strips come out white, each for its own
    // reason.
    EXPECT_EQ(qGray(Pixel(f[0], 10, 10)), 255) << "outside the print area";
    EXPECT_EQ(qGray(Pixel(f[0], 500, 300)), 0) << "inside";
    EXPECT_EQ(qGray(Pixel(f[2], 10, 10)), 255) << "o: outside the print area is white";
    EXPECT_EQ(qGray(Pixel(f[2], 500, 300)), 0);
    EXPECT_EQ(qGray(Pixel(f[2], 950, 300)), 255) << "o: the black mask";
}

// Side 1 is switched off but still gets an element, so the job has to skip it: pages 1, 2 and 3
// carry sides 0, 2 and 3.
TEST_F(PrintFixture, BreloPPrintsSidesZeroTwoThree) {
    Bind(u"Vantro BRELO-P Card Printer", "brelop");
    DocDevBlock b = Block();
    b.settings.dwPrtUse2 = 1;
    g_DocDevManager->SetDocDev(b);
    doc.SetPrintedSides(1, 0, 1, 1);
    for (int s : {0, 2, 3}) doc.SetSideLayers(s, 1, 0, 0, 0);
    for (int s = 0; s < 4; ++s) Rect(s, 1, {10 + 100 * s, 10, 60 + 100 * s, 60}, 0);
    Answer([](PrintSettings& s) {
        s.dwPrtUse = 1;
        s.dwPrtSide = 0;
        s.dwPrtUse2 = 1;
        s.dwPrtSide2 = 2;
        s.dwOptSeparate = 0;
    });
    EXPECT_EQ(view->RunPrintJob(), 3);
    // Each page shows its own side's element (side s at x = 10 + 100 s).
    for (int page = 1; page <= 3; ++page) {
        const int side = page == 1 ? 0 : page == 2 ? 2 : 3;
        const QStringList f = Files(page);
        ASSERT_EQ(f.size(), 2) << page;
        // For page 2 the side is 2: its rectangle spans x 210 to 260 and the pixel is read at 230.
        // Another side's element would leave that point unmarked.
        EXPECT_EQ(qGray(Pixel(f[1], 30 + 100 * side, 30)), 0) << "page " << page;
    }
}

// The wider card's overlay at 600 dpi goes as the left half of its canvas,
// mirrored left to right.
TEST_F(PrintFixture, BreloTOverlayAt600DpiIsMirrored) {
    Bind(u"Vantro BRELO-T Card Printer", "brelot");
    ASSERT_TRUE(g_DocDevManager->isTSize);
    DocDevBlock b = Block();
    // The print quality is a 16-bit value stored low byte first: 600 becomes 88 and 2, and 88 + 2
    // * 256 = 600.
    b.devmode[DevModeOffsets::kPrintQuality] = 600 & 0xFF;
    b.devmode[DevModeOffsets::kPrintQuality + 1] = 600 >> 8;
    g_DocDevManager->SetDocDev(b);
    doc.SetPrintedSides(1, 0, 0, 0);
    doc.SetSideLayers(0, 0, 0, 0, 1);
    g_InvertOverlay = 1;
    Rect(0, 8, {10, 10, 60, 60}, 0xFFFFFF);
    Answer([](PrintSettings&) {});
    // The change function of Answer gets only PrintSettings, so this handler writes the two
    // quality bytes into the device mode directly.
    brelo::SetPrintDialogHandler([](const brelo::PrintDialogRequest& r) {
        brelo::PrintDialogResult a;
        a.ok = true;
        a.printer = r.printer;
        a.devMode = r.devMode;
        a.devMode[DevModeOffsets::kPrintQuality] = char(600 & 0xFF);
        a.devMode[DevModeOffsets::kPrintQuality + 1] = char(600 >> 8);
        return a;
    });
    ASSERT_EQ(view->RunPrintJob(), 1);
    EXPECT_EQ(view->GetPrinterResolution(), 600);
    const QStringList f = Files(1);
    ASSERT_EQ(f.size(), 2);  // m u
    const QImage u(f[1]);
    const QSize card = view->PrinterCardSize();
    EXPECT_EQ(u.width(), card.width() / 2);
    EXPECT_EQ(u.height(), card.height());
    // The element at design x 10..60 is printer x 20..120, mirrored.
    EXPECT_NE(qGray(u.pixel(u.width() - 70, 70)), qGray(u.pixel(u.width() - 200, 70)));
    // Mirrored, the rectangle lies 20 to 120 pixels from the right edge, so width - 70 is inside
    // it. Unmirrored it would cover x = 70, which here must match the blank point at width - 200.
    EXPECT_EQ(qGray(u.pixel(70, 70)), qGray(u.pixel(u.width() - 200, 70)));
}

// The vertical resolution the printer gets follows the model's resolution
// code in the driver settings (the wider card at high resolution aside).
TEST_F(PrintFixture, PrintResolutionByModel) {
    Bind(u"Vantro BRELO-N Card Printer", "resolution");
    // The view stays bound to BRELO-N for the whole table, BRELO-T rows included; only the device
    // and its device mode change from row to row.
    ASSERT_FALSE(g_DocDevManager->isTSize);
    struct Case {
        const char16_t* printer;
        int model, offset;  // where the model keeps its code, -1 none
        std::uint32_t code;
        int dpi;  // 0: left as the dialog gave it
    } cases[] = {
        {u"Vantro BRELO-M Card Printer", 4, -1, 0, 300},
        {u"Vantro BRELO-N Card Printer", 5, 112, 0, 300}, {u"Vantro BRELO-N Card Printer", 5, 112, 1, 600},
        {u"Vantro BRELO-N Card Printer", 5, 112, 2, 1200}, {u"Vantro BRELO-N Card Printer", 5, 112, 3, 600},
        {u"Vantro BRELO-N Card Printer", 5, 112, 7, 0},
        {u"Vantro BRELO-T Card Printer", 8, 112, 2, 1200}, {u"Vantro BRELO-T Card Printer", 8, 112, 0, 300},
        {u"Vantro BRELO-P Card Printer", 6, 104, 1, 600}, {u"Vantro BRELO-P Card Printer", 6, 104, 2, 1200},
        {u"Vantro BRELO-P Card Printer", 6, 104, 0, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.printer).toStdString() + " code " + std::to_string(c.code));
        std::u16string name = c.printer;
        DrvDevMode* dm = nullptr;
        ASSERT_TRUE(LoadPrinterDevMode(&dm, name) && dm);
        ASSERT_EQ(dm->modelType, c.model);
        // An offset of -1 means there is no code to write; BRELO-M is expected to give 300
        // regardless.
        if (c.offset >= 0) std::memcpy(dm->privateArea + c.offset, &c.code, 4);
        EXPECT_EQ(PrintResolutionOfModel(*dm), c.dpi);
        PrintJobInfo info;
        info.device = name;
        // The bytes are copied out before dm is freed.
        info.devMode.bytes = dm->devmode;
        FreeDrvDevMode(&dm);
        // No row expects 77, so finding it afterwards shows that OnBeginPrinting left the vertical
        // resolution alone.
        info.devMode.bytes[DevModeOffsets::kYResolution] = 77;
        info.devMode.bytes[DevModeOffsets::kYResolution + 1] = 0;
        auto dc = brelo::printsys::PrinterDC::Create(name, info.devMode.bytes);
        ASSERT_TRUE(dc);
        view->OnBeginPrinting(*dc, info);
        const auto& sent = dc->DevMode();
        // Puts the two bytes together, low byte first: 1200 is 176 + 4 * 256.
        EXPECT_EQ(sent[DevModeOffsets::kYResolution] | (sent[DevModeOffsets::kYResolution + 1] << 8), c.dpi ? c.dpi : 77);
    }
}

// The refusals run one after another on the same view. The empty log checked after the cancelled
// job covers the three attempts up to that point.
TEST_F(PrintFixture, RefusalsPrintNothing) {
    Bind(u"Vantro BRELO-P Card Printer", "refused");
    DocDevBlock b = Block();
    // Both pages start with ribbon 0, so the 3 and 4 chosen in the dialog each count as a change
    // and bring up a message box of their own.
    b.settings.dwPrtRibbon = 0;
    b.settings.dwPrtRibbon2 = 0;
    g_DocDevManager->SetDocDev(b);
    brelo::testing::ScriptedDialogs boxes;
    // A different ribbon on both pages: the text twice.
    Answer([](PrintSettings& s) { s.dwPrtRibbon = 3; s.dwPrtUse2 = 1; s.dwPrtRibbon2 = 4; });
    boxes.AnswerMessageBox(brelo::IDOK, u"R2272");
    boxes.AnswerMessageBox(brelo::IDOK, u"R2272");
    EXPECT_EQ(view->RunPrintJob(), 0);
    EXPECT_EQ(boxes.MessageBoxes().size(), 2u);
    // A printer of another make: nothing, no message.
    Answer(nullptr, true, "Office Laser");
    EXPECT_EQ(view->RunPrintJob(), 0);
    // Cancel: nothing, and the application's printer is its own again.
    GetAppPrinterSelection().devMode.bytes = {1, 2, 3};
    Answer(nullptr, false);
    EXPECT_EQ(view->RunPrintJob(), 0);
    // The bytes 1, 2, 3 serve as a recognisable marker: they must be back after Cancel, whatever
    // the job did to the selection meanwhile.
    EXPECT_EQ(GetAppPrinterSelection().devMode.bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(dp::Log().empty());
    // No card printer at all.
    g_BreloDB.m_printer.device = "Gone Printer";
    g_DeviceName = u"Gone Printer";
    // A message box may appear here without having been scripted, so its text is not checked.
    boxes.AllowUnexpected(true);
    EXPECT_EQ(view->RunPrintJob(), 0);
    // Although nothing is printed, the global name must have left the missing queue and be back at
    // the printer the document was bound to.
    EXPECT_EQ(g_DeviceName, u"Vantro BRELO-P Card Printer");
}

// A printer of another make takes the page image into a PDF file.
TEST_F(PrintFixture, OtherPrintersGetAPdf) {
    // Bind serves here to set up the output folder; the view takes no part, and the device context
    // is driven directly.
    Bind(u"Vantro BRELO-N Card Printer", "pdf");
    auto dc = brelo::printsys::PrinterDC::Create(u"Office Laser", {});
    ASSERT_NE(dc, nullptr);
    EXPECT_FALSE(dc->IsFamily());
    EXPECT_FALSE(dc->PanelEscape('i')) << "no panel escapes";
    const int job = dc->StartDoc(u"Card");
    ASSERT_GT(job, 0);
    ASSERT_TRUE(dc->StartPage());
    QImage page(200, 100, QImage::Format_RGB32);
    page.fill(Qt::red);
    dc->BlitPanel(page);
    // The page image is read while the page is still open, before EndPage.
    EXPECT_EQ(dc->Page().pixel(10, 10), qRgb(255, 0, 0));
    ASSERT_TRUE(dc->EndPage());
    ASSERT_TRUE(dc->EndDoc());
    // The job number is part of the file name, so job 3 would be job3.pdf. The file is opened only
    // after EndDoc has closed the job.
    QFile pdf(QString::fromStdString(out + "/job" + std::to_string(job) + ".pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    EXPECT_TRUE(dp::Log().empty()) << "nothing reaches the family printer";
}

// The command goes straight to the device, with no dialog scripted, and leaves four log entries:
// the document name, the page, the tracks and a last one that is only counted.
TEST_F(PrintFixture, MagneticOnlyPrintSendsOneEmptyPageWithTheTracks) {
    Bind(u"Vantro BRELO-N Card Printer", "magnetic");
    DocDevBlock b = Block();
    const std::u16string t1 = u"%B1234^DOE^?";
    std::copy(t1.begin(), t1.end(), b.settings.strEncInTrack1);
    g_DocDevManager->SetDocDev(b);
    g_BreloDB.MakeMagneticData();
    view->OnCommand(ID_MAGNETIC_ONLY_PRINT);
    const auto log = dp::Log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_NE(log[0].find("Brelo Magnetic Document"), std::string::npos);
    EXPECT_NE(log[1].find("page 1 "), std::string::npos);
    // The panel letters follow "page 1 ", so an entry that ends in the space has none.
    EXPECT_EQ(log[1].back(), ' ') << "no panels";
    EXPECT_NE(log[2].find("tracks"), std::string::npos);
    // A printer that cannot start says so.
    g_DocDevManager->GetDocDev(&b);
    b.SetDeviceName(u"Gone Printer");
    g_DocDevManager->SetDocDev(b);
    brelo::testing::ScriptedDialogs boxes;
    boxes.AnswerMessageBox(brelo::IDOK, u"M0107");
    // The same command with a queue that does not exist has to end in the M0107 message box.
    view->OnCommand(ID_MAGNETIC_ONLY_PRINT);
}

// Each model's driver is told that the job encodes only: the manual
// encoding word of the BRELO-M layout, the encoding and print switches of
// the others; a printer outside the family keeps its settings.
TEST_F(PrintFixture, MagneticOnlySettingsByModel) {
    Bind(u"Vantro BRELO-N Card Printer", "magnetic-models");
    // One block serves all the models. Its dwPrtUse is asserted to be 1, so the 0 read back below
    // must come from PrepareMagneticOnlyDevMode.
    const DocDevBlock setup = Block();
    ASSERT_EQ(setup.settings.dwPrtUse, 1u);
    for (const char16_t* printer : {u"Vantro BRELO-M Card Printer", u"Vantro BRELO-N Card Printer",
                                    u"Vantro BRELO-P Card Printer", u"Vantro BRELO-T Card Printer"}) {
        SCOPED_TRACE(QString::fromStdU16String(printer).toStdString());
        std::u16string name = printer;
        DrvDevMode* dm = nullptr;
        ASSERT_TRUE(LoadPrinterDevMode(&dm, name) && dm);
        PrepareMagneticOnlyDevMode(*dm, setup);
        DocDevBlock read{};
        // `read` starts out zeroed, so a dwPrtUse of 0 means something only if ToSettings has
        // succeeded.
        ASSERT_TRUE(dm->ToSettings(read));
        EXPECT_EQ(read.settings.dwPrtUse, 0u);  // nothing printed
        EXPECT_EQ(read.settings.dwEncUse, 1u);  // the stripe encoded
        if (dm->modelType == 4) {
            std::uint32_t manual = 0;
            // In the model 4 layout the manual encoding word is four bytes at offset 92 of the
            // private area.
            std::memcpy(&manual, dm->privateArea + 92, 4);
            EXPECT_EQ(manual, 2u);
        }
        FreeDrvDevMode(&dm);
    }
}

// With laser mode on, the print command goes through the frame's two hooks: offerSave is asked
// first, and printAndContinue runs only if it returns true. The document remains marked as
// modified after both attempts.
TEST_F(PrintFixture, LaserModeKeepsTheDesign) {
    Bind(u"Vantro BRELO-P Card Printer", "laser");
    g_BreloDB.m_laser_on = 1;
    doc.SetModifiedFlag(true);
    int offered = 0, printed = 0;
    frame.offerSave = [&] { ++offered; return false; };
    frame.printAndContinue = [&] { ++printed; };
    view->OnCommand(ID_FILE_PRINT);
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(printed, 0) << "Cancel prints nothing";
    frame.offerSave = [&] { ++offered; return true; };
    view->OnCommand(ID_FILE_PRINT);
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(PrintFixture, LaserModuleWithoutALaserChangesNothing) {
    // Keeps the queue sections, cutting the text just before "[Printers]", and adds a printer list
    // whose single entry is not a laser. SetUp has already loaded the full list, so Configure has
    // to run again.
    brelo::WriteFileAtomic(root.path() + "/printers.ini",
                           std::string(kQueues).substr(0, std::string(kQueues).find("[Printers]")) +
                               "[Printers]\nCount=1\n[Printer1]\nLibrary=P\nName=P\nDeviceName=BRELO-P#1\n");
    ASSERT_TRUE(brelo::vprinter::VirtualPrinter::Instance().Configure(root.path() + "/printers.ini"));
    Bind(u"Vantro BRELO-N Card Printer", "no-laser");
    g_ProgramFolder = QString::fromStdString(brelo::testing::BinDir() + "/");
    doc.SetModifiedFlag(false);
    const DocDevBlock before = Block();
    view->OnCommand(ID_LASER_MODULE);
    EXPECT_EQ(g_BreloDB.m_laser_on, 0);
    EXPECT_FALSE(doc.IsModified());
    const DocDevBlock after = Block();
    // Compares the whole block, so a change to the device name or the raw device mode would show
    // up as well as one to the settings.
    EXPECT_EQ(std::memcmp(&after, &before, sizeof(DocDevBlock)), 0);
}

// Relies on the full printer list from SetUp, whose second entry is the laser device, and starts
// from a BRELO-N document so that the switch to BRELO-P settings is visible.
TEST_F(PrintFixture, LaserModuleSwitchesToTheLaserPrinter) {
    Bind(u"Vantro BRELO-N Card Printer", "laser-module");
    g_ProgramFolder = QString::fromStdString(brelo::testing::BinDir() + "/");
    doc.SetModifiedFlag(false);
    view->OnCommand(ID_LASER_MODULE);
    EXPECT_EQ(g_BreloDB.m_laser_on, 1);
    EXPECT_TRUE(doc.IsModified());
    DocDevBlock defaults = Block();
    // The defaults are applied on top of the block as it is after the switch. If the command has
    // already set them, doing so again changes nothing and the settings compare equal.
    SetDefaultPrinterSetup_BreloP(defaults);
    const DocDevBlock now = Block();
    EXPECT_EQ(std::memcmp(&now.settings, &defaults.settings, sizeof(PrintSettings)), 0) << "the BRELO-P default";
    for (int s = 0; s < 4; ++s) EXPECT_TRUE(doc.GetDocInt(s)) << s;
    EXPECT_EQ(doc.GetLayerEnabled(2, 2), 1);
    EXPECT_EQ(doc.GetLayerEnabled(2, 1), 0);
    // Both flags start false, so the check mark has to come from OnUpdateCommand.
    bool enabled = false, checked = false;
    view->OnUpdateCommand(ID_LASER_MODULE, enabled, checked);
    EXPECT_TRUE(checked);
}

}  // namespace
