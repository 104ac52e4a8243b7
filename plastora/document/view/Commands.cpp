// The design view's editing commands: selection, clipboard, arrangement,
// text style, colours, fill and line, and the data-field commands. Each is
// a handler and an enable rule; an edit opens its undo step before its
// first change and withdraws it when it changed nothing.
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <optional>

#include "database/CBreloDB.h"
#include "document/CDDoc.h"
#include "document/CardMetrics.h"
#include "document/DesignClip.h"
#include "document/view/DesignView.h"
#include "document/view/Tools.h"
#include "document/view/Undo.h"
#include "document/view/ViewEdit.h"
#include "model/BarcodeTable.h"
#include "model/CGBar.h"
#include "model/CGFld.h"
#include "model/CGImg.h"
#include "model/CGTrack.h"
#include "platform/MessageBox.h"
#include "model/CGTxt.h"
#include "model/DocServices.h"
#include "model/ElementLists.h"
#include "model/ElementRotation.h"
#include "model/SelList.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"

using namespace viewedit;

namespace {

// Returns a copy, so a loop that edits elements walks a fixed sequence even if the edit changes
// the selection list itself.
std::vector<CWObj*> Selected(const Selection& selection) { return {selection.List().begin(), selection.List().end()}; }

// The panel list an element lives in on a side.
std::vector<CWObj*>& PanelListOf(int side, const CWObj* e) {
    // An element without a graphic has no layer of its own and is looked up on layer 1.
    const int layer = e->GetGraphic() ? e->GetGraphic()->GetLayer() : 1;
    return ElementLists.ListFor(side, layer);
}

// Deleted elements stay in the panel lists, so the top is the last one that is not deleted. In the
// list A, B, C with C deleted, B is the top. A list with no live element has no top.
bool IsTop(const std::vector<CWObj*>& list, const CWObj* e) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (!(*it)->IsDeleted()) return *it == e;
    return false;
}
// The counterpart of IsTop: the first element from the front that is not deleted is the bottom.
bool IsBottom(const std::vector<CWObj*>& list, const CWObj* e) {
    for (CWObj* o : list)
        if (!o->IsDeleted()) return o == e;
    return false;
}

}  // namespace

// The common end of a command that edited the design. Callers commit their undo step first, then
// mark the document modified and repaint here.
void CDesignView::FinishCommand() {
    if (CDDoc* doc = GetDocument()) doc->SetModifiedFlag(true);
    InvalidateDesign();
}

void CDesignView::OnSelectAll() {
    const int s = m_currentSide & 3;
    SideElementLists& lists = ElementLists.sides[s];
    Selection::Batch batch(Sel());  // one selection change for the whole command
    auto take = [this](std::vector<CWObj*>& list) {
        // Deleted elements are still in the lists and must not be selected, and one that is
        // already selected is not selected a second time.
        for (CWObj* e : list)
            if (!e->IsDeleted() && !Sel().Contains(e)) Sel().Select(e, 0);
    };
    // Background editing selects from the background list instead of the main one. The overlay and
    // fluorescent lists join in only if bits 4 and 8 of the side's visibility are set: a value of
    // 5 takes main and overlay, a value of 2 takes main alone.
    take(m_backgroundEdit[s] ? lists.background : lists.main);
    if (m_visible[s] & 4) take(lists.overlay);
    if (m_visible[s] & 8) take(lists.fluorescent);
    InvalidateDesign();
}

