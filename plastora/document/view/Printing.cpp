// Printing the design through the driver: the view's own print loop
// (prepare, begin, per page prepare and print, end), the panel painter
// of a printed side and the print, laser, magnetic and file commands.
#include <QPainter>
#include <cstring>

#include "database/CBreloDB.h"
#include "document/CDDoc.h"
#include "document/CardMetrics.h"
#include "document/DocDevManager.h"
#include "document/DriverIdent.h"
#include "document/DriverSettings.h"
#include "document/PrinterLookup.h"
#include "document/view/DesignView.h"
#include "document/view/ViewEdit.h"
#include "driver/PrinterDC.h"
#include "framework/DialogServices.h"
#include "framework/PrintDialog.h"
#include "model/CGBar.h"
#include "model/CGTrack.h"
#include "model/ElementLists.h"
#include "model/SelList.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "printlib/BreloCommander.h"
#include "core/Globals.h"
#include <QFileInfo>
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/Program.h"

using namespace viewedit;

namespace {

// Copies at most n characters and stops at the first zero, so a settings field filled to its last
// character needs no terminator.
std::u16string Fixed(const char16_t* t, int n) {
    std::u16string out;
    for (int i = 0; i < n && t[i]; ++i) out.push_back(t[i]);
    return out;
}

std::vector<std::uint8_t> Bytes(const QByteArray& a) { return {a.begin(), a.end()}; }

// Reads a 16-bit word in the machine's byte order. memcpy spares the buffer any alignment demand,
// and a buffer too short for the word gives 0.
std::uint16_t Word(const std::vector<std::uint8_t>& b, int offset) {
    std::uint16_t v = 0;
    if (b.size() >= std::size_t(offset + 2)) std::memcpy(&v, b.data() + offset, 2);
    return v;
}
// The counterpart of Word: a buffer that ends before the word is left unchanged, and the caller is
// not told.
void PutWord(std::vector<std::uint8_t>& b, int offset, std::uint16_t v) {
    if (b.size() >= std::size_t(offset + 2)) std::memcpy(b.data() + offset, &v, 2);
}

// Canvas operations over the printed card.
QImage Inverted(QImage img) {
    img.invertPixels(QImage::InvertRgb);
    return img;
}
// Joins two pictures bit by bit in the size of the first; the second is stretched to fit. For
// pixels 0xFF0000 and 0x00FF00, OR gives 0xFFFF00 and AND gives 0x000000. The top byte is forced
// to 0xFF, so the operation touches colour alone.
QImage Combined(const QImage& a, const QImage& b, bool orOp) {
    QImage out = a.convertToFormat(QImage::Format_RGB32);
    const QImage bb = b.convertToFormat(QImage::Format_RGB32).scaled(out.size());
    for (int y = 0; y < out.height(); ++y) {
        auto* d = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        const auto* s = reinterpret_cast<const std::uint32_t*>(bb.constScanLine(y));
        for (int x = 0; x < out.width(); ++x) d[x] = 0xFF000000u | ((orOp ? (d[x] | s[x]) : (d[x] & s[x])) & 0xFFFFFFu);
    }
    return out;
}

}  // namespace

// Card size in printer pixels: the paper size is doubled at 600 and taken as it is for every other
// value, including 0 or a negative quality. The scale factors in DrawElementsForPrint and
// PrintPage follow the same test and must change along with it.
QSize CDesignView::PrinterCardSize() const {
    const QSize c = g_CardMetrics.szPaper;
    return m_printerDpi == 600 ? c * 2 : c;
}

