// The design view's mouse tools: the selection tool's select, move, drag
// copy, handle resize, corner radius, picture pan and arrow keys, and the
// drawing tool that places one new element of a default size.
#include "document/view/Tools.h"

#include <QImage>
#include <QPainter>

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>

#include "document/CDDoc.h"
#include "document/CardMetrics.h"
#include "document/view/DesignView.h"
#include "document/view/Undo.h"
#include "model/BarcodeTable.h"
#include "model/CGBar.h"
#include "model/CGImg.h"
#include "model/CGShapes.h"
#include "model/CGTrack.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/SelList.h"
#include "model/UnitConverter.h"
#include "platform/Text.h"

namespace {
// Shared by all tools, because the flags of a mouse message carry Shift and Ctrl but not Alt.
bool g_alt = false;

// Gives the size of an element placed by a click without a drag. The zero height for text is only
// a placeholder: CToolDraw::OnLButtonUp puts the measured line height in its place.
QSize DefaultSize(int type) {
    switch (type) {
    case ET_LINE: return {240, 0};
    case ET_BARCODE: return {240, 80};
    case ET_IMAGE: {
        const int dpiX = g_CardMetrics.dpiX > 0 ? g_CardMetrics.dpiX : 300;
        const int dpiY = g_CardMetrics.dpiY > 0 ? g_CardMetrics.dpiY : 300;
        // A picture is 30 by 40 mm, counted in hundredths of a millimetre with 2540 to the inch;
        // adding 1270 rounds to the nearest dot. At 300 dpi this gives 354 by 472.
        return {int((3000LL * dpiX + 1270) / 2540), int((4000LL * dpiY + 1270) / 2540)};
    }
    case ET_TEXT: return {280, 0};
    default: return {240, 160};
    }
}
}  // namespace

IDesignViewFrame& CToolBase::Frame() const { return View() ? View()->Frame() : NoDesignViewFrame(); }

// Unlike Frame() and Redraw(), this has no fallback and needs a view.
Selection& CToolBase::Sel() const { return m_view->Sel(); }

// The model keeps the primary selected element at the front.
CWObj* CToolBase::Primary() const { return Sel().First(); }

void CToolBase::MakePrimary(CWObj* e) const { Sel().Select(e, 0); }

std::vector<CWObj*> CToolBase::SelectionVector() const { return {Sel().List().begin(), Sel().List().end()}; }

void CToolBase::Redraw() const {
    if (CDesignView* v = View()) v->InvalidateDesign();
}

void CToolBase::Modified() const {
    if (CDesignView* v = View()) v->Doc().SetModifiedFlag(true);
}

QString CToolBase::RibbonFaceText() const { return Frame().GetFontFaceText(); }
// The ribbon's face box can also hold a barcode's name. That is no font, so it comes back as an
// empty string and callers use their own default.
QString CToolBase::RibbonFontFace() const {
    const QString face = RibbonFaceText();
    return BarcodeKindByName(face.toStdU16String().c_str()) >= 0 ? QString() : face;
}
int CToolBase::RibbonSize() const { return Frame().GetFontSizeValue(); }

// Gives a new text or barcode the ribbon's current settings, with the view's defaults where the
// ribbon has no usable value. Other element types are left as they are.
void CToolBase::TakeRibbonText(CWObj* e, int toolType) const {
    const ViewElementDefaults& def = GetViewElementDefaults();
    const int size = RibbonSize() >= 1 ? RibbonSize() : def.text.size;
    if (auto* t = dynamic_cast<CGTxt*>(e->GetGraphic())) {
        const std::u16string face = RibbonFontFace().toStdU16String();
        const char16_t* from = face.empty() ? def.text.face : face.c_str();
        // Clearing the whole array first leaves no tail of a longer earlier name behind the at
        // most 31 units copied.
        std::fill(std::begin(t->m_face), std::end(t->m_face), u'\0');
        std::copy_n(from, brelo::U16Length(from, 31), t->m_face);
        t->m_size = size;
        t->m_textOption = GetTextOption();
    } else if (auto* b = dynamic_cast<CGBar*>(e->GetGraphic())) {
        // Tool types 6 and 7 create the same element type, so the tool type has to be passed in to
        // tell which kind of barcode is wanted.
        const int kind = toolType == 7 ? 1 : 0;
        uint64_t code = BarcodeNameToCode(RibbonFaceText().toStdU16String().c_str());
        // The ribbon's barcode is used only if its kind fits the tool. A font name, or a barcode
        // of the other kind, falls back to PDF417 for kind 1 and to barcode number 0 for kind 0.
        if (!code || BarcodeKindByCode(code) != kind) code = kind ? BarcodeCode::Pdf417 : BarcodeNumberToCode(0);
        b->m_code = code;
        b->m_size = size;
        b->m_options = GetBarcodeSizeByFrame() ? 2u : 0u;
    }
}

// Measures one line of sample text in the face and size the ribbon shows. A missing face is taken
// from the element, then Arial; a size below 1 becomes 12. The sample holds a capital and a
// descender, so the height does not depend on what the user types later.
int CToolBase::ClickedTextHeight(CGTxt* t) const {
    QString face = RibbonFontFace();
    if (face.isEmpty()) face = t->GetFace();
    if (face.isEmpty()) face = QStringLiteral("Arial");
    int size = RibbonSize();
    if (size < 1) size = 12;
    const std::u16string fc = face.toStdU16String();
    // The one-pixel image is never drawn on; it only gives the painter a device to measure with.
    QImage dc(1, 1, QImage::Format_RGB32);
    QPainter p(&dc);
    return CGTxt::MeasureText(&p, u" 1Ag|", fc.c_str(), size, 4, 4, 4, 4, 0, 0, 0).height();
}

CToolBase::CToolBase(CDesignView& view, int kind) : m_kind(kind), m_view(&view) {}

void CToolBase::SetAltDown(bool down) { g_alt = down; }
bool CToolBase::AltDown() { return g_alt; }

