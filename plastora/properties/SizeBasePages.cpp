// The size page (position, size, rotation and scale of the selection) and
// the base page (fill and line, with the colour popups the program
// installs) of the object property dialog.
#include <QComboBox>
#include <QScrollBar>
#include <cmath>

#include "model/CGBase.h"
#include "model/CWObj.h"
#include "properties/ObjPropDlg.h"
#include "properties/PropPages.h"
#include "platform/TextQt.h"
#include "shell/ColorGallery.h"
#include "shell/LineCombo.h"
#include "shell/SpinEdit.h"

namespace {

using brelo::Ctl;

// Child page laid out without a caption. InitPage attaches spin edits to the seven edit controls
// and a tri-state box to the check box, looked up by these ids, so an id changed here has to
// change there too.
brelo::DialogTemplate SizeTemplate() {
    using S = CSizePropDlg;
    brelo::DialogTemplate t;
    t.id = 2163;
    t.cx = 250;
    t.cy = 160;
    t.style = brelo::DLG_CHILD;
    t.controls = {
        {Ctl::GroupBox, brelo::IDC_STATIC, u"Position", 6, 4, 238, 30},
        {Ctl::Static, brelo::IDC_STATIC, u"Left", 14, 18, 30, 8},
        {Ctl::Edit, S::IDC_LEFT, u"", 46, 16, 58, 12},
        {Ctl::Static, brelo::IDC_STATIC, u"Top", 124, 18, 30, 8},
        {Ctl::Edit, S::IDC_TOP, u"", 156, 16, 58, 12},
        {Ctl::GroupBox, brelo::IDC_STATIC, u"Size", 6, 38, 238, 48},
        {Ctl::Static, brelo::IDC_STATIC, u"Width", 14, 52, 30, 8},
        {Ctl::Edit, S::IDC_WIDTH, u"", 46, 50, 58, 12},
        {Ctl::Static, brelo::IDC_STATIC, u"Height", 124, 52, 30, 8},
        {Ctl::Edit, S::IDC_HEIGHT, u"", 156, 50, 58, 12},
        {Ctl::Static, brelo::IDC_STATIC, u"Rotation", 14, 70, 30, 8},
        {Ctl::Edit, S::IDC_ROTATION, u"", 46, 68, 58, 12},
        {Ctl::GroupBox, brelo::IDC_STATIC, u"Scale", 6, 90, 238, 54},
        {Ctl::Static, brelo::IDC_STATIC, u"Width", 14, 104, 30, 8},
        {Ctl::Edit, S::IDC_SCALE_W, u"", 46, 102, 58, 12},
        {Ctl::Static, brelo::IDC_STATIC, u"Height", 124, 104, 30, 8},
        {Ctl::Edit, S::IDC_SCALE_H, u"", 156, 102, 58, 12},
        {Ctl::CheckBox, S::IDC_ASPECT, u"Use Aspect Ratio", 14, 124, 100, 10},
    };
    return t;
}

// The Custom entries are placeholders that InitPage swaps for colour buttons and the line type
// list. The transparency controls are hidden but must stay in the template: InitPage configures
// the edit and GetChangeMask reads it without a null check.
brelo::DialogTemplate BaseTemplate() {
    using B = CBasePropDlg;
    brelo::DialogTemplate t;
    t.id = 2162;
    t.cx = 250;
    t.cy = 160;
    t.style = brelo::DLG_CHILD;
    t.controls = {
        {Ctl::GroupBox, brelo::IDC_STATIC, u"Fill", 6, 4, 238, 34},
        {Ctl::Static, brelo::IDC_STATIC, u"Color", 14, 19, 40, 8},
        {Ctl::Custom, B::IDC_FILL_COLOR, u"", 60, 16, 70, 14},
        {Ctl::Static, brelo::IDC_STATIC, u"Transparency", 140, 19, 50, 8, brelo::CTL_HIDDEN},
        {Ctl::HScrollBar, B::IDC_TRANSPARENCY_BAR, u"", 140, 28, 60, 8, brelo::CTL_HIDDEN},
        {Ctl::Edit, B::IDC_TRANSPARENCY, u"", 200, 16, 24, 12, brelo::CTL_HIDDEN},
        {Ctl::GroupBox, brelo::IDC_STATIC, u"Line", 6, 42, 238, 70},
        {Ctl::Static, brelo::IDC_STATIC, u"Color", 14, 57, 40, 8},
        {Ctl::Custom, B::IDC_LINE_COLOR, u"", 60, 54, 70, 14},
        {Ctl::Static, brelo::IDC_STATIC, u"Type", 14, 75, 40, 8},
        {Ctl::Custom, B::IDC_LINE_TYPE, u"", 60, 73, 100, 14},
        {Ctl::Static, brelo::IDC_STATIC, u"Width", 14, 94, 40, 8},
        {Ctl::Edit, B::IDC_LINE_WIDTH, u"", 60, 92, 58, 12},
    };
    return t;
}

class ModalColorPopup : public IColorPopupRunner {
public:
    int Run(CDlgGalleryColor& popup) override { return popup.DoModal(); }
};

}  // namespace

