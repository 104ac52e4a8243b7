// The picture page of the object property dialog: brightness and contrast
// on their sliders, flips, scale, colour, opacity, arrangement and zoom,
// compared across the selection and collected into the change mask.
#include <QComboBox>
#include <QScrollBar>
#include <cmath>

#include "model/CGImg.h"
#include "model/CWObj.h"
#include "properties/ObjPropDlg.h"
#include "properties/PropPages.h"
#include "shell/SpinEdit.h"
#include "database/MsgTexts.h"

namespace {

using brelo::Ctl;

// The drop-down lists are declared empty here and get their entries in InitPage, where the entry
// order matters. The two original-size fields are read-only: they show the picture's size and
// cannot be typed into.
brelo::DialogTemplate ImgTemplate() {
    using I = CImgPropDlg;
    brelo::DialogTemplate t;
    t.id = 2160;
    t.cx = 250;
    t.cy = 160;
    t.style = brelo::DLG_CHILD;
    t.controls = {
        {Ctl::Static, brelo::IDC_STATIC, u"Zoom Method", 6, 6, 56, 8},
        {Ctl::DropDownList, I::IDC_ZOOM, u"", 64, 4, 64, 80},
        {Ctl::CheckBox, I::IDC_ASPECT, u"Use Aspect Ratio", 136, 5, 108, 10},
        {Ctl::Static, brelo::IDC_STATIC, u"Horizontal Ratio", 6, 22, 56, 8},
        {Ctl::Edit, I::IDC_RATIO_H, u"", 64, 20, 44, 12},
        {Ctl::Static, brelo::IDC_STATIC, u"Vertical Ratio", 136, 22, 56, 8},
        {Ctl::Edit, I::IDC_RATIO_V, u"", 194, 20, 44, 12},
        {Ctl::Static, brelo::IDC_STATIC, u"Original Width", 6, 37, 56, 8},
        {Ctl::Edit, I::IDC_ORIG_W, u"", 64, 35, 44, 12, brelo::CTL_READONLY},
        {Ctl::Static, brelo::IDC_STATIC, u"Original Height", 136, 37, 56, 8},
        {Ctl::Edit, I::IDC_ORIG_H, u"", 194, 35, 44, 12, brelo::CTL_READONLY},
        {Ctl::Static, brelo::IDC_STATIC, u"Rotate", 6, 52, 56, 8},
        {Ctl::Edit, I::IDC_ROTATE, u"", 64, 50, 30, 12},
        {Ctl::CheckBox, I::IDC_FLIP_H, u"Horizontal Flip", 112, 51, 70, 10},
        {Ctl::CheckBox, I::IDC_FLIP_V, u"Vertical Flip", 186, 51, 60, 10},
        {Ctl::Static, brelo::IDC_STATIC, u"Horizontal", 6, 68, 56, 8},
        {Ctl::DropDownList, I::IDC_ARRANGE_H, u"", 64, 66, 64, 80},
        {Ctl::Static, brelo::IDC_STATIC, u"Vertical", 136, 68, 56, 8},
        {Ctl::DropDownList, I::IDC_ARRANGE_V, u"", 184, 66, 64, 80},
        {Ctl::Static, brelo::IDC_STATIC, u"Left Start", 6, 84, 56, 8},
        {Ctl::Edit, I::IDC_START_X, u"", 64, 82, 44, 12},
        {Ctl::Static, brelo::IDC_STATIC, u"Top Start", 136, 84, 56, 8},
        {Ctl::Edit, I::IDC_START_Y, u"", 194, 82, 44, 12},
        {Ctl::Static, brelo::IDC_STATIC, u"Color Effect", 6, 100, 56, 8},
        {Ctl::DropDownList, I::IDC_COLOR_EFFECT, u"", 64, 98, 58, 60},
        {Ctl::CheckBox, I::IDC_FIND_PORTRAIT, u"Find Portrait", 128, 99, 62, 10},
        {Ctl::CheckBox, I::IDC_AUTO_EFFECT, u"Auto Effect", 192, 99, 56, 10},
        {Ctl::Static, brelo::IDC_STATIC, u"Contrast", 6, 116, 44, 8},
        {Ctl::HScrollBar, I::IDC_CONTRAST_BAR, u"", 52, 116, 66, 9},
        {Ctl::Edit, I::IDC_CONTRAST, u"", 122, 114, 30, 12},
        {Ctl::Static, brelo::IDC_STATIC, u"Brightness", 6, 131, 44, 8},
        {Ctl::HScrollBar, I::IDC_BRIGHTNESS_BAR, u"", 52, 131, 66, 9},
        {Ctl::Edit, I::IDC_BRIGHTNESS, u"", 122, 129, 30, 12},
        {Ctl::Static, brelo::IDC_STATIC, u"Opacity", 166, 116, 40, 8},
        {Ctl::HScrollBar, I::IDC_OPACITY_BAR, u"", 166, 131, 36, 9},
        {Ctl::Edit, I::IDC_OPACITY, u"", 206, 129, 30, 12},
    };
    return t;
}

// Gives null for a null object, for another object type and for a graphic of another class, so
// callers need a single test to know they hold a picture.
const CGImg* ImgOf(const CWObj* e) {
    return e && e->GetType() == ET_IMAGE ? dynamic_cast<const CGImg*>(e->GetGraphic()) : nullptr;
}


}  // namespace

