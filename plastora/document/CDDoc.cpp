// The design document: new, open and save of design files with their
// printer setup, the card sides printed and their layers, and the elements
// a save keeps while an undo step still names them.
#include "document/CDDoc.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/CommandIds.h"
#include "core/MsgBoxes.h"
#include "core/TraceLog.h"
#include "database/CBreloDB.h"
#include "database/MsgTexts.h"
#include "document/CDView.h"
#include "document/DesignFile.h"
#include "document/DocDevManager.h"
#include "document/DocumentFrame.h"
#include "document/DriverIdent.h"
#include "document/OldSetups.h"
#include "document/view/Undo.h"
#include "model/CGBase.h"
#include "model/CGFld.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/MagTrack.h"
#include "model/PictureFiles.h"
#include "model/SelList.h"
#include "platform/Archive.h"
#include "platform/Paths.h"

// These three are references, not copies, so a write through one changes the model's own variable.
// Mind the pairing: g_InvertBlack is OverlayPolarity and g_InvertOverlay is FluorescentPolarity.
FormatVersion& g_DesignFileVer = DocFormatVersion;
int32_t& g_InvertBlack = OverlayPolarity;
int32_t& g_InvertOverlay = FluorescentPolarity;
int g_SidePrinted[4] = {1, 0, 0, 0};

namespace {

constexpr char16_t kTagSerialize[] = u"CDDoc::Serialize";
constexpr int kRibbonTabFontResolution = 2341;
constexpr int IDOK = 1;

// Returns the live list, so a swap or insert by the caller changes the design itself. Panel 0 is
// main, 1 is overlay and any other number is fluorescent; side is not checked and must be 0-3.
std::vector<CWObj*>& Panel(int side, int panel) {
    SideElementLists& s = ElementLists.sides[side];
    return panel == 0 ? s.main : panel == 1 ? s.overlay : s.fluorescent;
}

// Each bit of the mask fills the column that GetLayerEnabled later reads: mask 5 gives {1, 0, 1,
// 0}, colour and black panel without monochrome or overlay.
void SetRow(int (&row)[4], int mask) {
    row[0] = (mask & 1) ? 1 : 0;
    row[1] = (mask & 2) ? 1 : 0;
    row[2] = (mask & 4) ? 1 : 0;
    row[3] = (mask & 8) ? 1 : 0;
}

// Layer masks (1 colour, 2 monochrome, 4 black panel, 8 overlay) of the
// front and back side of page 1 for a ribbon; false leaves the rows.
bool Page1Layers(uint32_t ribbon, bool split, uint32_t colorBack, int& front, int& back) {
    // A split ribbon divides its panels between the two sides: ribbon 0 gives 7 to both sides when
    // not split, but 5 (colour and black) to the front and 2 (monochrome) to the back when split.
    switch (ribbon) {
        case 0: case 2: case 7: front = split ? 5 : 7; back = split ? 2 : 7; return true;
        case 1: front = 7; back = colorBack == 0 ? 7 : 2; return true;
        case 3: case 5: case 9: front = back = 6; return true;
        case 4: case 6: front = back = 2; return true;
        case 8: front = split ? 13 : 15; back = split ? 2 : 15; return true;
        case 11: case 12: case 18: front = back = 7; return true;
        case 14: case 21: front = split ? 1 : 3; back = split ? 2 : 3; return true;
        case 16: front = 3; back = colorBack == 0 ? 3 : 2; return true;
        case 17: front = split ? 9 : 11; back = split ? 2 : 11; return true;
        case 20: front = split ? 9 : 11; back = split ? 6 : 11; return true;
        default: return false;
    }
}

// Not the same table as for page 1: ribbon 1 gives the back 2 whatever the back colour setting,
// ribbon 11 gives it 6 instead of 7, and ribbons 12, 14, 16, 18, 20 and 21 have no entry, so their
// rows stay as they were.
bool Page2Layers(uint32_t ribbon, bool split, int& front, int& back) {
    switch (ribbon) {
        case 0: case 2: case 7: front = split ? 5 : 7; back = split ? 2 : 7; return true;
        case 1: front = 7; back = 2; return true;
        case 3: case 5: case 9: front = back = 6; return true;
        case 4: case 6: front = back = 2; return true;
        case 8: front = split ? 13 : 15; back = split ? 2 : 15; return true;
        case 11: front = 7; back = 6; return true;
        case 17: front = split ? 9 : 11; back = split ? 2 : 11; return true;
        default: return false;
    }
}

// The first part that differs decides, so 1.1.0 is newer than 1.0.29. An equal version is not
// newer.
bool NewerThanProgram(const _tagVer& v) {
    const FormatVersion& p = kProgramFormatVersion;
    if (v.m_major != p.major) return v.m_major > p.major;
    if (v.m_minor != p.minor) return v.m_minor > p.minor;
    return v.m_build > p.build;
}

// The system's own words for an error number, in the user's language.
QString SystemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error ? error : EIO)); }

