// The print set-up of the design view: the set-up dialog on the current
// printer (or a family default when it is missing), then the design is
// rebound to the printer and settings the user chose, with the colour
// ribbon question and the page-2 module check. Also the encoding fields a
// new project needs and the side masks read from the driver's mask files.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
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
#include "driver/DataFolder.h"
#include "driver/PrintSystem.h"
#include "framework/PrintSetupDialog.h"
#include "model/CGFld.h"
#include "model/CGImg.h"
#include "model/CGTrack.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/MagTrack.h"
#include "model/SelList.h"
#include "platform/MessageBox.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"

namespace {

bool PublicPartOf(DevModeHandle& h) { return h.bytes.size() >= std::size_t(kDevModePublicSize); }

// Writes without a size check, so callers test PublicPartOf first. GetWord checks for itself and
// gives 0 when the buffer is too short.
void PutWord(DevModeHandle& h, int offset, std::uint16_t v) { std::memcpy(h.bytes.data() + offset, &v, 2); }
std::uint16_t GetWord(const DevModeHandle& h, int offset) {
    std::uint16_t v = 0;
    if (h.bytes.size() >= std::size_t(offset + 2)) std::memcpy(&v, h.bytes.data() + offset, 2);
    return v;
}

// Marker texts of a default BRELO-P setup: "|1", "|2", "|3", "|J", then four empty.
void SetDefaultMarks(char16_t marks[8][10]) {
    static const char16_t* const kMarks[4] = {u"|1", u"|2", u"|3", u"|J"};
    for (int i = 0; i < 8; ++i) {
        // All ten characters are cleared first because the two copied ones bring no terminator
        // with them.
        std::fill(marks[i], marks[i] + 10, u'\0');
        if (i < 4) std::copy(kMarks[i], kMarks[i] + 2, marks[i]);
    }
}

// The printers the set-up dialog offers, local ones first, each with its
// port (a name listed twice keeps its first port).
QStringList PrinterNames(QStringList* ports) {
    QStringList out;
    auto add = [&](const auto& list) {
        for (const auto& p : list) {
            const QString name = QString::fromStdU16String(p.printerName);
            // Name and port are appended together or not at all, so entry i of ports belongs to
            // entry i of the names.
            if (out.contains(name)) continue;
            out << name;
            *ports << QString::fromStdU16String(p.portName);
        }
    };
    add(PrtUtils::EnumLocalPrinters());
    add(PrtUtils::EnumConnectedPrinters());
    return out;
}

}  // namespace

// One selection serves the whole process. It is returned by reference, and DoPrintSetup writes the
// chosen names and device mode straight into it.
AppPrinterSelection& GetAppPrinterSelection() {
    static AppPrinterSelection selection;
    return selection;
}

// The block starts with 16-bit offsets, picked by which: 1 gives the device, 2 the port. Offsets
// count characters, so an offset of 4 means byte 8. Reading ends at a zero character or before a
// half character at the buffer's end; a bad which or a block under 8 bytes gives an empty text.
std::u16string DevNamesText(const PrtUtils::DevNamesHandle& names, int which) {
    const auto& b = names.bytes;
    if (which < 0 || which > 2 || b.size() < 8) return {};
    std::uint16_t offset = 0;
    std::memcpy(&offset, b.data() + 2 * which, 2);
    std::u16string out;
    for (std::size_t i = std::size_t(offset) * 2; i + 1 < b.size(); i += 2) {
        char16_t c = char16_t(b[i] | (b[i + 1] << 8));
        if (!c) break;
        out.push_back(c);
    }
    return out;
}

// Anything other than 1 is stored as 2. The result 0 means that the buffer was too short and was
// left untouched.
int CDesignView::SetDevModeOrientation(DevModeHandle& handle, int orientation) {
    if (!PublicPartOf(handle)) return 0;
    PutWord(handle, DevModeOffsets::kOrientation, orientation == 1 ? 1 : 2);
    return 1;
}

int CDesignView::SetDevModeResolution(DevModeHandle& handle, const DocDevBlock& block) {
    if (!PublicPartOf(handle)) return 0;
    PutWord(handle, DevModeOffsets::kPrintQuality, block.Word(DevModeOffsets::kPrintQuality));
    PutWord(handle, DevModeOffsets::kYResolution, block.Word(DevModeOffsets::kYResolution));
    return 1;
}

