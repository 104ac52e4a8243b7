// The selection list and the summary of what the selected elements share,
// its listeners, the clipboard state's arithmetic, the user settings new elements
// read (picture scale and move steps, text option) and the lists' clean-up.
#include "model/SelList.h"

#include "model/BarcodeTable.h"
#include "model/CGBar.h"
#include "model/CGTrack.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"

#include <algorithm>

namespace {

struct SelectionSummary {
    int typeMask = 0;
    QString text = QStringLiteral("?");
    int fontSize = -1;
    int barcodeKind = -1;
};

SelectionSummary g_summary;

struct Listeners {
    std::vector<std::pair<int, SelectionListener>> list;
    int nextKey = 1;
    int batchDepth = 0;
    bool pending = false;
};
Listeners& SelectionListeners() {
    static Listeners l;
    return l;
}

// One announcement of a change, or a pending one inside a batch.
void Announce() {
    Listeners& l = SelectionListeners();
    if (l.batchDepth > 0) {
        l.pending = true;
        return;
    }
    l.pending = false;
    const auto copy = l.list;  // a listener may add or remove listeners
    for (const auto& [key, fn] : copy)
        if (fn) fn();
}
int g_imageScaleSteps[3] = {1, 5, 10};
int g_imageMoveSteps[3] = {1, 8, 16};
int g_barcodeSizeByFrame = 0;
int g_textOption = 0;

// The value and size a text or barcode element brings to the summary.
bool TextAndSize(CWObj* e, QString& text, int& size, int& kind) {
    CGBase* g = e->GetGraphic();
    if (e->GetType() == ET_TEXT) {
        if (auto* t = dynamic_cast<CGTxt*>(g)) {
            text = t->GetText();
            size = t->m_size;
            kind = -2;  // not a barcode
            return true;
        }
    } else if (e->GetType() == ET_BARCODE) {
        if (auto* b = dynamic_cast<CGBar*>(g)) {
            const char16_t* name = b->GetSymbologyName();
            text = name ? QString::fromUtf16(name) : QString();
            size = b->m_size;
            kind = BarcodeKindByName(name);
            return true;
        }
    }
    return false;
}

void Tracker(CWObj* e, int primary) {
    if (CGTrack* t = e->GetTracker()) {
        t->SetPrimary(primary);
        t->SetHandles(1, 0);
    }
}

}  // namespace

namespace {
// The list itself, changed only by the announcing operations below.
SelectionList& List() {
    static SelectionList list;
    return list;
}
}  // namespace

const SelectionList& GetSelList() { return List(); }

int AddSelectionListener(SelectionListener listener) {
    Listeners& l = SelectionListeners();
    const int key = l.nextKey++;
    l.list.emplace_back(key, std::move(listener));
    return key;
}

void RemoveSelectionListener(int key) {
    auto& list = SelectionListeners().list;
    list.erase(std::remove_if(list.begin(), list.end(), [key](const auto& p) { return p.first == key; }), list.end());
}

SelectionBatch::SelectionBatch() { ++SelectionListeners().batchDepth; }

SelectionBatch::~SelectionBatch() {
    Listeners& l = SelectionListeners();
    if (--l.batchDepth == 0 && l.pending) Announce();
}

namespace {

// The summary and the trackers' primary marks from the list.
void RecomputeSummary() {
    g_summary = SelectionSummary{};
    bool first = true;
    for (CWObj* e : GetSelList()) {
        if (!e) continue;
        Tracker(e, first ? 1 : 0);
        g_summary.typeMask |= 1 << (e->GetType() & 31);
        QString text;
        int size = 0, kind = -1;
        const bool has = TextAndSize(e, text, size, kind);
        if (first) {
            if (has) {
                g_summary.text = text;
                g_summary.fontSize = size;
                g_summary.barcodeKind = kind == -2 ? -1 : kind;
            }
            first = false;
            continue;
        }
        if (!has) continue;
        if (g_summary.text == QStringLiteral("?")) g_summary.text = text;
        else if (g_summary.text != text) g_summary.text.clear();
        if (g_summary.fontSize == -1) g_summary.fontSize = size;
        else if (g_summary.fontSize != size) g_summary.fontSize = 0;
        if (kind == -2 || kind != g_summary.barcodeKind) g_summary.barcodeKind = -1;
    }
}

}  // namespace

void RefreshSelectionState() {
    RecomputeSummary();
    Announce();
}

void SelectElement(CWObj* element, int flag) {
    if (!element) return;
    SelectionList& l = List();
    l.remove(element);
    if (flag) l.push_back(element);
    else l.push_front(element);
    RefreshSelectionState();
}