// Draws the live elements of one layer, or of all layers when layerFilter is 0. The scale is
// multiplied into the painter and not taken back, so each call needs a fresh painter; a second
// call on the same one at 600 would draw at four times the size.
void CDesignView::DrawElementsForPrint(QPainter& p, std::vector<CWObj*>& list, int layerFilter) {
    if (m_printerDpi == 600) p.scale(2.0, 2.0);
    for (CWObj* e : list) {
        if (!e || e->IsDeleted() || !e->GetGraphic()) continue;
        if (layerFilter && e->GetGraphic()->GetLayer() != layerFilter) continue;
        // The selection marks must not reach the card. They are off only for this Draw and are set
        // to 1 afterwards, whatever they were before.
        e->SetShowMarks(0);
        e->Draw(&p);
        e->SetShowMarks(1);
        if (e->GetType() == ET_BARCODE) PlaceHandles(e);
    }
}

// Sends one side as a sequence of panels. Each PanelEscape names the panel that the following
// BlitPanel fills, so the two calls must stay paired. The mask goes first, then layers 2, 1, 4 and
// 8, each only if the document enables it for this side.
void CDesignView::PrintPage(brelo::printsys::PrinterDC& dc, int side) {
    side &= 3;
    CDDoc* doc = GetDocument();
    const QSize card = PrinterCardSize();
    SideElementLists& lists = ElementLists.sides[side];
    // The bits are 1, 2, 4 and 8, one for each panel. Without a document every panel counts as
    // enabled.
    auto enabled = [&](int bit) { return !doc || doc->GetLayerEnabled(side, bit); };
    // The side mask first: the print area inverted, or black without a mask.
    dc.PanelEscape('m');
    QImage maskPanel(card, QImage::Format_RGB32);
    if (!m_masks[side][0].isNull()) maskPanel = Inverted(m_masks[side][0].convertToFormat(QImage::Format_RGB32).scaled(card));
    else maskPanel.fill(Qt::black);
    dc.BlitPanel(maskPanel);
    // The four canvases: colour on the side colour, the others white.
    QImage canvas[4];
    for (int i = 0; i < 4; ++i) {
        canvas[i] = QImage(card, QImage::Format_RGB32);
        canvas[i].fill(i == 0 ? ColorFromRef(SideBackgroundColor(side)) : QColor(Qt::white));
    }
    CWObj* bg = SideBackgroundPicture(side);
    // The background picture is painted before the elements of its layer, so that they lie on top
    // of it. Layer 1 goes to canvas 0 and layer 2 to canvas 1; a picture on another layer is not
    // drawn here.
    if (m_backgroundShown[side] && bg && bg->GetGraphic()) {
        const int layer = bg->GetGraphic()->GetLayer();
        if (layer == 1 || layer == 2) {
            // An image takes one active painter at a time. This one ends with its block, before
            // the element painters below open on the same canvas.
            QPainter p(&canvas[layer - 1]);
            std::vector<CWObj*> one{bg};
            DrawElementsForPrint(p, one, 0);
        }
    }
    if (enabled(2)) {
        { QPainter p(&canvas[1]); DrawElementsForPrint(p, lists.main, 2); }
        dc.PanelEscape('r');
        dc.BlitPanel(canvas[1]);
    }
    if (enabled(1)) {
        { QPainter p(&canvas[0]); DrawElementsForPrint(p, lists.main, 1); }
        dc.PanelEscape('i');
        dc.BlitPanel(canvas[0]);
    }
    if (enabled(4)) {
        // PanelCanvas returns a complete picture with its own ground, which replaces the white
        // fill made above.
        canvas[2] = PanelCanvas(side, 4, card, m_printerDpi == 600 ? 2.0 : 1.0, false);
        dc.PanelEscape('o');
        dc.BlitPanel(canvas[2]);
    }
    if (enabled(8)) {
        QImage& c = canvas[3];
        c = PanelCanvas(side, 8, card, m_printerDpi == 600 ? 2.0 : 1.0, false);
        dc.PanelEscape('u');
        if (g_DocDevManager && g_DocDevManager->isTSize) {
            // The overlay of the wider card goes mirrored left to right.
            const int w = m_printerDpi == 600 ? card.width() / 2 : card.width();
            dc.BlitPanel(c.copy(0, 0, w, card.height()).mirrored(true, false));
        } else {
            dc.BlitPanel(c);
        }
    }
}

