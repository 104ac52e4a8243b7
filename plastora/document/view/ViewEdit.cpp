// Small edits the design view's commands share: the installed printer
// setup, side backgrounds, angle and quarter turns of a frame, a field's
// value set and refreshed, handles placed.
#include "document/view/ViewEdit.h"

#include "document/CDDoc.h"
#include "document/DocDevManager.h"

#include "model/CGBar.h"
#include "model/CGFld.h"
#include "model/CGTrack.h"
#include "model/CGTxt.h"
#include "model/ElementLists.h"

DocDevBlock InstalledSetup(const CDDoc& doc) {
    DocDevBlock b{};
    // InstallSetup picks its store by the same test, so a block installed there is read back here
    // as long as the manager neither appears nor goes in between.
    if (g_DocDevManager) g_DocDevManager->GetDocDev(&b);
    else b = doc.Block();
    return b;
}

void InstallSetup(CDDoc& doc, const DocDevBlock& b) {
    if (g_DocDevManager) g_DocDevManager->SetDocDev(b);
    else doc.Block() = b;
}

namespace viewedit {

bool IsSideBackground(const CWObj* e) {
    if (!e) return false;
    for (const SideElementLists& s : ElementLists.sides)
        for (const CWObj* b : s.background)
            if (b == e) return true;
    return false;
}

// The remainder of a negative number is negative in C++, so negatives are lifted first: -450
// becomes -90, then 270.
int NormaliseAngle(int degrees) {
    while (degrees < 0) degrees += 360;
    return degrees % 360;
}

void TurnFrameAboutCentre(CGBase* g, int turn) {
    // Only whole quarter turns count: 450 becomes 90, one turn, while 180 gives two and leaves the
    // frame.
    if (!g || ((NormaliseAngle(turn) / 90) & 1) == 0) return;
    // A 100 by 40 frame at (10, 20) has its centre at (60, 40) and becomes 40 by 100 at (40, -10).
    // Halves round down alike each time, so a second turn restores odd sizes too.
    const int cx = g->m_x + (g->m_width >> 1), cy = g->m_y + (g->m_height >> 1);
    const int w = g->m_width, h = g->m_height;
    g->m_x = cx - (h >> 1);
    g->m_y = cy - (w >> 1);
    g->m_width = h;
    g->m_height = w;
}

void SetFieldValueAndRefresh(int fieldIndex, const QString& value) {
    if (fieldIndex < 0) return;
    CGFld* f = FindFieldByIndex(fieldIndex);
    if (!f) return;
    const std::u16string v = value.left(1023).toStdU16String();
    f->SetValue(v.c_str());
    // The field takes its value before this walk because the elements re-read it from there.
    for (SideElementLists& s : ElementLists.sides)
        for (auto* list : {&s.main, &s.overlay, &s.fluorescent})
            for (CWObj* o : *list) {
                if (o->IsDeleted() || !o->GetGraphic()) continue;
                if (o->GetType() != ET_TEXT && o->GetType() != ET_BARCODE) continue;
                if (o->GetGraphic()->GetFieldIndex() != fieldIndex) continue;
                o->GetGraphic()->RefreshFromField();
            }
}

void PlaceHandles(CWObj* e) {
    if (e && e->GetTracker()) e->GetTracker()->UpdateHandles();
}

}  // namespace viewedit