void DeselectElement(CWObj* element) {
    SelectionList& l = List();
    auto it = std::find(l.begin(), l.end(), element);
    const bool was = it != l.end();
    if (was) l.erase(it);
    if (element)
        if (CGTrack* t = element->GetTracker()) t->SetHandles(0, 0);
    // Nothing left the list: nothing to announce.
    if (was) RefreshSelectionState();
    else RecomputeSummary();
}

void ClearSelection() {
    SelectionBatch batch;
    const SelectionList copy = GetSelList();
    for (CWObj* e : copy) DeselectElement(e);
    List().clear();
    g_summary.typeMask = 0;
    g_summary.barcodeKind = -1;
}

void ReorderSelection(const SelectionList& order) {
    SelectionList next;
    for (CWObj* e : order) {
        if (!IsSelected(e) || std::find(next.begin(), next.end(), e) != next.end()) return;
        next.push_back(e);
    }
    if (next.size() != List().size() || next == List()) return;
    List() = std::move(next);
    RefreshSelectionState();
}

CWObj* GetFirstSelected() { return GetSelList().empty() ? nullptr : GetSelList().front(); }

int IsSelected(const CWObj* element) {
    const SelectionList& l = GetSelList();
    return std::find(l.begin(), l.end(), element) != l.end() ? 1 : 0;
}

RectRecord GetSelectionBounds() { return GetSelectionBounds(GetSelList()); }

RectRecord GetSelectionBounds(const SelectionList& list) {
    RectRecord r;
    bool any = false;
    for (CWObj* e : list) {
        const CGBase* g = e ? e->GetGraphic() : nullptr;
        if (!g) continue;
        const RectRecord gr = g->GetRect();
        if (!any) {
            r = gr;
            any = true;
        } else {
            r = {std::min(r.left, gr.left), std::min(r.top, gr.top), std::max(r.right, gr.right),
                 std::max(r.bottom, gr.bottom)};
        }
    }
    return r;
}

int GetSelTypeMask() { return g_summary.typeMask; }
QString GetCurSelText() { return g_summary.text; }
int GetSelFontSize() { return g_summary.fontSize; }
int GetSelSymbology() { return g_summary.barcodeKind; }

void ClipState::GrowCopyBounds(int left, int top, int right, int bottom) {
    if (copyRight != copyLeft && copyBottom != copyTop) {
        copyLeft = std::min(copyLeft, left);
        copyTop = std::min(copyTop, top);
        copyRight = std::max(copyRight, right);
        copyBottom = std::max(copyBottom, bottom);
    } else {
        copyLeft = left;
        copyTop = top;
        copyRight = right;
        copyBottom = bottom;
    }
}

void ClipState::ClearCopyBounds() { copyLeft = copyTop = copyRight = copyBottom = 0; }

void ClipState::ResetPastePosition() {
    contextX = contextY = 0;
    pasteAtPoint = 0;
    pasteX = copyLeft + 8;
    pasteY = copyTop + 8;
}

void RemoveFromList(std::vector<CWObj*>& list, CWObj* element) {
    auto it = std::find(list.begin(), list.end(), element);
    if (it != list.end()) list.erase(it);
}

void ClearAllElementLists() {
    bool deselected = false;
    for (SideElementLists& side : ElementLists.sides) {
        for (std::vector<CWObj*>* list : {&side.main, &side.overlay, &side.fluorescent, &side.background}) {
            for (CWObj* e : *list) {
                if (IsSelected(e)) {
                    List().remove(e);  // no dangling selection
                    deselected = true;
                }
                delete e;
            }
            // The capacity goes too: a cleared design holds nothing.
            std::vector<CWObj*>().swap(*list);
        }
        side.colors[0] = 0xFFFFFF;
        side.colors[1] = 0;
    }
    if (deselected) RefreshSelectionState();
}

int GetImageScaleStep(int index) { return index >= 0 && index < 3 ? g_imageScaleSteps[index] : 0; }
void SetImageScaleStep(int index, int value) {
    if (index >= 0 && index < 3) g_imageScaleSteps[index] = value;
}
int GetImageMoveStep(int index) { return index >= 0 && index < 3 ? g_imageMoveSteps[index] : 0; }
void SetImageMoveStep(int index, int value) {
    if (index >= 0 && index < 3) g_imageMoveSteps[index] = value;
}
int GetBarcodeSizeByFrame() { return g_barcodeSizeByFrame; }
void SetBarcodeSizeByFrame(int value) { g_barcodeSizeByFrame = value; }
int GetTextOption() { return g_textOption; }
void SetTextOption(int value) { g_textOption = value; }