// The handle is unpacked into a DrvDevMode, the settings are converted into the private layout of
// its model type, and the result is packed again. A model type not listed keeps its private area,
// but the colour setting in the public part is still written.
int CDesignView::WriteSetupToDevMode(DevModeHandle& handle, const DocDevBlock& block) {
    DrvDevMode* dm = nullptr;
    if (!DevModeFromHandle(&dm, handle) || !dm) return 1;
    const std::uint32_t device = 4;  // colour management by the device
    std::memcpy(dm->publicPart + DevModeOffsets::kICMMethod, &device, 4);
    if (dm->privateArea) {
        switch (dm->modelType) {
        case 4: SettingsToDevMode_Default(block, dm->privateArea); break;
        case 6: SettingsToDevMode_BreloP(block, dm->privateArea); break;
        case 5: SettingsToDevMode_BreloN(block, dm->privateArea); break;
        case 8: SettingsToDevMode_BreloT(block, dm->privateArea); break;
        default: break;
        }
    }
    // The changes are made on dm and reach the handle through this call, so it must come before dm
    // is freed.
    dm->WriteToHandle(handle);
    FreeDrvDevMode(&dm);
    return 1;
}

// Three copies of the set-up play different parts: setupBefore is what Cancel restores, old is
// what the ribbon question compares with, and fresh is what ends up installed and bound. Without
// the dialog the same path runs on the device mode prepared here.
void CDesignView::DoPrintSetup(int showDialog) {
    // What the dialog's Cancel gives back: the steps before the dialog
    // already fill in the design's printer set-up. (The printer record
    // handed to the application is no part of the design.)
    const DocDevBlock setupBefore = InstalledSetup(Doc());
    // Device name and model code are kept in g_BreloDB, outside the set-up block, so Cancel needs
    // separate copies, taken before the fallback below overwrites them.
    const QString deviceBefore = g_BreloDB.m_printer.device;
    const std::int32_t modelBefore = g_BreloDB.m_model_code;
    std::u16string current = g_BreloDB.m_printer.device.str().toStdU16String();
    PrtUtils::DevNamesHandle names;
    DevModeHandle devMode;
    bool haveNames = PrtUtils::GetPrinterDevice(current, &names, &devMode, u"");
    if (!(haveNames && !devMode.bytes.empty() && PrtUtils::TestPrinterAttributes(current))) {
        // Missing or offline: a family default setup for a name that
        // cannot be completed to an installed printer.
        std::u16string full = current, port;
        PrtUtils::ResolvePrinterFullName(full, &port);
        names = {};
        devMode = {};
        // A name that was completed to an installed printer skips the defaults and goes straight
        // to the second lookup.
        if (full == current) {
            DocDevBlock work = InstalledSetup(Doc());
            DocDevBlock defaults = work;
            // Codes 6 and 7 are handled as one family, 7 with the laser flag on. The else branch
            // below replaces the code with 5.
            g_BreloDB.m_model_code = g_BreloDB.m_laser_on ? 7 : 6;
            if (IsBreloPPrinterName(work.DeviceName())) {
                full = u"Vantro BRELO-P Card Printer";
                SetDefaultPrinterSetup_BreloP(defaults);
                // The public device mode alone is taken from the defaults; work keeps the design's
                // settings apart from the encoding values set next.
                std::memcpy(work.devmode, defaults.devmode, kDevModePublicSize);
                work.settings.dwEncInMagRepeat = 1;
                work.settings.dwEncExMagRepeat = 1;
                SetDefaultMarks(work.settings.strEncInMark);
                SetDefaultMarks(work.settings.strEncExMark);
            } else {
                full = u"Vantro BRELO-N Card Printer";
                g_BreloDB.m_model_code = 5;
                SetDefaultPrinterSetup_BreloN(defaults);
                std::memcpy(work.devmode, defaults.devmode, kDevModePublicSize);
            }
            InstallSetup(Doc(), work);
        }
        // This lookup can fail too, which is why the code below tests haveNames and the device
        // mode before it uses them.
        haveNames = PrtUtils::GetPrinterDevice(full, &names, &devMode, u"");
        current = full;
        g_BreloDB.m_printer.device = QString::fromStdU16String(current);
    }

    g_BreloDB.MakeMagneticData();
    DocDevBlock fresh = InstalledSetup(Doc());
    // Kept unchanged to the end, so that the ribbon question can tell what the design printed with
    // before.
    const DocDevBlock old = fresh;
    if (!devMode.bytes.empty()) {
        // The design's resolution, orientation and options go over the driver's own values, so the
        // dialog opens on the design's set-up.
        SetDevModeResolution(devMode, fresh);
        SetDevModeOrientation(devMode, fresh.Orientation());
        WriteSetupToDevMode(devMode, fresh);
    }
    SetBackgroundEdit(m_currentSide, 0);
    if (haveNames && !devMode.bytes.empty()) {
        AppPrinterSelection& app = GetAppPrinterSelection();
        app.names = names;
        app.devMode = devMode;
    }

    PrtUtils::DevNamesHandle dialogNames = names;
    DevModeHandle dialogMode = devMode;
    if (showDialog) {
        brelo::PrintSetupRequest request;
        request.printers = PrinterNames(&request.ports);
        request.printer = QString::fromStdU16String(current);
        request.port = QString::fromStdU16String(DevNamesText(names, 2));
        request.devMode = QByteArray(reinterpret_cast<const char*>(devMode.bytes.data()), qsizetype(devMode.bytes.size()));
        // GetWord gives 0 for an empty device mode, which is then offered as orientation 2.
        request.orientation = GetWord(devMode, DevModeOffsets::kOrientation) == 1 ? 1 : 2;
        request.owner = this;
        const brelo::PrintSetupResult answer = brelo::ShowPrintSetupDialog(request);
        // Cancel returns before the modified flag is set at the end, so looking at the dialog does
        // not mark the design as changed.
        if (!answer.ok) {
            InstallSetup(Doc(), setupBefore);
            g_BreloDB.m_printer.device = deviceBefore;
            g_BreloDB.m_model_code = modelBefore;
            InvalidateDesign();
            return;
        }
        const std::u16string chosen = answer.printer.isEmpty() ? current : answer.printer.toStdU16String();
        // Names and device mode are fetched anew for another printer, and also when the first
        // lookup had brought no names.
        if (chosen != current || dialogNames.bytes.empty()) {
            dialogNames = {};
            dialogMode = {};
            PrtUtils::GetPrinterDevice(chosen, &dialogNames, &dialogMode, u"");
            // Another printer chosen in the dialog: the design's set-up goes
            // into that printer's settings as it went into the first one's
            // (converted to the chosen driver's layout), so that the design
            // keeps its sides, ribbon and options rather than taking a new
            // queue's blank driver record.
            if (answer.devMode.isEmpty() && !dialogMode.bytes.empty()) {
                SetDevModeResolution(dialogMode, fresh);
                WriteSetupToDevMode(dialogMode, fresh);
            }
        }
        // Settings handed back by the dialog replace the device mode whole; without them the one
        // prepared above stays.
        if (!answer.devMode.isEmpty())
            dialogMode.bytes.assign(answer.devMode.begin(), answer.devMode.end());
        // The orientation must follow the assignment above, which would otherwise overwrite it.
        SetDevModeOrientation(dialogMode, answer.orientation);
        if (!answer.port.isEmpty() && dialogNames.bytes.empty()) {
            // Nothing to carry the port: keep it for the module check below.
        }
        AppPrinterSelection& app = GetAppPrinterSelection();
        app.names = dialogNames;
        app.devMode = dialogMode;
    }

    // The printer must answer as a family card printer.
    const std::u16string dialogDevice = DevNamesText(dialogNames, 1);
    // One known name is enough: the check passes if either current or the device named by the
    // dialog has a model type.
    if (!GetPrinterModelType(current) && (dialogDevice.empty() || !GetPrinterModelType(dialogDevice))) {
        ShowErrorMsgBox(LookupResText(2288, QString::fromStdU16String(current)));
    } else {
        BeginFrameWaitCursor();
        DrvDevMode* dm = nullptr;
        if (DevModeFromHandle(&dm, dialogMode) && dm) {
            // The public part begins with the device name, 32 characters in 64 bytes. The 33rd
            // character stays zero, so a name that fills the whole field still ends.
            char16_t device[33] = {};
            std::memcpy(device, dm->publicPart, 64);
            current = device;
            // A cut name (32 characters) goes back to the installed printer's full name.
            if (!dialogDevice.empty() && dialogDevice.rfind(current, 0) == 0) current = dialogDevice;
            g_BreloDB.m_printer.device = QString::fromStdU16String(current);
            std::int32_t model[2] = {0, 0};
            if (PrtUtils::FindPrinterModel(current, model)) {
                g_BreloDB.m_model_code = model[0];
                g_BreloDB.m_model_2 = model[1];
            } else {
                // A printer without a known model falls back on the type read from its device
                // mode.
                g_BreloDB.m_model_code = dm->modelType;
            }
            if (g_BreloDB.m_model_code == 6 || g_BreloDB.m_model_code == 7) {
                g_BreloDB.m_laser_on = g_BreloDB.m_model_code == 7 ? 1 : 0;
                DocDevBlock page2 = InstalledSetup(Doc());
                if (dm->ToSettings(page2)) {
                    if (showDialog && page2.settings.dwPrtUse2 == 1) {
                        std::int32_t dual = 0;
                        // Page 2 is switched off when the check succeeds and reports no dual
                        // module. If the check itself fails, the user's choice stands.
                        if (PrtUtils::CheckConnectedModules(&dual, DevNamesText(dialogNames, 2)) && !dual)
                            page2.settings.dwPrtUse2 = 0;
                    }
                    // With the laser flag on, page 2 may not stay off, even if the module check
                    // has just cleared it: dwPrtUse2 then goes from 1 to 0 and back to 1, now with
                    // side value 2 and ribbon value 4.
                    if (page2.settings.dwPrtUse2 == 0 && g_BreloDB.m_laser_on) {
                        page2.settings.dwPrtUse2 = 1;
                        page2.settings.dwPrtSide2 = 2;
                        page2.settings.dwPrtRibbon2 = 4;
                    }
                    // The corrected page 2 goes back into dm because the magnetic tracks and the
                    // final settings below are read from there.
                    dm->FromSettings(page2);
                }
            }
            if (dm->privateArea)
                g_BreloDB.FillMagneticTracks(g_BreloDB.m_model_code, dm->privateArea,
                                             std::size_t(PrivateAreaSizeOf(dm->modelType)));
            g_BreloDB.MakeMagneticSetup();
            // Starting from the installed set-up again means that whatever ToSettings does not
            // write keeps the design's value.
            fresh = InstalledSetup(Doc());
            dm->ToSettings(fresh);
            FreeDrvDevMode(&dm);
        } else {
            fresh = InstalledSetup(Doc());
        }

        CDDoc* doc = GetDocument();
        // Member pointers let one loop serve both pages: page 1 covers sides 0 and 1, page 2
        // covers sides 2 and 3.
        struct Page {
            std::uint32_t PrintSettings::*use, PrintSettings::*ribbon;
            int front, back;
        };
        for (const Page& p : {Page{&PrintSettings::dwPrtUse, &PrintSettings::dwPrtRibbon, 0, 1},
                              Page{&PrintSettings::dwPrtUse2, &PrintSettings::dwPrtRibbon2, 2, 3}}) {
            if (!(fresh.settings.*p.use)) continue;
            const int wasColour = CDDoc::IsColourRibbon(int(old.settings.*p.ribbon));
            const int isColour = CDDoc::IsColourRibbon(int(fresh.settings.*p.ribbon));
            // The question comes up when a page goes from a colour ribbon to another kind while
            // one of its two sides holds a colour element. Cancel gives back that page's old
            // ribbon and keeps the other new settings.
            if (wasColour && !isColour && doc && (doc->HasColourElement(p.front) || doc->HasColourElement(p.back))) {
                if (ShowInfoOkCancelBox(LookupResText(2265)) == brelo::IDCANCEL)
                    fresh.settings.*p.ribbon = old.settings.*p.ribbon;
            }
        }
        // The ribbon answers must be settled by now, because installing, binding and ApplyDocDev
        // all take their values from fresh.
        InstallSetup(Doc(), fresh);
        BindPrinter(current, fresh);
        g_BreloDB.m_printer.device = QString::fromStdU16String(current);
        if (fresh.settings.dwPrtRibbonSplit == 1 || fresh.settings.dwPrtRibbonSplit2 == 1)
            ShowInfoMsgBox(LookupMsgText("M0118"));
        if (doc) doc->ApplyDocDev(fresh);

        for (int s : {3, 2, 1, 0}) {
            // Bit 1 stands for layer 1 and bit 2 for layer 2, so both enabled give 3, which is
            // also used without a document.
            const int mask = doc ? ((doc->GetLayerEnabled(s, 1) ? 1 : 0) | (doc->GetLayerEnabled(s, 2) ? 2 : 0)) : 3;
            ShowSide(s, mask, doc ? doc->GetDefaultLayer(s) : 1, 1);
        }
        // The old masks must go first: LoadPrinterMask leaves a side alone that already has one.
        DeleteSideMasks();
        LoadSideMasks();
        Frame().UpdatePrinterCaptions();
        const QSize card = g_CardMetrics.szPaper;
        for (int s = 0; s < 4 && doc; ++s) {
            for (CWObj* o : ElementLists.sides[s].background) {
                CGBase* g = o ? o->GetGraphic() : nullptr;
                if (!g) continue;
                // A background on a layer that is now disabled moves to layer 2. Background
                // pictures are stretched over the card size read above, and their zoom is applied
                // again with the same values because the frame may have changed.
                if (!doc->GetLayerEnabled(s, g->GetLayer())) g->SetLayer(2, 0);
                if (auto* img = dynamic_cast<CGImg*>(g)) {
                    img->SetRect(0, 0, card.width(), card.height(), 0);
                    img->SetZoom(img->m_zoomMethod, img->m_scaleX, img->m_scaleY, 0);
                }
                if (CGTrack* t = o->GetTracker()) t->UpdateHandles();
            }
            const bool colour = doc->GetLayerEnabled(s, 1), mono = doc->GetLayerEnabled(s, 2);
            // Main elements move when their own layer is disabled: to layer 1 if it is enabled,
            // otherwise to layer 2. With both disabled they stay where they are.
            for (CWObj* o : ElementLists.sides[s].main) {
                CGBase* g = o ? o->GetGraphic() : nullptr;
                if (!g || doc->GetLayerEnabled(s, g->GetLayer())) continue;
                if (colour) g->SetLayer(1, 0);
                else if (mono) g->SetLayer(2, 0);
            }
        }
        InvalidateDesign();
        EndFrameWaitCursor();
    }
    GetMagTrackSet().RepairTracks();
    if (CDDoc* doc = GetDocument()) doc->SetModifiedFlag(true);
}