int CToolBase::ModifiersOf(int flags) const {
    int m = 0;
    if (flags & MK_SHIFT) m |= MOD_SHIFT;
    if (flags & MK_CONTROL) m |= MOD_CTRL;
    if (g_alt) m |= MOD_ALT;
    return m;
}

// At most one step is open per tool: an earlier one is kept before the new one starts. With no
// elements no step is opened, so m_step may be empty afterwards.
void CToolBase::OpenStep(int type, const std::vector<CWObj*>& elements) {
    KeepStep();
    if (elements.empty()) return;
    m_step.emplace(View()->Doc().Undo(), type, &Sel().List());
    for (CWObj* e : elements) m_step->Add(e);
}

void CToolBase::KeepStep() {
    if (m_step) m_step->Keep();
    m_step.reset();
}

// A step destroyed without Keep() is taken back, so resetting it is all a cancelled action needs.
void CToolBase::WithdrawStep() { m_step.reset(); }

void CToolBase::OnLButtonDown(int flags, QPoint) {
    // Without a view m_button keeps its value. The derived tools call this first and then test
    // m_button before they go on.
    if (!View()) return;
    m_modifiers = ModifiersOf(flags);
    m_button = 1;
    m_flags = flags;
}
// Clears the button and the modifiers, so the derived tools call it at the end of their own
// handlers, when they have finished with both.
void CToolBase::OnLButtonUp(int flags, QPoint) {
    if (!View()) return;
    m_button = 0;
    m_modifiers = 0;
    m_flags = flags;
}
void CToolBase::OnRButtonDown(int flags, QPoint) {
    if (!View()) return;
    m_button = 1;
    m_flags = flags;
}
void CToolBase::OnRButtonUp(int flags, QPoint) {
    if (!View()) return;
    m_button = 0;
    m_flags = flags;
}
void CToolBase::OnMouseMove(int flags, QPoint) {
    m_modifiers = ModifiersOf(flags);
    m_flags = flags;
}
void CToolBase::OnKeyDown(int key, int, int) {
    // Counts the key-downs in a row for one key: 1 is the first press, higher values are the
    // auto-repeat of a held key. OnKeyUp resets the count, so pressing the same key again starts
    // at 1.
    if (key == m_lastKey) {
        ++m_repeat;
    } else {
        m_lastKey = key;
        m_repeat = 1;
    }
    if (key == VK_SHIFT) m_modifiers |= MOD_SHIFT;
    if (key == VK_CONTROL) m_modifiers |= MOD_CTRL;
    if (key == VK_MENU) m_modifiers |= MOD_ALT;
}
void CToolBase::OnKeyUp(int key, int, int) {
    m_lastKey = 0;
    m_repeat = 0;
    if (key == VK_SHIFT) m_modifiers &= ~MOD_SHIFT;
    if (key == VK_CONTROL) m_modifiers &= ~MOD_CTRL;
    if (key == VK_MENU) m_modifiers &= ~MOD_ALT;
    if (key == VK_ESCAPE) m_button = 0;
}

void CToolBase::AdjustForScroll(QPoint& p) const {
    // Must be applied once to a point. Handlers that pass a point on to another handler therefore
    // pass it unadjusted.
    if (CDesignView* v = View()) p -= v->ScrollInDesign();
}

// Puts a point on the grid of 8 units, and on the card's last column or row when it is near the
// right or bottom edge. The edge rule holds with snapping off too.
void CToolBase::SnapPoint(QPoint& p) const {
    const int x0 = p.x(), y0 = p.y();
    int x = x0, y = y0;
    CDesignView* v = View();
    if (!v || v->GetSnap()) {
        // Rounds down, except that a coordinate one short of a grid line moves up to it: 14
        // becomes 8, 15 becomes 16.
        x = (x + 1) & ~7;
        y = (y + 1) & ~7;
    }
    const int w = g_CardMetrics.szPaper.width(), h = g_CardMetrics.szPaper.height();
    // Tests the unsnapped coordinate, so the grid cannot pull a point away from the edge first.
    // With a width of 1000, 997 would snap to 992 but ends at 999.
    if (x0 >= w - 4 && x0 <= w + 4) x = w - 1;
    if (y0 >= h - 4 && y0 <= h + 4) y = h - 1;
    p = {x, y};
}

// Finds the element under a design point and what part of it was hit. Lists 1 and 2 are searched
// before list 0, each from its end, so later entries win. The first body hit is remembered while
// the search goes on, because a handle further down takes precedence over a body. Returns null
// with code 0 when nothing is hit.
CWObj* CToolBase::FindElementAt(QPoint p, int* code) const {
    CWObj* kept = nullptr;
    int keptCode = 0;
    CDesignView* v = View();
    const int mask = v ? v->GetVisibleMask(v->m_currentSide) : 15;
    auto search = [&](std::vector<CWObj*>* list, bool layerFilter) {
        if (!list) return;
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            CWObj* e = *it;
            if (e->IsDeleted() || !e->GetGraphic()) continue;
            if (layerFilter && (e->GetGraphic()->GetLayer() & mask) == 0) continue;
            const int c = e->HitTest(p.x(), p.y());
            if (!c) continue;
            const bool handle = c != HIT_BODY && c != HIT_CONTENT;
            if (!kept) {
                kept = e;
                keptCode = c;
            } else if (handle && (keptCode == HIT_BODY || keptCode == HIT_CONTENT)) {
                kept = e;
                keptCode = c;
            }
            // Ends the search of this list only. The other lists are still visited, but a handle
            // already kept is not replaced.
            if (handle) return;
        }
    };
    if (mask & 4) search(v->DrawnList(1), false);
    if (mask & 8) search(v->DrawnList(2), false);
    // In background editing the main list is searched without the layer mask.
    search(v->DrawnList(0), !(v && v->IsBackgroundEditMode()));
    // Callers see content hits as body hits, so they need to test only one value.
    if (code) *code = keptCode == HIT_CONTENT ? HIT_BODY : keptCode;
    return kept;
}

