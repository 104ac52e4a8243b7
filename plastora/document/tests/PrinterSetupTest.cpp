// The printer setup block: the document's layers and sides from it, its
// installation, the driver's four private layouts and their rules, the
// older setups' converters and the identification of the family drivers.
#include <gtest/gtest.h>

#include <cstring>

#include "DesignBytes.h"
#include "document/CDDoc.h"
#include "document/CDView.h"
#include "document/CardMetrics.h"
#include "document/DocDevManager.h"
#include "document/DriverIdent.h"
#include "document/DriverSettings.h"
#include "document/OldSetups.h"
#include "document/PrinterLookup.h"
#include "driver/PrintSystem.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "testing/TempDir.h"

namespace {

using brelo::testing::ScopedBreloRoot;

uint32_t Get32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// A spooler with one queue of each family driver type and a foreign one.
void WriteSpooler(const std::string& root, const std::string& extra = "", int count = 7) {
    const std::string ini =
        "[Spooler]\nCount=" + std::to_string(count) + "\n"
        "[Queue1]\nName=Vantro BRELO-M Card Printer\nType=4\n"
        "[Queue2]\nName=Vantro BRELO-N Card Printer\nType=5\n"
        "[Queue3]\nName=Vantro BRELO-P Card Printer\nType=6\nPort=USB007\n"
        "[Queue4]\nName=Vantro BRELO-T Card Printer\nType=8\n"
        "[Queue5]\nName=Office Laser\nType=0\nDriverExtra=40\n"
        "[Queue6]\nName=Vantro BRELO-N Silent\nType=5\nAnswer=None\n"
        "[Queue7]\nName=Vantro BRELO-N Wrong Answer\nType=5\nAnswer=Wrong\n" +
        extra;
    brelo::WriteFileAtomic(root + "/printers.ini", ini);
    brelo::printsys::Configure();
}

class SetupTest : public ::testing::Test {
protected:
    void SetUp() override { WriteSpooler(root.path()); }
    void TearDown() override { brelo::printsys::Configure(root.path() + "/none.ini"); }
    ScopedBreloRoot root;
};

TEST(DocumentLayers, ApplyDocDevGivesSidesAndLayersPerRibbon) {
    CDDoc doc;
    // ribbon, split flag, back colour, page-1 rows as masks (side 0, side 1)
    struct Case { uint32_t ribbon, split, colorBack; int front, back; } page1[] = {
        {0, 0, 0, 7, 7}, {0, 1, 0, 5, 2}, {2, 1, 0, 5, 2}, {7, 0, 0, 7, 7},
        {1, 0, 0, 7, 7}, {1, 0, 3, 7, 2}, {3, 1, 0, 6, 6}, {9, 0, 0, 6, 6},
        {4, 0, 0, 2, 2}, {6, 1, 0, 2, 2}, {8, 0, 0, 15, 15}, {8, 1, 0, 13, 2},
        {11, 1, 0, 7, 7}, {18, 0, 0, 7, 7}, {14, 1, 0, 1, 2}, {21, 0, 0, 3, 3},
        {16, 0, 1, 3, 2}, {16, 0, 0, 3, 3}, {17, 1, 0, 9, 2}, {17, 0, 0, 11, 11},
        {20, 1, 0, 9, 6}, {20, 0, 0, 11, 11},
    };
    auto mask = [&](int side) {
        return doc.GetLayerEnabled(side, 1) | doc.GetLayerEnabled(side, 2) << 1 | doc.GetLayerEnabled(side, 4) << 2 |
               doc.GetLayerEnabled(side, 8) << 3;
    };
    for (const auto& c : page1) {
        DocDevBlock b{};
        b.settings.dwPrtUse = 1;
        b.settings.dwPrtSide = 2;
        b.settings.dwPrtRibbon = c.ribbon;
        b.settings.dwPrtRibbonSplit = c.split;
        b.settings.dwPrtColorBack = c.colorBack;
        doc.ApplyDocDev(b);
        EXPECT_EQ(mask(0), c.front) << c.ribbon << "/" << c.split;
        EXPECT_EQ(mask(1), c.back) << c.ribbon << "/" << c.split;
    }
    // Codes without a row leave the rows as they were.
    for (uint32_t code : {10u, 13u, 15u, 19u, 22u}) {
        DocDevBlock b{};
        b.settings.dwPrtUse = 1;
        b.settings.dwPrtRibbon = 4;
        doc.ApplyDocDev(b);
        b.settings.dwPrtRibbon = code;
        doc.ApplyDocDev(b);
        EXPECT_EQ(mask(0), 2) << code;
    }
    // Page 2 has its own table and only applies when page 2 is printed.
    struct Case2 { uint32_t ribbon, split; int front, back; } page2[] = {
        {1, 0, 7, 2}, {11, 0, 7, 6}, {8, 1, 13, 2}, {17, 0, 11, 11}, {0, 1, 5, 2},
    };
    for (const auto& c : page2) {
        DocDevBlock b{};
        b.settings.dwPrtUse2 = 1;
        b.settings.dwPrtSide2 = 2;
        b.settings.dwPrtRibbon2 = c.ribbon;
        b.settings.dwPrtRibbonSplit2 = c.split;
        doc.ApplyDocDev(b);
        EXPECT_EQ(mask(2), c.front) << c.ribbon;
        EXPECT_EQ(mask(3), c.back) << c.ribbon;
    }
    DocDevBlock off{};
    off.settings.dwPrtRibbon2 = 4;  // page 2 not printed: rows stay
    doc.ApplyDocDev(off);
    EXPECT_EQ(mask(2), 5);
    // Overlay column for any other layer code.
    EXPECT_EQ(doc.GetLayerEnabled(3, 16), doc.GetLayerEnabled(3, 8));

    // Printed sides.
    struct Sides { uint32_t use, side, use2, side2; int p[4]; } sides[] = {
        {1, 0, 0, 0, {1, 0, 0, 0}}, {1, 1, 0, 0, {0, 1, 0, 0}}, {1, 2, 1, 1, {1, 1, 0, 1}}, {0, 2, 1, 2, {0, 0, 1, 1}},
    };
    for (const auto& c : sides) {
        DocDevBlock b{};
        b.settings.dwPrtUse = c.use;
        b.settings.dwPrtSide = c.side;
        b.settings.dwPrtUse2 = c.use2;
        b.settings.dwPrtSide2 = c.side2;
        doc.ApplyDocDev(b);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(doc.GetDocInt(i), c.p[i]);
            EXPECT_EQ(g_SidePrinted[i], c.p[i]);
        }
    }
}

