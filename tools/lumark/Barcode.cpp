// Barcode objects: the data is prepared for the symbology, the module width
// is fitted to the box or the symbol's natural length, the human-readable
// text is sized, and the controller draws the symbol.
#include "Barcode.h"

#include <zint.h>

#include <algorithm>
#include <cmath>

#include "Lumark.h"
#include "platform/Text.h"
#include "platform/MulDiv.h"

namespace lumark {

namespace {

// Turns a barcode object of the layout into one call to the controller. The symbology name selects
// a Sym and the controller's type number, and the data is reduced to what that symbology can hold.
// The prepared text, not the original, then feeds the sizing and the drawing, because added digits
// and letters change the length. Linear codes are sized by arithmetic on module counts, matrix
// codes by encoding them with zint. Sizes are fitted in layout pixels, converted to card units,
// and the drawn entity is rotated and moved last.
struct Symbology {
    const char16_t* name;
    Sym sym;
    int type;
};
// Names are matched without regard to case, and `type` is passed on to the controller as it
// stands. Maxicode is found here, but AddBarcode leaves it out before its -1 could be used.
constexpr Symbology kSymbologies[] = {
    {u"Code39(1:2)", Sym::Code39x2, 0}, {u"Code39(1:3)", Sym::Code39x3, 0}, {u"Code128(A)", Sym::Code128A, 2},
    {u"Code128(B)", Sym::Code128B, 3},  {u"Code128(C)", Sym::Code128C, 4}, {u"EAN13", Sym::Ean13, 9},
    {u"EAN8", Sym::Ean8, 10},           {u"ITF", Sym::Itf, 14},            {u"Codabar", Sym::Codabar, 15},
    {u"PDF 417", Sym::Pdf417, 16},      {u"QR Code", Sym::QrCode, 19},     {u"DataMatrix", Sym::DataMatrix, 17},
    {u"Maxicode", Sym::Maxicode, -1},
};

// Drops each character that is not in `allowed` and keeps the order of the rest. AddBarcode also
// uses it as a test: an unchanged size means that nothing was foreign.
std::u16string Keep(const std::u16string& s, std::u16string_view allowed) {
    std::u16string o;
    for (char16_t c : s)
        if (allowed.find(c) != std::u16string_view::npos) o += c;
    return o;
}

std::u16string Digits(const std::u16string& s) { return Keep(s, u"0123456789"); }

// Expects digits only. For 123456789012 the weighted sum from the right is 92, so the check digit
// is 10 - 2 = 8. The outer % 10 turns a 10 into 0 when the sum is a multiple of ten.
char16_t Gs1Check(const std::u16string& digits) {
    // Weights 3 and 1 from the rightmost digit.
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        int d = digits[digits.size() - 1 - i] - u'0';
        sum += (i % 2 == 0) ? 3 * d : d;
    }
    return static_cast<char16_t>(u'0' + (10 - sum % 10) % 10);
}

// Short input gets zeros on the left, long input keeps its first n digits, and the check digit
// follows. "123" with n = 7 becomes "0000123", sum 14, so "00001236". A check digit already in the
// data is cut off and worked out anew; empty input gives all zeros.
std::u16string PadCut(const std::u16string& d, std::size_t n) {
    std::u16string s = d.size() < n ? std::u16string(n - d.size(), u'0') + d : d.substr(0, n);
    return s + Gs1Check(s);
}

// Floor or ceiling times `unit`, whichever lands nearer to `target`; the
// lower only when strictly nearer.
double Nearer(double value, double unit, double target) {
    // With value 2.3, unit 95 and target 218.5 the choices are 190 and 285; 28.5 is less than
    // 66.5, so 190 is returned.
    double a = std::floor(value) * unit, b = std::ceil(value) * unit;
    return (target - a < b - target) ? a : b;
}

}  // namespace

// On false, `sym` and `type` are left untouched, so a caller may read them only after a true
// result.
bool LookupSymbology(const std::u16string& name, Sym& sym, int& type) {
    for (const auto& s : kSymbologies)
        if (brelo::U16EqualsNoCase(name, s.name)) {
            sym = s.sym;
            type = s.type;
            return true;
        }
    return false;
}

