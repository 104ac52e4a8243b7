// The print page against the virtual printer's documents and print jobs,
// and its path, ribbon and bitmap rules as tables.
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstring>

#include "SubDlgPrint.h"
#include "TravikFixture.h"
#include "framework/DialogServices.h"
#include "vprinter/PrintJobs.h"

using namespace travik;
using namespace travik::test;

namespace {

class PrintPageTest : public TravikTest {
protected:
    void SetUp() override {
        TravikTest::SetUp();
        std::string ini = kPrintersIni;
        ini.replace(ini.find("Modules=0x10,0x40,0x60"), 22, "Modules=0x10,0x40,0x50,0x60");
        ini.insert(ini.find("MagEncoder=0x40\n") + 16, "Ribbon=8\n");
        ASSERT_TRUE(vp().Configure(dir_.Write("printers.ini", ini)));
    }
    void TearDown() override {
        brelo::SetFileDialogHandler(nullptr);
        TravikTest::TearDown();
    }
    CSubDlgPrint& P() { return *dynamic_cast<CSubDlgPrint*>(dlg_->FindPage(IDD_PAGE_PRINT)); }
    QString Text(int id) { return P().GetDlgItemText(id); }
    bool Enabled(int id) { return P().GetDlgItem(id)->isEnabled(); }
    void Choose(int index) {
        P().Item<QComboBox>(IDC_PRINT_MODULE)->setCurrentIndex(index);
        P().SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(IDC_PRINT_MODULE, brelo::CBN_SELCHANGE));
    }
    static std::string Demo() { return brelo::testing::DemoDir() + "/Demo.cbd"; }
    std::vector<std::uint8_t> Settings() {
        std::vector<std::uint8_t> rec;
        OnModel([&](brelo::vprinter::Model& m) { rec = m.devices[0]->printerSettings; });
        return rec;
    }
    static std::int32_t At(const std::vector<std::uint8_t>& rec, int offset) {
        std::int32_t v = 0;
        std::memcpy(&v, rec.data() + offset, 4);
        return v;
    }
    std::vector<brelo::vprinter::jobs::PrintedSide> Printed() {
        std::vector<brelo::vprinter::jobs::PrintedSide> out;
        OnModel([&](brelo::vprinter::Model&) { out = brelo::vprinter::jobs::Printed(); });
        return out;
    }
};

QImage ImageOf(const brelo::vprinter::jobs::PrintedSide& s) {
    QImage image(s.width, s.height, QImage::Format_RGB32);
    for (int y = 0; y < s.height; ++y)
        std::memcpy(image.scanLine(y), s.pixels.data() + std::size_t(y) * std::size_t(s.width), std::size_t(s.width) * 4);
    return image;
}

// The preview copy as an image (24-bit, bottom-up).
QImage ImageOf(const std::vector<std::uint8_t>& dib) {
    BreloBitmapInfoHeader h{};
    std::memcpy(&h, dib.data(), sizeof(h));
    const int stride = ((h.biWidth * 24 + 31) >> 5) * 4;
    QImage image(h.biWidth, h.biHeight, QImage::Format_RGB32);
    for (int y = 0; y < h.biHeight; ++y) {
        const std::uint8_t* row = dib.data() + 40 + std::size_t(stride) * std::size_t(h.biHeight - 1 - y);
        for (int x = 0; x < h.biWidth; ++x) image.setPixel(x, y, qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]));
    }
    return image;
}

int DarkPixels(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += qGray(image.pixel(x, y)) < 80;
    return n;
}