// Builds the picture of panel 4, or of the overlay for any other panel value. The size sets the
// pixels and the masks are stretched to it, while the scale acts on the elements alone, so the
// caller must pass a pair that belongs together. With screen set, the elements keep their
// selection marks.
QImage CDesignView::PanelCanvas(int side, int panel, QSize size, double scale, bool screen) {
    side &= 3;
    SideElementLists& lists = ElementLists.sides[side];
    const QImage* m = m_masks[side];
    // The masks count only as a full set: if one of the three is missing, the panel starts from a
    // plain fill instead.
    const bool masks = !m[0].isNull() && !m[1].isNull() && !m[2].isNull();
    auto fit = [&](const QImage& img) { return img.convertToFormat(QImage::Format_RGB32).scaled(size); };
    QImage c(size, QImage::Format_RGB32);
    if (panel == 4) {
        // The black panel: outside the print area and the black mask.
        if (masks) {
            QImage spare = fit(m[1]);
            if (g_InvertBlack) spare = Inverted(spare);
            // The result is black only where the print area is white and the black mask is black.
            // With area 0xFFFFFF and mask 0x000000, the inverted area is 0 and the OR gives 0.
            // Where the area is black, its inverse 0xFFFFFF turns the pixel white whatever the
            // mask holds.
            c = Combined(Inverted(fit(m[0])), spare, true);
        } else {
            c.fill(g_InvertBlack ? Qt::white : Qt::black);
        }
    } else {
        // The overlay: inside the print area and the overlay mask.
        if (masks) {
            QImage spare = fit(m[2]);
            if (!g_InvertOverlay) spare = Inverted(spare);
            // This is the black panel's formula in another form: inverting (area AND NOT mask)
            // equals (NOT area) OR mask. White area and black mask give white after the AND and
            // black after the inversion. With g_InvertOverlay set, the mask enters uninverted
            // here, which reverses its effect.
            c = Inverted(Combined(fit(m[0]), spare, false));
        } else {
            c.fill(g_InvertOverlay ? Qt::white : Qt::black);
        }
    }
    QPainter p(&c);
    p.scale(scale, scale);
    for (CWObj* e : panel == 4 ? lists.overlay : lists.fluorescent) {
        if (!e || e->IsDeleted() || !e->GetGraphic()) continue;
        e->SetShowMarks(screen ? 1 : 0);
        e->Draw(&p);
        e->SetShowMarks(1);
        if (e->GetType() == ET_BARCODE) PlaceHandles(e);
    }
    return c;
}

