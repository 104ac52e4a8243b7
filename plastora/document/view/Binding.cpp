// Binding the design view to its card printer at the first update of a
// design: the printer is found (the default card printer for a new design,
// the design's own printer otherwise, else the first device of the printer
// libraries), its driver settings meet the design's printer setup, and the
// printer fixes the card size, the resolution and the sides.
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/Globals.h"
#include "core/TraceLog.h"
#include "database/CBreloDB.h"
#include "document/CDDoc.h"
#include "document/CardMetrics.h"
#include "document/DocDevManager.h"
#include "document/DriverSettings.h"
#include "document/PrinterLookup.h"
#include "document/view/DesignView.h"
#include "document/view/Tools.h"
#include "document/view/Undo.h"
#include "document/view/ViewEdit.h"
#include "driver/PrintSystem.h"
#include "model/SelList.h"

namespace {
// Passed as the first argument of the trace calls in this part of the start-up, so that lines from
// the printer search and from the first update carry the same tag.
constexpr const char16_t* kTag = u"CDView::OnInitialUpdate";

// Stops at the first zero or after 63 code units, so a device name that fills its field without a
// terminator is not read beyond that point. A 70-unit name comes back as its first 63 units.
std::u16string Cut63(const char16_t* s) {
    std::u16string out;
    for (int i = 0; i < 63 && s[i]; ++i) out.push_back(s[i]);
    return out;
}
}  // namespace

// Fills name and port and tells whether a printer was found. True does not promise that the driver
// settings were read: when LoadPrinterDevMode fails, the installed setup stays as it was and the
// result is still true.
bool CDesignView::FindAndLoadPrinter(std::u16string& name, std::u16string& port) {
    CDDoc* doc = GetDocument();
    bool found = false;
    WriteTraceLog(kTag, u"Find Printer");
    if (!doc || doc->m_newDesign) {
        found = PrtUtils::FindDefaultCardPrinter(&name, &port);
        if (!found) {
            WriteTraceLog(kTag, u"Not Found");
            auto comm2 = std::make_unique<BreloDeviceList>();
            auto commP = std::make_unique<BreloDeviceList>();
            std::memset(comm2.get(), 0, sizeof(BreloDeviceList));
            std::memset(commP.get(), 0, sizeof(BreloDeviceList));
            g_BreloComm2Commander.ExGetDeviceList2(comm2.get(), 11);
            g_BreloCommander.GetDeviceList(commP.get());
            auto merged = std::make_unique<BreloDeviceList>();
            std::memset(merged.get(), 0, sizeof(BreloDeviceList));
            PrtUtils::MergeDeviceLists(*merged, *commP, *comm2);
            // The count is used as a loop bound over entries, so it is held between 0 and the
            // list's capacity; a count of -1 becomes 0 and the loop does not run.
            const int n = std::clamp(merged->count, 0, int(kBreloMaxDevices));
            int chosen = -1;
            // The loop ends at the first device that passes the attribute test, because chosen
            // then leaves -1. The order of the merged list therefore decides between several
            // suitable printers.
            for (int i = 0; i < n && chosen < 0; ++i)
                if (PrtUtils::TestPrinterAttributes(Cut63(merged->entries[i].name))) chosen = i;
            // With devices present but none passing the test, the first one is taken. An empty
            // list leaves chosen at -1 and found at false.
            if (chosen < 0 && n > 0) chosen = 0;
            if (chosen >= 0) {
                name = Cut63(merged->entries[chosen].name);
                found = true;
            }
        }
    } else {
        // An opened design keeps its own device name even when the lookup fails; the device
        // libraries are not searched, and BindPrinter still tries that name.
        name = doc->Block().DeviceName();
        found = PrtUtils::FindPrinterByName(name, &port);
    }
    g_BreloDB.m_printer.device = QString::fromStdU16String(name);
    if (found) {
        m_printerPort = port;
        WriteTraceLog(kTag, u"Found Printer");
        WriteTraceLog(kTag, u"Printer Name = %s", name);
        WriteTraceLog(kTag, u"Printer Port = %s", port);
        // A case-sensitive search for the word in the printer's name. The flag is written only
        // when a printer was found; ApplyDocDevToDoc later chooses its branch by it.
        g_BreloDB.m_laser_on = name.find(u"Laser") != std::u16string::npos ? 1 : 0;
        DrvDevMode* dm = nullptr;
        std::u16string full = name;
        if (LoadPrinterDevMode(&dm, full) && dm) {
            // The setup is edited in this local copy and installed again at the end, so nothing
            // changes in the document until the driver's values are complete.
            DocDevBlock block = InstalledSetup(Doc());
            if (doc && !doc->m_newDesign) {
                if (dm->publicPart) {
                    // The design's paper and colour choices go to the driver first.
                    for (int off : {DevModeOffsets::kOrientation, DevModeOffsets::kPaperLength, DevModeOffsets::kPaperWidth})
                        std::memcpy(dm->publicPart + off, block.devmode + off, 2);
                    std::memcpy(dm->publicPart + DevModeOffsets::kICMMethod, block.devmode + DevModeOffsets::kICMMethod, 4);
                }
                // Then the design's whole set-up, public part included: an
                // opened design keeps the set-up it was read with, and only
                // the driver's conversion of its settings record applies.
                dm->FromSettings(block);
            }
            // Runs for new and opened designs alike and brings the driver's view of the settings
            // back into the block. This and the read of modelType must come before FreeDrvDevMode,
            // which ends the use of dm.
            dm->ToSettings(block);
            g_BreloDB.m_model_code = dm->modelType;
            FreeDrvDevMode(&dm);
            InstallSetup(Doc(), block);
        }
    }
    return found;
}

