// CDesignView: the scrolling window of one card side, its zoom and panels,
// the mapping of window pixels to design units, the batched invalidation,
// the drawing of the card into its canvas and the handing of mouse and key
// events to the current tool.
#include "document/view/DesignView.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <functional>

#include "document/CDDoc.h"
#include "document/CardMetrics.h"
#include "document/DocDevManager.h"
#include "document/PrinterLookup.h"
#include "document/view/Tools.h"
#include "document/view/Undo.h"
#include "framework/ColorDialog.h"
#include "framework/DialogServices.h"
#include "model/CGImg.h"
#include "model/CGTrack.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"

namespace {
// The results are single bits that also serve as panel masks, and 0 means that the id is not a
// move command. OnCommand relies on that 0 to go on to its next group.
int LayerOfMoveCommand(int id) {
    switch (id) {
    case ID_MOVE_TO_GREY: return 2;
    case ID_MOVE_TO_COLOR: return 1;
    case ID_MOVE_TO_BLACK: return 4;
    case ID_MOVE_TO_OVERLAY: return 8;
    default: return 0;
    }
}
// Side 0 is a valid answer, so "not a side command" has to be -1 and callers test for >= 0.
int SideOfCommand(int id) {
    switch (id) {
    case ID_SHOW_SIDE_0: return 0;
    case ID_SHOW_SIDE_1: return 1;
    case ID_SHOW_SIDE_2: return 2;
    case ID_SHOW_SIDE_3: return 3;
    default: return -1;
    }
}
// A result of 0 means that the id names no fixed zoom, which lets callers test the value directly.
int FixedZoomOf(int id) {
    switch (id) {
    case ID_ZOOM_100: return 100;
    case ID_ZOOM_200: return 200;
    case ID_ZOOM_300: return 300;
    case ID_ZOOM_400: return 400;
    case ID_ZOOM_75: return 75;
    default: return 0;
    }
}
const QColor kSurround(128, 128, 128);

// Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255. PickColor packs its
// result in the same order.
QColor FromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// What the undo rules do to the view of the document.
class UndoSide final : public IUndoView {
public:
    explicit UndoSide(CDesignView& view) : view_(view) {}
    int CurrentSide() override { return view_.m_currentSide; }
    // Background editing is left only where it is active, because SetBackgroundEdit also clears
    // the selection and asks for a repaint.
    void LeaveBackgroundEdit(int side) override {
        if (view_.GetFrameValue(side)) view_.SetBackgroundEdit(side, 0);
    }
    void SetSideBackground(int side, int on) override { view_.SetSideBackground(side, on); }
    // Picks the main lists even when the side is marked as being in background edit, unlike the
    // view's own UseSideLists.
    void UseSideLists(int side) override { view_.DrawMainLists(side); }

private:
    CDesignView& view_;
};
}  // namespace

CDesignView::CDesignView(CDDoc& doc, IDesignViewFrame& frame, QWidget* parent)
    : QAbstractScrollArea(parent),
      m_doc(doc),
      m_frame(&frame),
      m_selectTool(std::make_unique<CToolSelect>(*this)),
      m_drawTool(std::make_unique<CToolDraw>(*this)) {
    // The view needs the keyboard focus for its tools, and StrongFocus gives it by click as well
    // as by Tab.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Without tracking, moves would arrive only while a button is held, and the tool could not
    // follow the pointer.
    viewport()->setMouseTracking(true);
    // Qt may skip erasing the viewport because paintEvent copies a complete image over it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    setFrameShape(QFrame::NoFrame);
    m_hwnd = brelo::RegisterWindow([this](brelo::HWND, brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
        return WindowMessage(msg, wParam, lParam);
    });
    m_undoView = std::make_unique<UndoSide>(*this);
    Doc().Undo().SetView(m_undoView.get());
    // The document asks through this callback whether the undo history still refers to an element.
    // It captures the view, so the destructor has to take it back.
    Doc().SetElementReferenceQuery([this](const CWObj* e) { return Doc().Undo().Names(e); });
}

Selection& CDesignView::Sel() const { return m_doc.Selection(); }

// The history and the selection are emptied while the undo rules still have their view; the
// callback and the view pointer, which both lead to this object, are withdrawn afterwards.
CDesignView::~CDesignView() {
    CloseFieldDialog();
    brelo::UnregisterWindow(m_hwnd);
    Doc().Undo().Clear();
    Sel().Clear();
    Doc().SetElementReferenceQuery(nullptr);
    if (CDView::GetActiveViewOfFrame() == this) CDView::SetActiveViewOfFrame(nullptr);
    Doc().Undo().SetView(nullptr);
}

QPoint CDesignView::ScrollPosition() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }

// Slot 0 is the list being edited: the background list during background edit, otherwise the main
// list. Slots 1 and 2 are overlay and fluorescent in both cases. The mask & 3 keeps the side
// within 0 to 3.
void CDesignView::UseSideLists(int side) {
    auto& s = ElementLists.sides[side & 3];
    m_lists = {m_backgroundEdit[side & 3] ? &s.background : &s.main, &s.overlay, &s.fluorescent};
}

void CDesignView::DrawMainLists(int side) {
    auto& s = ElementLists.sides[side & 3];
    m_lists = {&s.main, &s.overlay, &s.fluorescent};
}

// Makes a side current and limits its panels to the layers the document offers. A mask of 15 with
// layers 1 and 2 on offer leaves 3 visible. Without a document all four layers count as offered.
void CDesignView::ShowSide(int side, int mask, int layer, int redraw) {
    side &= 3;
    CDDoc* doc = GetDocument();
    int offered = 0;
    for (int code : {1, 2, 4, 8})
        if (!doc || doc->GetLayerEnabled(side, code)) offered |= code;
    // A side the document does not have is refused before any state changes, so the view stays on
    // its present side.
    if (doc && !doc->GetDocInt(side)) return;
    m_sideCopy = side;
    m_visible[side] = mask & offered;
    m_currentSide = side;
    // A drawing layer that is not offered falls back to 2.
    m_drawLayer[side] = (layer & offered) ? layer : 2;
    UseSideLists(side);
    // The selection belongs to the lists shown before, so it is dropped whenever a side is shown,
    // including after a mere panel toggle.
    Sel().Clear();
    if (redraw) InvalidateDesign();
}

