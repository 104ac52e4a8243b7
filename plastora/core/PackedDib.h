// The pictures the printer libraries hand out (card previews): a packed
// device-independent bitmap, its 40-byte information header directly
// followed by the pixel rows, without a colour table.
#pragma once
#include <QImage>

struct BreloBitmapInfoHeader;

// A copy of a packed 24- or 32-bit picture (blue-green-red, rows padded to
// 4 bytes; bottom-up for a positive height). Null for any other layout and
// for a side beyond 20000 pixels, so a damaged header never reads past the
// rows it claims.
QImage PackedDibImage(const BreloBitmapInfoHeader* dib);
