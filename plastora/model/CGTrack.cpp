// The selection tracker: the mapping between handle indexes and edge bits,
// the handles' drawing and hit test, and the new frame a handle drag gives.
#include "model/CGTrack.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "model/CGShapes.h"
#include "model/CWObj.h"

// Turns mouse positions into new frames for the owner's graphic and keeps the handles on that
// frame. HitHandle gives an edge word, SetActiveHandle stores it, StartDrag remembers it as the
// starting word, and the tracking and resizing methods compare the two to see whether the pointer
// has crossed the opposite edge. Each of those methods sets the frame first and then calls
// UpdateHandles, which reads it back from the graphic. The handles belong to the tracker, and each
// one decides for itself whether it is drawn.
int HandleBitFromIndex(int index) { return index >= 0 && index <= 10 ? 1 << index : 2048; }

int EdgeBitsFromHandle(int index) {
    // Corners combine two edges: handle 0 is left and top, 1 + 4 = 5, and handle 7 is right and
    // bottom, 2 + 8 = 10. Handles 8 to 11 have one bit each, which HandleFromEdgeBits turns back.
    static constexpr int kEdges[kHandleCount] = {5, 4, 6, 1, 2, 9, 8, 10, 16, 32, 64, 128};
    if (index == -1) return EDGE_BODY;
    if (index < 0 || index >= kHandleCount) return 0;
    return kEdges[index];
}

int HandleFromEdgeBits(int bits) {
    // The four edge bits win over the higher ones. The word 9 splits into h = 1 and v = 8 and
    // gives handle 5; the word 2 has no vertical part and gives handle 4.
    if (bits & 15) {
        const int h = bits & 3;
        const int horizontal = h == 1 ? 3 : h == 2 ? 4 : -2;
        const int v = bits & 12;
        if (v == 4) return h == 1 ? 0 : h == 2 ? 2 : 1;
        if (v == 8) return h == 1 ? 5 : h == 2 ? 7 : 6;
        return horizontal;
    }
    if (bits & EDGE_BODY) return -1;
    // The higher bits must stand alone: a mixture such as 16 + 32 names no handle and gives -2.
    switch (bits) {
    case 16: return 8;
    case 32: return 9;
    case 64: return 10;
    case 128: return 11;
    default: return -2;
    }
}

void CGTrackBar::Draw(QPainter* dc) {
    if (!m_shown || m_state == -1) return;
    // Handles keep their pixel size at every zoom: the box is made in device
    // pixels around the centre mapped through the painter's whole mapping
    // (world transform, window and viewport).
    const QPoint c = dc->combinedTransform().map(QPoint(m_x, m_y));
    const int px = c.x(), py = c.y();
    QRect box = m_index <= 8 ? QRect(QPoint(px - 4, py - 4), QPoint(px + 4, py + 4))
                             : QRect(QPoint(px - 3, py - 3), QPoint(px + 4, py + 4));
    dc->save();
    // The centre is already in device pixels, so the painter's mapping must be dropped or it would
    // be applied twice.
    dc->resetTransform();
    const QPen currentPen = dc->pen();
    if (m_index <= 7) {
        QColor fill = Qt::white;
        // The layer colour marks handles of the primary selection; a further selection, state 1,
        // keeps white.
        if (m_state == 0 && m_tracker && m_tracker->GetOwner() && m_tracker->GetOwner()->GetGraphic()) {
            switch (m_tracker->GetOwner()->GetGraphic()->GetLayer()) {
            case 1: fill = QColor(50, 50, 255); break;
            case 2: fill = Qt::black; break;
            case 4: fill = QColor(144, 144, 144); break;
            default: fill = Qt::white; break;
            }
        }
        // A box given by its inclusive corners covers right - left pixels
        // like the device's rectangle fill.
        dc->fillRect(QRect(box.left(), box.top(), box.width() - 1, box.height() - 1), fill);
        dc->setBrush(Qt::NoBrush);
        // A one pixel pen covers one pixel more than the rectangle's width. The box is 9 wide, so
        // the fill takes 8 pixels and a rectangle of width 7 puts its border on the outermost of
        // them.
        dc->setPen(currentPen.style() == Qt::NoPen ? QPen(Qt::black) : currentPen);
        dc->drawRect(QRect(box.left(), box.top(), box.width() - 2, box.height() - 2));
    } else if (m_index == 8) {
        dc->setBrush(QColor(255, 255, 0));
        dc->setPen(QPen(Qt::black));
        dc->drawEllipse(QRect(box.left(), box.top(), box.width() - 2, box.height() - 2));
    } else {
        dc->setBrush(QColor(255, 255, 0));
        if (currentPen.style() == Qt::NoPen) dc->setPen(QPen(Qt::black));
        // The box reaches from -3 to +4 about the mapped centre; the shift rounds the half down,
        // so the diamond sits exactly on that centre.
        const int cx = (box.left() + box.right()) >> 1, cy = (box.top() + box.bottom()) >> 1;
        QPolygon diamond;
        diamond << QPoint(cx, cy - 4) << QPoint(cx + 4, cy) << QPoint(cx, cy + 4) << QPoint(cx - 4, cy)
                << QPoint(cx, cy - 4);
        dc->drawPolygon(diamond);
    }
    dc->restore();
}

