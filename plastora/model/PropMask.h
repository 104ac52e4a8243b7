// The 128-bit property mask: every editable property of a design element has
// a fixed bit, and the mask names a set of them for copying, exchanging,
// comparing and undoing. Bits 71-127 name nothing and are ignored.
#pragma once
#include <cstdint>
#include <initializer_list>

struct PropMask {
    uint64_t bits[2] = {0, 0};  // bit n is bit (n % 64) of word n / 64

    constexpr PropMask() = default;
    constexpr PropMask(uint64_t lo, uint64_t hi) : bits{lo, hi} {}

    constexpr bool Test(int n) const {
        return n >= 0 && n < 128 && ((bits[n >> 6] >> (n & 63)) & 1u) != 0;
    }
    constexpr PropMask& Set(int n, bool on = true) {
        if (n < 0 || n >= 128) return *this;
        const uint64_t b = uint64_t(1) << (n & 63);
        if (on) bits[n >> 6] |= b; else bits[n >> 6] &= ~b;
        return *this;
    }
    // Sets bits first..last inclusive.
    constexpr PropMask& SetRange(int first, int last) {
        for (int n = first; n <= last; ++n) Set(n);
        return *this;
    }
    constexpr bool IsEmpty() const { return bits[0] == 0 && bits[1] == 0; }
    // True when any of the bits first..last is set.
    constexpr bool AnyInRange(int first, int last) const {
        for (int n = first; n <= last; ++n) if (Test(n)) return true;
        return false;
    }

    constexpr PropMask operator|(const PropMask& o) const { return {bits[0] | o.bits[0], bits[1] | o.bits[1]}; }
    constexpr PropMask operator&(const PropMask& o) const { return {bits[0] & o.bits[0], bits[1] & o.bits[1]}; }
    constexpr PropMask operator~() const { return {~bits[0], ~bits[1]}; }
    constexpr PropMask& operator|=(const PropMask& o) { bits[0] |= o.bits[0]; bits[1] |= o.bits[1]; return *this; }
    constexpr PropMask& operator&=(const PropMask& o) { bits[0] &= o.bits[0]; bits[1] &= o.bits[1]; return *this; }
    constexpr bool operator==(const PropMask& o) const { return bits[0] == o.bits[0] && bits[1] == o.bits[1]; }
    constexpr bool operator!=(const PropMask& o) const { return !(*this == o); }

    static constexpr PropMask Of(std::initializer_list<int> list) {
        PropMask m;
        for (int n : list) m.Set(n);
        return m;
    }
    static constexpr PropMask All() { return {~uint64_t(0), ~uint64_t(0)}; }
    // The content bits: text length and text, picture name, path, length and
    // picture, barcode data length, data and zip code.
    static constexpr PropMask Content() { return Of({34, 35, 53, 54, 55, 56, 67, 68, 69}); }
    static constexpr PropMask AllButContent() { return ~Content(); }
};

// Bit numbers of the properties.
enum PropBit : int {
    PB_SIDE = 0, PB_LAYER = 1, PB_FIXED = 2, PB_X = 3, PB_Y = 4, PB_WIDTH = 5, PB_HEIGHT = 6,
    PB_ROTATION = 7, PB_FLIPX = 8, PB_FLIPY = 9, PB_PENSTYLE = 10, PB_PENWIDTH = 11,
    PB_PENCOLOR = 12, PB_FILLED = 13, PB_FILLCOLOR = 14, PB_TRANSPARENCY = 15,
    PB_LASERPOWER = 16, PB_LASERSPEED = 17, PB_LASERANGLE = 18, PB_RADIUS = 19,
    // text
    PB_FONTSIZE = 20, PB_BOLD = 21, PB_ITALIC = 22, PB_UNDERLINE = 23, PB_STRIKEOUT = 24,
    PB_TEXTCOLOR = 25, PB_FACENAME = 26, PB_MARGINLEFT = 27, PB_MARGINTOP = 28,
    PB_MARGINRIGHT = 29, PB_MARGINBOTTOM = 30, PB_HALIGN = 31, PB_VALIGN = 32,
    PB_TEXTOPTION = 33, PB_TEXTLENGTH = 34, PB_TEXT = 35,
    // image
    PB_SRCWIDTH = 36, PB_SRCHEIGHT = 37, PB_SCALEX = 38, PB_SCALEY = 39, PB_CONTRAST = 40,
    PB_BRIGHTNESS = 41, PB_GRAYSCALE = 42, PB_FINDPORTRAIT = 43, PB_AUTOEFFECT = 44,
    PB_IMGCOLOR = 45, PB_IMGCOLOROPTION = 46, PB_OPACITY = 47, PB_ARRANGEH = 48,
    PB_ARRANGEV = 49, PB_ZOOMMETHOD = 50, PB_OFFSETX = 51, PB_OFFSETY = 52,
    PB_NAMELENGTH = 53, PB_NAME = 54, PB_PICTURELENGTH = 55, PB_PICTURE = 56,
    // barcode
    PB_SYMBOLKIND = 57, PB_SYMBOLOGY = 58, PB_BARSIZE = 59, PB_BARCOLOR = 60,
    PB_SHOWDIGIT = 61, PB_FITFRAME = 62, PB_CODABARSTART = 63, PB_CODABARSTOP = 64,
    PB_OPTION1 = 65, PB_OPTION2 = 66, PB_DATALENGTH = 67, PB_DATA = 68, PB_ZIPCODE = 69,
    // data binding
    PB_FIELDINDEX = 70,
};

// Group words from which masks are built.
enum PropGroup : uint32_t {
    PG_PLACEMENT = 0x001,  // bits 0, 1
    PG_GEOMETRY = 0x002,   // bits 3-9
    PG_LINE = 0x004,       // bits 10-12
    PG_FILL = 0x008,       // bits 13-15
    PG_RADIUS = 0x010,     // bit 19
    PG_TEXT = 0x020,       // bits 20-35
    PG_PICTURE = 0x040,    // bits 7, 19, 36-56
    PG_BARCODE = 0x080,    // bits 57-69
    PG_BINDING = 0x100,    // bit 70
    PG_LASER = 0x200,      // bits 16-18
    PG_ALL_BUT_CONTENT = 0xFFF,  // special: the all-but-content mask
};

// The mask of a group word: the union of its groups' bits; 4095 gives the
// all-but-content mask instead.
PropMask MaskFromGroups(uint32_t word);
