// The design device's resolution per axis and the conversion between
// design dots and hundredths of a millimetre at it.
#include "model/UnitConverter.h"

#include <cmath>

#include "model/DocServices.h"

namespace {
int g_dpi[2] = {0, 0};
}

void UnitConverter::SetResolution(int dpiX, int dpiY) {
    g_dpi[0] = dpiX;
    g_dpi[1] = dpiY;
}

int UnitConverter::Resolution(int axis) {
    const int dpi = g_dpi[axis == 1 ? 1 : 0];
    if (dpi > 0) return dpi;
    return DocumentResolution > 0 ? DocumentResolution : 300;
}

int UnitConverter::Convert(int value, int direction, int axis) {
    const double dpi = Resolution(axis);
    const double out = direction == DotsToHundredthsMm ? value * 2540.0 / dpi : value * dpi / 2540.0;
    return static_cast<int>(std::lround(out));
}
