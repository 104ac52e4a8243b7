// Picture objects as the printer library reports them: the picture part of
// a unit record filled from the design, and the values its automatic modes
// give on reading back (portrait finding as a crop of zoom and offsets by
// the image library's face rule, the automatic effect as brightness and
// contrast); plus the background colour of a module
// (BRELO_VPRINTER_BACK_COLOR, a COLORREF in hex; white when unset).
#pragma once
#include <cstdint>
#include <string>

#include "vprinter/VirtualPrinter.h"

class CGImg;

namespace brelo::vprinter::units {

// Arrangement, offsets, zoom method, adjustments, automatic modes and own
// background of the picture; the frame and the zoom stay as they are.
void DescribePicture(const CGImg& img, UnitInfo2* info);
// A record read back: with portrait finding on, the crop of the face in
// `picturePath`; with the automatic effect on, its brightness and contrast.
void ApplyAutomatic(UnitInfo2* info, const std::u16string& picturePath);
std::int32_t BackColor(std::int32_t module, std::uint32_t* colour);

}  // namespace brelo::vprinter::units
