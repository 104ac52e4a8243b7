// The text page (inner spaces and alignment as seen at the element's
// turn, and the fit of all text in its frame) and the laser page (marking
// power, speed and angle) of the object property dialog.
#include <QComboBox>
#include <cstdlib>

#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "properties/ObjPropDlg.h"
#include "properties/PropPages.h"
#include "shell/SpinEdit.h"
#include "database/MsgTexts.h"

namespace {

using brelo::Ctl;

brelo::DialogTemplate TextTemplate() {
    using T = CTxtPropDlg;
    brelo::DialogTemplate t;
    t.id = 2164;
    t.cx = 250;
    t.cy = 160;
    t.style = brelo::DLG_CHILD;
    t.controls = {
        {Ctl::GroupBox, brelo::IDC_STATIC, u"Inner Space", 6, 4, 238, 48},
        {Ctl::Static, brelo::IDC_STATIC, u"Left", 14, 18, 30, 8},
        {Ctl::Edit, T::IDC_SPACE_LEFT, u"", 46, 16, 58, 12},
        {Ctl::Static, brelo::IDC_STATIC, u"Top", 124, 18, 30, 8},
        {Ctl::Edit, T::IDC_SPACE_TOP, u"", 156, 16, 58, 12},
        {Ctl::Static, brelo::IDC_STATIC, u"Right", 14, 35, 30, 8},
        {Ctl::Edit, T::IDC_SPACE_RIGHT, u"", 46, 33, 58, 12},
        {Ctl::Static, brelo::IDC_STATIC, u"Bottom", 124, 35, 30, 8},
        {Ctl::Edit, T::IDC_SPACE_BOTTOM, u"", 156, 33, 58, 12},
        {Ctl::GroupBox, brelo::IDC_STATIC, u"Alignment", 6, 56, 238, 48},
        {Ctl::Static, brelo::IDC_STATIC, u"Horizontal", 14, 70, 40, 8},
        {Ctl::DropDownList, T::IDC_HALIGN, u"", 60, 68, 90, 80},
        {Ctl::Static, brelo::IDC_STATIC, u"Vertical", 14, 87, 40, 8},
        {Ctl::DropDownList, T::IDC_VALIGN, u"", 60, 85, 90, 80},
        {Ctl::CheckBox, T::IDC_ALL_IN_FRAME, u"Draw All Text in Frame", 14, 112, 120, 10},
    };
    return t;
}

// The angle takes two controls, a list for the sign and an edit for the magnitude; InitPage splits
// the value and GetChangeMask joins it again.
brelo::DialogTemplate LaserTemplate() {
    using L = CLaserPropDlg;
    brelo::DialogTemplate t;
    t.id = 2161;
    t.cx = 250;
    t.cy = 160;
    t.style = brelo::DLG_CHILD;
    t.controls = {
        {Ctl::GroupBox, brelo::IDC_STATIC, u"Laser", 6, 4, 238, 70},
        {Ctl::Static, brelo::IDC_STATIC, u"Power : ", 14, 20, 50, 8},
        {Ctl::Edit, L::IDC_POWER, u"", 80, 18, 58, 12},
        {Ctl::Static, brelo::IDC_STATIC, u"Speed/Step : ", 14, 38, 50, 8},
        {Ctl::Edit, L::IDC_SPEED, u"", 80, 36, 58, 12},
        {Ctl::Static, brelo::IDC_STATIC, u"Angle : ", 14, 56, 50, 8},
        {Ctl::DropDownList, L::IDC_ANGLE_SIGN, u"", 80, 54, 24, 40},
        {Ctl::Edit, L::IDC_ANGLE, u"", 108, 54, 30, 12},
    };
    return t;
}

// One text element as the page compares it, with its spaces already turned to how they are seen.
// While isText is false the zeros are only fillers, so CompareObjects checks that flag before
// using another field.
struct SeenText {
    bool isText = false;
    int seen[4] = {0, 0, 0, 0};
    int align = 0;
    int option = 0;
};

SeenText ReadText(const CWObj* e) {
    SeenText s;
    auto* t = e ? dynamic_cast<const CGTxt*>(e->GetGraphic()) : nullptr;
    // t is null whenever e is, so testing it first keeps GetType() from being called on a null
    // element.
    if (!t || e->GetType() != ET_TEXT) return s;
    s.isText = true;
    const int stored[4] = {t->m_marginLeft, t->m_marginTop, t->m_marginRight, t->m_marginBottom};
    SeenSpaces(t->m_rotation, stored, s.seen);
    s.align = t->m_align;
    s.option = t->m_textOption;
    return s;
}

}  // namespace

