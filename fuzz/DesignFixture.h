// What the design targets share: the start (scratch registry store, the
// application object, boxes answered, the frame's design view) and the
// element builder of their seeds.
#pragma once
#include <cstdlib>

#include "FuzzSupport.h"
#include "document/CDView.h"
#include "model/CWObj.h"

namespace brelo::fuzz {

inline void PrepareDesignTarget() {
    ::setenv("BRELO_ROOT", ScratchFolder().c_str(), 1);
    EnsureGuiApplication();
    AnswerMessageBoxes();
    static CDView view;  // the frame's view, as long as the process
    CDView::SetActiveViewOfFrame(&view);
}

// An element of a kind on a side and layer, at x.
inline CWObj* SeedElement(int type, int side, int layer, int x) {
    return CreateElement(uint8_t(side), uint8_t(layer), 0, type, RectRecord{x, 30, x + 200, 130},
                         PenRecord{0, 2, 0x101010}, FillRecord{1, 0x00A0B0C0, 0}, TextPropsRecord{},
                         LaserRecord{60, 1, 0, 0});
}

}  // namespace brelo::fuzz
