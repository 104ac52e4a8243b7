// The undo history: the table of what each action may change by element
// type, the steps with their element copies, and undo and redo exchanging
// the masked properties between elements and copies.
#include "document/view/Undo.h"

#include <algorithm>
#include <cstring>

#include "document/CDDoc.h"
#include "document/CardMetrics.h"
#include "model/CGImg.h"
#include "model/CGTrack.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"

namespace {

// Bits, so one row can name several element kinds. K_ANY is 0 and would match nothing in a bit
// test, which is why UndoBitsFor compares it on its own first.
enum Kind { K_ANY = 0, K_PICTURE = 1, K_TEXT = 2, K_BARCODE = 4, K_RRECT = 8 };
// How much a snapshot copies: nothing, every property, or the properties without content.
// UndoCloneMaskFor turns these into masks.
enum Clone { C_NONE, C_FULL, C_PROPS };

// The clone column says how much of the element is copied, while bits says which properties undo
// and redo exchange. The copy may hold more than the bits, and the surplus is not swapped back.
struct TypeRow {
    int type;
    Clone clone;
    PropMask bits;
    int kinds;  // K_ANY: every element type
};

constexpr PropMask R(int a, int b) { return PropMask().SetRange(a, b); }
constexpr PropMask O(std::initializer_list<int> l) { return PropMask::Of(l); }

const PropMask kGeom = R(3, 9);
const PropMask kLook = O({0, 1}) | R(3, 18);
const PropMask kBind = O({34, 35}) | R(53, 56) | R(67, 70);
const PropMask kBackground = O({0, 1}) | R(3, 19) | R(38, 56);

// RowOf indexes this table by type - 1, so the rows must stay in type order without gaps: type 25
// reads kRows[24]. The assertion below the table checks the number of rows, not their order.
const TypeRow kRows[] = {
    {1, C_FULL, {}, K_ANY},
    {2, C_FULL, {}, K_ANY},
    {3, C_PROPS, kGeom, K_ANY},
    {4, C_PROPS, kGeom, K_ANY},
    {5, C_PROPS, kGeom, K_ANY},
    {6, C_PROPS, O({19}), K_RRECT | K_PICTURE},
    {7, C_PROPS, ~(O({36, 37}) | R(53, 56)), K_ANY},
    {8, C_PROPS, kLook, K_ANY},
    {9, C_PROPS, kLook, K_ANY},
    {10, C_PROPS, kLook, K_ANY},
    {11, C_PROPS, kLook, K_ANY},
    {12, C_FULL, kBind, K_PICTURE | K_TEXT | K_BARCODE},
    {13, C_FULL, kBind, K_PICTURE | K_TEXT | K_BARCODE},
    {14, C_PROPS, kLook, K_ANY},
    {15, C_PROPS, kLook, K_ANY},
    {16, C_PROPS, kLook, K_ANY},
    {17, C_NONE, {}, K_ANY},
    {18, C_PROPS, O({0, 1}), K_ANY},
    // The fixed item changes the fixed flag; the step carries that bit.
    {19, C_PROPS, O({2}), K_ANY},
    {20, C_NONE, {}, K_ANY},
    {21, C_NONE, {}, K_ANY},
    {22, C_NONE, {}, K_ANY},
    {23, C_FULL, kBackground, K_ANY},
    {24, C_FULL, kBackground, K_ANY},
    {25, C_PROPS, O({40, 41}), K_PICTURE},
    {26, C_PROPS, O({40, 41}), K_PICTURE},
    {27, C_PROPS, O({42}), K_PICTURE},
    {28, C_PROPS, O({44}), K_PICTURE},
    {29, C_PROPS, O({48, 49}), K_PICTURE},
    {30, C_PROPS, O({38, 39}), K_PICTURE},
    {31, C_PROPS, O({48, 49, 51, 52}), K_PICTURE},
    {32, C_PROPS, O({43}), K_PICTURE},
    {33, C_PROPS, O({38, 39, 50, 51, 52}), K_PICTURE},
    {34, C_PROPS, O({8, 9}), K_PICTURE},
    {35, C_PROPS, O({7}), K_PICTURE},
    {36, C_PROPS, O({55, 56}), K_PICTURE},
    {37, C_PROPS, O({47}), K_PICTURE},
    {38, C_PROPS, O({20, 26, 59}), K_TEXT | K_BARCODE},
    {39, C_PROPS, O({20, 26, 59}), K_TEXT | K_BARCODE},
    {40, C_PROPS, R(21, 24), K_TEXT},
    {41, C_PROPS, R(20, 24) | O({26}), K_TEXT},
    {42, C_PROPS, R(27, 30), K_TEXT},
    {43, C_PROPS, O({33}), K_TEXT},
    {44, C_PROPS, O({25, 60}), K_TEXT | K_BARCODE},
    {45, C_PROPS, O({31, 32}), K_TEXT},
    {46, C_FULL, O({34, 35}), K_TEXT},
    {47, C_PROPS, O({58, 59, 60}), K_BARCODE},
    {48, C_PROPS, O({58, 59, 60}), K_BARCODE},
    // Options 1 and 2, and the four barcode flags, as their recorders change them.
    {49, C_PROPS, O({65, 66}), K_BARCODE},
    {50, C_PROPS, R(61, 64), K_BARCODE},
    {51, C_PROPS, O({60}), K_BARCODE},
    {52, C_FULL, kGeom | O({67, 68, 69}), K_BARCODE},
    {53, C_FULL, O({69}), K_BARCODE},
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kUndoTypeCount);

const TypeRow* RowOf(int type) {
    return type >= 1 && type <= kUndoTypeCount ? &kRows[type - 1] : nullptr;
}

// Element types without a kind bit give 0, as does the -1 that SaveItemState passes for no
// element. Rows limited to certain kinds then yield an empty mask.
int KindOf(int elementType) {
    switch (elementType) {
    case ET_IMAGE: return K_PICTURE;
    case ET_TEXT: return K_TEXT;
    case ET_BARCODE: return K_BARCODE;
    case ET_RRECT: return K_RRECT;
    default: return 0;
    }
}

bool Contains(const std::vector<CWObj*>& list, const CWObj* e) {
    return std::find(list.begin(), list.end(), e) != list.end();
}

void RemoveFirst(std::vector<CWObj*>& list, CWObj* e) {
    auto it = std::find(list.begin(), list.end(), e);
    if (it != list.end()) list.erase(it);
}

// The current side's three panel lists: main (layers 1, 2), black panel
// (4) and overlay (8).
std::array<std::vector<CWObj*>*, 3> PanelLists(int side) {
    // The order of the three pointers must match the indexes PanelOfLayer returns, and z-order
    // steps store their list copies in the same order. Masking with 3 keeps the side index within
    // 0 to 3.
    SideElementLists& s = ElementLists.sides[side & 3];
    return {&s.main, &s.overlay, &s.fluorescent};
}

// Layer 4 gives index 1 and layer 8 gives 2. Every other value falls to the main list at 0.
int PanelOfLayer(int layer) { return layer == 4 ? 1 : layer == 8 ? 2 : 0; }

// Builds a new element of the same type with the basic values of the graphic. It is a starting
// point: SaveItemState then copies the masked properties over it. An element without a graphic
// gives null, and the item stays without a clone.
CWObj* MakeCloneOf(const CWObj* element) {
    const CGBase* g = element->GetGraphic();
    if (!g) return nullptr;
    // The record takes edges, not sizes: x 10 with width 30 gives a right edge of 40.
    const RectRecord rect{g->m_x, g->m_y, g->m_x + g->m_width, g->m_y + g->m_height};
    const PenRecord pen{g->m_penStyle, g->m_penWidth, g->m_penColor};
    const FillRecord fill{g->m_filled, g->m_fillColor, uint32_t(g->m_fillTransparency)};
    TextPropsRecord text;
    if (const auto* t = dynamic_cast<const CGTxt*>(g)) {
        std::copy(std::begin(t->m_face), std::end(t->m_face), std::begin(text.face));
    }
    const LaserRecord laser{g->m_laserPower, g->m_laserSpeed, 0, g->m_laserAngle};
    return CreateElement(g->m_side, g->m_layer, g->m_fixed, element->GetType(), rect, pen, fill, text, laser);
}

// The words of each action type, by type from 1.
const char* const kDescriptions[] = {
    "Insert elements",
    "Delete elements",
    "Move",
    "Resize",
    "Rotate",
    "Corner radius",
    "Object properties",
    "Fill",
    "Line colour",
    "Line width",
    "Line style",
    "Bind a data field",
    "Unbind a removed field",
    "Laser power",
    "Laser speed",
    "Laser angle",
    "Z-order",
    "Move to another panel",
    "Fixed flag",
    "",
    "",
    "Side background colour",
    "Set a side background picture",
    "Delete a side background picture",
    "Contrast",
    "Brightness",
    "Colour effect",
    "Automatic effect",
    "Picture arrangement",
    "Picture scale",
    "Picture offset",
    "Find portrait",
    "Zoom method",
    "Picture mirror",
    "Picture rotation",
    "Replace a picture",
    "Opacity",
    "Font face",
    "Font size",
    "Text style",
    "Font",
    "Inner spaces",
    "Text option",
    "Colour of text or barcode",
    "Text alignment",
    "Text content",
    "Barcode symbology",
    "Barcode size value",
    "Barcode options",
    "Barcode flags",
    "Barcode colour",
    "Barcode data",
    "Zip code",
};
static_assert(sizeof(kDescriptions) / sizeof(kDescriptions[0]) == kUndoTypeCount);

}  // namespace