// Creates every handle, also those missing from the mask, so the other methods can index the array
// without null tests. Handles outside the mask stay in state -1, and m_handleCount counts the
// others.
CGTrack::CGTrack(int mask) {
    for (int i = 0; i < kHandleCount; ++i) {
        m_handles[i] = new CGTrackBar(this, i);
        if (mask & HandleBitFromIndex(i)) {
            m_handles[i]->SetState(1);
            ++m_handleCount;
        }
    }
}

CGTrack::~CGTrack() {
    for (CGTrackBar*& h : m_handles) {
        delete h;
        h = nullptr;
    }
}

void CGTrack::Draw(QPainter* dc) {
    for (CGTrackBar* h : m_handles) h->Draw(dc);
}

int CGTrack::HitHandle(int x, int y) {
    if (!m_shown) return 0;
    int hit = -2;
    for (int i = 0; i < kHandleCount; ++i) {
        const CGTrackBar* h = m_handles[i];
        if (h->GetState() == -1) continue;
        // The reach is 4 units in the coordinates of the frame, not in device pixels as in
        // drawing. The loop goes on after a match, so of overlapping handles the one with the
        // highest index wins.
        if (std::abs(x - h->GetX()) <= 4 && std::abs(y - h->GetY()) <= 4) hit = i;
    }
    return hit == -2 ? 0 : EdgeBitsFromHandle(hit);
}

// Bits that name no handle only set the active word; no handle changes.
void CGTrack::SetActiveHandle(int edgeBits) {
    m_activeEdges = edgeBits;
    // Forgets the grab offset of the last drag, so that the next body drag in TrackHandle takes a
    // new one.
    m_grabX = m_grabY = -100;
    const int h = HandleFromEdgeBits(edgeBits);
    if (h >= 0 && h < kHandleCount) m_handles[h]->SetState(1);
}

int CGTrack::UpdateHandles() {
    if (!m_owner || !m_owner->GetGraphic()) return 0;
    CGBase* g = m_owner->GetGraphic();
    const RectRecord r = g->GetRect();
    const int l = r.left, t = r.top, rr = r.right, b = r.bottom;
    const int mx = (l + rr) >> 1, my = (t + b) >> 1;
    const QPoint places[9] = {{l, t}, {mx, t}, {rr, t}, {l, my}, {rr, my}, {l, b}, {mx, b}, {rr, b}, {mx, my}};
    for (int i = 0; i < 9; ++i) m_handles[i]->SetPos(places[i].x(), places[i].y());
    const int type = m_owner->GetType();
    if (type == ET_RRECT || type == ET_IMAGE) {
        int radius = 0;
        if (const auto* rr2 = dynamic_cast<const CGRRect*>(g)) radius = rr2->GetRadius();
        // In 64 bits: a radius read from a damaged design may be huge.
        const int64_t at = int64_t(std::min(rr - l, b - t) >> 1) * radius / 100 + l;
        m_handles[9]->SetPos(int(std::clamp<int64_t>(at, INT32_MIN, INT32_MAX)), t - 15);
    } else if (type == ET_LINE) {
        bool anyPrimary = false;
        // The state has to be read before the corners change below, since two of them are set to
        // -1 and would lose the mark of the primary selection.
        for (const CGTrackBar* h : m_handles) anyPrimary = anyPrimary || h->GetState() == 0;
        const int s = anyPrimary ? 0 : 1;
        // Equal flips mean the line runs from top left to bottom right, so handles 0 and 7 sit on
        // its ends; unequal flips put the ends at 2 and 5. The other two corners are hidden.
        const bool same = (g->GetFlipX() != 0) == (g->GetFlipY() != 0);
        m_handles[same ? 0 : 2]->SetState(s);
        m_handles[same ? 7 : 5]->SetState(s);
        m_handles[same ? 2 : 0]->SetState(-1);
        m_handles[same ? 5 : 7]->SetState(-1);
    }
    return 1;
}