// ---- selection tool ----

bool CToolSelect::IsLocked(const CWObj* e) {
    // Null or an element without a graphic counts as unlocked. The background picture of any side
    // is locked even if its own flag is not set.
    if (!e || !e->GetGraphic()) return false;
    if (e->GetGraphic()->m_fixed) return true;
    if (e->GetType() == ET_IMAGE)
        for (int s = 0; s < 4; ++s)
            if (SideBackgroundPicture(s) == e) return true;
    return false;
}

QPoint CToolSelect::ToWindow(QPoint design) const {
    CDesignView* v = View();
    return v ? v->DesignToWindow(design) : design;
}

// Turns the hit into the mode that the move, release and key handlers follow: 0 selection band, 1
// resize, 2 corner radius, 3 move, 5 pan of a picture inside its frame. Mode 4, drag copy, is
// never set here; it replaces 3 while Ctrl is held during a move. Panning needs Alt and a picture
// that already is the primary element.
void CToolSelect::OnLButtonDown(int flags, QPoint p) {
    CToolBase::OnLButtonDown(flags, p);
    AdjustForScroll(p);
    m_moved = 0;
    if (!m_button) return;
    CDesignView* v = View();
    int code = 0;
    CWObj* hit = FindElementAt(p, &code);
    const bool locked = IsLocked(hit);
    int mode = 0;
    if (code == HIT_BODY)
        mode = (m_modifiers & MOD_ALT) && hit->GetType() == ET_IMAGE && hit == Primary() ? 5 : 3;
    else if (code & 15)
        mode = 1;
    else if (code & (32 | 64 | 128))
        mode = 2;
    if ((mode == 1 || mode == 2) && hit) {
        if (CGTrack* t = hit->GetTracker()) t->SetActiveHandle(code);
        // The shadow is what a resize drags, so its tracker has to know the same handle as the
        // element's.
        if (hit->GetShadow() && hit->GetShadow()->GetTracker()) hit->GetShadow()->GetTracker()->SetActiveHandle(code);
    }
    if (locked) {
        // Dropping the button makes the later move and release events do nothing, yet the switch
        // below still selects the element. Moving a locked element is refused later, in
        // OnMouseMove.
        if (mode == 1) m_button = 0;
        else if (mode != 2 && mode != 3 && mode != 5) mode = 0;
    }
    // A press outside a locked element ends background editing. The background picture itself
    // counts as locked, so pressing on it keeps the mode.
    if (!(locked && (mode == 1 || mode == 2 || mode == 3 || mode == 5)) && v &&
        v->GetFrameValue(v->m_currentSide))
        v->SetBackgroundEdit(v->m_currentSide, 0);
    // Has to be read before the switch changes the selection.
    const bool wasSelected = Sel().Contains(hit);
    const bool shiftCtrl = (m_modifiers & (MOD_SHIFT | MOD_CTRL)) != 0;
    m_mode = mode;
    switch (mode) {
    case 0:
        if (!shiftCtrl) {
            Sel().Clear();
            Redraw();
        }
        // For the band both points are in window coordinates; the other modes store design
        // coordinates in the same fields.
        m_press = m_last = ToWindow(p);
        return;
    case 1:
        SnapPoint(p);
        [[fallthrough]];
    case 3:
        if (shiftCtrl) {
            if (wasSelected) MakePrimary(hit);
            else Sel().Select(hit, 1);
            if (hit->GetShadow() && hit->GetShadow()->GetTracker() && hit->GetTracker())
                hit->GetShadow()->GetTracker()->SetHandles(hit->GetTracker()->GetHandleMask(), 0);
        } else {
            // Pressing an element that is already selected keeps the others, so that a whole group
            // can be dragged by any member.
            if (!wasSelected) Sel().Clear();
            MakePrimary(hit);
        }
        Redraw();
        break;
    case 2:
        MakePrimary(hit);
        // The radius step opens at the press rather than at the first movement, which is why
        // Escape withdraws it in mode 2 without asking m_moved.
        OpenStep(UA_RADIUS, {hit});
        break;
    case 5:
        // Panning changes the picture itself and not a shadow, so Escape needs these values to put
        // it back.
        if (auto* img = dynamic_cast<CGImg*>(hit->GetGraphic())) {
            m_panArrange = int(img->m_arrange);
            m_panPortrait = int(img->m_findPortrait);
            m_panX = img->m_offsetX;
            m_panY = img->m_offsetY;
        }
        break;
    }
    m_press = m_last = p;
}

// Sets the radius as a percentage of half the shorter side, from the pointer's distance to the
// left edge. In a frame of 200 by 100, half is 50, so a pointer 20 units in gives 40. Distances
// outside 0 to half are clamped.
void CToolSelect::RadiusStep(QPoint p) {
    CWObj* e = Primary();
    if (!e || (e->GetType() != ET_RRECT && e->GetType() != ET_IMAGE)) return;
    auto* rr = dynamic_cast<CGRRect*>(e->GetGraphic());
    if (!rr) return;
    const int half = std::min(rr->m_width, rr->m_height) >> 1;
    // Too small to carry a radius: the drag changes nothing.
    if (half <= 0) return;
    const int d = std::clamp(p.x() - rr->m_x, 0, half);
    rr->SetRadius(d * 100 / half);
    if (CGTrack* t = e->GetTracker()) t->UpdateHandles();
    Redraw();
}