const char* UndoKindDescription(int type) { return type >= 1 && type <= kUndoTypeCount ? kDescriptions[type - 1] : ""; }

// The properties an action exchanges for one element type. Type 6 gives property 19 for a rounded
// rectangle or a picture, but an empty mask for a text, so a mixed selection can be recorded
// without touching elements the action does not apply to.
PropMask UndoBitsFor(int actionType, int elementType) {
    const TypeRow* row = RowOf(actionType);
    if (!row) return {};
    if (row->kinds != K_ANY && (row->kinds & KindOf(elementType)) == 0) return {};
    return row->bits;
}

// The properties to copy into the clone, as opposed to those swapped later. makesClone is optional
// and tells a type that makes no clone from one whose mask happens to be empty.
PropMask UndoCloneMaskFor(int actionType, int elementType, bool* makesClone) {
    const TypeRow* row = RowOf(actionType);
    const bool clone = row && (row->clone == C_FULL || row->clone == C_PROPS);
    if (makesClone) *makesClone = clone;
    if (!clone) return {};
    if (row->clone == C_FULL) return PropMask::All();
    PropMask m = PropMask::AllButContent();
    // The property dialog can change more than the reduced copy is sure to hold, so the ranges
    // belonging to texts and barcodes are added to it.
    if (actionType == UA_PROPDIALOG) {
        if (elementType == ET_TEXT) m |= R(20, 35);
        if (elementType == ET_BARCODE) m |= R(57, 69);
    }
    return m;
}