// Swaps slot 0 of the current lists between background and main. The selection is cleared both
// ways, since its elements come from the list being left. Switching on also shows the background
// and returns to the select tool; switching off leaves the background visible.
void CDesignView::SetBackgroundEdit(int side, int on) {
    side &= 3;
    m_backgroundEdit[side] = on;
    auto& s = ElementLists.sides[side];
    if (on) {
        m_backgroundShown[side] = on;
        Sel().Clear();
        m_lists[0] = &s.background;
        m_currentTool = &SelectTool();
    } else {
        Sel().Clear();
        m_lists[0] = &s.main;
    }
    InvalidateDesign();
}

// Flips one panel bit: 7 with bit 4 becomes 3, and again 7 the next time. ShowSide then removes
// bits the document does not offer.
void CDesignView::ToggleVisiblePanel(int bit) {
    const int s = m_currentSide & 3;
    ShowSide(s, m_visible[s] ^ bit, m_drawLayer[s], 1);
}

// Changes the layer of the selected elements and moves them to the list that belongs to it. Layers
// 1 and 2 share the main list, 4 is kept in overlay and 8 in fluorescent.
void CDesignView::OnMoveToLayer(int target) {
    const int s = m_currentSide & 3;
    auto& lists = ElementLists.sides[s];
    UndoStep step(Doc().Undo(), UA_LAYER, &Sel().List());
    for (CWObj* e : Sel().List()) {
        if (!e->GetGraphic()) continue;
        step.Add(e);
        // The old layer decides which list holds the element, so it is read before the layer is
        // overwritten below.
        const int present = e->GetGraphic()->GetLayer();
        std::vector<CWObj*>* source = nullptr;
        std::vector<CWObj*>* dest = target == 4 ? &lists.overlay : target == 8 ? &lists.fluorescent : &lists.main;
        if (target == 1 || target == 2) source = present == 4 ? &lists.overlay : present == 8 ? &lists.fluorescent : nullptr;
        else if (target == 4) source = (present == 1 || present == 2) ? &lists.main : present == 8 ? &lists.fluorescent : nullptr;
        else if (target == 8) source = (present == 1 || present == 2) ? &lists.main : present == 4 ? &lists.overlay : nullptr;
        // A null source means that the list does not change, as when going from layer 1 to 2. An
        // element that is not found in the expected list gets its new layer but stays where it is.
        if (source) {
            auto it = std::find(source->begin(), source->end(), e);
            if (it != source->end()) {
                source->erase(it);
                dest->push_back(e);
            }
        }
        // The shadow is a graphic of its own and must follow, or it would stay on the old panel.
        if (CWObj* sh = e->GetShadow())
            if (sh->GetGraphic()) sh->GetGraphic()->m_layer = uint8_t(target);
        if (auto* img = dynamic_cast<CGImg*>(e->GetGraphic())) {
            // A picture goes through SetLayer and is rebuilt, while for other graphics setting the
            // layer value is enough.
            img->SetLayer(target, 1);
            img->RebuildImage();
        } else {
            e->GetGraphic()->m_layer = uint8_t(target);
        }
    }
    // Nothing selected: no step and no change.
    FinishCommandIf(step.Commit());
}

// An insertion sort by left or top edge. An element goes before the first one with an equal or
// larger key, so ties end up in reverse: keys 30, 10, 30 give 10, the later 30, the earlier 30.
void CDesignView::SortSelectionByPosition(int horizontal) {
    std::list<CWObj*> sorted;
    auto key = [horizontal](CWObj* e) {
        const RectRecord r = e->GetGraphic() ? e->GetGraphic()->GetRect() : RectRecord{};
        return horizontal ? r.left : r.top;
    };
    for (CWObj* e : Sel().List()) {
        auto it = std::find_if(sorted.begin(), sorted.end(), [&](CWObj* o) { return key(o) >= key(e); });
        sorted.insert(it, e);
    }
    Sel().Reorder(sorted);
}


// ---- zoom and scrolling ----

void CDesignView::SetZoom(int percent, int mode) {
    // The clamped value is used for the mode as well. Apart from -1, which keeps the zoom fitted
    // to the window, the passed mode is not stored: ZoomIn passes 0, and arriving at 200 still
    // marks the 200 command as checked.
    m_zoom = std::clamp(percent, kMinZoom, kMaxZoom);
    m_zoomMode = mode == -1 ? -1 : m_zoom;
    SetScrollSizesForCard(g_CardMetrics.szPaper);
    // The ribbon's zoom box shows the zoom in use, fitted or chosen.
    Frame().SetZoomText(m_zoom);
    InvalidateDesign();
}

// Takes the smaller of the two ratios so the whole card fits with 20 pixels to spare. A card of
// 1000 x 600 in a viewport of 820 x 620 gives 80 and 100, so 80 is used. A card without a size
// gets 100.
void CDesignView::ZoomToFit() {
    const QSize c = viewport()->size();
    const QSize card = g_CardMetrics.szPaper;
    int fit = 100;
    if (card.width() > 0 && card.height() > 0)
        fit = std::min((c.width() - 20) * 100 / card.width(), (c.height() - 20) * 100 / card.height());
    // A window smaller than the margin still gets a usable zoom.
    SetZoom(fit, -1);
}

void CDesignView::ZoomIn() {
    int z = m_zoom;
    // A fitted zoom is first rounded down to a ten, so the step lands on the next ten: 87 goes to
    // 80 and then 90. A chosen zoom just grows by ten, from 75 to 85.
    if (m_zoomMode == -1) z = z / 10 * 10;
    SetZoom(std::min(kMaxZoom, z + 10), 0);
}

void CDesignView::ZoomOut() {
    int z = m_zoom;
    // Rounding up first is the counterpart of ZoomIn: a fitted 87 becomes 90 and then 80, not 70.
    if (m_zoomMode == -1) z = (z + 9) / 10 * 10;
    SetZoom(std::max(kMinZoom, z - 10), 0);
}

// The scrolled area is the scaled card plus 20 pixels, but at least the viewport. A card 1000 wide
// at zoom 200 in a viewport of 800 gives a total of 2020 and a scroll range of 0 to 1220.
void CDesignView::SetScrollSizesForCard(QSize card) {
    QSize s = card;
    // Before the view is initialised the card counts at its unscaled size. The product is formed
    // in 64 bits so that it cannot overflow an int.
    if (m_initialised) s = QSize(int(int64_t(card.width()) * m_zoom / 100), int(int64_t(card.height()) * m_zoom / 100));
    const QSize c = viewport()->size();
    m_total = QSize(c.width() > s.width() + 20 ? c.width() : s.width() + 20,
                    c.height() > s.height() + 20 ? c.height() : s.height() + 20);
    m_page = m_line = QSize(m_total.width() / 10, m_total.height() / 10);
    horizontalScrollBar()->setRange(0, std::max(0, m_total.width() - c.width()));
    verticalScrollBar()->setRange(0, std::max(0, m_total.height() - c.height()));
    horizontalScrollBar()->setPageStep(m_page.width());
    verticalScrollBar()->setPageStep(m_page.height());
    horizontalScrollBar()->setSingleStep(m_line.width());
    verticalScrollBar()->setSingleStep(m_line.height());
}