// Shifts the sides by quarter turns. Stored left 1, top 2, right 3, bottom 4 at rotation 90 starts
// at index 1 and is seen as 2, 3, 4, 1; at 270 it is seen as 4, 1, 2, 3. A rotation other than 90,
// 180 or 270 keeps the stored order. The two arrays must not be the same one, since an early write
// would overwrite a side still to be read.
void SeenSpaces(int rotation, const int stored[4], int seen[4]) {
    // Seen left, top, right, bottom take the stored side that ends up there.
    int first = 0;
    switch (rotation) {
    case 90: first = 1; break;
    case 180: first = 2; break;
    case 270: first = 3; break;
    default: first = 0; break;
    }
    for (int i = 0; i < 4; ++i) seen[i] = stored[(first + i) % 4];
}

// ---- text page ----

CTxtPropDlg::CTxtPropDlg(CObjPropDlg* owner) : CPropPage(TextTemplate(), owner, 5) {}

// Only clears bits of the mask, so a difference found with one object survives later calls that
// pass the same mask. If either object is not a text, the page's seven bits are cleared.
void CTxtPropDlg::CompareObjects(PropMask& same, const CWObj* ref, const CWObj* other) {
    const SeenText a = ReadText(ref);
    const SeenText b = ReadText(other);
    const bool both = a.isText && b.isText;
    // Needs the bits for left, top, right and bottom to follow one another in that order from
    // PB_MARGINLEFT.
    for (int i = 0; i < 4; ++i)
        if (!both || a.seen[i] != b.seen[i]) same.Set(PB_MARGINLEFT + i, false);
    // The low four bits hold the horizontal alignment and the next four the vertical: 0x21 is
    // horizontal 1 and vertical 2, so each half is compared under its own mask.
    if (!both || (a.align & 0x0F) != (b.align & 0x0F)) same.Set(PB_HALIGN, false);
    if (!both || (a.align & 0xF0) != (b.align & 0xF0)) same.Set(PB_VALIGN, false);
    if (!both || a.option != b.option) same.Set(PB_TEXTOPTION, false);
    TxtPropValues& c = GetCommonValues();
    // Without the reset, a property that differs would carry the value of an earlier comparison
    // into the copy GetChangeMask makes.
    c.ResetToDefaults();
    int32_t* spaces[4] = {&c.spaceLeft, &c.spaceTop, &c.spaceRight, &c.spaceBottom};
    for (int i = 0; i < 4; ++i)
        if (same.Test(PB_MARGINLEFT + i)) *spaces[i] = a.seen[i];
    if (same.Test(PB_HALIGN)) c.hAlign = a.align & 0x0F;
    if (same.Test(PB_VALIGN)) c.vAlign = (a.align >> 4) & 0x0F;
    if (same.Test(PB_TEXTOPTION)) c.textOption = a.option;
}