// Each item is a separate heap object, so the returned pointer stays good when the step gains more
// items.
_tagUndoItem* CUndoData::CreateItem(CWObj* element) {
    items.push_back(std::make_unique<_tagUndoItem>());
    items.back()->element = element;
    return items.back().get();
}

_tagUndoItem* CUndoData::FindItem(const CWObj* element) const {
    for (const auto& it : items)
        if (it->element == element) return it.get();
    return nullptr;
}

CUndo::CUndo(CDDoc& doc) : m_doc(doc) {}

// Elements in m_outOfLists belong to the history and are deleted with it. The clones go earlier,
// together with the items that own them.
CUndo::~CUndo() {
    m_undo.clear();
    m_redo.clear();
    for (CWObj* e : m_outOfLists) delete e;
    m_outOfLists.clear();
}

// Opening a step ends the redo branch. Elements that were named by redo steps alone can be deleted
// from then on, so ReleaseUnnamed runs after the redo list is cleared. Listeners are told while
// the step is still without items, because the callers add those afterwards.
void CUndo::NewStep(int type) {
    auto step = std::make_unique<CUndoData>();
    step->type = type;
    step->description = UndoKindDescription(type);
    step->serial = m_nextSerial++;
    m_undo.push_back(std::move(step));
    m_redo.clear();
    m_state = US_UNDO;
    ReleaseUnnamed();
    Announce();
}

int CUndo::AddListener(std::function<void()> listener) {
    const int key = m_nextListener++;
    m_listeners.emplace_back(key, std::move(listener));
    return key;
}