// What in a design file stopped its reading: cut short (the reading ran
// past its end), or damaged at the byte where the reading stopped, with
// the reader's own account of it.
QString DamageText(const brelo::Archive& ar, std::size_t size) {
    // The position is capped at the file size, so for a 500-byte file a stop at 512 counts as 500
    // and is told as cut short, while a stop at 120 is told as damage at byte 120.
    const std::size_t at = std::min(ar.Position(), size);
    if (at >= size) return LookupMsgTextF("M0212", QString::number(size));
    return LookupMsgTextF("M0213", QString::number(at), QString::number(size), QString::fromStdString(ar.Error()));
}

void ReportOpenFailure(const QString& path, const QString& cause) {
    ShowErrorMsgBox(LookupMsgTextF("M0211", QDir::toNativeSeparators(path), cause));
}

void ReportSaveFailure(const QString& path, const QString& cause) {
    ShowErrorMsgBox(LookupMsgTextF("M0210", QDir::toNativeSeparators(path), cause));
}

}  // namespace

// The mask wraps the side into 0-3 (4 becomes 0), so the index stays inside the array. The
// reference lets callers assign the colour.
uint32_t& SideBackgroundColor(int side) { return ElementLists.sides[side & 3].colors[0]; }

CWObj* SideBackgroundPicture(int side) {
    const std::vector<CWObj*>& list = ElementLists.sides[side & 3].background;
    return list.empty() ? nullptr : list.front();
}

// Kept elements are in no side list any more, so this list has to destroy them.
CDDoc::KeptElements::~KeptElements() {
    for (const KeptElement& k : list) delete k.element;
}

void CDDoc::SetElementReferenceQuery(std::function<bool(const CWObj*)> query) { m_referenceQuery = std::move(query); }

// With no query installed nothing counts as referenced, and a purge destroys every deleted element
// at once.
bool CDDoc::IsReferenced(const CWObj* element) const { return m_referenceQuery && m_referenceQuery(element); }

// Asks the query again for each kept element, so it frees something only after the undo history
// has dropped the steps that named it.
void CDDoc::ReleaseKeptElements() {
    std::vector<KeptElement> still;
    for (const KeptElement& k : m_kept.list) {
        if (IsReferenced(k.element)) still.push_back(k);
        else delete k.element;
    }
    m_kept.list.swap(still);
}

// Ownership goes from the kept list back to the side lists. An element that is not kept, or is
// named a second time, is skipped and not counted.
int CDDoc::RestorePurgedElements(const std::vector<CWObj*>& elements) {
    std::vector<KeptElement>& kept = m_kept.list;
    std::vector<KeptElement> back;
    for (CWObj* e : elements) {
        auto it = std::find_if(kept.begin(), kept.end(), [e](const KeptElement& k) { return k.element == e; });
        if (it == kept.end()) continue;
        back.push_back(*it);
        kept.erase(it);
    }
    // Lowest places first, so each one is where it stood before the purge
    // when the others around it come back too.
    std::stable_sort(back.begin(), back.end(), [](const KeptElement& a, const KeptElement& b) {
        return a.side != b.side ? a.side < b.side : a.panel != b.panel ? a.panel < b.panel : a.index < b.index;
    });
    for (const KeptElement& k : back) {
        std::vector<CWObj*>& list = Panel(k.side, k.panel);
        // If B and C were purged from A B C D, their places are 1 and 2: B goes in at 1, then C at
        // 2, which gives A B C D again. With C first the result would be A B D C. The cap puts an
        // element at the end when the list has become shorter than its old place.
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(k.index, list.size())), k.element);
    }
    return static_cast<int>(back.size());
}