// Maps a bar position of 0 to 100 onto -100 to 100 in steps of two: 0 gives -100, 50 gives 0 and
// 100 gives 100.
int ContrastFromPos(int p) { return p * 2 - 100; }
// Integer division drops the half step, so two neighbouring contrasts share a position: 14 and 15
// both give 57, and position 57 reads back as 14.
int ContrastToPos(int v) { return (v + 100) * 100 / 200; }
// Each bar step is worth 5: position 0 gives -256, 50 gives -6 and 100 gives 244. This is not the
// exact inverse of BrightnessToPos.
int BrightnessFromPos(int p) { return p * 5 - 256; }
// Value 0 lands on 25500 / 510 = 50 and 255 on 100. The lowest value, -256, gives -100 / 510,
// which C++ truncates to 0, so the result stays inside the bar's range.
int BrightnessToPos(int v) { return (v + 255) * 100 / 510; }

CImgPropDlg::CImgPropDlg(CObjPropDlg* owner) : CPropPage(ImgTemplate(), owner, 4) {}

// Narrows the mask for one pair of objects: bits are only ever cleared here, so differences found
// by earlier calls with the same mask are kept. The page values are then rebuilt from ref for the
// bits that survive. Neither object may be null, because GetGraphic is called on both without a
// test.
void CImgPropDlg::CompareObjects(PropMask& same, const CWObj* ref, const CWObj* other) {
    const CGImg* a = ImgOf(ref);
    const CGImg* b = ImgOf(other);
    const bool both = a && b;
    // Rotation is compared on the graphic itself, not on the picture class, so it can stay common
    // between a picture and another kind of object. If either object has no graphic, the bit is
    // left as it was.
    if (ref->GetGraphic() && other->GetGraphic() && ref->GetGraphic()->m_rotation != other->GetGraphic()->m_rotation)
        same.Set(PB_ROTATION, false);
    const QPoint offA = a ? a->GetImageOffset() : QPoint();
    const QPoint offB = b ? b->GetImageOffset() : QPoint();
    // A pair that is not two pictures clears the bit whatever the comparison says. The arguments
    // below still need their own "both &&", since they are evaluated before the call and would
    // otherwise dereference a null picture.
    auto keep = [&](int bit, bool equal) {
        if (!both || !equal) same.Set(bit, false);
    };
    keep(PB_SRCWIDTH, both && a->m_srcWidth == b->m_srcWidth);
    keep(PB_SRCHEIGHT, both && a->m_srcHeight == b->m_srcHeight);
    keep(PB_FLIPX, both && a->GetFlipX() == b->GetFlipX());
    keep(PB_FLIPY, both && a->GetFlipY() == b->GetFlipY());
    keep(PB_SCALEX, both && a->m_scaleX == b->m_scaleX);
    keep(PB_SCALEY, both && a->m_scaleY == b->m_scaleY);
    keep(PB_CONTRAST, both && a->m_contrast == b->m_contrast);
    keep(PB_BRIGHTNESS, both && a->m_brightness == b->m_brightness);
    keep(PB_GRAYSCALE, both && a->m_grayscale == b->m_grayscale);
    // The picture colour, its option and the radius are compared for the mask alone; no value is
    // taken from them below.
    keep(PB_IMGCOLOR, both && a->m_imgColor == b->m_imgColor);
    keep(PB_IMGCOLOROPTION, both && a->m_imgColorOption == b->m_imgColorOption);
    keep(PB_OPACITY, both && a->m_opacity == b->m_opacity);
    // One byte holds both arrangements, horizontal in the low four bits and vertical in the high
    // four. 0x34 and 0x14 therefore agree horizontally (4) and differ vertically (3 against 1).
    keep(PB_ARRANGEH, both && (a->m_arrange & 0x0F) == (b->m_arrange & 0x0F));
    keep(PB_ARRANGEV, both && (a->m_arrange & 0xF0) == (b->m_arrange & 0xF0));
    keep(PB_FINDPORTRAIT, both && a->m_findPortrait == b->m_findPortrait);
    keep(PB_AUTOEFFECT, both && a->m_autoEffect == b->m_autoEffect);
    keep(PB_RADIUS, both && a->m_radius == b->m_radius);
    keep(PB_ZOOMMETHOD, both && a->m_zoomMethod == b->m_zoomMethod);
    keep(PB_OFFSETX, both && offA.x() == offB.x());
    keep(PB_OFFSETY, both && offA.y() == offB.y());
    // Whether the ratios are equal; mixed when only one of the two has it.
    int aspect = 2;
    if (both) {
        // Two objects at 100/100 and 50/50 both have equal ratios and give 1, although their
        // scales differ. 100/50 against 80/40 gives 0, and 100/100 against 100/50 gives 2.
        const bool ea = a->m_scaleX == a->m_scaleY, eb = b->m_scaleX == b->m_scaleY;
        aspect = ea != eb ? 2 : (ea ? 1 : 0);
    }
    ImgPropValues& c = GetValues();
    // The reset must come before the copies: a property that is not common keeps its default
    // instead of a value from an earlier comparison.
    c.ResetToDefaults();
    c.keepAspect = aspect;
    if (same.Test(PB_ROTATION) && ref->GetGraphic()) c.rotation = ref->GetGraphic()->m_rotation;
    // Without a picture as reference only the aspect state and the rotation are filled in. When
    // just the other object is no picture, all the picture bits are already cleared and nothing is
    // copied below.
    if (!a) return;
    if (same.Test(PB_SRCWIDTH)) c.originalWidth = a->m_srcWidth;
    if (same.Test(PB_SRCHEIGHT)) c.originalHeight = a->m_srcHeight;
    if (same.Test(PB_FLIPX)) c.flipX = a->GetFlipX();
    if (same.Test(PB_FLIPY)) c.flipY = a->GetFlipY();
    if (same.Test(PB_SCALEX)) c.ratioX = static_cast<int32_t>(a->m_scaleX);
    if (same.Test(PB_SCALEY)) c.ratioY = static_cast<int32_t>(a->m_scaleY);
    if (same.Test(PB_CONTRAST)) c.contrast = a->m_contrast;
    if (same.Test(PB_BRIGHTNESS)) c.brightness = a->m_brightness;
    if (same.Test(PB_GRAYSCALE)) c.colorEffect = a->m_grayscale;
    // Opacity occupies the low byte of its field, so the upper bits are carried over unchanged.
    if (same.Test(PB_OPACITY)) c.opacity = (c.opacity & ~0xFF) | a->m_opacity;
    if (same.Test(PB_ARRANGEH)) c.arrangeH = a->m_arrange & 0x0F;
    // Shifted down so that the value can serve directly as a list index: 0x34 gives 3.
    if (same.Test(PB_ARRANGEV)) c.arrangeV = (a->m_arrange >> 4) & 0x0F;
    if (same.Test(PB_FINDPORTRAIT)) c.findPortrait = a->m_findPortrait;
    if (same.Test(PB_AUTOEFFECT)) c.autoEffect = a->m_autoEffect;
    if (same.Test(PB_ZOOMMETHOD)) c.zoomMethod = a->m_zoomMethod;
    if (same.Test(PB_OFFSETX)) c.offsetX = offA.x();
    if (same.Test(PB_OFFSETY)) c.offsetY = offA.y();
}