void CUndo::RemoveListener(int key) {
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                     [key](const auto& l) { return l.first == key; }),
                      m_listeners.end());
}

// Walks a copy, so a listener may add or remove listeners while it is called. One removed during
// the walk is still called in this round.
void CUndo::Announce() {
    const auto copy = m_listeners;
    for (const auto& [key, fn] : copy)
        if (fn) fn();
}

// Adds to the last step, or to a new one if newStep is set. While joining is on, the request for a
// new step is ignored and the record goes into the step already there; with no such step the
// result is 0. The type given decides the item's mask, even when the step was opened with another
// type.
int CUndo::AddUndo(int newStep, int type, CWObj* element, const SelectionList* list) {
    if (m_join) newStep = 0;
    if (newStep) NewStep(type);
    else if (m_undo.empty()) return 0;
    CUndoData& step = *m_undo.back();
    if (element) {
        _tagUndoItem* item = step.FindItem(element);
        if (!item) item = step.CreateItem(element);
        SaveItemState(type, item, element, 0);
    }
    if (list)
        for (CWObj* e : *list) step.remembered.push_back(e);
    return 1;
}

int CUndo::AddUndo(int newStep, int type, CWObj* element, const std::vector<CWObj*>* list) {
    SelectionList l;
    if (list) l.assign(list->begin(), list->end());
    return AddUndo(newStep, type, element, list ? &l : nullptr);
}

// Records a plain value instead of an element. The first four bytes are kept; with null data or a
// size below 4 the item still exists but hasData stays unset, and ApplyRule passes over it.
int CUndo::AddUndoData(int newStep, int type, const void* data, int size, const SelectionList* list) {
    if (m_join) newStep = 0;
    if (newStep) NewStep(type);
    else if (m_undo.empty()) return 0;
    CUndoData& step = *m_undo.back();
    _tagUndoItem* item = step.CreateItem(nullptr);
    if (data && size >= 4) {
        std::memcpy(&item->color, data, 4);
        item->hasData = true;
    }
    if (list)
        for (CWObj* e : *list) step.remembered.push_back(e);
    return 1;
}

// A null list and an empty one differ: null still makes a record with the remembered selection,
// empty returns 0 and opens no step. Otherwise the first element opens the step and carries the
// remembered selection, and the rest join with newStep 0, so three elements make one undo step.
int CUndo::AddUndoList(int newStep, int type, const std::vector<CWObj*>* elements, const SelectionList* remembered) {
    if (!elements) return AddUndo(newStep, type, nullptr, remembered);
    if (elements->empty()) return 0;
    bool first = true;
    for (CWObj* e : *elements) {
        if (first) {
            if (!AddUndo(newStep, type, e, remembered)) return 0;
            first = false;
        } else {
            AddUndo(0, type, e, static_cast<const SelectionList*>(nullptr));
        }
    }
    return 1;
}

// Hands the element to the history, which deletes it once no step names it. That can happen before
// this call returns, so record the step first and do not use the pointer afterwards. The search
// for an existing entry prevents a double delete.
void CUndo::Retire(CWObj* element) {
    if (!element) return;
    if (std::find(m_outOfLists.begin(), m_outOfLists.end(), element) == m_outOfLists.end())
        m_outOfLists.push_back(element);
    ReleaseUnnamed();
}