namespace {
int ToDesign(int v, int zoom) {
    // Rounded like the device context's conversion.
    const int64_t n = int64_t(v) * 100;
    // Halves are rounded away from zero on both sides, so a point and its mirror image convert
    // alike: at zoom 200, 5 pixels give 3 units and -5 give -3.
    return int(n >= 0 ? (n + zoom / 2) / zoom : -((-n + zoom / 2) / zoom));
}
int ToDevice(int v, int zoom) {
    const int64_t n = int64_t(v) * zoom;
    return int(n >= 0 ? (n + 50) / 100 : -((-n + 50) / 100));
}
}  // namespace

// The result still contains the scroll position. At zoom 100 with the card centred at 10 and a
// scroll of 50, the card origin is -40 and pixel 30 gives 120; WindowToDesign subtracts the 50 and
// gets the true card position, 70.
QPoint CDesignView::ClientToDesign(QPoint p) const {
    const QPoint s = ScrollPosition();
    // The card origin holds minus the scroll position; adding the scroll
    // twice leaves it in for the tool to take out.
    const QPoint d = p + s - m_cardOrigin;
    return {ToDesign(d.x(), m_zoom), ToDesign(d.y(), m_zoom)};
}

QPoint CDesignView::ScrollInDesign() const {
    const QPoint s = ScrollPosition();
    return {ToDesign(s.x(), m_zoom), ToDesign(s.y(), m_zoom)};
}

QPoint CDesignView::WindowToDesign(QPoint client) const { return ClientToDesign(client) - ScrollInDesign(); }

// The way back from WindowToDesign, apart from rounding. The card origin already includes the
// scroll position, so it is not applied again.
QPoint CDesignView::DesignToWindow(QPoint d) const {
    return QPoint(ToDevice(d.x(), m_zoom), ToDevice(d.y(), m_zoom)) + m_cardOrigin;
}

// Every request repaints the whole viewport, and Qt merges requests that arrive before the next
// paint.
void CDesignView::Request() {
    ++m_repaintRequests;
    viewport()->update();
}

// A rectangle from -3000 to 3000 in both directions stands for the whole design.
void CDesignView::InvalidateDesign() { InvalidateDesign(QRect(QPoint(-3000, -3000), QPoint(3000, 3000))); }

// Joins the rectangle to the pending area. During a batch nothing is requested, and the repaint
// comes when SetBatchRedraw(0) ends it.
void CDesignView::InvalidateDesign(const QRect& rect) {
    if (m_dirtyEmpty) m_dirty = rect;
    else m_dirty = m_dirty.united(rect);
    m_dirtyEmpty = false;
    if (!m_batch) Request();
}

// Batches do not nest: the first call with 0 ends the batch, drops the collected area and requests
// one repaint, even if nothing was invalidated.
void CDesignView::SetBatchRedraw(int on) {
    m_batch = on;
    if (!on) {
        m_dirty = QRect();
        m_dirtyEmpty = true;
        Request();
    }
}

void CDesignView::RefreshRulers() { InvalidateDesign(); }

// A fitted zoom is worked out anew for the new window size. A chosen zoom stays and just the
// scroll ranges change.
void CDesignView::Refit() {
    if (!m_initialised) return;
    if (m_zoomMode == -1) ZoomToFit();
    else SetScrollSizesForCard(g_CardMetrics.szPaper);
}

// ---- commands ----

void CDesignView::OnCommand(int id) {
    // The groups are tried in turn: fixed zooms, sides, layer moves, the switch, and finally the
    // edit, side and print handlers. An id is handled by the first one that knows it.
    if (int z = FixedZoomOf(id)) {
        SetZoom(z, z);
        return;
    }
    const int side = SideOfCommand(id);
    if (side >= 0) {
        ShowSide(side, m_visible[side], m_drawLayer[side], 1);
        // Each page of the card has its own panels: the captions follow.
        Frame().UpdatePrinterCaptions();
        return;
    }
    if (int layer = LayerOfMoveCommand(id)) {
        OnMoveToLayer(layer);
        RefreshFieldDialog();
        return;
    }
    switch (id) {
    case ID_ZOOM_FIT: ZoomToFit(); return;
    case ID_ZOOM_CUSTOM: {
        // The zoom the user typed into the ribbon's zoom box.
        const int z = Frame().GetZoomValue();
        SetZoom(z, z);
        return;
    }
    case ID_ZOOM_IN: ZoomIn(); return;
    case ID_ZOOM_OUT: ZoomOut(); return;
    case ID_PANEL_COLOR: ToggleVisiblePanel(1); return;
    case ID_PANEL_GREY: ToggleVisiblePanel(2); return;
    case ID_PANEL_BLACK: ToggleVisiblePanel(4); return;
    case ID_PANEL_OVERLAY: ToggleVisiblePanel(8); return;
    case ID_SNAP_TO_GRID: m_snap = !m_snap; return;
    case ID_GRID:
        m_grid = !m_grid;
        InvalidateDesign();
        return;
    case ID_EDIT_BACKGROUND_PICTURE: OnEditBackgroundPicture(); return;
    case ID_FILE_PRINT_SETUP: DoPrintSetup(1); return;
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO:
        // An argument of 1 undoes and 0 redoes. The document is marked as modified only if a step
        // was really applied, while the field dialog is refreshed either way.
        if (Doc().Undo().UndoRedo(id == ID_EDIT_UNDO ? 1 : 0)) {
            if (CDDoc* doc = GetDocument()) doc->SetModifiedFlag(true);
            InvalidateDesign();
        }
        RefreshFieldDialog();
        return;
    case ID_EDIT_DELETE: OnDelete(); return;
    default:
        // The order matters: the print handler gets only what the edit and side handlers have
        // turned down.
        if (!OnEditCommand(id) && !OnSideCommand(id)) OnPrintCommand(id);
        return;
    }
}

