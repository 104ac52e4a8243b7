#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <cstring>

#include "database/CBreloDB.h"
#include "document/CDDoc.h"
#include "document/CardMetrics.h"
#include "document/DocDevManager.h"
#include "document/DriverSettings.h"
#include "document/view/DesignView.h"
#include "driver/DataFolder.h"
#include "driver/PrintSystem.h"
#include "framework/PrintSetupDialog.h"
#include "model/CGFld.h"
#include "model/CGTrack.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/MagTrack.h"
#include "model/SelList.h"
#include "platform/Paths.h"
#include "core/Globals.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"

namespace {

// The printer settings inside a settings record, read and changed as the
// driver's own set-up pages would.
PrintSettings SettingsOf(const QByteArray& bytes) {
    DevModeHandle h;
    h.bytes.assign(bytes.begin(), bytes.end());
    DrvDevMode* dm = nullptr;
    DocDevBlock b{};
    if (DevModeFromHandle(&dm, h) && dm) {
        dm->ToSettings(b);
        FreeDrvDevMode(&dm);
    }
    return b.settings;
}

QByteArray WithSettings(const QByteArray& bytes, const std::function<void(PrintSettings&)>& change) {
    DevModeHandle h;
    h.bytes.assign(bytes.begin(), bytes.end());
    DrvDevMode* dm = nullptr;
    if (!DevModeFromHandle(&dm, h) || !dm) return bytes;
    DocDevBlock b{};
    dm->ToSettings(b);
    change(b.settings);
    dm->FromSettings(b);
    dm->WriteToHandle(h);
    FreeDrvDevMode(&dm);
    return QByteArray(reinterpret_cast<const char*>(h.bytes.data()), qsizetype(h.bytes.size()));
}

struct PrintSetupFixture : ::testing::Test {
    brelo::testing::ScopedBreloRoot root;
    CDDoc doc;
    std::unique_ptr<CDesignView> view;
    std::vector<brelo::PrintSetupRequest> requests;

