// The text outline export, loaded from the built library by its full path
// as clients load it. Reference outlines are read with FreeType directly.
#include "wendrix/Wendrix.h"

#include <platform/DynLib.h>
#include <testing/TempDir.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using GetCoorFn = int (*)(const LOGFONTW*, const char16_t*, std::int32_t, POINT*, std::uint8_t*, std::int32_t*);
using GetCoorExFn = int (*)(const LOGFONTW*, const char16_t*, std::int32_t, POINT*, std::uint8_t*, std::int32_t,
                            std::int32_t*);

// The font file fontconfig gives for a family (as fc-match finds it): what
// a test expects is read from that file, whatever fonts the machine has.
std::string ResolvedFontFile(const std::u16string& face) {
    // Both substitution calls have to come before FcFontMatch: the first applies the
    // configuration's aliases, the second fills in defaults the matcher relies on. Fontconfig
    // answers with its nearest font, so a family that is not installed still gives a file, just
    // one of another family.
    FcInit();
    // Copying UTF-16 units into chars one by one is right only for ASCII names, which is what the
    // tests pass. An empty face gives an empty family and leaves the choice to fontconfig.
    const std::string family(face.begin(), face.end());
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return {};
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string path;
    FcChar8* file = nullptr;
    // The string handed out belongs to `match`, so it is copied into `path` before the pattern is
    // destroyed. With no match or no file entry the path stays empty.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = reinterpret_cast<const char*>(file);
    if (match) FcPatternDestroy(match);
    return path;
}

// The lookup runs once, on the first call, and later calls share the result. If nothing was found
// the string is empty, which the access() check in the point comparison test reports.
const std::string& DejaVuSans() {
    static const std::string path = ResolvedFontFile(u"DejaVu Sans");
    return path;
}