TEST(PrintRules, DesignPathsRibbonLinesAndNames) {
    for (const auto& [path, ok] : std::vector<std::pair<const char*, bool>>{
             {"/cards/card.cbd", true}, {"card.cbd", true}, {"", false}, {"/cards/card.CBD", false},
             {"/cards/card.cbd.bak", false}, {"/x.cbd/card.cbd", false}, {".cbd", true}})
        EXPECT_EQ(IsDesignPath(QString::fromLatin1(path)), ok) << path;
    for (const auto& [line, type] : std::vector<std::pair<const char*, int>>{
             {"Ribbon : YMCFKO (120/250)", 8}, {"Ribbon : ko (1/2)", 3}, {"Ribbon :  hYMCKOKO  (0/0)", 11},
             {"", 0}, {"Ribbon YMC (1/1)", 0}, {"Ribbon : YMC", 0}, {"Ribbon : Unknown (1/1)", 0},
             {"Ribbon : Rewritable (1/1)", 9}})
        EXPECT_EQ(RibbonTypeFromLine(QString::fromLatin1(line)), type) << line;
    for (const auto& [type, name] : std::vector<std::pair<int, const char*>>{
             {0, "YMCKO"}, {1, "YMCKOK"}, {7, "YMC"}, {8, "YMCFKO"}, {9, "Rewritable"}, {10, "Unknown"},
             {11, "hYMCKOKO"}, {12, "Unknown"}, {-1, "Unknown"}})
        EXPECT_EQ(RibbonName(type).toStdString(), name) << type;
}

TEST(PrintRules, PreviewCopyTakesItsSizeFromTheHeader) {
    // 3 x 2 pixels of 24 bits: rows of 9 bytes padded to 12; image size left 0.
    std::vector<std::uint8_t> dib(40 + 24, 0x77);
    BreloBitmapInfoHeader h{40, 3, 2, 1, 24, 0, 0, 0, 0, 0, 0};
    std::memcpy(dib.data(), &h, 40);
    EXPECT_EQ(CopyPackedBitmap(reinterpret_cast<const BreloBitmapInfoHeader*>(dib.data())).size(), 64u);
    // 8 bits with two colours in the table: 40 + 8 + 2 rows of 4 bytes, whatever the size field says.
    std::vector<std::uint8_t> pal(40 + 8 + 8, 1);
    BreloBitmapInfoHeader p{40, 3, 2, 1, 8, 0, 1000000, 0, 0, 2, 0};
    std::memcpy(pal.data(), &p, 40);
    EXPECT_EQ(CopyPackedBitmap(reinterpret_cast<const BreloBitmapInfoHeader*>(pal.data())).size(), 56u);
    for (BreloBitmapInfoHeader bad : {BreloBitmapInfoHeader{40, 0, 2, 1, 24, 0, 0, 0, 0, 0, 0},
                                      BreloBitmapInfoHeader{40, 3, 2, 1, 7, 0, 0, 0, 0, 0, 0},
                                      BreloBitmapInfoHeader{12, 3, 2, 1, 24, 0, 0, 0, 0, 0, 0},
                                      BreloBitmapInfoHeader{40, 100000, 100000, 1, 32, 0, 0, 0, 0, 0, 0}})
        EXPECT_TRUE(CopyPackedBitmap(&bad).empty());
}

TEST_F(PrintPageTest, ModulesRibbonAndEnabling) {
    Connected();
    EXPECT_EQ(Entries(P().Item<QComboBox>(IDC_PRINT_MODULE)), (std::vector<std::string>{"P [40]=40", "L [50]=50"}));
    EXPECT_EQ(Text(IDC_PRINT_RIBBON), "Ribbon : YMCFKO (100/0)");
    EXPECT_EQ(P().m_nLastResult, 0);
    const std::vector<int> printOnly{IDC_PRINT_MAKE, IDC_PRINT_MY_ID, IDC_PRINT_DELETE, IDC_PRINT_TRANSFER,
                                     IDC_PRINT_GET_ID, IDC_PRINT_CURR_ID};
    for (int id : printOnly) EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(IDC_PRINT_SIDE));
    Choose(1);
    for (int id : printOnly) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(IDC_PRINT_START));
    EXPECT_EQ(Text(IDC_PRINT_RIBBON), "");

    // A list with neither kind: the combo empties, the controls stay as they were.
    BreloPModuleList list{};
    list.count = 2;
    list.modules[0] = 0x10, list.modules[1] = 0x60;
    P().SetDeviceInfo(list);
    brelo::PumpMessages();
    EXPECT_EQ(P().Item<QComboBox>(IDC_PRINT_MODULE)->count(), 0);
    EXPECT_TRUE(Enabled(IDC_PRINT_START));
    P().OnStart();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Invalid Module ID..."}));
}