// Carries on the drag that OnLButtonDown chose and then sets the cursor, which also happens with
// no button down. Undo steps open at the first real movement, so a plain click in modes 1, 3 and 5
// leaves none.
void CToolSelect::OnMouseMove(int flags, QPoint p) {
    CToolBase::OnMouseMove(flags, p);
    AdjustForScroll(p);
    if ((flags & MK_LBUTTON) && m_button) {
        switch (m_mode) {
        case 0: {
            const QPoint w = ToWindow(p);
            m_last = w;
            // The band changes nothing in the design, so repainting the viewport is enough.
            if (CDesignView* v = View()) v->viewport()->update();
            break;
        }
        case 1:
            SnapPoint(p);
            if (!m_moved && p != m_last) {
                m_moved = 1;
                OpenStep(UA_RESIZE, SelectionVector());
            }
            ResizeSelection(m_modifiers, p, 0);
            m_last = p;
            break;
        case 2:
            RadiusStep(p);
            break;
        case 5: {
            CWObj* e = Primary();
            auto* img = e ? dynamic_cast<CGImg*>(e->GetGraphic()) : nullptr;
            if (!img) break;
            // The first movement switches the picture to settings that allow a free offset. Each
            // property joins the step before its setter runs, so that undo gets the earlier value.
            if (!m_moved && p != m_press) {
                m_moved = 1;
                OpenStep(UA_PICOFFSET, {e});
                if (img->m_findPortrait) {
                    m_step->Add(e, UA_FINDPORTRAIT);
                    img->SetFindPortrait(0, 0);
                }
                if (img->m_zoomMethod != 3) {
                    m_step->Add(e, UA_ZOOMMETHOD);
                    img->SetZoom(3, img->m_scaleX, img->m_scaleY, 0);
                }
                if ((img->m_arrange & 15) != 4) {
                    m_step->Add(e, UA_ARRANGE);
                    img->SetArrangeFlags(0x34, 0);
                }
                if (img->m_opacity != 100) img->SetOpacity(img->m_opacity, 1);
            }
            // The offset grows by the distance since the last event, so m_last has to be advanced
            // after every call.
            img->RotateOffset(p.x() - m_last.x(), p.y() - m_last.y());
            m_last = p;
            Redraw();
            break;
        }
        case 3:
        case 4:
            if (!m_moved) {
                const QPoint d = p - m_last;
                // A move starts only after 8 units on either axis: an offset of (7, 7) is still a
                // click, (8, 0) starts the drag. Once started, offsets count from the press point,
                // so the first units are not lost.
                if (d.x() > -8 && d.x() < 8 && d.y() > -8 && d.y() < 8) p = m_last;
            } else {
                ConstrainMove(m_modifiers, p);
            }
            if (!m_moved && p != m_last) {
                m_moved = 1;
                OpenStep(UA_MOVE, SelectionVector());
            }
            if (!m_moved) break;
            if (IsLocked(Primary())) {
                m_moved = 0;  // a locked primary moves nothing; no step is kept
                WithdrawStep();
                break;
            }
            MoveSelection(m_modifiers, p);
            m_last = p;
            // Decided again at each event, so pressing or releasing Ctrl during the drag switches
            // between copying and moving.
            m_mode = (m_modifiers & MOD_CTRL) ? 4 : 3;
            break;
        }
        if (m_mode != 0 && m_moved) Modified();
    }
    if (CDesignView* v = View()) {
        int code = 0;
        FindElementAt(p, &code);
        v->SetToolCursor(0, m_button ? m_mode : 0, HandleFromEdgeBits(code));
    }
}

// Adjusts the pointer so that the primary element's corner, not the pointer, lands on the grid.
// Shift first drops the smaller axis of the offset; when both are equal the horizontal one stays.
void CToolSelect::ConstrainMove(int modifiers, QPoint& p) {
    QPoint d = p - m_press;
    if (modifiers & MOD_SHIFT) {
        if (std::abs(d.x()) < std::abs(d.y())) d.setX(0);
        else d.setY(0);
    }
    CWObj* e = Primary();
    if (!e || !e->GetGraphic()) return;
    const QPoint tl(e->GetGraphic()->m_x, e->GetGraphic()->m_y);
    QPoint q = tl + d;
    CDesignView* v = View();
    if (v && v->GetSnap()) SnapPoint(q);
    // Turns the snapped corner back into a pointer position. With the corner at 10, the press at
    // 100 and the pointer at 113, the corner goes to 23 and snaps to 24; p becomes 114, an offset
    // of 14.
    p = q + m_press - tl;
}

// Moves only the shadows; the elements keep their rectangles until the edit ends. Each shadow is
// placed from its element plus the full offset since the press, so repeated calls with the same
// point do not add up.
void CToolSelect::MoveSelection(int modifiers, QPoint p) {
    QPoint d = p - m_press;
    // Applied here again because the key handlers call this without ConstrainMove, and because
    // snapping can bring back a small offset on the axis that Shift holds.
    if (modifiers & MOD_SHIFT) {
        if (std::abs(d.x()) < std::abs(d.y())) d.setX(0);
        else d.setY(0);
    }
    const SelectionList& sel = Sel().List();
    for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
        CWObj* e = *it;
        if (!e->IsEditing()) e->BeginEdit(3);
        CWObj* s = e->GetShadow();
        if (!s || !s->GetGraphic()) continue;
        const CGBase* g = e->GetGraphic();
        s->GetGraphic()->SetRect(g->m_x + d.x(), g->m_y + d.y(), g->m_x + g->m_width + d.x(),
                                 g->m_y + g->m_height + d.y(), 0);
    }
    Redraw();
}

