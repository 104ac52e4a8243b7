// Two-dimensional symbols: zint builds the module matrix, we size, place and
// turn it ourselves.
#include "model/BarcodeSymbols.h"
#include "model/BarcodeTable.h"

#include <platform/CodePage.h>
#include <platform/Text.h>

#include <zint.h>

#include <cstring>

namespace Barcode2D {
namespace {

// Scans once from left to right and skips past what it replaced, so a replacement is not looked at
// again within the same call. The searched string must not be empty: i would then stop advancing.
std::u16string ReplaceAll(std::u16string_view s, std::u16string_view from, char16_t to) {
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (s.compare(i, from.size(), from) == 0) {
            out.push_back(to);
            i += from.size();
        } else {
            out.push_back(s[i++]);
        }
    }
    return out;
}

// Modules are packed eight to a byte, lowest bit first: column 10 is bit 2 of byte 1.
bool ModuleSet(const zint_symbol* s, int row, int col) {
    return (s->encoded_data[row][col >> 3] >> (col & 7)) & 1;
}

}  // namespace

// 0 stands for a code that zint does not draw here; DrawMatrixSymbol takes it as a refusal.
int ZintSymbology(uint64_t code) {
    switch (code) {
    case BarcodeCode::Pdf417: return BARCODE_PDF417;
    case BarcodeCode::MicroPdf417: return BARCODE_MICROPDF417;
    case BarcodeCode::DataMatrix: return BARCODE_DATAMATRIX;
    case BarcodeCode::QrCode: return BARCODE_QRCODE;
    case BarcodeCode::MaxiCode: return BARCODE_MAXICODE;
    default: return 0;
    }
}

// Three passes, each over the result of the one before. The four characters a\tb come out as
// three: a, a tab, b. A backslash followed by some other character stays.
std::u16string UnescapeData(std::u16string_view data) {
    std::u16string s = ReplaceAll(data, u"\\n", u'\n');
    s = ReplaceAll(s, u"\\t", u'\t');
    return ReplaceAll(s, u"\\\\", u'\\');
}

