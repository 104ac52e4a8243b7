// The property mask made from a word of property groups: each set bit of
// the word sets the bits of its group.
#include "model/PropMask.h"

PropMask MaskFromGroups(uint32_t word) {
    if (word == PG_ALL_BUT_CONTENT) return PropMask::AllButContent();
    PropMask m;
    if (word & PG_PLACEMENT) m.Set(0).Set(1);
    if (word & PG_GEOMETRY) m.SetRange(3, 9);
    if (word & PG_LINE) m.SetRange(10, 12);
    if (word & PG_FILL) m.SetRange(13, 15);
    if (word & PG_RADIUS) m.Set(19);
    if (word & PG_TEXT) m.SetRange(20, 35);
    if (word & PG_PICTURE) m.Set(7).Set(19).SetRange(36, 56);
    if (word & PG_BARCODE) m.SetRange(57, 69);
    if (word & PG_BINDING) m.Set(70);
    if (word & PG_LASER) m.SetRange(16, 18);
    return m;
}