// Drags the primary element's shadow to the point, then applies the resulting width and height
// factors to the shadows of the other selected elements. The elements themselves stay as they were
// until EndEdit.
void CToolSelect::ResizeSelection(int modifiers, QPoint p, int final) {
    CWObj* P = Primary();
    if (!m_button || !P || !P->GetShadow()) return;
    CWObj* S = P->GetShadow();
    CGTrack* pt = P->GetTracker();
    CGTrack* st = S->GetTracker();
    if (!pt || !st || !P->GetGraphic() || !S->GetGraphic()) return;
    // Runs at the first call of a drag only. The shadow's tracker takes over the active edges
    // before its own drag starts.
    if (!P->IsEditing()) {
        P->BeginEdit(2);
        pt->StartDrag();
        st->SetActiveHandle(pt->GetActiveEdges());
        st->StartDrag();
    }
    const RectRecord O = P->GetGraphic()->GetRect();
    // Starting again from the original rectangle keeps rounding errors from building up over many
    // mouse events.
    S->GetGraphic()->SetRect(O, final ? 1 : 0);
    st->TrackHandle(p.x(), p.y());
    if (modifiers & MOD_SHIFT) st->ResizeProportional(p.x(), p.y());
    else if (modifiers & MOD_CTRL) st->ResizeFromCenter(p.x(), p.y());
    const RectRecord N = S->GetGraphic()->GetRect();
    // An original without width or height, such as a level line, gives the factor 0 instead of a
    // division by zero.
    const float sx = O.Width() ? std::abs(float(N.Width()) / float(O.Width())) : 0.f;
    const float sy = O.Height() ? std::abs(float(N.Height()) / float(O.Height())) : 0.f;
    const int start = pt->GetActiveHandle();
    const int cur = st->GetActiveEdges();
    // The drag has crossed the opposite edge when the edge now held is not the one it began with.
    const bool flipX = ((cur & EDGE_LEFT) && (start & EDGE_RIGHT)) || ((cur & EDGE_RIGHT) && (start & EDGE_LEFT));
    const bool flipY = ((cur & EDGE_TOP) && (start & EDGE_BOTTOM)) || ((cur & EDGE_BOTTOM) && (start & EDGE_TOP));
    for (CWObj* E : Sel().List()) {
        if (E == P || !E->GetGraphic() || !E->GetShadow()) continue;
        if (!E->IsEditing()) E->BeginEdit(2);
        const RectRecord R = E->GetGraphic()->GetRect();
        const int w = int(float(R.Width()) * sx), h = int(float(R.Height()) * sy);
        RectRecord n;
        if (modifiers & MOD_CTRL) {
            const int cx = (R.left + R.right) >> 1, cy = (R.top + R.bottom) >> 1;
            // Subtracting the rounded half keeps odd sizes exact: a width of 5 runs from cx - 2 to
            // cx + 3.
            n = {cx - (w >> 1), cy - (h >> 1), cx + w - (w >> 1), cy + h - (h >> 1)};
        } else {
            n = {R.left, R.top, R.left + w, R.top + h};
            int dx = 0, dy = 0;
            // Moves the scaled rectangle so that the edge not dragged stays in place. For an
            // element from 100 to 200 scaled to 150, dragging the left edge gives 50 to 200. If
            // the drag began at the right edge and crossed over, it is mirrored to -50 to 100; the
            // opposite crossing gives 200 to 350.
            if (cur & EDGE_LEFT) dx = flipX ? -w : R.Width() - w;
            else if ((cur & EDGE_RIGHT) && flipX) dx = R.Width();
            if (cur & EDGE_TOP) dy = flipY ? -h : R.Height() - h;
            else if ((cur & EDGE_BOTTOM) && flipY) dy = R.Height();
            n = {n.left + dx, n.top + dy, n.right + dx, n.bottom + dy};
        }
        E->GetShadow()->GetGraphic()->SetRect(n, final ? 1 : 0);
    }
    Redraw();
}

// Ends the edit of each selected element that has one open, either dropping the shadow's state or
// taking it over. Elements not being edited are skipped, so calling it without a drag does no
// harm.
void CToolSelect::EndEdits(bool cancel) {
    const SelectionList& sel = Sel().List();
    for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
        CWObj* e = *it;
        if (!e->IsEditing()) continue;
        if (cancel) e->CancelEdit();
        else e->EndEdit();
        if (CGTrack* t = e->GetTracker()) t->UpdateHandles();
    }
}

// Finishes a Ctrl drag: each dragged element gets a copy at its shadow's place, and its own edit
// is cancelled so that it stays where it was. The copies replace the originals in the selection
// and form a single insert step.
void CToolSelect::CopyByDragging() {
    WithdrawStep();  // the copies are inserted, the originals stay where they were
    UndoStep step(View()->Doc().Undo(), UA_INSERT, &Sel().List());
    const CDDoc& doc = View()->Doc();
    const int side = doc.GetCurrentSide();
    const int layer = doc.GetDefaultLayer(side);
    const ViewElementDefaults& def = GetViewElementDefaults();
    const PropMask keep(0xFFFFFFFFFFF8FC80ull, 0x3Full);
    for (std::vector<CWObj*>* list : View()->DrawnLists()) {
        if (!list) continue;
        // The copies are appended to the list being walked. The count taken beforehand keeps them
        // out of the loop, and indexes stay valid where push_back would invalidate iterators.
        const std::size_t n = list->size();
        for (std::size_t i = 0; i < n; ++i) {
            CWObj* e = (*list)[i];
            if (!Sel().Contains(e) || !e->IsEditing() || !e->GetShadow()) continue;
            const RectRecord r = e->GetShadow()->GetGraphic()->GetRect();
            CWObj* copy = CreateElement(uint8_t(side), uint8_t(layer), 0, e->GetType(), r, def.pen, def.fill,
                                        def.text, LaserRecord{});
            if (!copy) continue;
            copy->CopyPropsByMask(e->GetShadow(), PropMask::All());
            // The second pass brings the properties named in the mask back from the original; the
            // rest stay as the shadow had them.
            copy->CopyPropsByMask(e, keep);
            if (CGTrack* t = copy->GetTracker()) t->UpdateHandles();
            e->CancelEdit();
            list->push_back(copy);
            Sel().Deselect(e);
            Sel().Select(copy, 1);
            step.Add(copy);
        }
    }
    step.Keep();
}