void CGTrack::TrackHandle(int x, int y) {
    if (!m_owner || !m_owner->GetGraphic()) return;
    CGBase* g = m_owner->GetGraphic();
    RectRecord r = g->GetRect();
    const int a = m_activeEdges, s = m_startEdges;
    if (((a & 2) && (s & 1)) || ((a & 1) && (s & 2))) std::swap(r.left, r.right);
    if (((a & 8) && (s & 4)) || ((a & 4) && (s & 8))) std::swap(r.top, r.bottom);
    if (a == EDGE_BODY) {
        const int dx = x - r.left, dy = y - r.top;
        // -100 in either value means that no offset is held. The first body call only records it:
        // with left 100 and the pointer at 130 it keeps 30. A later call at 140 then puts left at
        // 110 and keeps the size.
        if (m_grabX == -100 || m_grabY == -100) {
            m_grabX = dx;
            m_grabY = dy;
        } else {
            const int w = r.right - r.left, h = r.bottom - r.top;
            r.left = x - m_grabX;
            r.top = y - m_grabY;
            r.right = r.left + w;
            r.bottom = r.top + h;
        }
    }
    if (a & 1) r.left = x;
    if (a & 2) r.right = x;
    if (a & 4) r.top = y;
    if (a & 8) r.bottom = y;
    if (a != EDGE_BODY) {
        // Exclusive or with 3 turns left into right and back, and 12 does the same for top and
        // bottom. The tests for the extra unit below read the changed word, while a still holds
        // the old one.
        if (r.right < r.left) m_activeEdges ^= 3;
        if (r.bottom < r.top) m_activeEdges ^= 12;
    }
    if (m_activeEdges & 2) r.right += 1;
    if (m_activeEdges & 8) r.bottom += 1;
    g->SetRect(r, 1);
    UpdateHandles();
}

namespace {

// The partner's frame serves as the reference when there is one; otherwise it is the present frame
// of the graphic being resized. The owner must have a graphic, which the callers check first.
RectRecord StartFrame(CWObj* owner) {
    CWObj* partner = owner->GetPartner();
    const CGBase* g = partner && partner->GetGraphic() ? partner->GetGraphic() : owner->GetGraphic();
    return g->GetRect();
}

RectRecord Normalised(RectRecord r) {
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    return r;
}

}  // namespace

void CGTrack::ResizeProportional(int x, int y) {
    if (!m_owner || !m_owner->GetGraphic()) return;
    const RectRecord o = StartFrame(m_owner);
    const int start = m_startEdges, cur = m_activeEdges;
    // Crossed means that the active edge is opposite to the one the drag began with. The method
    // does not toggle the edges itself, so the active word must be up to date before the call.
    const bool crossedX = ((cur & 2) && (start & 1)) || ((cur & 1) && (start & 2));
    const bool crossedY = ((cur & 8) && (start & 4)) || ((cur & 4) && (start & 8));
    int w = 0, h = 0;
    if (cur & 1) w = (crossedX ? o.left : o.right) - x;
    else if (cur & 2) w = x - (crossedX ? o.right : o.left);
    if (cur & 4) h = (crossedY ? o.top : o.bottom) - y;
    else if (cur & 8) h = y - (crossedY ? o.bottom : o.top);
    const int W = o.right - o.left, H = o.bottom - o.top;
    // The longer side of the reference leads. A 200 by 100 frame dragged to w = 300 gets h = 300 *
    // 100 / 200 = 150. With a side handle the other axis keeps its reference edges, because only
    // active edges are moved below.
    if (std::abs(W) >= std::abs(H) && W != 0 && w != 0) h = static_cast<int>(static_cast<long long>(w) * H / W);
    else if (std::abs(W) < std::abs(H) && H != 0 && h != 0) w = static_cast<int>(static_cast<long long>(h) * W / H);
    RectRecord r = o;
    if (cur & 1) {
        // After a crossing the fixed edge becomes the far side of the new frame. A drag begun at
        // the right of 100 to 300 and now at x 60 has w = 40 and gives 60 to 100.
        if (crossedX) r.right = o.left;
        r.left = r.right - w;
    }
    if (cur & 2) {
        if (crossedX) r.left = o.right;
        r.right = r.left + w;
    }
    if (cur & 4) {
        if (crossedY) r.bottom = o.top;
        r.top = r.bottom - h;
    }
    if (cur & 8) {
        if (crossedY) r.top = o.bottom;
        r.bottom = r.top + h;
    }
    m_owner->GetGraphic()->SetRect(Normalised(r), 1);
    UpdateHandles();
}