void CTxtPropDlg::InitPage() {
    // The list position is the alignment value itself: it is selected by that value below and
    // stored back by GetChangeMask, so the order of the entries must stay.
    if (auto* h = Item<QComboBox>(IDC_HALIGN))
        for (int code : {2313, 2311, 2315, 2312}) h->addItem(LookupResText(code));
    if (auto* v = Item<QComboBox>(IDC_VALIGN))
        for (int code : {2316, 2314, 2310}) v->addItem(LookupResText(code));
    const int ids[4] = {IDC_SPACE_LEFT, IDC_SPACE_TOP, IDC_SPACE_RIGHT, IDC_SPACE_BOTTOM};
    for (int id : ids) {
        CSpinEdit* e = AttachSpin(id);
        e->SetRange(0, e->GetMax());
        e->SetStep(kDotMm);
        e->SetDecimals(2);
        e->SetUnitKind(1);
    }
    CTriStateBox* box = AttachBox(IDC_ALL_IN_FRAME);
    const PropMask& same = GetSameValueMask();
    const TxtPropValues& c = GetCommonValues();
    const int values[4] = {c.spaceLeft, c.spaceTop, c.spaceRight, c.spaceBottom};
    for (int i = 0; i < 4; ++i) {
        CSpinEdit* e = Spin(ids[i]);
        // A side that differs between the objects is marked as having no value, and GetChangeMask
        // leaves it out while that lasts.
        e->SetHasValue(same.Test(PB_MARGINLEFT + i));
        if (same.Test(PB_MARGINLEFT + i)) e->SetValue(values[i]);
    }
    // Index -1 selects no entry, which GetChangeMask reads as an alignment to leave alone.
    if (auto* h = Item<QComboBox>(IDC_HALIGN)) h->setCurrentIndex(same.Test(PB_HALIGN) ? c.hAlign : -1);
    if (auto* v = Item<QComboBox>(IDC_VALIGN)) v->setCurrentIndex(same.Test(PB_VALIGN) ? c.vAlign : -1);
    // Option 4 shows as ticked and another shared option as unticked; the third state stands for
    // objects that differ.
    box->SetState(same.Test(PB_TEXTOPTION) ? (c.textOption == 4 ? 1 : 0) : brelo::BST_INDETERMINATE);
}

// An edit reports a change only when TakeText() returns true. The lists and the box report at
// once, as GetChangeMask reads their state later.
bool CTxtPropDlg::OnCommand(int id, int code) {
    if (code == brelo::EN_CHANGE && Spin(id)) {
        if (TakeText(id)) NotifyChanged();
        return true;
    }
    if ((id == IDC_HALIGN || id == IDC_VALIGN) && code == brelo::CBN_SELCHANGE) {
        NotifyChanged();
        return true;
    }
    if (id == IDC_ALL_IN_FRAME && code == brelo::BN_CLICKED) {
        NotifyChanged();
        return true;
    }
    return false;
}

void CTxtPropDlg::RunChecks() {
    for (int id : {IDC_SPACE_LEFT, IDC_SPACE_TOP, IDC_SPACE_RIGHT, IDC_SPACE_BOTTOM})
        if (TakeText(id)) NotifyChanged();
}

// Fills the values to apply and marks in the mask which of them count. InitPage must have run, as
// the spins and the box it attached are used unchecked. The spaces are handed over as seen, not in
// stored order.
void CTxtPropDlg::GetChangeMask(PropMask& mask) {
    ClearBits(mask, 20, PB_TEXTOPTION);
    TxtPropValues& a = g_PropValues.text.apply;
    a = GetCommonValues();
    const int ids[4] = {IDC_SPACE_LEFT, IDC_SPACE_TOP, IDC_SPACE_RIGHT, IDC_SPACE_BOTTOM};
    int32_t* spaces[4] = {&a.spaceLeft, &a.spaceTop, &a.spaceRight, &a.spaceBottom};
    for (int i = 0; i < 4; ++i) {
        CSpinEdit* e = Spin(ids[i]);
        mask.Set(PB_MARGINLEFT + i, e->HasValue());
        if (e->HasValue()) *spaces[i] = e->GetValue();
    }
    const int h = Item<QComboBox>(IDC_HALIGN)->currentIndex();
    const int v = Item<QComboBox>(IDC_VALIGN)->currentIndex();
    mask.Set(PB_HALIGN, h >= 0);
    if (h >= 0) a.hAlign = h;
    mask.Set(PB_VALIGN, v >= 0);
    if (v >= 0) a.vAlign = v;
    const int state = Box(IDC_ALL_IN_FRAME)->State();
    mask.Set(PB_TEXTOPTION, state != brelo::BST_INDETERMINATE);
    // An indeterminate box also gives 0 here, but its cleared bit keeps that 0 from counting.
    a.textOption = state == brelo::BST_CHECKED ? 4 : 0;
}

// ---- laser page ----

CLaserPropDlg::CLaserPropDlg(CObjPropDlg* owner) : CPropPage(LaserTemplate(), owner, 7) {}

