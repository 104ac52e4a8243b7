// Property grid edits (message 0x2ADF through the frame): one item's new
// value written into every selected element of the fitting kind, as one
// undo step of the item's own type. A step that changed nothing is
// withdrawn.
#include <cmath>
#include <cstdio>
#include <optional>

#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "document/CDDoc.h"
#include "document/view/DesignView.h"
#include "document/view/Undo.h"
#include "document/view/ViewEdit.h"
#include "framework/PropertyGridView.h"
#include "model/CGBar.h"
#include "model/CGFld.h"
#include "model/CGImg.h"
#include "model/CGShapes.h"
#include "model/CGTxt.h"
#include "model/DocServices.h"
#include "model/ElementRotation.h"
#include "model/SelList.h"
#include "platform/TextQt.h"

using namespace viewedit;

namespace {

// The grid's value forms.
int ReadInt(const QString& text) { return brelo::LeadingInt(text); }

// Hundredths of the number at the start of the text, cut towards zero: "12.5" gives 1250. A text
// that starts with no number gives 0.
int ReadDecimal(const QString& text) {
    double v = 0;
    const QByteArray a = text.toUtf8();
    if (std::sscanf(a.constData(), "%lf", &v) != 1) return 0;
    return static_cast<int>(std::trunc(v * 100.0));
}

// Reads "red;green;blue" into a colour with red in the low byte: "255;128;0" becomes 0x0080FF.
// Missing parts count as 0, parts after the third are ignored, and each part keeps its low eight
// bits only.
uint32_t ReadColour(const QString& text) {
    int c[3] = {0, 0, 0};
    const QStringList parts = text.split(u';');
    for (int i = 0; i < 3 && i < parts.size(); ++i) c[i] = ReadInt(parts[i].trimmed());
    return uint32_t(c[0] & 0xFF) | (uint32_t(c[1] & 0xFF) << 8) | (uint32_t(c[2] & 0xFF) << 16);
}

// Only "false", in any letter case, means no; every other text, an empty one included, means yes.
int ReadYesNo(const QString& text) { return text.compare(u"false", Qt::CaseInsensitive) == 0 ? 0 : 1; }

// An empty name and a name no field bears both give -1, the index Bind writes to leave an element
// unbound.
int FieldIndexByName(const QString& name) {
    if (name.isEmpty()) return -1;
    const std::u16string n = name.toStdU16String();
    const CGFld* f = FindFieldByName(n.c_str());
    return f ? f->m_index : -1;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Angles between -20 and 20 other than 0 are pushed out to 20 with their sign kept, and the rest
// is held within 35 either way: 7 gives 20, -7 gives -20, 0 stays 0 and 50 gives 35.
int LaserAngle(int v) {
    if (v >= 1 && v <= 19) return 20;
    if (v >= -19 && v <= -1) return -20;
    return Clamp(v, -35, 35);
}

// The coupled alignment byte: horizontal in the low nibble (4 none),
// vertical in the high nibble (0x30 none).
unsigned AlignHorizontal(unsigned byte, unsigned v) {
    // None holds on both axes or on neither. Choosing 4 on 0x11 therefore gives 0x34, and choosing
    // 2 on 0x34 gives 0x12, because the vertical none has to give way to 0x10.
    unsigned high = byte & 0xF0;
    if (v == 4) high = 0x30;
    else if (high == 0x30) high = 0x10;
    return high + (v & 0x0F);
}
unsigned AlignVertical(unsigned byte, unsigned v) {
    // The mirror of AlignHorizontal: 0x30 on 0x11 gives 0x34, and 0x20 on 0x34 gives 0x21.
    unsigned low = byte & 0x0F;
    if (v == 0x30) low = 4;
    else if (low == 4) low = 1;
    return low + (v & 0xF0);
}

// Carries out one grid message and is then dropped. Run picks a handler by item id; the handler
// opens the step, snapshots each element before changing it and sets changed_; Finish then commits
// or withdraws the step. A handler may return at any point, since Run still reaches Finish.
class GridEdit {
public:
    // The item is held by reference, so it must stay alive until Run returns.
    GridEdit(CDesignView* view, const brelo::PropertyGridItem& item) : v_(view), item_(item) {}

    void Run();

private:
    // The edit's one step, opened before its first change.
    void Open(int type) {
        // Only the first call opens a step and fixes its type. Later calls do nothing, so a
        // handler may call Open and then Each without getting two steps.
        if (!step_) step_.emplace(v_->Doc().Undo(), type, &v_->Sel().List());
    }
    // Needs Open first, because step_ is empty until then, and must come before the change so that
    // the old value is what gets recorded.
    void Snap(int type, CWObj* e) { step_->Add(e, type); }
    void Finish() {
        // changed_ alone decides: with it the step is kept, the document marked modified and the
        // view redrawn; without it an opened step is taken back and the document is left
        // untouched.
        if (changed_) {
            if (step_) step_->Commit();
            if (CDDoc* doc = v_->GetDocument()) doc->SetModifiedFlag(true);
            v_->InvalidateDesign();
        } else if (step_) {
            step_->Withdraw();
        }
    }
    // Runs `fn` on every selected element whose type is `type` (-1: all)
    // under a step of `undoType`, each snapshotted with that type first.
    template <class Fn>
    void Each(int undoType, int type, Fn fn) {
        // The step is opened even when no element turns out to fit; Finish then withdraws it.
        Open(undoType);
        for (CWObj* e : Selection()) {
            // Elements without a graphic are passed over, so callbacks may use GetGraphic()
            // unchecked, and those given a type may use the matching As<> result unchecked.
            if (!e->GetGraphic() || (type >= 0 && e->GetType() != type)) continue;
            Snap(undoType, e);
            if (fn(e) != false) {
                // The handles follow the frame, which the callback may just have moved or resized.
                PlaceHandles(e);
                changed_ = true;
            }
        }
    }
    // A copy of the list, so a loop over it is not upset if a called method alters the selection
    // itself.
    std::vector<CWObj*> Selection() const { return {v_->Sel().List().begin(), v_->Sel().List().end()}; }
    // A choice: the data of the item's constraint with the value text;
    // false when none matches (the edit then changes nothing).
    bool Choice(int* out) const {
        // The item's own constraints come first; the frame is asked only when the item has none.
        // NullDesignViewFrame answers -1, so such a choice changes nothing in a view without a
        // frame.
        const std::intptr_t d = !item_.constraints.empty() ? item_.ConstraintData(item_.value)
                                                           : v_->Frame().PropertyConstraintData(item_.id, item_.value);
        *out = int(d);
        // Compared before narrowing to int. The output is written on failure too, so callers must
        // test the result before using it.
        return d != -1;
    }

    void Rotation(int value);
    void Picture();
    void Text();
    void Barcode();
    void Bind(int kindFamily);
    void SetGeometry(CWObj* e, int x, int y, int w, int h);

    CDesignView* v_;
    const brelo::PropertyGridItem& item_;
    // Empty until Open, so an edit refused early leaves no trace in the undo history.
    std::optional<UndoStep> step_;
    bool changed_ = false;
};

void GridEdit::SetGeometry(CWObj* e, int x, int y, int w, int h) {
    CGBase* g = e->GetGraphic();
    // A picture goes through SetRect, which takes the right and bottom edges instead of a size: x
    // 100 and width 50 give a right edge of 150. Other elements store position and size directly.
    if (e->GetType() == ET_IMAGE) {
        g->SetRect(x, y, x + w, y + h, 1);
    } else {
        g->m_x = x;
        g->m_y = y;
        g->m_width = w;
        g->m_height = h;
    }
}

void GridEdit::Rotation(int value) {
    // The integer division drops to the quarter turn below: 100 becomes 90.
    value = NormaliseAngle(value) / 90 * 90;
    Open(UA_ROTATE);
    for (CWObj* e : Selection()) {
        CGBase* g = e->GetGraphic();
        if (!g) continue;
        // The frame has to turn by the difference from the present angle, while the rotation
        // itself is stored as an absolute value. From 270 to 0 the sum is 0 - 270 + 360, a turn of
        // 90. Adding 360 keeps the argument from going negative.
        const int turn = NormaliseAngle(value - g->m_rotation + 360);
        if (auto* img = As<CGImg>(e)) {
            // Turning a picture also touches its fit, arrangement and offset, so all five are
            // recorded before the first of them changes; otherwise undo would bring back the angle
            // alone.
            for (int t : {UA_ROTATE, UA_PICROTATION, UA_PICOFFSET, UA_ZOOMMETHOD, UA_ARRANGE}) Snap(t, e);
            // A side's background keeps its frame and fit; only its arrangement and rotation
            // follow the new angle.
            if (!IsSideBackground(e)) {
                RectRecord r;
                RotateElementFrame(&r, e, turn, 1);
                SwapImageFitForRotation(img, img->m_zoomMethod, turn, 0);
            }
            RotatedImageArrange(img, img->m_arrange, turn, 0);
            img->SetRotation(value, 1);
        } else {
            Snap(UA_ROTATE, e);
            g->m_rotation = value;
            // Uses the difference, not the new angle: an element already at 90 that is set to 180
            // turns its frame by 90.
            TurnFrameAboutCentre(g, turn);
        }
        PlaceHandles(e);
        changed_ = true;
    }
}

// Binds the selected elements of one type to the field named in the item. An empty or unknown name
// gives index -1, which skips the usage checks and unbinds them.
void GridEdit::Bind(int type) {
    const int index = FieldIndexByName(item_.value);
    const bool picture = type == ET_IMAGE;
    if (index >= 0) {
        // The usage mask keeps picture fields and text fields apart: a picture refuses a field
        // with 0x20 or 0x40 set, a text or barcode one with 0x10 set. Both refusals come before
        // any element is changed.
        const int use = FieldUsageMask(index);
        if (picture && (use & 0x60)) {
            ShowErrorMsgBox(LookupResText(2277));
            return;
        }
        if (!picture) {
            // A refusal below leaves this step open with nothing changed, and Finish withdraws it.
            // Otherwise Each goes on using it.
            Open(UA_BINDFIELD);
            if (use & 0x10) {
                ShowErrorMsgBox(LookupResText(2278));
                return;
            }
        }
    }
    Each(UA_BINDFIELD, type, [&](CWObj* e) {
        if (auto* img = As<CGImg>(e)) img->m_fieldIndex = index;
        else if (auto* t = As<CGTxt>(e)) t->m_fieldIndex = index;
        else if (auto* b = As<CGBar>(e)) b->m_fieldIndex = index;
        // Must follow the index assignment, as the element refreshes from the field it is now
        // bound to.
        e->GetGraphic()->RefreshFromField();
        return true;
    });
    v_->RebuildFieldDialog();
}

void GridEdit::Picture() {
    const int id = item_.id;
    // The automatic effect gives way to a manual brightness, contrast, opacity or colour effect.
    // It is recorded in the step already open, so one undo brings back both the manual value and
    // the automatic effect.
    auto autoOff = [this](CWObj* e, CGImg* img) {
        if (img->m_autoEffect) {
            Snap(UA_AUTOEFFECT, e);
            img->SetAutoEffect(0, 0);
        }
    };
    // The portrait search likewise gives way to a manual zoom method, scale, alignment or offset.
    // Pictures without it add nothing to the step.
    auto portraitOff = [this](CWObj* e, CGImg* img) {
        if (img->m_findPortrait) {
            Snap(UA_FINDPORTRAIT, e);
            img->SetFindPortrait(0, 0);
        }
    };
    int c = 0;
    switch (id) {
    case 1375:
        if (!Choice(&c)) return;
        Each(UA_AUTOEFFECT, ET_IMAGE, [&](CWObj* e) {
            auto* img = As<CGImg>(e);
            // Switching the effect on resets these three values below, so they are recorded along
            // with it.
            for (int t : {UA_BRIGHTNESS, UA_CONTRAST, UA_OPACITY}) Snap(t, e);
            img->SetAutoEffect(c, 1);
            // Switched on, the effect starts from neutral values: opacity 100, brightness and
            // contrast 0. Switched off, the values stay and the picture's geometry is finished
            // again.
            if (c) {
                img->SetOpacity(100, 1);
                img->SetBrightnessContrast(0, 0, 1);
            } else {
                v_->FinishGeometryEdit(img);
            }
            return true;
        });
        return;
    case 1378: case 1377: {
        const bool contrast = id == 1378;
        const int value = contrast ? Clamp(ReadInt(item_.value), -100, 100) : Clamp(ReadInt(item_.value), -256, 255);
        const int type = contrast ? UA_CONTRAST : UA_BRIGHTNESS;
        Open(type);
        for (CWObj* e : Selection()) {
            auto* img = As<CGImg>(e);
            if (!img) continue;
            autoOff(e, img);
            Snap(type, e);
            // The setter takes both values, so the one not edited is passed back as it stands. It
            // is read after autoOff, which may have run on this picture.
            img->SetBrightnessContrast(contrast ? img->m_brightness : value, contrast ? value : img->m_contrast, 1);
            changed_ = true;
        }
        return;
    }
    case 1388: {
        const int value = std::min(ReadInt(item_.value), 100);
        Open(UA_OPACITY);
        for (CWObj* e : Selection()) {
            auto* img = As<CGImg>(e);
            if (!img) continue;
            autoOff(e, img);
            Snap(UA_OPACITY, e);
            img->SetOpacity(value, 1);
            changed_ = true;
        }
        return;
    }
    case 1380:
        if (!Choice(&c)) return;
        Open(UA_COLOREFFECT);
        for (CWObj* e : Selection()) {
            auto* img = As<CGImg>(e);
            if (!img) continue;
            autoOff(e, img);
            Snap(UA_COLOREFFECT, e);
            if (c == 0) {
                img->SetGrayscale(0, 0);
                img->ApplyAdjustments();
            } else {
                img->SetGrayscale(c, 1);
            }
            changed_ = true;
        }
        return;
    case 1376:
        if (!Choice(&c)) return;
        Each(UA_FINDPORTRAIT, ET_IMAGE, [&](CWObj* e) {
            auto* img = As<CGImg>(e);
            // The portrait search works with zoom method 3 and can shift the picture, so zoom
            // method, arrangement and offset must be undoable with it.
            for (int t : {UA_ZOOMMETHOD, UA_ARRANGE, UA_PICOFFSET}) Snap(t, e);
            if (c) img->SetZoom(3, img->m_scaleX, img->m_scaleY, 1);
            v_->FinishGeometryEdit(img);
            img->SetFindPortrait(c, 1);
            // After the search the colour effect and the opacity are set again to the values the
            // picture already holds; a colour effect of 0 and an opacity of 100 need no such step.
            if (img->m_grayscale) {
                img->SetGrayscale(img->m_grayscale, 0);
                img->ApplyAdjustments();
            }
            if (img->m_opacity != 100) img->SetOpacity(img->m_opacity, 1);
            return true;
        });
        return;
    case 1390:
        if (!Choice(&c)) return;
        Open(UA_ZOOMMETHOD);
        for (CWObj* e : Selection()) {
            auto* img = As<CGImg>(e);
            if (!img) continue;
            // Alignment none goes with zoom method 3 only. For another method an arrangement of
            // 0x34 is first replaced by 0x11, before the new zoom is set.
            if (c != 3 && (img->m_arrange & 0x0F) == 4) {
                Snap(UA_ARRANGE, e);
                img->SetArrangeFlags(0x11, 0);
            }
            portraitOff(e, img);
            Snap(UA_PICSCALE, e);
            Snap(UA_ZOOMMETHOD, e);
            img->SetZoom(c, img->m_scaleX, img->m_scaleY, 1);
            PlaceHandles(e);
            changed_ = true;
        }
        return;
    case 1393: case 1382: {
        // Scales are kept in hundredths of the number typed: "50" becomes 5000.
        const int scale = ReadDecimal(item_.value);
        Open(UA_PICSCALE);
        for (CWObj* e : Selection()) {
            auto* img = As<CGImg>(e);
            if (!img) continue;
            portraitOff(e, img);
            if (img->m_zoomMethod != 3) Snap(UA_ZOOMMETHOD, e);
            Snap(UA_PICSCALE, e);
            // Scaling about the centre moves the picture's corner, so the offset belongs to the
            // same undo step.
            Snap(UA_PICOFFSET, e);
            // One axis takes the new scale; the other is passed at its present value, cut to a
            // whole number.
            if (id == 1393) ScaleImageAboutCenter(img, scale, int(img->m_scaleY), 1);
            else ScaleImageAboutCenter(img, int(img->m_scaleX), scale, 1);
            changed_ = true;
        }
        return;
    }
    case 1383: case 1392: {
        if (!Choice(&c)) return;
        const bool horizontal = id == 1383;
        // None is 4 across and 0x30 down. It leaves the portrait search on, while a real alignment
        // switches it off.
        const bool none = horizontal ? c == 4 : c == 0x30;
        Open(UA_ARRANGE);
        for (CWObj* e : Selection()) {
            auto* img = As<CGImg>(e);
            if (!img) continue;
            if (!none) portraitOff(e, img);
            Snap(UA_ARRANGE, e);
            const unsigned b = horizontal ? AlignHorizontal(img->m_arrange, unsigned(c))
                                          : AlignVertical(img->m_arrange, unsigned(c));
            img->SetArrangeFlags(int(b), 1);
            changed_ = true;
        }
        return;
    }
    case 1386: case 1391: {
        const int value = ReadInt(item_.value);
        Open(UA_PICOFFSET);
        for (CWObj* e : Selection()) {
            auto* img = As<CGImg>(e);
            if (!img) continue;
            // A free offset needs alignment none and zoom method 3. A picture lacking either is
            // converted first, with the old value recorded, so that undo restores its former
            // placement.
            if ((img->m_arrange & 0x0F) != 4) {
                Snap(UA_ARRANGE, e);
                img->SetArrangeFlags(0x34, 0);
            }
            if (img->m_zoomMethod != 3) {
                // Realised at once: the offset below is taken at the new zoom.
                Snap(UA_ZOOMMETHOD, e);
                img->SetZoom(3, img->m_scaleX, img->m_scaleY, 1);
            }
            portraitOff(e, img);
            Snap(UA_PICOFFSET, e);
            // Read only after the arrangement, zoom and portrait changes, since these can move the
            // picture. The grid supplies one coordinate and the other is passed on as read here.
            const QPoint at = img->GetImageOffset();
            if (id == 1386) img->OffsetImageBy(value, at.y());
            else img->OffsetImageBy(at.x(), value);
            changed_ = true;
        }
        return;
    }
    case 1389: {
        const int value = Clamp(ReadInt(item_.value), 0, 100);
        Each(UA_RADIUS, ET_IMAGE, [&](CWObj* e) { As<CGImg>(e)->SetRadius(value); return true; });
        return;
    }
    case 1379: Bind(ET_IMAGE); return;
    default: return;
    }
}

void GridEdit::Text() {
    const int id = item_.id;
    int c = 0;
    switch (id) {
    case 1401: case 1405: case 1403: case 1396: {
        const uint16_t value = uint16_t(ReadInt(item_.value));
        Each(UA_SPACES, ET_TEXT, [&](CWObj* e) {
            auto* t = As<CGTxt>(e);
            (id == 1401 ? t->m_marginLeft : id == 1405 ? t->m_marginTop : id == 1403 ? t->m_marginRight
                                                                                      : t->m_marginBottom) = value;
            return true;
        });
        return;
    }
    case 1400: case 1406:
        if (!Choice(&c)) return;
        Each(UA_ALIGN, ET_TEXT, [&](CWObj* e) {
            auto* t = As<CGTxt>(e);
            // The same coupled byte as for pictures, so none on one axis changes the other as
            // well: 0x21 with a horizontal 4 becomes 0x34.
            t->m_align = uint8_t(id == 1400 ? AlignHorizontal(t->m_align, unsigned(c)) : AlignVertical(t->m_align, unsigned(c)));
            return true;
        });
        return;
    case 1402:
        if (!Choice(&c)) return;
        Each(UA_TEXTOPTION, ET_TEXT, [&](CWObj* e) { As<CGTxt>(e)->m_textOption = c; return true; });
        return;
    case 1398: {
        const brelo::GridFont& f = item_.font;
        // The font height is a negative pixel count, turned into points at the display's
        // resolution: -16 at 96 dots per inch gives 12.
        const int points = int(std::lround(-double(f.height) * 72.0 / brelo::DisplayDpiY()));
        // Packs the style into bits: 1 bold from weight 600 up, 2 italic, 4 underline, 8
        // strike-out. Weight 700 with italic gives 3.
        const int style = (f.weight >= 600 ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0) | (f.strikeOut ? 8 : 0);
        Each(UA_FONT, ET_TEXT, [&](CWObj* e) {
            auto* t = As<CGTxt>(e);
            // A Windows font record holds 32 characters for the face name with its terminator,
            // which leaves 31.
            t->SetFace(f.face.left(31));
            t->m_size = points;
            t->m_style = uint8_t(style);
            return true;
        });
        return;
    }
    case 1399: {
        const uint32_t colour = ReadColour(item_.value);
        Each(UA_TEXTCOLOR, ET_TEXT, [&](CWObj* e) { As<CGTxt>(e)->m_textColor = colour; return true; });
        // The ribbon's font colour follows.
        if (changed_) v_->Frame().SetFontColor(colour);
        return;
    }
    case 1404:
        // The text is written to the elements first; changed_ then tells whether a text was among
        // them, and only in that case are the bound fields set.
        Each(UA_TEXTCONTENT, ET_TEXT, [&](CWObj* e) { As<CGTxt>(e)->SetText(item_.value); return true; });
        // Each text's own field takes the text.
        if (changed_)
            for (CWObj* e : Selection())
                if (auto* t = As<CGTxt>(e); t && t->m_fieldIndex >= 0) SetFieldValueAndRefresh(t->m_fieldIndex, item_.value);
        return;
    case 1397: Bind(ET_TEXT); return;
    default: return;
    }
}

void GridEdit::Barcode() {
    const int id = item_.id;
    // An empty value ends the edit before a step is opened. The colour item is let through, as
    // ReadColour turns an empty text into 0, black.
    if (id != 1343 && item_.value.isEmpty()) return;
    int c = 0;
    switch (id) {
    case 1351: {
        const std::u16string name = item_.value.toStdU16String();
        const int kind = BarcodeKindByName(name.c_str());
        const uint64_t code = BarcodeNameToCode(name.c_str());
        // A name without a code changes nothing, and no step has been opened yet.
        if (!code) return;
        Open(UA_SYMBOLOGY);
        for (CWObj* e : Selection()) {
            auto* b = As<CGBar>(e);
            // Only barcodes of the same kind as the new symbology take it; others in a mixed
            // selection keep theirs.
            if (!b || BarcodeKindByCode(b->m_code) != kind) continue;
            Snap(UA_SYMBOLOGY, e);
            b->m_code = code;
            changed_ = true;
        }
        return;
    }
    case 1350: {
        const int value = ReadInt(item_.value);
        Each(UA_BARSIZE, ET_BARCODE, [&](CWObj* e) { As<CGBar>(e)->m_size = value; return true; });
        return;
    }
    case 1343: {
        const uint32_t colour = ReadColour(item_.value);
        Each(UA_BARCOLOR, ET_BARCODE, [&](CWObj* e) { As<CGBar>(e)->m_barColor = colour; return true; });
        return;
    }
    case 1348: case 1349: {
        const int16_t value = int16_t(ReadInt(item_.value));
        Each(UA_BAROPTIONS, ET_BARCODE, [&](CWObj* e) {
            (id == 1348 ? As<CGBar>(e)->m_option1 : As<CGBar>(e)->m_option2) = value;
            return true;
        });
        return;
    }
    case 1347: case 1346: case 1342: case 1341: {
        if (!Choice(&c)) return;
        const bool codabar = id == 1342 || id == 1341;
        Open(UA_BARFLAGS);
        for (CWObj* e : Selection()) {
            auto* b = As<CGBar>(e);
            // Two of the four items apply to Codabar alone, so other barcodes are passed over
            // before anything is recorded for them.
            if (!b || (codabar && b->m_code != BarcodeCode::Codabar)) continue;
            Snap(UA_BARFLAGS, e);
            uint32_t& o = b->m_options;
            // Each item owns its own bits: bit 0, bit 1, bits 24 to 27 and bits 28 to 31. They are
            // cleared before the new value goes in, leaving the others alone: 0x21000003 with 3
            // for item 1342 becomes 0x23000003.
            if (id == 1347) o = (o & ~1u) | (c ? 1u : 0u);
            else if (id == 1346) o = (o & ~2u) | (c ? 2u : 0u);
            else if (id == 1342) o = (o & ~0x0F000000u) | ((uint32_t(c) & 0xF) << 24);
            else o = (o & ~0xF0000000u) | ((uint32_t(c) & 0xF) << 28);
            changed_ = true;
        }
        return;
    }
    case 1344:
        Each(UA_BARDATA, ET_BARCODE, [&](CWObj* e) { As<CGBar>(e)->SetData(item_.value.toStdU16String()); return true; });
        if (changed_)
            for (CWObj* e : Selection())
                if (auto* b = As<CGBar>(e); b && b->m_fieldIndex >= 0) SetFieldValueAndRefresh(b->m_fieldIndex, item_.value);
        return;
    case 1352:
        Each(UA_ZIPCODE, ET_BARCODE, [&](CWObj* e) { As<CGBar>(e)->SetZipCode(item_.value.left(99).toStdU16String()); return true; });
        return;
    case 1345: Bind(ET_BARCODE); return;
    default: return;
    }
}

// May run once per object, as step_ and changed_ are not reset. A break leads to Finish; a return
// skips it.
void GridEdit::Run() {
    const int id = item_.id;
    const QString& text = item_.value;
    int c = 0;
    switch (id) {
    case 1369:
        if (!Choice(&c)) break;
        // A layer that is not enabled on the current side is refused; the break reaches Finish
        // with no step open, so nothing happens.
        if (CDDoc* doc = v_->GetDocument(); doc && !doc->GetLayerEnabled(v_->m_currentSide & 3, c)) break;
        v_->OnMoveToLayer(c);
        v_->RefreshFieldDialog();
        // Skips Finish, which would have nothing to do: OnMoveToLayer did the work and this object
        // opened no step.
        return;
    case 2397:
        if (!Choice(&c)) break;
        Each(UA_FIXED, -1, [&](CWObj* e) { e->GetGraphic()->m_fixed = c; return true; });
        break;
    case 1367: case 1371: case 1372: case 1362: {
        int v = ReadInt(text);
        // Width and height are at least 1, so 0 becomes 1; positions are taken as typed, negative
        // ones too.
        if (id == 1372 || id == 1362) v = std::max(v, 1);
        Each(id == 1367 || id == 1371 ? UA_MOVE : UA_RESIZE, -1, [&](CWObj* e) {
            const CGBase* g = e->GetGraphic();
            // Starts from the element's own four values and replaces one, so several selected
            // elements share the edited value and keep their other three.
            int x = g->m_x, y = g->m_y, w = g->m_width, h = g->m_height;
            (id == 1367 ? x : id == 1371 ? y : id == 1372 ? w : h) = v;
            SetGeometry(e, x, y, w, h);
            return true;
        });
        break;
    }
    case 1370: Rotation(ReadInt(text)); break;
    case 1360:
        if (!Choice(&c)) break;
        Each(UA_LINESTYLE, -1, [&](CWObj* e) { e->GetGraphic()->m_penStyle = uint16_t(c); return true; });
        break;
    case 1361: {
        const int v = ReadInt(text);
        Each(UA_LINEWIDTH, -1, [&](CWObj* e) { e->GetGraphic()->m_penWidth = uint16_t(v); return true; });
        break;
    }
    case 1357: {
        const uint32_t colour = ReadColour(text);
        Each(UA_LINECOLOR, -1, [&](CWObj* e) { e->GetGraphic()->m_penColor = colour; return true; });
        break;
    }
    case 1355: {
        const int v = ReadYesNo(text);
        Each(UA_FILL, -1, [&](CWObj* e) { e->GetGraphic()->m_filled = v; return true; });
        break;
    }
    case 1354: {
        const uint32_t colour = ReadColour(text);
        // Shares the undo type of the fill switch but leaves m_filled alone, so an unfilled
        // element stores the colour without becoming filled.
        Each(UA_FILL, -1, [&](CWObj* e) { e->GetGraphic()->m_fillColor = colour; return true; });
        break;
    }
    case 1365: case 1366: case 1363: {
        int v = ReadInt(text);
        // Power is held to 0 to 100 and speed to 0 to 1600; the angle follows LaserAngle, so 5
        // becomes 20.
        v = id == 1365 ? Clamp(v, 0, 100) : id == 1366 ? Clamp(v, 0, 1600) : LaserAngle(v);
        const int type = id == 1365 ? UA_LASERPOWER : id == 1366 ? UA_LASERSPEED : UA_LASERANGLE;
        Each(type, -1, [&](CWObj* e) {
            CGBase* g = e->GetGraphic();
            (id == 1365 ? g->m_laserPower : id == 1366 ? g->m_laserSpeed : g->m_laserAngle) = v;
            return true;
        });
        break;
    }
    case 1394: {
        const int v = Clamp(ReadInt(text), 0, 100);
        Each(UA_RADIUS, ET_RRECT, [&](CWObj* e) { As<CGRRect>(e)->SetRadius(v); return true; });
        break;
    }
    default:
        // The remaining ids are grouped by element kind, and each handler skips elements of other
        // kinds. An id outside these ranges opens no step, and Finish then does nothing.
        if ((id >= 1375 && id <= 1393) && id != 1381 && id != 1387 && id != 1384 && id != 1385) Picture();
        else if (id >= 1396 && id <= 1406) Text();
        else if (id >= 1341 && id <= 1352) Barcode();
        break;
    }
    Finish();
}

}  // namespace

std::intptr_t CDesignView::ApplyPropertyGridValue(int code, std::intptr_t item) {
    if (code != brelo::PGN_VALUE_CHANGED || !item || Sel().List().empty()) return 0;
    // The message carries the item as an integer that must be the address of a live
    // PropertyGridItem. It is used during this call only; the temporary edit and its step end with
    // the statement.
    GridEdit(this, *reinterpret_cast<const brelo::PropertyGridItem*>(item)).Run();
    return 0;
}