std::u16string PrepareBarcodeData(Sym sym, const std::u16string& data, std::uint32_t flags) {
    switch (sym) {
    case Sym::Code39x2:
    case Sym::Code39x3: return Keep(brelo::U16ToUpperAscii(data), u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%");
    case Sym::Code128A: {
        std::u16string o = data;
        // Moves codes 96 to 127 down to 0 to 31, the control characters that code set A can hold:
        // 97 becomes 1.
        for (auto& c : o)
            if (c >= 96 && c <= 127) c = static_cast<char16_t>(c - 96);
        return o;
    }
    case Sym::Ean13: return PadCut(Digits(data), 12);
    case Sym::Ean8: return PadCut(Digits(data), 7);
    case Sym::Itf: {
        std::u16string d = Digits(data);
        // ITF encodes digits in pairs, so an odd count gets a leading zero: "123" becomes "0123".
        return d.size() % 2 ? u"0" + d : d;
    }
    case Sym::Codabar: {
        std::u16string u = brelo::U16ToUpperAscii(data);
        if (u.empty()) return u;
        // Selectors 1 to 4 add the letters A to D; 0 adds none and lets the data bring its own
        // letter at that end. With flags 0x21000000 the start is 1 and the stop is 2, so "123"
        // becomes "A123B".
        const unsigned start = (flags >> 24) & 0xF, stop = (flags >> 28) & 0xF;
        auto letter = [](unsigned sel) { return sel >= 1 && sel <= 4 ? std::u16string(1, char16_t(u'A' + sel - 1)) : u""; };
        std::u16string first = Keep(u.substr(0, 1), start == 0 ? u"0123456789ABCD-$:/.+" : u"0123456789-$:/.+");
        std::u16string out = letter(start) + first;
        // A single character counts as the first one only, so the middle and the end are skipped.
        // Letters are dropped from the middle whatever the selectors say.
        if (u.size() >= 2) {
            out += Keep(u.substr(1, u.size() - 2), u"0123456789-$:/.+");
            out += Keep(u.substr(u.size() - 1), stop == 0 ? u"0123456789ABCD-$:/.+" : u"0123456789-$:/.+");
        }
        return out + letter(stop);
    }
    default: return data;
    }
}

int BarcodeModules(Sym sym, const std::u16string& prepared, std::uint32_t flags) {
    const int n = static_cast<int>(prepared.size());
    switch (sym) {
    // At 1:2 a character is 6 narrow and 3 double elements plus a gap, 13 modules; the start and
    // stop characters add 26 less the last gap. At 1:3 the same count gives 16 and 31.
    case Sym::Code39x2: return 13 * n + 25;
    case Sym::Code39x3: return 16 * n + 31;
    case Sym::Code128A:
    case Sym::Code128B:
    // The 35 is made up of the start character with 11 modules, the check character with 11 and
    // the stop pattern with 13.
    case Sym::Code128C: return 11 * n + 35;
    case Sym::Ean13: return 95;
    case Sym::Ean8: return 67;
    // A digit takes 7 modules, the start and stop patterns 8 together. An odd count is charged for
    // the missing leading zero: n = 3 gives 21 + 15 = 36, the same as n = 4.
    case Sym::Itf: return n % 2 == 0 ? 7 * n + 8 : 7 * n + 15;
    case Sym::Codabar: {
        const bool plain = ((flags >> 24) & 0xF) == 0 && ((flags >> 28) & 0xF) == 0 && n >= 2;
        int m = plain ? 10 * n - 1 : 10 * n + 19;
        if (n > 0 && prepared.front() > u'B') ++m;
        if (n > 0 && prepared.back() > u'B') ++m;
        return m;
    }
    default: return 0;
    }
}

// Gives the length the symbol would have at its own size, for comparison with the box in layout
// pixels. The module width is rounded down or up to a whole number, whichever brings the symbol
// nearer to a target worked out from `size`. A symbology without a rule here gives 0.
double BarcodeNaturalLength(Sym sym, const std::u16string& prepared, int size) {
    switch (sym) {
    case Sym::Code39x2:
    case Sym::Code39x3: {
        float g = static_cast<float>(size) * 300.0f / 72.0f;
        std::u16string t = prepared;
        // Text that does not begin with a star is cut at its first star and framed with two, since
        // the start and stop characters count towards the length. Text that begins with one is
        // taken as it is.
        if (t.empty() || t.front() != u'*') {
            auto star = t.find(u'*');
            if (star != std::u16string::npos) t.resize(star);
            t = u"*" + t + u"*";
        }
        const double r = sym == Sym::Code39x2 ? 2.2 : 3.0;
        const int k = sym == Sym::Code39x2 ? 13 : 16;
        float m = static_cast<float>(g / (3 * r + 7));
        double A = k * std::floor(m), B = k * std::ceil(m);
        double n = static_cast<double>(t.size());
        // For size 12, g is 50 and m about 3.68, so A = 39 and B = 52. 52 is nearer to 50, and
        // "AB", counted as "*AB*", gives 4 * 52 = 208.
        return (g - A < B - g) ? n * A : n * B;
    }
    case Sym::Code128A:
    case Sym::Code128B:
    case Sym::Code128C: {
        // With n one more than the text length, 11 * n + 24 equals the 11 * length + 35 of
        // BarcodeModules.
        const int n = static_cast<int>(prepared.size()) + 1;
        const int g = brelo::MulDiv(size, 300, 72);
        float h = static_cast<float>(n) * g / static_cast<float>(11 * n + 24);
        double target = std::trunc(11 * h + n * std::trunc(11 * h + 0.5) + 13 * h + 0.5);
        return Nearer(h, 11 * n + 24, target);
    }
    case Sym::Ean13:
    case Sym::Ean8: {
        const int M = sym == Sym::Ean13 ? 95 : 67;
        const int n = static_cast<int>(prepared.size());
        // For size 12, g is 25. An EAN13 text has 13 digits, so the target is 325 and c about
        // 3.42; 285 is nearer than 380 and wins.
        const int g = brelo::MulDiv(size, 300, 144);
        float c = static_cast<float>(n) * g / static_cast<float>(M);
        return Nearer(c, M, static_cast<double>(n) * g);
    }
    case Sym::Itf: {
        float d = (static_cast<float>(size) * 300.0f / 72.0f) / 7.0f;
        const int c = 7 * static_cast<int>(prepared.size()) + 8;
        // For size 12 and four digits, d is about 7.14 and c is 36. The target is 257, so 252 is
        // chosen over 288.
        return Nearer(d, c, std::trunc(c * static_cast<double>(d)));
    }
    case Sym::Codabar: {
        float g = static_cast<float>(size) * 300.0f / 72.0f;
        float d = g / 9.0f;
        const int n = static_cast<int>(prepared.size());
        double target = std::trunc((n - 1) * static_cast<double>(d) + n * static_cast<double>(g) + 0.5);
        int s = 0;
        for (char16_t c : prepared)
            if ((c >= u'0' && c <= u'9') || c == u'-' || c == u'$') ++s;
        // Digits, '-' and '$' are 9 modules wide, the other characters 10, with one module between
        // neighbours. "A123B" has s = 3 and w = 2, so its length is 27 + 20 + 4 = 51 modules.
        const int w = n - s;
        auto len = [&](double f) { return 9 * s * f + 10 * w * f + (n - 1) * f; };
        double a = len(std::floor(d)), b = len(std::ceil(d));
        return (target - a < b - target) ? a : b;
    }
    default: return 0;
    }
}

// Encodes the data without drawing it, just to learn the symbol's rows and its width in modules.
// Whatever is neither QR nor DataMatrix is encoded as PDF417, so only those three may be passed.
// On failure both results are 0.
bool MeasureMatrixSymbol(Sym sym, const std::u16string& data, int option1, int option2, int& rows, int& width) {
    rows = width = 0;
    zint_symbol* z = ZBarcode_Create();
    if (!z) return false;
    z->symbology = sym == Sym::QrCode ? BARCODE_QRCODE : sym == Sym::DataMatrix ? BARCODE_DATAMATRIX : BARCODE_PDF417;
    z->option_1 = option1;
    z->option_2 = option2;
    z->input_mode = UNICODE_MODE;
    std::string u8 = brelo::U16ToUtf8(data);
    int err = ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(u8.data()), static_cast<int>(u8.size()));
    // zint reports warnings with codes below ZINT_ERROR; the symbol is usable then, so they count
    // as success.
    bool ok = err < ZINT_ERROR && z->rows > 0 && z->width > 0;
    if (ok) rows = z->rows, width = z->width;
    ZBarcode_Delete(z);
    return ok;
}