// Settles printer, devmode and page count before a job and returns 1 if it may start, 0 after a
// cancel, a missing printer or a refused setup. On success it also leaves the resolution, card
// size and side masks that PrintPage relies on.
int CDesignView::OnPreparePrinting(PrintJobInfo& info) {
    std::u16string name = g_BreloDB.m_printer.device.str().toStdU16String();
    if (name.empty()) name = g_DeviceName;
    std::u16string port = m_printerPort;
    PrtUtils::ResolvePrinterFullName(name, &port);
    PrtUtils::DevNamesHandle names;
    DevModeHandle devMode;
    bool have = PrtUtils::GetPrinterDevice(name, &names, &devMode, u"") && !devMode.bytes.empty();
    if (!have) {
        // The second try works on a copy, so name changes only if the resolved name really opens a
        // printer.
        std::u16string full = name;
        PrtUtils::ResolvePrinterFullName(full, nullptr);
        names = {};
        devMode = {};
        have = PrtUtils::GetPrinterDevice(full, &names, &devMode, u"") && !devMode.bytes.empty();
        if (have) name = full;
    }
    if (!have) {
        // The next attempt starts from this name if the database holds no printer device.
        g_DeviceName = u"Vantro BRELO-P Card Printer";
        ShowErrorMsgBox(LookupResText(2318));
        return 0;
    }
    // D is kept to the end of the method: it fills the dialog's devmode now and is the yardstick
    // for the ribbon checks afterwards.
    const DocDevBlock D = InstalledSetup(Doc());
    SetDevModeResolution(devMode, D);
    SetDevModeOrientation(devMode, D.Orientation());
    WriteSetupToDevMode(devMode, D);
    // The card printer is the application's printer while the dialog runs.
    AppPrinterSelection& app = GetAppPrinterSelection();
    // This must be a copy, since app refers to the live selection that is overwritten next.
    const AppPrinterSelection saved = app;
    app.names = names;
    app.devMode = devMode;
    CDDoc* doc = GetDocument();
    int sides = 0;
    // This count only limits the page range offered in the dialog; the pages of the job are worked
    // out from the chosen settings further down. Without a document all four sides count.
    for (int s = 0; s < 4; ++s)
        if (!doc || doc->GetDocInt(s)) ++sides;
    brelo::PrintDialogRequest request;
    for (const brelo::printsys::PrinterInfo& p : brelo::printsys::EnumPrinters(brelo::printsys::PRINTER_ENUM_LOCAL))
        request.printers << QString::fromStdU16String(p.printerName);
    request.printer = QString::fromStdU16String(name);
    request.port = QString::fromStdU16String(port);
    request.devMode = QByteArray(reinterpret_cast<const char*>(devMode.bytes.data()), qsizetype(devMode.bytes.size()));
    request.maxPage = sides;
    request.owner = this;
    const brelo::PrintDialogResult answer = brelo::ShowPrintDialog(request);
    // Cancel gives the application its own printer back as well.
    app = saved;
    if (!answer.ok) return 0;
    // An empty field in the answer means that the dialog left that value alone, so the one handed
    // in stays valid.
    info.device = answer.printer.isEmpty() ? name : answer.printer.toStdU16String();
    info.devMode.bytes = answer.devMode.isEmpty() ? devMode.bytes : Bytes(answer.devMode);
    // A devmode belongs to its printer's driver. If the user picked another printer and the dialog
    // returned no devmode, the new printer's own is fetched.
    if (info.device != name && answer.devMode.isEmpty()) {
        PrtUtils::DevNamesHandle n2;
        DevModeHandle d2;
        if (PrtUtils::GetPrinterDevice(info.device, &n2, &d2, u"")) info.devMode = d2;
    }
    DocDevBlock R{};
    DrvDevMode* rec = nullptr;
    if (DevModeFromHandle(&rec, info.devMode) && rec) rec->ToSettings(R);
    int result = 1;
    // The job is refused if the ribbon chosen in the dialog differs from the installed one. The
    // second ribbon is compared only when the second print unit is in use.
    if (R.settings.dwPrtRibbon != D.settings.dwPrtRibbon) {
        ShowErrorMsgBox(LookupResText(2272));
        result = 0;
    }
    if (R.settings.dwPrtUse2 != 0 && R.settings.dwPrtRibbon2 != D.settings.dwPrtRibbon2) {
        ShowErrorMsgBox(LookupResText(2272));
        result = 0;
    }
    if (result == 1 && GetPrinterModelType(info.device) == 0) result = 0;
    if (result == 1) {
        // The field is a signed short, in which drivers may also store negative quality codes. The
        // cast keeps the sign: 0xFFFC becomes -4, not 65532.
        const int quality = int16_t(Word(info.devMode.bytes, DevModeOffsets::kPrintQuality));
        m_printerDpi = quality;
        CardSizeSetup(g_DocDevManager ? g_DocDevManager->isTSize : 0);
        DeleteSideMasks();
        const PrintSettings& s = R.settings;
        // Only the low byte of the media word selects the mask; the string beside it is the user's
        // own mask entry. Index 0 is the front and 1 the back of the first unit, 2 and 3 those of
        // the second, matching the side numbers in PrintPage.
        LoadPrinterMask(0, int(s.dwPrtMediaFront & 0xFF), Fixed(s.strPrtMediaUserFront, 1024));
        if (s.dwPrtSide == 2) LoadPrinterMask(1, int(s.dwPrtMediaBack & 0xFF), Fixed(s.strPrtMediaUserBack, 1024));
        LoadPrinterMask(2, int(s.dwPrtMediaFront2 & 0xFF), Fixed(s.strPrtMediaUserFront2, 1024));
        if (s.dwPrtSide2 == 2) LoadPrinterMask(3, int(s.dwPrtMediaBack2 & 0xFF), Fixed(s.strPrtMediaUserBack2, 1024));
        // The integer division turns side modes 0 and 1 into one page and mode 2 into two. With
        // both units in use, mode 2 on the first and mode 0 on the second give 2 + 1 = 3 pages.
        info.maxPage = (s.dwPrtUse ? int(s.dwPrtSide / 2 + 1) : 0) + (s.dwPrtUse2 ? int(s.dwPrtSide2 / 2 + 1) : 0);
    }
    FreeDrvDevMode(&rec);
    return result;
}