// ---- size page ----

CSizePropDlg::CSizePropDlg(CObjPropDlg* owner) : CPropPage(SizeTemplate(), owner, 3) {}

// Bits in the mask only go from set to clear here, so calling this for one pair after another
// leaves set just what agreed in every pair. If either element has no graphic, mask and common
// record stay untouched.
void CSizePropDlg::CompareObjects(PropMask& same, const CWObj* ref, const CWObj* other) {
    const CGBase* a = ref->GetGraphic();
    const CGBase* b = other->GetGraphic();
    if (!a || !b) return;
    // The array position is the mask bit: side is bit 0, layer 1, fixed 2, and so on up to
    // rotation at 7. Reordering the entries would clear the wrong bits.
    const bool equal[8] = {a->m_side == b->m_side, a->m_layer == b->m_layer, a->m_fixed == b->m_fixed,
                           a->m_x == b->m_x, a->m_y == b->m_y, a->m_width == b->m_width,
                           a->m_height == b->m_height, a->m_rotation == b->m_rotation};
    for (int bit = 0; bit < 8; ++bit)
        if (!equal[bit]) same.Set(bit, false);
    SizePropValues& c = GetCommonValues();
    // The record is rebuilt on each call, so a value that agreed in an earlier pair but differs
    // now falls back to its default.
    c.ResetToDefaults();
    if (same.Test(PB_X)) c.left = a->m_x;
    if (same.Test(PB_Y)) c.top = a->m_y;
    if (same.Test(PB_WIDTH)) c.width = a->m_width;
    if (same.Test(PB_HEIGHT)) c.height = a->m_height;
    if (same.Test(PB_ROTATION)) c.rotation = a->m_rotation;
}