std::int32_t CLumark::AddBarcode(const LayoutObject& o, bool penGiven, std::int32_t givenPen) {
    std::u16string name = EntityName(kCntBarcode);
    const int rot = o.I32(obj::Rotation);
    const bool across = rot == 90 || rot == 270;
    Sym sym;
    int type;
    // An unknown symbology or Maxicode returns 0, so the caller sees success although nothing was
    // added.
    if (!LookupSymbology(o.symbology, sym, type) || sym == Sym::Maxicode) return 0;
    const std::uint32_t flags = o.U32(obj::BarFlags);
    const int size = o.I32(obj::BarSize);
    std::u16string data = PrepareBarcodeData(sym, o.data, flags);

    // Along the symbol: start, length in pixels; across: bar height.
    double x = o.I32(obj::Left), y = o.I32(obj::Top);
    // At 90 or 270 degrees the symbol runs along the box's height, so the length and the bar
    // height trade places here. The conversion and centring helpers follow the same switch.
    double lengthPx = across ? o.I32(obj::Height) : o.I32(obj::Width);
    double barPx = across ? o.I32(obj::Width) : o.I32(obj::Height);
    auto lenMm = [&](double v) { return across ? LayoutToCardH(v) : LayoutToCardW(v); };
    auto barMm = [&](double v) { return across ? LayoutToCardW(v) : LayoutToCardH(v); };
    // Centring moves the start along the symbol's axis.
    auto centreAlong = [&](double diff) {
        if (across) y += diff / 2;
        else x += diff / 2;
    };
    auto centreAcross = [&](double diff) {
        if (across) x += diff / 2;
        else y += diff / 2;
    };

    const bool twoD = sym == Sym::Pdf417 || sym == Sym::QrCode || sym == Sym::DataMatrix;
    int rows = 3, columns = 3;
    double narrow;
    if (!twoD) {
        // With bit 2 clear, the symbol shrinks to its natural length and is centred: 300 pixels
        // with a natural 208 moves the start by 46. With the bit set it fills the box.
        if (!(flags & 2)) {
            double natural = BarcodeNaturalLength(sym, data, size);
            if (natural < lengthPx) {
                centreAlong(lengthPx - natural);
                lengthPx = natural;
            }
        }
        narrow = lenMm(lengthPx) / BarcodeModules(sym, data, flags);
    } else {
        int symRows = 0, symWidth = 0;
        const int opt1 = o.I16(obj::BarOption1), opt2 = o.I16(obj::BarOption2);
        // The first test stops a DataMatrix with option 1 above 1 before zint is asked, so it ends
        // as not measured.
        bool measured = !(sym == Sym::DataMatrix && opt1 > 1) && MeasureMatrixSymbol(sym, data, opt1, opt2, symRows, symWidth);
        // A symbol that cannot be measured cannot be sized: nothing is added.
        if (!measured) return kBadArgument;
        // Integer division that rounds up: sizes 9 to 12 give 3. QR and DataMatrix cells are one
        // pixel larger, and PDF417 rows are three cells high.
        const int mp = (size + 3) / 4;
        const int cell = sym == Sym::Pdf417 ? mp : mp + 1;
        const int rowH = sym == Sym::Pdf417 ? 3 * mp : cell;
        const double natW = static_cast<double>(cell) * symWidth, natH = static_cast<double>(rowH) * symRows;
        // The box is only ever reduced to the natural size, not enlarged. At size 12 a QR symbol
        // of 25 modules is 4 * 25 = 100 pixels wide, and a smaller box stays as it is.
        if (lengthPx > natW) {
            centreAlong(lengthPx - natW);
            lengthPx = natW;
        }
        if (barPx > natH) {
            centreAcross(barPx - natH);
            barPx = natH;
        }
        // Longer QR data with more than digits and spaces may be no wider than a symbol for seven
        // letters with the same options. If that one is 21 modules wide, size 12 gives a cap of 4
        // * 21 = 84 pixels. If it cannot be measured, no cap applies.
        if (sym == Sym::QrCode && data.size() > 17 && Keep(data, u"0123456789 ").size() != data.size()) {
            int r7 = 0, w7 = 0;
            if (MeasureMatrixSymbol(sym, u"abcdefg", opt1, opt2, r7, w7)) {
                double cap = static_cast<double>(mp + 1) * w7;
                if (lengthPx > cap) lengthPx = cap;
            }
        }
        double L = lenMm(lengthPx);
        narrow = sym == Sym::Pdf417 ? L * 0.0073 : sym == Sym::QrCode ? L / 21 : L / 10;
        if (sym == Sym::Pdf417) rows = symRows, columns = 6;
    }
    double lengthMm = lenMm(lengthPx);
    double barHeight = barMm(barPx);
    double barScales[4] = {1, 2, 3, 4}, spaceScales[4] = {1, 2, 3, 4};
    if (sym == Sym::Code39x3) barScales[1] = spaceScales[1] = 3;

    const bool showText = (flags & 1) && !twoD;
    double textH = 0, textW = 0, textX = 0, textY = 0, spacing = 0;
    if (showText) {
        const double L = CardToLayoutX(lengthMm), H = o.I32(across ? obj::Width : obj::Height);
        // The filters can leave the text empty; counting at least one character keeps the division
        // by 4 * n valid.
        const double n = static_cast<double>(std::max<std::size_t>(1, data.size()));
        if (sym == Sym::Ean13 || sym == Sym::Ean8) {
            textH = LayoutToCardH(H / 4);
            if (sym == Sym::Ean13) {
                // EAN13 gives up part of its length for the text, so the module width is worked
                // out again. The text width on the next line depends on the new value, so the
                // order matters.
                narrow = (lengthMm - textH / 2 - 0.313 * LayoutToCardW(L / 30)) / 95;
                textW = LayoutToCardW(CardToLayoutX(narrow * 95) / 30);
            } else {
                textW = LayoutToCardW(L / 20);
            }
            textX = LayoutToCardW(0);
            textY = 0;
            spacing = textW;
            barHeight -= narrow > textH ? narrow : 1.015 * textH;
        } else {
            textW = LayoutToCardW(L / (4 * n));
            textH = LayoutToCardH(H / 8);
            textX = textY = LayoutToCardW(0);
            spacing = textW;
            textY += 8 * narrow;
            // textY already contains 8 * narrow here, so the bars lose 2 * narrow plus 1.015 *
            // textH, less the base offset. Swapping this with the line before would change the
            // height.
            barHeight -= 10 * narrow + 1.015 * textH - textY;
        }
    }

    // The symbol is drawn unrotated, so x and y, kept in the box's axes, are swapped for one that
    // runs across. The move at the end puts it at its true place.
    double ax = across ? LayoutToCardX(y) : LayoutToCardX(x);
    double ay = across ? LayoutToCardY(x) : LayoutToCardY(y);
    ax -= 10 * narrow;
    ay -= 10 * narrow;
    const int pen = penGiven ? givenPen : 0;
    // The pen is set before the entity is added; if that fails, the library has not been touched
    // yet.
    std::int32_t r = SetPenHatch(pen);
    if (r != 0) return r;
    r = ezd.lmc1_AddBarCodeToLib(data.c_str(), name.c_str(), ax, ay, 0.0, 6, pen, 1, type, showText ? 0x1000 : 0,
                                 barHeight, narrow, barScales, spaceScales, 1.0, 10.0, 10.0, 10.0, 10.0, 10.0, rows,
                                 columns, 0, 0, textH, textW, textX, textY, spacing, 0.0, u"Courier New");
    if (r != 0) return r;
    if (rot > 0) r = RotateEntityAboutCentre(name, rot);
    // Turning about the centre shifts the corner, so the move has to come after the rotation. Each
    // step runs only while r is 0, which keeps the first error for the caller.
    if (r == 0 && (showText || across)) r = MoveEntityTo(name, false, LayoutToCardX(x), LayoutToCardY(y));
    // Counted only when all steps have succeeded, so a failed barcode does not raise the counter.
    if (r == 0) CountUp(kCntBarcode);
    return r;
}

}  // namespace lumark