std::size_t CDDoc::KeptElementCount() const { return m_kept.list.size(); }

// The undo history receives the document while it is still being built: m_clip is declared after
// m_undo and does not exist yet, so the CUndo constructor must not touch it.
CDDoc::CDDoc() : m_undo(std::make_unique<CUndo>(*this)) {
    // Until a printer setup is applied, both pages offer colour, monochrome and black on the front
    // (7) and only monochrome on the back (2).
    SetRow(m_layers[0], 7);
    SetRow(m_layers[1], 2);
    SetRow(m_layers[2], 7);
    SetRow(m_layers[3], 2);
    std::copy(std::begin(m_sidePrinted), std::end(m_sidePrinted), g_SidePrinted);
    g_DesignFileVer = kProgramFormatVersion;
    SideBackgroundColor(0) = 0x00FFFFFF;
    SideBackgroundColor(1) = 0x00FFFFFF;
    m_newDesign = 1;
    g_DocDevManager = nullptr;
    g_DocDevManager = new CDocDevManager;
    // The manager is given the address of m_block, so it must not be used with that block after
    // the document is gone.
    g_DocDevManager->SetDevModeRecord(&m_block);
}

CDDoc::~CDDoc() {
    // The manager is deleted only while it still points at this document's block; one that serves
    // another block is left alone.
    if (g_DocDevManager && g_DocDevManager->Block() == &m_block) {
        delete g_DocDevManager;
        g_DocDevManager = nullptr;
    }
}

QString CDDoc::GetTitle() const { return m_path.isEmpty() ? QString("Untitled") : QFileInfo(m_path).fileName(); }

// Elements that an undo step still names survive this call, because ReleaseKeptElements frees only
// those the query no longer claims.
void CDDoc::DeleteContents() {
    ClearDesignContent(m_selection);
    DeleteDesignTempFiles();
    ReleaseKeptElements();
}

// The printer setup in m_block is left as it is, and the view is not told: a caller with a view
// must call OnInitialUpdate afterwards.
int CDDoc::OnNewDocument() {
    DeleteContents();
    m_path.clear();
    m_modified = false;
    m_newDesign = 1;
    m_realClose = 1;
    return 1;
}

void CDDoc::LeaveBackgroundEditing() {
    CDView* view = CDView::GetActiveViewOfFrame();
    if (view && view->IsBackgroundEditMode())
        for (int s = 0; s < 4; ++s) view->SetBackgroundEdit(s, 0);
}

int CDDoc::OnOpenDocument(const QString& path) {
    CDView* view = CDView::GetActiveViewOfFrame();
    // The command is a toggle, so it is sent only when the current side is being edited; otherwise
    // it would switch editing on.
    if (view && view->GetFrameValue(view->GetCurrentSide())) view->OnCommand(ID_EDIT_BACKGROUND_PICTURE);

    std::string bytes;
    // The whole file is read before anything is cleared, so a file that cannot be read leaves the
    // open design untouched.
    if (!brelo::ReadFile(path.toStdString(), bytes)) {
        ReportOpenFailure(path, SystemErrorText(errno));
        return 0;
    }
    DeleteContents();
    m_modified = true;
    DesignReadResult result = DesignReadResult::Ok;
    QString damage;
    // An empty file skips Serialize and keeps the result Ok: it opens as an empty design under its
    // own path, with the printer setup unchanged.
    if (!bytes.empty()) {
        brelo::Archive ar(bytes.data(), bytes.size());
        result = Serialize(ar);
        if (result == DesignReadResult::Failed) damage = DamageText(ar, bytes.size());
    }
    if (result != DesignReadResult::Ok) {
        // Neither a refused nor a damaged file stays behind as an open
        // design: a later save must not write an empty design over it.
        DeleteContents();
        m_path.clear();
        m_modified = false;
        m_newDesign = 1;
        // The view binds again to what the document now holds: an empty new design.
        if (view) view->OnInitialUpdate();
        // Only damage is reported here; for a refused file Load has already shown its own box.
        if (result == DesignReadResult::Failed) ReportOpenFailure(path, damage);
        return 0;
    }
    m_modified = false;
    m_path = path;
    m_newDesign = 0;
    if (view) view->OnInitialUpdate();
    return 1;
}

