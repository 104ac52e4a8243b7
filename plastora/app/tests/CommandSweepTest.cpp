// Every command a user can give the design through the real frame, view
// and document: each control of every ribbon tab, each item of the ribbon's
// galleries and colour popups, each entry of the element menu and of the
// background menu (the menu of empty card), run once on a fresh copy of the
// demo design with each element selected and once with nothing selected.
// Then the design is saved with the frame's save command and read back with
// the design-file reader, and compared element by element with the design
// as it was: only what the command names may differ. Nothing may be
// written before the save, no error box may appear, and the ribbon's check
// marks must show the state the view gives the command afterwards.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "OneCardPrinter.h"
#include "ProgramFrameFixture.h"
#include "app/FrameParts.h"
#include "database/CBreloDB.h"
#include "document/CDDoc.h"
#include "document/DesignFile.h"
#include "document/DocDevBlock.h"
#include "document/view/DesignView.h"
#include "document/view/Undo.h"
#include "framework/Gallery.h"
#include "framework/Ribbon.h"
#include "model/CGBar.h"
#include "model/CGBase.h"
#include "model/CGImg.h"
#include "model/CGTrack.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "properties/ObjPropertiesPane.h"
#include "shell/RibbonGalleries.h"

namespace {

// What may differ between two saved designs.
enum Aspect : unsigned {
    kOrder = 1u << 0,      // which elements there are, their kinds and stacking order
    kText = 1u << 1,
    kData = 1u << 2,       // barcode data
    kBinding = 1u << 3,    // bound field
    kGeometry = 1u << 4,   // position, size, rotation, mirroring
    kFill = 1u << 5,
    kLine = 1u << 6,
    kTextColour = 1u << 7,
    kTextLook = 1u << 8,   // style, alignment, face, size, fit option, margins
    kBarcode = 1u << 9,    // symbology, size, options, bar colour
    kPicture = 1u << 10,   // zoom, scale, offsets, adjustments, picture turning
    kLayer = 1u << 11,
    kPrinter = 1u << 12,   // the printer set-up block
    kOther = 1u << 13,     // side and background records, fields
    kStripe = 1u << 14,    // the stripe's track texts in the printer set-up block
};

// Where the printer set-up block keeps the texts of tracks 1, 2, 3 and JIS:
// what the tracks' cells hold, fixed characters and the values of the
// fields they read.
constexpr size_t kStripeFrom = offsetof(DocDevBlock, settings) + offsetof(PrintSettings, strEncInTrack1);
constexpr size_t kStripeTo = offsetof(DocDevBlock, settings) + offsetof(PrintSettings, abEncInReserved);

QString AspectNames(unsigned bits) {
    static const char* const kNames[] = {"order", "text", "data", "binding", "geometry", "fill", "line",
                                         "text colour", "text look", "barcode", "picture", "layer",
                                         "printer set-up", "other", "stripe texts"};
    QStringList out;
    for (int i = 0; i < 15; ++i)
        if (bits & (1u << i)) out << QString::fromLatin1(kNames[i]);
    return out.join(QStringLiteral(", "));
}

struct ElementRecord {
    int type = -1;
    QString text, data;
    int binding = -1;
    std::vector<int> geometry, fill, line, textLook, barcode, picture;
    unsigned textColour = 0;
    int layer = 0;
};

struct DesignRecord {
    bool read = false;
    std::vector<std::vector<ElementRecord>> sides;  // per side, in list order
    std::vector<uint8_t> printer;
};

ElementRecord RecordOf(const CWObj* e) {
    ElementRecord r;
    const CGBase* g = e->GetGraphic();
    r.type = e->GetType();
    if (!g) return r;
    r.geometry = {g->m_x, g->m_y, g->m_width, g->m_height, g->m_rotation, g->GetFlipX(), g->GetFlipY()};
    r.fill = {g->m_filled, int(g->m_fillColor), g->m_fillTransparency};
    r.line = {g->m_penStyle, g->m_penWidth, int(g->m_penColor)};
    r.layer = g->m_layer;
    if (auto* t = dynamic_cast<const CGTxt*>(g)) {
        r.text = t->GetText();
        r.binding = t->m_fieldIndex;
        r.textColour = t->m_textColor;
        r.textLook = {t->m_style, t->m_align, t->m_size, t->m_textOption, t->m_marginLeft, t->m_marginTop,
                      t->m_marginRight, t->m_marginBottom};
        for (char16_t c : t->m_face) r.textLook.push_back(c);
    } else if (auto* b = dynamic_cast<const CGBar*>(g)) {
        r.data = QString::fromStdU16String(b->GetData());
        r.binding = b->m_fieldIndex;
        r.barcode = {int(b->m_code & 0xFFFFFFFF), int(b->m_code >> 32), b->m_size, int(b->m_options), b->m_option1,
                     b->m_option2, int(b->m_barColor)};
    } else if (auto* i = dynamic_cast<const CGImg*>(g)) {
        r.binding = i->m_fieldIndex;
        r.picture = {int(i->m_scaleX), int(i->m_scaleY), i->m_contrast, i->m_brightness, i->m_grayscale,
                     i->m_findPortrait, i->m_autoEffect, i->m_arrange, i->m_offsetX, i->m_offsetY,
                     i->m_zoomMethod, i->m_opacity, int(i->m_imgColor), i->m_imgColorOption, i->m_frameless,
                     int(i->m_pictureLength)};
    }
    return r;
}

// The saved design, read with the design-file reader into the model's
// content (the view's history and selection are dropped first).
DesignRecord ReadDesign(const QString& path) {
    DesignRecord d;
    ClearContentForReading();
    std::string bytes;
    if (!brelo::ReadFile(path.toStdString(), bytes)) return d;
    brelo::Archive ar(bytes.data(), bytes.size());
    DesignFileHeader header;
    if (ReadSignatureFrame(ar) != HeaderResult::Ok || ReadVersionAndPrinterFrames(ar, header) != HeaderResult::Ok)
        return d;
    DesignFileExtras extras;
    if (!ReadDesignBody(ar, extras)) return d;
    d.read = true;
    d.printer = header.printerPayload;
    for (const SideElementLists& s : ElementLists.sides) {
        std::vector<ElementRecord> side;
        for (const auto* list : {&s.main, &s.overlay, &s.fluorescent})
            for (const CWObj* e : *list)
                if (!e->IsDeleted()) side.push_back(RecordOf(e));
        for (const CWObj* e : s.background) {
            ElementRecord r = RecordOf(e);
            r.type += 1000;  // a background picture
            side.push_back(r);
        }
        d.sides.push_back(side);
    }
    if (CDDoc* doc = ActiveDesignDocument()) ClearDesignContent(doc->Selection());
    else ClearDesignContent();
    return d;
}

// One element's record as one text, for comparing whole records.
QString Serialised(const ElementRecord& r) {
    QStringList parts = {QString::number(r.type), r.text, r.data, QString::number(r.binding),
                         QString::number(r.textColour)};
    for (const auto* v : {&r.geometry, &r.fill, &r.line, &r.textLook, &r.barcode, &r.picture}) {
        QStringList n;
        for (int x : *v) n << QString::number(x);
        parts << n.join(QLatin1Char(','));
    }
    return parts.join(QLatin1Char('|'));
}

// The aspects in which two designs differ.
unsigned Differences(const DesignRecord& a, const DesignRecord& b) {
    unsigned out = 0;
    if (a.printer.size() != b.printer.size()) out |= kPrinter;
    else
        for (size_t i = 0; i < a.printer.size(); ++i)
            if (a.printer[i] != b.printer[i]) out |= i >= kStripeFrom && i < kStripeTo ? kStripe : kPrinter;
    if (a.sides.size() != b.sides.size()) return out | kOrder;
    for (size_t s = 0; s < a.sides.size(); ++s) {
        const auto& x = a.sides[s];
        const auto& y = b.sides[s];
        if (x.size() != y.size()) {
            out |= kOrder;
            continue;
        }
        // The same elements in another order: a change of the order alone.
        auto all = [](const std::vector<ElementRecord>& v) {
            std::vector<QString> keys;
            for (const ElementRecord& r : v) keys.push_back(Serialised(r));
            return keys;
        };
        std::vector<QString> kx = all(x), ky = all(y);
        if (kx != ky) {
            std::sort(kx.begin(), kx.end());
            std::sort(ky.begin(), ky.end());
            if (kx == ky) {
                // The layers, element by element, of the same elements.
                std::map<QString, std::vector<int>> lx, ly;
                for (const ElementRecord& r : x) lx[Serialised(r)].push_back(r.layer);
                for (const ElementRecord& r : y) ly[Serialised(r)].push_back(r.layer);
                out |= kOrder | (lx != ly ? kLayer : 0u);
                continue;
            }
        }
        for (size_t i = 0; i < x.size(); ++i) {
            const ElementRecord& p = x[i];
            const ElementRecord& q = y[i];
            if (p.type != q.type) out |= kOrder;
            if (p.text != q.text) out |= kText;
            if (p.data != q.data) out |= kData;
            if (p.binding != q.binding) out |= kBinding;
            if (p.geometry != q.geometry) out |= kGeometry;
            if (p.fill != q.fill) out |= kFill;
            if (p.line != q.line) out |= kLine;
            if (p.textColour != q.textColour) out |= kTextColour;
            if (p.textLook != q.textLook) out |= kTextLook;
            if (p.barcode != q.barcode) out |= kBarcode;
            if (p.picture != q.picture) out |= kPicture;
            if (p.layer != q.layer) out |= kLayer;
        }
    }
    return out;
}

// The byte ranges in which two printer set-up blocks differ.
QString BlockChanges(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    QStringList out;
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n && out.size() < 8; ++i) {
        auto at = [](const std::vector<uint8_t>& v, size_t k) { return k < v.size() ? int(v[k]) : -1; };
        if (at(a, i) == at(b, i)) continue;
        size_t j = i;
        while (j + 1 < n && at(a, j + 1) != at(b, j + 1)) ++j;
        // The 32-bit words that hold the change, before and after.
        const size_t w = i & ~size_t(3);
        auto word = [w](const std::vector<uint8_t>& v) {
            uint32_t x = 0;
            for (size_t k = 0; k < 4 && w + k < v.size(); ++k) x |= uint32_t(v[w + k]) << (8 * k);
            return x;
        };
        out << QStringLiteral("@%1: %2 -> %3").arg(w).arg(word(a)).arg(word(b));
        i = std::max(j, w + 3);
    }
    if (a.size() != b.size()) out << QStringLiteral("size %1 -> %2").arg(a.size()).arg(b.size());
    return out.join(QLatin1Char(' '));
}