// Sets up the controls first, then fills them from the mask and common record that CompareObjects
// left, and last applies the background lock.
void CSizePropDlg::InitPage() {
    const int lengths[4] = {IDC_LEFT, IDC_TOP, IDC_WIDTH, IDC_HEIGHT};
    for (int id : lengths) {
        CSpinEdit* e = AttachSpin(id);
        // Width and height get one dot as their lower limit, so a size cannot be stepped down to
        // zero; left and top keep the control's own range.
        if (id == IDC_WIDTH || id == IDC_HEIGHT) e->SetRange(kDotMm, e->GetMax());
        e->SetStep(kDotMm);
        e->SetDecimals(2, 2);
        e->SetUnitKind(1);
    }
    CSpinEdit* rot = AttachSpin(IDC_ROTATION);
    // Rotation moves in quarter turns: 0, 90, 180, 270, and with wrapping on, a step up from 270
    // leads back to 0.
    rot->SetRange(0, 270);
    rot->SetStep(90);
    rot->SetDecimals(0);
    rot->SetUnitKind(3);
    rot->SetWrap(true);
    for (int id : {IDC_SCALE_W, IDC_SCALE_H}) {
        CSpinEdit* e = AttachSpin(id);
        e->SetRange(1, 100000);
        e->SetStep(1);
        e->SetDecimals(1, 0);
        e->SetUnitKind(2);
    }
    CTriStateBox* aspect = AttachBox(IDC_ASPECT);

    PropMask& same = GetSameValueMask();
    const SizePropValues& c = GetCommonValues();
    const struct {
        int id, bit, value;
    } fields[5] = {{IDC_LEFT, PB_X, c.left}, {IDC_TOP, PB_Y, c.top}, {IDC_WIDTH, PB_WIDTH, c.width},
                   {IDC_HEIGHT, PB_HEIGHT, c.height}, {IDC_ROTATION, PB_ROTATION, c.rotation}};
    // A property that differs within the selection gets no value at all. GetChangeMask later skips
    // such a field, so the elements keep their own values unless the user enters one.
    for (const auto& f : fields) {
        CSpinEdit* e = Spin(f.id);
        e->SetHasValue(same.Test(f.bit));
        if (same.Test(f.bit)) e->SetValue(f.value);
    }
    // The scale fields hold tenths of a percent while the record holds whole percent: 100 in the
    // record becomes 1000 in the field.
    Spin(IDC_SCALE_W)->SetValue(c.scaleX * 10);
    Spin(IDC_SCALE_H)->SetValue(c.scaleY * 10);
    aspect->SetState(c.keepAspect ? 1 : 0);
    // Under the background lock position, size and scale are closed to editing, while rotation
    // stays open.
    if (SelBackgroundLock) {
        for (int id : {IDC_LEFT, IDC_TOP, IDC_WIDTH, IDC_HEIGHT, IDC_SCALE_W, IDC_SCALE_H})
            Spin(id)->EnableControl(false);
        aspect->setEnabled(false);
        ClearBits(same, PB_X, PB_HEIGHT);
    }
}

bool CSizePropDlg::OnCommand(int id, int code) {
    if (code == brelo::EN_CHANGE && Spin(id)) {
        CheckEdit(id);
        return true;
    }
    // The tick goes into the common record, from which GetChangeMask copies it to the apply
    // record. It does not call NotifyChanged, since the tick by itself alters no measurement.
    if (id == IDC_ASPECT && code == brelo::BN_CLICKED) {
        GetCommonValues().keepAspect = Box(IDC_ASPECT)->State() == brelo::BST_CHECKED ? 1 : 0;
        return true;
    }
    return false;
}

void CSizePropDlg::RunChecks() {
    for (int id : {IDC_LEFT, IDC_TOP, IDC_WIDTH, IDC_HEIGHT, IDC_ROTATION, IDC_SCALE_W, IDC_SCALE_H}) CheckEdit(id);
}

// Common path for typed changes and for RunChecks. When TakeText returns false, neither the change
// notice nor the linked fields follow.
void CSizePropDlg::CheckEdit(int id) {
    if (!TakeText(id)) return;
    NotifyChanged();
    switch (id) {
    case IDC_ROTATION:
        // Rotation is shared with other pages through property number 1. The IsSyncing test keeps
        // a value that arrived through OnSyncValue from being sent out again.
        if (IsStarted() && Owner() && !Owner()->IsSyncing(1)) Owner()->SyncPages(ExchangeId(), 1, Spin(id)->GetValue());
        break;
    case IDC_WIDTH:
    case IDC_HEIGHT: CheckLength(id); break;
    case IDC_SCALE_W:
    case IDC_SCALE_H: CheckScale(id); break;
    default: break;
    }
}

