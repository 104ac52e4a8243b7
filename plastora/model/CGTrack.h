// The selection tracker of a design element: twelve drag handles around the
// element's graphic, their drawing and hit test, and the conversion of a
// mouse position during a drag into a new frame (plain, proportional,
// constrained or about the centre).
#pragma once
#include <cstdint>

class CWObj;
class CGTrack;
class QPainter;

// Edge bits of handles and hit codes.
enum EdgeBits : int {
    EDGE_LEFT = 1,
    EDGE_RIGHT = 2,
    EDGE_TOP = 4,
    EDGE_BOTTOM = 8,
    EDGE_CENTER = 16,
    EDGE_RADIUS = 32,
    EDGE_SPECIAL2 = 64,
    EDGE_SPECIAL3 = 128,
    EDGE_BODY = 0x8000,
};
inline constexpr int kHandleCount = 12;

int HandleBitFromIndex(int index);
int EdgeBitsFromHandle(int index);
// The handle an edge-bit word names; -1 for the body, -2 for none.
int HandleFromEdgeBits(int bits);

class CGTrackBar {
public:
    CGTrackBar(CGTrack* tracker, int index) : m_index(index), m_tracker(tracker) {}
    virtual ~CGTrackBar() = default;
    virtual void Draw(QPainter* dc);

    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    void SetPos(int x, int y) { m_x = x; m_y = y; }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    int GetIndex() const { return m_index; }
    void SetShown(int shown) { m_shown = shown; }

private:
    int32_t m_state = -1;  // -1 hidden, 0 primary selection, 1 further selection
    int32_t m_shown = 0;
    int32_t m_index;
    int32_t m_x = 0, m_y = 0;
    CGTrack* m_tracker;
};

class CGTrack {
public:
    explicit CGTrack(int mask);
    virtual ~CGTrack();
    CGTrack(const CGTrack&) = delete;
    CGTrack& operator=(const CGTrack&) = delete;

    virtual void Draw(QPainter* dc);
    // Edge bits of the handle under the point (the last in index order), 0
    // when none or the handles are hidden.
    virtual int HitHandle(int x, int y);
    virtual void SetActiveHandle(int edgeBits);
    virtual int GetActiveEdges() const { return m_activeEdges; }
    virtual void TrackHandle(int x, int y);
    virtual void ClearActive() { m_activeEdges = 0; }
    // Places the handles on the owner's frame; returns 1 when placed.
    virtual int UpdateHandles();

    void ResizeProportional(int x, int y);
    void ResizeConstrained(int x, int y);
    void ResizeFromCenter(int x, int y);

    void SetOwner(CWObj* owner) { m_owner = owner; }
    CWObj* GetOwner() const { return m_owner; }
    int GetHandleCount() const { return m_handleCount; }
    int GetTrackState() const { return m_trackState; }
    void SetHandles(int shown, int unused);
    int GetHandleMask() const { return m_shown; }
    void SetPrimary(int primary);
    int GetActiveHandle() const { return m_startEdges; }
    void StartDrag() { m_startEdges = m_activeEdges; }
    CGTrackBar* GetHandle(int index) const {
        return index >= 0 && index < kHandleCount ? m_handles[index] : nullptr;
    }
    int GetGrabX() const { return m_grabX; }
    int GetGrabY() const { return m_grabY; }
    void SetGrabOffset(int x, int y) { m_grabX = x; m_grabY = y; }
    // Toggles bits of the active edge word (a drag crossing an edge).
    void ToggleActiveEdges(int bits) { m_activeEdges ^= bits; }

private:
    int32_t m_handleCount = 0;
    CGTrackBar* m_handles[kHandleCount] = {};
    int32_t m_activeEdges = 0;
    int32_t m_startEdges = 0;
    int32_t m_trackState = -1;
    int32_t m_shown = 0;
    CWObj* m_owner = nullptr;
    int32_t m_grabX = -100, m_grabY = -100;
};