// Gives the design a fixed side setup when OnInitialUpdate found no printer. The laser branch also
// fills the second set of print settings and changes the document's sides and layers; the other
// branch leaves the document's sides alone.
void CDesignView::ApplyDocDevToDoc() {
    DocDevBlock b = InstalledSetup(Doc());
    PrintSettings& s = b.settings;
    if (g_BreloDB.m_laser_on) {
        s.dwPrtUse = 1;
        s.dwPrtSide = 2;
        s.dwPrtUse2 = 1;
        s.dwPrtSide2 = 2;
        s.dwPrtRibbon2 = 4;
        if (CDDoc* doc = GetDocument()) {
            doc->SetPrintedSides(1, 1, 1, 1);
            doc->SetSideLayers(2, 0, 1, 0, 0);
            doc->SetSideLayers(3, 0, 1, 0, 0);
        }
        m_visible[2] = m_visible[3] = 2;
    } else {
        s.dwPrtUse = 1;
        s.dwPrtSide = 2;
        s.dwPrtRibbon2 = 0;
        m_visible[0] = m_visible[1] = 1;
        m_visible[2] = m_visible[3] = 2;
    }
    m_backgroundShown[2] = m_backgroundShown[3] = 0;
    InstallSetup(Doc(), b);
}

// Returns 1 when a device context could be opened and the printer's information was read,
// otherwise 0. The name is in and out: it is replaced by the resolved full name, but only if that
// name really opened.
int CDesignView::BindPrinter(std::u16string& name, const DocDevBlock& block) {
    using namespace brelo::printsys;
    HDC dc = CreateIC(name.c_str());
    if (!dc) {
        std::u16string full = name, port;
        if (PrtUtils::ResolvePrinterFullName(full, &port)) {
            dc = CreateIC(full.c_str());
            if (dc) name = full;
        }
    }
    const int tSize = g_DocDevManager ? g_DocDevManager->isTSize : 0;
    int result = 0;
    if (dc) {
        // The resolution divides the offsets just below, so a driver that reports 0 must not get
        // through; it counts as 1.
        g_CardMetrics.dpiX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
        g_CardMetrics.dpiY = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
        // Converts device pixels to hundredths of a millimetre, 2540 to the inch. An offset of 30
        // pixels at 300 dpi gives 30 * 2540 / 300 = 254, which is 2.54 mm. Integer division drops
        // the remainder.
        g_CardMetrics.offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX) * 2540 / g_CardMetrics.dpiX;
        g_CardMetrics.offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY) * 2540 / g_CardMetrics.dpiY;
        CardSizeSetup(tSize);
        // Released as soon as the last capability is read, so the early return below does not leak
        // the context.
        DeleteDC(dc);
        brelo::printsys::PrinterInfo info;
        if (!PrtUtils::LoadPrinterInfo2(name, &info)) return 0;
        // A reference to the shared metrics: the transpose below changes the card size the whole
        // view works with, including the scroll sizes set later.
        QSize& paper = g_CardMetrics.szPaper;
        const int orientation = block.Orientation();
        // Orientation 2 is landscape and 1 is portrait. The sides are swapped only if they
        // contradict it: 1016 x 648 under orientation 1 becomes 648 x 1016, while a square card
        // stays as it is.
        if ((orientation == 2 && paper.width() < paper.height()) || (orientation == 1 && paper.width() > paper.height()))
            paper.transpose();
        if (CDDoc* doc = GetDocument()) doc->ApplyDocDev(InstalledSetup(Doc()));
        DeleteSideMasks();
        LoadSideMasks();
        result = 1;
    } else {
        // Without a device context the view works at an assumed resolution, 600 dpi in
        // high-resolution mode and 300 otherwise, with no offsets. The card size is not set here,
        // so it must already be in place.
        const int dpi = g_DocDevManager && g_DocDevManager->isHDPI ? 600 : 300;
        g_CardMetrics.dpiX = g_CardMetrics.dpiY = dpi;
        g_CardMetrics.offsetX = g_CardMetrics.offsetY = 0;
    }
    SetScrollSizesForCard(g_CardMetrics.szPaper);
    RefreshRulers();
    ZoomToFit();
    for (int s : {3, 2, 1, 0}) ShowSide(s, m_visible[s], m_drawLayer[s], 1);
    return result;
}