// Builds the controls first, then fills them from the mask and values that CompareObjects left,
// and last disables what the current choices rule out. CompareObjects has to run before this, or
// the page shows stale values.
void CImgPropDlg::InitPage() {
    auto fill = [this](int id, std::initializer_list<int> codes) {
        auto* list = Item<QComboBox>(id);
        for (int code : codes) list->addItem(LookupResText(code));
        // Qt selects the first entry as soon as one is added to an empty list. Going back to -1
        // leaves the list blank, which GetChangeMask reads as "no common value, do not apply".
        list->setCurrentIndex(-1);
    };
    // The entry order is part of the data: the index is stored as the zoom method, and index 3 is
    // the one that frees the ratio fields.
    fill(IDC_ZOOM, {2299, 2296, 2297, 2298});
    // Index 3 of either arrangement list frees the start positions. Horizontally that entry is
    // stored as 4, vertically as 3, hence the conversions when loading and collecting.
    fill(IDC_ARRANGE_H, {2301, 2294, 2304, 2303});
    fill(IDC_ARRANGE_V, {2305, 2302, 2293, 2303});
    fill(IDC_COLOR_EFFECT, {2295, 2300});
    // These positions stay when the selection has no common value. For contrast, 50 is the neutral
    // value 0.
    for (auto [id, pos] : {std::pair{int(IDC_CONTRAST_BAR), 50}, std::pair{int(IDC_BRIGHTNESS_BAR), 50},
                           std::pair{int(IDC_OPACITY_BAR), 100}}) {
        auto* bar = Item<QScrollBar>(id);
        bar->setRange(0, 100);
        bar->setPageStep(10);
        bar->setValue(pos);
        QObject::connect(bar, &QScrollBar::actionTriggered, widget(), [this, id = id, bar](int action) {
            int code = -1;
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub: code = SB_LINELEFT; break;
            case QAbstractSlider::SliderSingleStepAdd: code = SB_LINERIGHT; break;
            case QAbstractSlider::SliderPageStepSub: code = SB_PAGELEFT; break;
            case QAbstractSlider::SliderPageStepAdd: code = SB_PAGERIGHT; break;
            case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
            default: break;
            }
            if (code < 0) return;
            // The bar has moved its thumb already: the page decides the
            // position itself from the old one.
            const int track = bar->sliderPosition();
            // The track position has to be read before this line, which overwrites it. During this
            // signal value() is still the old position: a step from 50 shows 51 on the thumb, is
            // put back to 50, and OnHScroll then adds the 1 itself.
            bar->setSliderPosition(bar->value());
            OnHScroll(id, code, track);
        });
    }
    // The stored and shown columns are decimal places: a ratio is kept in hundredths but shown
    // whole, so 12345 stands for 123.45 and appears without its fraction.
    const struct {
        int id;
        float lo, hi, step;
        int stored, shown, unit;
        bool wrap;
    } fields[] = {
        {IDC_RATIO_H, 1, 10000, 1, 2, 0, 2, false},   {IDC_RATIO_V, 1, 10000, 1, 2, 0, 2, false},
        {IDC_ORIG_W, kDotMm, 65535, kDotMm, 2, 2, 1, false}, {IDC_ORIG_H, kDotMm, 65535, kDotMm, 2, 2, 1, false},
        {IDC_ROTATE, 0, 270, 90, 0, 0, 3, true},      {IDC_START_X, -65536, 65535, kDotMm, 2, 2, 1, false},
        {IDC_START_Y, -65536, 65535, kDotMm, 2, 2, 1, false}, {IDC_CONTRAST, -100, 100, 1, 0, 0, 0, false},
        {IDC_BRIGHTNESS, -256, 255, 1, 0, 0, 0, false}, {IDC_OPACITY, 1, 100, 1, 0, 0, 2, false},
    };
    for (const auto& f : fields) {
        CSpinEdit* e = AttachSpin(f.id);
        e->SetRange(f.lo, f.hi);
        e->SetStep(f.step);
        e->SetDecimals(f.stored, f.shown);
        e->SetUnitKind(f.unit);
        e->SetWrap(f.wrap);
    }
    for (int id : {IDC_ORIG_W, IDC_ORIG_H}) Spin(id)->ShowSpin(false);
    // Boxes and spin fields must be attached before the code below reaches them through Box and
    // Spin.
    for (int id : {IDC_ASPECT, IDC_FLIP_H, IDC_FLIP_V, IDC_FIND_PORTRAIT, IDC_AUTO_EFFECT}) AttachBox(id);

    const PropMask& same = GetSameValueMask();
    const ImgPropValues& c = GetValues();
    const struct {
        int id, bit, value;
    } values[] = {{IDC_ORIG_W, PB_SRCWIDTH, c.originalWidth}, {IDC_ORIG_H, PB_SRCHEIGHT, c.originalHeight},
                  {IDC_RATIO_H, PB_SCALEX, c.ratioX},         {IDC_RATIO_V, PB_SCALEY, c.ratioY},
                  {IDC_START_X, PB_OFFSETX, c.offsetX},       {IDC_START_Y, PB_OFFSETY, c.offsetY},
                  {IDC_ROTATE, PB_ROTATION, c.rotation},      {IDC_CONTRAST, PB_CONTRAST, c.contrast},
                  {IDC_BRIGHTNESS, PB_BRIGHTNESS, c.brightness}, {IDC_OPACITY, PB_OPACITY, c.Opacity()}};
    for (const auto& v : values) {
        CSpinEdit* e = Spin(v.id);
        // A field whose bit is off is marked as having no value, and GetChangeMask then leaves
        // that property alone unless something is entered.
        e->SetHasValue(same.Test(v.bit));
        if (same.Test(v.bit)) e->SetValue(v.value);
    }
    // Setting the bar from code does not raise actionTriggered, so the exact value in the field
    // survives: contrast 15 puts the bar at 57, which would read back as 14.
    if (same.Test(PB_CONTRAST)) Item<QScrollBar>(IDC_CONTRAST_BAR)->setValue(ContrastToPos(c.contrast));
    if (same.Test(PB_BRIGHTNESS)) Item<QScrollBar>(IDC_BRIGHTNESS_BAR)->setValue(BrightnessToPos(c.brightness));
    if (same.Test(PB_OPACITY)) Item<QScrollBar>(IDC_OPACITY_BAR)->setValue(c.Opacity());
    Box(IDC_FLIP_H)->SetState(c.flipX);
    Box(IDC_FLIP_V)->SetState(c.flipY);
    Box(IDC_FIND_PORTRAIT)->SetState(c.findPortrait);
    Box(IDC_AUTO_EFFECT)->SetState(c.autoEffect);
    Box(IDC_ASPECT)->SetState(c.keepAspect);
    // Stored 4 is list entry 3; the other codes match their index.
    Item<QComboBox>(IDC_ARRANGE_H)->setCurrentIndex(c.arrangeH == 4 ? 3 : c.arrangeH);
    Item<QComboBox>(IDC_ARRANGE_V)->setCurrentIndex(c.arrangeV);
    Item<QComboBox>(IDC_ZOOM)->setCurrentIndex(c.zoomMethod);
    // The guard keeps the list blank when the colour effect differs across the selection.
    if (same.Test(PB_GRAYSCALE)) Item<QComboBox>(IDC_COLOR_EFFECT)->setCurrentIndex(c.colorEffect);
    // From here on controls are only disabled, never enabled, so these blocks can overlap in any
    // order. The test is for 1 exactly: a mixed state leaves the fields usable.
    if (c.autoEffect == 1) {
        for (int id : {IDC_CONTRAST_BAR, IDC_BRIGHTNESS_BAR}) EnableDlgItem(id, false);
        for (int id : {IDC_CONTRAST, IDC_BRIGHTNESS}) Spin(id)->EnableControl(false);
    }
    if (c.findPortrait == 1) {
        for (int id : {IDC_ASPECT, IDC_ZOOM, IDC_ARRANGE_H, IDC_ARRANGE_V}) EnableDlgItem(id, false);
        for (int id : {IDC_RATIO_H, IDC_RATIO_V, IDC_ORIG_W, IDC_ORIG_H, IDC_START_X, IDC_START_Y})
            Spin(id)->EnableControl(false);
    }
    // Ratios can be edited with zoom method 3 alone. A mixed zoom method leaves them enabled.
    if (same.Test(PB_ZOOMMETHOD) && c.zoomMethod != 3) {
        for (int id : {IDC_RATIO_H, IDC_RATIO_V}) Spin(id)->EnableControl(false);
        EnableDlgItem(IDC_ASPECT, false);
    }
    // The horizontal arrangement decides when it is common; otherwise the vertical one does. If
    // both are mixed, the start positions stay enabled.
    if ((same.Test(PB_ARRANGEH) && c.arrangeH != 4) || (!same.Test(PB_ARRANGEH) && same.Test(PB_ARRANGEV) && c.arrangeV != 3))
        for (int id : {IDC_START_X, IDC_START_Y}) Spin(id)->EnableControl(false);
}