// Turns an entered width or height into the matching scale percentage, measured against the size
// the selection had in common. CheckScale is the reverse direction.
void CSizePropDlg::CheckLength(int id) {
    CSpinEdit* me = Spin(id);
    // Together with SyncScope this stops the field from answering a change that it started itself
    // through the scale field.
    if (SyncingControl == me) return;
    SyncScope scope(me);
    if (!IsStarted()) return;
    // Without a size all selected elements share, the percentage has no base.
    const int common = id == IDC_WIDTH ? GetCommonValues().width : GetCommonValues().height;
    if (common <= 0 || !me->HasValue()) return;
    CSpinEdit* scale = Spin(id == IDC_WIDTH ? IDC_SCALE_W : IDC_SCALE_H);
    // Lengths are in hundredths of a millimetre. With a common width of 2000 and 3000 entered,
    // 30.0 * 10000 / 2000 gives 150 percent.
    const double percent = (me->GetValue() / 100.0) * 10000.0 / common;
    // Comparing whole percents avoids rewriting a scale that already matches, which would start
    // another round of updates and could replace the user's typing with a rounded value.
    if (std::lround(percent) != std::lround(scale->GetValue() / 10.0)) scale->SetDisplayValue(percent);
}

// Stores the percentage, carries it to the other scale field when the aspect box is ticked, then
// derives the length from the common size.
void CSizePropDlg::CheckScale(int id) {
    CSpinEdit* me = Spin(id);
    const bool horizontal = id == IDC_SCALE_W;
    // Only the leading whole number of the text counts. It is stored before the guard below, so
    // the record also follows a scale that was set by another field.
    const int percent = brelo::LeadingInt(me->text());
    SizePropValues& c = GetCommonValues();
    (horizontal ? c.scaleX : c.scaleY) = percent;
    if (SyncingControl == me) return;
    SyncScope scope(me);
    if (!IsStarted()) return;
    // The other field is written only if its number differs; otherwise the two scale fields would
    // keep triggering each other.
    if (Box(IDC_ASPECT)->State() == brelo::BST_CHECKED) {
        CSpinEdit* other = Spin(horizontal ? IDC_SCALE_H : IDC_SCALE_W);
        if (brelo::LeadingInt(other->text()) != percent) other->SetDisplayValue(percent);
    }
    // No common size: the scale drives nothing rather than a zero size.
    const int common = horizontal ? c.width : c.height;
    if (common <= 0) return;
    CSpinEdit* length = Spin(horizontal ? IDC_WIDTH : IDC_HEIGHT);
    // The common size is the fixed base, not the length now in the field, so repeated edits do not
    // compound. With a common width of 2000, 150 percent gives 30.0 mm, compared below as 3000.
    const double mm = common * static_cast<double>(percent) / 10000.0;
    // A length field without a value is filled even if its stored number happens to match, because
    // it has to start showing one.
    if (std::lround(mm * 100.0) != length->GetValue() || !length->HasValue()) length->SetDisplayValue(mm);
}

// Property 1 is the rotation that CheckEdit sends out; other property numbers do not concern this
// page.
void CSizePropDlg::OnSyncValue(int property, int value) {
    if (property == 1) Spin(IDC_ROTATION)->SetValue(value);
}

// Sets a bit for each field that holds a value, whether or not the user touched it, and puts that
// value in the apply record.
void CSizePropDlg::GetChangeMask(PropMask& mask) {
    // Bit 2, the fixed flag in CompareObjects, is not in this list and keeps what the caller had
    // there.
    for (int bit : {0, 1, 3, 4, 5, 6, 7, 70}) mask.Set(bit, false);
    SizePropValues& a = g_PropValues.size.apply;
    // Starting from the common record gives the fields skipped below, the scales and the aspect
    // setting defined contents.
    a = GetCommonValues();
    const struct {
        int id, bit;
        int32_t* field;
    } fields[5] = {{IDC_LEFT, PB_X, &a.left}, {IDC_TOP, PB_Y, &a.top}, {IDC_WIDTH, PB_WIDTH, &a.width},
                   {IDC_HEIGHT, PB_HEIGHT, &a.height}, {IDC_ROTATION, PB_ROTATION, &a.rotation}};
    for (const auto& f : fields) {
        CSpinEdit* e = Spin(f.id);
        if (!e || !e->HasValue()) continue;
        mask.Set(f.bit);
        *f.field = e->GetValue();
    }
}

