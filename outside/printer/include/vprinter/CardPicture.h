// The PNG file a card picture of the virtual printer is written as.
#pragma once
#include <QByteArray>
#include <QImage>
#include <string>

namespace brelo::vprinter::printing {

// Lossless: it reads back pixel for pixel (palette indices of 1-8 bits for
// a picture of at most 256 colours, otherwise RGB, or RGBA with an alpha
// channel); empty when it cannot be made.
QByteArray CardPicturePng(const QImage& picture);

// A printer, device or queue name as part of a picture's file name:
// letters, digits, '-' and '_' stay, every other byte (a space too) is '_'.
std::string PictureNamePart(const std::string& name);

// The first of "<stem>", "<stem>.2", "<stem>.3", ... that begins the name
// of no file in `folder` (followed by "-"), so the pictures of a later run,
// whose job numbers start again at 1, never overwrite an earlier one's.
std::string UniquePictureStem(const std::string& folder, const std::string& stem);

}  // namespace brelo::vprinter::printing
