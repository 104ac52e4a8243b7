// The arrangement edits over a selection.
#include "model/SelectionEdits.h"

#include <algorithm>

#include "model/CGBase.h"
#include "model/CGImg.h"
#include "model/CGTrack.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/ElementRotation.h"

namespace {

// Reports each element of the selection that has a frame to the sink, then
// lets `change` edit it (false: it stayed as it was); returns those edited.
template <class Fn>
std::vector<CWObj*> EachFramed(const SelectionList& selection, IElementChangeSink& sink, Fn change) {
    std::vector<CWObj*> changed;
    const std::vector<CWObj*> elements(selection.begin(), selection.end());
    for (CWObj* e : elements) {
        CGBase* g = e->GetGraphic();
        if (!g) continue;
        sink.Changing(e);
        if (change(e, g)) changed.push_back(e);
    }
    return changed;
}

}  // namespace

bool ChangesSize(SelectionAlign how) {
    return how == SelectionAlign::SameWidth || how == SelectionAlign::SameHeight || how == SelectionAlign::SameSize;
}

std::vector<CWObj*> AlignToPrimary(const SelectionList& selection, SelectionAlign how, IElementChangeSink& sink) {
    CWObj* ref = selection.empty() ? nullptr : selection.front();
    if (!ref || !ref->GetGraphic()) return {};
    const CGBase r = *ref->GetGraphic();
    return EachFramed(selection, sink, [&](CWObj* e, CGBase* g) {
        if (e == ref) return false;
        switch (how) {
        case SelectionAlign::Left: g->m_x = r.m_x; break;
        case SelectionAlign::Right: g->m_x = r.m_x + r.m_width - g->m_width; break;
        case SelectionAlign::Top: g->m_y = r.m_y; break;
        case SelectionAlign::Bottom: g->m_y = r.m_y + r.m_height - g->m_height; break;
        case SelectionAlign::SameWidth: g->m_width = r.m_width; break;
        case SelectionAlign::SameHeight: g->m_height = r.m_height; break;
        case SelectionAlign::SameSize:
            g->m_width = r.m_width;
            g->m_height = r.m_height;
            break;
        }
        return true;
    });
}

std::vector<CWObj*> CentreOnCard(const SelectionList& selection, bool horizontal, int cardWidth, int cardHeight,
                                 IElementChangeSink& sink) {
    const RectRecord u = Selection::BoundsOf(selection);
    const int dx = horizontal ? ((cardWidth - u.Width()) >> 1) - u.left : 0;
    const int dy = horizontal ? 0 : ((cardHeight - u.Height()) >> 1) - u.top;
    return EachFramed(selection, sink, [&](CWObj*, CGBase* g) {
        const RectRecord r = g->GetRect();
        g->SetRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy, 1);
        return true;
    });
}

std::vector<CWObj*> SpaceEvenly(const SelectionList& selection, bool horizontal, IElementChangeSink& sink) {
    auto lo = [horizontal](const CGBase* g) { return horizontal ? g->m_x : g->m_y; };
    auto len = [horizontal](const CGBase* g) { return horizontal ? g->m_width : g->m_height; };
    // By the lower edge; among equal edges in selection order.
    std::vector<CWObj*> order;
    double L = 0, R = 0, S = 0;
    for (CWObj* e : selection) {
        const CGBase* g = e->GetGraphic();
        if (!g) continue;
        auto at = std::find_if(order.begin(), order.end(), [&](CWObj* o) { return lo(o->GetGraphic()) > lo(g); });
        const bool first = order.empty();
        order.insert(at, e);
        L = first ? lo(g) : std::min(L, double(lo(g)));
        R = first ? lo(g) + len(g) : std::max(R, double(lo(g) + len(g)));
        S += len(g);
    }
    std::vector<CWObj*> changed;
    if (order.size() < 2) return changed;
    const double gap = (R - L - S) / double(order.size() - 1);
    double offset = len(order.front()->GetGraphic());
    for (std::size_t i = 1; i < order.size(); ++i) {
        CWObj* e = order[i];
        CGBase* g = e->GetGraphic();
        sink.Changing(e);
        const int edge = static_cast<int>(L + offset + gap);
        RectRecord r = g->GetRect();
        if (horizontal) r = {edge, r.top, edge + g->m_width, r.bottom};
        else r = {r.left, edge, r.right, edge + g->m_height};
        g->SetRect(r.left, r.top, r.right, r.bottom, 1);
        changed.push_back(e);
        offset += len(g) + gap;
    }
    return changed;
}