TEST(DocumentLayers, DefaultLayerAndColourRibbons) {
    CDDoc doc;
    CDView view;
    CDView::SetActiveViewOfFrame(&view);
    struct Case { uint32_t ribbon, split, ribbon2, split2; int side; int want; } cases[] = {
        {0, 1, 0, 0, 1, 2}, {0, 0, 0, 0, 1, 1}, {8, 1, 0, 0, 0, 1}, {0, 0, 7, 1, 3, 2}, {0, 0, 7, 1, 2, 1},
        {1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 2}, {12, 0, 0, 0, 1, 1}, {21, 0, 0, 0, 0, 1}, {3, 0, 0, 0, 0, 2},
        {22, 0, 0, 0, 0, 2}, {0, 0, 5, 0, 2, 2},
    };
    for (const auto& c : cases) {
        doc.Block().settings.dwPrtRibbon = c.ribbon;
        doc.Block().settings.dwPrtRibbonSplit = c.split;
        doc.Block().settings.dwPrtRibbon2 = c.ribbon2;
        doc.Block().settings.dwPrtRibbonSplit2 = c.split2;
        EXPECT_EQ(doc.GetDefaultLayer(c.side), c.want) << c.ribbon << " side " << c.side;
        view.m_currentSide = c.side;
        EXPECT_EQ(doc.GetDefaultLayer(-1), c.want);
    }
    int colour = 0;
    for (int code = 0; code <= 25; ++code) colour += CDDoc::IsColourRibbon(code);
    EXPECT_EQ(colour, 12);
    EXPECT_EQ(CDDoc::IsColourRibbon(13), 0);
    CDView::SetActiveViewOfFrame(nullptr);
}

TEST_F(SetupTest, InstallingASetupSettlesThePrinterProperties) {
    CDDoc doc;
    DocDevBlock b{};
    b.SetDeviceName(u"Vantro BRELO-T Card Printer");
    b.SetWord(DevModeOffsets::kPrintQuality, 1200);
    b.settings.dwASResolution = 2;
    b.SetOrientation(1);
    g_DocDevManager->SetDocDev(b);
    EXPECT_EQ(g_DeviceType, 8);
    EXPECT_EQ(g_DocDevManager->isTSize, 1);
    EXPECT_EQ(g_DocDevManager->isHDPI, 0);
    EXPECT_EQ(g_PrinterDpi, 300);
    // The resolution rule always replaces what the block carried.
    EXPECT_EQ(doc.Block().Word(DevModeOffsets::kPrintQuality), 300);
    EXPECT_EQ(doc.Block().Word(DevModeOffsets::kYResolution), 300);
    EXPECT_EQ(doc.Block().settings.dwASResolution, 0u);
    EXPECT_EQ(g_DocDevCopy.Word(DevModeOffsets::kPrintQuality), 300);
    EXPECT_EQ(g_DeviceName, u"Vantro BRELO-T Card Printer");
    // Portrait turns the larger card.
    EXPECT_EQ(g_CardMetrics.szPaper, QSize(664, 1040));

    // The manager's own block installed again gives the same result.
    DocDevBlock copy;
    g_DocDevManager->GetDocDev(&copy);
    g_DocDevManager->SetDocDev(copy);
    EXPECT_EQ(std::memcmp(&copy, &doc.Block(), sizeof(copy)), 0);

    // A 600-dpi name, and an unknown printer: no driver type is kept.
    b.SetDeviceName(u"High Speed Printer");
    b.SetOrientation(2);
    g_DocDevManager->SetDocDev(b);
    EXPECT_EQ(g_DocDevManager->isHDPI, 1);
    EXPECT_EQ(g_PrinterDpi, 600);
    EXPECT_EQ(doc.Block().settings.dwASResolution, 3u);
    EXPECT_EQ(g_DeviceType, 0);
    EXPECT_EQ(g_CardMetrics.szPaper, QSize(1012, 636));

    EXPECT_EQ(CDocDevManager::IsHighDPI(), 0);
    CDocDevManager::SetHighDPI(true);
    EXPECT_EQ(CDocDevManager::IsHighDPI(), 1);
    CDocDevManager::SetHighDPI(false);
}