void CToolSelect::OnLButtonUp(int flags, QPoint p) {
    // The button is already cleared when Escape ended the drag or when a locked element's handle
    // was pressed; nothing is left to finish then.
    if (!m_button) {
        CToolBase::OnLButtonUp(flags, p);
        return;
    }
    AdjustForScroll(p);
    CDesignView* v = View();
    switch (m_mode) {
    case 0: {
        const QPoint w = ToWindow(p);
        const QRect band = QRect(m_press, w).normalized();
        const QRect bandInclusive(band.left(), band.top(), band.width(), band.height());
        const int mask = v ? v->GetVisibleMask(v->m_currentSide) : 15;
        auto take = [&](std::vector<CWObj*>* list) {
            if (!list) return;
            for (CWObj* e : *list) {
                if (e->IsDeleted() || !e->GetGraphic()) continue;
                const RectRecord r = e->GetGraphic()->GetRect();
                const QPoint a = ToWindow({r.left, r.top}), b = ToWindow({r.right, r.bottom});
                // An element is taken only if its whole rectangle lies inside the band; touching
                // it is not enough. The comparison is made in window coordinates, like the band
                // itself.
                if (a.x() >= band.left() && a.y() >= band.top() && b.x() <= band.left() + band.width() &&
                    b.y() <= band.top() + band.height())
                    Sel().Select(e, 1);
            }
        };
        (void)bandInclusive;
        take(v->DrawnList(0));
        if (mask & 4) take(v->DrawnList(1));
        if (mask & 8) take(v->DrawnList(2));
        Sel().Refresh();
        break;
    }
    case 1:
        SnapPoint(p);
        ResizeSelection(m_modifiers, p, 1);
        {
            const SelectionList& sel = Sel().List();
            for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
                CWObj* e = *it;
                if (!e->IsEditing()) continue;
                e->EndEdit();
                if (CGTrack* t = e->GetTracker()) t->UpdateHandles();
                // A resized picture has its zoom applied again after EndEdit, when the element has
                // its new frame.
                if (auto* img = dynamic_cast<CGImg*>(e->GetGraphic()))
                    img->SetZoom(img->m_zoomMethod, img->m_scaleX, img->m_scaleY, 1);
            }
        }
        break;
    case 2:
        RadiusStep(p);
        if (CWObj* e = Primary()) {
            auto* rr = dynamic_cast<CGRRect*>(e->GetGraphic());
            CWObj* s = e->GetShadow();
            // RadiusStep changed the element directly, so the shadow has to be brought into line
            // with it.
            if (rr && s)
                if (auto* sr = dynamic_cast<CGRRect*>(s->GetGraphic())) sr->SetRadius(rr->GetRadius());
            if (CGTrack* t = e->GetTracker()) t->UpdateHandles();
        }
        break;
    case 5:
        if (CWObj* e = Primary())
            if (auto* img = dynamic_cast<CGImg*>(e->GetGraphic())) img->RotateOffset(p.x() - m_last.x(), p.y() - m_last.y());
        break;
    case 3:
    case 4: {
        // The last modifiers seen before the release decide between copy and move. They are still
        // valid here because the base handler, which clears them, runs last.
        m_mode = (m_modifiers & MOD_CTRL) ? 4 : 3;
        if (m_moved) ConstrainMove(m_modifiers, p);
        if (IsLocked(Primary())) {
            // Nothing moved: the step the drag opened is withdrawn.
            if (m_moved) WithdrawStep();
            m_mode = 3;
            m_moved = 0;
        } else if (m_moved) {
            MoveSelection(m_modifiers, p);
        }
        // A press with Shift or Ctrl that moved nothing is a selection click: the edit is dropped,
        // and with Ctrl the element can leave the selection.
        if (!m_moved && (m_modifiers & (MOD_SHIFT | MOD_CTRL))) {
            if (CWObj* e = Primary()) {
                e->CancelEdit();
                CWObj* s = e->GetShadow();
                if ((m_modifiers & MOD_CTRL) && s && s->GetTracker() && s->GetTracker()->GetHandleMask())
                    Sel().Deselect(e);
            }
        }
        if (m_moved) {
            if (m_mode == 3) EndEdits(false);
            else CopyByDragging();
        }
        break;
    }
    }
    // Closes the step opened by the drag. It does nothing if none was opened or if it was
    // withdrawn, as after a drag copy.
    KeepStep();
    if (m_mode != 0 && m_moved) {
        Modified();
        // The pane reads the dragged elements back.
        Frame().RefreshPropertiesPane();
    }
    m_mode = 0;
    Redraw();
    m_last = m_press;
    m_moved = 0;
    CToolBase::OnLButtonUp(flags, p);
}

void CToolSelect::OnLButtonDblClk(int, QPoint) {
    if (Primary() && View()) View()->OnCommand(ID_OBJECT_PROPERTIES);
}

// Selects what the context menu will act on. Pressing inside the selection keeps the group,
// pressing another element selects that one alone, and pressing empty space clears the selection.
void CToolSelect::OnRButtonDown(int flags, QPoint p) {
    CToolBase::OnRButtonDown(flags, p);
    AdjustForScroll(p);
    int code = 0;
    CWObj* hit = FindElementAt(p, &code);
    if (hit) {
        if (m_modifiers & (MOD_SHIFT | MOD_CTRL)) {
            if (hit->GetShadow() && hit->GetShadow()->GetTracker() && hit->GetTracker())
                hit->GetShadow()->GetTracker()->SetHandles(hit->GetTracker()->GetHandleMask(), 0);
        } else if (!Sel().Contains(hit)) {
            Sel().Clear();
        }
        MakePrimary(hit);
    } else {
        Sel().Clear();
    }
    Redraw();
    m_flags = 0;
    if (CDesignView* v = View()) v->TrimContextMenu(p);
}