// Returns true when the notification was dealt with here, false to leave it to the caller.
bool CImgPropDlg::OnCommand(int id, int code) {
    if (code == brelo::CBN_SELCHANGE) {
        switch (id) {
        case IDC_ZOOM: {
            NotifyChanged();
            auto* list = Item<QComboBox>(IDC_ZOOM);
            if (SyncingControl != list) {
                const bool free = list->currentIndex() == 3;
                for (int r : {IDC_RATIO_H, IDC_RATIO_V}) Spin(r)->EnableControl(free);
                EnableDlgItem(IDC_ASPECT, free);
            }
            return true;
        }
        case IDC_ARRANGE_H:
        case IDC_ARRANGE_V: OnArrangeChange(id); return true;
        case IDC_COLOR_EFFECT: NotifyChanged(); return true;
        default: return false;
        }
    }
    if (code == brelo::BN_CLICKED) {
        // Only a plainly unchecked box counts, so the mixed state disables the dependent controls
        // just as a tick does. An id without a box gives false.
        const bool unchecked = Box(id) && Box(id)->State() == brelo::BST_UNCHECKED;
        switch (id) {
        case IDC_FLIP_H:
        case IDC_FLIP_V: NotifyChanged(); return true;
        // The aspect box is a typing aid read by CheckRatio. It has no bit in the change mask, so
        // clicking it does not mark the page as changed.
        case IDC_ASPECT: return true;
        case IDC_FIND_PORTRAIT:
            // Clearing the portrait box is not enough to free the aspect box; the zoom list must
            // also stand on entry 3.
            EnableDlgItem(IDC_ASPECT, unchecked && Item<QComboBox>(IDC_ZOOM)->currentIndex() == 3);
            for (int c : {IDC_ZOOM, IDC_ARRANGE_H, IDC_ARRANGE_V}) EnableDlgItem(c, unchecked);
            for (int c : {IDC_RATIO_H, IDC_RATIO_V, IDC_ORIG_W, IDC_ORIG_H, IDC_START_X, IDC_START_Y})
                Spin(c)->EnableControl(unchecked);
            NotifyChanged();
            return true;
        case IDC_AUTO_EFFECT:
            for (int c : {IDC_CONTRAST_BAR, IDC_BRIGHTNESS_BAR, IDC_COLOR_EFFECT}) EnableDlgItem(c, unchecked);
            for (int c : {IDC_CONTRAST, IDC_BRIGHTNESS}) Spin(c)->EnableControl(unchecked);
            NotifyChanged();
            return true;
        default: return false;
        }
    }
    if (code == brelo::EN_CHANGE && Spin(id)) {
        switch (id) {
        case IDC_START_X:
        case IDC_START_Y: NotifyChanged(); return true;
        case IDC_RATIO_H:
        case IDC_RATIO_V: CheckRatio(id); return true;
        case IDC_CONTRAST:
        case IDC_BRIGHTNESS:
        case IDC_OPACITY: CheckEffect(id); return true;
        case IDC_ROTATE:
            if (TakeText(id)) {
                NotifyChanged();
                // Rotation is shared with other pages under property number 1. The IsSyncing test
                // stops the echo: a value arriving through OnSyncValue may change the field and
                // lead back here, and must not be sent out again.
                if (IsStarted() && Owner() && !Owner()->IsSyncing(1))
                    Owner()->SyncPages(ExchangeId(), 1, Spin(id)->GetValue());
            }
            return true;
        default: return true;
        }
    }
    return false;
}