// Returns whether the id has an update rule. With false the caller must not use the two output
// values; TrimContextMenu keeps an entry's state in that case, and IsViewCommand goes on to its
// own list.
bool CDesignView::OnUpdateCommand(int id, bool& enabled, bool& checked) const {
    CDDoc* doc = GetDocument();
    const int s = m_currentSide & 3;
    const int mode = m_zoomMode;
    if (int z = FixedZoomOf(id)) {
        enabled = true;
        checked = mode == z;
        return true;
    }
    if (id == ID_ZOOM_FIT || id == ID_ZOOM_CUSTOM) {
        enabled = true;
        // The custom entry is checked for a zoom that is neither fitted nor one of the five fixed
        // values, for example 90 after a zoom step.
        checked = id == ID_ZOOM_FIT
                      ? mode == -1
                      : (mode != 75 && mode != 100 && mode != 200 && mode != 300 && mode != 400 && mode != -1);
        return true;
    }
    const int side = SideOfCommand(id);
    if (side >= 0) {
        enabled = (!doc || doc->GetDocInt(side)) && !IsBackgroundEditMode();
        checked = side == s;
        return true;
    }
    if (int layer = LayerOfMoveCommand(id)) {
        enabled = !doc || doc->GetLayerEnabled(s, layer);
        // Layers 4 and 8 have lists of their own, and during background edit elements cannot be
        // moved to them.
        if (layer >= 4) enabled = enabled && !IsBackgroundEditMode();
        // The layers of the selection are joined bit by bit. Elements on 1 and 2 give 3, which
        // equals no single layer, so a mixed selection checks nothing, and neither does an empty
        // one.
        int all = 0;
        for (CWObj* e : Sel().List())
            if (e->GetGraphic()) all |= e->GetGraphic()->GetLayer();
        checked = all == layer;
        return true;
    }
    if (id >= ID_PANEL_COLOR && id <= ID_PANEL_OVERLAY) {
        // The bit comes from the distance to ID_PANEL_COLOR, so the panel ids must stay
        // consecutive in the order colour, grey, black, overlay to match the bits 1, 2, 4, 8 used
        // in OnCommand.
        const int bit = 1 << (id - ID_PANEL_COLOR);
        enabled = (!doc || doc->GetLayerEnabled(s, bit)) && !IsBackgroundEditMode();
        checked = (m_visible[s] & bit) != 0;
        return true;
    }
    if (id == ID_EDIT_UNDO || id == ID_EDIT_REDO) {
        // The idle update keeps the property pane in step with the design.
        Frame().IdleRefreshPropertiesPane();
        enabled = id == ID_EDIT_UNDO ? Doc().Undo().IsUndoEnabled() : Doc().Undo().IsRedoEnabled();
        checked = false;
        return true;
    }
    return OnUpdateEditCommand(id, enabled, checked) || OnUpdateSideCommand(id, enabled, checked) ||
           OnUpdatePrintCommand(id, enabled, checked);
}

// Asks the update rules first, so a command with a rule needs no entry in the list below. A new
// command without one must be added there to be recognised.
bool CDesignView::IsViewCommand(int id) const {
    bool enabled = false, checked = false;
    if (OnUpdateCommand(id, enabled, checked)) return true;
    // Commands without an enable rule of their own.
    static const int ids[] = {ID_EDIT_DELETE,
                              ID_PASTE_AT_POINT,
                              ID_REPLACE_PICTURE,
                              ID_PICTURE_STRETCH,
                              ID_PICTURE_FIT_WIDTH,
                              ID_PICTURE_FIT_HEIGHT,
                              ID_PICTURE_KEEP_SCALE,
                              ID_EDIT_ELEMENT_DATA,
                              ID_ADD_FIELD,
                              ID_REOPEN_FIELD_MANAGER,
                              ID_PICTURE_TURN_180,
                              ID_PICTURE_TURN_270,
                              ID_PICTURE_TURN_90,
                              ID_SAVE_PICTURE,
                              ID_FONT_FACE,
                              ID_FONT_SIZE,
                              ID_SIDE_BACK_COLOR,
                              ID_EDIT_BACKGROUND_PICTURE,
                              ID_SHOW_BACKGROUND,
                              ID_SIDE_PANES,
                              ID_ZOOM_IN,
                              ID_ZOOM_OUT};
    for (int i : ids)
        if (i == id) return true;
    return (id >= ID_UNBIND_FIELD_FIRST && id <= ID_UNBIND_FIELD) ||
           (id >= ID_BIND_FIELD_FIRST && id <= ID_BIND_FIELD_LAST);
}

// Deletes by marking: the elements stay in their side lists with the deleted flag set, which is
// why drawing and the field search test IsDeleted.
void CDesignView::OnDelete() {
    if (Sel().List().empty()) return;
    SetBatchRedraw(1);
    UndoStep step(Doc().Undo(), UA_DELETE, &Sel().List());
    // Every element leaves the selection through its own operation; the
    // listeners hear of the whole delete once.
    Selection::Batch batch(Sel());
    // This is a reference to the live list, not a copy. The loop ends because Deselect shortens
    // it, so each pass must take an element out or leave the loop.
    const SelectionList& sel = Sel().List();
    const int s = m_currentSide & 3;
    CWObj* background = SideBackgroundPicture(s);
    while (!sel.empty()) {
        CWObj* e = sel.back();
        if (e && e == background) {
            // The side's background picture: its own step, and the side
            // forgets it (the step keeps the element for undo).
            step.Withdraw();
            UndoStep background(Doc().Undo(), UA_BGDELETE, &sel);
            background.Add(e);
            background.Commit();
            // The picture is really taken out of its list here, after the step has recorded it.
            // Background edit then ends, and Retire hands the element to the undo history.
            ElementLists.sides[s].background.clear();
            m_backgroundShown[s] = 0;
            SetBackgroundEdit(s, 0);
            Doc().Undo().Retire(e);
            break;
        }
        step.Add(e);
        Sel().Deselect(e);
        e->SetDeleted(1);
    }
    step.Commit();
    Sel().Clear();
    if (CDDoc* doc = GetDocument()) doc->SetModifiedFlag(true);
    // Ends the batch begun at the top, so the whole delete causes one repaint. A return added in
    // between would leave the view without repaint requests.
    SetBatchRedraw(0);
    RefreshFieldDialog();
}

void CDesignView::RebuildFieldDialog() {
    Frame().RebuildFieldDialog();
}