// What each command names, by its id; a command not listed names nothing
// in the design (views, panes, dialogs that were cancelled, printing).
unsigned Names(int id) {
    // A field bound: the field takes the element's text or data as its
    // value, and a track that reads the field holds that value.
    if (id >= ID_BIND_FIELD_FIRST && id < ID_BIND_FIELD_LAST) return kBinding | kText | kData | kStripe;
    if (id >= ID_UNBIND_FIELD_FIRST && id <= ID_UNBIND_FIELD) return kBinding | kText | kData;
    if (id >= ID_CONTRAST_UP_10 && id <= ID_PICTURE_DOWN_LARGE) return kPicture | kGeometry;
    if (id >= ID_TEXT_ALIGN_LEFT && id <= ID_TEXT_NO_ALIGN) return kTextLook;
    if (id >= ID_CENTRE_HORIZONTALLY && id <= ID_CENTRE_VERTICALLY) return kGeometry;
    if (id >= ID_SEND_BACKWARD && id <= ID_BRING_TO_FRONT) return kOrder;
    if (id >= ID_SAME_HEIGHT && id <= ID_ALIGN_TOP) return kGeometry;
    if (id >= ID_FILL_GALLERY && id <= ID_FILL_COLOR_DIALOG) return kFill;
    if (id >= ID_LINE_COLOR && id <= ID_LINE_WIDTH) return kLine;
    if (id >= ID_TEXT_BOLD && id <= ID_TEXT_UNDERLINE) return kTextLook;
    if (id >= ID_MOVE_TO_GREY && id <= ID_MOVE_TO_OVERLAY) return kLayer | kOrder;  // move to another panel
    if (id >= ID_TURN_180 && id <= ID_TURN_90) return kGeometry | kPicture;
    if (id >= ID_PICTURE_STRETCH && id <= ID_PICTURE_KEEP_SCALE) return kPicture;
    if (id >= ID_PICTURE_TURN_180 && id <= ID_PICTURE_TURN_90) return kPicture | kGeometry;
    switch (id) {
    case 57635: case 1086: return kOrder;             // cut, delete
    case 57637: case 1099: return kOrder;             // paste, paste here
    case 1286: case 1288: return kGeometry;           // mirror
    case 1279: case 1273: return kTextColour;         // text colour (gallery, dialog)
    case 1271: return kTextLook | kBarcode;           // face or symbology
    case 1274: case 2368: case 2369: return kTextLook;  // size, size scale
    case 1310: return kTextLook;                      // text fits the frame
    case 1309: return kBarcode;                       // barcode sized by the frame
    default: return 0;
    }
}