    void Printers(const std::string& ini) {
        brelo::WriteFileAtomic(root.path() + "/printers.ini", ini);
        brelo::printsys::Configure();
        ASSERT_TRUE(brelo::vprinter::VirtualPrinter::Instance().Configure(root.path() + "/printers.ini"));
    }
    void SetUp() override {
        ASSERT_TRUE(g_BreloCommander.Load(brelo::testing::BinDir() + "/BreloCommP.so"));
        doc.OnNewDocument();
        g_BreloDB.m_laser_on = 0;
        auto& res = g_BreloDB.m_res_maps[std::size_t(g_BreloDB.m_language)];
        res[2265] = "R2265 ribbon";
        res[2288] = "R2288 %s";
        g_BreloDB.m_msg_maps[std::size_t(g_BreloDB.m_language)]["M0118"] = "M0118 split";
    }
    void TearDown() override {
        g_BreloCommander.Unload();
        brelo::SetPrintSetupHandler(nullptr);
        view.reset();
        brelo::printsys::Configure(root.path() + "/none.ini");
        doc.Selection().Clear();
        ClearAllElementLists(doc.Selection());
        GetFieldList().DeleteAll();
    }
    void Bind() {
        view = std::make_unique<CDesignView>(doc, NoDesignViewFrame());
        view->resize(800, 600);
        view->OnInitialUpdate();
        doc.SetModifiedFlag(false);
    }
    // The dialog answers OK after `change` edited the driver settings.
    void Answer(std::function<void(PrintSettings&)> change, bool ok = true) {
        brelo::SetPrintSetupHandler([this, change, ok](const brelo::PrintSetupRequest& r) {
            requests.push_back(r);
            brelo::PrintSetupResult a;
            a.ok = ok;
            a.printer = r.printer;
            a.orientation = r.orientation;
            a.devMode = change ? WithSettings(r.devMode, change) : r.devMode;
            return a;
        });
    }
    DocDevBlock Block() const {
        DocDevBlock b{};
        g_DocDevManager->GetDocDev(&b);
        return b;
    }
    CWObj* ColourElement(int side) {
        CWObj* e = CreateElement(side, 1, 0, ET_RECT, RectRecord{10, 10, 100, 100}, PenRecord{}, FillRecord{1, 0xFF, 0},
                                 TextPropsRecord{}, LaserRecord{});
        ElementLists.sides[side].main.push_back(e);
        return e;
    }
};

const char* kBreloN =
    "[Spooler]\nCount=1\n[Queue1]\nName=Vantro BRELO-N Card Printer\nType=5\nPort=USB004\n";

// Page 1 goes from a colour ribbon (0) to a monochrome one (3) while
// side 0 holds a colour element: one question; Cancel keeps the old
// ribbon, OK the new one, and the element goes to the monochrome layer.
TEST_F(PrintSetupFixture, ColourRibbonQuestion) {
    struct Case {
        int answer;
        std::uint32_t ribbon;
        int layer;
    };
    for (const Case& c : {Case{brelo::IDCANCEL, 0u, 1}, Case{brelo::IDOK, 3u, 2}}) {
        SCOPED_TRACE(c.answer);
        Printers(kBreloN);
        Bind();
        DocDevBlock b = Block();
        b.settings.dwPrtUse = 1;
        b.settings.dwPrtRibbon = 0;
        g_DocDevManager->SetDocDev(b);
        CWObj* e = ColourElement(0);
        Answer([](PrintSettings& s) { s.dwPrtRibbon = 3; });
        brelo::testing::ScriptedDialogs boxes;
        boxes.AnswerMessageBox(c.answer, u"R2265");
        view->DoPrintSetup(1);
        EXPECT_EQ(boxes.MessageBoxes().size(), 1u);
        EXPECT_EQ(Block().settings.dwPrtRibbon, c.ribbon);
        EXPECT_EQ(e->GetGraphic()->GetLayer(), c.layer);
        EXPECT_TRUE(doc.IsModified());
        ClearAllElementLists(doc.Selection());
    }
}

// A cancelled dialog changes nothing; shown or not, the design's settings
// are written into the printer's settings record handed to the application.
TEST_F(PrintSetupFixture, CancelAndTheSetupWrittenBack) {
    Printers(kBreloN);
    Bind();
    DocDevBlock b = Block();
    b.settings.dwPrtQuality = 7;
    b.SetOrientation(1);
    g_DocDevManager->SetDocDev(b);
    Answer(nullptr, false);
    {
        brelo::testing::ScriptedDialogs boxes;
        view->DoPrintSetup(1);
        EXPECT_TRUE(boxes.MessageBoxes().empty());
    }
    EXPECT_FALSE(doc.IsModified());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].printer, QString("Vantro BRELO-N Card Printer"));
    EXPECT_EQ(requests[0].port, QString("USB004"));
    EXPECT_EQ(requests[0].orientation, 1);
    EXPECT_EQ(SettingsOf(requests[0].devMode).dwPrtQuality, 7u);
    const AppPrinterSelection& app = GetAppPrinterSelection();
    EXPECT_EQ(DevNamesText(app.names, 1), u"Vantro BRELO-N Card Printer");
    QByteArray handed(reinterpret_cast<const char*>(app.devMode.bytes.data()), qsizetype(app.devMode.bytes.size()));
    EXPECT_EQ(SettingsOf(handed).dwPrtQuality, 7u);

    // Without the dialog the setup is rebound and the design marked modified.
    requests.clear();
    view->DoPrintSetup(0);
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(Block().settings.dwPrtQuality, 7u);
    EXPECT_EQ(g_CardMetrics.szPaper.width(), 636);  // portrait
}

// A split ribbon on either page is announced after the binding.
TEST_F(PrintSetupFixture, RibbonSplitMessage) {
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        Printers(page == 1 ? kBreloN : "[Spooler]\nCount=1\n[Queue1]\nName=Vantro BRELO-P Card Printer\nType=6\n");
        Bind();
        Answer([page](PrintSettings& s) { (page == 1 ? s.dwPrtRibbonSplit : s.dwPrtRibbonSplit2) = 1; });
        brelo::testing::ScriptedDialogs boxes;
        boxes.AnswerMessageBox(brelo::IDOK, u"M0118");
        view->DoPrintSetup(1);
    }
}