void CToolSelect::OnKeyDown(int key, int repeat, int flags) {
    CToolBase::OnKeyDown(key, repeat, flags);
    CDesignView* v = View();
    // Applies the changed modifier at the last pointer position at once, without waiting for the
    // mouse to move. OnKeyUp does the same when the key is released.
    if ((key == VK_SHIFT || key == VK_CONTROL) && m_button) {
        if (m_mode == 1) ResizeSelection(m_modifiers, m_last, 0);
        if (m_mode == 3) MoveSelection(m_modifiers, m_last);
        return;
    }
    if (key == VK_ESCAPE) {
        if (v && v->GetFrameValue(v->m_currentSide)) v->SetBackgroundEdit(v->m_currentSide, 0);
        if (m_button) {
            // With the button cleared, the release that still follows finds nothing to do.
            m_button = 0;
            if (m_mode == 2 || m_moved) WithdrawStep();
            if (m_mode == 5)
                if (CWObj* e = Primary())
                    if (auto* img = dynamic_cast<CGImg*>(e->GetGraphic())) {
                        img->m_arrange = uint16_t(m_panArrange);
                        img->m_findPortrait = m_panPortrait;
                        img->m_offsetX = m_panX;
                        img->m_offsetY = m_panY;
                        img->RebuildImage();
                    }
            m_mode = 0;
            m_moved = 0;
            // Moves and resizes live in the shadows, so cancelling the edits is enough to undo
            // them on screen.
            EndEdits(true);
            Redraw();
        }
        return;
    }
    // The four arrow keys have consecutive codes from VK_LEFT to VK_DOWN. They are ignored during
    // a mouse drag.
    if (key < VK_LEFT || key > VK_DOWN || m_button) return;
    // Paired with the call at the end of the method; an early return in between would leave batch
    // mode on.
    if (v) v->SetBatchRedraw(1);
    // Only the first key-down of a run opens a step, so holding an arrow key does not fill the
    // undo list.
    if (m_repeat == 1) OpenStep(UA_MOVE, SelectionVector());
    const Qt::KeyboardModifiers km = QGuiApplication::queryKeyboardModifiers();
    const bool alt = (km & Qt::AltModifier) || g_alt;
    if (!alt) {
        // Shift moves by 1, Ctrl by 16 and a plain arrow by 8; with both held Shift wins. The
        // keyboard is asked directly here instead of using m_modifiers.
        const int step = (km & Qt::ShiftModifier) ? 1 : (km & Qt::ControlModifier) ? 16 : 8;
        const int dx = key == VK_LEFT ? -step : key == VK_RIGHT ? step : 0;
        const int dy = key == VK_UP ? -step : key == VK_DOWN ? step : 0;
        for (CWObj* e : Sel().List()) {
            if (!e->GetGraphic()) continue;
            bool background = false;
            for (int s = 0; s < 4; ++s) background |= SideBackgroundPicture(s) == e;
            // The background picture of any side stays in place even when it is part of the
            // selection.
            if (background) continue;
            CGBase* g = e->GetGraphic();
            g->SetRect(g->m_x + dx, g->m_y + dy, g->m_x + g->m_width + dx, g->m_y + g->m_height + dy, 1);
            if (CGTrack* t = e->GetTracker()) t->UpdateHandles();
        }
        Redraw();
        Modified();
        KeepStep();
    } else if (m_repeat == 1) {
        // Nothing moves with Alt: the step opened for the run is withdrawn.
        WithdrawStep();
    }
    if (v) v->SetBatchRedraw(0);
}

void CToolSelect::OnKeyUp(int key, int repeat, int flags) {
    CToolBase::OnKeyUp(key, repeat, flags);
    if ((key == VK_SHIFT || key == VK_CONTROL) && m_button) {
        if (m_mode == 1) ResizeSelection(m_modifiers, m_last, 0);
        if (m_mode == 3) MoveSelection(m_modifiers, m_last);
    }
}

// ---- drawing tool ----

void CToolDraw::OnLButtonDown(int flags, QPoint p) {
    m_right = false;
    CToolBase::OnLButtonDown(flags, p);
    AdjustForScroll(p);
    SnapPoint(p);
    if (!m_button) return;
    // Both barcode tools create element type 6. m_type itself stays unchanged, as TakeRibbonText
    // needs it to choose the kind.
    int type = m_type == 7 ? 6 : m_type;
    CDesignView* v = View();
    const CDDoc& doc = v->Doc();
    const int side = doc.GetCurrentSide();
    int layer = v->GetDrawingLayer(side);
    if (!doc.GetLayerEnabled(side, layer)) layer = doc.GetDefaultLayer(side);
    const bool content = type == ET_IMAGE || type == ET_TEXT || type == ET_BARCODE;
    // Texts and barcodes print on the grey panel, or on colour where the
    // side has no grey panel (and the other way round).
    if (type == ET_TEXT || type == ET_BARCODE) layer = 2;
    // The else keeps the layer from being swapped back: if neither layer is enabled, 1 becomes 2
    // and 2 becomes 1, once.
    if (layer == 1 && !doc.GetLayerEnabled(side, 1)) layer = 2;
    else if (layer == 2 && !doc.GetLayerEnabled(side, 2)) layer = 1;
    ViewElementDefaults def = GetViewElementDefaults();
    // Starts at one unit square; OnLButtonUp recognises a click without a drag by this size.
    const RectRecord r{p.x(), p.y(), p.x() + 1, p.y() + 1};
    CWObj* e = CreateElement(uint8_t(side), uint8_t(layer), 0, type, r, def.pen, def.fill, def.text, LaserRecord{});
    if (!e) {
        m_button = 0;
        return;
    }
    e->BeginEdit(m_kind);
    if (CGTrack* t = e->GetTracker()) t->SetActiveHandle(EdgeBitsFromHandle(7));
    if (e->GetShadow() && e->GetShadow()->GetTracker())
        e->GetShadow()->GetTracker()->SetActiveHandle(EdgeBitsFromHandle(7));
    // Pictures, texts and barcodes have neither background nor line of
    // their own; the edit shadow's text and sizing options start cleared.
    if (content) {
        e->GetGraphic()->m_filled = 0;
        e->GetGraphic()->m_penStyle = 255;
        if (CWObj* sh = e->GetShadow()) {
            if (auto* t = dynamic_cast<CGTxt*>(sh->GetGraphic())) t->m_textOption = 0;
            if (auto* b = dynamic_cast<CGBar*>(sh->GetGraphic())) b->m_options = 0;
        }
        TakeRibbonText(e, m_type);
    }
    OpenStep(UA_INSERT, {e});
    if (std::vector<CWObj*>* main = v->DrawnList(0)) main->push_back(e);
    Sel().Clear();
    Sel().Select(e, 1);
    // Only a reference for the following events; the element already stands in the main list.
    m_element = e;
    m_press = m_last = p;
    m_moved = 0;
    Redraw();
    Modified();
}

