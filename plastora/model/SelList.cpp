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

void Selection::Announce() {
    if (batchDepth_ > 0) {
        pending_ = true;
        return;
    }
    pending_ = false;
    const auto copy = listeners_;  // a listener may add or remove listeners
    for (const auto& [key, fn] : copy)
        if (fn) fn();
}

int Selection::AddListener(SelectionListener listener) {
    const int key = nextKey_++;
    listeners_.emplace_back(key, std::move(listener));
    return key;
}

void Selection::RemoveListener(int key) {
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [key](const auto& p) { return p.first == key; }),
        listeners_.end());
}

Selection::Batch::Batch(Selection& selection) : selection_(selection) { ++selection_.batchDepth_; }

Selection::Batch::~Batch() {
    if (--selection_.batchDepth_ == 0 && selection_.pending_) selection_.Announce();
}

// The summary and the trackers' primary marks from the list.
void Selection::RecomputeSummary() {
    summary_ = Summary{};
    bool first = true;
    for (CWObj* e : list_) {
        if (!e) continue;
        Tracker(e, first ? 1 : 0);
        summary_.typeMask |= 1 << (e->GetType() & 31);
        QString text;
        int size = 0, kind = -1;
        const bool has = TextAndSize(e, text, size, kind);
        if (first) {
            if (has) {
                summary_.text = text;
                summary_.fontSize = size;
                summary_.barcodeKind = kind == -2 ? -1 : kind;
            }
            first = false;
            continue;
        }
        if (!has) continue;
        if (summary_.text == QStringLiteral("?")) summary_.text = text;
        else if (summary_.text != text) summary_.text.clear();
        if (summary_.fontSize == -1) summary_.fontSize = size;
        else if (summary_.fontSize != size) summary_.fontSize = 0;
        if (kind == -2 || kind != summary_.barcodeKind) summary_.barcodeKind = -1;
    }
}

void Selection::Refresh() {
    RecomputeSummary();
    Announce();
}

void Selection::Select(CWObj* element, int flag) {
    if (!element) return;
    list_.remove(element);
    if (flag) list_.push_back(element);
    else list_.push_front(element);
    Refresh();
}

void Selection::Deselect(CWObj* element) {
    auto it = std::find(list_.begin(), list_.end(), element);
    const bool was = it != list_.end();
    if (was) list_.erase(it);
    if (element)
        if (CGTrack* t = element->GetTracker()) t->SetHandles(0, 0);
    // Nothing left the list: nothing to announce.
    if (was) Refresh();
    else RecomputeSummary();
}

void Selection::Clear() {
    Batch batch(*this);
    const SelectionList copy = list_;
    for (CWObj* e : copy) Deselect(e);
    list_.clear();
    summary_.typeMask = 0;
    summary_.barcodeKind = -1;
}

void Selection::Reorder(const SelectionList& order) {
    SelectionList next;
    for (CWObj* e : order) {
        if (!Contains(e) || std::find(next.begin(), next.end(), e) != next.end()) return;
        next.push_back(e);
    }
    if (next.size() != list_.size() || next == list_) return;
    list_ = std::move(next);
    Refresh();
}

bool Selection::Forget(const CWObj* element) {
    auto it = std::find(list_.begin(), list_.end(), element);
    if (it == list_.end()) return false;
    list_.erase(it);
    return true;
}

int Selection::Contains(const CWObj* element) const {
    return std::find(list_.begin(), list_.end(), element) != list_.end() ? 1 : 0;
}

RectRecord Selection::BoundsOf(const SelectionList& list) {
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

namespace {

void ClearLists(Selection* selection) {
    bool deselected = false;
    for (SideElementLists& side : ElementLists.sides) {
        for (std::vector<CWObj*>* list : {&side.main, &side.overlay, &side.fluorescent, &side.background}) {
            for (CWObj* e : *list) {
                if (selection && selection->Forget(e)) deselected = true;  // no dangling selection
                delete e;
            }
            // The capacity goes too: a cleared design holds nothing.
            std::vector<CWObj*>().swap(*list);
        }
        side.colors[0] = 0xFFFFFF;
        side.colors[1] = 0;
    }
    if (deselected) selection->Refresh();
}

}  // namespace

void ClearAllElementLists(Selection& selection) { ClearLists(&selection); }

void ClearAllElementLists() { ClearLists(nullptr); }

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