// Returns the resolution in dots per inch, or 0 if the model or its code is unknown;
// OnBeginPrinting then leaves the vertical resolution as it stands. A type 5 record with the value
// 2 at offset 112 gives 1200.
int PrintResolutionOfModel(const DrvDevMode& rec) {
    // Where the driver keeps its resolution code: none for the default
    // layout (always code 0), a word of the private area for the others.
    int code = -1;
    int offset = -1;
    switch (rec.modelType) {
    case 4: code = 0; break;
    case 5:
    case 8: offset = 112; break;
    case 6: offset = 104; break;
    default: break;
    }
    if (offset >= 0) {
        // All four bytes of the word must lie inside the private area before it is read.
        if (!rec.privateArea || offset + 4 > PrivateAreaSizeOf(rec.modelType)) return 0;
        std::uint32_t word = 0;
        std::memcpy(&word, rec.privateArea + offset, 4);
        code = int(word);
    }
    switch (code) {
    case 0: return 300;
    case 1:
    case 3: return 600;
    case 2: return 1200;
    default: return 0;
    }
}

// Rewrites the devmode for a page made of ready bitmaps and resets the device with it. If the
// devmode cannot be read, the device keeps the one it was created with.
void CDesignView::OnBeginPrinting(brelo::printsys::PrinterDC& dc, PrintJobInfo& info) {
    DrvDevMode* rec = nullptr;
    if (!DevModeFromHandle(&rec, info.devMode) || !rec) return;
    // The driver's resolution code as the print dialog left it (the
    // settings round trip below rewrites that word on some layouts).
    const int modelDpi = PrintResolutionOfModel(*rec);
    DocDevBlock scratch{};
    // The panels are the program's: resin and the media words are set for
    // a page of announced bitmaps.
    if (rec->ToSettings(scratch)) {
        PrintSettings& s = scratch.settings;
        s.dwPrtMediaFront = 8;
        s.dwPrtMediaBack = 8;
        if (rec->modelType == 6) {
            s.dwPrtMediaFront2 = 8;
            s.dwPrtMediaBack2 = 8;
        }
        s.dwASBPResin = 3;
        rec->FromSettings(scratch);
    }
    // The record goes into the bytes first and the resolution words are patched afterwards, so the
    // patched values are the ones that Reset receives.
    rec->WriteToHandle(info.devMode);
    PutWord(info.devMode.bytes, DevModeOffsets::kPrintQuality, std::uint16_t(g_PrinterDpi));
    // The wide card in high resolution takes 600 whatever the driver's code says. Otherwise the
    // model's value is used, and a value of 0 writes nothing.
    if (g_DocDevManager && g_DocDevManager->isTSize && g_DocDevManager->isHDPI)
        PutWord(info.devMode.bytes, DevModeOffsets::kYResolution, 600);
    else if (modelDpi)
        PutWord(info.devMode.bytes, DevModeOffsets::kYResolution, std::uint16_t(modelDpi));
    dc.Reset(info.devMode.bytes);
    FreeDrvDevMode(&rec);
}