// The selection in the order the card draws it (the order of the side's
// panel lists, bottom first), whatever order it was selected in: a paste
// adds the copies in this order, so they stack as the originals do.
std::list<CWObj*> CDesignView::SelectionInDrawingOrder() const {
    const int s = m_currentSide & 3;
    SideElementLists& lists = ElementLists.sides[s];
    std::list<CWObj*> out;
    // The lists are walked from the lowest panel to the highest. The search in out keeps an
    // element from being entered twice.
    for (const std::vector<CWObj*>* list : {&lists.background, &lists.main, &lists.overlay, &lists.fluorescent})
        for (CWObj* e : *list)
            if (Sel().Contains(e) && std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
    // Selected elements that are in none of the current side's lists are added last, in selection
    // order, so the result still holds the whole selection.
    for (CWObj* e : Sel().List())
        if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
    return out;
}

// The copied flag tells OnPaste that positions are to be taken relative to the copied group's top
// left corner. Resetting the paste position starts the stepping of repeated pastes afresh.
void CDesignView::OnCopy() {
    CopySelectionToClipboard(SelectionInDrawingOrder(), Doc().Clip());
    Doc().Clip().ResetPastePosition();
    Doc().Clip().copied = 1;
}

// Turns the clipboard contents into elements of the current side, in one undo step. The pasted
// elements become the new selection, and the paste position moves on for the next paste.
void CDesignView::OnPaste() {
    Selection::Batch batch(Sel());
    CDDoc* doc = GetDocument();
    const int s = m_currentSide & 3;
    SetBatchRedraw(1);
    UndoStep step(Doc().Undo(), UA_INSERT, &Sel().List());
    const int n = PasteFromClipboard();
    ClipState& c = Doc().Clip();
    // The old selection is given up only when something was pasted; an empty or unusable clipboard
    // leaves it as it was.
    if (n > 0) Sel().Clear();
    for (CWObj* e = n > 0 ? GetFirstPasted() : nullptr; e; e = GetNextPasted()) {
        CGBase* g = e->GetGraphic();
        if (!g) continue;
        g->m_side = uint8_t(s);
        // The layer must be settled before the element is filed, because ListFor picks the panel
        // list by layer. A layer that is not enabled on this side is replaced by the side's
        // default layer.
        if (doc && !doc->GetLayerEnabled(s, g->GetLayer())) {
            const int layer = doc->GetDefaultLayer(s);
            if (auto* img = As<CGImg>(e)) img->SetLayer(layer, 1);
            else g->m_layer = uint8_t(layer);
        }
        if (auto* img = As<CGImg>(e)) img->ApplyAdjustments();
        ElementLists.ListFor(s, g->GetLayer()).push_back(e);
        int x = g->m_x, y = g->m_y;
        // Copied elements keep their arrangement, since the whole group is shifted by one offset.
        // With copyLeft 100, an element at x 130 pasted at a point with x 300 lands at 130 + 300 -
        // 100 = 330. Without the copied flag, a paste at a point puts the element's corner on the
        // point itself.
        if (c.copied) {
            x += (c.pasteAtPoint ? c.contextX : c.pasteX) - c.copyLeft;
            y += (c.pasteAtPoint ? c.contextY : c.pasteY) - c.copyTop;
        } else if (c.pasteAtPoint) {
            x = c.contextX;
            y = c.contextY;
        } else {
            x += c.pasteX;
            y += c.pasteY;
        }
        // SetRect takes edges, so the unchanged width and height are added to the new corner. The
        // handles are placed afterwards because they follow this frame.
        g->SetRect(x, y, x + g->m_width, y + g->m_height, 1);
        PlaceHandles(e);
        Sel().Select(e, 0);
        if (e->GetTracker()) e->GetTracker()->SetHandles(1, 0);
        step.Add(e);
    }
    ResetPasteList();
    step.Commit();  // nothing pasted: no empty step
    // The next ordinary paste lands 8 units further right and down, so repeated copies do not
    // cover one another. A paste at a point does not move this position.
    if (!c.pasteAtPoint) {
        c.pasteX += 8;
        c.pasteY += 8;
    }
    // The request for a point holds for one paste. It is cleared even when nothing was pasted, or
    // the next ordinary paste would go to the old point.
    c.pasteAtPoint = 0;
    Sel().Refresh();
    if (n > 0 && doc) doc->SetModifiedFlag(true);
    // Ends the batch redraw begun near the top. There is no return in between; a new early exit
    // would have to switch it off as well.
    SetBatchRedraw(0);
}

// Takes pen and fill from the first selected element as defaults for new ones. A text also passes
// on its font, colour and fit option, a linear or two-dimensional barcode its choice of being
// sized by its frame.
void CDesignView::OnSetAsDefault() {
    CWObj* e = Sel().First();
    if (!e || !e->GetGraphic()) return;
    const CGBase* g = e->GetGraphic();
    ViewElementDefaults& d = GetViewElementDefaults();
    d.pen = PenRecord{g->m_penStyle, g->m_penWidth, g->m_penColor};
    d.fill = FillRecord{g->m_filled, g->m_fillColor, uint32_t(g->m_fillTransparency & 0xFF)};
    if (auto* t = As<CGTxt>(e)) {
        d.text.size = t->m_size;
        d.text.style = t->m_style;
        d.text.color = t->m_textColor;
        // The face name is cut to 31 units and the target is cleared before the copy, so a short
        // name does not keep the tail of a longer one stored earlier.
        const std::u16string face = t->GetFace().left(31).toStdU16String();
        std::fill(std::begin(d.text.face), std::end(d.text.face), u'\0');
        std::copy(face.begin(), face.end(), d.text.face);
        SetTextOption(t->m_textOption);
    } else if (auto* b = As<CGBar>(e)) {
        SetBarcodeSizeByFrame((b->m_options & 2u) ? 1 : 0);
    }
}

// The first selected element is the reference the others are fitted to. An unknown id returns
// before an undo step is opened.
void CDesignView::OnAlignEdges(int id) {
    CWObj* ref = Sel().First();
    if (!ref || !ref->GetGraphic()) return;
    SelectionAlign how;
    switch (id) {
    case ID_ALIGN_LEFT: how = SelectionAlign::Left; break;
    case ID_ALIGN_RIGHT: how = SelectionAlign::Right; break;
    case ID_ALIGN_TOP: how = SelectionAlign::Top; break;
    case ID_ALIGN_BOTTOM: how = SelectionAlign::Bottom; break;
    case ID_SAME_WIDTH: how = SelectionAlign::SameWidth; break;
    case ID_SAME_HEIGHT: how = SelectionAlign::SameHeight; break;
    case ID_SAME_SIZE: how = SelectionAlign::SameSize; break;
    default: return;
    }
    // Making elements the same size needs a record of the size, plain alignment one of the
    // position. AlignToPrimary receives the step along with the list, and the elements it returns
    // have their handles updated before the commit.
    UndoStep step(Doc().Undo(), ChangesSize(how) ? UA_RESIZE : UA_MOVE, &Sel().List());
    for (CWObj* e : AlignToPrimary(Sel().List(), how, step)) FollowFrame(e);
    step.Commit();
    FinishCommand();
}

// Called after a frame was moved, resized or turned. The handles have to be placed anew, and an
// element with a shadow also has the shadow's geometry group processed.
void CDesignView::FollowFrame(CWObj* e) {
    PlaceHandles(e);
    if (CWObj* s = e->GetShadow()) s->RestoreGroupsFromShadow(PG_GEOMETRY);
}

// A nonzero argument centres across the card's width, 0 across its height. The card size is the
// one BindPrinter leaves in the shared metrics, so it already respects the orientation.
void CDesignView::OnCentreOnCard(int horizontal) {
    if (Sel().List().empty()) return;
    UndoStep step(Doc().Undo(), UA_MOVE, &Sel().List());
    const QSize card = g_CardMetrics.szPaper;
    for (CWObj* e : CentreOnCard(Sel().List(), horizontal != 0, card.width(), card.height(), step)) FollowFrame(e);
    step.Commit();
    FinishCommand();
}

// Needs at least two elements. The selection is sorted along the chosen axis before SpaceEvenly
// receives the list, so the spacing does not depend on the order of selection.
void CDesignView::OnSpaceEvenly(int horizontal) {
    if (Sel().List().size() < 2) return;
    SortSelectionByPosition(horizontal);
    UndoStep step(Doc().Undo(), UA_MOVE, &Sel().List());
    for (CWObj* e : SpaceEvenly(Sel().List(), horizontal != 0, step)) FollowFrame(e);
    step.Commit();
    FinishCommand();
}

// The enable rule for the stacking commands: one selected element already at the wanted end is
// enough to refuse. In a list A, B, C with A and C selected, neither direction is allowed; with A
// and B selected, only moving up is.
bool CDesignView::StackRule(bool top) const {
    if (Sel().List().empty() || IsBackgroundEditMode()) return false;
    const int s = m_currentSide & 3;
    for (CWObj* e : Sel().List()) {
        const auto& list = PanelListOf(s, e);
        if (top ? IsTop(list, e) : IsBottom(list, e)) return false;
    }
    return true;
}

void CDesignView::OnStackOrder(int id) {
    SideElementLists& sl = ElementLists.sides[m_currentSide & 3];
    // Three ids are tested by name and whatever remains counts as one step backward, so a new
    // stacking id would need its own test here.
    const StackMove how = id == ID_BRING_TO_FRONT  ? StackMove::ToFront
                          : id == ID_SEND_TO_BACK  ? StackMove::ToBack
                          : id == ID_BRING_FORWARD ? StackMove::Forward
                                                   : StackMove::Backward;
    // Nothing moves when a selected element already stands at that end.
    if (StackBlocked(sl, how) || Sel().List().empty()) return;
    // The step's item keeps the panel lists as they were.
    UndoStep step(Doc().Undo(), UA_ZORDER, &Sel().List());
    step.Add(Sel().List().front());
    StackMarked(sl, how);
    step.Commit();
    FinishCommand();
}

namespace {

// The snapshots a turn or a mirror takes of each element: its frame (the
// step's own type) and the picture or text properties the edit changes
// besides.
class TurnSnapshots final : public IElementChangeSink {
public:
    // The quarter flag is true for 90 and 270 degrees. Pictures then have their zoom method
    // recorded too, which a half turn leaves out.
    TurnSnapshots(UndoStep& step, bool quarter) : m_step(step), m_quarter(quarter) {}
    void Changing(CWObj* e) override {
        // Must run before the element is altered, because the step records its present state. The
        // call without a type uses the type the step was opened with; the further calls add
        // properties that this type does not cover.
        m_step.Add(e);
        if (As<CGImg>(e)) {
            for (int t : m_quarter
                             ? std::vector<int>{UA_PICROTATION, UA_PICOFFSET, UA_ZOOMMETHOD, UA_ARRANGE, UA_PICMIRROR}
                             : std::vector<int>{UA_PICROTATION, UA_ARRANGE, UA_PICMIRROR, UA_PICOFFSET})
                m_step.Add(e, t);
        } else if (As<CGTxt>(e)) {
            // The margins turn too; the rotate step alone would not bring
            // them back.
            m_step.Add(e, UA_SPACES);
        }
    }

private:
    // Held by reference, so the step has to outlive this object. OnTurn declares the step first,
    // and C++ destroys locals in reverse order.
    UndoStep& m_step;
    bool m_quarter;
};

class MirrorSnapshots final : public IElementChangeSink {
public:
    explicit MirrorSnapshots(UndoStep& step) : m_step(step) {}
    void Changing(CWObj* e) override {
        // For a picture the mirror is recorded as picture properties. Other elements get a resize
        // record in place of the step's own picture type.
        if (As<CGImg>(e)) {
            for (int t : {UA_PICMIRROR, UA_PICROTATION, UA_PICOFFSET}) m_step.Add(e, t);
        } else {
            m_step.Add(e, UA_RESIZE);
        }
    }

private:
    UndoStep& m_step;
};

}  // namespace

// The angle is 90, 180 or 270 as dispatched by OnEditCommand. The snapshot object passes the state
// of the elements to the step while TurnSelection works, and the commit follows once the handles
// are in place.
void CDesignView::OnTurn(int angle) {
    if (Sel().List().empty()) return;
    UndoStep step(Doc().Undo(), UA_ROTATE, &Sel().List());
    TurnSnapshots snapshots(step, angle != 180);
    for (CWObj* e : TurnSelection(Sel().List(), angle, snapshots)) FollowFrame(e);
    step.Commit();
    FinishCommand();
}

void CDesignView::OnMirror(int horizontal) {
    UndoStep step(Doc().Undo(), UA_PICMIRROR, &Sel().List());
    if (Sel().List().empty()) return;  // the step goes unused
    MirrorSnapshots snapshots(step);
    for (CWObj* e : MirrorSelection(Sel().List(), horizontal != 0, snapshots)) PlaceHandles(e);
    step.Commit();
    FinishCommand();
}

// ---- text, colour, fill and line ----

template <class Fn>
static bool ForEachOfKind(CDDoc& doc, int undoType, int kind, Fn fn) {
    // The common frame of the simple property commands: open a step, record and edit the matching
    // elements, commit. A negative kind accepts all types. The result of the commit goes to
    // FinishCommandIf, which decides by it whether the design counts as modified.
    UndoStep step(doc.Undo(), undoType, &doc.Selection().List());
    for (CWObj* e : Selected(doc.Selection())) {
        if (!e->GetGraphic() || (kind >= 0 && e->GetType() != kind)) continue;
        // The snapshot comes before fn; the other way round, undo would restore the value just
        // set.
        step.Add(e);
        fn(e);
    }
    return step.Commit();
}

// The design is marked modified only when a command changed an element.
void CDesignView::FinishCommandIf(bool changed) {
    if (changed) FinishCommand();
    else InvalidateDesign();
}

// The bit is flipped in each selected text separately. In a mixed selection a bold text becomes
// plain and a plain one bold. The cast needs no null test because the kind filter lets only texts
// through.
void CDesignView::OnTextStyle(int bit) {
    FinishCommandIf(
        ForEachOfKind(Doc(), UA_TEXTSTYLE, ET_TEXT, [bit](CWObj* e) { As<CGTxt>(e)->m_style ^= uint8_t(bit); }));
}

void CDesignView::OnTextAlign(int id) {
    // This choice repaints without opening an undo step or marking the design modified.
    if (id == ID_TEXT_ALIGN_UNCHANGED) {
        InvalidateDesign();
        return;
    }
    const bool any = ForEachOfKind(Doc(), UA_ALIGN, ET_TEXT, [id](CWObj* e) {
        // The low four bits hold the horizontal alignment and the high four the vertical one, and
        // a command replaces one half while keeping the other. From 0x21 (centre, bottom),
        // aligning right gives (0x21 & 0xF0) | 2 = 0x22, still at the bottom.
        uint8_t& a = As<CGTxt>(e)->m_align;
        switch (id) {
        case ID_TEXT_ALIGN_LEFT: a = uint8_t((a & 0xF0) | 0); break;
        case ID_TEXT_ALIGN_RIGHT: a = uint8_t((a & 0xF0) | 2); break;
        case ID_TEXT_ALIGN_CENTRE: a = uint8_t((a & 0xF0) | 1); break;
        case ID_TEXT_JUSTIFY: a = uint8_t((a & 0xF0) | 3); break;
        case ID_TEXT_ALIGN_TOP: a = uint8_t((a & 0x0F) | 0x00); break;
        case ID_TEXT_ALIGN_MIDDLE: a = uint8_t((a & 0x0F) | 0x10); break;
        case ID_TEXT_ALIGN_BOTTOM: a = uint8_t((a & 0x0F) | 0x20); break;
        // Sets both halves at once. The low half 4 matches none of the horizontal choices, and the
        // high half 0x30 is what the update rule looks for to check this item.
        case ID_TEXT_NO_ALIGN: a = 0x34; break;
        default: break;
        }
    });
    FinishCommandIf(any);
}

void CDesignView::OnTextColor(bool dialog) {
    IDesignViewFrame& f = Frame();
    // The plain command applies the frame's current font colour. The dialog starts from that
    // colour and stores its answer in the frame, so the next plain command repeats it; a cancelled
    // dialog returns with nothing changed.
    uint32_t colour = f.GetFontColor();
    if (dialog) {
        if (!PickColor(colour, &colour)) return;
        f.SetFontColor(colour);
    }
    FinishCommandIf(ForEachOfKind(Doc(), UA_TEXTCOLOR, -1, [colour](CWObj* e) {
        if (auto* t = As<CGTxt>(e)) t->m_textColor = colour;
    }));
}

void CDesignView::OnFill(int id) {
    if (Sel().List().empty()) return;
    IDesignViewFrame& f = Frame();
    uint32_t colour = f.GetBackColor();
    if (id == ID_FILL_COLOR_DIALOG) {
        // Finds the colour the dialog opens with: the common fill colour if all elements are
        // filled alike, otherwise 0. Comparing with the previous element is enough, because same
        // never returns to true; red, red, blue ends with 0.
        uint32_t initial = 0;
        bool first = true, same = true;
        for (CWObj* e : Sel().List()) {
            const CGBase* g = e->GetGraphic();
            if (!g) continue;
            if (!g->m_filled || (!first && g->m_fillColor != initial)) same = false;
            initial = g->m_fillColor;
            first = false;
        }
        if (!PickColor(same ? initial : 0, &colour)) return;
        f.SetBackColor(colour);
    }
    FinishCommandIf(ForEachOfKind(Doc(), UA_FILL, -1, [id, colour](CWObj* e) {
        CGBase* g = e->GetGraphic();
        // Removing the fill only clears the flag; the stored colour stays in the element.
        g->m_filled = id == ID_NO_FILL ? 0 : 1;
        if (id != ID_NO_FILL) g->m_fillColor = colour;
    }));
}

// One entry for all line commands. The gallery value counts for style and width only; the colour
// commands pass 0 and ignore it. Pen style 255 stands for no line.
void CDesignView::OnLine(int id, int galleryValue) {
    IDesignViewFrame& f = Frame();
    if (id == ID_NO_LINE) {
        FinishCommandIf(ForEachOfKind(Doc(), UA_LINESTYLE, -1, [](CWObj* e) { e->GetGraphic()->m_penStyle = 255; }));
        return;
    }
    if (id == ID_LINE_STYLE || id == ID_LINE_WIDTH) {
        if (Sel().List().empty()) return;
        FinishCommandIf(
            ForEachOfKind(Doc(), id == ID_LINE_STYLE ? UA_LINESTYLE : UA_LINEWIDTH, -1, [id, galleryValue](CWObj* e) {
                if (id == ID_LINE_STYLE) e->GetGraphic()->m_penStyle = uint16_t(galleryValue);
                else e->GetGraphic()->m_penWidth = uint16_t(galleryValue);
            }));
        return;
    }
    uint32_t colour = f.GetLineColor();
    if (id == ID_LINE_COLOR_DIALOG) {
        uint32_t initial = 0;
        bool first = true, same = true;
        for (CWObj* e : Sel().List()) {
            const CGBase* g = e->GetGraphic();
            if (!g) continue;
            // An element without a line has no visible colour to offer, so it makes the selection
            // count as mixed and the dialog opens with 0.
            if (g->m_penStyle == 255 || (!first && g->m_penColor != initial)) same = false;
            initial = g->m_penColor;
            first = false;
        }
        if (!PickColor(same ? initial : 0, &colour)) return;
        f.SetLineColor(colour);
    }
    UndoStep step(Doc().Undo(), UA_LINECOLOR, &Sel().List());
    for (CWObj* e : Selected(Sel())) {
        CGBase* g = e->GetGraphic();
        if (!g) continue;
        step.Add(e);
        // The style is recorded beside the colour because the colour command can change it below.
        // This second record is why the loop does not go through ForEachOfKind.
        step.Add(e, UA_LINESTYLE);
        g->m_penColor = colour;
        // An element without a line gets style 0 here, otherwise the new colour would not be seen.
        if (g->m_penStyle == 255) g->m_penStyle = 0;
    }
    FinishCommandIf(step.Commit());
}

// The combo serves two purposes and the first selected element decides. If it is a barcode, the
// text names a barcode type and only barcodes change; otherwise it is a font face and only texts
// change.
void CDesignView::SetSelectionFontFace() {
    IDesignViewFrame& f = Frame();
    const QString face = f.GetFontFaceText();
    if (face.isEmpty() || Sel().List().empty()) return;
    CWObj* primary = Sel().First();
    const bool barcodeMode = primary && primary->GetType() == ET_BARCODE;
    const int mask = Sel().TypeMask();
    std::optional<UndoStep> step;
    // Bit 0x20 of the type mask stands for texts and 0x40 for barcodes. A mixed selection opens
    // the step as a font change, but the records below name their own type, so a barcode is still
    // recorded by its symbology.
    if (mask & 0x20) step.emplace(Doc().Undo(), UA_FONTFACE, &Sel().List());
    else if (mask & 0x40) step.emplace(Doc().Undo(), UA_SYMBOLOGY, &Sel().List());
    const std::u16string name = face.toStdU16String();
    for (CWObj* e : Selected(Sel())) {
        if (auto* t = As<CGTxt>(e); t && !barcodeMode) {
            if (step) step->Add(e, UA_FONTFACE);
            t->SetFace(face.left(31));
        } else if (auto* b = As<CGBar>(e); b && barcodeMode) {
            if (step) step->Add(e, UA_SYMBOLOGY);
            const int kind = BarcodeKindByName(name.c_str());
            if (kind != 0 && kind != 1) continue;
            // A barcode changes only within its own kind, 0 for linear and 1 for two-dimensional.
            // Choosing a two-dimensional name leaves a selected linear barcode as it was.
            if (BarcodeKindByCode(b->m_code) == kind) b->m_code = BarcodeNameToCode(name.c_str());
        }
    }
    if (step) step->Commit();
    Sel().Refresh();
    FinishCommand();
}

void CDesignView::SetSelectionFontSize() {
    IDesignViewFrame& f = Frame();
    int size = f.GetFontSizeValue();
    // An empty or unusable combo value falls back to the size the selection reports. If that is
    // not positive either, no element is touched and the design is not marked modified.
    if (size < 1) size = Sel().FontSize();
    bool any = false;
    if (size > 0 && !Sel().List().empty()) {
        const int mask = Sel().TypeMask();
        std::optional<UndoStep> step;
        if (mask & 0x20) step.emplace(Doc().Undo(), UA_FONTSIZE, &Sel().List());
        else if (mask & 0x40) step.emplace(Doc().Undo(), UA_BARSIZE, &Sel().List());
        for (CWObj* e : Selected(Sel())) {
            // Texts and barcodes both take the size, each with its own undo type, so one choice
            // can cover a mixed selection.
            if (auto* t = As<CGTxt>(e)) {
                if (step) step->Add(e, UA_FONTSIZE);
                t->m_size = size;
                any = true;
            } else if (auto* b = As<CGBar>(e)) {
                if (step) step->Add(e, UA_BARSIZE);
                b->m_size = size;
                any = true;
            }
        }
        if (step) step->Commit();
    }
    Sel().Refresh();
    FinishCommandIf(any);
}

// The drawing tool's element type while it is the current tool, else -1
// (5 text, 6 linear barcode, 7 two-dimensional barcode).
static int CurrentToolKind(const CDesignView& view) {
    CToolBase* t = view.CurrentTool();
    // A kind is reported only while the drawing tool itself is current. The -1 for other tools is
    // below 5, which is how the font commands in OnEditCommand know they may act on the selection.
    if (!t || t != &view.DrawTool()) return -1;
    return view.DrawTool().GetType();
}

// Works out what the font combo shows and which list it offers. A drawing tool for texts or
// barcodes comes first, then the selected texts and barcodes, and without either the default face
// for new texts.
FontComboState CDesignView::FontFaceComboState(const QString& comboText, bool editing) const {
    FontComboState st;
    // 0x60 joins the text bit 0x20 and the barcode bit 0x40; other selected types do not affect
    // this combo.
    const int kinds = Sel().TypeMask() & 0x60;
    const int tool = CurrentToolKind(*this);
    const bool textTool = tool == 5, linearTool = tool == 6, twoDTool = tool == 7;
    const bool anyTool = textTool || linearTool || twoDTool;
    st.enabled = (kinds || anyTool) && !IsBackgroundEditMode();
    if (kinds || anyTool) {
        QString name;
        // With a drawing tool the combo's own text is kept and only checked below, because it
        // applies to the next element to be drawn.
        if (anyTool) name = comboText;
        else if (editing) {
            // While the user is typing, the state asks for no update, so the input is not
            // overwritten.
            st.show = false;
            return st;
        } else if (kinds == 0x20) {
            // Texts show their common face (the common text is their content).
            bool first = true;
            for (CWObj* e : Sel().List())
                if (auto* t = As<CGTxt>(e)) {
                    if (first) name = t->GetFace();
                    else if (name != t->GetFace()) name.clear();
                    first = false;
                }
        } else name = Sel().Text();
        st.modeSet = true;
        const int selKind = Sel().Symbology();
        // Mode 1 belongs to texts, 2 to linear and 3 to two-dimensional barcodes. A selection
        // mixing texts and barcodes matches none of them and keeps the mode the state was created
        // with.
        if (textTool || (!anyTool && kinds == 0x20)) st.galleryMode = 1;
        else if (linearTool || (!anyTool && kinds == 0x40 && selKind == 0)) st.galleryMode = 2;
        else if (twoDTool || (!anyTool && kinds == 0x40 && selKind == 1)) st.galleryMode = 3;
        const std::u16string n = name.toStdU16String();
        const int kind = BarcodeKindByName(n.c_str());
        // The question mark stands for a name that does not suit the tool, such as a barcode name
        // left in the combo when the text tool is chosen. The block below replaces it with a
        // usable start value for that tool.
        if ((textTool && kind >= 0) || (linearTool && kind != 0) || (twoDTool && kind != 1)) name = QStringLiteral("?");
        if (name == QStringLiteral("?")) {
            if (textTool) name = QStringLiteral("Tahoma");
            else if (linearTool) name = QString::fromUtf16(BarcodeNameByNumber(0));
            else if (twoDTool) name = QString::fromUtf16(BarcodeCodeToName(BarcodeCode::Pdf417));
        }
        st.text = name;
        st.show = true;
        return st;
    }
    const QString face = QString::fromUtf16(GetViewElementDefaults().text.face);
    // An update is requested only if the combo differs from the default face, ignoring case, so an
    // equal text is not written again.
    st.show = comboText.compare(face, Qt::CaseInsensitive) != 0;
    st.text = face;
    return st;
}

FontSizeState CDesignView::FontSizeComboState(int comboValue, bool editing) const {
    FontSizeState st;
    const int kinds = Sel().TypeMask() & 0x60;
    const int tool = CurrentToolKind(*this);
    const bool anyTool = tool == 5 || tool == 6 || tool == 7;
    // A linear barcode sized by its frame, or a text fitted to its box, has
    // no size to choose; the first one found decides.
    bool relevant = kinds && !IsBackgroundEditMode();
    for (CWObj* e : Sel().List()) {
        const auto* b = As<CGBar>(e);
        const auto* t = As<CGTxt>(e);
        // Bit 2 of the barcode options means sized by its frame, and 4 in the low half of the text
        // option means fitted to the box. One such element switches the size off for the whole
        // selection, unless a text or barcode tool is current.
        if ((b && BarcodeKindByCode(b->m_code) == 0 && (b->m_options & 2)) || (t && (t->m_textOption & 0x0F) == 4)) {
            relevant = false;
            break;
        }
    }
    st.enabled = relevant || anyTool;
    if (anyTool) return st;  // the combo keeps its own value for the next element
    if (kinds) {
        if (editing) return st;
        st.show = true;
        // A negative size from the selection is shown as 0.
        st.size = std::max(0, Sel().FontSize());
        return st;
    }
    const int size = GetViewElementDefaults().text.size;
    st.show = comboValue != size;
    st.size = size;
    return st;
}

void CDesignView::OnFontScale(int perInch) {
    CDocDevManager::SetHighDPI(perInch == 72);
    Frame().RefreshTabCaptions(2341);
    FinishCommand();
}

void CDesignView::OnToggleTextFit() {
    // Flips the fit bit and keeps the other bits of the shared option. The new value is saved to
    // the configuration and then written to the selected texts, so they agree with texts created
    // later.
    SetTextOption(GetTextOption() ^ 4);
    Frame().WriteConfig();
    for (CWObj* e : Sel().List())
        if (auto* t = As<CGTxt>(e)) t->m_textOption = GetTextOption();
    InvalidateDesign();
}

void CDesignView::OnToggleBarcodeSizeByFrame() {
    // The shared setting is switched once, before the loop, so all selected barcodes end in the
    // same state whatever they had before.
    SetBarcodeSizeByFrame(GetBarcodeSizeByFrame() ? 0 : 1);
    Frame().WriteConfig();
    for (CWObj* e : Sel().List())
        if (auto* b = As<CGBar>(e)) b->m_options = GetBarcodeSizeByFrame() ? 2u : 0u;
    InvalidateDesign();
}

// Edits the content of the first selected element in a dialog. The undo step is opened before the
// dialog, so it holds the old content; accepting commits it and cancelling withdraws it.
void CDesignView::OnEditElementData() {
    CWObj* e = Sel().First();
    if (!e || !e->GetGraphic()) return;
    auto* t = As<CGTxt>(e);
    auto* b = As<CGBar>(e);
    QString text, extra;
    const bool maxi = b && b->m_code == BarcodeCode::MaxiCode;
    std::optional<UndoStep> step;
    if (t) {
        step.emplace(Doc().Undo(), UA_TEXTCONTENT, &Sel().List());
        step->Add(e);
        text = t->GetText();
    } else if (b) {
        step.emplace(Doc().Undo(), UA_BARDATA, &Sel().List());
        step->Add(e);
        // A MaxiCode symbol has a postal code beside its data, so both are recorded and both are
        // offered in the dialog.
        if (maxi) step->Add(e, UA_ZIPCODE);
        text = QString::fromStdU16String(b->GetData());
        if (maxi) extra = QString::fromStdU16String(b->GetZipCode());
    }
    IDesignViewFrame& f = Frame();
    const int answer = f.InputValueDialog(text, extra, maxi);
    if (answer == brelo::IDOK) {
        if (t) t->SetText(text);
        if (b) {
            b->SetData(text.toStdU16String());
            if (maxi) b->SetZipCode(extra.left(99).toStdU16String());
        }
        const int field = e->GetGraphic()->GetFieldIndex();
        // An element bound to a field passes the new text on to that field as well; a negative
        // index means it is not bound.
        if ((t || b) && field >= 0) SetFieldValueAndRefresh(field, text);
        if (step) step->Commit();
    } else if (step) {
        // A joined edit belongs to the drawing's insert step, which stays.
        step->Withdraw();
    }
    // A joined edit follows the drawing of the element: the design changed.
    FinishCommandIf(answer == brelo::IDOK || (step && step->Joined()));
}

void CDesignView::OnBindField(int id) {
    if (g_BreloDB.m_open_state == 1) {
        ShowErrorMsgBox(LookupMsgText("M0098"));
        Frame().NewProjectDialog();
    }
    QString name;
    // The command id carries the field's position in the list: ID_BIND_FIELD_FIRST + 2 takes the
    // name of the third field. For an unbind id, or a position beyond the list, the name stays
    // empty.
    if (id >= ID_BIND_FIELD_FIRST) {
        int n = 0;
        for (const CGFld* fld : GetFieldList())
            if (n++ == id - ID_BIND_FIELD_FIRST) name = fld->GetName();
    }
    BindFieldToSelection(name);
}

void CDesignView::OnFieldCommand(int id) {
    if (g_BreloDB.m_open_state == 1) {
        ShowErrorMsgBox(LookupMsgText("M0098"));
        Frame().NewProjectDialog();
        return;
    }
    IDesignViewFrame& f = Frame();
    if (id == ID_ADD_FIELD) {
        f.AddFieldDialog();
    } else {
        // The same dialog serves two commands; the argument is 1 for reopening the field manager
        // and 0 for the ordinary call.
        f.ShowFieldDialog(id == ID_REOPEN_FIELD_MANAGER ? 1 : 0);
    }
}

// ---- dispatch ----

bool CDesignView::OnEditCommand(int id) {
    // True means that the id belongs to this view, not that something changed; a handler may well
    // return at once on an empty selection. Ids not found here or in the field ranges go on to
    // OnPictureCommand.
    switch (id) {
    case ID_EDIT_SELECT_ALL: OnSelectAll(); return true;
    case ID_EDIT_COPY: OnCopy(); return true;
    case ID_EDIT_CUT:
        // The copy has to come first, since the clipboard is filled from the selection that
        // OnDelete then removes.
        OnCopy();
        OnDelete();
        return true;
    case ID_EDIT_PASTE: OnPaste(); return true;
    case ID_PASTE_AT_POINT:
        // Set just before the call because OnPaste clears it again; the plain paste command leaves
        // it untouched.
        Doc().Clip().pasteAtPoint = 1;
        OnPaste();
        return true;
    case ID_OBJECT_PROPERTIES: OnObjectProperties(); return true;
    case ID_SET_AS_DEFAULT: OnSetAsDefault(); return true;
    case ID_ALIGN_LEFT:
    case ID_ALIGN_RIGHT:
    case ID_ALIGN_TOP:
    case ID_ALIGN_BOTTOM:
    case ID_SAME_WIDTH:
    case ID_SAME_HEIGHT:
    case ID_SAME_SIZE: OnAlignEdges(id); return true;
    case ID_CENTRE_HORIZONTALLY: OnCentreOnCard(1); return true;
    case ID_CENTRE_VERTICALLY: OnCentreOnCard(0); return true;
    case ID_SPACE_EVENLY_HORIZONTALLY: OnSpaceEvenly(1); return true;
    case ID_SPACE_EVENLY_VERTICALLY: OnSpaceEvenly(0); return true;
    case ID_SEND_BACKWARD:
    case ID_SEND_TO_BACK:
    case ID_BRING_FORWARD:
    case ID_BRING_TO_FRONT: OnStackOrder(id); return true;
    case ID_TURN_90: OnTurn(90); return true;
    case ID_TURN_270: OnTurn(270); return true;
    case ID_TURN_180: OnTurn(180); return true;
    case ID_MIRROR_LEFT_RIGHT: OnMirror(1); return true;
    case ID_MIRROR_TOP_BOTTOM: OnMirror(0); return true;
    case ID_TEXT_BOLD: OnTextStyle(1); return true;
    case ID_TEXT_ITALIC: OnTextStyle(2); return true;
    case ID_TEXT_UNDERLINE: OnTextStyle(4); return true;
    case ID_TEXT_COLOR: OnTextColor(false); return true;
    case ID_TEXT_COLOR_DIALOG: OnTextColor(true); return true;
    case ID_TEXT_ALIGN_LEFT:
    case ID_TEXT_ALIGN_RIGHT:
    case ID_TEXT_ALIGN_CENTRE:
    case ID_TEXT_ALIGN_TOP:
    case ID_TEXT_ALIGN_MIDDLE:
    case ID_TEXT_ALIGN_BOTTOM:
    case ID_TEXT_JUSTIFY:
    case ID_TEXT_ALIGN_UNCHANGED:
    case ID_TEXT_NO_ALIGN: OnTextAlign(id); return true;
    case ID_FONT_FACE:
        // While a text or barcode tool is current (5 to 7), the combo's choice is meant for the
        // next element and the selection is left alone. The id still counts as handled.
        if (CurrentToolKind(*this) < 5) SetSelectionFontFace();
        return true;
    case ID_FONT_SIZE:
        if (CurrentToolKind(*this) < 5) SetSelectionFontSize();
        return true;
    case ID_FONT_SCALE_96: OnFontScale(96); return true;
    case ID_FONT_SCALE_72: OnFontScale(72); return true;
    case ID_TEXT_FIT: OnToggleTextFit(); return true;
    case ID_BARCODE_SIZE_BY_FRAME: OnToggleBarcodeSizeByFrame(); return true;
    case ID_EDIT_ELEMENT_DATA: OnEditElementData(); return true;
    case ID_FILL_COLOR: case ID_NO_FILL: case ID_FILL_COLOR_DIALOG: OnFill(id); return true;
    case ID_FILL_GALLERY: OnFill(ID_FILL_COLOR); return true;
    case ID_LINE_COLOR: case ID_NO_LINE: case ID_LINE_COLOR_DIALOG: OnLine(id, 0); return true;
    case ID_LINE_GALLERY: OnLine(ID_LINE_COLOR, 0); return true;
    case ID_LINE_STYLE: case ID_LINE_WIDTH: {
        IDesignViewFrame& f = Frame();
        const int value = f.GetLineGalleryChoice(id);
        // A negative value means the gallery gave no choice, so no undo step is opened.
        if (value >= 0) OnLine(id, value);
        return true;
    }
    case ID_FIELD_MANAGER:
    case ID_ADD_FIELD:
    case ID_REOPEN_FIELD_MANAGER: OnFieldCommand(id); return true;
    default: break;
    }
    // Field commands are recognised by id range because the number of fields varies. Binding and
    // unbinding share one handler, which tells them apart by the id.
    if ((id >= ID_UNBIND_FIELD_FIRST && id <= ID_UNBIND_FIELD) ||
        (id >= ID_BIND_FIELD_FIRST && id <= ID_BIND_FIELD_LAST)) {
        OnBindField(id);
        return true;
    }
    return OnPictureCommand(id);
}

// The enable and check rules for the commands above. False means the id is not known here and
// enabled was not set; checked is cleared at the start, so a rule without a check mark need not
// mention it.
bool CDesignView::OnUpdateEditCommand(int id, bool& enabled, bool& checked) const {
    const SelectionList& sel = Sel().List();
    const bool bg = IsBackgroundEditMode();
    const int mask = Sel().TypeMask();
    CWObj* primary = sel.empty() ? nullptr : sel.front();
    checked = false;
    // True when the selection has at least one text and all its texts meet the condition; other
    // elements are ignored. One plain text among bold ones is enough to leave Bold unchecked.
    auto texts = [&](auto pred) {
        bool any = false;
        for (CWObj* e : sel)
            if (auto* t = As<CGTxt>(e)) {
                if (!pred(t)) return false;
                any = true;
            }
        return any;
    };
    switch (id) {
    case ID_EDIT_SELECT_ALL: enabled = true; return true;
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
    case ID_EDIT_DELETE: enabled = !sel.empty(); return true;
    case ID_EDIT_PASTE: enabled = CanPasteDesign() && !bg; return true;
    case ID_OBJECT_PROPERTIES: enabled = mask != 0; return true;
    case ID_SET_AS_DEFAULT: enabled = primary != nullptr; return true;
    case ID_ALIGN_LEFT:
    case ID_ALIGN_RIGHT:
    case ID_ALIGN_TOP:
    case ID_ALIGN_BOTTOM:
    case ID_SAME_WIDTH:
    case ID_SAME_HEIGHT:
    case ID_SAME_SIZE:
    case ID_SPACE_EVENLY_HORIZONTALLY:
    case ID_SPACE_EVENLY_VERTICALLY: enabled = sel.size() >= 2 && !bg; return true;
    case ID_CENTRE_HORIZONTALLY:
    case ID_CENTRE_VERTICALLY:
    case ID_ALIGN_MENU: enabled = !sel.empty() && !bg; return true;
    case ID_TURN_MENU:
    case ID_TURN_180:
    case ID_TURN_270:
    case ID_TURN_90: enabled = !sel.empty(); return true;
    case ID_BRING_FORWARD:
    case ID_BRING_TO_FRONT: enabled = StackRule(true); return true;
    case ID_SEND_BACKWARD:
    case ID_SEND_TO_BACK: enabled = StackRule(false); return true;
    case ID_MIRROR_LEFT_RIGHT:
    // Needs a type from the mask 0x18, which includes the picture bit 0x10 used by the picture
    // commands below. Other types may be selected along with it.
    case ID_MIRROR_TOP_BOTTOM: enabled = !sel.empty() && (mask & 0x18); return true;
    case ID_TEXT_BOLD:
    case ID_TEXT_ITALIC:
    case ID_TEXT_UNDERLINE: {
        const int bit = id == ID_TEXT_BOLD ? 1 : id == ID_TEXT_ITALIC ? 2 : 4;
        // The button is enabled by the first selected element alone, while its check mark looks at
        // all selected texts.
        enabled = primary && primary->GetType() == ET_TEXT && !bg;
        checked = texts([bit](CGTxt* t) { return (t->m_style & bit) != 0; });
        return true;
    }
    case ID_TEXT_COLOR:
    case ID_TEXT_COLOR_DIALOG: enabled = (mask & 0x20) && !bg; return true;
    case ID_TEXT_ALIGN_LEFT:
    case ID_TEXT_ALIGN_RIGHT:
    case ID_TEXT_ALIGN_CENTRE:
    case ID_TEXT_JUSTIFY:
    case ID_TEXT_ALIGN_TOP:
    case ID_TEXT_ALIGN_MIDDLE:
    case ID_TEXT_ALIGN_BOTTOM:
    case ID_TEXT_NO_ALIGN:
    case ID_TEXT_ALIGN_UNCHANGED: {
        enabled = (mask & 0x20) && !bg;
        // -1 means no text seen yet and -2 that the texts differ. No real alignment equals -2, so
        // a difference once found stays, and nothing is checked.
        int common = -1;
        for (CWObj* e : sel)
            if (auto* t = As<CGTxt>(e)) {
                if (common == -1) common = t->m_align;
                else if (common != t->m_align) common = -2;
            }
        if (common >= 0) {
            const int lo = common & 0x0F, hi = common & 0xF0;
            // The two halves are compared separately, so one horizontal and one vertical item can
            // be checked together: 0x12 checks right and middle.
            checked = (id == ID_TEXT_ALIGN_LEFT && lo == 0) || (id == ID_TEXT_ALIGN_RIGHT && lo == 2) ||
                      (id == ID_TEXT_ALIGN_CENTRE && lo == 1) || (id == ID_TEXT_JUSTIFY && lo == 3) ||
                      (id == ID_TEXT_ALIGN_TOP && hi == 0) || (id == ID_TEXT_ALIGN_MIDDLE && hi == 0x10) ||
                      (id == ID_TEXT_ALIGN_BOTTOM && hi == 0x20) || (id == ID_TEXT_NO_ALIGN && hi == 0x30);
        }
        return true;
    }
    case ID_FONT_SCALE_96:
    case ID_FONT_SCALE_72: enabled = sel.empty() || (primary && primary->GetType() == ET_TEXT); return true;
    case ID_TEXT_FIT:
        enabled = true;
        checked = (GetTextOption() & 4) != 0;
        return true;
    case ID_BARCODE_SIZE_BY_FRAME:
        enabled = true;
        checked = GetBarcodeSizeByFrame() != 0;
        return true;
    case ID_EDIT_ELEMENT_DATA: enabled = true; return true;
    case ID_FILL_COLOR:
    case ID_FILL_COLOR_DIALOG:
    case ID_LINE_COLOR:
    case ID_NO_LINE:
    case ID_LINE_COLOR_DIALOG:
    case ID_LINE_STYLE:
    case ID_LINE_WIDTH:
    case ID_FILL_GALLERY:
    case ID_LINE_GALLERY:
        enabled = !sel.empty() && !bg;
        if (id == ID_NO_LINE) {
            // The test for an empty selection is needed because all_of is true for an empty range,
            // which would check the item with nothing selected.
            checked = !sel.empty() && std::all_of(sel.begin(), sel.end(), [](CWObj* e) {
                return e->GetGraphic() && e->GetGraphic()->m_penStyle == 255;
            });
        }
        return true;
    case ID_NO_FILL:
        enabled = !sel.empty() && !bg;
        checked = std::any_of(sel.begin(), sel.end(), [](CWObj* e) { return e->GetGraphic() && !e->GetGraphic()->m_filled; });
        return true;
    case ID_FIELD_MANAGER: enabled = g_BreloDB.m_open_type == 2 && !bg; return true;
    case ID_PICTURE_STEPS: enabled = true; return true;
    default:
        // The picture commands are covered by one id range and need a picture in the selection. An
        // id added inside this range gets the same rule without a case of its own.
        if (id >= ID_CONTRAST_UP_10 && id <= ID_PICTURE_DOWN_LARGE) {
            enabled = (mask & 0x10) != 0;
            return true;
        }
        return false;
    }
}
