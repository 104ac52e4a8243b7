// Text outlines: the font named by the logical-font record is found with
// fontconfig, its glyph outlines are read with FreeType in font units, laid
// out along the base line from the top-left of the text cell, flattened
// into straight segments and rounded to whole pixels.
#include "wendrix/Wendrix.h"

#include <platform/Text.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kMaxCharacters = 50;
// A record with height 0 asks for the default size: this cell height.
constexpr double kDefaultCellHeight = 16.0;
// Greatest distance between a curve and its straight segments, in pixels.
constexpr double kFlatness = 0.25;
constexpr int kMaxSegmentsPerCurve = 256;
constexpr std::uint8_t kMoveTo = 'd';
constexpr std::uint8_t kLineTo = 'n';
constexpr std::uint8_t kCloseLineTo = 3;

struct FontFile {
    std::string path;
    int index = 0;
    bool embolden = false;  // the face found lacks the weight asked for
    FcMatrix matrix{1, 0, 0, 1};  // a slant for a face found without one
};

bool FindFont(const LOGFONTW& lf, FontFile& out) {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = FcInit() == FcTrue; });
    if (!ready) return false;

    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    std::string family = brelo::U16ToUtf8(brelo::U16FromFixed(lf.lfFaceName, std::size(lf.lfFaceName)));
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    int weight = lf.lfWeight <= 0 ? 400 : std::min(lf.lfWeight, 1000);
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;

    bool found = false;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        out.path = reinterpret_cast<const char*>(file);
        found = true;
    }
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
    FcBool embolden = FcFalse;
    if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch) out.embolden = embolden == FcTrue;
    FcMatrix* matrix = nullptr;
    if (FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix) out.matrix = *matrix;
    FcPatternDestroy(match);
    return found;
}

struct Point {
    double x, y;
};

// Collects the flattened figures of one glyph after another.
class OutlineWriter {
public:
    // Font units to pixels of the text cell, y turned downwards, the text
    // turned by the escapement about the cell origin.
    double scaleX = 1, scaleY = 1, baseline = 0, penX = 0;
    FcMatrix slant{1, 0, 0, 1};
    double cosA = 1, sinA = 0;

    std::vector<POINT> points;
    std::vector<std::uint8_t> types;

    Point ToDevice(const FT_Vector& v) const {
        double fx = slant.xx * v.x + slant.xy * v.y;
        double fy = slant.yx * v.x + slant.yy * v.y;
        return Turn(penX + fx * scaleX, baseline - fy * scaleY);
    }
    // A point of the text cell, turned by the escapement.
    Point Turn(double x, double y) const { return {x * cosA + y * sinA, -x * sinA + y * cosA}; }

    // A closed bar of the text cell (underline, strike-out).
    void Bar(double left, double top, double right, double bottom) {
        MoveTo(Turn(left, top));
        LineTo(Turn(right, top));
        LineTo(Turn(right, bottom));
        LineTo(Turn(left, bottom));
        EndFigure();
    }

    void MoveTo(Point p) {
        EndFigure();
        figureStart_ = points.size();
        current_ = p;
        Add(p, kMoveTo);
    }
    void LineTo(Point p) {
        current_ = p;
        Add(p, kLineTo);
    }
    void QuadTo(Point c, Point p) {
        Point p0 = current_;
        double dx = p0.x - 2 * c.x + p.x, dy = p0.y - 2 * c.y + p.y;
        int n = Segments(std::hypot(dx, dy) / 4);
        for (int i = 1; i <= n; ++i) {
            double t = double(i) / n, u = 1 - t;
            LineTo({u * u * p0.x + 2 * u * t * c.x + t * t * p.x, u * u * p0.y + 2 * u * t * c.y + t * t * p.y});
        }
    }
    void CubicTo(Point c1, Point c2, Point p) {
        Point p0 = current_;
        double d1 = std::hypot(p0.x - 2 * c1.x + c2.x, p0.y - 2 * c1.y + c2.y);
        double d2 = std::hypot(c1.x - 2 * c2.x + p.x, c1.y - 2 * c2.y + p.y);
        int n = Segments(std::max(d1, d2) * 3 / 4);
        for (int i = 1; i <= n; ++i) {
            double t = double(i) / n, u = 1 - t;
            double a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, d = t * t * t;
            LineTo({a * p0.x + b * c1.x + cc * c2.x + d * p.x, a * p0.y + b * c1.y + cc * c2.y + d * p.y});
        }
    }
    // Ends the open figure: its closing segment back to the start is
    // implied by the close mark on its last point.
    void EndFigure() {
        if (figureStart_ == kNoFigure) return;
        if (points.size() - figureStart_ > 1) {
            const POINT& first = points[figureStart_];
            const POINT& last = points.back();
            if (first.x == last.x && first.y == last.y) {
                points.pop_back();
                types.pop_back();
            }
        }
        if (points.size() - figureStart_ < 2) {
            // A lone move-to draws nothing.
            points.resize(figureStart_);
            types.resize(figureStart_);
        } else {
            types.back() = kCloseLineTo;
        }
        figureStart_ = kNoFigure;
    }

private:
    static constexpr std::size_t kNoFigure = static_cast<std::size_t>(-1);