// A BRELO-P setup enabling page 2 on a printer with one printer module
// comes back with page 2 off; a printer with two modules keeps it.
TEST_F(PrintSetupFixture, PageTwoNeedsASecondModule) {
    struct Case {
        const char* port;
        std::uint32_t use2;
    };
    for (const Case& c : {Case{"IP_S01", 0u}, Case{"IP_D02", 1u}}) {
        SCOPED_TRACE(c.port);
        Printers(std::string("[Spooler]\nCount=1\n[Queue1]\nName=Vantro BRELO-P Card Printer\nType=6\nPort=") + c.port +
                 "\n[Printers]\nCount=2\n"
                 "[Printer1]\nLibrary=P\nName=Single\nId=S01\nDeviceName=BRELO-P USB 1\nProductId=0x1200\n"
                 "Modules=0x10,0x40,0x60,0x70\n"
                 "[Printer2]\nLibrary=P\nName=Dual\nId=D02\nDeviceName=BRELO-P USB 2\nProductId=0x1200\n"
                 "Modules=0x10,0x40,0x41,0x70\n");
        Bind();
        Answer([](PrintSettings& s) { s.dwPrtUse2 = 1; });
        brelo::testing::ScriptedDialogs boxes;
        boxes.AllowUnexpected(true);
        view->DoPrintSetup(1);
        EXPECT_EQ(Block().settings.dwPrtUse2, c.use2);
    }
}

// A printer that does not answer as a family printer: 2288 with its name,
// the setup as it was, the design still marked modified.
TEST_F(PrintSetupFixture, NotAFamilyPrinter) {
    Printers("[Spooler]\nCount=1\n[Queue1]\nName=Office Printer\nType=5\nAnswer=None\n");
    Bind();
    g_BreloDB.m_printer.device = QString("Office Printer");
    const DocDevBlock before = Block();
    brelo::testing::ScriptedDialogs boxes;
    boxes.AnswerMessageBox(brelo::IDOK, u"R2288 Office Printer");
    view->DoPrintSetup(0);
    const DocDevBlock after = Block();
    EXPECT_EQ(std::memcmp(&before.settings, &after.settings, sizeof(PrintSettings)), 0);
    EXPECT_TRUE(doc.IsModified());
}

// A missing printer: the BRELO-N default setup and its default printer name.
TEST_F(PrintSetupFixture, MissingPrinterTakesTheFamilyDefault) {
    Printers(kBreloN);
    Bind();
    g_BreloDB.m_printer.device = QString("Gone Printer");
    brelo::testing::ScriptedDialogs boxes;
    boxes.AllowUnexpected(true);  // the lookup's own box for the unknown name
    view->DoPrintSetup(0);
    EXPECT_EQ(g_BreloDB.m_printer.device.str(), QString("Vantro BRELO-N Card Printer"));
    EXPECT_EQ(g_BreloDB.m_model_code, 5);
}

// With "MSTRACK2" present only tracks 1 and 3 get a field; track 2 keeps
// its cells. The wizard's layout sets orientation and sides.
TEST_F(PrintSetupFixture, EncodingFields) {
    Printers(kBreloN);
    Bind();
    GetMagTrackSet().Create();
    auto* existing = new CGFld;
    existing->SetName(u"MSTRACK2");
    existing->m_index = GetFieldCount() + 1;
    IncFieldCount();
    GetFieldList().AddTail(existing);
    const MagCellList track2 = GetMagTrackSet().GetTrack(2)->GetCellList();
    g_BreloDB.m_ic_fields = "ICFIELD1|String|100#";
    g_BreloDB.m_rf_fields = "";
    g_BreloDB.m_card_layout = 4;
    view->EnsureEncodingFields(1);
    EXPECT_NE(FindFieldByName(u"ICFIELD1"), nullptr);
    EXPECT_EQ(FindFieldByName(u"RFFIELD1"), nullptr);
    for (int t : {1, 3}) {
        SCOPED_TRACE(t);
        CGFld* f = FindFieldByName(t == 1 ? u"MSTRACK1" : u"MSTRACK3");
        ASSERT_NE(f, nullptr);
        MagTrack* track = GetMagTrackSet().GetTrack(t);
        EXPECT_TRUE(track->IsEnabled());
        MagCell* head = track->FindCell(0);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->m_groupLength, t == 1 ? 76 : 104);
        EXPECT_EQ(head->m_fieldIndex, f->m_index);
    }
    const MagCellList& after = GetMagTrackSet().GetTrack(2)->GetCellList();
    ASSERT_EQ(after.size(), track2.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].m_groupLength, track2[i].m_groupLength);
    EXPECT_EQ(GetFieldCount(), existing->m_index + 3);  // ICFIELD1, MSTRACK1, MSTRACK3
    const DocDevBlock b = Block();
    EXPECT_EQ(b.Orientation(), 1);
    EXPECT_EQ(b.settings.dwPrtSide, 2u);
    EXPECT_EQ(b.settings.dwPrtUse, 1u);
    EXPECT_EQ(b.settings.dwEncUse, 1u);
    EXPECT_EQ(g_BreloDB.m_mag_encoding, 1);
    EXPECT_TRUE(doc.IsModified());  // the field change marks the design
}