// Must run before the change it records, since it copies the element as it stands. The first call
// for an element creates the clone; later calls in the same step widen the mask.
void CUndo::SaveItemState(int type, _tagUndoItem* item, CWObj* element, int /*size*/) {
    if (!item) return;
    if (!item->element) item->element = element;
    const int etype = element ? element->GetType() : -1;
    bool makesClone = false;
    const PropMask cloneMask = UndoCloneMaskFor(type, etype, &makesClone);
    if (element && makesClone && !item->clone) {
        item->clone.reset(MakeCloneOf(element));
        if (item->clone) item->clone->CopyPropsByMask(element, cloneMask);
    } else if (element && makesClone && item->clone) {
        // A later snapshot of the same element in one step: properties the
        // item does not hold yet are taken as they are now, before this
        // change; those it holds keep their earlier state.
        const PropMask fresh = cloneMask & ~item->mask;
        // If the item already holds the kGeom bits from a move, a later type with a full copy
        // retakes everything except those bits. One undo then returns the geometry to its state
        // before the move.
        if (!fresh.IsEmpty()) item->clone->CopyPropsByMask(element, fresh);
    }
    if (element) {
        if ((type == UA_BINDFIELD || type == UA_UNBINDFIELD) && (KindOf(etype) & (K_PICTURE | K_TEXT | K_BARCODE)))
            item->mask = kBind;
        else
            item->mask |= UndoBitsFor(type, etype);
    }
    // A z-order step keeps whole copies of the side's three panel lists, taken before the
    // reordering. Names searches these copies too, so elements found in them stay alive as long as
    // the step does.
    if (type == UA_ZORDER) {
        auto lists = PanelLists(CurrentSide());
        for (int i = 0; i < 3; ++i) item->lists[i] = *lists[i];
        item->hasData = true;
    }
    // The picture's placement and its properties 36 to 56 are copied on top of the clone mask, and
    // then the clone's image is rebuilt from them.
    if (type == UA_REPLACEPIC && etype == ET_IMAGE && item->clone) {
        item->clone->CopyPropsByMask(element, O({7, 8, 9, 19}) | R(36, 56));
        if (auto* img = dynamic_cast<CGImg*>(item->clone->GetGraphic())) img->RebuildImage();
    }
}

int CUndo::CurrentSide() const {
    if (m_view) return m_view->CurrentSide() & 3;
    return m_doc.GetCurrentSide() & 3;
}

