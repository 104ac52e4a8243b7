// Re-reads a changed data field into every element of the card sides bound
// to it (pictures re-apply their adjustments) and into the magnetic cells
// that take its value.
#include "shell/FieldBindings.h"

#include "model/CGFld.h"
#include "model/CGImg.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/MagTrack.h"

namespace {
constexpr int kPictureElement = 4;
}

int RefreshFieldBindings(const CGFld& field) {
    for (SideElementLists& side : ElementLists.sides) {
        for (std::vector<CWObj*>* list : {&side.main, &side.overlay, &side.fluorescent}) {
            for (CWObj* element : *list) {
                CGBase* graphic = element ? element->GetGraphic() : nullptr;
                // Only what is bound to this field: a text or barcode bound
                // to another field keeps what it shows.
                if (!graphic || graphic->GetFieldIndex() < 0 || graphic->GetFieldIndex() != field.m_index) continue;
                graphic->RefreshFromField();
                if (element->GetType() == kPictureElement)
                    if (auto* picture = dynamic_cast<CGImg*>(graphic)) picture->ApplyAdjustments();
            }
        }
    }
    for (int t = 0; t < 4; ++t) {
        MagTrack* track = GetMagTrack(t);
        if (!track) continue;
        for (int pos = 0; pos < track->GetLength(); ++pos) {
            const MagCell* cell = track->FindCell(pos);
            if (cell && cell->m_groupStart == pos && cell->m_fieldIndex >= 0 && cell->m_fieldIndex == field.m_index)
                track->SetCellValue(pos, field.m_value);
        }
    }
    return 1;
}