// Fields are created when their name is not there yet, so a second call adds no duplicates. The
// set-up is edited in a local block and takes effect when it is installed near the end.
void CDesignView::EnsureEncodingFields(int withMagnetic) {
    DocDevBlock block = InstalledSetup(Doc());
    const int layout = g_BreloDB.m_card_layout;
    // Layouts 1 and 3 give orientation 2; layouts 3 and 4 print both sides. The value for both
    // sides is 1 on models 2 and 4 and 2 elsewhere, the same coding LoadSideMasks reads. Layout 3
    // on model 5 therefore gives orientation 2 and side value 2.
    block.SetOrientation(layout == 1 || layout == 3 ? 2 : 1);
    if (layout == 1 || layout == 2) block.settings.dwPrtSide = 0;
    else if (layout == 3 || layout == 4)
        block.settings.dwPrtSide = g_BreloDB.m_model_code == 2 || g_BreloDB.m_model_code == 4 ? 1 : 2;
    block.settings.dwPrtUse = 1;

    auto makeField = [](const char16_t* name) {
        auto* f = new CGFld;
        char16_t zeroed[32] = {};
        // The buffer is zeroed and has 32 places, so a name may have at most 31 characters to stay
        // terminated.
        std::copy(name, name + std::char_traits<char16_t>::length(name), zeroed);
        f->SetName(zeroed);
        // Indexes start at 1 and are taken before the count goes up: with two fields present the
        // new one gets 3. The list holds the new field from AddTail on.
        f->m_index = GetFieldCount() + 1;
        IncFieldCount();
        GetFieldList().AddTail(f);
        return f;
    };
    // Entries are separated by # and the name ends at the first |. Whole names are compared, so
    // ICFIELD1 is not found in an entry for ICFIELD10.
    auto listed = [](const QString& list, const QString& name) {
        for (const QString& entry : list.split(u'#', Qt::SkipEmptyParts))
            if (entry.section(u'|', 0, 0).trimmed() == name) return true;
        return false;
    };
    if (listed(g_BreloDB.m_ic_fields, "ICFIELD1") && !FindFieldByName(u"ICFIELD1")) makeField(u"ICFIELD1");
    if (listed(g_BreloDB.m_rf_fields, "RFFIELD1") && !FindFieldByName(u"RFFIELD1")) makeField(u"RFFIELD1");

    if (withMagnetic) {
        static const char16_t* const kNames[3] = {u"MSTRACK1", u"MSTRACK2", u"MSTRACK3"};
        static const int kLengths[3] = {76, 37, 104};
        for (int t = 0; t < 3; ++t) {
            // A track whose field already exists is left as it is, including its cells.
            if (FindFieldByName(kNames[t])) continue;
            CGFld* f = makeField(kNames[t]);
            MagTrack* track = GetMagTrackSet().GetTrack(t + 1);
            if (!track) continue;
            // The last index is inclusive, so the 76 cells of track 1 run from 0 to 75.
            track->MergeCells(0, kLengths[t] - 1);
            if (MagCell* head = track->FindCell(0)) {
                // The characters of the whole merged group are cleared, and its first cell alone
                // carries the link to the field.
                for (MagCell& c : track->GetCellList())
                    if (c.m_groupStart == head->m_groupStart) c.m_char = 0;
                head->m_fieldIndex = f->m_index;
            }
            const std::u16string value = f->GetValue().toStdU16String();
            track->SetCellValue(0, value.c_str());
            track->SetEnabled(1);
        }
        block.settings.dwEncUse = 1;
        g_BreloDB.m_mag_encoding = 1;
    }
    InstallSetup(Doc(), block);
    if (withMagnetic) OnRefreshAfterFieldChange();
}

