// The design document's element lists: for each card side one list for the
// objects of layers 1 and 2, one for the overlay panel (layer 4), one for
// the fluorescent panel (layer 8) and one background list, each holding
// owned elements (deleted-marked ones stay), and the side's colour pair.
#pragma once
#include <cstdint>
#include <vector>

class CWObj;

struct SideElementLists {
    std::vector<CWObj*> main;         // layers 1 and 2
    std::vector<CWObj*> overlay;      // layer 4
    std::vector<CWObj*> fluorescent;  // layer 8
    std::vector<CWObj*> background;
    uint32_t colors[2] = {0xFFFFFF, 0};
};

struct DocElementLists {
    SideElementLists sides[4];
    // The list of a side for a layer (4 overlay, 8 fluorescent, else main).
    std::vector<CWObj*>& ListFor(int side, int layer);
    // True when the element is in the background list of a side, whatever
    // its kind.
    bool InBackground(const CWObj* element) const;
};

extern DocElementLists ElementLists;
