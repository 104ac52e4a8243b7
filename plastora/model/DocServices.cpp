// The document globals the object model reads (format version, printing
// resolution, panel polarities, text size unit) and the element lists of
// each side and layer.
#include "model/DocServices.h"

#include <algorithm>

#include "model/CWObj.h"
#include "model/ElementLists.h"

FormatVersion DocFormatVersion = kProgramFormatVersion;
int32_t DocumentResolution = 300;
int32_t OverlayPolarity = 0;
int32_t FluorescentPolarity = 1;

bool DocVersionAtLeast(int build) {
    const FormatVersion& v = DocFormatVersion;
    return v.major > 1 || (v.major == 1 && v.minor > 0) || (v.major == 1 && v.minor == 0 && v.build >= build);
}

namespace {
int g_textSizeUnit = 96;
}

void CDocDevManager::SetHighDPI(bool on) { g_textSizeUnit = on ? 72 : 96; }
int CDocDevManager::TextSizeUnit() { return g_textSizeUnit; }

DocElementLists ElementLists;

std::vector<CWObj*>& DocElementLists::ListFor(int side, int layer) {
    SideElementLists& s = sides[side & 3];
    if (layer == 4) return s.overlay;
    if (layer == 8) return s.fluorescent;
    return s.main;
}

bool DocElementLists::InBackground(const CWObj* element) const {
    for (const SideElementLists& s : sides)
        if (std::find(s.background.begin(), s.background.end(), element) != s.background.end()) return true;
    return false;
}
