// The design view's state the document reads: the active view, background
// edit and the background shown on each side, and the defaults of new
// elements.
#include "document/CDView.h"

#include "core/CommandIds.h"
#include "document/CDDoc.h"

namespace {
CDView* g_activeView = nullptr;
}

CDView* CDView::GetActiveViewOfFrame() { return g_activeView; }
void CDView::SetActiveViewOfFrame(CDView* view) { g_activeView = view; }

int CDView::GetFrameValue(int side) const { return side >= 0 && side < 4 ? m_backgroundEdit[side] : 0; }
bool CDView::IsBackgroundEditMode() const { return m_backgroundEdit[0] != 0 || m_backgroundEdit[1] != 0; }
void CDView::SetBackgroundEdit(int side, int on) {
    if (side >= 0 && side < 4) m_backgroundEdit[side] = on;
}
int CDView::GetSideBackground(int side) const { return side >= 0 && side < 4 ? m_backgroundShown[side] : 0; }
void CDView::SetSideBackground(int side, int on) {
    if (side >= 0 && side < 4) m_backgroundShown[side] = on;
}

void CDView::OnCommand(int id) {
    if (id == ID_EDIT_BACKGROUND_PICTURE) {
        const int s = m_currentSide & 3;
        m_backgroundEdit[s] = m_backgroundEdit[s] ? 0 : 1;
    }
}

ViewElementDefaults& GetViewElementDefaults() {
    static ViewElementDefaults d;
    return d;
}
