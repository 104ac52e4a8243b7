// Wendrix: the outline of a short text in a given font, as a list of points
// with one type letter each, for plotter and engraving paths.
//
// Coordinates are pixels, origin at the top-left of the text cell, y growing
// downwards. Curves are flattened into straight segments. Types:
//   'd'  start of a figure (move-to)
//   'n'  line-to
//   3    line-to that also closes its figure (left as the value 3)
#pragma once
#include <cstdint>

#define WENDRIX_API __attribute__((visibility("default")))

extern "C" {

// Logical-font record with the binary layout clients pass.
struct LOGFONTW {
    std::int32_t lfHeight;       // < 0 character height, > 0 cell height, 0 default
    std::int32_t lfWidth;        // average character width, 0 natural
    std::int32_t lfEscapement;   // text angle in tenths of a degree, counter-clockwise
    std::int32_t lfOrientation;
    std::int32_t lfWeight;       // 0 normal, 400 normal, 700 bold
    std::uint8_t lfItalic;
    std::uint8_t lfUnderline;
    std::uint8_t lfStrikeOut;
    std::uint8_t lfCharSet;
    std::uint8_t lfOutPrecision;
    std::uint8_t lfClipPrecision;
    std::uint8_t lfQuality;
    std::uint8_t lfPitchAndFamily;
    char16_t lfFaceName[32];
};
static_assert(sizeof(LOGFONTW) == 92, "logical-font record layout");

struct POINT {
    std::int32_t x;
    std::int32_t y;
};
static_assert(sizeof(POINT) == 8, "point record layout");

// Writes the outline of the first `length` characters (at most 50) of
// `text` into `points` and `types` and its number of points into `count`:
// 0 for a text without outline, -1 when the font cannot be made. Always
// returns 1. The arrays must hold every point of the outline; when either
// is null only `count` is written (a measuring call).
WENDRIX_API int GetCoorFromSz(const LOGFONTW* font, const char16_t* text, std::int32_t length, POINT* points,
                              std::uint8_t* types, std::int32_t* count);

// The same with the capacity of both arrays in points. Writes the arrays
// only when the whole outline fits and then returns 1; otherwise returns 0
// and leaves the arrays untouched, with `count` holding the number of points
// needed (or -1 when the font cannot be made).
WENDRIX_API int GetCoorFromSzEx(const LOGFONTW* font, const char16_t* text, std::int32_t length, POINT* points,
                                std::uint8_t* types, std::int32_t capacity, std::int32_t* count);

}  // extern "C"