bool DrawMatrixSymbol(std::vector<BarShape>* shapes, int x, int y, int& width, int& height,
                      const std::string& utf8, uint64_t code, int module, int option1, int option2,
                      int rotation, const std::u16string* zip) {
    // A null shapes pointer asks for the size alone. On false the size stays 0 by 0, which is how
    // Draw2DSymbol, ignoring the return value, notices a failure.
    width = height = 0;
    const int symbology = ZintSymbology(code);
    if (symbology == 0) return false;
    zint_symbol* s = ZBarcode_Create();
    if (!s) return false;
    s->symbology = symbology;
    s->option_1 = option1;
    s->option_2 = option2;
    // Option 3 selects features (QR masks, Data Matrix sizes) in this zint:
    // 0 selects none.
    s->option_3 = 0;
    // Data mode takes the bytes as they are, so the UTF-8 bytes themselves go into the symbol.
    s->input_mode = DATA_MODE;
    if (symbology == BARCODE_MAXICODE && zip) {
        const std::string ansi = brelo::U16ToAnsi(std::u16string_view(zip->c_str()));
        // One byte is held back for the terminator, so a longer primary message is cut instead of
        // overrunning zint's array.
        const size_t n = std::min(ansi.size(), sizeof(s->primary) - 1);
        std::memcpy(s->primary, ansi.data(), n);
        s->primary[n] = 0;
    }
    // The data runs to its first zero byte.
    const size_t len = strnlen(utf8.c_str(), utf8.size());
    ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(utf8.data()), int(len));
    // The outcome is judged by the matrix, not by the encoder's return code. From here on each
    // return has to delete the symbol.
    const int R = s->rows, C = s->width;
    if (R < 1 || C < 1) {
        ZBarcode_Delete(s);
        return false;
    }
    const bool maxi = symbology == BARCODE_MAXICODE;
    int e = module;
    if (symbology == BARCODE_DATAMATRIX || symbology == BARCODE_QRCODE || maxi) e += 1;
    // Rows of the stacked codes are taller than a module is wide: with module 3 a PDF417 row is 9
    // high and a MicroPDF417 row 6.
    const int h = symbology == BARCODE_PDF417 ? 3 * e : symbology == BARCODE_MICROPDF417 ? 2 * e : e;
    const int colExtent = C * e;
    // MaxiCode's height follows from its column count: 30 columns at e = 4 give 120 across and 1 +
    // 120 = 121 down.
    const int rowExtent = maxi ? e / 4 + C * e : R * h;
    const bool turned = rotation == 90 || rotation == 270;
    width = turned ? rowExtent : colExtent;
    height = turned ? colExtent : rowExtent;
    if (!shapes) {
        ZBarcode_Delete(s);
        return true;
    }
    const int W = width, H = height;
    const int P = W;
    if (maxi) {
        const int o = e / 2 + 4 * e;
        // The ring centre moves half a module against the direction in which the columns run,
        // which differs with each rotation.
        int cx = x + P / 2, cy = y + P / 2;
        switch (rotation) {
        case 180: cx += e / 2; break;
        case 90: cy -= e / 2; break;
        case 270: cy += e / 2; break;
        default: cx -= e / 2; break;
        }
        for (int i = 0; i < 6; ++i) {
            // Six concentric ellipses from the outside in. With e = 4, o is 18 and k runs 0, 3, 6,
            // 9, 12, 15; the odd ones grow by 1, giving radii 18, 16, 12, 10, 6 and 4.
            const int k = i * o / 6;
            const int grow = (i & 1) ? 1 : 0;
            BarShape c{BarShape::Ellipse, (i & 1) != 0,
                       {cx - o + k - grow, cy - o + k - grow, cx + o - k + grow, cy + o - k + grow}};
            shapes->push_back(c);
        }
    }
    for (int r = 0; r < R; ++r) {
        // Multiplying before dividing spreads the rounding over the 33 rows: with P = 120 they
        // start at 0, 3, 7 and so on up to 116, where a module 4 high ends exactly at 120.
        const int rowOff = maxi ? P * r / 33 : r * h;
        const int thick = maxi ? e : h;
        for (int c = 0; c < C; ++c) {
            if (!ModuleSet(s, r, c)) continue;
            const int colOff = c * e + ((maxi && (r & 1)) ? e / 2 : 0);
            int l, t, w, hh;
            // A turn maps row and column offsets to different edges. Offsets taken from the right
            // or bottom edge also subtract the module's own extent, because l and t name its left
            // top corner.
            switch (rotation) {
            case 90: l = x + W - rowOff - thick; t = y + colOff; w = thick; hh = e; break;
            case 180: l = x + W - colOff - e; t = y + H - rowOff - thick; w = e; hh = thick; break;
            case 270: l = x + rowOff; t = y + H - colOff - e; w = thick; hh = e; break;
            case 0: l = x + colOff; t = y + rowOff; w = e; hh = thick; break;
            default: continue;  // no modules for other angles
            }
            shapes->push_back({maxi ? BarShape::Ellipse : BarShape::Rect, false, {l, t, l + w, t + hh}});
        }
    }
    ZBarcode_Delete(s);
    return true;
}

void Draw2DSymbol(BarDrawState& st, const BarRect& frame, uint64_t code, int option1, int option2,
                  const std::u16string& data, const std::u16string* zip, int& width, int& height) {
    // The whole text is encoded: a fixed buffer would silently cut long data.
    const std::string utf8 = brelo::U16ToUtf8(UnescapeData(data));
    const int module = (st.size + 3) / 4;
    int w = 0, h = 0;
    // The first call measures, the second draws with the same arguments at the centred position.
    // Both encode the data anew, so the arguments must stay identical or the drawing would not fit
    // the measured place.
    DrawMatrixSymbol(nullptr, 0, 0, w, h, utf8, code, module, option1, option2, st.rotation, zip);
    // The shift rounds down also for negative differences, so a symbol larger than the frame
    // sticks out on both sides. After a failure w and h are 0 and symbolRect becomes an empty
    // rectangle at the frame's centre.
    const int x = ((frame.right - frame.left - w) >> 1) + frame.left;
    const int y = ((frame.bottom - frame.top - h) >> 1) + frame.top;
    if (w > 0 && h > 0) {
        int w2 = 0, h2 = 0;
        DrawMatrixSymbol(&st.shapes, x, y, w2, h2, utf8, code, module, option1, option2, st.rotation, zip);
    }
    st.symbolRect = {x, y, x + w, y + h};
    width = w;
    height = h;
}

}  // namespace Barcode2D
