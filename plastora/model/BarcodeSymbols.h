// Geometry of barcode symbols. The drawers of the linear and the
// two-dimensional symbologies lay their bars and modules out as shapes in
// design units; the barcode object paints them and keeps the slot table and
// the symbol rectangle for its text and its hit test.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Left, top, right, bottom; right and bottom are exclusive.
struct BarRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const BarRect&) const = default;
};

// Position and extent of one human-readable character along the axis.
struct BarSlot {
    int32_t pos = 0, ext = 0;
    bool operator==(const BarSlot&) const = default;
};

constexpr int kBarSlotCount = 4096;

struct BarShape {
    enum Kind : uint8_t { Rect, Ellipse } kind = Rect;
    bool light = false;  // MaxiCode bullseye rings in the light colour
    BarRect box;
};

// What one drawer reads and writes. The slot table and the symbol rectangle
// belong to the barcode object; `shapes` receives what is to be painted.
struct BarDrawState {
    int size = 12;
    uint32_t options = 0;     // bit 0 text, bit 1 size by frame, Codabar start/stop bits
    int rotation = 0;         // 0, 90, 180, 270
    int textReserve = 0;      // R: how far data bars stop short of the text side
    std::vector<BarSlot> slotTable = std::vector<BarSlot>(kBarSlotCount);
    BarRect symbolRect;
    std::vector<BarShape> shapes;

    void ClearSlots();
    bool SizeByFrame() const { return (options & 2u) != 0; }
};

// Union of two rectangles (an empty one, right <= left or bottom <= top,
// adds nothing).
BarRect BarUnion(const BarRect& a, const BarRect& b);
BarRect BarIntersect(const BarRect& a, const BarRect& b);

namespace BarcodeLinear {

// Preparations: change the text in place as drawing would.
void PrepareCodabar(std::u16string& data, uint32_t options);
void PrepareCode39(std::u16string& data);
// Display text and the encoded text (Code 39 characters of the full ASCII map).
void PrepareCode39Ext(const std::u16string& data, std::u16string& display, std::u16string& encoded);
void PrepareEan13(std::u16string& data);
void PrepareEan8(std::u16string& data);
void PrepareItf(std::u16string& data);
// Code set of a short text: 2 (B) with a lower-case letter, 3 (C) when all
// digits, else 1 (A).
int Code128SetOf(std::u16string_view text);
// Symbol values of a GS1-128 text (FNC1s and code changes included, without
// start and check); false when the text is refused.
bool EncodeEan128(const std::u16string& data, int& startSet, std::vector<int>& values);
// Appends the Code 128 check value to `values` (cut to `limit` symbol
// characters first); returns the check value.
int AddCode128Check(std::vector<int>& values, int startSet, size_t limit);

// Drawers. `frame` is the working rectangle (enlarged to cover the symbol);
// `data` is the local copy, left as the human-readable text.
void DrawCodabar(BarDrawState& st, BarRect& frame, std::u16string& data);
void DrawCode39(BarDrawState& st, BarRect& frame, int ratio, std::u16string& data);
void DrawCode39Ext(BarDrawState& st, BarRect& frame, int ratio, std::u16string& data);
void DrawCode128(BarDrawState& st, BarRect& frame, int codeSet, std::u16string& data);
void DrawEan128(BarDrawState& st, BarRect& frame, std::u16string& data);
void DrawEan13(BarDrawState& st, BarRect& frame, std::u16string& data);
void DrawEan8(BarDrawState& st, BarRect& frame, std::u16string& data);
void DrawItf(BarDrawState& st, BarRect& frame, std::u16string& data);

// Symbol length along the axis at size `size` in size-by-frame mode;
// `frameExtent` is returned where a symbol is refused (Code 128 set C).
int MeasureCodabar(int size, uint32_t options, std::u16string data);
int MeasureCode39(int size, std::u16string data);
int MeasureCode39Ext(int size, std::u16string data);
int MeasureCode128(int size, int codeSet, std::u16string data, int frameExtent);
int MeasureEan128(int size, const std::u16string& data);
int MeasureEan13(int size, uint32_t options);
int MeasureEan8(int size);
int MeasureItf(int size, std::u16string data);

// The nominal character width c = size * 300 / 72 rounded to the nearest.
int NominalWidth(int size);

}  // namespace BarcodeLinear

namespace Barcode2D {

// zint symbology of a two-dimensional code; 0 for other codes.
int ZintSymbology(uint64_t code);

// Replaces the typed escapes backslash-n, backslash-t and a double
// backslash, in three passes in this order.
std::u16string UnescapeData(std::u16string_view data);

// Encodes `utf8` with zint and reports the symbol's size as drawn; with
// `shapes` it also lays out the modules at (x, y). `module` is the module
// before the increment of DataMatrix, QR Code and MaxiCode. False (and a
// size of 0) when zint builds no symbol.
bool DrawMatrixSymbol(std::vector<BarShape>* shapes, int x, int y, int& width, int& height,
                      const std::string& utf8, uint64_t code, int module, int option1, int option2,
                      int rotation, const std::u16string* zip);

// Measures, centres in `frame` and lays out the symbol of `data`. The symbol
// rectangle is set; `width` and `height` give the symbol's size for the
// object's frame growth (0 when refused).
void Draw2DSymbol(BarDrawState& st, const BarRect& frame, uint64_t code, int option1, int option2,
                  const std::u16string& data, const std::u16string* zip, int& width, int& height);

}  // namespace Barcode2D