void CDesignView::RefreshFieldDialog() {
    Frame().RefreshFieldDialog();
}

void CDesignView::CloseFieldDialog() {
    Frame().CloseFieldDialog();
}

void CDesignView::OnNewDesign() {
    if (CDDoc* doc = GetDocument()) doc->OnNewDocument();
    OnInitialUpdate();
}

// ---- drawing ----

void CDesignView::PaintCard(QPainter& p, int side, bool screen) {
    side &= 3;
    auto& s = ElementLists.sides[side];
    CDDoc* doc = GetDocument();
    const int mask = m_visible[side];
    const QSize card = g_CardMetrics.szPaper;
    // On screen the current side uses the list being edited, so background elements show during
    // background edit. Other sides and exports use the main list.
    std::vector<CWObj*>* main = screen && side == (m_currentSide & 3) && m_lists[0] ? m_lists[0] : &s.main;
    for (CWObj* e : *main) {
        if (e->IsDeleted() || !e->GetGraphic()) continue;
        // Background elements are drawn whatever panels are visible; the others need their layer
        // bit in the mask.
        if (main != &s.background && (e->GetGraphic()->GetLayer() & mask) == 0) continue;
        e->SetShowMarks(screen ? 1 : 0);
        e->Draw(&p);
    }
    // Outside the print area the card shows white.
    if (!m_masks[side][0].isNull()) {
        QImage outside = m_masks[side][0].convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < outside.height(); ++y) {
            auto* px = reinterpret_cast<uint32_t*>(outside.scanLine(y));
            // Turns the mask into a cover: a low byte below 128 becomes opaque white, anything
            // else fully transparent, so a value of 0 hides the card and 255 leaves it visible.
            for (int x = 0; x < outside.width(); ++x) px[x] = (px[x] & 0xFF) < 128 ? 0xFFFFFFFFu : 0u;
        }
        p.drawImage(QRect(QPoint(0, 0), card), outside);
    }
    if (!screen) return;
    // Without a document both special panels count as enabled, 4 + 8 = 12. A tint also needs its
    // bit in the visible mask.
    const int layers = doc ? (doc->GetLayerEnabled(side, 4) ? 4 : 0) | (doc->GetLayerEnabled(side, 8) ? 8 : 0) : 12;
    // The black and overlay panels are shown as tints over the card.
    if (layers & mask & 4) {
        p.save();
        p.setOpacity(63.0 / 255.0);
        p.drawImage(QRect(QPoint(0, 0), card), PanelCanvas(side, 4, card, 1.0, true));
        p.restore();
    }
    if (layers & mask & 8) {
        QImage c = PanelCanvas(side, 8, card, 1.0, true);
        for (int y = 0; y < c.height(); ++y) {
            auto* px = reinterpret_cast<uint32_t*>(c.scanLine(y));
            // The OR sets alpha and blue to full and keeps red and green: black becomes blue, and
            // white stays white.
            for (int x = 0; x < c.width(); ++x) px[x] |= 0xFF0000FFu;  // blue over the panel
        }
        p.save();
        p.setOpacity(63.0 / 255.0);
        p.drawImage(QRect(QPoint(0, 0), card), c);
        p.restore();
    }
    if (g_DocDevManager && g_DocDevManager->isTSize) {
        // The wider card's unprinted border, as dark bands.
        const int m = 14, W = card.width(), H = card.height();
        const bool portrait = doc && doc->Block().Orientation() == 1;
        p.save();
        p.setOpacity(63.0 / 255.0);
        for (const QRect& r : {QRect(0, 0, W, m), QRect(0, m, m, H - m), QRect(m, H - m, W - m, m),
                               portrait ? QRect(W - m, m, m, H - m) : QRect(W - m, m, m, H - 2 * m)})
            p.fillRect(r, Qt::black);
        p.restore();
    }
    // Shadows of elements being edited are drawn in a first pass, so that the trackers of the
    // second pass lie above them.
    for (CWObj* e : Sel().List()) {
        if (e->IsDeleted() || !e->GetGraphic() || (e->GetGraphic()->GetLayer() & mask) == 0) continue;
        if (e->IsEditing()) e->DrawShadow(&p);
    }
    for (CWObj* e : Sel().List()) {
        if (e->IsDeleted() || !e->GetGraphic() || (e->GetGraphic()->GetLayer() & mask) == 0) continue;
        e->DrawTracker(&p);
    }
}

// Places the dots in card units, starting at the card's upper left corner.
void CDesignView::DrawGrid(QPainter& p) {
    const QSize card = g_CardMetrics.szPaper;
    // An 8-dot grid, its step widened on small zooms so that the dots
    // stay at least 16 pixels apart.
    int step = 8;
    const int s = ToDevice(step, m_zoom);
    // At zoom 50 the step of 8 is 4 pixels wide, so it is multiplied by (4 + 15) / 4 = 4, giving
    // 32 units or 16 pixels.
    if (s > 0 && s < 16) step *= (s + 15) / s;
    QPen pen(QColor(0x00, 0x12, 0x9A));
    // A cosmetic pen ignores the painter's scale, so the dots remain one pixel wide at any zoom.
    pen.setCosmetic(true);
    pen.setWidth(1);
    p.save();
    p.setPen(pen);
    std::vector<QPointF> dots;
    dots.reserve(std::size_t(card.width() / step + 1) * std::size_t(card.height() / step + 1));
    for (int y = 0; y < card.height(); y += step)
        for (int x = 0; x < card.width(); x += step) dots.emplace_back(x, y);
    p.drawPoints(dots.data(), int(dots.size()));
    p.restore();
}