int CDDoc::OnSaveDocument(const QString& path) {
    WriteTraceLog(u"CDDoc::OnSaveDocument", u"SAVE CBD");
    brelo::Archive ar;
    // A store returns Ok whatever happened, so the archive's own state is checked below. The purge
    // of deleted elements has taken place even if the save then fails.
    Serialize(ar);
    const std::string data(reinterpret_cast<const char*>(ar.Bytes().data()), ar.Bytes().size());
    // Through a temp file and a rename: a failed write leaves the old file.
    if (!ar.Ok()) {
        ReportSaveFailure(path, QString::fromStdString(ar.Error()));
        return 0;
    }
    if (!brelo::WriteFileAtomic(path.toStdString(), data)) {
        ReportSaveFailure(path, SystemErrorText(errno));
        return 0;
    }
    // Path and modified flag change only after the file is written, so a failed save leaves the
    // design modified and under its old name.
    m_path = path;
    m_modified = false;
    return 1;
}

void CDDoc::OnCloseDocument() {
    g_BreloDB.m_open_state = 1;
    g_BreloDB.ResetProject();
    // Leaving a new design holds for one close only: OnNewDocument sets m_realClose back to 1, so
    // it must be cleared again before the next such close.
    if (m_realClose) {
        DeleteContents();
        return;
    }
    // A new design in its place, and the view bound to it again.
    OnNewDocument();
    if (CDView* view = CDView::GetActiveViewOfFrame()) view->OnInitialUpdate();
}

// Goes through the main, overlay and fluorescent lists of the four sides; the background lists are
// not visited.
void CDDoc::PurgeDeletedElements() {
    for (int s = 0; s < 4; ++s) {
        for (int p = 0; p < 3; ++p) {
            std::vector<CWObj*>& list = Panel(s, p);
            std::vector<CWObj*> stay;
            // The index recorded is the place in the list before the purge: with A, B, C and the
            // last two deleted, B keeps 1 and C keeps 2. RestorePurgedElements relies on this.
            for (std::size_t i = 0; i < list.size(); ++i) {
                CWObj* e = list[i];
                if (!e->IsDeleted()) {
                    stay.push_back(e);
                    continue;
                }
                // The element must leave the selection before it is deleted or kept, or the
                // selection would go on pointing at it.
                if (m_selection.Contains(e)) m_selection.Deselect(e);
                if (IsReferenced(e)) m_kept.list.push_back({e, s, p, i});
                else delete e;
            }
            list.swap(stay);
        }
    }
}

DesignReadResult CDDoc::Serialize(brelo::Archive& ar) {
    WriteTraceLog(kTagSerialize, u"START");
    LeaveBackgroundEditing();
    DeleteDesignTempFiles();
    DesignReadResult result = DesignReadResult::Ok;
    if (ar.IsStoring()) Store(ar);
    else result = Load(ar);
    // After a refused or failed load the tab captions, printed sides and layer rows are not
    // refreshed; on success they follow the printer setup now in m_block.
    if (result != DesignReadResult::Ok) return result;
    if (m_frame) m_frame->RefreshTabCaptions(kRibbonTabFontResolution);
    ApplyDocDev(m_block);
    return result;
}

void CDDoc::Store(brelo::Archive& ar) {
    GetMagTrackSet().RepairTracks();
    PurgeDeletedElements();
    // The tracks go into the printer setup before its frame is written, so
    // the file holds the tracks as they are now.
    g_BreloDB.MakeMagneticData();
    // After an older file was loaded this still holds that file's version, so it is set to the
    // program's before anything is written.
    g_DesignFileVer = kProgramFormatVersion;
    WriteDesignHeader(ar, m_block.Bytes(), int(sizeof(DocDevBlock)));
    DesignFileExtras extras;
    CDView* view = CDView::GetActiveViewOfFrame();
    for (int s = 0; s < 4; ++s) extras.backgroundShown[s] = view ? view->GetSideBackground(s) : 0;
    extras.laserModule = g_BreloDB.m_laser_on;
    extras.fontResolution72 = CDocDevManager::IsHighDPI();
    WriteDesignBody(ar, extras, [](const char16_t* section) {
        WriteTraceLog(kTagSerialize, u"[DOC >>>]: %s", section);
    });
}

