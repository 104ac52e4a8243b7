// The PNG file a card picture of the virtual printer is written as.
#pragma once
#include <QByteArray>
#include <QImage>

namespace brelo::vprinter::printing {

// Lossless: it reads back pixel for pixel (palette indices of 1-8 bits for
// a picture of at most 256 colours, otherwise RGB, or RGBA with an alpha
// channel); empty when it cannot be made.
QByteArray CardPicturePng(const QImage& picture);

}  // namespace brelo::vprinter::printing