TEST_F(PrintPageTest, PathRuleBrowseAndTheDemoDesign) {
    Connected();
    for (const char* bad : {"", "/cards/card.CBD", "/cards/card.cbd.bak", "/a.cbd/card.cbd"}) {
        ClearBoxes();
        vp().ClearCallLog();
        P().SetDlgItemText(IDC_PRINT_PATH, QString::fromLatin1(bad));
        P().OnOpen();
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"CBD filename is missing or invalid."})) << bad;
        EXPECT_TRUE(CallsOf("BreloP_OpenDocument").empty()) << bad;
    }
    ClearBoxes();
    brelo::FileDialogRequest seen;
    brelo::SetFileDialogHandler([&](const brelo::FileDialogRequest& r) {
        seen = r;
        brelo::FileDialogResult out;
        out.ok = true;
        out.paths = {QString::fromStdString(Demo())};
        return out;
    });
    P().OnBrowse();
    brelo::PumpMessages();  // the posted Open CBD
    EXPECT_EQ(seen.filter, "Brelo Design File (*.cbd)|*.cbd||");
    EXPECT_EQ(P().LastFolder().toStdString(), brelo::testing::DemoDir() + "/");
    EXPECT_EQ(ArgsOf("BreloP_GetPrinterSettings").back().substr(0, 4), "0x40");
    EXPECT_TRUE(BoxTexts().empty());
    // The demo is a one-card design: P1 Front checked and previewed, the second card's radios off.
    EXPECT_TRUE(P().IsDlgButtonChecked(IDC_PRINT_P1_FRONT));
    EXPECT_TRUE(Enabled(IDC_PRINT_P1_FRONT));
    EXPECT_FALSE(Enabled(IDC_PRINT_P2_FRONT));
    EXPECT_FALSE(Enabled(IDC_PRINT_P2_BACK));
    ASSERT_FALSE(P().PreviewCopy().empty());
    EXPECT_EQ(ArgsOf("BreloP_GetPreviewBitmap").back().substr(0, 4), "0x00");

    // The design as it was saved: its title band (rows 0-149), its sample
    // photo, and the texts and barcode its fields show before a card's
    // values are given ("Name", "Department", the sample card number).
    const QImage preview = ImageOf(P().PreviewCopy());
    const QRect photo(790, 180, 181, 229);
    int band = 0, inPhoto = 0;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x)
            if (preview.pixel(x, y) != qRgb(255, 255, 255)) y < 150 ? ++band : photo.contains(x, y) ? ++inPhoto : 0;
    EXPECT_GT(band, 100000);
    EXPECT_GT(inPhoto, 20000);
    EXPECT_GT(DarkPixels(preview, QRect(320, 220, 180, 60)), 1000);    // Name
    EXPECT_GT(DarkPixels(preview, QRect(290, 320, 240, 50)), 500);     // Department
    EXPECT_GT(DarkPixels(preview, QRect(130, 440, 500, 130)), 20000);  // the barcode's bars
    // The design printed: the card's pixels are the preview's. (The first
    // drawing of a design may differ from later ones at the edges of its
    // smoothed letters, made before the plain letters of the barcode's
    // text: the preview is taken again as a page radio does.)
    P().OnPage(0);
    const QImage shown = ImageOf(P().PreviewCopy());
    P().OnMake();
    P().OnTransfer();
    P().Item<QComboBox>(IDC_PRINT_CARD_IN)->setCurrentIndex(1);
    P().OnStart();
    EXPECT_TRUE(BoxTexts().empty());
    const auto printed = Printed();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(ImageOf(printed[0]), shown);

    // Disconnecting closes the design and drops the preview.
    dlg_->OnBnClickedConnect();
    EXPECT_EQ(CallsOf("BreloP_CloseDocument").size(), 1u);
    EXPECT_TRUE(P().PreviewCopy().empty());
    EXPECT_FALSE(Enabled(IDC_PRINT_P1_FRONT));
    EXPECT_FALSE(P().IsDlgButtonChecked(IDC_PRINT_P1_FRONT));
}