// Works in file order: signature, version and printer frames, then the body. The field list and
// the shown backgrounds are reset first, so they stay cleared if the load stops early.
DesignReadResult CDDoc::Load(brelo::Archive& ar) {
    ClearFieldList();
    CDView* view = CDView::GetActiveViewOfFrame();
    if (view)
        for (int s = 0; s < 4; ++s) view->SetSideBackground(s, 0);

    const HeaderResult sig = ReadSignatureFrame(ar);
    if (sig == HeaderResult::Damaged) return DesignReadResult::Failed;
    if (sig == HeaderResult::NotDesign) {
        ShowErrorMsgBox(LookupResText(1269));
        return DesignReadResult::Refused;
    }
    DesignFileHeader header;
    if (ReadVersionAndPrinterFrames(ar, header) != HeaderResult::Ok) return DesignReadResult::Failed;
    // The question appears only for a newer file. OK reads on with the file's own version; any
    // other answer refuses it.
    if (NewerThanProgram(header.version) && ShowErrorOkCancelBox(LookupResText(2269)) != IDOK)
        return DesignReadResult::Refused;
    g_DesignFileVer.major = header.version.m_major;
    g_DesignFileVer.minor = header.version.m_minor;
    g_DesignFileVer.build = header.version.m_build;
    WriteTraceLog(kTagSerialize, u"File-Version = %d.%d.%d", int(header.version.m_major),
                  int(header.version.m_minor), int(header.version.m_build));

    const std::vector<uint8_t>& payload = header.printerPayload;
    WriteTraceLog(kTagSerialize, u"[DOC >>>]: Printer-Setup (read:%d)", int(payload.size()) + kFrameLengthBias);
    const bool above10 = header.version.m_major > 1 || header.version.m_minor > 0;
    // Build numbers are compared only within 1.0. A 1.2.5 file gets 1000 instead of 5, so none of
    // the corrections for old builds below apply to it.
    const int build = above10 ? 1000 : header.version.m_build;
    const SetupConverter converter = ConverterFor(build, payload.size());
    // A build 15 file can carry a setup that is matched to the build 16 converter; the body is
    // then read as build 16 too.
    if (build == 15 && converter == SetupConverter::Build16) g_DesignFileVer.build = 16;
    DocDevBlock block{};
    // The upgrade fills a local block, so a setup that is too short never reaches the document's
    // own. Fail gives the archive the reason that OnOpenDocument shows.
    if (!UpgradePrinterSetup(converter, payload.data(), payload.size(), block)) {
        ar.Fail("printer setup shorter than its build's record");
        return DesignReadResult::Failed;
    }
    if (build <= 16) block.SetWord(DevModeOffsets::kSize, kDevModePublicSize);
    // Corrections by build: in build 29 a wait value above 1 becomes 0; in builds 19 to 29 on
    // driver model 6, any speed other than 2 becomes 1, so 0 turns into 1 and 2 stays.
    if (build == 29 && block.settings.dwASWaitICUse > 1) block.settings.dwASWaitICUse = 0;
    if (build >= 19 && build <= 29 && GetDriverModelType(block.DeviceName()) == 6) {
        if (block.settings.dwPrtSpeed != 2) block.settings.dwPrtSpeed = 1;
        if (block.settings.dwPrtSpeed2 != 2) block.settings.dwPrtSpeed2 = 1;
    }
    // Handed over before the body is read, so the new setup is in place when the body's callback
    // runs MakeMagneticSetup.
    g_DocDevManager->SetDocDev(block);

    DesignFileExtras extras;
    const bool ok = ReadDesignBody(
        ar, extras, [](const char16_t* section) { WriteTraceLog(kTagSerialize, u"[DOC >>>]: %s", section); },
        [] { g_BreloDB.MakeMagneticSetup(); });
    if (!ok) return DesignReadResult::Failed;
    if (view)
        for (int s = 0; s < 4; ++s) view->SetSideBackground(s, extras.backgroundShown[s]);
    // A file that carries no laser value leaves the current setting alone.
    if (extras.laserModuleRead) g_BreloDB.m_laser_on = extras.laserModule;
    CDocDevManager::SetHighDPI(extras.fontResolution72 != 0);
    return DesignReadResult::Ok;
}

