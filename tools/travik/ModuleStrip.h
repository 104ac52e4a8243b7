// The module strip of the main dialog: one picture per module type, laid
// out side by side in module order and centred in the strip.
#pragma once
#include <QImage>
#include <QRect>
#include <array>

#include "printlib/BreloTypes.h"

namespace travik {

constexpr int kStripModules = 10;

// Size of the picture of a module type (1-7); empty for other types.
QSize ModulePictureSize(int type);
// The picture of a module type (24 bits per pixel); null for other types.
QImage ModulePicture(int type);

struct StripLayout {
    std::array<QRect, kStripModules> rects{};
    std::array<int, kStripModules> types{};  // the picture shown, 0 for none
};
// Places the first ten modules of the list in `strip`; in a strip lower
// than the pictures each rectangle is the picture made smaller to fit.
StripLayout LayoutModulePictures(const BreloPModuleList& list, const QRect& strip);

}  // namespace travik