// Keeps both lists on entry 3 or neither. Choosing entry 3 horizontally moves the vertical list
// there too and enables the start positions; choosing entry 0 vertically afterwards moves the
// horizontal list from 3 to 1 and disables them. A blank partner list stays blank unless entry 3
// is chosen.
void CImgPropDlg::OnArrangeChange(int id) {
    NotifyChanged();
    auto* me = Item<QComboBox>(id);
    // A list that is itself the current source of a change stops after notifying, so the pair
    // cannot keep adjusting each other.
    if (SyncingControl == me) return;
    SyncScope scope(me);
    auto* other = Item<QComboBox>(id == IDC_ARRANGE_H ? IDC_ARRANGE_V : IDC_ARRANGE_H);
    const bool free = me->currentIndex() == 3;
    if (free) other->setCurrentIndex(3);
    else if (other->currentIndex() == 3) other->setCurrentIndex(1);
    for (int s : {IDC_START_X, IDC_START_Y}) Spin(s)->EnableControl(free);
}

// Copies a typed ratio to the other field while the aspect box is ticked. Text that TakeText
// rejects changes nothing.
void CImgPropDlg::CheckRatio(int id) {
    if (!TakeText(id)) return;
    NotifyChanged();
    CSpinEdit* me = Spin(id);
    if (SyncingControl == me) return;
    SyncScope scope(me);
    // Before the page has started, ratios that legitimately differ are not levelled to each other.
    if (!IsStarted() || Box(IDC_ASPECT)->State() != brelo::BST_CHECKED) return;
    CSpinEdit* other = Spin(id == IDC_RATIO_H ? IDC_RATIO_V : IDC_RATIO_H);
    // Compared in whole units, as shown: 12345 and 12300 both round to 123, so the partner keeps
    // its own fraction. A partner without a value is filled even if its leftover number happens to
    // match.
    if (std::lround(me->GetValue() / 100.0) != std::lround(other->GetValue() / 100.0) || !other->HasValue())
        other->SetValue(me->GetValue());
}