void CDDoc::ApplyDocDev(const DocDevBlock& block) {
    const PrintSettings& s = block.settings;
    // Side setting 0 prints the front only, 1 the back only and 2 both: with 0, "not 1" holds for
    // the front and "not 0" fails for the back. A page not in use prints neither side.
    SetPrintedSides(s.dwPrtUse != 0 && s.dwPrtSide != 1, s.dwPrtUse != 0 && s.dwPrtSide != 0,
                    s.dwPrtUse2 != 0 && s.dwPrtSide2 != 1, s.dwPrtUse2 != 0 && s.dwPrtSide2 != 0);
    int front = 0, back = 0;
    // The split counts only when both sides are printed. Page 1 rows are set even if the page is
    // not in use, page 2 rows only if it is; a ribbon without an entry keeps the old rows.
    if (Page1Layers(s.dwPrtRibbon, s.dwPrtRibbonSplit == 1 && s.dwPrtSide == 2, s.dwPrtColorBack, front, back)) {
        SetRow(m_layers[0], front);
        SetRow(m_layers[1], back);
    }
    if (s.dwPrtUse2 != 0 && Page2Layers(s.dwPrtRibbon2, s.dwPrtRibbonSplit2 == 1 && s.dwPrtSide2 == 2, front, back)) {
        SetRow(m_layers[2], front);
        SetRow(m_layers[3], back);
    }
}

void CDDoc::SetPrintedSides(int p1Front, int p1Back, int p2Front, int p2Back) {
    const int v[4] = {p1Front, p1Back, p2Front, p2Back};
    // Both arrays are written together so that code reading the global sees the same flags as
    // GetDocInt.
    for (int i = 0; i < 4; ++i) m_sidePrinted[i] = g_SidePrinted[i] = v[i];
}

void CDDoc::SetSideLayers(int side, int colour, int mono, int black, int overlay) {
    if (side < 0 || side > 3) return;
    m_layers[side][0] = colour;
    m_layers[side][1] = mono;
    m_layers[side][2] = black;
    m_layers[side][3] = overlay;
}

int CDDoc::GetCurrentSide() const {
    const CDView* view = CDView::GetActiveViewOfFrame();
    return view ? (view->GetCurrentSide() & 3) : 0;
}

// Answers with a layer code, 1 for colour or 2 for monochrome. A negative side means the current
// one; sides 0 and 1 use the ribbon of page 1, higher ones that of page 2.
int CDDoc::GetDefaultLayer(int side) const {
    if (side < 0) side = GetCurrentSide();
    const PrintSettings& s = m_block.settings;
    const uint32_t ribbon = side < 2 ? s.dwPrtRibbon : s.dwPrtRibbon2;
    switch (ribbon) {
        case 0: case 2: case 7: case 8:
            // The back of a split ribbon has no colour panel: with ribbon 0 split, side 1 gives 2
            // while side 0 gives 1.
            return ((side == 1 && s.dwPrtRibbonSplit == 1) || (side == 3 && s.dwPrtRibbonSplit2 == 1)) ? 2 : 1;
        case 1: return side == 0 ? 1 : 2;
        case 11: case 12: case 14: case 17: case 18: case 20: case 21: return 1;
        default: return 2;
    }
}

int CDDoc::IsColourRibbon(int ribbon) {
    switch (ribbon) {
        case 0: case 1: case 2: case 7: case 8: case 11: case 12: case 14: case 17: case 18: case 20: case 21:
            return 1;
        default: return 0;
    }
}

// Looks only at the main list and passes over deleted elements, which stay there until a save
// purges them.
int CDDoc::HasColourElement(int side) const {
    if (side < 0 || side > 3) return 0;
    for (const CWObj* e : ElementLists.sides[side].main)
        if (e && !e->IsDeleted() && e->GetGraphic() && e->GetGraphic()->m_layer == 1) return 1;
    return 0;
}

int CDDoc::GetDocInt(int side) const { return side >= 0 && side < 4 ? m_sidePrinted[side] : 0; }

int CDDoc::GetLayerEnabled(int side, int layerCode) const {
    if (side < 0 || side > 3) return 0;
    // Turns the layer code, a bit value, into a column: 1, 2 and 4 become 0, 1 and 2, and 8 falls
    // to column 3.
    const int column = layerCode == 1 ? 0 : layerCode == 2 ? 1 : layerCode == 4 ? 2 : 3;
    return m_layers[side][column];
}