namespace {
// Works the other way round from the selection tool: the shadow keeps the starting rectangle while
// the element itself follows the pointer. Each call starts from the shadow again, so the result
// depends only on the current point.
void DragNew(CWObj* e, QPoint p, int modifiers) {
    if (!e || !e->GetShadow() || !e->GetTracker()) return;
    e->GetGraphic()->SetRect(e->GetShadow()->GetGraphic()->GetRect(), 0);
    CGTrack* t = e->GetTracker();
    t->SetActiveHandle(EdgeBitsFromHandle(7));
    t->TrackHandle(p.x(), p.y());
    if (modifiers & MOD_SHIFT) t->ResizeConstrained(p.x(), p.y());
    else if (modifiers & MOD_CTRL) t->ResizeFromCenter(p.x(), p.y());
}
}  // namespace

void CToolDraw::OnMouseMove(int flags, QPoint p) {
    // Shift and Ctrl do not shape an element drawn with the right button, so they are removed
    // before the base handler reads them.
    if (m_right) flags &= ~(MK_SHIFT | MK_CONTROL);
    CToolBase::OnMouseMove(flags, p);
    if ((flags & (MK_LBUTTON | MK_RBUTTON)) && m_button && m_element) {
        AdjustForScroll(p);
        SnapPoint(p);
        DragNew(m_element, p, m_modifiers);
        Redraw();
        if (p != m_last) m_moved = 1;
        m_last = p;
    }
    if (CDesignView* v = View()) v->SetToolCursor(1, 0, 0);
}

// Finishes the new element, lets the user choose its content where it needs some, and returns to
// the selection tool. That return also happens if nothing was drawn, so choosing a tool serves for
// one element.
void CToolDraw::OnLButtonUp(int flags, QPoint p) {
    AdjustForScroll(p);
    SnapPoint(p);
    CWObj* e = m_element;
    if (m_button && e) {
        DragNew(e, p, m_modifiers);
        // The element already has the dragged rectangle; ending the edit this way keeps the
        // shadow's starting one from replacing it.
        e->CancelEdit();
        CGBase* g = e->GetGraphic();
        // Both sides must be tiny to count as a click. A level line dragged to 100 by 0 keeps its
        // size.
        if (g->m_width <= 1 && g->m_height <= 1) {
            QSize s = DefaultSize(e->GetType());
            if (auto* t = dynamic_cast<CGTxt*>(g)) s.setHeight(std::max(1, ClickedTextHeight(t)));
            g->SetRect(g->m_x, g->m_y, g->m_x + s.width(), g->m_y + s.height(), 1);
            if (CGTrack* t = e->GetTracker()) t->UpdateHandles();
        }
        Redraw();
        CDesignView* v = View();
        if (v && (e->GetType() == ET_IMAGE || e->GetType() == ET_TEXT || e->GetType() == ET_BARCODE)) {
            // The picture or content chosen joins the insert step.
            UndoJoin join(View()->Doc().Undo());
            v->OnCommand(e->GetType() == ET_IMAGE ? ID_REPLACE_PICTURE : ID_EDIT_ELEMENT_DATA);
        }
        // Comes after the content command, so that the step is still open while the chosen content
        // joins it.
        KeepStep();
    }
    CToolBase::OnLButtonUp(flags, p);
    Redraw();
    m_last = p;
    m_moved = 0;
    m_element = nullptr;
    View()->SetCurrentTool(&View()->SelectTool());
    // The frame's tool buttons show that the drawing tool is done.
    Frame().UpdateToolButtons();
}

// Runs as a left press, without Shift and Ctrl. The flag is set afterwards because OnLButtonDown
// clears it.
void CToolDraw::OnRButtonDown(int flags, QPoint p) {
    OnLButtonDown(MK_LBUTTON | (flags & MK_RBUTTON), p);
    m_right = true;
}

void CToolDraw::OnRButtonUp(int flags, QPoint p) {
    // Read before OnLButtonUp, which clears both values. The context menu opens only when an
    // element was being drawn.
    const bool drawing = m_button && m_element;
    OnLButtonUp(MK_LBUTTON | (flags & MK_RBUTTON), p);
    m_right = false;
    if (!drawing) return;
    // OnLButtonUp adjusted its own copy of the point, so this one still needs it.
    AdjustForScroll(p);
    if (CDesignView* v = View()) v->TrimContextMenu(p);
}

void CToolDraw::OnKeyDown(int key, int repeat, int flags) {
    CToolBase::OnKeyDown(key, repeat, flags);
    if ((key == VK_SHIFT || key == VK_CONTROL) && m_button && m_element) {
        // m_last is already adjusted for scrolling and snapped, so it is used as it is.
        DragNew(m_element, m_last, m_modifiers);
        Redraw();
        return;
    }
    if (key != VK_ESCAPE) return;
    // Escape during a drawing removes the element from the selection, the list and the undo step
    // before deleting it, so that none of them keeps a dangling pointer. The drawing tool stays
    // current until the button is released; without a drawing Escape switches to the selection
    // tool at once.
    if (m_button && m_element) {
        Sel().Clear();
        if (std::vector<CWObj*>* main = View()->DrawnList(0)) RemoveFromList(*main, m_element);
        WithdrawStep();
        delete m_element;
        m_element = nullptr;
        m_button = 0;
        Redraw();
    } else {
        View()->SetCurrentTool(&View()->SelectTool());
        Frame().UpdateToolButtons();
    }
}
