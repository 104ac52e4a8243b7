// Bitmap handles: pictures that one part of the program creates and hands
// to another (a grid's picture cell, an image list), which then owns and
// frees them. A handle is an opaque number looked up on every use, so a
// freed or forged handle reaches nothing and a double free is harmless.
#pragma once
#include <QImage>
#include <QString>
#include <cstdint>

namespace brelo {

struct HBITMAP__;
using HBITMAP = HBITMAP__*;

// Registers a copy of `image`; null for a null image.
HBITMAP CreateBitmapHandle(const QImage& image);
// Frees the bitmap; false for an unknown handle.
bool DeleteBitmapHandle(HBITMAP bitmap);
bool IsBitmapHandle(HBITMAP bitmap);
// The picture of a live handle; a null image for an unknown one.
QImage BitmapImage(HBITMAP bitmap);
// Number of live bitmaps (tests look for leaks with it).
std::size_t BitmapHandleCount();
// Decodes a picture file into a new bitmap; null when it cannot be read.
HBITMAP LoadBitmapFile(const QString& path);

}  // namespace brelo