// Builds the complete window image from back to front: surround, card colour, background picture,
// frame and shadow, elements, grid and selection rectangle.
void CDesignView::RenderFrame(QImage& canvas) {
    const QSize card = g_CardMetrics.szPaper;
    const int side = m_currentSide & 3;
    // Card origin: centred in the scroll area, in design units.
    const QSize totalDesign(ToDesign(m_total.width(), m_zoom), ToDesign(m_total.height(), m_zoom));
    const QPoint originDesign((totalDesign.width() - card.width()) >> 1, (totalDesign.height() - card.height()) >> 1);
    // The origin is stored for the mouse mapping too. ClientToDesign and DesignToWindow therefore
    // work with the position of the last frame drawn.
    m_cardOrigin = QPoint(ToDevice(originDesign.x(), m_zoom), ToDevice(originDesign.y(), m_zoom)) - ScrollPosition();

    QPainter p(&canvas);
    p.fillRect(canvas.rect(), kSurround);
    p.translate(m_cardOrigin);
    // From here on the painter takes card units. The order matters: the origin is in pixels and
    // must be applied before the scale.
    p.scale(m_zoom / 100.0, m_zoom / 100.0);
    p.fillRect(QRect(0, 0, card.width(), card.height()), FromColorRef(SideBackgroundColor(side)));
    if (m_backgroundShown[side])
        if (CWObj* bg = SideBackgroundPicture(side)) {
            bg->SetShowMarks(1);
            bg->Draw(&p);
        }
    // Frame one dot outside the card and a 5-dot shadow along the bottom and
    // the right, in whole pixels and never thinner than one, so both show
    // at every zoom; the frame always lies outside the card's pixels.
    {
        const int W = ToDevice(card.width(), m_zoom), H = ToDevice(card.height(), m_zoom);
        const int f = std::max(1, ToDevice(1, m_zoom)), d = std::max(1, ToDevice(5, m_zoom));
        const int o = ToDevice(5, m_zoom);
        p.save();
        // The frame is computed in pixels, so the zoom is taken off the painter and the origin
        // applied alone; restore() brings the card units back for the elements.
        p.resetTransform();
        p.translate(m_cardOrigin);
        // The corners are inclusive, hence the -1 terms: the card covers pixels 0 to W - 1, and
        // the right frame band starts at W.
        auto band = [&p](int l, int t, int r, int b) { p.fillRect(QRect(QPoint(l, t), QPoint(r, b)), Qt::black); };
        band(-f, -f, W + f - 1, -1);
        band(-f, H, W + f - 1, H + f - 1);
        band(-f, -f, -1, H + f - 1);
        band(W, -f, W + f - 1, H + f - 1);
        band(o, H, W + d - 1, H + d - 1);
        band(W, o, W + d - 1, H - 1);
        p.restore();
    }
    if (m_lists[0]) PaintCard(p, side, true);
    if (m_grid) DrawGrid(p);
    // The rulers are brought in line after the new card origin has been set.
    Frame().SyncRulers();
    if (m_currentTool == &SelectTool() && SelectTool().m_button && SelectTool().Mode() == 0) {
        p.resetTransform();
        QPen pen(Qt::black);
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The rectangle is drawn in window pixels, so the transform is reset first. It is
        // normalised because the user may drag up or to the left.
        p.drawRect(QRect(SelectTool().PressPoint(), SelectTool().m_last).normalized());
    }
}

// Draws a side without zoom or scroll for output: marks are switched off and the grid, frame and
// selection are left out.
void CDesignView::RenderSide(int side, QPainter& p) {
    side &= 3;
    const QSize card = g_CardMetrics.szPaper;
    p.fillRect(QRect(0, 0, card.width(), card.height()), FromColorRef(SideBackgroundColor(side)));
    if (m_backgroundShown[side])
        if (CWObj* bg = SideBackgroundPicture(side)) {
            bg->SetShowMarks(0);
            bg->Draw(&p);
        }
    PaintCard(p, side, false);
}

// The image has one pixel per card unit, so its size does not depend on the zoom in the window.
QImage CDesignView::RenderSideImage(int side) {
    QImage img(g_CardMetrics.szPaper, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    RenderSide(side, p);
    return img;
}

void CDesignView::paintEvent(QPaintEvent*) {
    const QSize size = viewport()->size();
    // The canvas is kept between paints and renewed when the size changes. Its fresh content is
    // undefined, which does no harm since RenderFrame first fills the whole of it.
    if (m_canvas.size() != size) m_canvas = QImage(size, QImage::Format_RGB32);
    RenderFrame(m_canvas);
    QPainter p(viewport());
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, m_canvas);
}

// Cuts a three-character extension and adds the side: "card.abc" with side 0 gives
// "card_p1front.bmp". "card.json" keeps its ending, and an empty title gives just "p1front.bmp".
QString CDesignView::ExportFileName(const QString& title, int side) {
    static const char* const kSuffix[4] = {"p1front", "p1back", "p2front", "p2back"};
    QString t = title;
    const int dot = t.lastIndexOf('.');
    if (dot >= 0 && t.size() - dot - 1 == 3) t.truncate(dot);
    const QString s = QString::fromLatin1(kSuffix[side & 3]);
    return (t.isEmpty() ? s : t + "_" + s) + ".bmp";
}