// After a data field was added, renamed, revalued or deleted: the card
// table follows the design's fields, the property pane is rebuilt (its Data
// Field choices are the field list), the design is modified and redrawn.
void CDesignView::OnRefreshAfterFieldChange() {
    Frame().CheckCBDInfo();
    Frame().RefreshPropertiesPane();
    if (CDDoc* doc = GetDocument()) doc->SetModifiedFlag(true);
    InvalidateDesign();
}

// The graphic may be null; the selection is finished either way. Editing ends before the handles
// are updated, so they are placed on the final geometry.
void CDesignView::FinishGeometryEdit(CGBase* graphic) {
    if (graphic) {
        const RectRecord r = graphic->GetRect();
        graphic->SetRect(r.left, r.top, r.right, r.bottom, 1);
    }
    InvalidateDesign();
    const SelectionList& sel = Sel().List();
    for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
        CWObj* e = *it;
        if (!e) continue;
        e->EndEdit();
        if (CGTrack* t = e->GetTracker()) t->UpdateHandles();
        // Its own zoom values are applied again so that the image is fitted to the frame the edit
        // has left.
        if (auto* img = dynamic_cast<CGImg*>(e->GetGraphic()))
            img->SetZoom(img->m_zoomMethod, img->m_scaleX, img->m_scaleY, 1);
    }
}