// ---- common page ----

CBasePropDlg::CBasePropDlg(CObjPropDlg* owner)
    : CPropPage(BaseTemplate(), owner, 2), popupRunner_(std::make_unique<ModalColorPopup>()) {}

void CBasePropDlg::SetColorPopupRunner(std::unique_ptr<IColorPopupRunner> runner) {
    // The runner is kept non-null here and in the constructor, because RunPopup calls it without a
    // check.
    popupRunner_ = runner ? std::move(runner) : std::make_unique<ModalColorPopup>();
}

// Works like the size page's comparison: bits are only cleared, and the common record is rebuilt
// from the reference element for what still agrees.
void CBasePropDlg::CompareObjects(PropMask& same, const CWObj* ref, const CWObj* other) {
    const CGBase* a = ref->GetGraphic();
    const CGBase* b = other->GetGraphic();
    if (!a || !b) return;
    if (a->m_penStyle != b->m_penStyle) same.Set(PB_PENSTYLE, false);
    if (a->m_penWidth != b->m_penWidth) same.Set(PB_PENWIDTH, false);
    if (a->m_penColor != b->m_penColor) same.Set(PB_PENCOLOR, false);
    if (a->m_filled != b->m_filled) same.Set(PB_FILLED, false);
    if (a->m_fillColor != b->m_fillColor) same.Set(PB_FILLCOLOR, false);
    // Only the low byte counts as transparency, so 0x164 and 0x64 are equal; the record below
    // takes the same byte.
    if ((a->m_fillTransparency & 0xFF) != (b->m_fillTransparency & 0xFF)) same.Set(PB_TRANSPARENCY, false);
    BasePropValues& c = GetCommonValues();
    c.ResetToDefaults();
    if (same.Test(PB_FILLED)) c.fillOn = a->m_filled;
    if (same.Test(PB_FILLCOLOR)) c.fillColor = static_cast<int32_t>(a->m_fillColor);
    if (same.Test(PB_TRANSPARENCY)) c.transparency = a->m_fillTransparency & 0xFF;
    if (same.Test(PB_PENSTYLE)) c.lineType = a->m_penStyle;
    if (same.Test(PB_PENCOLOR)) c.lineColor = static_cast<int32_t>(a->m_penColor);
    if (same.Test(PB_PENWIDTH)) c.lineWidth = a->m_penWidth;
}