// Turns a page number counted from 1 into a side counted from 0. For most models that is page - 1;
// model type 6 has two print units, and their settings decide the order.
int CDesignView::SideOfPage(const PrintJobInfo& info, int page, int* maxPage) const {
    int side = std::max(0, page - 1);
    DrvDevMode* rec = nullptr;
    if (GetPrinterModelType(info.device) == 6 && DevModeFromHandle(&rec, info.devMode) && rec) {
        DocDevBlock R{};
        rec->ToSettings(R);
        const PrintSettings& s = R.settings;
        // 0 stands for an unused unit, 1 to 3 for its side modes 0 to 2. These values index the
        // rows and columns of the table below.
        auto u = [](std::uint32_t use, std::uint32_t mode) { return use == 1 ? int(mode) + 1 : 0; };
        static const char* const kMap[4][4] = {{"0123", "2222", "3333", "2323"},
                                               {"0000", "0202", "0303", "0230"},
                                               {"1111", "1212", "1313", "1231"},
                                               {"0101", "0120", "0130", "0123"}};
        const int r1 = std::clamp(u(s.dwPrtUse, s.dwPrtSide), 0, 3), r2 = std::clamp(u(s.dwPrtUse2, s.dwPrtSide2), 0, 3);
        // Each string lists the side for pages 1 to 4. With the first unit on mode 2 and the
        // second on mode 0, r1 is 3 and r2 is 1: "0120" sends pages 1, 2 and 3 to sides 0, 1 and
        // 2. The job has three pages then, so the last digit is not reached.
        side = kMap[r1][r2][std::clamp(side, 0, 3)] - '0';
        // With this pair of ribbons and separate printing, only the first unit's pages remain. If
        // both units are on mode 2, the count falls from 4 to 2 and sides 0 and 1 are printed.
        if (maxPage && s.dwPrtUse == 1 && s.dwPrtUse2 == 1 && s.dwOptSeparate == 1 && s.dwPrtRibbon == 7 &&
            s.dwPrtRibbon2 == 3)
            *maxPage = s.dwPrtSide == 2 ? 2 : 1;
    }
    FreeDrvDevMode(&rec);
    return side;
}

// Runs the whole job and returns the number of sides drawn, 0 after a cancel or a failed start.
// OnEndPrinting is called on every way out, also when preparation failed.
int CDesignView::RunPrintJob() {
    PrintJobInfo info;
    if (!OnPreparePrinting(info)) {
        OnEndPrinting();
        return 0;
    }
    auto dc = brelo::printsys::PrinterDC::Create(info.device, info.devMode.bytes);
    if (!dc) {
        OnEndPrinting();
        return 0;
    }
    OnBeginPrinting(*dc, info);
    const QString title = GetDocument() ? GetDocument()->GetTitle() : QStringLiteral("Card");
    int printed = 0;
    if (dc->StartDoc(title.toStdU16String())) {
        CDDoc* doc = GetDocument();
        for (int page = 1; page <= info.maxPage; ++page) {
            // SideOfPage may lower info.maxPage, the very value the loop tests, so the job can
            // become shorter while it runs.
            const int side = SideOfPage(info, page, &info.maxPage);
            // The page is opened and closed even if the document does not print this side. It then
            // goes out without panels and is not counted.
            dc->StartPage();
            if (!doc || doc->GetDocInt(side)) {
                ShowSide(side, m_visible[side], m_drawLayer[side], 0);
                PrintPage(*dc, side);
                ++printed;
            }
            dc->EndPage();
        }
        dc->EndDoc();
    }
    OnEndPrinting();
    return printed;
}