// The contours of a text's glyphs in a font file that have more than one
// point, read with FreeType: the figures its outline has (a contour of one
// point, which some fonts carry, draws nothing). -1 when the file cannot be
// read.
int ContoursOf(const std::string& file, const std::u16string& text) {
    FT_Library ft;
    FT_Face face;
    if (FT_Init_FreeType(&ft) != 0) return -1;
    int contours = -1;
    if (FT_New_Face(ft, file.c_str(), 0, &face) == 0) {
        contours = 0;
        for (char16_t ch : text) {
            if (FT_Load_Char(face, ch, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
                // One glyph that fails to load spoils the whole count, since a partial sum would
                // look like a real expectation. The caller asserts a result above 0, which catches
                // -1 too.
                contours = -1;
                break;
            }
            const FT_Outline& ol = face->glyph->outline;
            // `contours[k]` is the index of the last point of contour k, so the next one starts
            // right after it. With end indices 3 and 7, `first` is 0 and then 4; the step
            // expression moves it before k is tested again.
            for (int k = 0, first = 0; k < ol.n_contours; first = ol.contours[k++] + 1) {
                bool drawn = false;
                // A contour counts as soon as one point differs from its first. This drops
                // single-point contours and also those whose points all coincide.
                for (int i = first + 1; i <= ol.contours[k] && !drawn; ++i)
                    drawn = ol.points[i].x != ol.points[first].x || ol.points[i].y != ol.points[first].y;
                contours += drawn ? 1 : 0;
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(ft);
    return contours;
}

// Holds the loaded library and its two entry points. When loading fails the three pointers stay
// null, so a test has to assert on the pointer it needs before calling through it.
struct Library {
    Library() {
        std::string path = brelo::testing::BinDir() + "/libWendrix.so";
        // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test, and
        // RTLD_LOCAL keeps the library's symbols from satisfying lookups by others.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle) {
            get = reinterpret_cast<GetCoorFn>(dlsym(handle, "GetCoorFromSz"));
            getEx = reinterpret_cast<GetCoorExFn>(dlsym(handle, "GetCoorFromSzEx"));
        }
    }
    ~Library() {
        if (handle) dlclose(handle);
    }
    void* handle = nullptr;
    GetCoorFn get = nullptr;
    GetCoorExFn getEx = nullptr;
};

// The font's ascent and average character width in pixels at a character
// height, read with FreeType.
struct Metrics {
    // Both values stay -1 when the file cannot be read or the font has no OS/2 table.
    int ascent = -1;
    double averageWidth = -1;
};
Metrics PixelMetrics(const std::string& file, int ppem) {
    FT_Library ft;
    FT_Face face;
    Metrics m;
    if (FT_Init_FreeType(&ft) != 0) return m;
    if (FT_New_Face(ft, file.c_str(), 0, &face) == 0) {
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
            // Font units become pixels by multiplying with ppem / units_per_EM. For example, 1901
            // units at 40 pixels in a font of 2048 units per em give 37.1, rounded to 37. The
            // average width stays unrounded so that a caller can scale it first and round once.
            m.ascent = static_cast<int>(std::lround(os2->usWinAscent * double(ppem) / face->units_per_EM));
            m.averageWidth = os2->xAvgCharWidth * double(ppem) / face->units_per_EM;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(ft);
    return m;
}

// The library is opened on the first call, shared by the tests and closed when the process exits.
Library& Lib() {
    static Library lib;
    return lib;
}

LOGFONTW Font(const std::u16string& face, int height, int weight = 400, bool italic = false, int escapement = 0) {
    // Zeroing the record first leaves the fields not set below at their defaults and keeps the
    // face name terminated, because at most 31 of its 32 units are copied.
    LOGFONTW lf{};
    // The sign carries meaning: -40 asks for a character height of 40 pixels, +40 for a cell
    // height of 40.
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfEscapement = escapement;
    std::copy(face.begin(), face.begin() + std::min<size_t>(face.size(), 31), lf.lfFaceName);
    return lf;
}

// Result of one call, with both vectors cut to the reported count. `count` starts at -2, which is
// not a documented result, so a call that never writes it can be told from one that reports -1.
struct Outline {
    int ret = 0;
    int count = -2;
    std::vector<POINT> points;
    std::vector<std::uint8_t> types;
};

// Calls the export with arrays far larger than any outline here.
Outline Get(const LOGFONTW& lf, const std::u16string& text, int length = -1) {
    Outline o;
    // The arrays are filled with marker values so that the slot just after the outline shows
    // whether the call wrote too far. That check reads index n, so an outline has to stay below
    // 20000 points.
    std::vector<POINT> pts(20000, POINT{INT_MIN, INT_MIN});
    std::vector<std::uint8_t> types(20000, 0xEE);
    // A negative `length` stands for the whole text here and never reaches the export. A test of
    // negative lengths has to call the export directly, as TextWithoutOutline does.
    o.ret = Lib().get(&lf, text.c_str(), length < 0 ? static_cast<int>(text.size()) : length, pts.data(),
                      types.data(), &o.count);
    // A count of -1 is treated as 0 points, giving empty vectors while `count` itself keeps the
    // -1.
    int n = std::max(o.count, 0);
    o.points.assign(pts.begin(), pts.begin() + n);
    o.types.assign(types.begin(), types.begin() + n);
    EXPECT_EQ(pts[n].x, INT_MIN) << "written beyond the count";
    EXPECT_EQ(types[n], 0xEE) << "written beyond the count";
    return o;
}

bool Same(const Outline& a, const Outline& b) {
    // Comparing the counts first also keeps the loop in range, because Get() sizes the vectors
    // from them. The return values are not compared.
    if (a.count != b.count || a.types != b.types) return false;
    for (size_t i = 0; i < a.points.size(); ++i)
        if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) return false;
    return true;
}

// The limits start inverted so that the first point replaces all four. An outline without points
// returns them unchanged, with minX above maxX.
struct Box {
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
};
Box Bounds(const Outline& o) {
    Box b;
    for (const auto& p : o.points) {
        b.minX = std::min(b.minX, p.x), b.maxX = std::max(b.maxX, p.x);
        b.minY = std::min(b.minY, p.y), b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

// Figures start with 'd', go on with 'n' and end on the close mark 3.
void ExpectWellFormed(const Outline& o) {
    // A fatal assertion leaves only this helper, not the test that called it. It is needed here
    // because back() below must not run on an empty vector.
    ASSERT_GT(o.count, 0);
    for (size_t i = 0; i < o.types.size(); ++i) {
        std::uint8_t t = o.types[i];
        // A figure begins at the first point or right after a close mark, so d n n 3 d n 3 passes,
        // while a 'd' inside an unfinished figure fails.
        bool starts = i == 0 || o.types[i - 1] == 3;
        if (starts) {
            EXPECT_EQ(t, 'd') << "point " << i;
        } else {
            EXPECT_TRUE(t == 'n' || t == 3) << "point " << i << " type " << int(t);
        }
    }
    EXPECT_EQ(o.types.back(), 3);
}

// Each figure has exactly one 'd' in an outline that passes ExpectWellFormed, so counting that
// letter counts figures.
int Figures(const Outline& o) { return static_cast<int>(std::count(o.types.begin(), o.types.end(), 'd')); }

TEST(Wendrix, ExportsBothForms) {
    // When dlopen fails the constructor skips dlsym, so dlerror() still gives the reason for the
    // failed load.
    ASSERT_NE(Lib().handle, nullptr) << dlerror();
    EXPECT_NE(Lib().get, nullptr);
    EXPECT_NE(Lib().getEx, nullptr);
}

// Straight-edged glyphs read with FreeType at the same pixel size: every
// contour point in order, top-left origin, advancing by whole pixels.
TEST(Wendrix, PointsOfStraightGlyphsMatchTheirFreeTypeOutline) {
    ASSERT_NE(Lib().get, nullptr);
    ASSERT_EQ(access(DejaVuSans().c_str(), R_OK), 0) << DejaVuSans();
    FT_Library ft;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&ft), 0);
    ASSERT_EQ(FT_New_Face(ft, DejaVuSans().c_str(), 0, &face), 0);
    // The table belongs to the face and is valid until FT_Done_Face, so it can be read for each
    // case below.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);

    // The letters are made of straight edges only. "=" adds a glyph with two contours, and the
    // longer texts check the advance from one glyph to the next.
    struct Case {
        std::u16string text;
        int ppem;
    } cases[] = {{u"L", 100}, {u"T", 37}, {u"=", 100}, {u"HE", 64}, {u"I-L", 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()) + " at " + std::to_string(c.ppem));
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, c.ppem), 0);
        // The origin is the top of the cell, so the base line lies this many pixels down, and a
        // point's y is the ascent minus its height above the base line.
        double ascent = std::round(os2->usWinAscent * double(c.ppem) / face->units_per_EM);
        std::vector<POINT> expected;
        std::vector<std::uint8_t> types;
        double pen = 0;
        for (char16_t ch : c.text) {
            ASSERT_EQ(FT_Load_Char(face, ch, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
            const FT_Outline& ol = face->glyph->outline;
            int first = 0;
            for (int k = 0; k < ol.n_contours; ++k) {
                for (int i = first; i <= ol.contours[k]; ++i) {
                    // Off-curve points would be flattened into a number of segments of the
                    // library's choosing, and the one-to-one comparison with the font's points
                    // would no longer hold.
                    ASSERT_TRUE(FT_CURVE_TAG(ol.tags[i]) == FT_CURVE_TAG_ON) << "not a straight glyph";
                    // FreeType gives these coordinates in 1/64 pixel with y growing upwards. With
                    // an ascent of 93, a point at y = 4666 is 72.9 pixels high and lands on row
                    // 20.
                    expected.push_back({static_cast<int>(std::lround(pen + ol.points[i].x / 64.0)),
                                        static_cast<int>(std::lround(ascent - ol.points[i].y / 64.0))});
                    // The test for the first point comes before the one for the last. A contour of
                    // six points gives d n n n n 3.
                    types.push_back(i == first ? 'd' : i == ol.contours[k] ? 3 : 'n');
                }
                first = ol.contours[k] + 1;
            }
            // The linear advance is a 16.16 fixed-point number of pixels. It is rounded for each
            // glyph rather than once at the end, so the pen always stands on a whole pixel.
            pen += std::round(face->glyph->linearHoriAdvance / 65536.0);
        }
        Outline o = Get(Font(u"DejaVu Sans", -c.ppem), c.text);
        EXPECT_EQ(o.ret, 1);
        // This has to be fatal, because the loop below indexes the outline by the expected number
        // of points.
        ASSERT_EQ(o.count, static_cast<int>(expected.size()));
        EXPECT_EQ(o.types, types);
        for (size_t i = 0; i < expected.size(); ++i) {
            // One pixel of tolerance lets a coordinate near a half round either way.
            EXPECT_NEAR(o.points[i].x, expected[i].x, 1) << "point " << i;
            EXPECT_NEAR(o.points[i].y, expected[i].y, 1) << "point " << i;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(ft);
}

TEST(Wendrix, OutlinesForFontsSizesAndTexts) {
    ASSERT_NE(Lib().get, nullptr);
    struct Case {
        std::u16string face;
        int height;
        std::u16string text;
        bool countFigures;  // one figure per contour of the glyphs the font file has
    } cases[] = {
        {u"DejaVu Sans", -20, u"Hello", true},  {u"DejaVu Serif", -48, u"Hello", true},
        {u"Liberation Sans", 60, u"Hello", true}, {u"Liberation Mono", -30, u"Hello", true},
        {u"Arial", -24, u"Card 42", true},      {u"", -16, u"OK", true},
        {u"DejaVu Sans", -40, u"\u00c5\u00e9\u20ac", false}, {u"DejaVu Sans", -12, u"a b", true},
    };
    for (const auto& c : cases) {
        // The expected figures come from the file fontconfig picks, so a machine that substitutes
        // another font for "Arial" is still compared with the font it really has.
        const std::string file = ResolvedFontFile(c.face);
        SCOPED_TRACE(std::string(c.face.begin(), c.face.end()) + " " + std::to_string(c.height) + " from " + file);
        Outline o = Get(Font(c.face, c.height), c.text);
        EXPECT_EQ(o.ret, 1);
        ExpectWellFormed(o);
        if (c.countFigures) {
            const int contours = ContoursOf(file, c.text);
            // Also stops on the -1 of an unreadable file. A space has no contours, so "a b"
            // expects only the figures of its two letters.
            ASSERT_GT(contours, 0);
            EXPECT_EQ(Figures(o), contours);
        }
        // The glyphs lie inside the text cell below its top-left origin.
        int cell = c.height < 0 ? -c.height * 3 / 2 : c.height;
        // The limit depends on the sign of the height. A cell height is the limit itself, 60 for
        // 60, while a character height leaves out part of the cell and is given half as much
        // again, 30 for -20.
        Box b = Bounds(o);
        EXPECT_GE(b.minY, 0);
        EXPECT_LE(b.maxY, cell);
        EXPECT_GE(b.minX, -1);
        // A coarse bound that allows each character one cell height of width; it catches a runaway
        // advance, not a slightly wrong one.
        EXPECT_LE(b.maxX, cell * static_cast<int>(c.text.size()));
    }
}

TEST(Wendrix, TextWithoutOutline) {
    ASSERT_NE(Lib().get, nullptr);
    LOGFONTW lf = Font(u"DejaVu Sans", -40);
    struct Case {
        std::u16string text;
        int length;
    } cases[] = {{u"", 0}, {u"ABC", 0}, {u"ABC", -5}, {u"   ", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // The arrays start with 7 and 9 so that any write shows. A text without outline has to set
        // the count and leave both arrays alone.
        POINT pts[4] = {{7, 7}, {7, 7}, {7, 7}, {7, 7}};
        std::uint8_t types[4] = {9, 9, 9, 9};
        std::int32_t count = 55;
        EXPECT_EQ(Lib().get(&lf, c.text.c_str(), c.length, pts, types, &count), 1);
        EXPECT_EQ(count, 0);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(pts[i].x, 7);
            EXPECT_EQ(pts[i].y, 7);
            EXPECT_EQ(types[i], 9);
        }
    }
}

TEST(Wendrix, NoFontGivesMinusOne) {
    ASSERT_NE(Lib().get, nullptr);
    // Starting from 55 proves that the count is written on failure as well, since the return value
    // is 1 either way.
    std::int32_t count = 55;
    POINT pts[1];
    std::uint8_t types[1];
    EXPECT_EQ(Lib().get(nullptr, u"A", 1, pts, types, &count), 1);
    EXPECT_EQ(count, -1);
    LOGFONTW lf = Font(u"DejaVu Sans", -20);
    // A null text with a positive length is reported like a font that cannot be made: count -1,
    // return value 1.
    EXPECT_EQ(Lib().get(&lf, nullptr, 3, pts, types, &count), 1);
    EXPECT_EQ(count, -1);
}

TEST(Wendrix, AtMostFiftyCharactersAreUsed) {
    ASSERT_NE(Lib().get, nullptr);
    LOGFONTW lf = Font(u"DejaVu Sans", -18);
    std::u16string sixty;
    // The letters repeat from A to Z, so the fiftieth, at index 49, is the letter at 49 % 26 = 23,
    // an X. It has an outline, which the comparison of 50 with 49 characters needs.
    for (int i = 0; i < 60; ++i) sixty += static_cast<char16_t>(u'A' + i % 26);
    Outline all = Get(lf, sixty);
    Outline first50 = Get(lf, sixty.substr(0, 50));
    Outline first49 = Get(lf, sixty.substr(0, 49));
    ExpectWellFormed(all);
    EXPECT_TRUE(Same(all, first50));
    // Shows that the fiftieth character is really drawn; equality with the longer text alone would
    // also hold for a lower limit.
    EXPECT_GT(first50.count, first49.count);
    // A length beyond the text's own end is not read past the limit either.
    EXPECT_TRUE(Same(Get(lf, sixty, 1000), first50));
}

TEST(Wendrix, LargerHeightScalesEveryCoordinate) {
    ASSERT_NE(Lib().get, nullptr);
    // Straight glyphs keep their points: each coordinate doubles.
    Outline small = Get(Font(u"DejaVu Sans", -60), u"LT");
    Outline large = Get(Font(u"DejaVu Sans", -120), u"LT");
    ASSERT_EQ(small.count, large.count);
    for (int i = 0; i < small.count; ++i) {
        // The tolerance adds up the roundings. If pen and point are each off by half a pixel, the
        // small value is off by 1, doubled to 2, and the large one by 1 more, 3 in total.
        EXPECT_NEAR(large.points[i].x, 2 * small.points[i].x, 3) << i;
        EXPECT_NEAR(large.points[i].y, 2 * small.points[i].y, 3) << i;
    }
    for (const std::u16string& face : {std::u16string(u"DejaVu Sans"), std::u16string(u"Liberation Serif")}) {
        SCOPED_TRACE(std::string(face.begin(), face.end()));
        // Curved ones get more segments but twice the extent.
        Box s = Bounds(Get(Font(face, -60), u"Os")), l = Bounds(Get(Font(face, -120), u"Os"));
        // Only the extents are compared for curved letters, as the number of flattened segments
        // may change with the size and the points then have no partners.
        EXPECT_NEAR(l.maxX - l.minX, 2 * (s.maxX - s.minX), 3);
        EXPECT_NEAR(l.maxY - l.minY, 2 * (s.maxY - s.minY), 3);
        EXPECT_NEAR(l.maxY, 2 * s.maxY, 3);
    }
}

TEST(Wendrix, StyleOfTheRecord) {
    ASSERT_NE(Lib().get, nullptr);
    Box regular = Bounds(Get(Font(u"DejaVu Sans", -100), u"I"));
    Box bold = Bounds(Get(Font(u"DejaVu Sans", -100, 700), u"I"));
    EXPECT_GT(bold.maxX - bold.minX, regular.maxX - regular.minX);

    // An italic I leans right: its top-right corner lies right of its bottom-right one.
    Outline italic = Get(Font(u"DejaVu Sans", -100, 400, true), u"I");
    ExpectWellFormed(italic);
    Box ib = Bounds(italic);
    int topRight = INT_MIN, bottomRight = INT_MIN;
    for (const auto& p : italic.points) {
        // Looks only at points lying exactly on the top or bottom row and keeps the rightmost of
        // each, which gives the two right corners of the slanted bar.
        if (p.y == ib.minY) topRight = std::max(topRight, p.x);
        if (p.y == ib.maxY) bottomRight = std::max(bottomRight, p.x);
    }
    EXPECT_GT(topRight, bottomRight + 10);

    // Underline and strike-out each add one bar across the whole text: the
    // underline below the base line, the strike-out above it.
    LOGFONTW plainFont = Font(u"DejaVu Sans", -40);
    Outline plain = Get(plainFont, u"Hello");
    Box text = Bounds(plain);
    const char* const kinds[] = {"underline", "strike-out"};
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kinds[kind]);
        LOGFONTW lf = plainFont;
        (kind == 0 ? lf.lfUnderline : lf.lfStrikeOut) = 1;
        Outline marked = Get(lf, u"Hello");
        ExpectWellFormed(marked);
        // The bar is one more figure of four points appended behind the text. The text's own
        // points must come first and unchanged, and the bar is cut out from the old count onwards.
        ASSERT_EQ(marked.count, plain.count + 4);
        EXPECT_TRUE(std::equal(plain.points.begin(), plain.points.end(), marked.points.begin(),
                               [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; }));
        Outline bar;
        // Only the points are filled in, as Bounds() reads neither the types nor the count.
        bar.points.assign(marked.points.begin() + plain.count, marked.points.end());
        Box b = Bounds(bar);
        // The bar starts at the cell origin, not at the first letter's ink, and reaches at least
        // as far as the last letter's ink.
        EXPECT_EQ(b.minX, 0);
        EXPECT_GE(b.maxX, text.maxX);
        EXPECT_GE(b.maxY - b.minY, 1);
        // With y counted from the top of the cell, the ascent is the row of the base line. The
        // underline has to lie wholly below it, the strike-out between it and the top of the
        // letters.
        int baseline = PixelMetrics(DejaVuSans(), 40).ascent;
        if (kind == 0) {
            EXPECT_GT(b.minY, baseline);
        } else {
            EXPECT_LT(b.maxY, baseline);
            EXPECT_GT(b.minY, text.minY);
        }
    }

    // An average character width of twice the natural one widens the text,
    // leaving its height.
    LOGFONTW wide = plainFont;
    // The natural width is doubled before rounding: 20.8 gives 42, where rounding first would also
    // double the rounding error.
    wide.lfWidth = static_cast<int>(std::lround(2 * PixelMetrics(DejaVuSans(), 40).averageWidth));
    Box w = Bounds(Get(wide, u"Hello"));
    EXPECT_NEAR(w.maxX - w.minX, 2 * (text.maxX - text.minX), 4);
    // The height is compared exactly because a width setting may stretch x only.
    EXPECT_EQ(w.minY, text.minY);
    EXPECT_EQ(w.maxY, text.maxY);

    // Escapement 90 degrees turns the text about the cell origin: (x, y) -> (y, -x).
    Outline flat = Get(Font(u"DejaVu Sans", -50), u"LE");
    // The angle is in tenths of a degree, so 900 is a quarter turn counter-clockwise.
    Outline turned = Get(Font(u"DejaVu Sans", -50, 400, false, 900), u"LE");
    ASSERT_EQ(flat.count, turned.count);
    EXPECT_EQ(flat.types, turned.types);
    for (int i = 0; i < flat.count; ++i) {
        EXPECT_NEAR(turned.points[i].x, flat.points[i].y, 1) << i;
        // The turned text runs upwards from the origin and has negative y values: a point at (10,
        // 30) moves to (30, -10).
        EXPECT_NEAR(turned.points[i].y, -flat.points[i].x, 1) << i;
    }
}

TEST(Wendrix, CheckedFormNeverWritesBeyondItsCapacity) {
    ASSERT_NE(Lib().getEx, nullptr);
    LOGFONTW lf = Font(u"DejaVu Sans", -30);
    std::u16string text = u"Hello";
    Outline full = Get(lf, text);
    // With more than two points, n - 1 below is a real, positive capacity that is just one too
    // small.
    ASSERT_GT(full.count, 2);
    int n = full.count;

    struct Case {
        int capacity;
        int ret;
    } cases[] = {{0, 0}, {n - 1, 0}, {n, 1}, {n + 10, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        // One slot more than the largest capacity tried, n + 10, so even that case has a marker
        // behind the space the call may use.
        std::vector<POINT> pts(n + 11, POINT{INT_MIN, INT_MIN});
        std::vector<std::uint8_t> types(n + 11, 0xEE);
        std::int32_t count = 55;
        EXPECT_EQ(Lib().getEx(&lf, text.c_str(), 5, pts.data(), types.data(), c.capacity, &count), c.ret);
        EXPECT_EQ(count, n);
        // There is no partial result: one point too few means that no slot at all may change,
        // while the count still tells the size needed.
        int written = c.ret ? n : 0;
        for (int i = 0; i < static_cast<int>(pts.size()); ++i) {
            if (i < written) {
                EXPECT_EQ(pts[i].x, full.points[i].x);
                EXPECT_EQ(pts[i].y, full.points[i].y);
                EXPECT_EQ(types[i], full.types[i]);
            } else {
                EXPECT_EQ(pts[i].x, INT_MIN) << i;
                EXPECT_EQ(types[i], 0xEE) << i;
            }
        }
    }
    // Measuring with no arrays, and an empty text that fits any capacity.
    std::int32_t count = 0;
    // A measuring call returns 0 because n points do not fit a capacity of 0. The caller reads the
    // size from `count`, not from the return value.
    EXPECT_EQ(Lib().getEx(&lf, text.c_str(), 5, nullptr, nullptr, 0, &count), 0);
    EXPECT_EQ(count, n);
    // Zero points fit a capacity of zero, so this counts as success even without arrays.
    EXPECT_EQ(Lib().getEx(&lf, u"", 0, nullptr, nullptr, 0, &count), 1);
    EXPECT_EQ(count, 0);
    // Unlike the unchecked form, which returns 1 in this case, the checked one returns 0 for a
    // missing font however large the capacity is.
    EXPECT_EQ(Lib().getEx(nullptr, text.c_str(), 5, nullptr, nullptr, 100, &count), 0);
    EXPECT_EQ(count, -1);
}

TEST(Wendrix, ExtremeHeightsGiveWellFormedOutlines) {
    ASSERT_NE(Lib().get, nullptr);
    // INT_MIN + 1 is the lowest height whose negation still fits 32 bits. A height of one pixel
    // must still give closed figures, and the huge ones must stay within the arrays of Get().
    for (int height : {INT_MIN + 1, -1, 1, INT_MAX}) {
        SCOPED_TRACE(height);
        ExpectWellFormed(Get(Font(u"DejaVu Sans", height), u"O"));
    }
}

}  // namespace
