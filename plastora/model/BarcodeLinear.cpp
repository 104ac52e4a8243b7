// Bar patterns and layout of the linear symbologies.
#include "model/BarcodeSymbols.h"
#include "platform/MulDiv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Resets the entries but keeps the table's size, which Layout::Slot uses as its bound. The drawers
// call it before laying bars, so positions of an earlier, longer text do not linger.
void BarDrawState::ClearSlots() {
    std::fill(slotTable.begin(), slotTable.end(), BarSlot{});
}

// An empty operand is ignored and does not pull the result towards its coordinates: {0,0,0,0} with
// {10,5,20,15} gives the second rectangle, not {0,0,20,15}. That lets a union be gathered bar by
// bar from an empty start.
BarRect BarUnion(const BarRect& a, const BarRect& b) {
    const bool aEmpty = a.right <= a.left || a.bottom <= a.top;
    const bool bEmpty = b.right <= b.left || b.bottom <= b.top;
    if (aEmpty) return bEmpty ? a : b;
    if (bEmpty) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

BarRect BarIntersect(const BarRect& a, const BarRect& b) {
    BarRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    // Rectangles that merely touch or lie apart give the default rectangle, not one with crossed
    // edges.
    if (r.right <= r.left || r.bottom <= r.top) return {};
    return r;
}

namespace BarcodeLinear {
namespace {

// ---- pattern tables -------------------------------------------------------

// Code 39: nine elements (bar first), bit 8 the first element; 1 = wide.
const char16_t kCode39Chars[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";
// Parallel to kCode39Chars: the index found there is used here, so both must change together.
// Code39Pattern also counts on the space standing at index 38.
const uint16_t kCode39Patterns[44] = {
    0x034, 0x121, 0x061, 0x160, 0x031, 0x130, 0x070, 0x025, 0x124, 0x064,  // 0-9
    0x109, 0x049, 0x148, 0x019, 0x118, 0x058, 0x00D, 0x10C, 0x04C, 0x01C,  // A-J
    0x103, 0x043, 0x142, 0x013, 0x112, 0x052, 0x007, 0x106, 0x046, 0x016,  // K-T
    0x181, 0x0C1, 0x1C0, 0x091, 0x190, 0x0D0,                              // U-Z
    0x085, 0x184, 0x0C4, 0x094, 0x0A8, 0x0A2, 0x08A, 0x02A,                // - . space * $ / + %
};

// Codabar: seven elements (bar first), bit 6 the first element; 1 = wide.
const char16_t kCodabarChars[] = u"0123456789-$:/.+ABCD";
// Parallel to kCodabarChars, index for index.
const uint8_t kCodabarPatterns[20] = {
    0x03, 0x06, 0x09, 0x60, 0x12, 0x42, 0x21, 0x24, 0x30, 0x48,
    0x0C, 0x18, 0x45, 0x51, 0x54, 0x15, 0x1A, 0x29, 0x0B, 0x0E,
};

// Code 128: element widths in modules, six per value; the stop (106) has seven.
const char* const kCode128Patterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

// EAN: seven modules per digit, bit 6 the first module; R codes are the
// complements of the L codes.
const uint8_t kEanL[10] = {0x0D, 0x19, 0x13, 0x3D, 0x23, 0x31, 0x2F, 0x3B, 0x37, 0x0B};
// A G code is the digit's R code read backwards, which is a quick check when touching the tables.
const uint8_t kEanG[10] = {0x27, 0x33, 0x1B, 0x21, 0x1D, 0x39, 0x05, 0x11, 0x09, 0x17};
// Parity of digits 2-7 by the first digit: bit 5 for digit 2; 1 = G code.
const uint8_t kEanParity[10] = {0x00, 0x0B, 0x0D, 0x0E, 0x13, 0x19, 0x1C, 0x15, 0x16, 0x1A};

// Interleaved 2 of 5: five elements per digit, bit 4 the first; 1 = wide.
const uint8_t kItfPatterns[10] = {0x06, 0x11, 0x09, 0x18, 0x05, 0x14, 0x0C, 0x03, 0x12, 0x0A};

// Code 39 full ASCII: the Code 39 characters of each code 0-127.
const char* const kCode39Ascii[128] = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
    " ",  "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "-",  ".",  "/O",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T",
};

// ---- helpers --------------------------------------------------------------

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Changes a-z alone. Accented letters pass through here and are dropped by Keep where a symbology
// filters its characters.
void UpperAscii(std::u16string& s) {
    for (char16_t& c : s)
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
}

// Characters outside the allowed set vanish without notice and the rest close up, so the result
// can be shorter or empty.
std::u16string Keep(std::u16string_view s, std::u16string_view allowed) {
    std::u16string out;
    for (char16_t c : s)
        if (allowed.find(c) != std::u16string_view::npos) out.push_back(c);
    return out;
}

// After this filter c - u'0' lies in 0-9, which the EAN and Interleaved 2 of 5 code relies on when
// it indexes its tables.
std::u16string DigitsOnly(std::u16string_view s) {
    std::u16string out;
    for (char16_t c : s)
        if (IsDigit(c)) out.push_back(c);
    return out;
}

// Unrounded, in contrast to the whole number of NominalWidth: size 12 gives 50, size 10 gives
// 41.67.
double CharWidth(int size) { return size * 300.0 / 72.0; }

// Floor or ceiling of `unit`, whichever makes len(unit) closer to `nominal`;
// the ceiling on a tie.
template <typename Len>
double WholeUnit(double unit, double nominal, Len len) {
    // Four Interleaved 2 of 5 digits at size 10: the unit is 5.95 and the nominal length 214 over
    // 36 units. 5 would give 180 and 6 gives 216, so 6 is taken.
    const double lo = std::floor(unit), hi = std::ceil(unit);
    return std::fabs(len(lo) - nominal) < std::fabs(len(hi) - nominal) ? lo : hi;
}

// Lays bars along the symbol's axis from the origin in direction d.
struct Layout {
    // A reference: bars and slots go straight into the caller's state.
    BarDrawState& st;
    // A copy, so the symbol rectangle must be final before the layout is built; later changes to
    // the caller's rectangle have no effect here.
    BarRect sym;
    int d = 1;
    bool horizontal = true;
    int origin = 0;
    double bias = 0.5;          // added before truncation
    // Null leaves bars uncut. The rectangle behind the pointer is read again for each bar, so it
    // has to outlive the layout.
    const BarRect* clip = nullptr;
    BarRect* grow = nullptr;    // rectangle enlarged by every bar
    BarRect* bars = nullptr;    // union of the bars

    // The origin is the edge where the first element starts: left for 0, top for 90, right for 180
    // and bottom for 270. The last two run towards smaller coordinates, hence d = -1.
    Layout(BarDrawState& s, const BarRect& symbol) : st(s), sym(symbol) {
        d = (s.rotation == 180 || s.rotation == 270) ? -1 : 1;
        horizontal = s.rotation == 0 || s.rotation == 180;
        switch (s.rotation) {
        case 90: origin = sym.top; break;
        case 180: origin = sym.right; break;
        case 270: origin = sym.bottom; break;
        default: origin = sym.left; break;
        }
    }
    // For other angles Bar adds nothing, while slots and the symbol rectangle are still filled in
    // by the drawers.
    bool Valid() const {
        return st.rotation == 0 || st.rotation == 90 || st.rotation == 180 || st.rotation == 270;
    }
    // Rounds positions, not widths, so neighbouring elements share an edge and errors do not add
    // up. With origin 100, d = -1 and along 10.4, a bias of 0.5 gives 90 and one of -0.5 gives 89,
    // which is why drawers choose the bias with care.
    int Coord(double along) const { return int(origin + d * along + bias); }

    // Takes distances from the symbol's start, not coordinates. With reserved set the bar is
    // shortened by textReserve to leave room for the text; guard, start and stop bars pass false
    // in the symbologies that let them run the full height.
    void Bar(double a0, double a1, bool reserved) {
        if (!Valid()) return;
        int p0 = Coord(a0), p1 = Coord(a1);
        // With d = -1 the end lies before the start.
        if (p0 > p1) std::swap(p0, p1);
        BarRect r;
        const int R = reserved ? st.textReserve : 0;
        if (horizontal) {
            r = {p0, sym.top, p1, sym.bottom};
            // The room is taken at the edge that is the bottom of the unturned symbol: bottom at
            // 0, left at 90, top at 180, right at 270.
            if (st.rotation == 0) r.bottom -= R; else r.top += R;
        } else {
            r = {sym.left, p0, sym.right, p1};
            if (st.rotation == 90) r.left += R; else r.right -= R;
        }
        if (r.left > r.right) std::swap(r.left, r.right);
        if (r.top > r.bottom) std::swap(r.top, r.bottom);
        // Cutting comes before the emptiness test, so a bar wholly outside the clip, or one
        // rounded to no width, is neither stored nor counted in grow and bars.
        if (clip) r = BarIntersect(r, *clip);
        if (r.right <= r.left || r.bottom <= r.top) return;
        st.shapes.push_back({BarShape::Rect, false, r});
        if (grow) *grow = BarUnion(*grow, r);
        if (bars) *bars = BarUnion(*bars, r);
    }
    void Slot(size_t i, int pos, int ext) {
        // Characters beyond the table's end get no slot, though their bars are still drawn. For d
        // = -1 the extent is negative, pointing in the reading direction from pos.
        if (i < st.slotTable.size()) st.slotTable[i] = {pos, ext};
    }
};

// Symbol rectangle of length L centred along the axis of `frame`.
BarRect CentreSymbol(const BarDrawState& st, const BarRect& frame, int L, bool floorHalf) {
    const bool horizontal = st.rotation == 0 || st.rotation == 180;
    const int start = horizontal ? frame.left : frame.top;
    const int extent = horizontal ? frame.right - frame.left : frame.bottom - frame.top;
    const int diff = extent - L;
    // The two ways differ when the symbol is longer than the frame by an odd amount: for diff =
    // -5, floor gives -3 and the division gives -2. EAN-13 uses the floor.
    const int half = floorHalf ? int(std::floor(diff / 2.0)) : diff / 2;
    const int S = half + start;
    // Across its axis the symbol takes the frame's full extent; the length along the axis is L
    // even where that exceeds the frame.
    if (horizontal) return {S, frame.top, S + L, frame.bottom};
    return {frame.left, S, frame.right, S + L};
}

// ---- Codabar -------------------------------------------------------------

bool CodabarTwoWide(char16_t c) { return IsDigit(c) || c == u'-' || c == u'$'; }

// -1 marks a character without a pattern; DrawCodabar passes over it.
int CodabarPattern(char16_t c) {
    for (int i = 0; i < 20; ++i)
        if (kCodabarChars[i] == c) return kCodabarPatterns[i];
    return -1;
}

// Narrow widths for characters with two (x) and three (y) wide elements, the wide to narrow ratio
// r, and the total length L. x is also the gap between characters.
struct CodabarWidths {
    double x, y, r, L;
    bool whole;
};

CodabarWidths CodabarMeasure(int size, bool sizeByFrame, const std::u16string& data) {
    const double W = CharWidth(size);
    const double r = (size > 7 && sizeByFrame) ? 2.5 : 2.0;
    // Seven elements make a character W wide whichever kind it is: 2r + 5 narrow widths with two
    // wide elements, 3r + 4 with three. With r = 2 that is 9 and 10.
    CodabarWidths w{W / (2 * r + 5), W / (3 * r + 4), r, 0, !sizeByFrame};
    const size_t len = data.size();
    // Leaves L at 0, and keeps len - 1 below from wrapping round, since len is unsigned.
    if (len == 0) return w;
    w.L = int(len * W + (len - 1) * w.x + 0.5);
    if (!sizeByFrame) {
        int two = 0, three = 0;
        for (char16_t c : data) (CodabarTwoWide(c) ? two : three)++;
        // Whole units give up the equal character widths, so the length is counted anew: 9 or 10
        // units per character and one per gap. "A12B" at size 12 is nominally 217 long and has 41
        // units; 5 gives 205 and 6 gives 246, so 5 wins.
        auto T = [&](double n) { return 9 * n * two + 10 * n * three + (len - 1) * n; };
        const double n = WholeUnit(w.x, w.L, T);
        w.x = w.y = n;
        w.L = T(n);
    }
    return w;
}

// ---- Code 39 -------------------------------------------------------------

int Code39Pattern(char16_t c) {
    for (int i = 0; i < 44; ++i)
        if (kCode39Chars[i] == c) return kCode39Patterns[i];
    return kCode39Patterns[38];  // the space character
}

void LayCode39(BarDrawState& st, BarRect& frame, int ratio, const std::u16string& enc,
               bool relativeSlots, std::vector<int>* relPos) {
    const double W = CharWidth(st.size);
    // Fractional widths allow a ratio of 2.2. With whole units the ratio becomes 2, so that the
    // wide elements are whole too.
    const double r = ratio == 3 ? 3.0 : 2.2;
    const size_t len = enc.size();
    // Six narrow elements, three wide ones and the gap after them come to 3r + 7 narrow widths,
    // which together fill W.
    double n = W / (3 * r + 7), wide = r * n, charLen = W;
    int L = int(len * W + 0.5);
    if (!st.SizeByFrame()) {
        const int f = ratio == 3 ? 3 : 2;
        const double lo = std::floor(n), hi = std::ceil(n);
        const double cLo = (3 * f + 7) * lo, cHi = (3 * f + 7) * hi;
        // Decided on one character, the larger width on a tie. At size 12 with ratio 3, W is 50
        // and n 3.125: 3 gives 48 and 4 gives 64, so n is 3, a wide element 9 and the character
        // 48.
        n = (cHi - W > W - cLo) ? lo : hi;
        wide = f * n;
        charLen = (3 * f + 7) * n;
        L = int(charLen * len);
    }
    BarRect sym = CentreSymbol(st, frame, L, false);
    // Layout takes its origin from this rectangle, so the shift has to come before the layout is
    // built.
    sym.left += 1;
    sym.top += 1;
    // The frame grows first, so the intersection after it no longer cuts off a symbol that is
    // longer than the frame was.
    frame = BarUnion(frame, sym);
    st.symbolRect = BarIntersect(sym, frame);
    st.ClearSlots();
    Layout lay(st, sym);
    lay.bias = 0.5;
    double a = 0;
    for (size_t i = 0; i < len; ++i) {
        const int pat = Code39Pattern(enc[i]);
        const double start = a;
        for (int e = 0; e < 9; ++e) {
            const double w = (pat >> (8 - e)) & 1 ? wide : n;
            // Elements alternate from a bar: even ones are drawn, odd ones just move the position
            // on.
            if ((e & 1) == 0) lay.Bar(a, a + w, true);
            a += w;
        }
        a += n;  // gap
        // The slot includes the gap to the next character; the last character has none to include.
        const double ext = (i + 1 < len) ? charLen : charLen - n;
        // Relative positions count from the symbol's start, so DrawCode39Ext can move them before
        // adding the origin. They are negative when d = -1.
        const int pos = relativeSlots ? int(lay.d * start + 0.5) : int(lay.origin + lay.d * start + 0.5);
        lay.Slot(i, pos, int(lay.d * ext + 0.5));
        // Collected for each character, also those the slot table has no room for.
        if (relPos) relPos->push_back(pos);
    }
}

// ---- Code 128 ------------------------------------------------------------

// Start, symbol values (check included) and stop, as Code 128 draws them.
void LayCode128(BarDrawState& st, BarRect& frame, int startSet, const std::vector<int>& values,
                bool halfSlots) {
    const int c = NominalWidth(st.size);
    const int n = int(values.size());
    // n counts the check character. The symbol has 11 modules per value plus 24 for start (11) and
    // stop (13), and all of it is squeezed into n nominal widths: five values at size 12 give 250
    // / 79 = 3.16 per module.
    double e = double(c) * n / (11.0 * n + 24);
    // Characters start at whole multiples of q. In the same example q is 35 and L 251.
    int q = int(11 * e + 0.5);
    int L = int(11 * e + n * q + 13 * e + 0.5);
    if (!st.SizeByFrame()) {
        // q and L must follow the new module width: with 3 the example has q = 33 and L = 237,
        // against 316 for a width of 4.
        e = WholeUnit(e, L, [&](double m) { return (11.0 * n + 24) * m; });
        q = int(11 * e);
        L = int((11 * n + 24) * e);
    }
    BarRect sym = CentreSymbol(st, frame, L, false);
    frame = BarUnion(frame, sym);
    st.symbolRect = BarIntersect(sym, frame);
    st.ClearSlots();
    Layout lay(st, sym);
    // Rounds away from the origin in either direction, so a turned symbol mirrors the unturned
    // one.
    lay.bias = 0.5 * lay.d;
    auto layChar = [&](int j, int value, bool reserved) {
        double a = double(j) * q;
        const char* pat = kCode128Patterns[value];
        // Runs to the string's end, because the stop pattern has one element more than the others.
        // Widths stay fractional inside a character, but a restarts at j * q, so the error does
        // not carry over.
        for (int k = 0; pat[k]; ++k) {
            const double w = (pat[k] - '0') * e;
            if ((k & 1) == 0) lay.Bar(a, a + w, reserved);
            a += w;
        }
    };
    // The start values are 103, 104 and 105 for code sets A, B and C, numbered 1, 2 and 3 here.
    // Start and stop keep their full height beside the text.
    layChar(0, 102 + startSet, false);
    for (int j = 1; j <= n; ++j) {
        layChar(j, values[j - 1], true);
        const double start = lay.origin + lay.d * double(j) * q;
        if (halfSlots) {
            // In code set C a symbol character stands for two digits, so its width is shared by
            // two slots. q = 35 gives two halves of 17.
            const int half = q * lay.d / 2;
            lay.Slot(2 * (j - 1), int(start + 0.5 * lay.d), half);
            lay.Slot(2 * (j - 1) + 1, int(start + 0.5 * lay.d + half), half);
        } else {
            lay.Slot(j - 1, int(start + 0.5 * lay.d), q * lay.d);
        }
    }
    layChar(n + 1, 106, false);
}

// Symbol values of Code 128 in one code set; false when refused.
bool Code128Values(int codeSet, std::u16string& data, std::vector<int>& values) {
    values.clear();
    if (codeSet == 3) {
        for (char16_t ch : data)
            if (!IsDigit(ch)) return false;
        // Two digits make one value: "1234" becomes 12 and 34.
        for (size_t i = 0; i + 1 < data.size(); i += 2)
            values.push_back((data[i] - u'0') * 10 + (data[i + 1] - u'0'));
        return true;
    }
    // Code set A has no small letters, so the caller's text is changed too and DrawCode128 then
    // shows what the bars hold.
    if (codeSet == 1) UpperAscii(data);
    // Code set A holds codes 32-95, code set B 32-127; anything else has no
    // symbol value in the set and would encode a different character.
    const int top = codeSet == 1 ? 95 : 127;
    for (char16_t ch : data) {
        // On refusal values may already hold a part of the text; the callers drop it.
        if (ch < 32 || ch > top) return false;
        values.push_back(ch - 32);
    }
    return true;
}

}  // namespace

// The whole-number character width from which lengths are counted; size 12 gives 50.
int NominalWidth(int size) { return brelo::MulDiv(size, 300, 72); }

// ---- preparations -------------------------------------------------------------

void PrepareCodabar(std::u16string& data, uint32_t options) {
    // Empty text stays empty even when the options ask for start and stop letters.
    if (data.empty()) return;
    UpperAscii(data);
    const std::u16string_view inner = u"0123456789-$:/.+";
    const std::u16string_view outer = u"0123456789ABCD-$:/.+";
    const size_t len = data.size();
    // The first and last characters are split off because A-D are allowed just there. A single
    // character counts as the first, leaving the other two parts empty.
    std::u16string F = data.substr(0, 1);
    std::u16string E = len >= 2 ? data.substr(len - 1, 1) : std::u16string();
    std::u16string M = len >= 3 ? data.substr(1, len - 2) : std::u16string();
    // Two four-bit choices, start in bits 24-27 and stop in bits 28-31: 0 keeps the text's own
    // letter, 1 to 4 put A to D, and higher values leave the letter out.
    const unsigned s = (options >> 24) & 15u, t = (options >> 28) & 15u;
    if (s == 0) {
        F = Keep(F, outer);
    } else {
        // A letter in the text gives way to the chosen one, while a digit stays and the letter
        // goes before it. With start 1 and stop 2, both "C123D" and "123" become "A123B".
        F = Keep(F, inner);
        if (s <= 4) F.insert(F.begin(), char16_t(u'A' + s - 1));
    }
    if (t == 0) {
        E = Keep(E, outer);
    } else {
        E = Keep(E, inner);
        if (t <= 4) E.push_back(char16_t(u'A' + t - 1));
    }
    data = F + Keep(M, inner) + E;
}

void PrepareCode39(std::u16string& data) {
    if (!data.empty()) {
        UpperAscii(data);
        data = Keep(data, kCode39Chars);
        // The cut comes before the asterisks are added, so the framed text can reach 129
        // characters.
        if (data.size() > 127) data.resize(127);
    }
    if (data.empty() || data[0] != u'*') {
        // Text already beginning with an asterisk is taken as framed. Otherwise what precedes the
        // first asterisk is framed: "AB*CD" becomes "*AB*", and empty text becomes "**".
        const size_t star = data.find(u'*');
        data = u"*" + data.substr(0, star) + u"*";
    }
}

// Builds two texts side by side: display has one character per source character, encoded has one
// or two. "Ab" gives "*Ab*" and "*A+B*". Thus encoded is at least as long as display, which
// DrawCode39Ext relies on.
void PrepareCode39Ext(const std::u16string& data, std::u16string& display, std::u16string& encoded) {
    std::u16string d = data;
    // The length test keeps a lone asterisk from counting as both the opening and the closing one.
    if (!(d.size() >= 2 && d.front() == u'*' && d.back() == u'*')) d = u"*" + d + u"*";
    display = u"*";
    encoded = u"*";
    // The frame is skipped here and added plain at the end. An asterisk within the text goes
    // through the table and becomes "/J", so it cannot be read as the end.
    for (size_t i = 1; i + 1 < d.size(); ++i) {
        const char16_t c = d[i];
        // Dropped from both texts, so what is shown matches what is encoded.
        if (c >= 128) continue;
        display.push_back(c);
        for (const char* p = kCode39Ascii[c]; *p; ++p) encoded.push_back(char16_t(*p));
    }
    display.push_back(u'*');
    encoded.push_back(u'*');
}

void PrepareEan13(std::u16string& data) {
    std::u16string d = DigitsOnly(data);
    // Short input is filled with zeros on the left; the resize drops digits after the twelfth, so
    // a check digit supplied with the data is replaced by the computed one.
    if (d.size() < 12) d.insert(0, 12 - d.size(), u'0');
    d.resize(12);
    int sum = 0;
    // Weights run 1, 3, 1, 3 from the left. "123456789012" sums to 92, so the check digit is 8.
    for (int i = 0; i < 12; ++i) sum += (d[i] - u'0') * ((i & 1) ? 3 : 1);
    d.push_back(char16_t(u'0' + (10 - sum % 10) % 10));
    data = d;
}

void PrepareEan8(std::u16string& data) {
    std::u16string d = DigitsOnly(data);
    if (d.size() < 7) d.insert(0, 7 - d.size(), u'0');
    d.resize(7);
    int sum = 0;
    // With seven digits the weights start at 3, so that the digit next to the check digit weighs 3
    // as in EAN-13. "1234567" sums to 60, and the outer % 10 turns 10 - 0 into the digit 0.
    for (int i = 0; i < 7; ++i) sum += (d[i] - u'0') * ((i & 1) ? 1 : 3);
    d.push_back(char16_t(u'0' + (10 - sum % 10) % 10));
    data = d;
}

void PrepareItf(std::u16string& data) {
    data = DigitsOnly(data);
    // Digits are drawn in pairs, so an odd count gets a leading zero: "123" becomes "0123". Empty
    // text stays empty.
    if (data.size() & 1) data.insert(data.begin(), u'0');
}

// Returns 1, 2 or 3 for code sets A, B and C. A small letter settles on B at once; digits alone,
// and also empty text, give C: "12" is 3, "A1" is 1, "a1" is 2.
int Code128SetOf(std::u16string_view text) {
    bool digits = true;
    for (char16_t c : text) {
        if (c >= u'a' && c <= u'z') return 2;
        if (!IsDigit(c)) digits = false;
    }
    return digits ? 3 : 1;
}

// Reads groups of the form (identifier)data and yields the values between the start and the check
// character. When it returns false, values may be partly filled and must not be used.
bool EncodeEan128(const std::u16string& data, int& startSet, std::vector<int>& values) {
    values.clear();
    startSet = 0;
    if (data.find(u'(') == std::u16string::npos || data.find(u')') == std::u16string::npos) return false;
    std::u16string rem = data;
    int cur = 0;
    bool first = true;
    // Emits the value that switches sets and records the new one, so the meaning of later values
    // stays in step with cur.
    auto change = [&](int set) {
        if (set == 1) values.push_back(101);
        else if (set == 2) values.push_back(100);
        else values.push_back(99);
        cur = set;
    };
    auto charValue = [&](char16_t ch) {
        const int top = cur == 1 ? 95 : 127;
        if (ch < 32 || ch > top) return false;
        values.push_back(ch - 32);
        return true;
    };
    for (;;) {
        const size_t po = rem.find(u'('), pc = rem.find(u')');
        if (po == std::u16string::npos && pc == std::u16string::npos) break;
        // Refuses an opening bracket that is not closed and a closing one that comes first.
        if (pc == std::u16string::npos || (po != std::u16string::npos && pc < po)) return false;
        const size_t idStart = po == std::u16string::npos ? 0 : po + 1;
        if (pc <= idStart) return false;
        const std::u16string id = rem.substr(idStart, pc - idStart);
        rem = rem.substr(pc + 1);
        const size_t next = rem.find(u'(');
        const std::u16string group = rem.substr(0, next);
        rem = next == std::u16string::npos ? std::u16string() : rem.substr(next);
        if (first) {
            // An odd identifier shares its last character with the data's
            // first; a one-character identifier has no third character.
            const std::u16string probe =
                (id.size() & 1) ? id.substr(0, 3) + group.substr(0, 1) : id;
            // Decides the start character, so the first group usually needs no switch at its
            // beginning.
            startSet = Code128SetOf(probe);
            cur = startSet;
            first = false;
        }
        // 102 is Code 128's FNC1, put before each identifier. The brackets themselves are not
        // encoded.
        values.push_back(102);
        const std::u16string s = id + group;
        // "(10)ABC" starts in set C and gives 102, 10, then 101 to switch to A, then 33, 34 and
        // 35. Pairs are counted from the identifier's first character, and the count begins anew
        // with each group.
        for (size_t i = 0; i < s.size(); i += 2) {
            if (i + 1 < s.size()) {
                const std::u16string_view pair(s.data() + i, 2);
                const int ps = Code128SetOf(pair);
                if (ps == 3) {
                    if (cur != 3) change(3);
                    values.push_back((pair[0] - u'0') * 10 + (pair[1] - u'0'));
                } else {
                    if (ps != cur) change(ps);
                    if (!charValue(pair[0]) || !charValue(pair[1])) return false;
                }
            } else {
                // A single character left over cannot use set C, even when it is a digit, since
                // that set holds pairs.
                const char16_t ch = s[i];
                const int ss = (ch >= u'a' && ch <= u'z') ? 2 : 1;
                if (ss != cur) change(ss);
                if (!charValue(ch)) return false;
            }
        }
    }
    return !first;
}

int AddCode128Check(std::vector<int>& values, int startSet, size_t limit) {
    // Cut first, so that the check character covers exactly the values that are drawn.
    if (values.size() > limit) values.resize(limit);
    // The start value counts once, and the values that follow weigh 1, 2, 3 and so on. "A" in code
    // set B: 104 + 33 = 137, and 137 % 103 = 34.
    long long sum = 102 + startSet;
    for (size_t i = 0; i < values.size(); ++i) sum += (long long)values[i] * (long long)(i + 1);
    const int check = int(sum % 103);
    values.push_back(check);
    return check;
}

// ---- drawers ----------------------------------------------------------------

void DrawCodabar(BarDrawState& st, BarRect& frame, std::u16string& data) {
    PrepareCodabar(data, st.options);
    st.ClearSlots();
    const size_t len = data.size();
    // Slots are already cleared at this point, while frame and symbolRect keep their former
    // values.
    if (len == 0) return;
    const CodabarWidths w = CodabarMeasure(st.size, st.SizeByFrame(), data);
    const int L = int(w.L);
    BarRect sym = CentreSymbol(st, frame, L, false);
    sym.left += 1;
    sym.top += 1;
    frame = BarUnion(frame, sym);
    st.symbolRect = BarIntersect(sym, frame);
    Layout lay(st, sym);
    lay.bias = 0.5;
    const double r = w.whole ? 2.0 : w.r;
    const double gap = w.x;
    double a = 0;
    for (size_t i = 0; i < len; ++i) {
        const int pat = CodabarPattern(data[i]);
        if (pat < 0) continue;
        // Both widths lead to the same character width when sizing by the frame; with whole units
        // x and y are equal.
        const double narrow = CodabarTwoWide(data[i]) ? w.x : w.y;
        const double start = a;
        for (int e = 0; e < 7; ++e) {
            const double ew = (pat >> (6 - e)) & 1 ? r * narrow : narrow;
            if ((e & 1) == 0) lay.Bar(a, a + ew, true);
            a += ew;
        }
        const double charLen = a - start;
        const double ext = (i + 1 < len) ? charLen + gap : charLen;
        lay.Slot(i, int(lay.origin + lay.d * start + 0.5), int(lay.d * ext + 0.5));
        a += gap;
    }
}

void DrawCode39(BarDrawState& st, BarRect& frame, int ratio, std::u16string& data) {
    PrepareCode39(data);
    LayCode39(st, frame, ratio, data, false, nullptr);
}

void DrawCode39Ext(BarDrawState& st, BarRect& frame, int ratio, std::u16string& data) {
    std::u16string display, encoded;
    PrepareCode39Ext(data, display, encoded);
    std::vector<int> rel;
    LayCode39(st, frame, ratio, encoded, true, &rel);
    // The display characters take the first slotTable, shifted so that the
    // shorter display text stands centred under the encoded symbol.
    const size_t dl = display.size();
    const int O = [&] {
        // Origin of the laid symbol: its rectangle's start edge.
        switch (st.rotation) {
        case 90: return st.symbolRect.top;
        case 180: return st.symbolRect.right;
        case 270: return st.symbolRect.bottom;
        default: return st.symbolRect.left;
        }
    }();
    // Half the distance between the last encoded and the last display character. For "*Ab*" over
    // "*A+B*" with characters 48 apart this is (192 - 144) / 2 = 24. It turns negative along with
    // the positions when d = -1.
    const int shift = (rel.empty() || dl == 0) ? 0 : (rel.back() - rel[dl - 1]) / 2;
    // A copy, because the table it comes from is wiped and refilled next.
    std::vector<BarSlot> enc(st.slotTable.begin(), st.slotTable.begin() + std::min(rel.size(), st.slotTable.size()));
    st.ClearSlots();
    for (size_t i = 0; i < dl && i < enc.size(); ++i)
        st.slotTable[i] = {enc[i].pos + O + shift, enc[i].ext};
    data = display;
}

void DrawCode128(BarDrawState& st, BarRect& frame, int codeSet, std::u16string& data) {
    std::vector<int> values;
    std::u16string text = data;
    // Returns before anything is changed, so slots, frame and text stay as the caller left them.
    if (!Code128Values(codeSet, text, values)) return;  // refused: nothing at all
    // Keeps text and bars equally long. In code set C 127 values stand for 254 digits, so the text
    // is not cut there.
    if (codeSet != 3 && text.size() > 127) text.resize(127);
    // The check character is in the bars only: shown, it would read as
    // one more character of the card number.
    AddCode128Check(values, codeSet, 127);
    data = text;
    LayCode128(st, frame, codeSet, values, codeSet == 3);
}

void DrawEan128(BarDrawState& st, BarRect& frame, std::u16string& data) {
    int startSet = 0;
    std::vector<int> values;
    if (!EncodeEan128(data, startSet, values)) return;
    // The text is left as it came, brackets included; the bars hold up to 1023 values and the
    // check character.
    AddCode128Check(values, startSet, 1023);
    LayCode128(st, frame, startSet, values, startSet == 3);
}

void DrawEan13(BarDrawState& st, BarRect& frame, std::u16string& data) {
    PrepareEan13(data);
    const int b = brelo::MulDiv(st.size, 300, 144);
    int L = 13 * b;
    // 95 modules: guards of 3, 5 and 3 and twelve digits of 7. At size 12, b is 25 and L 325; in
    // whole units 3 gives 285 and 4 gives 380, so the module is 3 wide.
    double m = L / 95.0;
    if (!st.SizeByFrame()) {
        m = WholeUnit(m, L, [](double u) { return 95 * u; });
        L = int(95 * m);
    }
    const BarRect sym = CentreSymbol(st, frame, L, true);
    st.ClearSlots();
    Layout lay(st, sym);
    lay.bias = 0.5 * lay.d;
    BarRect bars;
    lay.bars = &bars;
    auto module = [&](int k) {
        // The guards at modules 0-2, 45-49 and 92-94 run down beside the digits; the others leave
        // room for the text.
        const bool reserved = (k >= 3 && k <= 44) || (k >= 50 && k <= 91);
        lay.Bar(k * m, (k + 1) * m, reserved);
    };
    int k = 0;
    // k runs on from call to call, so the patterns must be laid in reading order.
    auto pattern = [&](uint8_t bits, int count) {
        for (int i = count - 1; i >= 0; --i, ++k)
            if ((bits >> i) & 1) module(k);
    };
    // The first digit has no bars of its own: it is carried by the choice between L and G codes
    // for the next six.
    const int first = data[0] - u'0';
    pattern(0x5, 3);
    for (int i = 1; i <= 6; ++i) {
        const int dgt = data[i] - u'0';
        const bool g = (kEanParity[first] >> (6 - i)) & 1;
        pattern(g ? kEanG[dgt] : kEanL[dgt], 7);
    }
    pattern(0x0A, 5);
    // The complement is made as an int, so the mask brings it back to seven bits.
    for (int i = 7; i <= 12; ++i) pattern(uint8_t(~kEanL[data[i] - u'0'] & 0x7F), 7);
    pattern(0x5, 3);
    const int d = lay.d;
    // The first digit stands outside the bars, seven modules before the opening guard; the other
    // twelve stand under their own patterns.
    lay.Slot(0, int(lay.origin - 7 * m * d + 0.5), int(7 * m * d + 0.5));
    for (int i = 1; i <= 12; ++i) {
        const int startModule = i <= 6 ? 3 + 7 * (i - 1) : 50 + 7 * (i - 7);
        lay.Slot(i, int(lay.origin + d * startModule * m + 0.5 * d), int(7 * m * d + 0.5 * d));
    }
    // The rectangle covers the bars really drawn, not the length computed beforehand.
    st.symbolRect = bars;
    frame = BarUnion(frame, bars);
}

void DrawEan8(BarDrawState& st, BarRect& frame, std::u16string& data) {
    PrepareEan8(data);
    const int b = brelo::MulDiv(st.size, 300, 144);
    int L = 8 * b;
    // 67 modules: guards of 3, 5 and 3 and eight digits of 7. At size 12, L is 200; a module of 3
    // gives 201 and one of 2 gives 134, so 3 is taken.
    double m = L / 67.0;
    if (!st.SizeByFrame()) {
        m = WholeUnit(m, L, [](double u) { return 67 * u; });
        L = int(67 * m);
    }
    const BarRect sym = CentreSymbol(st, frame, L, false);
    frame = BarUnion(frame, sym);
    st.symbolRect = BarIntersect(sym, frame);
    st.ClearSlots();
    Layout lay(st, sym);
    lay.bias = 0.5 * lay.d;
    // Set after the frame has grown by the symbol, so the clip does not cut bars at the frame's
    // former edge.
    lay.clip = &frame;
    int k = 0;
    auto pattern = [&](uint8_t bits, int count) {
        for (int i = count - 1; i >= 0; --i, ++k) {
            if ((bits >> i) & 1) {
                // Full height for the guards at modules 0-2, 31-35 and 64-66.
                const bool reserved = (k >= 3 && k <= 30) || (k >= 36 && k <= 63);
                lay.Bar(k * m, (k + 1) * m, reserved);
            }
        }
    };
    pattern(0x5, 3);
    for (int i = 0; i < 4; ++i) pattern(kEanL[data[i] - u'0'], 7);
    pattern(0x0A, 5);
    for (int i = 4; i < 8; ++i) pattern(uint8_t(~kEanL[data[i] - u'0'] & 0x7F), 7);
    pattern(0x5, 3);
    const int d = lay.d;
    for (int i = 0; i < 8; ++i) {
        // The digits start at modules 3, 10, 17 and 24, and after the middle guard at 36, 43, 50
        // and 57.
        const int startModule = i < 4 ? 3 + 7 * i : 36 + 7 * (i - 4);
        lay.Slot(i, int(lay.origin + d * startModule * m + 0.5 * d), int(7 * m * d + 0.5 * d));
    }
}

void DrawItf(BarDrawState& st, BarRect& frame, std::u16string& data) {
    PrepareItf(data);
    const size_t len = data.size();
    const double W = CharWidth(st.size);
    // A digit has three narrow and two wide elements; with wide = 2n that is 7n, so it fills W.
    double n = W / 7;
    // The 8 is the start pattern (four narrow elements) and the stop pattern (2 + 1 + 1).
    int L = int(n * (7.0 * len + 8));
    if (!st.SizeByFrame()) {
        n = WholeUnit(n, L, [&](double u) { return (7.0 * len + 8) * u; });
        L = int((7.0 * len + 8) * n);
    }
    const BarRect sym = CentreSymbol(st, frame, L, false);
    st.ClearSlots();
    Layout lay(st, sym);
    // With whole units the edges fall on whole coordinates and need no rounding.
    lay.bias = st.SizeByFrame() ? 0.5 * lay.d : 0.0;
    // Here the frame grows by the drawn bars, not by the computed rectangle.
    lay.grow = &frame;
    double a = 0;
    auto element = [&](double w, bool bar, bool reserved) {
        if (bar) lay.Bar(a, a + w, reserved);
        a += w;
    };
    element(n, true, false);
    element(n, false, false);
    element(n, true, false);
    element(n, false, false);
    const double h = st.SizeByFrame() ? 0.5 * lay.d : 0.0;
    const int d = lay.d;
    const int step = int(7 * n);
    // The first digit of a pair is drawn in the bars and the second in the spaces between them.
    // PrepareItf has made the length even, so no digit is left over.
    for (size_t i = 0; i + 1 < len; i += 2) {
        const double p = lay.origin + d * a;
        // The two digits are interleaved, so neither has a place of its own: the first slot takes
        // the left half of the pair in reading direction, the second the other half.
        lay.Slot(i, int(p + h), d * step);
        lay.Slot(i + 1, int(p + h) + d * step, d * step);
        const int p1 = kItfPatterns[data[i] - u'0'], p2 = kItfPatterns[data[i + 1] - u'0'];
        for (int e = 0; e < 5; ++e) {
            element((p1 >> (4 - e)) & 1 ? 2 * n : n, true, true);
            element((p2 >> (4 - e)) & 1 ? 2 * n : n, false, true);
        }
    }
    // Ends on a wide bar, where the start has narrow elements throughout, so that a reader can
    // tell the direction.
    element(2 * n, true, false);
    element(n, false, false);
    element(n, true, false);
    st.symbolRect = BarIntersect(sym, frame);
}

// ---- measures ---------------------------------------------------------------

int MeasureCodabar(int size, uint32_t options, std::u16string data) {
    PrepareCodabar(data, options);
    // Gives the length with fractional widths; whole units, as DrawCodabar may use them, can
    // differ from it.
    return int(CodabarMeasure(size, true, data).L);
}

int MeasureCode39(int size, std::u16string data) {
    PrepareCode39(data);
    // The asterisks count, as they are drawn too.
    return int(data.size()) * NominalWidth(size);
}

int MeasureCode39Ext(int size, std::u16string data) {
    std::u16string display, encoded;
    PrepareCode39Ext(data, display, encoded);
    // Counts the encoded characters, which set the symbol's length, not the shown ones.
    return int(encoded.size()) * NominalWidth(size);
}

namespace {
// The same sum as in LayCode128 before whole units are chosen; the two have to change together.
int Code128Length(int size, int n) {
    const int c = NominalWidth(size);
    const double e = double(c) * n / (11.0 * n + 24);
    const int q = int(11 * e + 0.5);
    return int(11 * e + n * q + 13 * e + 0.5);
}
}  // namespace

int MeasureCode128(int size, int codeSet, std::u16string data, int frameExtent) {
    std::vector<int> values;
    // Text that cannot be encoded is reported as filling the frame exactly.
    if (!Code128Values(codeSet, data, values)) return frameExtent;
    AddCode128Check(values, codeSet, 127);
    return Code128Length(size, int(values.size()));
}

int MeasureEan128(int size, const std::u16string& data) {
    // Counts the characters, brackets included, and one for the check character, without encoding:
    // "(10)ABC" counts as 8.
    return Code128Length(size, int(data.size()) + 1);
}

int MeasureEan13(int size, uint32_t options) {
    const int b = brelo::MulDiv(size, 300, 144);
    const double m = 13.0 * b / 95;
    // Bit 0 of the options adds ten modules, rounded to a whole number: 34 at size 12, where m is
    // 3.42.
    return int(95 * m) + ((options & 1u) ? int(10 * m + 0.5) : 0);
}

int MeasureEan8(int size) { return int(67.0 * brelo::MulDiv(size, 300, 144) / 7); }

int MeasureItf(int size, std::u16string data) {
    PrepareItf(data);
    // Measured after padding: "123" counts as four digits, so size 12 gives 36 * 50 / 7, cut to
    // 257.
    return int((7.0 * data.size() + 8) * CharWidth(size) / 7);
}

}  // namespace BarcodeLinear