// The number becomes a single character, so 3 with tSize gives cardprinter_mask_3_T.bmp. An empty
// path means that there is no driver data folder, and LoadPrinterMask then builds no mask.
QString CDesignView::MaskFilePath(int number, bool tSize) {
    const std::string folder = brelo::printsys::DriverDataFolder();
    if (folder.empty()) return {};
    return QDir(QString::fromStdString(folder))
        .filePath(QString("cardprinter_mask_%1%2.bmp").arg(QChar(u'0' + (number & 0xFF))).arg(tSize ? "_T" : ""));
}

// A null image marks a mask as not loaded, so this clearing is what lets LoadPrinterMask read the
// files again.
void CDesignView::DeleteSideMasks() {
    for (auto& side : m_masks)
        for (QImage& m : side) m = QImage();
    m_maskSpare = QImage();
}

// Returns 1 when the side's three masks were built, and 0 when they exist already, no path is
// known or the card has no size. Number 7 takes the user's own file. A file that cannot be read
// still counts as built, with the plain fills below.
int CDesignView::LoadPrinterMask(int side, int number, const std::u16string& userPath) {
    side &= 3;
    if (!m_masks[side][0].isNull()) return 0;
    const bool tSize = g_DocDevManager && g_DocDevManager->isTSize;
    const QString path = (number & 0xFF) == 7 ? QString::fromStdU16String(userPath) : MaskFilePath(number, tSize);
    if (path.isEmpty()) return 0;
    const QSize card = g_CardMetrics.szPaper;
    if (card.isEmpty()) return 0;
    // All three masks get the card's size, not the file's, because the loop below writes every
    // card dot.
    for (QImage& m : m_masks[side]) m = QImage(card, QImage::Format_RGB32);
    if (m_maskSpare.isNull()) m_maskSpare = QImage(card, QImage::Format_RGB32);
    QImage file(path);
    if (!file.isNull()) {
        // On a card taller than it is wide the file is turned by 90 degrees before its dots are
        // matched to the card's.
        if (card.width() < card.height()) file = file.transformed(QTransform().rotate(90));
        file = file.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < card.height(); ++y) {
            auto* m0 = reinterpret_cast<QRgb*>(m_masks[side][0].scanLine(y));
            auto* m1 = reinterpret_cast<QRgb*>(m_masks[side][1].scanLine(y));
            auto* m2 = reinterpret_cast<QRgb*>(m_masks[side][2].scanLine(y));
            const QRgb* src = y < file.height() ? reinterpret_cast<const QRgb*>(file.constScanLine(y)) : nullptr;
            for (int x = 0; x < card.width(); ++x) {
                // Dots beyond the file take a white file pixel.
                const QRgb px = src && x < file.width() ? src[x] : qRgb(255, 255, 255);
                // Each colour channel of the file feeds one mask: green the first, red the second,
                // blue the third with a middle level. A pixel of red 200, green 255, blue 100
                // gives 0, 255 and 128; a white one gives 0, 255 and 0.
                const int v0 = qGreen(px) == 255 ? 0 : 255;
                const int v1 = qRed(px) >= 128 ? 255 : 0;
                const int b = qBlue(px);
                const int v2 = b < 64 ? 255 : b < 192 ? 128 : 0;
                m0[x] = qRgb(v0, v0, v0);
                m1[x] = qRgb(v1, v1, v1);
                m2[x] = qRgb(v2, v2, v2);
            }
        }
    } else {
        m_masks[side][0].fill(Qt::white);
        // Without a file the second and third masks are filled evenly, with the invert flags
        // choosing between white and black.
        m_masks[side][1].fill(g_InvertBlack ? Qt::white : Qt::black);
        m_masks[side][2].fill(g_InvertOverlay ? Qt::white : Qt::black);
    }
    m_maskSpare.fill(Qt::white);
    return 1;
}