// One function serves both undo and redo. A rule either swaps state between element and item, so a
// second call swaps it back, or flips the step's type so the next call does the opposite. A new
// rule must keep this symmetry.
void CUndo::ApplyRule(CUndoData& step) {
    Selection::Batch batch(m_doc.Selection());  // one selection change per step
    auto selectRemembered = [this, &step](bool skipBackground) {
        m_doc.Selection().Clear();
        // The pointers are read here, so remembered elements must still exist. Names counts them
        // as named for this reason.
        for (CWObj* e : step.remembered) {
            if (e->IsDeleted()) continue;
            if (skipBackground && ElementLists.InBackground(e)) continue;
            m_doc.Selection().Select(e, 1);
        }
    };
    switch (step.type) {
    // Undoing an insertion only marks the elements as deleted. The step becomes UA_DELETE, whose
    // rule clears the mark on redo and turns the step back into UA_INSERT.
    case UA_INSERT:
        for (auto& it : step.items)
            if (it->element) it->element->SetDeleted(1);
        selectRemembered(false);
        step.type = UA_DELETE;
        break;
    case UA_DELETE: {
        m_doc.Selection().Clear();
        // Elements a save purged meanwhile go back into their lists first.
        std::vector<CWObj*> back;
        for (auto& it : step.items)
            if (it->element) back.push_back(it->element);
        m_doc.RestorePurgedElements(back);
        for (CWObj* e : back) {
            e->SetDeleted(0);
            m_doc.Selection().Select(e, 1);
        }
        step.type = UA_INSERT;
        break;
    }
    case UA_ZORDER: {
        auto lists = PanelLists(CurrentSide());
        for (auto& it : step.items) {
            if (!it->hasData) continue;
            // After the swap the item holds the order that was just replaced, ready for the
            // opposite direction. The first item with data covers the whole side, so the loop
            // stops there.
            for (int i = 0; i < 3; ++i) std::swap(*lists[i], it->lists[i]);
            break;
        }
        break;
    }
    case UA_LAYER: {
        auto lists = PanelLists(CurrentSide());
        for (auto& it : step.items) {
            if (!it->element || !it->clone) continue;
            // Both panels are read before the swap, which may change the layers on either side.
            // With the element on layer 4 and the clone on layer 1, from is 1 and to is 0: the
            // element leaves lists[1] and is appended to lists[0].
            const int from = PanelOfLayer(it->element->GetGraphic()->GetLayer());
            const int to = PanelOfLayer(it->clone->GetGraphic()->GetLayer());
            it->element->SwapPropsByMask(it->clone.get(), it->mask);
            if (from != to && Contains(*lists[from], it->element)) {
                RemoveFirst(*lists[from], it->element);
                lists[to]->push_back(it->element);
            }
        }
        break;
    }
    case UA_SIDECOLOR:
        for (auto& it : step.items) {
            if (!it->hasData) continue;
            std::swap(SideBackgroundColor(CurrentSide()), it->color);
            break;
        }
        break;
    case UA_BGSET:
        for (auto& it : step.items) {
            CWObj* e = it->element;
            if (!e || !e->GetGraphic()) continue;
            const int side = e->GetGraphic()->m_side & 3;
            // Background editing ends and the selection is cleared before the list is emptied, so
            // neither keeps working on the element being taken out. The view is given the side's
            // lists again afterwards.
            if (m_view) m_view->LeaveBackgroundEdit(CurrentSide());
            m_doc.Selection().Clear();
            ElementLists.sides[side].background.clear();
            if (m_view) m_view->UseSideLists(side);
            // Kept until no step names it; the item keeps its clone.
            m_outOfLists.push_back(e);
            // The element may be deleted later by ReleaseUnnamed, so the item must not keep
            // pointing at it. The clone is enough: the UA_BGDELETE rule builds a new element from
            // it.
            it->element = nullptr;
        }
        step.type = UA_BGDELETE;
        break;
    case UA_BGDELETE:
        for (auto& it : step.items) {
            if (!it->clone) continue;
            const int side = CurrentSide();
            const int layer = m_doc.GetDefaultLayer(side);
            // The empty records are placeholders, since the full copy from the clone follows
            // directly.
            CWObj* e = CreateElement(uint8_t(side), uint8_t(layer), 0, ET_IMAGE, RectRecord{}, PenRecord{},
                                     FillRecord{}, TextPropsRecord{}, LaserRecord{});
            if (!e) continue;
            e->CopyPropsByMask(it->clone.get(), PropMask::All());
            // The full copy carries the picture's content and source name.
            e->SetDeleted(0);
            it->element = e;
            // Previous background elements pass to the history instead of being deleted at once,
            // because other steps may still name them. The list then holds exactly the new
            // element.
            for (CWObj* old : ElementLists.sides[side].background)
                if (old != e) m_outOfLists.push_back(old);
            ElementLists.sides[side].background.assign(1, e);
            if (m_view) m_view->SetSideBackground(side, 1);
            e->GetGraphic()->SetRect(0, 0, g_CardMetrics.szPaper.width(), g_CardMetrics.szPaper.height());
        }
        step.type = UA_BGSET;
        break;
    case 20:
    case 21:
        break;
    default:
        m_doc.Selection().Clear();
        for (auto& it : step.items) {
            if (!it->element || !it->clone) continue;
            // The swap leaves the undone state in the clone, so running the same rule again redoes
            // the change. Properties outside the mask are not exchanged, which preserves what
            // other actions did to them.
            it->element->SwapPropsByMask(it->clone.get(), it->mask);
            if (CGTrack* t = it->element->GetTracker()) t->UpdateHandles();
            // A contrast step (properties 40 and 41) has to recompute the displayed picture. A
            // mask reaching into 53 to 56, as for binding a field, skips this.
            if (it->element->GetType() == ET_IMAGE && !it->mask.AnyInRange(53, 56))
                if (auto* img = dynamic_cast<CGImg*>(it->element->GetGraphic())) img->ApplyAdjustments();
        }
        selectRemembered(true);
        break;
    }
}

// Moves one step from its stack to the other and applies it on the way. During ApplyRule the step
// is on neither stack and Names cannot see it, so ReleaseUnnamed must wait until after the push;
// run earlier, it could delete elements the step still needs.
int CUndo::UndoRedo(int undo) {
    auto& source = undo ? m_undo : m_redo;
    auto& target = undo ? m_redo : m_undo;
    if (source.empty()) return 0;
    std::unique_ptr<CUndoData> step = std::move(source.back());
    source.pop_back();
    ApplyRule(*step);
    for (CWObj* e : step->remembered) {
        if (e->GetType() != ET_IMAGE || !e->GetGraphic()) continue;
        if (auto* img = dynamic_cast<CGImg*>(e->GetGraphic())) img->SetLayer(img->GetLayer(), 1);
    }
    target.push_back(std::move(step));
    const bool u = !m_undo.empty(), r = !m_redo.empty();
    // One stack has just received a step, so both cannot be empty here. Undoing the sole step
    // leaves m_undo empty and gives US_REDO.
    m_state = u && r ? US_BOTH : r ? US_REDO : US_UNDO;
    ReleaseUnnamed();
    Announce();
    return 1;
}