// Swaps the placeholders for real controls, sets limits, shows the common values, applies the
// lock, and finally seeds the apply record and the two buttons.
void CBasePropDlg::InitPage() {
    auto* fill = new CXTPColorPopupButton();
    auto* line = new CXTPColorPopupButton();
    auto* types = new CLineCombo();
    // A control that could not be put in place is deleted here and its member stays null, which is
    // why later code tests m_fill and m_line before use.
    if (ReplaceControl(IDC_FILL_COLOR, fill)) m_fill = fill;
    else delete fill;
    if (ReplaceControl(IDC_LINE_COLOR, line)) m_line = line;
    else delete line;
    if (ReplaceControl(IDC_LINE_TYPE, types)) {
        types->PreSubclassWindow();
        // Qt emits activated for a choice by the user, not for setCurrentIndex, so filling the
        // list below does not count as a change. The choice is passed on as a command and ends up
        // in OnCommand.
        QObject::connect(types, qOverload<int>(&QComboBox::activated), widget(), [this] {
            SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(IDC_LINE_TYPE, brelo::CBN_SELCHANGE));
        });
    } else {
        delete types;
    }
    for (auto [button, id] : {std::pair{m_fill, int(IDC_FILL_COLOR)}, std::pair{m_line, int(IDC_LINE_COLOR)}})
        if (button) button->SetNotify(GetSafeHwnd(), id);

    CSpinEdit* transparency = AttachSpin(IDC_TRANSPARENCY);
    transparency->SetRange(0, 100);
    transparency->SetStep(1);
    transparency->SetDecimals(0);
    transparency->SetUnitKind(0);
    transparency->ShowSpin(false);
    CSpinEdit* width = AttachSpin(IDC_LINE_WIDTH);
    width->SetRange(0.1f, width->GetMax());
    width->SetStep(0.1f);
    width->SetDecimals(1);
    width->SetUnitKind(1);
    // When the selection's common type is a line, the fill button is disabled but still exists, so
    // it continues to be filled and read.
    if (GetCommonElementType() == ET_LINE && m_fill) m_fill->setEnabled(false);
    if (auto* bar = Item<QScrollBar>(IDC_TRANSPARENCY_BAR)) bar->setRange(0, 100);

    PropMask& same = GetSameValueMask();
    const BasePropValues& c = GetCommonValues();
    transparency->SetHasValue(same.Test(PB_TRANSPARENCY));
    if (same.Test(PB_TRANSPARENCY)) transparency->SetValue(c.transparency);
    // Style 255 stands for no line and has no list entry, so it shows entry 0 while the line
    // button shows off. Style 3 shows entry 3, and differing styles show no entry (-1).
    if (auto* list = Item<QComboBox>(IDC_LINE_TYPE))
        list->setCurrentIndex(same.Test(PB_PENSTYLE) ? (c.lineType == 255 ? 0 : c.lineType) : -1);
    width->SetHasValue(same.Test(PB_PENWIDTH));
    if (same.Test(PB_PENWIDTH)) width->SetValue(c.lineWidth);
    // The lock closes the line controls only; the fill stays editable. The bits are cleared after
    // the fields were filled, so the locked values remain visible.
    if (SelBackgroundLock) {
        if (m_line) m_line->setEnabled(false);
        EnableDlgItem(IDC_LINE_TYPE, false);
        width->EnableControl(false);
        ClearBits(same, PB_PENSTYLE, PB_PENCOLOR);
    }
    BasePropValues& a = GetApplyValues();
    // The colour pop-ups start from the apply record, so it has to hold the common values before a
    // button can be used.
    a = c;
    if (m_line) {
        m_line->SetColor(static_cast<uint32_t>(a.lineColor));
        m_line->SetColorOn(a.lineType != 255);
    }
    if (m_fill) {
        m_fill->SetColor(static_cast<uint32_t>(a.fillColor));
        m_fill->SetColorOn(a.fillOn != 0);
    }
}

bool CBasePropDlg::OnCommand(int id, int code) {
    if (code == 7 && id == IDC_LINE_COLOR) {
        OnLineColorDropDown();
        return true;
    }
    if (code == 7 && id == IDC_FILL_COLOR) {
        OnFillColorDropDown();
        return true;
    }
    if (id == IDC_LINE_TYPE && code == brelo::CBN_SELCHANGE) {
        NotifyChanged();
        return true;
    }
    // The width field is the one edit whose typing is handled here, through the same check that
    // RunChecks makes.
    if (id == IDC_LINE_WIDTH && code == brelo::EN_CHANGE) {
        RunChecks();
        return true;
    }
    return false;
}

void CBasePropDlg::RunChecks() {
    if (TakeText(IDC_LINE_WIDTH)) NotifyChanged();
}

// Shows the pop-up one pixel below the button's lower left corner, starting from the given colour
// and on state. The pop-up is a local object, so a runner must be done with it when Run returns.
int CBasePropDlg::RunPopup(CXTPColorPopupButton* button, uint32_t color, bool on, uint32_t* outColor, bool* outOn) {
    CDlgGalleryColor popup(widget());
    const QPoint corner = button->mapToGlobal(button->rect().bottomLeft());
    popup.SetPosition(corner.x(), corner.y() + 1);
    if (Owner()) popup.SetCommandBars(Owner()->CommandBars());
    popup.SetColor(color);
    popup.SetColorOn(on);
    // Colour and on state are read back whatever the result; the callers use the result only to
    // decide whether this counts as a change.
    const int result = popupRunner_->Run(popup);
    *outColor = popup.GetColor();
    *outOn = popup.IsColorOn();
    return result;
}