// Both objects must be non-null, unlike on the text page. If either has no graphic, the mask and
// the common values stay untouched.
void CLaserPropDlg::CompareObjects(PropMask& same, const CWObj* ref, const CWObj* other) {
    const CGBase* a = ref->GetGraphic();
    const CGBase* b = other->GetGraphic();
    if (!a || !b) return;
    if (a->m_laserPower != b->m_laserPower) same.Set(PB_LASERPOWER, false);
    if (a->m_laserSpeed != b->m_laserSpeed) same.Set(PB_LASERSPEED, false);
    if (a->m_laserAngle != b->m_laserAngle) same.Set(PB_LASERANGLE, false);
    // Fields of differing properties keep their earlier values.
    LaserPropValues& c = GetCommonValues();
    if (same.Test(PB_LASERPOWER)) c.power = a->m_laserPower;
    if (same.Test(PB_LASERSPEED)) c.speed = a->m_laserSpeed;
    if (same.Test(PB_LASERANGLE)) c.angle = a->m_laserAngle;
}

void CLaserPropDlg::InitPage() {
    // The range 20 to 35 bounds only the magnitude of the angle, as the sign sits in the list.
    const struct {
        int id;
        float lo, hi;
        int unit;
    } fields[3] = {{IDC_POWER, 10, 100, 2}, {IDC_SPEED, 10, 2000, 4}, {IDC_ANGLE, 20, 35, 0}};
    for (const auto& f : fields) {
        CSpinEdit* e = AttachSpin(f.id);
        e->SetRange(f.lo, f.hi);
        e->SetStep(1);
        e->SetDecimals(0);
        e->SetUnitKind(f.unit);
    }
    auto* sign = Item<QComboBox>(IDC_ANGLE_SIGN);
    sign->addItem(QStringLiteral("+"));
    sign->addItem(QStringLiteral("-"));
    // Plus stays selected when the angles differ, so a magnitude entered then is applied as
    // positive unless minus is chosen.
    sign->setCurrentIndex(0);
    const PropMask& same = GetSameValueMask();
    const LaserPropValues& c = GetCommonValues();
    Spin(IDC_POWER)->SetHasValue(same.Test(PB_LASERPOWER));
    if (same.Test(PB_LASERPOWER)) Spin(IDC_POWER)->SetValue(c.power);
    Spin(IDC_SPEED)->SetHasValue(same.Test(PB_LASERSPEED));
    if (same.Test(PB_LASERSPEED)) Spin(IDC_SPEED)->SetValue(c.speed);
    Spin(IDC_ANGLE)->SetHasValue(same.Test(PB_LASERANGLE));
    if (same.Test(PB_LASERANGLE)) {
        // An angle of -25 selects entry 1 and puts 25 in the edit.
        sign->setCurrentIndex(c.angle < 0 ? 1 : 0);
        Spin(IDC_ANGLE)->SetValue(std::abs(c.angle));
    }
}

bool CLaserPropDlg::OnCommand(int id, int code) {
    if (code == brelo::EN_CHANGE && Spin(id)) {
        if (TakeText(id)) NotifyChanged();
        return true;
    }
    return false;
}

void CLaserPropDlg::RunChecks() {
    for (int id : {IDC_POWER, IDC_SPEED, IDC_ANGLE})
        if (TakeText(id)) NotifyChanged();
}

// Sets a bit only for an edit that holds a value; the other fields keep the common values copied
// first.
void CLaserPropDlg::GetChangeMask(PropMask& mask) {
    ClearBits(mask, PB_LASERPOWER, PB_LASERANGLE);
    LaserPropValues& a = g_PropValues.laser.apply;
    a = GetCommonValues();
    if (Spin(IDC_POWER)->HasValue()) {
        mask.Set(PB_LASERPOWER);
        a.power = Spin(IDC_POWER)->GetValue();
    }
    if (Spin(IDC_SPEED)->HasValue()) {
        mask.Set(PB_LASERSPEED);
        a.speed = Spin(IDC_SPEED)->GetValue();
    }
    if (Spin(IDC_ANGLE)->HasValue()) {
        mask.Set(PB_LASERANGLE);
        const int magnitude = Spin(IDC_ANGLE)->GetValue();
        // Entry 1 is minus, so magnitude 25 becomes -25.
        a.angle = Item<QComboBox>(IDC_ANGLE_SIGN)->currentIndex() == 1 ? -magnitude : magnitude;
    }
}