void CImgPropDlg::CheckEffect(int id) {
    if (!TakeText(id)) return;
    CSpinEdit* e = Spin(id);
    const int v = e->GetValue();
    const int barId = id == IDC_CONTRAST ? IDC_CONTRAST_BAR : id == IDC_BRIGHTNESS ? IDC_BRIGHTNESS_BAR : IDC_OPACITY_BAR;
    auto* bar = Item<QScrollBar>(barId);
    // A value the bar itself wrote leaves the bar where it is.
    if (SyncingControl != bar) {
        // Skipping this for bar-made values matters because the conversions do not round-trip:
        // brightness position 50 writes -6, which maps back to 48, and the thumb would slip under
        // the user's hand.
        const int pos = id == IDC_CONTRAST ? ContrastToPos(v) : id == IDC_BRIGHTNESS ? BrightnessToPos(v) : v;
        const QSignalBlocker quiet(bar);
        bar->setValue(pos);
    }
    NotifyChanged();
}

// Turns a scroll action into a bar position and writes the matching value to the field. It does
// not report the change itself; that happens in CheckEffect when the field's change arrives.
// trackPos matters only for the two thumb codes.
void CImgPropDlg::OnHScroll(int barId, int code, int trackPos) {
    auto* bar = Item<QScrollBar>(barId);
    if (!bar) return;
    int pos = bar->value();
    switch (code) {
    case SB_LINELEFT: pos -= 1; break;
    case SB_LINERIGHT: pos += 1; break;
    case SB_PAGELEFT: pos -= 10; break;
    case SB_PAGERIGHT: pos += 10; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = trackPos; break;
    default: break;
    }
    {
        const QSignalBlocker quiet(bar);
        bar->setValue(pos);
    }
    // Read back because the bar limits the position to its range: a page left from 4 asks for -6
    // and ends at 0, so contrast becomes -100.
    pos = bar->value();
    // Marks the bar as the source before the field is written, which is what CheckEffect looks
    // for.
    SyncScope scope(bar);
    switch (barId) {
    case IDC_CONTRAST_BAR: Spin(IDC_CONTRAST)->SetValue(ContrastFromPos(pos)); break;
    case IDC_BRIGHTNESS_BAR: Spin(IDC_BRIGHTNESS)->SetValue(BrightnessFromPos(pos)); break;
    case IDC_OPACITY_BAR: Spin(IDC_OPACITY)->SetValue(pos); break;
    default: break;
    }
}