// Removes the record without applying it, so the elements keep their present values. It is refused
// while joining, when the last step also holds the records of others.
int CUndo::DropLast() {
    if (m_join) return 0;
    if (m_undo.empty()) return 0;
    m_undo.pop_back();
    ReleaseUnnamed();
    Announce();
    return 1;
}

// With no steps left nothing is named, so ReleaseUnnamed deletes all elements the history was
// holding. Listeners are called only if there was something to clear.
void CUndo::Clear() {
    const bool had = !m_undo.empty() || !m_redo.empty();
    m_undo.clear();
    m_redo.clear();
    m_state = US_UNDO;
    ReleaseUnnamed();
    if (had) Announce();
}

// Decides whether an element must stay alive, looking through both stacks at remembered
// selections, item elements and z-order lists. Any further raw element pointer stored in a step
// has to be searched here as well, or ReleaseUnnamed would delete an element still in use.
bool CUndo::Names(const CWObj* element) const {
    if (!element) return false;
    for (const auto* list : {&m_undo, &m_redo})
        for (const auto& step : *list) {
            if (Contains(step->remembered, element)) return true;
            if (step->FindItem(element)) return true;
            for (const auto& it : step->items)
                for (const auto& l : it->lists)
                    if (Contains(l, element)) return true;
        }
    return false;
}

// Call this after the stacks have changed, not in between. The document is asked to release its
// own kept elements at the end, even when nothing was deleted here.
void CUndo::ReleaseUnnamed() {
    for (auto it = m_outOfLists.begin(); it != m_outOfLists.end();) {
        if (!Names(*it)) {
            delete *it;
            it = m_outOfLists.erase(it);
        } else {
            ++it;
        }
    }
    m_doc.ReleaseKeptElements();
}

// Opens the step at once, before any element is added. When joining, the call merely appends the
// remembered selection to the existing step, and no serial is taken, so Withdraw leaves that step
// alone.
UndoStep::UndoStep(CUndo& history, int type, const SelectionList* remembered)
    : m_history(history), m_type(type), m_joined(history.GetJoinFlag() != 0) {
    m_history.AddUndo(1, type, nullptr, remembered);
    if (!m_joined) m_serial = m_history.LastUndo()->serial;
}

UndoStep::UndoStep(CUndo& history, int type, const std::vector<CWObj*>* remembered)
    : m_history(history), m_type(type), m_joined(history.GetJoinFlag() != 0) {
    m_history.AddUndo(1, type, nullptr, remembered);
    if (!m_joined) m_serial = m_history.LastUndo()->serial;
}

// A step that was neither committed nor kept disappears here, which covers early returns in the
// code using it.
UndoStep::~UndoStep() { Withdraw(); }

void UndoStep::Add(CWObj* element) { Add(element, m_type); }

// The type may differ from the one the step was opened with: it sets the item's mask, while
// ApplyRule still chooses its rule by the step's type. The count goes up per call, even for an
// element already recorded, as Commit only asks whether it is zero.
void UndoStep::Add(CWObj* element, int type) {
    if (m_done) return;
    m_history.AddUndo(0, type, element, static_cast<const SelectionList*>(nullptr));
    ++m_count;
}

void UndoStep::AddData(const void* data, int size) {
    if (m_done) return;
    m_history.AddUndoData(0, m_type, data, size, nullptr);
    ++m_count;
}

// A step to which nothing was added is withdrawn, so it leaves no empty entry to undo. The result
// is true only for the call that settles the step with content.
bool UndoStep::Commit() {
    if (m_done) return false;
    if (m_count == 0) {
        Withdraw();
        return false;
    }
    m_done = true;
    return true;
}

// Unlike Commit, this keeps the step even if nothing was added to it.
void UndoStep::Keep() { m_done = true; }

void UndoStep::Withdraw() {
    if (m_done) return;
    m_done = true;
    // Only the step this object opened, and only while it is the last one.
    const CUndoData* last = m_history.LastUndo();
    // If this object opened serial 5 and another step with serial 6 followed, the serials differ
    // and nothing is dropped. Without the comparison the newer step would be lost.
    if (m_serial != 0 && last && last->serial == m_serial) m_history.DropLast();
}
