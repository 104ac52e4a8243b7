// The value records of the object property pages and the change mask.
//
// Every page owns two process-wide records of one type: the common copy,
// filled by the page's compare from the selection (defaults where the
// selected elements differ), and the apply copy, filled from the page's
// controls when the change mask is collected and read by the design view.
// Lengths are hundredths of a millimetre while the dialog is open and
// design dots while the view applies them (ConvertPropUnits).
//
// All fields are 32-bit signed integers unless stated; the layouts are
// fixed so a record can be copied as a whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/PropMask.h"

// Size page: position, size, rotation and scale.
struct SizePropValues {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rotation = 0;      // degrees: 0, 90, 180 or 270
    int32_t scaleX = 100;      // whole percent
    int32_t scaleY = 100;      // whole percent
    int32_t keepAspect = 0;    // 0/1; the compare never resets it

    // The compare's defaults; the keep-aspect flag keeps its state.
    void ResetToDefaults();
};

// Common page: fill and line.
struct BasePropValues {
    int32_t fillOn = 0;
    int32_t fillColor = 0xFFFFFF;  // COLORREF
    int32_t transparency = 0;      // 0-100
    int32_t lineType = 255;        // index of the line style, 255 = no line
    int32_t lineColor = 0;         // COLORREF
    int32_t lineWidth = 1;         // tenths of a millimetre

    void ResetToDefaults() { *this = BasePropValues{}; }
};

// Text page. The inner spaces are as the user sees them on screen: the
// stored spaces turned by the text's rotation.
struct TxtPropValues {
    int32_t spaceLeft = 0;
    int32_t spaceTop = 0;
    int32_t spaceRight = 0;
    int32_t spaceBottom = 0;
    int32_t hAlign = 1;       // index 0-3
    int32_t vAlign = 16;      // index 0-2
    int32_t textOption = 0;   // 4 draws all text in the frame, 0 does not

    void ResetToDefaults() { *this = TxtPropValues{}; }
};

// Laser page. The compare sets no defaults: fields of differing
// properties keep their earlier values.
struct LaserPropValues {
    int32_t power = 0;
    int32_t speed = 0;   // speed or step
    int32_t angle = 0;   // signed
};

// Barcode page.
struct BarPropValues {
    int32_t symbology[2] = {-1, -1};  // the eight-character code as two words; -1 when mixed
    int32_t showDigit = 0;            // 0, 1, or 2 when mixed
    int32_t fitWidth = 0;             // 0, 1, or 2 when mixed
    int32_t option1Code = -1;         // code index 0-15
    int32_t option2Code = -1;
    int32_t option1Value = -1;
    int32_t option2Value = -1;

    void ResetToDefaults() { *this = BarPropValues{}; }
};

// Image page.
struct ImgPropValues {
    int32_t originalWidth = -1;
    int32_t originalHeight = -1;
    int32_t flipX = 2;            // 0/1, 2 = mixed
    int32_t flipY = 2;
    int32_t ratioX = -1;          // hundredths of a percent, 10000 = 100 %
    int32_t ratioY = -1;
    int32_t keepAspect = 2;       // 0/1/2
    int32_t arrangeH = -1;        // 0, 1, 2 or 4 = free
    int32_t arrangeV = -1;        // 0, 1, 2 or 3 = free
    int32_t rotation = 0;         // degrees
    int32_t zoomMethod = -1;      // 0-3
    int32_t offsetX = 0;          // left start
    int32_t offsetY = 0;          // top start
    int32_t colorEffect = -1;     // 0-1
    int32_t brightness = 0;       // -256..255
    int32_t contrast = 0;         // -100..100
    int32_t opacity = 100;        // percent 1-100 in the low byte
    int32_t findPortrait = 2;     // 0/1, 2 = mixed
    int32_t autoEffect = 2;       // 0/1, 2 = mixed

    void ResetToDefaults() { *this = ImgPropValues{}; }
    int Opacity() const { return opacity & 0xFF; }
};

// Data page: the content of one text or barcode. No defaults: the compare
// copies the single selected element's content.
struct DataPropValues {
    static constexpr int kContentChars = 1024;  // terminator included
    static constexpr int kZipChars = 100;       // terminator included
    int32_t length = 0;                         // characters
    char16_t content[kContentChars] = {};
    char16_t zip[kZipChars] = {};
};

static_assert(sizeof(SizePropValues) == 32);
static_assert(sizeof(BasePropValues) == 24);
static_assert(sizeof(TxtPropValues) == 28);
static_assert(sizeof(LaserPropValues) == 12);
static_assert(sizeof(BarPropValues) == 32);
static_assert(sizeof(ImgPropValues) == 76);
static_assert(offsetof(ImgPropValues, rotation) == 9 * 4);
static_assert(offsetof(ImgPropValues, opacity) == 16 * 4);
static_assert(offsetof(DataPropValues, content) == 4);
static_assert(offsetof(DataPropValues, zip) == 4 + 2048);
static_assert(sizeof(DataPropValues) == 4 + 2048 + 200);

// The two copies of each page's record.
template <class Record>
struct PropRecordPair {
    Record common;
    Record apply;
    Record& Of(int which) { return which == 1 ? apply : common; }
};

// The process-wide records, one pair per page.
struct PropValueStore {
    PropRecordPair<SizePropValues> size;
    PropRecordPair<BasePropValues> base;
    PropRecordPair<TxtPropValues> text;
    PropRecordPair<LaserPropValues> laser;
    PropRecordPair<BarPropValues> barcode;
    PropRecordPair<ImgPropValues> image;
    PropRecordPair<DataPropValues> data;
};
extern PropValueStore g_PropValues;

// The apply copies under the names the design view reads them by.
inline SizePropValues& PropValuesSize = g_PropValues.size.apply;
inline TxtPropValues& PropValuesText = g_PropValues.text.apply;
inline LaserPropValues& PropValuesLaser = g_PropValues.laser.apply;
inline ImgPropValues& PropValuesImage = g_PropValues.image.apply;

// The change mask: a set bit asks the view to apply that property from the
// pages' apply records. Bit 2 carries the "Object Fixed" state itself.
// Bit n is bit n mod 32 of 32-bit word n / 32 (the layout of PropMask).
extern PropMask PropChangeMask;

// Which copy the conversions act on.
enum PropCopy : int { PropCommonCopy = 0, PropApplyCopy = 1 };
// Directions: 0 design dots to hundredths of a millimetre, 1 the reverse.
enum PropUnitDirection : int { PropDotsToMm = 0, PropMmToDots = 1 };

// Converts the length fields of one page's record copy, rounded to the
// nearest unit at the design device's resolution of each axis.
// Size: left, top, width, height. Image: original width and height, left
// and top start. Text: the four inner spaces.
void ConvertSizeUnits(int direction, int which);
void ConvertImgUnits(int direction, int which);
void ConvertTxtUnits(int direction, int which);
// All three pages' records; the other pages hold no lengths.
void ConvertPropUnits(int direction, int which);