// Takes the field texts again with the same follow-up as an edit notification, so that the bars,
// the paired ratio and the rotation on other pages agree with what is typed.
void CImgPropDlg::RunChecks() {
    for (int id : {IDC_RATIO_H, IDC_RATIO_V}) CheckRatio(id);
    for (int id : {IDC_CONTRAST, IDC_BRIGHTNESS, IDC_OPACITY}) CheckEffect(id);
    if (TakeText(IDC_ROTATE)) {
        NotifyChanged();
        if (IsStarted() && Owner() && !Owner()->IsSyncing(1))
            Owner()->SyncPages(ExchangeId(), 1, Spin(IDC_ROTATE)->GetValue());
    }
}

// Hides the arrows of the read-only size fields on the widgets themselves, in addition to
// ShowSpin(false) in InitPage. A field may have no arrow widget, hence the second test.
void CImgPropDlg::OnShown() {
    for (int id : {IDC_ORIG_W, IDC_ORIG_H})
        if (CSpinEdit* e = Spin(id); e && e->Spin()) e->Spin()->hide();
}

void CImgPropDlg::OnSyncValue(int property, int value) {
    if (property == 1) Spin(IDC_ROTATE)->SetValue(value);
}

// Collects the controls into the shared apply values and marks in the mask which of them count.
// Fields are written even when their bit is off, for example -1 from a blank list, so a reader of
// the values must test the mask first.
void CImgPropDlg::GetChangeMask(PropMask& mask) {
    // Bits are cleared before anything is collected, so that none set earlier survives without a
    // control behind it.
    for (int bit : {7, 8, 9, 19}) mask.Set(bit, false);
    ClearBits(mask, PB_SRCWIDTH, PB_OFFSETY);
    ImgPropValues& a = g_PropValues.image.apply;
    auto take = [&](int id, int bit, int32_t& field) {
        CSpinEdit* e = Spin(id);
        mask.Set(bit, e->HasValue());
        field = e->GetValue();
    };
    take(IDC_ORIG_W, PB_SRCWIDTH, a.originalWidth);
    take(IDC_ORIG_H, PB_SRCHEIGHT, a.originalHeight);
    // A box left in its mixed state means the objects keep their own settings.
    mask.Set(PB_FLIPX, Box(IDC_FLIP_H)->State() != brelo::BST_INDETERMINATE);
    mask.Set(PB_FLIPY, Box(IDC_FLIP_V)->State() != brelo::BST_INDETERMINATE);
    a.flipX = Box(IDC_FLIP_H)->State();
    a.flipY = Box(IDC_FLIP_V)->State();
    take(IDC_RATIO_H, PB_SCALEX, a.ratioX);
    take(IDC_RATIO_V, PB_SCALEY, a.ratioY);
    const int h = Item<QComboBox>(IDC_ARRANGE_H)->currentIndex();
    const int v = Item<QComboBox>(IDC_ARRANGE_V)->currentIndex();
    mask.Set(PB_ARRANGEH, h >= 0);
    // The reverse of the loading step: entry 3 goes back to code 4.
    a.arrangeH = h == 3 ? 4 : h;
    mask.Set(PB_ARRANGEV, v >= 0);
    a.arrangeV = v;
    take(IDC_ROTATE, PB_ROTATION, a.rotation);
    const int effect = Item<QComboBox>(IDC_COLOR_EFFECT)->currentIndex();
    mask.Set(PB_GRAYSCALE, effect >= 0);
    a.colorEffect = effect;
    mask.Set(PB_FINDPORTRAIT, Box(IDC_FIND_PORTRAIT)->State() != brelo::BST_INDETERMINATE);
    mask.Set(PB_AUTOEFFECT, Box(IDC_AUTO_EFFECT)->State() != brelo::BST_INDETERMINATE);
    a.findPortrait = Box(IDC_FIND_PORTRAIT)->State();
    a.autoEffect = Box(IDC_AUTO_EFFECT)->State();
    take(IDC_BRIGHTNESS, PB_BRIGHTNESS, a.brightness);
    take(IDC_CONTRAST, PB_CONTRAST, a.contrast);
    // Collected through a local because take overwrites its whole target, while opacity may
    // replace just the low byte. The field's range of 1 to 100 fits there.
    int32_t opacity = 0;
    take(IDC_OPACITY, PB_OPACITY, opacity);
    a.opacity = (a.opacity & ~0xFF) | (opacity & 0xFF);
    const int zoom = Item<QComboBox>(IDC_ZOOM)->currentIndex();
    mask.Set(PB_ZOOMMETHOD, zoom >= 0);
    a.zoomMethod = zoom;
    take(IDC_START_X, PB_OFFSETX, a.offsetX);
    take(IDC_START_Y, PB_OFFSETY, a.offsetY);
}