// Builds a 24-bit BMP in memory: 14 bytes of file header, 40 of info header, then the pixels at
// offset 54.
QByteArray CDesignView::SideBitmapBytes(const QImage& side) {
    const QImage img = side.convertToFormat(QImage::Format_RGB888);
    const int w = img.width(), h = img.height();
    // A BMP row is padded to a multiple of four bytes: 5 pixels need 15 bytes, and (5 * 24 + 31)
    // >> 5 = 4 words make 16.
    const int row = ((w * 24 + 31) >> 5) * 4;
    const uint32_t imageSize = uint32_t(row) * uint32_t(h);
    // The buffer starts as zeros, which supplies the row padding and the header fields that are
    // not written below.
    QByteArray out(int(54 + imageSize), '\0');
    uchar* b = reinterpret_cast<uchar*>(out.data());
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<uint32_t>(imageSize + 54, b + 2);
    qToLittleEndian<uint32_t>(54, b + 10);
    qToLittleEndian<uint32_t>(40, b + 14);
    qToLittleEndian<int32_t>(w, b + 18);
    qToLittleEndian<int32_t>(h, b + 22);
    qToLittleEndian<uint16_t>(1, b + 26);
    qToLittleEndian<uint16_t>(24, b + 28);
    qToLittleEndian<uint32_t>(imageSize, b + 34);
    for (int y = 0; y < h; ++y) {
        // A positive height in the header means that rows are stored from the bottom up, so the
        // last image row is written first.
        const uchar* src = img.constScanLine(h - 1 - y);
        uchar* dst = b + 54 + std::size_t(y) * std::size_t(row);
        for (int x = 0; x < w; ++x) {
            // Qt's RGB888 stores red first and BMP stores blue first, so the outer two bytes
            // change places.
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return out;
}

bool CDesignView::WriteSideBitmap(const QImage& side, const QString& path, QString* error) {
    // Written to a temporary file and renamed: a failed export leaves no
    // partial file and keeps an existing one.
    QSaveFile f(path);
    const QByteArray bytes = SideBitmapBytes(side);
    // The conditions run from left to right, and commit() is reached only after a complete write;
    // it is the step that puts the new file in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        // The message is fetched before cancelWriting(), while it still describes the failed step.
        if (error) *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}

// Asks for a file name and writes one side. The result is 1 after success, failure and cancelling
// alike, so it tells a caller nothing about the outcome; the user learns it from the message box.
int CDesignView::ExportSidesToBmp(int side) {
    // The side is rendered before the dialog opens, so the file shows the design as it was when
    // the command started.
    const QImage img = RenderSideImage(side);
    CDDoc* doc = GetDocument();
    brelo::FileDialogRequest req;
    req.kind = brelo::FileDialogKind::Save;
    req.initialPath = ExportFileName(doc ? doc->GetTitle() : QString(), side);
    req.filter = "Bitmap File (*.bmp;)|*.bmp;||";
    req.flags = brelo::OFN_OVERWRITEPROMPT | brelo::OFN_PATHMUSTEXIST | brelo::OFN_EXPLORER;
    const brelo::FileDialogResult res = brelo::ShowFileDialog(req);
    if (!res.ok) return 1;
    QString error;
    if (WriteSideBitmap(img, res.path(), &error)) ShowInfoMsgBox(LookupResText(2362));
    else ShowErrorMsgBox(LookupResText(2361, error));
    return 1;
}

// Returns false on cancel and leaves *out untouched. A null out is allowed when just the answer
// matters.
bool CDesignView::PickColor(uint32_t initial, uint32_t* out) {
    brelo::ColorDialogRequest req;
    req.initial = FromColorRef(initial);
    req.owner = this;
    const brelo::ColorDialogResult r = brelo::ShowColorDialog(req);
    if (!r.ok) return false;
    if (out) *out = uint32_t(r.color.red()) | (uint32_t(r.color.green()) << 8) | (uint32_t(r.color.blue()) << 16);
    return true;
}

// Works out an abstract cursor id first and then the Qt shape. The id is kept in m_cursorId, while
// the viewport gets the shape. Drawing takes precedence over mode and handle.
void CDesignView::SetToolCursor(int drawing, int mode, int handle) {
    int id = VC_ARROW;
    if (drawing) id = VC_CROSS;
    else if (mode == 0) {
        // The pairs 0 and 7, 1 and 6, 2 and 5, 3 and 4 share a double arrow, as they resize along
        // the same line. Handles 9 to 11 get the radius cursor, and -1 gets the move cursor.
        switch (handle) {
        case 0: case 7: id = VC_SIZENWSE; break;
        case 1: case 6: id = VC_SIZENS; break;
        case 2: case 5: id = VC_SIZENESW; break;
        case 3: case 4: id = VC_SIZEWE; break;
        case 9: case 10: case 11: id = VC_RADIUS; break;
        case -1: id = VC_SIZEALL; break;
        default: id = VC_ARROW; break;
        }
    } else if (mode == 1) id = VC_CROSS;
    else if (mode == 2) id = handle >= 9 && handle <= 11 ? VC_RADIUS : VC_ARROW;
    else if (mode == 3 || mode == 5) id = VC_SIZEALL;
    else if (mode == 4) id = VC_COPY;
    m_cursorId = id;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (id) {
    case VC_CROSS: shape = Qt::CrossCursor; break;
    case VC_SIZEALL: shape = Qt::SizeAllCursor; break;
    case VC_SIZENWSE: shape = Qt::SizeFDiagCursor; break;
    case VC_SIZENS: shape = Qt::SizeVerCursor; break;
    case VC_SIZENESW: shape = Qt::SizeBDiagCursor; break;
    case VC_SIZEWE: shape = Qt::SizeHorCursor; break;
    case VC_COPY: shape = Qt::DragCopyCursor; break;
    case VC_RADIUS: shape = Qt::PointingHandCursor; break;
    default: break;
    }
    viewport()->setCursor(shape);
}



// ---- events ----

namespace {
// buttons() reports the state after the event: a pressed button is included, a released one is
// not. Alt has no flag here and reaches the tools through SetAltDown.
int FlagsOf(const QMouseEvent* e) {
    int f = 0;
    if (e->buttons() & Qt::LeftButton) f |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton) f |= MK_RBUTTON;
    if (e->modifiers() & Qt::ShiftModifier) f |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}
int VirtualKey(const QKeyEvent* e) {
    const int k = e->key();
    switch (k) {
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    default: break;
    }
    // The keypad's plus and minus get the codes that keyPressEvent uses for zooming; the same
    // signs on the main keyboard do not.
    if ((e->modifiers() & Qt::KeypadModifier) && k == Qt::Key_Plus) return 107;
    if ((e->modifiers() & Qt::KeypadModifier) && k == Qt::Key_Minus) return 109;
    return k >= Qt::Key_A && k <= Qt::Key_Z ? k : k & 0xFF;
}
}  // namespace

// Mouse events of the viewport come here first. Once a tool has received one, the method returns
// true and the mouse handlers below are not called for it.
bool CDesignView::viewportEvent(QEvent* ev) {
    CToolBase* tool = m_currentTool;
    switch (ev->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(ev);
        // The tools work once the view is bound to its design (it is then
        // the active view of its frame; a frame shows one design view).
        if (!tool || !IsInitialised()) return QAbstractScrollArea::viewportEvent(ev);
        // Set before the tool is called, because the tool may need the Alt state while it handles
        // this very event.
        CToolBase::SetAltDown(me->modifiers() & Qt::AltModifier);
        int flags = FlagsOf(me);
        // The point handed over still contains the scroll position, as ClientToDesign describes; a
        // tool has to subtract it.
        const QPoint p = ClientToDesign(me->position().toPoint());
        if (ev->type() == QEvent::MouseButtonPress) {
            if (me->button() == Qt::LeftButton) tool->OnLButtonDown(flags | MK_LBUTTON, p);
            else if (me->button() == Qt::RightButton) tool->OnRButtonDown(flags | MK_RBUTTON, p);
        } else if (ev->type() == QEvent::MouseButtonRelease) {
            if (me->button() == Qt::LeftButton) tool->OnLButtonUp(flags, p);
            else if (me->button() == Qt::RightButton) tool->OnRButtonUp(flags, p);
        } else if (ev->type() == QEvent::MouseButtonDblClick) {
            if (me->button() == Qt::LeftButton) tool->OnLButtonDblClk(flags, p);
            else if (me->button() == Qt::RightButton) tool->OnRButtonDblClk(flags, p);
        } else {
            tool->OnMouseMove(flags, p);
        }
        ev->accept();
        return true;
    }
    default:
        return QAbstractScrollArea::viewportEvent(ev);
    }
}