void CBasePropDlg::OnLineColorDropDown() {
    if (!m_line) return;
    BasePropValues& a = GetApplyValues();
    uint32_t color = 0;
    bool on = false;
    const int result = RunPopup(m_line, static_cast<uint32_t>(a.lineColor), a.lineType != 255, &color, &on);
    a.lineColor = static_cast<int32_t>(color);
    // Switching the line on from 255 selects style 0, switching it off stores 255, and a style
    // already in use, such as 3, survives a mere colour change.
    if (on && a.lineType == 255) a.lineType = 0;
    else if (!on && a.lineType != 255) a.lineType = 255;
    m_line->SetColor(color);
    m_line->SetColorOn(a.lineType != 255);
    m_line->update();
    // The modified mark is what makes GetChangeMask report the colour, so a pop-up closed without
    // IDOK adds no change of its own.
    if (result == brelo::IDOK) {
        m_line->SetModified(true);
        if (Owner()) Owner()->EnablePreview(true);
    }
}

// Same course as the line colour, except that the fill has its own on flag and needs no reserved
// style number.
void CBasePropDlg::OnFillColorDropDown() {
    if (!m_fill) return;
    BasePropValues& a = GetApplyValues();
    uint32_t color = 0;
    bool on = false;
    const int result = RunPopup(m_fill, static_cast<uint32_t>(a.fillColor), a.fillOn != 0, &color, &on);
    a.fillColor = static_cast<int32_t>(color);
    a.fillOn = on ? 1 : 0;
    m_fill->SetColor(color);
    m_fill->SetColorOn(on);
    m_fill->update();
    if (result == brelo::IDOK) {
        m_fill->SetModified(true);
        if (Owner()) Owner()->EnablePreview(true);
    }
}

void CBasePropDlg::GetChangeMask(PropMask& mask) {
    ClearBits(mask, PB_PENSTYLE, PB_TRANSPARENCY);
    BasePropValues& a = GetApplyValues();
    // The apply record is rebuilt from the common values and then overwritten from the controls,
    // so the buttons and fields, not earlier pop-up writes to the record, decide the outcome.
    a = GetCommonValues();
    if (m_fill) {
        // One mark covers both bits, because the pop-up returns colour and on state together.
        mask.Set(PB_FILLED, m_fill->IsModified());
        mask.Set(PB_FILLCOLOR, m_fill->IsModified());
        a.fillOn = m_fill->IsColorOn() ? 1 : 0;
        a.fillColor = static_cast<int32_t>(m_fill->GetColor());
    }
    CSpinEdit* transparency = Spin(IDC_TRANSPARENCY);
    mask.Set(PB_TRANSPARENCY, transparency->HasValue());
    a.transparency = transparency->GetValue();
    const int index = Item<QComboBox>(IDC_LINE_TYPE) ? Item<QComboBox>(IDC_LINE_TYPE)->currentIndex() : -1;
    // Index -1 means the styles differ and none was chosen, so the style is not reported. With
    // entry 2 selected, the value stored below is 2 when the line button is on and 255 when it is
    // off.
    mask.Set(PB_PENSTYLE, index >= 0);
    a.lineType = m_line && m_line->IsColorOn() ? index : 255;
    if (m_line) {
        mask.Set(PB_PENCOLOR, m_line->IsModified());
        a.lineColor = static_cast<int32_t>(m_line->GetColor());
    }
    CSpinEdit* width = Spin(IDC_LINE_WIDTH);
    // As on the size page, having a value is enough to set the bit; a width that differs within
    // the selection stays out until one is entered.
    mask.Set(PB_PENWIDTH, width->HasValue());
    a.lineWidth = width->GetValue();
}