// Commands a sweep cannot run in place, and why.
const std::map<int, const char*>& Skipped() {
    static const std::map<int, const char*> kSkipped = {
        {57665, "closes the program"},
        {57603, "the sweep's own save"},
        {1179, "the sweep's own save"},
    };
    return kSkipped;
}

// Changes the sweep knows of and that are mended elsewhere: command id ->
// what it may change beyond its name, and the fault.
struct Known {
    unsigned aspects;
    const char* fault;
};
const std::map<int, Known>& KnownFaults() {
    // None at present.
    static const std::map<int, Known> kKnown;
    return kKnown;
}

struct Finding {
    int id;
    QString selection, what;
    unsigned aspects = 0;  // what the saved design changed in, 0 for another finding
};

// The demo project's design (the build's demo folder).
QString DemoDesign() { return QString::fromStdString(brelo::testing::DemoDir()) + QStringLiteral("/Demo.cbd"); }

class CommandSweep : public ProgramFrameTest {
protected:
    void SetUp() override {
        ProgramFrameTest::SetUp();
        // The printers of a user's first start; the program's fixed waits
        // shortened.
        UseFirstStartPrinters(root_.path());
        brelo::SetSleepScale(0.0);
        // Boxes are answered as a user who only looks would: while opening
        // a fresh copy the old one is discarded, a command's question is
        // declined (cancelled where it can be), the save is confirmed.
        oldBoxes_ = brelo::SetMessageBoxHandler([this](const brelo::MessageBoxRequest& req) {
            boxes_.push_back({phase_, req});
            const unsigned type = req.flags & brelo::MB_TYPEMASK;
            const bool yesNo = type == brelo::MB_YESNO || type == brelo::MB_YESNOCANCEL;
            switch (phase_) {
            case Phase::Save: return yesNo ? brelo::IDYES : brelo::IDOK;
            case Phase::Open: return yesNo ? brelo::IDNO : brelo::IDOK;
            default:
                if (type == brelo::MB_YESNOCANCEL || type == brelo::MB_OKCANCEL || type == brelo::MB_RETRYCANCEL)
                    return brelo::IDCANCEL;
                return yesNo ? brelo::IDNO : brelo::IDOK;
            }
        });
        frame_->resize(1280, 1000);
        frame_->show();
        QApplication::setActiveWindow(frame_.get());
        // Dialogs a command opens are cancelled, as a user who only looks.
        closer_.setInterval(30);
        QObject::connect(&closer_, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialogTitles_ << d->windowTitle();
                d->reject();
            }
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        });
        closer_.start();
        Idle();
    }
    void TearDown() override {
        closer_.stop();
        brelo::SetMessageBoxHandler(oldBoxes_);
        brelo::SetSleepScale(1.0);
        ProgramFrameTest::TearDown();
    }
    static void Idle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    CDesignView* View() const { return dynamic_cast<CDesignView*>(CDView::GetActiveViewOfFrame()); }
    brelo::ribbon::RibbonModel* Ribbon() const { return frame_->Ribbon(); }

    // The design of the current run: each run has a folder of its own (a
    // design opened alone keeps a backup copy beside it, and discarding
    // the old design's changes restores that copy).
    QString Demo() const {
        if (project_) return QString::fromStdString(root_.path()) + QStringLiteral("/SweepProject%1/Demo.cbd").arg(opened_);
        return QString::fromStdString(root_.path()) + QStringLiteral("/Sweep/%1/Card.cbd").arg(opened_);
    }
    // A fresh copy of the demo design, opened alone as a user opens it.
    bool OpenFresh() {
        ++opened_;
        if (project_) {
            // A fresh copy of the demo project, opened as a project.
            phase_ = Phase::Open;
            const bool ok = frame_->OpenProject(CopyDemo(QStringLiteral("SweepProject%1").arg(opened_)));
            frame_->SetWorkspace(true);
            phase_ = Phase::Command;
            if (CDDoc* doc = ActiveDesignDocument()) doc->Undo().Clear();
            Idle();
            return ok && View();
        }
        const QString path = Demo();
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        QFile::copy(DemoDesign(), path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        phase_ = Phase::Open;
        const bool ok = frame_->OpenProject(path);
        frame_->SetWorkspace(true);
        phase_ = Phase::Command;
        if (CDDoc* doc = ActiveDesignDocument()) doc->Undo().Clear();
        Idle();
        return ok && View();
    }
    static std::vector<CWObj*> Live() {
        std::vector<CWObj*> out;
        for (CWObj* e : ElementLists.sides[0].main)
            if (!e->IsDeleted()) out.push_back(e);
        return out;
    }
    // Selects the demo's element `index` as the selection tool does (-1:
    // nothing), then lets the frame's update run.
    void Pick(int index) {
        ActiveSelection().Clear();
        if (index >= 0) {
            CWObj* e = Live().at(size_t(index));
            ActiveSelection().Select(e, 1);
            if (e->GetTracker()) e->GetTracker()->SetHandles(1, 0);
        }
        ActiveSelection().Refresh();
        View()->InvalidateDesign();
        frame_->UpdateRibbon();
        Idle();
    }
    QByteArray Bytes() const {
        QFile f(Demo());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Save() {
        phase_ = Phase::Save;
        frame_->OnCommand(ID_FILE_SAVE);
        Idle();
        phase_ = Phase::Command;
    }

    // The ribbon's commands: every control of every tab, the items of its
    // galleries and the entries of its popup menus, each id once.
    std::vector<int> RibbonCommands() const {
        std::set<int> seen;
        std::vector<int> out;
        auto add = [&](int id) {
            if (id > 0 && seen.insert(id).second) out.push_back(id);
        };
        std::function<void(const QMenu*)> menu = [&](const QMenu* m) {
            if (!m) return;
            for (const QAction* a : m->actions()) {
                if (a->menu()) menu(a->menu());
                else if (!a->isSeparator()) add(a->data().toInt());
            }
        };
        for (int t = 0; t < Ribbon()->TabCount(); ++t)
            for (brelo::ribbon::Group* g : Ribbon()->TabAt(t)->groups)
                for (brelo::ribbon::Control* c : g->controls) {
                    if (c->type == brelo::ribbon::ControlType::Gallery)
                        for (const auto& item : c->gallery) add(item.id);
                    else if (!c->popup || c->type == brelo::ribbon::ControlType::SplitButton)
                        add(c->id);
                    menu(c->popup);
                }
        for (const auto& c : Ribbon()->QuickAccess()) add(c->id);
        return out;
    }

    // One run: the command given by `run` with the demo element `pick`
    // selected; what it changed beyond its name goes to the findings.
    void RunCase(int id, const QString& label, int pick, const std::function<void()>& run, bool ribbon = false) {
        const QStringList only = qEnvironmentVariable("SWEEP_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (!only.isEmpty() && !only.contains(QString::number(id))) return;
        if (qEnvironmentVariableIsSet("SWEEP_TRACE")) std::fprintf(stderr, "case %d %s pick %d\n", id, qPrintable(label), pick);
        ASSERT_TRUE(OpenFresh());
        ASSERT_EQ(Live().size(), size_t(selectionNames_.size())) << "the demo did not open again after " << last_;
        last_ = id;
        Pick(pick);
        // A greyed ribbon command cannot be given: it is not run.
        if (ribbon) {
            const auto controls = Ribbon()->FindControls(id);
            const bool greyed = controls.empty()
                                    ? !Ribbon()->IsEnabled(ID_TOOL_GALLERY) && id != ID_TOOL_SELECT
                                    : std::none_of(controls.begin(), controls.end(),
                                                   [](const brelo::ribbon::Control* c) { return c->enabled; });
            if (greyed) {
                ++greyed_;
                return;
            }
        }
        const QByteArray before = Bytes();
        const size_t boxes = boxes_.size();
        run();
        Idle();
        ++runs_;
        const QString sel = pick < 0 ? QStringLiteral("nothing") : selectionNames_.value(pick);
        if (Bytes() != before) findings_.push_back({id, sel, QStringLiteral("the design file changed before Save")});
        for (size_t i = boxes; i < boxes_.size(); ++i) {
            const brelo::MessageBoxRequest& box = boxes_[i].second;
            if (qEnvironmentVariableIsSet("SWEEP_TRACE"))
                std::fprintf(stderr, "  box %x %s\n", box.flags, qPrintable(QString::fromStdU16String(box.text)));
            if ((box.flags & 0xF0) == brelo::MB_ICONERROR)
                findings_.push_back({id, sel, QStringLiteral("error box: ") + QString::fromStdU16String(box.text)});
        }
        // The ribbon's checks follow the view.
        if (View())
            for (brelo::ribbon::Control* c : Ribbon()->FindControls(id)) {
                bool enabled = false, checked = false;
                if (c->type == brelo::ribbon::ControlType::Button && View()->OnUpdateCommand(id, enabled, checked) &&
                    !(c->flags & brelo::ribbon::FlagManualUpdate) && c->checked != checked)
                    findings_.push_back({id, sel, QStringLiteral("the ribbon's check does not show the new state")});
            }
        frame_->SetWorkspace(true);
        Save();
        const DesignRecord after = ReadDesign(Demo());
        if (!after.read) {
            findings_.push_back({id, sel, QStringLiteral("the saved design does not read back")});
            return;
        }
        const unsigned diff = Differences(baseline_, after) & ~Names(id);
        if (diff && qEnvironmentVariableIsSet("SWEEP_TRACE"))
            for (size_t si = 0; si < after.sides.size(); ++si)
                for (size_t k = 0; k < std::max(after.sides[si].size(), baseline_.sides[si].size()); ++k) {
                    auto show = [](const std::vector<ElementRecord>& v, size_t n) {
                        if (n >= v.size()) return QStringLiteral("-");
                        const ElementRecord& r = v[n];
                        QStringList g;
                        for (int x : r.geometry) g << QString::number(x);
                        return QStringLiteral("%1 '%2' '%3' b%4 [%5]").arg(r.type).arg(r.text.left(20), r.data.left(20)).arg(r.binding).arg(g.join(','));
                    };
                    std::fprintf(stderr, "  side %zu #%zu: %s | %s\n", si, k, qPrintable(show(baseline_.sides[si], k)), qPrintable(show(after.sides[si], k)));
                }
        if (diff)
            findings_.push_back({id, sel,
                                 QStringLiteral("changed ") + AspectNames(diff) + " (" + label + ")" +
                                     ((diff & (kPrinter | kStripe)) ? " bytes " + BlockChanges(baseline_.printer, after.printer)
                                                        : QString()),
                                 diff});
    }

    void Report() {
        std::map<int, QStringList> byCommand;
        for (const Finding& f : findings_) {
            auto known = KnownFaults().find(f.id);
            // Binding a field (the project's fields, 40000 on) to the logo
            // picture: one entry for them all.
            if (f.id >= ID_BIND_FIELD_FIRST && f.id < ID_BIND_FIELD_LAST) known = KnownFaults().find(40000);
            const QString line = f.what + QStringLiteral(" [") + f.selection + QStringLiteral("]");
            if (known != KnownFaults().end() && f.aspects && !(f.aspects & ~known->second.aspects)) {
                known_ << QString::number(f.id) + QStringLiteral(": ") + line + QStringLiteral(" -- known: ") +
                              QString::fromLatin1(known->second.fault);
                continue;
            }
            byCommand[f.id] << line;
        }
        for (const QString& k : known_) std::printf("KNOWN %s\n", qPrintable(k));
        for (auto& [id, lines] : byCommand) {
            lines.removeDuplicates();
            ADD_FAILURE() << "command " << id << ": " << lines.join(QStringLiteral("; ")).toStdString();
        }
    }

    enum class Phase { Open, Command, Save };
    Phase phase_ = Phase::Command;
    std::vector<std::pair<Phase, brelo::MessageBoxRequest>> boxes_;
    brelo::MessageBoxHandler oldBoxes_;
    QTimer closer_;
    QStringList dialogTitles_;
    DesignRecord baseline_;
    std::vector<Finding> findings_;
    QStringList known_;
    QStringList selectionNames_;
    // The design as it is read, as its save writes it, the selections.
    void Prepare() {
    ASSERT_TRUE(OpenFresh());
    // The design as a save without any command writes it.
    Save();
    baseline_ = ReadDesign(Demo());
    ASSERT_TRUE(baseline_.read);
    ASSERT_GE(baseline_.sides.at(0).size(), 4u);
    EXPECT_EQ(Differences(ReadDesign(DemoDesign()), baseline_),
              0u)
        << "a save without a command changed the design";
    // A save of a changed design writes the printer set-up block it was
    // read with: the open's printer binding changes nothing in it.
    ASSERT_TRUE(OpenFresh());
    ASSERT_NE(ActiveDesignDocument(), nullptr);
    ActiveDesignDocument()->SetModifiedFlag(true);
    Save();
    const DesignRecord touched = ReadDesign(Demo());
    ASSERT_TRUE(touched.read);
    EXPECT_EQ(Differences(baseline_, touched) & ~kPrinter, 0u) << "a save of an untouched design changed elements";
    if (touched.printer != baseline_.printer) {
        findings_.push_back({0, QStringLiteral("nothing"),
                             QStringLiteral("the save of a changed design rewrites the printer set-up block: ") +
                                 BlockChanges(baseline_.printer, touched.printer),
                             kPrinter});
    }
    ASSERT_TRUE(OpenFresh());
    const std::vector<CWObj*> demo = Live();
    for (CWObj* e : demo) {
        static const char* const kKinds[] = {"rectangle", "rounded rectangle", "ellipse", "line", "picture",
                                             "text", "barcode", "2-D barcode"};
        const int t = e->GetType();
        selectionNames_ << QString::fromLatin1(t >= 0 && t < 8 ? kKinds[t] : "element") + QLatin1Char(' ') +
                               QString::number(selectionNames_.size());
    }
    // Nothing, and one element of each kind: the band (a rectangle), the
    // logo (a picture), the title (a text), the Name (a bound text) and the
    // card number (a barcode).
    picks_ = {-1};
    for (int i = 0; i < int(demo.size()); ++i) {
        const CGBase* g = demo[size_t(i)]->GetGraphic();
        const int type = demo[size_t(i)]->GetType();
        const bool bound = g && g->GetFieldIndex() >= 0;
        bool have = false;
        for (int p : picks_)
            if (p >= 0 && demo[size_t(p)]->GetType() == type &&
                (demo[size_t(p)]->GetGraphic()->GetFieldIndex() >= 0) == bound)
                have = true;
        if (!have && (type != ET_IMAGE || !bound)) picks_.push_back(i);
    }

    }
    // The findings, and what was covered.
    void Finish(const char* part) {
        Report();
        QStringList ids;
        for (int id : covered_) ids << QString::number(id);
        std::printf("SWEEP %s: %d runs, %zu commands (%d ribbon cases not run: greyed for their selection): %s\n",
                    part, runs_, covered_.size(), greyed_, qPrintable(ids.join(' ')));
        QStringList skipped;
        for (const auto& [id, why] : Skipped())
            skipped << QStringLiteral("%1 (%2)").arg(id).arg(QString::fromLatin1(why));
        std::printf("SWEEP skipped: %s\n", qPrintable(skipped.join(QStringLiteral(", "))));
        dialogTitles_.removeDuplicates();
        std::printf("SWEEP dialogs cancelled: %s\n", qPrintable(dialogTitles_.join(QStringLiteral(" | "))));
    }
    void SweepRibbon(bool second);
    void SweepMenus();
    bool project_ = false;
    std::vector<int> picks_;
    std::set<int> covered_;
    int runs_ = 0;
    int last_ = 0;
    int greyed_ = 0;
    int opened_ = 0;
};

void CommandSweep::SweepRibbon(bool second) {
    // The ribbon: each command as its control sends it.
    const std::vector<int> all = RibbonCommands();
    ASSERT_GT(all.size(), 100u);
    // In two halves, each a test of its own (they run side by side).
    const size_t half = all.size() / 2;
    const std::vector<int> commands = second ? std::vector<int>(all.begin() + long(half), all.end())
                                             : std::vector<int>(all.begin(), all.begin() + long(half));
    for (int id : commands) {
        if (Skipped().count(id)) continue;
        covered_.insert(id);
        for (int pick : picks_)
            RunCase(id, QStringLiteral("ribbon"), pick, [this, id] { Ribbon()->Trigger(id); }, true);
    }
}

TEST_F(CommandSweep, RibbonChangeOnlyWhatTheyName) {
    Prepare();
    SweepRibbon(false);
    Finish("ribbon, first half");
}

TEST_F(CommandSweep, MoreRibbonChangeOnlyWhatTheyName) {
    Prepare();
    SweepRibbon(true);
    Finish("ribbon, second half");
}

TEST_F(CommandSweep, GalleryItemsChangeOnlyWhatTheyName) {
    Prepare();
    // The galleries of the colour and line popups, each item as a click
    // chooses it.
    struct GalleryOf {
        const char* name;
        std::function<brelo::ribbon::GalleryControl*()> gallery;
    };
    const std::vector<GalleryOf> galleries = {
        {"font colour", [this] { return frame_->FontColorPopup(0)->ColorGallery(); }},
        {"fill colour", [this] { return frame_->BackColorPopup()->ColorGallery(); }},
        {"line colour", [this] { return frame_->LinePopup()->ColorGallery(); }},
        {"line style", [this] { return frame_->LinePopup()->StyleGallery(); }},
        {"line width", [this] { return frame_->LinePopup()->WidthGallery(); }},
    };
    for (const GalleryOf& g : galleries) {
        brelo::ribbon::GalleryControl* control = g.gallery();
        ASSERT_NE(control, nullptr) << g.name;
        const int id = control->Id();
        for (int i = 0; i < control->Items()->GetItemCount(); ++i) {
            if (control->Items()->GetItem(i)->IsLabel()) continue;
            covered_.insert(id);
            // Every item once with an element that takes it (the band, or
            // the title for the font colour); the first item with each
            // element and with none.
            const std::vector<int> some = {id == ID_TEXT_COLOR ? 2 : 0};
            for (int pick : i == 1 ? picks_ : some)
                RunCase(id, QStringLiteral("%1 item %2").arg(QString::fromLatin1(g.name)).arg(i), pick,
                        [&g, i] { g.gallery()->ExecuteItem(i); });
        }
    }
    Finish("galleries");
}

void CommandSweep::SweepMenus() {
    // The element menu of each element and the background menu.
    for (int pick : picks_) {
        ASSERT_TRUE(OpenFresh());
        Pick(pick);
        std::vector<int> ids;
        std::function<void(const QMenu*)> walk = [&](const QMenu* m) {
            for (const QAction* a : m->actions()) {
                if (a->menu()) walk(a->menu());
                else if (!a->isSeparator() && a->isEnabled() && (!qobject_cast<QWidget*>(a->parent()) || qobject_cast<QWidget*>(a->parent())->isEnabled()))
                    ids.push_back(a->data().toInt());
            }
        };
        walk(View()->TrimContextMenu({300, 200}, false));
        for (int id : ids) {
            covered_.insert(id);
            RunCase(id, pick < 0 ? QStringLiteral("background menu") : QStringLiteral("element menu"), pick,
                    [this, id, pick] {
                        QMenu* m = View()->TrimContextMenu({300, 200}, false);
                        std::function<QAction*(QMenu*)> find = [&](QMenu* menu) -> QAction* {
                            for (QAction* a : menu->actions()) {
                                if (a->menu()) {
                                    if (QAction* inner = find(a->menu())) return inner;
                                } else if (a->data().toInt() == id) {
                                    return a;
                                }
                            }
                            return nullptr;
                        };
                        if (QAction* a = find(m)) emit m->triggered(a);
                        (void)pick;
                    });
        }
    }
}

TEST_F(CommandSweep, MenuCommandsChangeOnlyWhatTheyName) {
    Prepare();
    SweepMenus();
    Finish("element and background menus");
}

// The same menus in the demo project, where the fields submenu offers the
// project's fields to bind.
TEST_F(CommandSweep, MenuCommandsOfTheProjectChangeOnlyWhatTheyName) {
    project_ = true;
    Prepare();
    SweepMenus();
    EXPECT_TRUE(covered_.count(40000)) << "no field entry was offered";
    Finish("element and background menus of the demo project");
}

}  // namespace

namespace {

// The index of the gallery item with that caption, -1 for none.
int ItemNamed(const brelo::ribbon::GalleryControl* g, const QString& caption) {
    for (int i = 0; i < g->Items()->GetItemCount(); ++i)
        if (!g->Items()->GetItem(i)->IsLabel() && g->Items()->GetItem(i)->GetCaption() == caption) return i;
    return -1;
}

// A choice in the colour and line galleries reaches the selected element
// with the value chosen (red, blue, a width, a style), and the saved design
// holds it; the "More Colours" way keeps working beside it.
TEST_F(CommandSweep, GalleryChoicesApplyTheChosenValue) {
    struct Case {
        const char* what;
        int pick;  // the demo element: 0 the band, 4 the Name text
        std::function<brelo::ribbon::GalleryControl*(CMainFrame&)> gallery;
        QString item;
        std::function<bool(const ElementRecord&)> holds;
    };
    const std::vector<Case> cases = {
        {"fill red", 0, [](CMainFrame& f) { return f.BackColorPopup()->ColorGallery(); }, "Red",
         [](const ElementRecord& r) { return r.fill.at(0) == 1 && r.fill.at(1) == 0x0000FF; }},
        {"font blue", 4, [](CMainFrame& f) { return f.FontColorPopup(0)->ColorGallery(); }, "Blue",
         [](const ElementRecord& r) { return r.textColour == 0xC07000u || r.textColour == 0xFF0000u; }},
        {"font blue, second tab", 4, [](CMainFrame& f) { return f.FontColorPopup(1)->ColorGallery(); }, "Blue",
         [](const ElementRecord& r) { return r.textColour == 0xC07000u || r.textColour == 0xFF0000u; }},
        {"line red", 0, [](CMainFrame& f) { return f.LinePopup()->ColorGallery(); }, "Red",
         [](const ElementRecord& r) { return r.line.at(2) == 0x0000FF; }},
        {"line width 4", 0, [](CMainFrame& f) { return f.LinePopup()->WidthGallery(); }, "4",
         [](const ElementRecord& r) { return r.line.at(1) == 4; }},
        {"line style dot", 0, [](CMainFrame& f) { return f.LinePopup()->StyleGallery(); }, "Dot",
         [](const ElementRecord& r) { return r.line.at(0) == 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DesignRecord before = ReadDesign(DemoDesign());
        ASSERT_TRUE(OpenFresh());
        Pick(c.pick);
        brelo::ribbon::GalleryControl* g = c.gallery(*frame_);
        ASSERT_NE(g, nullptr);
        const int item = ItemNamed(g, c.item);
        ASSERT_GE(item, 0) << c.item.toStdString();
        g->ExecuteItem(item);  // as a click chooses it
        Idle();
        Save();
        const DesignRecord after = ReadDesign(Demo());
        ASSERT_TRUE(after.read);
        ASSERT_EQ(after.sides.at(0).size(), before.sides.at(0).size());
        EXPECT_TRUE(c.holds(after.sides[0][size_t(c.pick)]));
        // Nothing else changed.
        for (size_t i = 0; i < after.sides[0].size(); ++i)
            if (int(i) != c.pick) { EXPECT_EQ(Serialised(after.sides[0][i]), Serialised(before.sides[0][i])) << i; }
    }
}

// A design opened and saved keeps the printer set-up block it was read
// with, byte for byte: the open binds the design to its installed printer
// without rewriting the set-up. Opened alone and in the demo project, saved
// as it is and after an edit that leaves the set-up alone (the band
// brought to the front).
TEST_F(CommandSweep, OpenAndSaveKeepThePrinterSetUp) {
    const DesignRecord read = ReadDesign(DemoDesign());
    ASSERT_TRUE(read.read);
    ASSERT_EQ(read.printer.size(), sizeof(DocDevBlock));
    struct Case {
        const char* what;
        bool project, edited;
    };
    const std::vector<Case> cases = {
        {"alone", false, false},
        {"alone, edited", false, true},
        {"project", true, false},
        {"project, edited", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        project_ = c.project;
        ASSERT_TRUE(OpenFresh());
        if (c.edited) {
            Pick(0);
            View()->OnCommand(1017);
            Idle();
            ASSERT_TRUE(ActiveDesignDocument()->IsModified());
        }
        Save();
        const DesignRecord saved = ReadDesign(Demo());
        ASSERT_TRUE(saved.read);
        if (c.edited) {
            EXPECT_EQ(Differences(read, saved), unsigned(kOrder));
        }
        EXPECT_TRUE(saved.printer == read.printer) << BlockChanges(read.printer, saved.printer).toStdString();
    }
}

// The ribbon shows the selection's states: the Name text is bold and
// centred, so B and the centre button are pressed; a drawing tool's button
// is lit while it is the tool and no longer once the drawing is done.
TEST_F(CommandSweep, RibbonShowsTheCheckStates) {
    ASSERT_TRUE(OpenFresh());
    frame_->SelectRibbonTab(0);
    frame_->RibbonWidget()->EnsureBuilt();
    Idle();
    auto shown = [this](int id) {
        auto* b = qobject_cast<QToolButton*>(frame_->RibbonWidget()->WidgetOf(Ribbon()->FindControl(id)));
        return b && b->isChecked();
    };
    const std::vector<CWObj*> demo = Live();
    int name = -1;
    for (int i = 0; i < int(demo.size()); ++i)
        if (auto* t = dynamic_cast<CGTxt*>(demo[size_t(i)]->GetGraphic()); t && t->GetText() == QStringLiteral("Name"))
            name = i;
    ASSERT_GE(name, 0);
    const auto* text = static_cast<const CGTxt*>(demo[size_t(name)]->GetGraphic());
    ASSERT_TRUE(text->m_style & 1) << "the demo's Name is bold";
    ASSERT_EQ(text->m_align & 0x0F, 1) << "the demo's Name is centred";
    Pick(name);
    EXPECT_TRUE(shown(ID_TEXT_BOLD)) << "B";
    EXPECT_FALSE(shown(ID_TEXT_ITALIC)) << "I";
    EXPECT_TRUE(shown(ID_TEXT_ALIGN_CENTRE)) << "centre";
    EXPECT_FALSE(shown(ID_TEXT_ALIGN_LEFT)) << "left";
    // Bold taken off with the ribbon's button: B shows it at once.
    QTest::mouseClick(qobject_cast<QToolButton*>(frame_->RibbonWidget()->WidgetOf(Ribbon()->FindControl(ID_TEXT_BOLD))),
                      Qt::LeftButton);
    Idle();
    EXPECT_FALSE(text->m_style & 1);
    EXPECT_FALSE(shown(ID_TEXT_BOLD)) << "B after the click";
    Pick(-1);
    EXPECT_FALSE(shown(ID_TEXT_ALIGN_CENTRE)) << "nothing selected";
    // The rectangle tool from the tool gallery, a rectangle drawn: the
    // tool's button goes out with the tool.
    QWidget* gallery = frame_->RibbonWidget()->WidgetOf(Ribbon()->FindControl(ID_TOOL_GALLERY));
    ASSERT_NE(gallery, nullptr);
    auto* rect = gallery->findChild<QToolButton*>(QStringLiteral("item1438"));
    ASSERT_NE(rect, nullptr);
    QTest::mouseClick(rect, Qt::LeftButton);
    Idle();
    EXPECT_TRUE(rect->isChecked()) << "the tool's button while it is the tool";
    QWidget* vp = View()->viewport();
    View()->grab();
    const QPoint a = View()->DesignToWindow({780, 430}), b = View()->DesignToWindow({960, 560});
    QTest::mousePress(vp, Qt::LeftButton, {}, a);
    QTest::mouseMove(vp, (a + b) / 2);
    QTest::mouseMove(vp, b);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, b);
    Idle();
    ASSERT_EQ(Live().size(), demo.size() + 1) << "no rectangle was drawn";
    EXPECT_EQ(View()->CurrentToolCommand(), ID_TOOL_SELECT);
    EXPECT_FALSE(rect->isChecked()) << "the tool's button after the drawing";
}

}  // namespace