void CDesignView::OnInitialUpdate() {
    WriteTraceLog(kTag, u"################# PLASTORA START #################");
    Doc().Undo().Clear();
    std::u16string name, port;
    const bool found = FindAndLoadPrinter(name, port);
    if (!found) ApplyDocDevToDoc();
    // Read after the printer search or its fallback, so the block holds what they installed. The
    // same block is passed to BindPrinter and installed once more near the end.
    DocDevBlock block = InstalledSetup(Doc());
    // BindPrinter sizes the card only when it opens a device context, so with no printer found the
    // size is set here first.
    if (!found && GetDocument()) CardSizeSetup(g_DocDevManager ? g_DocDevManager->isTSize : 0);
    m_initialised = 1;  // the scroll sizes below are in device pixels
    BindPrinter(name, block);
    // Stored a second time because BindPrinter may have replaced the name with the full one.
    g_BreloDB.m_printer.device = QString::fromStdU16String(name);
    m_canvas = QImage();
    m_currentTool = &SelectTool();
    CDView::SetActiveViewOfFrame(this);
    CDDoc* doc = GetDocument();
    for (int s : {3, 2, 1, 0}) ShowSide(s, 3, 1, 0);
    // A side whose current drawing layer is not enabled in the document switches to layer 2,
    // before the lists of the current side are taken into use.
    for (int s = 0; s < 4; ++s)
        if (doc && !doc->GetLayerEnabled(s, m_drawLayer[s])) m_drawLayer[s] = 2;
    UseSideLists(m_currentSide);
    IDesignViewFrame& frame = Frame();
    RebuildFieldDialog();
    const ViewElementDefaults& def = GetViewElementDefaults();
    frame.UpdatePrinterCaptions();
    frame.SetBackColor(def.fill.color);
    frame.SetLineColor(def.pen.color);
    // Puts back the setup as it stood before BindPrinter, so anything the steps in between changed
    // in the installed setup does not last.
    InstallSetup(Doc(), block);
    frame.EnsureDataView();
    ZoomToFit();
}