void CDesignView::OnFilePrint() {
    if (!g_BreloDB.m_laser_on) {
        // RunPrintJob shows one side after another, so the current side, its visible layers and
        // its drawing layer are noted first and shown again after the job.
        const int side = m_currentSide & 3, mask = m_visible[side], layer = m_drawLayer[side];
        SetBackgroundEdit(side, 0);
        RunPrintJob();
        ShowSide(side, mask, layer, 1);
        return;
    }
    IDesignViewFrame& f = Frame();
    // In this state the project is saved without asking; in the others only a modified design
    // leads to a question.
    if (g_BreloDB.m_open_state == 2) {
        f.SaveProject();
    } else if (GetDocument() && GetDocument()->IsModified()) {
        // The design stays; the user may save it first. Cancel prints nothing.
        if (!f.OfferSaveDesign()) return;
    }
    f.PrintAndContinue();
}

// Sets up a record that encodes without printing. The settings are read back from the record
// before the change, so that the second FromSettings starts from what this model holds.
void PrepareMagneticOnlyDevMode(DrvDevMode& dm, const DocDevBlock& setup) {
    dm.FromSettings(setup);
    DocDevBlock s = setup;
    if (dm.ToSettings(s)) {
        if (dm.modelType == 5 || dm.modelType == 8 || dm.modelType == 6) {
            s.settings.dwEncUse = 1;
            s.settings.dwPrtUse = 0;
        }
        dm.FromSettings(s);
    }
    // The BRELO-M driver knows a magnetic-only job by its manual encoding
    // word alone.
    constexpr int kManualEncoding = 92;
    // This word is written after the last FromSettings, so no further settings pass can replace
    // it.
    if (dm.modelType == 4 && dm.privateArea && kManualEncoding + 4 <= PrivateAreaSizeOf(4)) {
        const std::uint32_t manual = 2;
        std::memcpy(dm.privateArea + kManualEncoding, &manual, 4);
    }
}

// Sends a job with one empty page; the data travels as job tracks.
void CDesignView::OnMagneticOnlyPrint() {
    g_BreloDB.MakeMagneticData();
    // The tracks sent below come from this copy, so MakeMagneticData has to run before it is
    // taken.
    const DocDevBlock setup = InstalledSetup(Doc());
    std::u16string name = setup.DeviceName();
    DrvDevMode* dm = nullptr;
    if (!LoadPrinterDevMode(&dm, name) || !dm) {
        ShowErrorMsgBox(LookupMsgText("M0107"));
        return;
    }
    PrepareMagneticOnlyDevMode(*dm, setup);
    auto dc = brelo::printsys::PrinterDC::Create(name, dm->devmode);
    bool done = false;
    if (dc) {
        std::vector<std::string> tracks;
        // All three tracks are added, empty ones too, so that the position in the list keeps
        // matching the track number.
        for (const char16_t* t : {setup.settings.strEncInTrack1, setup.settings.strEncInTrack2, setup.settings.strEncInTrack3})
            tracks.push_back(brelo::U16ToUtf8(Fixed(t, 1024)));
        dc->SetJobTracks(tracks);
        if (dc->StartDoc(u"Brelo Magnetic Document")) {
            done = dc->StartPage() && dc->EndPage();
            // EndDoc stands on the left so that it runs even if the page failed; with the operands
            // swapped, a failed page would leave the document open.
            done = dc->EndDoc() && done;
        }
    }
    FreeDrvDevMode(&dm);
    // A device or job that cannot start says so.
    if (!done) ShowErrorMsgBox(LookupMsgText("M0107"));
}

