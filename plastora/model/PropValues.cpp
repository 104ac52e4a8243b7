// The property pages' common and apply records and the change mask, with
// the conversion of their lengths between hundredths of a millimetre and
// design dots.
#include "model/PropValues.h"

#include "model/UnitConverter.h"

PropValueStore g_PropValues;
PropMask PropChangeMask;

void SizePropValues::ResetToDefaults() {
    const int32_t keep = keepAspect;
    *this = SizePropValues{};
    keepAspect = keep;
}

namespace {

// axis 0 horizontal, 1 vertical
void Convert(int32_t& value, int direction, int axis) {
    const int dir = direction == PropDotsToMm ? UnitConverter::DotsToHundredthsMm
                                              : UnitConverter::HundredthsMmToDots;
    value = UnitConverter::Convert(value, dir, axis);
}

}  // namespace

void ConvertSizeUnits(int direction, int which) {
    SizePropValues& r = g_PropValues.size.Of(which);
    Convert(r.left, direction, 0);
    Convert(r.top, direction, 1);
    Convert(r.width, direction, 0);
    Convert(r.height, direction, 1);
}

void ConvertImgUnits(int direction, int which) {
    ImgPropValues& r = g_PropValues.image.Of(which);
    Convert(r.originalWidth, direction, 0);
    Convert(r.originalHeight, direction, 1);
    Convert(r.offsetX, direction, 0);
    Convert(r.offsetY, direction, 1);
}

void ConvertTxtUnits(int direction, int which) {
    TxtPropValues& r = g_PropValues.text.Of(which);
    Convert(r.spaceLeft, direction, 0);
    Convert(r.spaceTop, direction, 1);
    Convert(r.spaceRight, direction, 0);
    Convert(r.spaceBottom, direction, 1);
}

void ConvertPropUnits(int direction, int which) {
    ConvertSizeUnits(direction, which);
    ConvertImgUnits(direction, which);
    ConvertTxtUnits(direction, which);
}