void CDesignView::LoadSideMasks() {
    const DocDevBlock block = InstalledSetup(Doc());
    const PrintSettings& s = block.settings;
    const int model = g_BreloDB.m_model_code;
    auto load = [&](int front, int back, std::uint32_t mode, std::uint32_t numFront, std::uint32_t numBack,
                    const char16_t* userFront, const char16_t* userBack) {
        bool f, b;
        // The mode is coded by model. On models 2 and 4, 0 means front and 1 both sides; elsewhere
        // 0 is front, 1 back and 2 both. Mode 1 thus loads two masks on model 4 but just the back
        // one on model 5.
        if (model == 2 || model == 4) {
            f = mode == 0 || mode == 1;
            b = mode == 1;
        } else {
            f = mode == 0 || mode == 2;
            b = mode == 1 || mode == 2;
        }
        auto text = [](const char16_t* t) {
            std::u16string out;
            // Stops at a zero or after 1024 characters, so a path that fills its whole buffer
            // needs no terminator.
            for (int i = 0; i < 1024 && t[i]; ++i) out.push_back(t[i]);
            return out;
        };
        if (f) LoadPrinterMask(front, int(numFront & 0xFF), text(userFront));
        if (b) LoadPrinterMask(back, int(numBack & 0xFF), text(userBack));
    };
    // A page that is not in use loads nothing, so its sides keep null masks after DeleteSideMasks.
    if (s.dwPrtUse)
        load(0, 1, s.dwPrtSide, s.dwPrtMediaFront, s.dwPrtMediaBack, s.strPrtMediaUserFront, s.strPrtMediaUserBack);
    if (s.dwPrtUse2)
        load(2, 3, s.dwPrtSide2, s.dwPrtMediaFront2, s.dwPrtMediaBack2, s.strPrtMediaUserFront2,
             s.strPrtMediaUserBack2);
}