// Mask files of the driver's data folder give the three masks by the
// pixel rules; a missing file gives the fill rules.
TEST_F(PrintSetupFixture, SideMasksFromTheDriverFolder) {
    Printers(kBreloN);
    Bind();
    const QSize card = g_CardMetrics.szPaper;
    ASSERT_FALSE(card.isEmpty());
    QDir().mkpath(QString::fromStdString(brelo::printsys::DriverDataFolder()));
    QImage file(card, QImage::Format_RGB32);
    file.fill(qRgb(0, 255, 0));                   // mask 0: 0, mask 1: 0, mask 2: 255
    file.setPixel(1, 0, qRgb(200, 100, 100));     // 255, 255, 128
    file.setPixel(2, 0, qRgb(127, 254, 192));     // 255, 0, 0
    ASSERT_TRUE(file.save(CDesignView::MaskFilePath(3, false), "BMP"));
    DocDevBlock b = Block();
    b.settings.dwPrtUse = 1;
    b.settings.dwPrtSide = 0;   // front only
    b.settings.dwPrtMediaFront = 0x103;  // the low byte is the number
    b.settings.dwPrtUse2 = 1;
    b.settings.dwPrtSide2 = 0;
    b.settings.dwPrtMediaFront2 = 5;     // no such file
    g_DocDevManager->SetDocDev(b);
    g_InvertBlack = 1;
    g_InvertOverlay = 0;
    view->DeleteSideMasks();
    view->LoadSideMasks();
    struct Px {
        int x, m0, m1, m2;
    };
    for (const Px& p : {Px{0, 0, 0, 255}, Px{1, 255, 255, 128}, Px{2, 255, 0, 0}}) {
        SCOPED_TRACE(p.x);
        EXPECT_EQ(qRed(view->SideMask(0, 0).pixel(p.x, 0)), p.m0);
        EXPECT_EQ(qRed(view->SideMask(0, 1).pixel(p.x, 0)), p.m1);
        EXPECT_EQ(qRed(view->SideMask(0, 2).pixel(p.x, 0)), p.m2);
    }
    EXPECT_TRUE(view->SideMask(1, 0).isNull());   // back not printed
    EXPECT_EQ(view->SideMask(2, 0).pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(view->SideMask(2, 1).pixel(5, 5), qRgb(255, 255, 255));  // inverted black
    EXPECT_EQ(view->SideMask(2, 2).pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(view->SideMask(0, 0).size(), card);
    EXPECT_EQ(CDesignView::MaskFilePath(3, true).section('/', -1), QString("cardprinter_mask_3_T.bmp"));
}

}  // namespace

namespace {

// After a property change the selected elements leave their edit and their
// handles follow the new frame.
TEST_F(PrintSetupFixture, FinishGeometryEditEndsEditsAndPlacesHandles) {
    Printers(kBreloN);
    Bind();
    CWObj* a = ColourElement(0);
    CWObj* b = ColourElement(0);
    doc.Selection().Select(a, 1);
    doc.Selection().Select(b, 1);
    for (CWObj* e : {a, b}) e->BeginEdit(5);
    ASSERT_NE(a->GetShadow(), nullptr);
    a->GetShadow()->GetGraphic()->SetRect(200, 100, 400, 300, 0);  // the edit works on the shadow
    const int before = a->GetTracker()->GetHandle(0)->GetX();
    view->FinishGeometryEdit(a->GetGraphic());
    for (CWObj* e : {a, b}) EXPECT_EQ(e->IsEditing(), 0);
    EXPECT_EQ(a->GetGraphic()->GetRect().left, 200);
    EXPECT_NE(a->GetTracker()->GetHandle(0)->GetX(), before);
}

}  // namespace