// Switches to laser printing if the commander library loads and lists a device with "Laser" in its
// name; otherwise it returns without changing the setup. Choosing the command again does not
// switch the mode off.
void CDesignView::OnLaserModule() {
    const std::string path = (g_ProgramFolder + QStringLiteral("BreloCommP.so")).toStdString();
    if (!g_BreloCommander.Load(path)) return;
    auto list = std::make_unique<BreloDeviceList>();
    std::memset(list.get(), 0, sizeof(BreloDeviceList));
    g_BreloCommander.GetDeviceList(list.get());
    bool laser = false;
    // The count comes from the library, so it is limited to the size of the entries array. The
    // cleared list makes it 0 if nothing was filled in.
    for (int i = 0; i < std::clamp(list->count, 0, kBreloMaxDevices); ++i)
        if (brelo::U16ToUtf8(Fixed(list->entries[i].deviceName, 256)).find("Laser") != std::string::npos) {
            laser = true;
            break;
        }
    if (!laser) return;
    DocDevBlock setup = InstalledSetup(Doc());
    SetDefaultPrinterSetup_BreloP(setup);
    InstallSetup(Doc(), setup);
    // From here on OnFilePrint hands the job to the frame instead of running the view's print
    // loop.
    g_BreloDB.m_laser_on = 1;
    CDDoc* doc = GetDocument();
    if (doc) {
        // With the first print unit in use all four sides are printed, otherwise only sides 2 and
        // 3.
        if (InstalledSetup(Doc()).settings.dwPrtUse == 1) doc->SetPrintedSides(1, 1, 1, 1);
        else doc->SetPrintedSides(0, 0, 1, 1);
        doc->SetSideLayers(2, 0, 1, 0, 0);
        doc->SetSideLayers(3, 0, 1, 0, 0);
        doc->SetModifiedFlag(true);
    }
    m_visible[2] = m_visible[3] = 2;
    m_backgroundShown[2] = m_backgroundShown[3] = 0;
}

void CDesignView::OnSaveAs() {
    brelo::FileDialogRequest req;
    req.kind = brelo::FileDialogKind::Save;
    req.defaultExt = QStringLiteral("cbd");
    const QString project = g_BreloDB.m_project_name.str();
    req.initialPath = project.isEmpty() ? QStringLiteral("*.cbd") : project + QStringLiteral(".cbd");
    req.filter = QStringLiteral("Brelo Design Files (*.cbd)|*.cbd|");
    const brelo::FileDialogResult res = brelo::ShowFileDialog(req);
    if (!res.ok || res.path().isEmpty() || !GetDocument()) return;
    // A copy of the design: the document keeps its own path and title.
    const QString path = GetDocument()->GetPathName();
    GetDocument()->OnSaveDocument(res.path());
    GetDocument()->SetPathName(path);
}

// Returns true if the command belongs here, even if the user cancelled it or it failed; false
// leaves it to the caller.
bool CDesignView::OnPrintCommand(int id) {
    IDesignViewFrame& f = Frame();
    switch (id) {
    case ID_FILE_PRINT: OnFilePrint(); return true;
    case ID_MAGNETIC_ONLY_PRINT: OnMagneticOnlyPrint(); return true;
    case ID_LASER_MODULE: OnLaserModule(); return true;
    case ID_LASER_SETUP: f.LaserSetupDialog(); return true;
    case ID_MAGNETIC_SETUP:
        if (f.MagneticSetupDialog()) {
            g_BreloDB.MakeMagneticData();
            const QString design = g_BreloDB.m_cbd_path.str();
            // The new track data is saved at once, but only into a design file that already
            // exists; a design without one is not written.
            if (!design.isEmpty() && QFileInfo(design).isFile() && GetDocument()) GetDocument()->OnSaveDocument(design);
        }
        return true;
    case ID_FILE_SAVE_AS: OnSaveAs(); return true;
    default: return false;
    }
}

// Returns false for a command it does not know; enabled is then untouched, while checked has
// already been cleared.
bool CDesignView::OnUpdatePrintCommand(int id, bool& enabled, bool& checked) const {
    checked = false;
    switch (id) {
    case ID_FILE_PRINT:
    case ID_LASER_SETUP:
    case ID_MAGNETIC_ONLY_PRINT:
    case ID_FILE_SAVE_AS: enabled = true; return true;
    case ID_FILE_PRINT_SETUP: enabled = !m_backgroundEdit[m_currentSide & 3]; return true;
    case ID_MAGNETIC_SETUP: enabled = !IsBackgroundEditMode(); return true;
    case ID_LASER_MODULE:
        enabled = true;
        checked = g_BreloDB.m_laser_on != 0;
        return true;
    default: return false;
    }
}