void CGTrack::ResizeConstrained(int x, int y) {
    if (!m_owner || !m_owner->GetGraphic()) return;
    RectRecord r = m_owner->GetGraphic()->GetRect();
    const int cur = m_activeEdges;
    int w = 0, h = 0;
    if (cur & 1) w = r.right - x;
    if (cur & 2) w = x - r.left;
    if (cur & 4) h = r.bottom - y;
    if (cur & 8) h = y - r.top;
    if (m_owner->GetType() != ET_LINE) {
        w = h = std::max(w, h);
    } else if (w != 0) {
        // Snaps a line to a direction by four times its slope. For w = 100, h = 40 gives 1 and a
        // level line, h = 200 gives 8 and an upright one, and h = 60 gives 2 and a diagonal of 100
        // by 100. The test for w before it avoids a division by zero.
        const int c = h * 4 / w;
        if (c <= 1) h = 0;
        else if (c > 7) w = 0;
        else w = h = std::max(w, h);
    }
    if (cur & 1) r.left = r.right - w;
    else if (cur & 2) r.right = r.left + w;
    else {
        r.left -= w >> 1;
        r.right += w >> 1;
    }
    if (cur & 4) r.top = r.bottom - h;
    else if (cur & 8) r.bottom = r.top + h;
    else {
        r.top -= h >> 1;
        r.bottom += h >> 1;
    }
    m_owner->GetGraphic()->SetRect(r, 1);
    UpdateHandles();
}

// The pointer is not used: the dragged corner is taken from the graphic's present frame, so that
// frame must already follow the mouse.
void CGTrack::ResizeFromCenter(int, int) {
    if (!m_owner || !m_owner->GetGraphic()) return;
    CGBase* g = m_owner->GetGraphic();
    const RectRecord r = g->GetRect();
    const RectRecord o = StartFrame(m_owner);
    const int cur = m_activeEdges;
    const int a = (cur & 1) ? r.left : r.right;
    const int b = (cur & 4) ? r.top : r.bottom;
    const int c = (o.left + o.right) >> 1, d = (o.top + o.bottom) >> 1;
    // Mirrors the dragged corner about the reference centre. A reference of 100 to 200 has its
    // centre at 150; with the dragged edge at 230 the opposite one goes to 300 - 230 = 70.
    g->SetRect(Normalised({2 * c - a, 2 * d - b, a, b}), 1);
    // A flip is set when the dragged corner lies left of or above the centre, which makes that
    // corner the end point of a line. It follows SetRect, so these values are the ones that stay.
    g->SetFlipX(2 * c - 2 * a > 0 ? 1 : 0);
    g->SetFlipY(2 * d - 2 * b > 0 ? 1 : 0);
    UpdateHandles();
}

void CGTrack::SetHandles(int shown, int) {
    m_shown = shown;
    // The tracker's own flag governs HitHandle and the handles' flags govern drawing, so both are
    // set. The loop ends at index 10, and handle 11 keeps the flag it has.
    for (int i = 0; i <= 10; ++i) m_handles[i]->SetShown(shown);
}

void CGTrack::SetPrimary(int primary) {
    // Hidden handles stay at -1, so changing the selection does not bring back handles that the
    // mask or a line's direction has turned off.
    for (CGTrackBar* h : m_handles)
        if (h->GetState() == 0 || h->GetState() == 1) h->SetState(primary ? 0 : 1);
}