TEST_F(PrintPageTest, TestCardMadeTransferredAndPrinted) {
    Connected();
    const std::string cards = dir_.path() + "/cards";  // [Printers] Output=
    OnModel([&](brelo::vprinter::Model& m) {
        brelo::vprinter::jobs::SetNextPrnId(0x1A2B3);
        m.outputFolder = cards;
    });
    vp().ClearCallLog();
    P().OnMake();  // no radio checked: the built-in test card on the YMCFKO ribbon
    const auto image = ArgsOf("BreloP_DrawImage");
    ASSERT_EQ(image.size(), 1u);
    EXPECT_EQ(image[0].rfind("0x00, 0x01, 0, 0, 0, 0, \"", 0), 0u) << image[0];
    EXPECT_NE(image[0].find("/bkgnd.bmp\", 0"), std::string::npos);
    EXPECT_EQ(ArgsOf("BreloP_DrawText"),
              (std::vector<std::string>{"0x00, 0x02, 50, 100, \"Tahoma\", 14, 0x01, \"Test Print\", 0"}));
    EXPECT_EQ(ArgsOf("BreloP_PrintDocument"), (std::vector<std::string>{"32, &"}));
    const auto rec = Settings();
    for (const auto& [offset, value] : std::vector<std::pair<int, int>>{
             {904, 1}, {908, 0}, {5056, 0}, {5060, 1}, {5024, 8}, {9208, 0}, {9220, 0}})
        EXPECT_EQ(At(rec, offset), value) << offset;
    EXPECT_EQ(Text(IDC_PRINT_MY_ID), "A2B3");
    EXPECT_FALSE(P().PreviewCopy().empty());  // the test card's preview

    P().OnTransfer();
    EXPECT_EQ(CallsOf("BreloP_ExWriteData").size(), 1u);
    EXPECT_EQ(CallsOf("BreloP_ExWriteData")[0].result, 0);
    P().OnGetId();
    EXPECT_EQ(Text(IDC_PRINT_CURR_ID), "A2B3");
    P().Item<QComboBox>(IDC_PRINT_CARD_IN)->setCurrentIndex(1);
    P().OnStart();
    EXPECT_EQ(ArgsOf("BreloP_PrintStart"), (std::vector<std::string>{"0x40, 1, 0"}));
    EXPECT_TRUE(BoxTexts().empty());
    const auto printed = Printed();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].prnId, 0x1A2B3);
    EXPECT_GT(DarkPixels(ImageOf(printed[0]), QRect(50, 100, 300, 70)), 200);  // the text
    // The printed side lands where every printed card goes, with its line
    // in cards.log.
    const QStringList pictures = QDir(QString::fromStdString(cards)).entryList({"*.png"});
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_TRUE(pictures[0].startsWith("BRELO-P_USB_0001-print1a2b3-page")) << pictures[0].toStdString();
    EXPECT_GT(DarkPixels(QImage(QString::fromStdString(cards) + "/" + pictures[0]), QRect(50, 100, 300, 70)), 200);
    QFile log(QString::fromStdString(cards + "/cards.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(log.readAll());
    EXPECT_EQ(line, "device=BRELO-P USB 0001 print=1a2b3 page=" + QString::number(printed[0].page) +
                        " picture=" + pictures[0] + " outcome=printed\n");

    // The job printed once: the module holds no job any more.
    P().OnGetId();
    EXPECT_EQ(Text(IDC_PRINT_CURR_ID), "");
    EXPECT_EQ(BoxTexts().back().substr(0, 30), "Error while GetCurrJobId... (e");
}

// A counted ribbon: the line shows the panels left and those of a full
// ribbon, and a card fed in for its print uses one.
TEST_F(PrintPageTest, TheRibbonLineCountsThePanelsACardUses) {
    std::string ini = kPrintersIni;
    ini.insert(ini.find("MagEncoder=0x40\n") + 16, "Ribbon=8\nRibbonCapacity=250\n");
    ASSERT_TRUE(vp().Configure(dir_.Write("printers.ini", ini)));
    Connected();
    EXPECT_EQ(Text(IDC_PRINT_RIBBON), "Ribbon : YMCFKO (250/250)");
    P().OnMake();
    P().OnTransfer();
    P().Item<QComboBox>(IDC_PRINT_CARD_IN)->setCurrentIndex(1);
    P().OnStart();
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_EQ(Printed().size(), 1u);
    Choose(0);
    EXPECT_EQ(Text(IDC_PRINT_RIBBON), "Ribbon : YMCFKO (249/250)");
}

TEST_F(PrintPageTest, RecordPerRadioAndRibbonChoosesTheImage) {
    Connected();
    P().CheckDlgButton(IDC_PRINT_P2_BACK, 1);
    vp().ClearCallLog();
    P().OnMake();
    auto rec = Settings();
    for (const auto& [offset, value] : std::vector<std::pair<int, int>>{{904, 0}, {908, 1}, {5056, 1}, {5060, 1}})
        EXPECT_EQ(At(rec, offset), value) << offset;
    EXPECT_EQ(ArgsOf("BreloP_GetMyPrnId"), (std::vector<std::string>{std::to_string(P().JobId()) + ", 3, &"}));
    EXPECT_TRUE(CallsOf("BreloP_DrawText").empty());  // a design page was chosen

    for (const auto& [ribbon, withImage] : std::vector<std::pair<const char*, bool>>{
             {"Ribbon : KO (1/1)", false}, {"", true}, {"Ribbon : YMC (3/4)", true}, {"Ribbon : K (3/4)", false}}) {
        P().OnClear();  // no page chosen
        P().SetDlgItemText(IDC_PRINT_RIBBON, QString::fromLatin1(ribbon));
        vp().ClearCallLog();
        P().OnMake();
        EXPECT_EQ(CallsOf("BreloP_DrawImage").size(), withImage ? 1u : 0u) << ribbon;
        EXPECT_EQ(CallsOf("BreloP_DrawText").size(), 1u) << ribbon;
    }
}

TEST_F(PrintPageTest, FailuresShowTheirMessages) {
    Connected();
    P().OnTransfer();  // before any job: id -1
    EXPECT_EQ(ArgsOf("BreloP_GetMyPrnData"), (std::vector<std::string>{"-1, 0, &, &"}));
    P().OnDelete();  // no current job
    P().OnClear();   // no design open: closing none succeeds, as the library answers
    Choose(1);
    P().OnStart();  // a laminator without a card
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Error while SendPrnData... (error=0x80000004)",
                                                    "Error while DeleteCurrPrintJob... (error=0x80000004)",
                                                    "Error while Print or Laminate... (error=0x8000000A)"}));
    for (const auto& b : Boxes()) EXPECT_EQ(b.flags & 0xF0, 0x30u);
}

}  // namespace

namespace {

TEST_F(PrintPageTest, WithoutADeviceCallsFailWithMinusOne) {
    Open();
    P().SetDlgItemText(IDC_PRINT_PATH, QString::fromStdString(Demo()));
    P().OnOpen();  // goes on after the failure; the radios follow a zero record
    P().OnClear();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Failed to load CBD file... (error=0xFFFFFFFF)",
                                                    "Failed to clear document... (error=0xFFFFFFFF)"}));
    EXPECT_TRUE(CallsOf("BreloP_OpenDocument").empty());
    EXPECT_FALSE(Enabled(IDC_PRINT_P1_FRONT));
}

}  // namespace