std::vector<CWObj*> TurnSelection(const SelectionList& selection, int angle, IElementChangeSink& sink) {
    const bool quarter = angle != 180;
    return EachFramed(selection, sink, [&](CWObj* e, CGBase* g) {
        if (auto* img = dynamic_cast<CGImg*>(g)) {
            if (quarter) SwapImageFitForRotation(img, img->m_zoomMethod, angle, 0);
            RotatedImageArrange(img, img->m_arrange, angle, 0);
            int rotation = img->m_rotation, fx = img->GetFlipX(), fy = img->GetFlipY();
            img->RotateBy(angle, &rotation, &fx, &fy, 1);
        } else {
            if (auto* t = dynamic_cast<CGTxt*>(g)) {
                const uint16_t m[4] = {t->m_marginLeft, t->m_marginTop, t->m_marginRight, t->m_marginBottom};
                uint16_t o[4];
                for (int i = 0; i < 4; ++i) {
                    const int from = angle == 90 ? (i + 3) % 4 : angle == 270 ? (i + 1) % 4 : (i + 2) % 4;
                    o[i] = m[from];
                }
                t->m_marginLeft = o[0];
                t->m_marginTop = o[1];
                t->m_marginRight = o[2];
                t->m_marginBottom = o[3];
            }
            g->m_rotation = (g->m_rotation + angle) % 360;
            if (quarter) {
                RectRecord r;
                RotateElementFrame(&r, e, angle, 1);
            }
        }
        return true;
    });
}

std::vector<CWObj*> MirrorSelection(const SelectionList& selection, bool horizontal, IElementChangeSink& sink) {
    return EachFramed(selection, sink, [&](CWObj*, CGBase* g) {
        if (auto* img = dynamic_cast<CGImg*>(g)) {
            int rotation = img->m_rotation, fx = img->GetFlipX(), fy = img->GetFlipY();
            if (horizontal) img->FlipHorizontal(&rotation, &fx, &fy, 1);
            else img->FlipVertical(&rotation, &fx, &fy, 1);
            img->ApplyAdjustments();
        } else {
            const RectRecord r = g->GetRect();
            if (horizontal) g->SetRect(r.right, r.top, r.left, r.bottom, 1);
            else g->SetRect(r.left, r.bottom, r.right, r.top, 1);
        }
        return true;
    });
}

namespace {

bool Marked(const CWObj* e) { return e->GetTracker() && e->GetTracker()->GetHandleMask() != 0; }

bool TowardsFront(StackMove how) { return how == StackMove::ToFront || how == StackMove::Forward; }

// Moves the marked elements of a list to its end (or front), keeping their
// relative order.
void MoveMarked(std::vector<CWObj*>& list, bool toEnd) {
    std::vector<CWObj*> marked, rest;
    for (CWObj* e : list) (Marked(e) ? marked : rest).push_back(e);
    list.clear();
    if (toEnd) {
        list = rest;
        list.insert(list.end(), marked.begin(), marked.end());
    } else {
        list = marked;
        list.insert(list.end(), rest.begin(), rest.end());
    }
}

// One place forward (or back) for every marked element of a list, a run of
// adjacent marked elements moving past the next unmarked one.
void StepMarked(std::vector<CWObj*>& list, bool forward) {
    if (!forward) std::reverse(list.begin(), list.end());
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        if (!Marked(list[std::size_t(i)])) continue;
        int end = i;  // the run is [start, end]
        int start = i;
        while (start > 0 && Marked(list[std::size_t(start - 1)])) --start;
        if (end + 1 < int(list.size())) {
            CWObj* next = list[std::size_t(end + 1)];
            list.erase(list.begin() + end + 1);
            list.insert(list.begin() + start, next);
        }
        i = start;
    }
    if (!forward) std::reverse(list.begin(), list.end());
}

}  // namespace

bool StackBlocked(const SideElementLists& side, StackMove how) {
    const bool front = TowardsFront(how);
    for (const auto* list : {&side.main, &side.overlay, &side.fluorescent})
        for (const CWObj* e : *list)
            if (Marked(e) && (front ? list->back() == e : list->front() == e)) return true;
    return false;
}

void StackMarked(SideElementLists& side, StackMove how) {
    for (auto* list : {&side.main, &side.overlay, &side.fluorescent}) {
        if (how == StackMove::ToFront || how == StackMove::ToBack) MoveMarked(*list, how == StackMove::ToFront);
        else StepMarked(*list, how == StackMove::Forward);
    }
}