    // Number of straight segments that keep a curve with this deviation
    // from its chord within the flatness.
    static int Segments(double deviation) {
        int n = static_cast<int>(std::ceil(std::sqrt(deviation / kFlatness)));
        return std::clamp(n, 1, kMaxSegmentsPerCurve);
    }
    // Whole pixels, held within the point record's range for absurd heights.
    static std::int32_t ToPixel(double v) {
        constexpr double kLimit = 2147483647.0;
        return static_cast<std::int32_t>(std::lround(std::clamp(v, -kLimit, kLimit)));
    }
    void Add(Point p, std::uint8_t type) {
        POINT q{ToPixel(p.x), ToPixel(p.y)};
        // Rounding can make neighbours coincide; a repeated point adds nothing.
        if (type == kLineTo && !points.empty() && points.size() > figureStart_ && points.back().x == q.x &&
            points.back().y == q.y)
            return;
        points.push_back(q);
        types.push_back(type);
    }

    std::size_t figureStart_ = kNoFigure;
    Point current_{0, 0};
};

OutlineWriter& Writer(void* user) { return *static_cast<OutlineWriter*>(user); }

int OnMoveTo(const FT_Vector* to, void* user) {
    Writer(user).MoveTo(Writer(user).ToDevice(*to));
    return 0;
}
int OnLineTo(const FT_Vector* to, void* user) {
    Writer(user).LineTo(Writer(user).ToDevice(*to));
    return 0;
}
int OnConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    OutlineWriter& w = Writer(user);
    w.QuadTo(w.ToDevice(*control), w.ToDevice(*to));
    return 0;
}
int OnCubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    OutlineWriter& w = Writer(user);
    w.CubicTo(w.ToDevice(*c1), w.ToDevice(*c2), w.ToDevice(*to));
    return 0;
}

// Code points of the first `length` UTF-16 units (at most 50); a surrogate
// pair cut by the limit is dropped, a lone surrogate gives U+FFFD.
std::vector<char32_t> CodePoints(const char16_t* text, int length) {
    std::vector<char32_t> out;
    int n = std::min(length, kMaxCharacters);
    for (int i = 0; i < n; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 1 >= n) break;
            char32_t low = text[i + 1];
            if (low >= 0xDC00 && low < 0xE000) {
                out.push_back(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
            c = 0xFFFD;
        } else if (c >= 0xDC00 && c < 0xE000) {
            c = 0xFFFD;
        }
        out.push_back(c);
    }
    return out;
}

struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// The outline of the text; false when the font cannot be made.
bool BuildOutline(const LOGFONTW& lf, const char16_t* text, int length, OutlineWriter& w) {
    FontFile font;
    if (!FindFont(lf, font)) return false;
    FreeTypeFace ft;
    if (FT_Init_FreeType(&ft.library) != 0) return false;
    if (FT_New_Face(ft.library, font.path.c_str(), font.index, &ft.face) != 0) return false;
    FT_Face face = ft.face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return false;

    // Cell metrics as the font's vertical extent of its character set.
    double ascent = face->ascender, descent = -face->descender, avgWidth = 0;
    double strikePosition = 0, strikeSize = 0;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        strikePosition = os2->yStrikeoutPosition;
        strikeSize = os2->yStrikeoutSize;
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            ascent = os2->usWinAscent;
            descent = os2->usWinDescent;
        }
        avgWidth = os2->xAvgCharWidth;
    }
    if (ascent + descent <= 0) return false;
    double scale;
    if (lf.lfHeight < 0) scale = -double(lf.lfHeight) / face->units_per_EM;
    else if (lf.lfHeight > 0) scale = double(lf.lfHeight) / (ascent + descent);
    else scale = kDefaultCellHeight / (ascent + descent);
    w.scaleY = scale;
    w.scaleX = scale;
    if (lf.lfWidth != 0 && avgWidth > 0) w.scaleX = std::abs(double(lf.lfWidth)) / avgWidth;
    w.baseline = std::round(ascent * scale);
    w.slant = font.matrix;
    double angle = lf.lfEscapement / 10.0 * std::numbers::pi / 180.0;
    w.cosA = std::cos(angle);
    w.sinA = std::sin(angle);
    FT_Pos bolden = font.embolden ? face->units_per_EM / 24 : 0;

    FT_Outline_Funcs funcs{};
    funcs.move_to = OnMoveTo;
    funcs.line_to = OnLineTo;
    funcs.conic_to = OnConicTo;
    funcs.cubic_to = OnCubicTo;

    for (char32_t c : CodePoints(text, length)) {
        FT_UInt glyph = FT_Get_Char_Index(face, c);
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (bolden) FT_Outline_EmboldenXY(&slot->outline, bolden, bolden);
            FT_Outline_Decompose(&slot->outline, &funcs, &w);
            w.EndFigure();
        }
        w.penX += std::round((slot->advance.x + bolden) * w.scaleX);
    }

    // Underline and strike-out run under the whole text, at least a pixel thick.
    if ((lf.lfUnderline || lf.lfStrikeOut) && w.penX > 0) {
        double thickness = std::max(1.0, std::round(face->underline_thickness * scale));
        if (lf.lfUnderline) {
            double top = w.baseline + std::round(-face->underline_position * scale - thickness / 2);
            w.Bar(0, top, w.penX, top + thickness);
        }
        if (lf.lfStrikeOut) {
            double position = strikePosition > 0 ? strikePosition : face->units_per_EM / 4.0;
            double size = strikeSize > 0 ? std::max(1.0, std::round(strikeSize * scale)) : thickness;
            double top = w.baseline - std::round(position * scale);
            w.Bar(0, top, w.penX, top + size);
        }
    }
    return true;
}

// Shared by both exports: -1 on error, else the number of points.
int Outline(const LOGFONTW* font, const char16_t* text, std::int32_t length, OutlineWriter& w) {
    if (!font) return -1;
    if (length <= 0) return 0;
    if (!text) return -1;
    if (!BuildOutline(*font, text, length, w)) return -1;
    return static_cast<int>(w.points.size());
}

void CopyOut(const OutlineWriter& w, POINT* points, std::uint8_t* types) {
    if (w.points.empty()) return;
    std::memcpy(points, w.points.data(), w.points.size() * sizeof(POINT));
    std::memcpy(types, w.types.data(), w.types.size());
}

}  // namespace

extern "C" int GetCoorFromSz(const LOGFONTW* font, const char16_t* text, std::int32_t length, POINT* points,
                                 std::uint8_t* types, std::int32_t* count) {
    OutlineWriter w;
    int n = Outline(font, text, length, w);
    if (count) *count = n;
    if (n > 0 && points && types) CopyOut(w, points, types);
    return 1;
}

extern "C" int GetCoorFromSzEx(const LOGFONTW* font, const char16_t* text, std::int32_t length, POINT* points,
                                   std::uint8_t* types, std::int32_t capacity, std::int32_t* count) {
    OutlineWriter w;
    int n = Outline(font, text, length, w);
    if (count) *count = n;
    if (n < 0 || n > capacity) return 0;
    if (n > 0) {
        if (!points || !types) return 0;
        CopyOut(w, points, types);
    }
    return 1;
}
