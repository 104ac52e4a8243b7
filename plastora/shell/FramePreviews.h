// Drawing a printer library's card picture into a preview area.
#pragma once
#include <QColor>
#include <QImage>
#include <QSize>

#include "printlib/BreloTypes.h"

// Paints the area's face colour and its white frame (1, 1, W - 5, H - 5),
// then the picture stretched into the frame: a landscape picture over the
// whole frame, a portrait one centred at the frame's height with a dotted
// outline. `source` is the part of the picture shown (invalid: all of it).
// 1 when a picture was drawn, 0 for an empty area or no picture.
int DrawPreviewInto(QImage& area, const BreloBitmapInfoHeader* dib, QSize source, const QColor& face);