TEST_F(SetupTest, FamilyDriversAreIdentifiedThroughTheEscape) {
    struct Case { const char16_t* name; int type; } cases[] = {
        {u"Vantro BRELO-M Card Printer", 4}, {u"Vantro BRELO-N Card Printer", 5},
        {u"Vantro BRELO-P Card Printer", 6}, {u"Vantro BRELO-T Card Printer", 8},
        {u"Office Laser", 0},                {u"Vantro BRELO-N Silent", 0},
        {u"Vantro BRELO-N Wrong Answer", 0}, {u"Not Installed", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(GetDriverModelType(c.name), c.type) << std::string(c.name, c.name + 5);
    EXPECT_EQ(brelo::printsys::OpenContextCount(), 0u);  // every context deleted

    // A name cut to 32 characters is identified through its full name.
    EXPECT_EQ(GetPrinterModelType(std::u16string(u"Vantro BRELO-P Card Printer").substr(0, 20)), 0);
    const std::string ini = "[Queue8]\nName=Vantro BRELO-P Card Printer Station 2\nType=6\n";
    WriteSpooler(root.path(), ini, 8);
    const std::u16string cut = std::u16string(u"Vantro BRELO-P Card Printer Station 2").substr(0, 32);
    EXPECT_EQ(GetDriverModelType(cut), 0);
    EXPECT_EQ(GetPrinterModelType(cut), 6);
    std::u16string name = u"vantro brelo-p";
    std::u16string port;
    ASSERT_TRUE(ResolvePrinterFullName(name, &port));
    EXPECT_EQ(name, u"Vantro BRELO-P Card Printer");  // the shortest match
    EXPECT_EQ(port, u"USB007");

    // Multipliers are settings on both sides: a driver answering with
    // another multiplier than the program expects is no family driver.
    brelo::reg::SetDword(kDriverSettingsKey, u"Multiplier6", 12345);
    EXPECT_EQ(GetDriverModelType(u"Vantro BRELO-P Card Printer"), 0);
    WriteSpooler(root.path(), "[Driver]\nMultiplier6=12345\n");
    EXPECT_EQ(GetDriverModelType(u"Vantro BRELO-P Card Printer"), 6);
    brelo::reg::DeleteValue(kDriverSettingsKey, u"Multiplier6");
}

TEST_F(SetupTest, ChallengesOfTheSameSecondAreEqual) {
    static std::time_t fixed = 1000;
    SetDriverIdentClockForTests([] { return fixed; });
    const brelo::printsys::HDC ic = brelo::printsys::CreateIC(u"Vantro BRELO-N Card Printer");
    EXPECT_EQ(ExchangeDriverIdent(ic), 5);
    const uint32_t first = brelo::printsys::LastIdentChallenge();
    EXPECT_EQ(ExchangeDriverIdent(ic), 5);
    EXPECT_EQ(brelo::printsys::LastIdentChallenge(), first);
    EXPECT_LE(first, 32767u);
    fixed = 1001;
    EXPECT_EQ(ExchangeDriverIdent(ic), 5);
    EXPECT_NE(brelo::printsys::LastIdentChallenge(), first);
    brelo::printsys::DeleteDC(ic);
    SetDriverIdentClockForTests(nullptr);
}

// A private area filled with a distinct word at every 4-byte offset.
std::vector<uint8_t> DistinctArea(int size) {
    std::vector<uint8_t> a(size_t(size), 0);
    for (int at = 12; at + 4 <= size; at += 4) Put32(&a[size_t(at)], uint32_t(at) * 7 + 1);
    return a;
}

TEST(DriverLayouts, EachLayoutCarriesItsFieldsBothWays) {
    struct Case { int type; int size; void (*in)(const uint8_t*, DocDevBlock&); void (*out)(const DocDevBlock&, uint8_t*); } cases[] = {
        {5, kOemDevNSize, DevModeToSettings_BreloN, SettingsToDevMode_BreloN},
        {8, kOemDevTSize, DevModeToSettings_BreloT, SettingsToDevMode_BreloT},
        {6, kOemDevPSize, DevModeToSettings_BreloP, SettingsToDevMode_BreloP},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> area = DistinctArea(c.size);
        DocDevBlock b;
        std::memset(&b, 0xAB, sizeof(b));
        c.in(area.data(), b);
        const PrintSettings& s = b.settings;
        EXPECT_EQ(s.dwASMain, Get32(&area[12])) << c.type;
        EXPECT_EQ(s.dwIOSupply, Get32(&area[c.type == 6 ? 108 : 152])) << c.type;
        EXPECT_EQ(s.dwPrtRibbon, Get32(&area[c.type == 6 ? 4240 : 4288])) << c.type;
        EXPECT_EQ(std::memcmp(s.header, "\xAB\xAB\xAB\xAB", 4), 0) << "header untouched";
        if (c.type != 6) {
            // No page 2, no external encoder on these models.
            EXPECT_EQ(s.dwPrtUse2, 0u);
            EXPECT_EQ(s.strEncExTrack1[0], 0);
            EXPECT_EQ(s.dwEncExCoer, 0u);
            EXPECT_EQ(s.dwEncExSide, s.dwEncInSide);
            EXPECT_EQ(s.dwSpare4, 0xABABABABu);  // not a field of these layouts
        } else {
            EXPECT_EQ(s.dwSpare1, Get32(&area[104]));
            EXPECT_EQ(s.dwASCorrectColor, Get32(&area[24872]));
            EXPECT_EQ(s.dwEdgeSize, 0xABABABABu);
        }
        if (c.type == 8) {
            EXPECT_EQ(s.dwTWord1, Get32(&area[4388]));
            EXPECT_EQ(s.dwTWord7, Get32(&area[4320]));
            EXPECT_EQ(s.dwNWord1, 0xABABABABu);
        }
        if (c.type == 5) {
            EXPECT_EQ(s.dwNWord1, Get32(&area[4320]));
        }
        // Texts are terminated within their fields.
        std::vector<uint8_t> back(size_t(c.size), 0);
        c.out(b, back.data());
        EXPECT_EQ(Get32(&back[12]), Get32(&area[12])) << c.type;
    }
}

TEST(DriverLayouts, FieldPlacesOfTheLayouts) {
    // settings field, its place in the layout's area, layout
    struct Case { uint32_t PrintSettings::*field; int area; int type; } cases[] = {
        {&PrintSettings::dwPrtRibbon, 4288, 5},      {&PrintSettings::dwPrtQuality, 4296, 5},
        {&PrintSettings::dwPrtSpeed, 4292, 5},       {&PrintSettings::dwEncInMagRepeat, 4416, 5},
        {&PrintSettings::dwASResolution, 112, 5},    {&PrintSettings::dwPrtWord1, 4316, 5},
        {&PrintSettings::dwASBPResinOnly, 68, 5},    {&PrintSettings::dwEncOptionJ, 4480, 5},
        {&PrintSettings::dwASWaitICTime, 108, 8},    {&PrintSettings::dwTWord5, 120, 8},
        {&PrintSettings::dwTWord6, 128, 8},          {&PrintSettings::dwLamOverlay, 4360, 8},
        {&PrintSettings::dwEncInMagRepeat, 24884, 6}, {&PrintSettings::dwEncExMagRepeat, 24888, 6},
        {&PrintSettings::dwOptSeparate, 24892, 6},   {&PrintSettings::dwASFastAlignment, 24896, 6},
        {&PrintSettings::dwLamOverlay2, 8444, 6},    {&PrintSettings::dwPrtRibbonSplit2, 8420, 6},
        {&PrintSettings::dwIOOutput, 116, 6},        {&PrintSettings::dwASWaitExICPos, 100, 6},
        {&PrintSettings::dwASBPResin, 8300, 4},      {&PrintSettings::dwIOSupply, 8288, 4},
        {&PrintSettings::dwPrtDither, 8312, 4},      {&PrintSettings::dwEdgeSize, 60, 4},
        {&PrintSettings::dwPrtHeatControl, 72, 4},   {&PrintSettings::dwPrtMediaBack, 8324, 4},
    };
    for (const auto& c : cases) {
        DocDevBlock b{};
        b.settings.*c.field = 0x5A5A0000u + uint32_t(c.area);
        std::vector<uint8_t> area(size_t(PrivateAreaSizeOf(c.type)), 0);
        DrvDevMode r;
        r.modelType = c.type;
        r.devmode.assign(220 + area.size(), 0);
        r.size = int32_t(r.devmode.size()) + 16;
        r.LocatePrivateArea();
        ASSERT_TRUE(r.FromSettings(b));
        EXPECT_EQ(Get32(r.privateArea + c.area), 0x5A5A0000u + uint32_t(c.area)) << c.type << " @" << c.area;
        DocDevBlock in{};
        ASSERT_TRUE(r.ToSettings(in));
        EXPECT_EQ(in.settings.*c.field, 0x5A5A0000u + uint32_t(c.area)) << c.type << " @" << c.area;
    }
    // Texts: the JIS tracks and the marker texts.
    DocDevBlock b{};
    CopyTerminatedText(b.settings.strEncInJISTrack, 100, u"JIS", 3);
    CopyTerminatedText(b.settings.strEncInMark[3], 10, u"|J", 2);
    CopyTerminatedText(b.settings.strEncExJISTrack, 100, u"EXJ", 3);
    std::vector<uint8_t> n(kOemDevNSize, 0), p(kOemDevPSize, 0);
    SettingsToDevMode_BreloN(b, n.data());
    SettingsToDevMode_BreloP(b, p.data());
    EXPECT_EQ(n[10628], 'J');
    EXPECT_EQ(n[12676 + 3 * 20], '|');
    EXPECT_EQ(n[12676 + 3 * 20 + 2], 'J');
    EXPECT_EQ(p[14616], 'J');
    EXPECT_EQ(p[22824], 'E');
    // A text without a terminator in the area is cut and terminated.
    std::fill(n.begin() + 4484, n.begin() + 4484 + 2048, 'A');
    DocDevBlock cut{};
    DevModeToSettings_BreloN(n.data(), cut);
    EXPECT_EQ(cut.settings.strEncInTrack1[1022], u'\x4141');
    EXPECT_EQ(cut.settings.strEncInTrack1[1023], 0);
}

TEST(DriverLayouts, BreloPRulesOnTheWayOut) {
    DocDevBlock b{};
    std::vector<uint8_t> area(kOemDevPSize, 0);
    struct Case { uint32_t ribbon, speed; uint32_t wantRibbon, wantSpeed; } cases[] = {
        {13, 0, 12, 1}, {12, 2, 12, 2}, {5, 3, 5, 1}, {13, 1, 12, 1},
    };
    for (const auto& c : cases) {
        b.settings.dwPrtRibbon = b.settings.dwPrtRibbon2 = c.ribbon;
        b.settings.dwPrtSpeed = b.settings.dwPrtSpeed2 = c.speed;
        b.settings.dwPrtWord1 = 0x12345678;
        b.settings.dwASResolution = 3;
        SettingsToDevMode_BreloP(b, area.data());
        EXPECT_EQ(Get32(&area[4240]), c.wantRibbon);
        EXPECT_EQ(Get32(&area[8392]), c.wantRibbon);
        EXPECT_EQ(Get32(&area[4248]), c.wantSpeed);
        EXPECT_EQ(Get32(&area[8400]), c.wantSpeed);
        EXPECT_EQ(Get32(&area[24900]), 2u);
        EXPECT_EQ(area[24904] | (area[24905] << 8), 0x5678);
        EXPECT_EQ(area[24906], 0);
        EXPECT_EQ(Get32(&area[104]), 3u);
        // On the way in the codes are copied as they are.
        DocDevBlock in{};
        Put32(&area[4240], 13);
        DevModeToSettings_BreloP(area.data(), in);
        EXPECT_EQ(in.settings.dwPrtRibbon, 13u);
        EXPECT_EQ(in.settings.dwASResolution, 0u);
        EXPECT_EQ(in.settings.dwSpare1, 3u);
    }
}

TEST(DriverLayouts, DefaultLayoutRules) {
    // dwDocQuality round trips: 0, 2, 4, 5 kept; 1 and 3 become 5.
    struct Q { uint32_t stored, back; } qs[] = {{0, 0}, {2, 2}, {4, 4}, {5, 5}, {1, 5}, {3, 5}};
    for (const auto& q : qs) {
        std::vector<uint8_t> area(kOemDevMSize, 0);
        Put32(&area[8304], q.stored);
        Put32(&area[8328], 2);   // laminate side
        Put32(&area[92], 2);     // manual encoding
        Put32(&area[76], 4);     // track code
        Put32(&area[40], 3);     // flip
        Put32(&area[36], 1);     // ribbon split
        DocDevBlock b;
        std::memset(&b, 0x5A, sizeof(b));
        DevModeToSettings_Default(area.data(), b);
        const PrintSettings& s = b.settings;
        EXPECT_EQ(s.header[0], 0) << "whole record cleared first";
        EXPECT_EQ(s.dwPrtUse, 0u);
        EXPECT_EQ(s.dwEncUse, 1u);
        EXPECT_EQ(s.dwLamUse, 1u);
        EXPECT_EQ(s.dwLamSide, 1u);
        EXPECT_EQ(s.dwEncInCoer, 1u);
        EXPECT_EQ(s.dwEncInOption, 1u);
        EXPECT_EQ(s.dwPrtFlipFront, 3u);
        EXPECT_EQ(s.dwPrtFlipBack, 3u);
        EXPECT_EQ(s.dwPrtRibbonSplit, 1u);
        std::vector<uint8_t> out(kOemDevMSize, 0xEE);
        SettingsToDevMode_Default(b, out.data());
        EXPECT_EQ(Get32(&out[8304]), q.back) << q.stored;
        EXPECT_EQ(Get32(&out[8328]), 2u);
        EXPECT_EQ(Get32(&out[8332]), 0u);
        EXPECT_EQ(Get32(&out[92]), 2u);
        EXPECT_EQ(Get32(&out[76]), 1u);
        EXPECT_EQ(Get32(&out[88]), 1u);
    }
    // Back colour: the driver's colour, else 1 for ribbons 1, 11 and 12.
    struct C { uint32_t color, ribbon, want; } cs[] = {{3, 1, 3}, {0, 11, 1}, {0, 12, 1}, {0, 2, 0}};
    for (const auto& c : cs) {
        std::vector<uint8_t> area(kOemDevMSize, 0);
        Put32(&area[8308], c.color);
        Put32(&area[8296], c.ribbon);
        DocDevBlock b{};
        DevModeToSettings_Default(area.data(), b);
        EXPECT_EQ(b.settings.dwPrtColorBack, c.want);
    }
    // A coercivity of 2 adds 3 to every track code on the way out.
    DocDevBlock b{};
    b.settings.dwEncInCoer = 2;
    b.settings.dwEncInOption = 1;
    std::vector<uint8_t> out(kOemDevMSize, 0);
    SettingsToDevMode_Default(b, out.data());
    EXPECT_EQ(Get32(&out[80]), 4u);
}

TEST_F(SetupTest, DevModesOfTheDriverAndOfHandles) {
    // Each family printer's DEVMODE converts to settings and back.
    for (const char16_t* name : {u"Vantro BRELO-M Card Printer", u"Vantro BRELO-N Card Printer",
                                 u"Vantro BRELO-P Card Printer", u"Vantro BRELO-T Card Printer"}) {
        std::u16string n = name;
        DrvDevMode* r = nullptr;
        ASSERT_EQ(LoadPrinterDevMode(&r, n), 1);
        ASSERT_NE(r->privateArea, nullptr);
        EXPECT_EQ(r->size, int(r->devmode.size()) + 16);
        EXPECT_EQ(r->privateArea + PrivateAreaSizeOf(r->modelType), r->devmode.data() + r->devmode.size());
        DocDevBlock b{};
        b.settings.dwPrtUse = 1;
        EXPECT_TRUE(r->FromSettings(b));
        EXPECT_TRUE(r->ToSettings(b));
        EXPECT_EQ(b.DeviceName(), u"") << "the block's public part went out with it";
        FreeDrvDevMode(&r);
        EXPECT_EQ(r, nullptr);
    }
    std::u16string unknown = u"Nobody";
    DrvDevMode* none = nullptr;
    EXPECT_EQ(LoadPrinterDevMode(&none, unknown), 0);
    EXPECT_EQ(none, nullptr);
    FreeDrvDevMode(&none);

    // A foreign printer's short DEVMODE has no private area: no conversion.
    std::u16string office = u"Office Laser";
    DrvDevMode* r = nullptr;
    ASSERT_EQ(LoadPrinterDevMode(&r, office), 1);
    EXPECT_EQ(r->modelType, 0);
    EXPECT_EQ(r->privateArea, nullptr);
    DocDevBlock b{};
    b.settings.dwPrtUse = 7;
    EXPECT_FALSE(r->ToSettings(b));
    EXPECT_EQ(b.settings.dwPrtUse, 7u);
    DevModeHandle h{r->devmode};
    EXPECT_EQ(r->WriteToHandle(h), 0);
    FreeDrvDevMode(&r);

    // Writing to a handle measures the area with the handle's own sizes.
    std::u16string p = u"Vantro BRELO-P Card Printer";
    ASSERT_EQ(LoadPrinterDevMode(&r, p), 1);
    DevModeHandle bigger{std::vector<uint8_t>(r->devmode.size() + 100, 0)};
    std::memcpy(bigger.bytes.data(), r->devmode.data(), 220);
    bigger.bytes[70] = uint8_t((r->devmode.size() + 100 - 220) & 0xFF);
    bigger.bytes[71] = uint8_t((r->devmode.size() + 100 - 220) >> 8);
    Put32(r->privateArea + 12, 0xCAFE);
    ASSERT_EQ(r->WriteToHandle(bigger), 1);
    EXPECT_EQ(Get32(&bigger.bytes[bigger.bytes.size() - kOemDevPSize + 12]), 0xCAFEu);
    DrvDevMode* fromHandle = nullptr;
    DevModeHandle original{r->devmode};
    ASSERT_EQ(DevModeFromHandle(&fromHandle, original), 1);
    EXPECT_EQ(fromHandle->modelType, 6);
    EXPECT_EQ(Get32(fromHandle->privateArea + 12), 0xCAFEu);
    FreeDrvDevMode(&fromHandle);
    FreeDrvDevMode(&r);
    DevModeHandle tiny{std::vector<uint8_t>(100, 0)};
    EXPECT_EQ(DevModeFromHandle(&fromHandle, tiny), 0);
}

TEST(DriverLayouts, DefaultSetups) {
    DocDevBlock n{};
    n.SetOrientation(1);
    n.settings.dwEncUseUserOption = 9;
    n.settings.dwNWord1 = 4;
    SetDefaultPrinterSetup_BreloN(n);
    EXPECT_EQ(n.DeviceName(), u"Vantro BRELO-N Card Printer");
    EXPECT_EQ(n.Orientation(), 1);
    EXPECT_EQ(n.settings.dwPrtUse, 1u);
    EXPECT_EQ(n.settings.dwPrtSide, 2u);
    EXPECT_EQ(n.settings.dwPrtRibbon2, 4u);
    EXPECT_EQ(n.settings.dwEncInOption, 1u);
    EXPECT_EQ(n.settings.dwPrtAntiAliasing, 2u);
    EXPECT_EQ(n.settings.dwASBPThreshold, 50u);
    EXPECT_EQ(n.settings.strEncInMark[0][0], 0);  // texts of the range emptied
    EXPECT_EQ(n.settings.dwNWord1, 0u);

    DocDevBlock p{};
    p.SetDeviceName(u"Mine");
    p.settings.abReservedTail[0] = 7;
    SetDefaultPrinterSetup_BreloP(p);
    EXPECT_EQ(p.DeviceName(), u"Mine");  // public part left as it is
    EXPECT_EQ(p.settings.dwPrtUse2, 1u);
    EXPECT_EQ(p.settings.dwPrtSide2, 2u);
    EXPECT_EQ(p.settings.dwEncInOption, 0u);
    EXPECT_EQ(p.settings.abReservedTail[0], 7);

    const std::vector<uint8_t> t = BuiltInTemplateImage();
    ASSERT_EQ(t.size(), 13216u);
    EXPECT_EQ(t[68] | (t[69] << 8), 220);
    EXPECT_EQ(t[70] | (t[71] << 8), 12996);
    EXPECT_EQ(t[78] | (t[79] << 8), 257);
    EXPECT_EQ(BuiltInBreloNImage().size(), 13760u);
    EXPECT_EQ(BuiltInBreloPImage().size(), 25720u);
    EXPECT_EQ(BuiltInBreloNImage()[784 + 12676], '|');
}

// An old settings record with a distinct word at every 4-byte offset.
std::vector<uint8_t> OldPayload(std::size_t oldSize) {
    std::vector<uint8_t> p(220 + oldSize, 0);
    p[0] = 'X';
    for (std::size_t at = 0; at + 4 <= oldSize; at += 4) Put32(&p[220 + at], uint32_t(at) | 0x80000000u);
    return p;
}
uint32_t OldWord(std::size_t oldOffset) { return uint32_t(oldOffset) | 0x80000000u; }

TEST(OldSetups, ConvertersMapTheirFields) {
    struct Case {
        int build;
        std::size_t payload;
        SetupConverter want;
    } pick[] = {
        {31, 25672, SetupConverter::Current}, {30, 25672, SetupConverter::Current}, {29, 25640, SetupConverter::Build29},
        {25, 25220, SetupConverter::Build24}, {23, 25207, SetupConverter::Build20Short},
        {20, 25208, SetupConverter::Build20Long}, {15, 20936, SetupConverter::Build15},
        {15, 20000, SetupConverter::Build16}, {14, 13216, SetupConverter::WholeDevMode},
    };
    for (const auto& c : pick) EXPECT_EQ(ConverterFor(c.build, c.payload), c.want) << c.build;

    DocDevBlock b;
    // Build 29: the T words get 0, 0, 7; resolution 0, anti-aliasing 2.
    std::vector<uint8_t> p29 = OldPayload(25420);
    ASSERT_TRUE(UpgradePrinterSetup(SetupConverter::Build29, p29.data(), p29.size(), b));
    EXPECT_EQ(b.devmode[0], 'X');
    EXPECT_EQ(b.settings.dwASMain, OldWord(12));
    EXPECT_EQ(b.settings.dwTWord3, 7u);
    EXPECT_EQ(b.settings.dwASResolution, 0u);
    EXPECT_EQ(b.settings.dwPrtAntiAliasing, 2u);
    EXPECT_EQ(b.settings.dwEncUse, OldWord(8468));
    EXPECT_EQ(b.settings.dwSpare2, OldWord(16684));
    EXPECT_EQ(b.settings.dwASBPResinOnly, OldWord(24884));
    EXPECT_EQ(b.settings.dwASWaitICUse, OldWord(24920));
    EXPECT_EQ(b.settings.dwTWord7, OldWord(25020));
    EXPECT_EQ(b.settings.dwNWord1, 0u);
    EXPECT_EQ(b.settings.abEncInReserved[0], 0);
    EXPECT_EQ(Get32(b.settings.abReservedTail), OldWord(25024));
    // Old texts are terminated within their fields.
    EXPECT_EQ(b.settings.strEncInTrack1[1023], 0);

    // Build 26 and 27 differ only in dwSpare5 and dwTWord5.
    std::vector<uint8_t> p27 = OldPayload(25004);
    DocDevBlock b26, b27;
    ASSERT_TRUE(UpgradePrinterSetup(SetupConverter::Build27, p27.data(), p27.size(), b27));
    ASSERT_TRUE(UpgradePrinterSetup(SetupConverter::Build26, p27.data(), p27.size(), b26));
    b27.settings.dwSpare5 = b26.settings.dwSpare5;
    b27.settings.dwTWord5 = b26.settings.dwTWord5;
    EXPECT_EQ(std::memcmp(&b26, &b27, sizeof(b26)), 0);
    EXPECT_EQ(b26.settings.dwPrtWord1, OldWord(25000));

    // Build 24: the reserved area is copied and dwPrtWord1 cleared.
    std::vector<uint8_t> p24 = OldPayload(25000);
    ASSERT_TRUE(UpgradePrinterSetup(SetupConverter::Build24, p24.data(), p24.size(), b));
    EXPECT_EQ(Get32(b.settings.abEncInReserved), OldWord(14840));
    EXPECT_EQ(b.settings.dwEncOptionJ, OldWord(24996));
    EXPECT_EQ(b.settings.dwPrtWord1, 0u);

    // Build 16: flip words 0 and 5 give the mask 2.
    std::vector<uint8_t> p16 = OldPayload(23048);
    Put32(&p16[220 + 4264], 0);
    Put32(&p16[220 + 4272], 5);
    ASSERT_TRUE(UpgradePrinterSetup(SetupConverter::Build16, p16.data(), p16.size(), b));
    EXPECT_EQ(b.settings.dwPrtFlipFront, 2u);
    EXPECT_EQ(b.settings.dwPrtDither, OldWord(4280));
    EXPECT_EQ(b.settings.dwEncUse, OldWord(8472));

    // Build 15 layout.
    std::vector<uint8_t> p15 = OldPayload(20716);
    ASSERT_TRUE(UpgradePrinterSetup(SetupConverter::Build15, p15.data(), p15.size(), b));
    EXPECT_EQ(b.settings.dwPrtHeatControl, OldWord(56));
    EXPECT_EQ(b.settings.dwASErase, OldWord(76));
    EXPECT_EQ(b.settings.dwLamUse, OldWord(4280));
    EXPECT_EQ(b.settings.dwEncExCoer, OldWord(12508));

    // Build 19 against 18 and the untouched fields: one file, one setup.
    std::vector<uint8_t> p19 = OldPayload(23052);
    ASSERT_TRUE(UpgradePrinterSetup(SetupConverter::Build19, p19.data(), p19.size(), b));
    EXPECT_EQ(b.settings.dwEncExCoer, OldWord(16688));
    EXPECT_EQ(b.settings.dwASFastAlignment, 0u);
    EXPECT_EQ(b.settings.dwASWaitICUse, 0u);
    ASSERT_TRUE(UpgradePrinterSetup(SetupConverter::Build18, p19.data(), p19.size(), b));
    EXPECT_EQ(b.settings.dwEncExCoer, OldWord(16684));

    // Before build 15: the oemdevM area at payload byte 784.
    std::vector<uint8_t> whole(784 + kOemDevMSize, 0);
    Put32(&whole[784 + 12], 42);
    ASSERT_TRUE(UpgradePrinterSetup(SetupConverter::WholeDevMode, whole.data(), whole.size(), b));
    EXPECT_EQ(b.settings.dwASMain, 42u);

    // A payload shorter than the record its converter reads is refused.
    for (SetupConverter c : {SetupConverter::Build29, SetupConverter::Build24, SetupConverter::Build16,
                             SetupConverter::Build15, SetupConverter::WholeDevMode}) {
        std::vector<uint8_t> shortPayload(220 + OldRecordBytesNeeded(c) - 1, 1);
        EXPECT_FALSE(UpgradePrinterSetup(c, shortPayload.data(), shortPayload.size(), b)) << int(c);
    }
    std::vector<uint8_t> tooLong(25673, 0);
    EXPECT_FALSE(UpgradePrinterSetup(SetupConverter::Current, tooLong.data(), tooLong.size(), b));
}

TEST_F(SetupTest, OldFilesGetTheBuildFixes) {
    CDDoc doc;
    // A build-29 BRELO-P design: wait clamp and the speed fix.
    std::vector<uint8_t> payload = OldPayload(25420);
    std::memset(payload.data(), 0, 64);
    const std::u16string name = u"Vantro BRELO-P Card Printer";
    for (std::size_t i = 0; i < name.size(); ++i) payload[i * 2] = uint8_t(name[i]);
    Put32(&payload[220 + 24920], 5);  // dwASWaitICUse
    Put32(&payload[220 + 156], 0);    // dwPrtSpeed
    Put32(&payload[220 + 4308], 2);   // dwPrtSpeed2
    Le f = DesignFrames(29, payload);
    for (int s = 0; s < 4; ++s) f.i32(0).u32(0xFFFFFF);
    for (int s = 0; s < 4; ++s) f.u16(0);
    f.i32(0).i32(1);
    for (int l = 0; l < 13; ++l) f.u16(0);
    f.u8(0).u8(0).raw(TrackForm(0, u"", 69).b).raw(TrackForm(0, u"", 76).b).raw(TrackForm(0, u"", 37).b)
        .raw(TrackForm(0, u"", 104).b);
    f.i32(0);
    const std::string path = root.path() + "/b29.cbd";
    brelo::WriteFileAtomic(path, f.str());
    ASSERT_EQ(doc.OnOpenDocument(QString::fromStdString(path)), 1);
    EXPECT_EQ(doc.Block().settings.dwASWaitICUse, 0u);
    EXPECT_EQ(doc.Block().settings.dwPrtSpeed, 1u);
    EXPECT_EQ(doc.Block().settings.dwPrtSpeed2, 2u);
    EXPECT_EQ(doc.Block().settings.dwTWord3, 7u);
    EXPECT_EQ(g_DeviceType, 6);
}

}  // namespace