// These four are reached when there is no tool or the view is not initialised, and they leave the
// event to the base class.
void CDesignView::mousePressEvent(QMouseEvent* e) { QAbstractScrollArea::mousePressEvent(e); }
void CDesignView::mouseReleaseEvent(QMouseEvent* e) { QAbstractScrollArea::mouseReleaseEvent(e); }
void CDesignView::mouseDoubleClickEvent(QMouseEvent* e) { QAbstractScrollArea::mouseDoubleClickEvent(e); }
void CDesignView::mouseMoveEvent(QMouseEvent* e) { QAbstractScrollArea::mouseMoveEvent(e); }

void CDesignView::wheelEvent(QWheelEvent* e) {
    // Ctrl with the wheel zooms by one step per event, whatever the size of the turn. Shift
    // swallows the event, so the view does not scroll.
    if (e->modifiers() & Qt::ControlModifier) {
        if (e->angleDelta().y() > 0) ZoomIn();
        else if (e->angleDelta().y() < 0) ZoomOut();
        e->accept();
        return;
    }
    if (e->modifiers() & Qt::ShiftModifier) {
        e->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(e);
}

bool CDesignView::event(QEvent* e) {
    // The view's accelerators come before the frame's shortcuts, so its own
    // extras (Ctrl+B, I, U switch the text styles) run; the command still
    // goes through the frame.
    if (e->type() == QEvent::ShortcutOverride) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (AcceleratorCommand(k->key(), k->modifiers())) {
            e->accept();
            return true;
        }
    }
    // The arrow keys and Tab belong to the tools, not to focus moves.
    if (e->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return QAbstractScrollArea::event(e);
}

// Returns the command for a key, or 0. Ctrl, Shift and Alt must match exactly, so Ctrl+Shift+Z
// finds nothing. Other modifiers are ignored, so Alt+Enter on the keypad works too.
int CDesignView::AcceleratorCommand(int key, Qt::KeyboardModifiers mods) {
    const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier, alt = mods & Qt::AltModifier;
    struct Accel { int key; bool ctrl, shift, alt; int id; };
    static const Accel table[] = {
        {Qt::Key_A, true, false, false, ID_EDIT_SELECT_ALL},
        {Qt::Key_C, true, false, false, ID_EDIT_COPY},
        {Qt::Key_Insert, true, false, false, ID_EDIT_COPY},
        {Qt::Key_X, true, false, false, ID_EDIT_CUT},
        {Qt::Key_Delete, false, true, false, ID_EDIT_CUT},
        {Qt::Key_V, true, false, false, ID_EDIT_PASTE},
        {Qt::Key_Insert, false, true, false, ID_EDIT_PASTE},
        {Qt::Key_Z, true, false, false, ID_EDIT_UNDO},
        {Qt::Key_Backspace, false, false, true, ID_EDIT_UNDO},
        {Qt::Key_Y, true, false, false, ID_EDIT_REDO},
        {Qt::Key_N, true, false, false, ID_FILE_NEW},
        {Qt::Key_O, true, false, false, ID_FILE_OPEN},
        {Qt::Key_S, true, false, false, ID_FILE_SAVE},
        {Qt::Key_P, true, false, false, ID_FILE_PRINT},
        {Qt::Key_F6, false, false, false, ID_NEXT_PANE},
        {Qt::Key_F6, false, true, false, ID_PREV_PANE},
        {Qt::Key_Return, false, false, true, ID_OBJECT_PROPERTIES},
        {Qt::Key_Enter, false, false, true, ID_OBJECT_PROPERTIES},
        {Qt::Key_F1, false, false, false, ID_USER_MANUAL},
        {Qt::Key_B, true, false, false, ID_KEY_CTRL_B},
        {Qt::Key_I, true, false, false, ID_KEY_CTRL_I},
        {Qt::Key_U, true, false, false, ID_KEY_CTRL_U},
    };
    for (const Accel& a : table)
        if (a.key == key && a.ctrl == ctrl && a.shift == shift && a.alt == alt) return a.id;
    return 0;
}

// The frame has the first say; the view runs the command itself only if the frame reports that it
// did not take it.
void CDesignView::SendCommand(int id) {
    if (!Frame().SendCommand(id)) OnCommand(id);
}

void CDesignView::keyPressEvent(QKeyEvent* e) {
    // Accelerators are dealt with first and do not reach the tool.
    if (const int id = AcceleratorCommand(e->key(), e->modifiers())) {
        SendCommand(id);
        // Ctrl+B, I and U also switch the text styles.
        if (e->key() == Qt::Key_B) SendCommand(ID_TEXT_BOLD);
        if (e->key() == Qt::Key_I) SendCommand(ID_TEXT_ITALIC);
        if (e->key() == Qt::Key_U) SendCommand(ID_TEXT_UNDERLINE);
        e->accept();
        return;
    }
    const int vk = VirtualKey(e);
    CToolBase::SetAltDown(e->modifiers() & Qt::AltModifier);
    if (CToolBase* tool = m_currentTool) tool->OnKeyDown(vk, 1, 0);
    // The tool sees the Delete key first, and the selection is tested afterwards, so nothing is
    // deleted if the tool has emptied it. Shift+Delete has already been handled as a cut.
    if (vk == VK_DELETE && !(e->modifiers() & Qt::ShiftModifier) && !Sel().List().empty()) OnDelete();
    if (vk == 107) ZoomIn();
    if (vk == 109) ZoomOut();
    e->accept();
}

void CDesignView::keyReleaseEvent(QKeyEvent* e) {
    // A held key produces repeated releases; skipping them lets the tool see one key-up, when the
    // key is really let go.
    if (e->isAutoRepeat()) return;
    const int vk = VirtualKey(e);
    if (CToolBase* tool = m_currentTool) tool->OnKeyUp(vk, 1, 0);
    e->accept();
}

// Refit can change the scroll ranges and so show or hide a scroll bar, which alters the viewport.
// The second call works with the size that results.
void CDesignView::resizeEvent(QResizeEvent* e) {
    Refit();
    QAbstractScrollArea::resizeEvent(e);
    Refit();
}

// The base class would shift the viewport's content. Here a new frame is drawn instead, since the
// card origin has to be computed from the new scroll position.
void CDesignView::scrollContentsBy(int, int) { InvalidateDesign(); }
