// The text object: its text, face and style, the font of a given size,
// the layout within margins and alignment at each quarter turn, fitting to
// the frame and the drawing on screen and on the printer.
#include "model/CGTxt.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "model/DocServices.h"
#include "model/FieldLookup.h"
#include "platform/Archive.h"
#include "platform/Text.h"
#include "platform/MulDiv.h"

namespace {

// Lays out and draws one line of text and keeps its properties through records, streams and masked
// copies. Draw turns the size into a font height, lets FitTextHeight replace it when the option
// asks for that, places the line inside the margins and leaves its bounds in m_textBounds for
// HitTest. The length and the buffer are separate properties and may disagree, so code that reads
// the buffer goes by the terminator as well as by m_length. Both loaders check their input and
// read the base part into a temporary before they change the object.
std::size_t FaceLength(const char16_t* face) { return brelo::U16Length(face, kTxtFaceUnits); }

// Takes the name up to its terminator, or the whole array when there is none, so it does not read
// past the array.
QString FaceOf(const char16_t* face) {
    return QString::fromUtf16(face, static_cast<qsizetype>(FaceLength(face)));
}

// The new buffer starts out zeroed and has one unit more than length. A source of 3 units with
// length 5 gives those 3 and then zeros; a longer source is cut at length. A null source gives
// zeros alone.
std::unique_ptr<char16_t[]> NewText(const char16_t* src, std::size_t srcUnits, std::size_t length) {
    auto buf = std::make_unique<char16_t[]>(length + 1);
    if (src) std::memcpy(buf.get(), src, std::min(srcUnits, length) * sizeof(char16_t));
    buf[length] = 0;
    return buf;
}

bool IsPrinting(QPainter* dc) {
    return dc && dc->device() && dc->device()->devType() == QInternal::Printer;
}

// A font of a GDI-style height: negative asks for the character (em)
// height, positive for the cell height; width 0 is the face's own width.
QFont MakeFont(const QString& face, int height, int width, int style, bool strike, bool antialias) {
    QFont f(face);
    // Qt needs a pixel size above zero, so a height of 0 becomes 1.
    const int px = std::max(1, std::abs(height));
    f.setPixelSize(px);
    if (height > 0) {
        const QFontMetrics m(f);
        // Scales the size so that the whole cell comes near the wanted height. If a size of 40
        // gives a cell of 46, the new size is 40 * 40 / 46, about 35.
        if (m.height() > 0) f.setPixelSize(std::max(1, brelo::MulDiv(px, px, m.height())));
    }
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(strike && (style & 8));
    if (width > 0) {
        // Measured after the style is set, because bold letters can be wider. Stretch is a
        // percentage of the face's own width: width 12 against an average of 10 gives 120. The
        // clamp keeps it in the range Qt accepts.
        const QFontMetrics m(f);
        const int avg = m.averageCharWidth();
        if (avg > 0) f.setStretch(std::clamp(width * 100 / avg, 1, 4000));
    }
    f.setStyleStrategy(antialias ? QFont::PreferDefault : QFont::NoAntialias);
    // Draw may place letters one at a time by their measured widths, and kerning between pairs
    // would make those widths depend on the neighbours.
    f.setKerning(false);
    return f;
}

}  // namespace

// The minus sign asks MakeFont for the character height and tells the measuring methods that the
// value is already scaled. With a unit of 72, size 12 gives -50.
int CGTxt::FontHeightForSize(int size) { return -brelo::MulDiv(size, 300, CDocDevManager::TextSizeUnit()); }

CGTxt::CGTxt() {
    m_signature = SIG_TEXT;
    m_textOption = DefaultTextOption();
}

void CGTxt::SetText(const QString& text) {
    // Counts UTF-16 units, not characters, so a character outside the basic plane counts as two.
    m_length = static_cast<uint32_t>(text.size());
    m_text = NewText(reinterpret_cast<const char16_t*>(text.utf16()), m_length, m_length);
}

QString CGTxt::GetText() const {
    if (!m_text) return {};
    return QString::fromUtf16(m_text.get(), static_cast<qsizetype>(brelo::U16Length(m_text.get(), m_length)));
}

void CGTxt::SetFace(const QString& face) {
    // Clears what a longer earlier name would leave behind, since WriteRecord stores the whole
    // array.
    std::memset(m_face, 0, sizeof m_face);
    brelo::U16CopyTo(m_face, kTxtFaceUnits, std::u16string_view(reinterpret_cast<const char16_t*>(face.utf16()),
                                                                 static_cast<std::size_t>(face.size())));
}

QString CGTxt::GetFace() const { return FaceOf(m_face); }

// The length may have been taken over from another text without its buffer
// (a mask with the length bit alone); the buffer is always terminated at its
// own end, so the units it really holds are found up to that terminator.
uint32_t CGTxt::StoredUnits() const {
    return m_text ? static_cast<uint32_t>(brelo::U16Length(m_text.get(), m_length)) : 0;
}

// Drops buffer and length together, so that no length is left without its text.
void CGTxt::FreeContent() {
    m_text.reset();
    m_length = 0;
}

uint32_t CGTxt::GetTextColor(QPainter*) const {
    const int g = GreyLevel(m_textColor);
    // Repeats one value in the three colour bytes: 0x80 becomes 0x808080.
    auto grey = [](int v) { return uint32_t(v) | (uint32_t(v) << 8) | (uint32_t(v) << 16); };
    switch (m_layer) {
    case LAYER_BLACK:
        return grey(g);
    case LAYER_OVERLAY: {
        // The two black and white layers differ at the middle: grey 128 gives 0 here but 255 on
        // the fluorescent layer, before the polarity is applied. A polarity of 0 inverts the
        // result.
        int v = g > 128 ? 255 : 0;
        if (OverlayPolarity == 0) v = 255 - v;
        return grey(v);
    }
    case LAYER_FLUORESCENT: {
        int v = g >= 128 ? 255 : 0;
        if (FluorescentPolarity == 0) v = 255 - v;
        return grey(v);
    }
    default:
        return m_textColor & 0xFFFFFF;
    }
}

int CGTxt::HitTest(int x, int y) {
    const int r = CGBase::HitTest(x, y);
    const RectRecord& b = m_textBounds;
    // The text wins over whatever the base class found at the same point, edges included. The
    // bounds come from the last Draw that had text to lay out, so a hit test before the next
    // drawing still uses the old place.
    if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom) return HIT_CONTENT;
    return r;
}

// Works relative to the corner of the margin box. cx and cy are the unturned width and height of
// the line, and the result is the point the line starts from and turns about, with its bounds. The
// high half of align is the vertical place (0, 0x10 middle, 0x20 far side), the low half the
// horizontal one, with 3 for justified.
TextPlacement PlaceText(int rotation, int align, int W, int H, int cx, int cy) {
    TextPlacement p;
    const int V = align & 0xF0, A = align & 0x0F;
    int sx = 0, sy = 0;
    RectRecord b;
    switch (rotation) {
    case 0:
        // In a box of 200 by 100, a line of 60 by 20 centred both ways starts at 70, 40 and covers
        // 70 to 130 by 40 to 60.
        if (V == 0x10) sy += (H - cy) >> 1;
        else if (V == 0x20) sy += H - cy;
        if (A == 1) sx += (W - cx) >> 1;
        else if (A == 2) sx += W - cx;
        b = {sx, sy, sx + cx, sy + cy};
        if (A == 3) b.right = b.left + W;
        break;
    case 90:
        // Turned by 90 the line runs downwards and its height extends to the left of the start
        // point. The same centred line starts at (200 + 20) / 2 = 110 and (100 - 60) / 2 = 20, and
        // covers 90 to 110 by 20 to 80.
        if (V == 0) sx += W;
        else if (V == 0x10) sx += (W + cy) >> 1;
        else if (V == 0x20) sx += cy;
        if (A == 1) sy += (H - cx) >> 1;
        else if (A == 2) sy += H - cx;
        else if (A == 3) std::swap(W, H);
        b = {sx - cy, sy, sx, sy + cx};
        if (A == 3) b.bottom = b.top + W;
        break;
    case 180:
        // Upside down, the line runs to the left and its height extends upwards, so the start
        // point lies at the far corner and top alignment puts the text at the bottom of the box.
        if (V == 0) sy += H;
        else if (V == 0x10) sy += (H + cy) >> 1;
        else if (V == 0x20) sy += cy;
        if (A == 0) sx += W;
        else if (A == 1) sx += (W + cx) >> 1;
        else if (A == 2) sx += cx;
        else if (A == 3) sx += W;
        b = {sx - cx, sy - cy, sx, sy};
        if (A == 3) {
            // Justified text gets its corners in reverse order here, as does each case of 270
            // degrees; Draw puts them in order before using them.
            b.left = sx;
            b.right = b.left - W;
        }
        break;
    case 270:
        if (V == 0x10) sx += (W - cy) >> 1;
        else if (V == 0x20) sx += W - cy;
        if (A == 0) sy += H;
        else if (A == 1) sy += (H + cx) >> 1;
        else if (A == 2) sy += cx;
        else if (A == 3) {
            sy += H;
            std::swap(W, H);
        }
        b = {sx, sy, sx + cy, sy - cx};
        if (A == 3) b.bottom = b.top - W;
        break;
    default:
        // Other angles ignore the alignment: the line starts at the corner of the box, and the
        // bounds are those of the unturned line.
        b = {0, 0, cx, cy};
        break;
    }
    p.sx = sx;
    p.sy = sy;
    p.bounds = b;
    p.W = W;
    p.H = H;
    return p;
}

// Spreads spare over the gaps between letters in whole dots; a negative spare draws the letters
// closer. Fewer than two letters have no gap and give an empty list, which Draw takes as the sign
// to draw the text in one piece.
std::vector<int> JustifyAdvances(const std::vector<int>& widths, int spare) {
    const std::size_t len = widths.size();
    if (len < 2) return {};
    std::vector<int> adv(len);
    const float x = float(spare) / float(len - 1);
    const int n = static_cast<int>(x);
    const float f = x - float(n);
    adv[0] = widths[0] + n;
    int prev = n;
    for (std::size_t i = 1; i < len; ++i) {
        // n is the whole part of each gap, and the fraction adds up from letter to letter; where
        // the running value steps on, that gap gets one dot more, or one less for a negative
        // spare. Five letters with spare 10 have x = 2.5, and the gaps become 2, 2, 3 and 2.
        const int m = static_cast<int>(f * float(i)) + n;
        int corr = 0;
        if (m != prev) corr = m > n ? 1 : -1;
        prev = m;
        adv[i] = widths[i] + n + corr;
    }
    // Nothing follows the last letter, so it keeps its own width.
    adv[len - 1] = widths[len - 1];
    return adv;
}

void CGTxt::Draw(QPainter* dc) {
    dc->save();
    if (m_filled) dc->fillRect(QRectF(m_x, m_y, m_width, m_height), ColorFromRef(GetFillColor(dc)));
    if (m_length != 0 && m_text) {
        int height = FontHeightForSize(m_size);
        if ((m_textOption & 0xF) == 4) {
            // height goes in as the negative start height and comes back fitted. The null
            // arguments stand for this object's own box and text and for the face's own width.
            FitTextHeight(dc, m_textOption, nullptr, nullptr, &height, nullptr, nullptr);
        }
        // Smoothing is kept to the colour layer on screen. The other layers and the printer get
        // hard edges.
        const bool antialias = m_layer == LAYER_COLOR && !IsPrinting(dc);
        const QFont font = MakeFont(GetFace(), height, 0, m_style, true, antialias);
        const QFontMetrics fm(font);
        RectRecord box{m_x + m_marginLeft, m_y + m_marginTop, m_x + m_width - m_marginRight,
                       m_y + m_height - m_marginBottom};
        const int W = box.Width(), H = box.Height();
        const QString text = GetText();
        const int len = static_cast<int>(text.size());
        const int cx = fm.horizontalAdvance(text);
        const int cy = fm.height();
        std::vector<int> own(static_cast<std::size_t>(len));
        int prevExtent = 0;
        for (int i = 0; i < len; ++i) {
            // Takes each letter's width as the growth of the measured beginning of the text:
            // beginnings of 10 and 18 dots give widths 10 and 8.
            const int e = fm.horizontalAdvance(text.left(i + 1));
            own[static_cast<std::size_t>(i)] = e - prevExtent;
            prevExtent = e;
        }
        TextPlacement p = PlaceText(m_rotation, m_align, W, H, cx, cy);
        RectRecord b = p.bounds;
        // The corners must be in order before the intersection with the box below, which compares
        // left with right and top with bottom.
        if (b.left > b.right) std::swap(b.left, b.right);
        if (b.top > b.bottom) std::swap(b.top, b.bottom);
        // PlaceText counted from the corner of the box, so both bounds and start point are moved
        // into the coordinates of the design.
        b.left += box.left;
        b.right += box.left;
        b.top += box.top;
        b.bottom += box.top;
        int sx = p.sx + box.left, sy = p.sy + box.top;
        std::vector<int> adv;
        if ((m_align & 0x0F) == 3 && len >= 2) {
            adv = JustifyAdvances(own, p.W - cx);
            // Justified text starts one dot further left, and the clip grows by one dot on each
            // side so that this dot is not cut off.
            sx -= 1;
            box.left -= 1;
            box.right += 1;
        }
        dc->setFont(font);
        dc->setPen(ColorFromRef(GetTextColor(dc)));
        dc->setBrush(Qt::NoBrush);
        dc->save();
        // The clip is set before moving and turning the painter, because the box is upright in
        // design coordinates and must not turn with the text.
        dc->setClipRect(QRect(box.left, box.top, box.Width(), box.Height()), Qt::IntersectClip);
        dc->translate(sx, sy);
        // The line turns clockwise by its rotation about its start point,
        // whatever the angle; only quarter turns have their own placement.
        if (m_rotation % 360 != 0) dc->rotate(m_rotation);
        if (adv.empty()) {
            // Qt draws from the baseline; adding the ascent puts the top of the line on the start
            // point that PlaceText worked out.
            dc->drawText(QPoint(0, fm.ascent()), text);
        } else {
            int pos = 0;
            for (int i = 0; i < len; ++i) {
                dc->drawText(QPoint(pos, fm.ascent()), text.mid(i, 1));
                pos += adv[static_cast<std::size_t>(i)];
            }
        }
        // Removes the clip and the rotation, so the outline below is drawn upright and uncut.
        dc->restore();
        // Cuts the bounds to the visible part, one axis at a time. An axis that lies wholly
        // outside the box is left alone, since cutting it would turn the bounds inside out.
        if (b.right >= box.left && b.left <= box.right) {
            b.left = std::max(b.left, box.left);
            b.right = std::min(b.right, box.right);
        }
        if (b.bottom >= box.top && b.top <= box.bottom) {
            b.top = std::max(b.top, box.top);
            b.bottom = std::min(b.bottom, box.bottom);
        }
        m_textBounds = b;
    }
    // Stands outside the test for text, so an empty text object still shows its outline.
    DrawOutline(dc);
    dc->restore();
}

// The text must end with a terminator, as no length is passed. Positive height and width are
// scaled by the size unit; negative heights are taken as already scaled.
void CGTxt::MeasureTextRect(QPainter*, int, const char16_t* text, int height, int width, RectRecord* out) {
    const int unit = CDocDevManager::TextSizeUnit();
    if (height > 0) height = brelo::MulDiv(height, 300, unit);
    if (width > 0) width = brelo::MulDiv(width, 300, unit);
    // Two dots off the signed height make a negative one larger: -37 is measured as -39, so a
    // fitted text is measured a little larger than Draw sets it.
    const QFont font = MakeFont(GetFace(), height - 2, width, m_style, false, true);
    const QFontMetrics fm(font);
    const QString s = text ? QString::fromUtf16(text) : QString();
    int w = fm.horizontalAdvance(s), h = fm.height();
    // On a quarter turn the line takes up its height across the box and its width along it, so the
    // sides change places before they are compared with the box.
    if (m_rotation == 90 || m_rotation == 270) std::swap(w, h);
    if (out) *out = {0, 0, w, h};
}

int CGTxt::FitTextHeight(QPainter* dc, int option, const RectRecord* boxIn, const char16_t* textIn, int* height,
                         int* width, RectRecord* boxOut) {
    // Without a buffer of its own the object fits nothing, even when textIn is given, and the
    // start height goes back unchanged.
    if (!m_text) return height ? *height : 0;
    int h0 = height ? *height : m_size;
    // A positive start height or the stored size is scaled and made negative; a negative one
    // passes unchanged, so it is not scaled twice.
    if (h0 > 0) h0 = -brelo::MulDiv(h0, 300, CDocDevManager::TextSizeUnit());
    const RectRecord box = boxIn ? *boxIn
                                 : RectRecord{m_x + m_marginLeft, m_y + m_marginTop, m_x + m_width - m_marginRight,
                                              m_y + m_height - m_marginBottom};
    const char16_t* text = textIn ? textIn : m_text.get();
    const int bw = box.Width(), bh = box.Height();
    int result = h0;
    // A box without area cannot be fitted; the start height stays.
    if ((option & 0xF) == 4 && bw > 0 && bh > 0) {
        const int fw = width ? *width : 0;
        // Gives 0 when the text fills the box in at least one direction without exceeding it in
        // the other, 1 when it is too large and -1 when it is too small.
        auto compare = [&](int h) {
            RectRecord m;
            MeasureTextRect(dc, 0, text, h, fw, &m);
            const int mw = m.Width(), mh = m.Height();
            if ((mw == bw && mh < bh) || (mw < bw && mh == bh) || (mw == bw && mh == bh)) return 0;
            if (mw > bw || mh > bh) return 1;
            return -1;
        };
        auto measure = [&](int h) {
            RectRecord m;
            MeasureTextRect(dc, 0, text, h, fw, &m);
            return m;
        };
        int h = -37;
        int cmp = compare(h);
        if (cmp == 0) {
            result = -37;
        } else {
            bool reversal = true;
            int last = h;
            const RectRecord m = measure(h);
            const int ew = m.Width() > 0 ? brelo::MulDiv(h, bw, m.Width()) : h;
            const int eh = m.Height() > 0 ? brelo::MulDiv(h, bh, m.Height()) : h;
            // Scales the first height to each side of the box and takes the smaller font, which is
            // the larger number because heights are negative. For a box of 200 by 50, a text of
            // 100 by 45 at -37 gives -74 and -41, and the search goes on from -41. The limit of -1
            // keeps the height from reaching zero or turning positive, which would change its
            // meaning.
            h = std::min(-1, std::max(ew, eh));
            result = last;
            // Each step moves the height by one dot; the bound only guards
            // against metrics that never change.
            for (int guard = 0; guard < 4096; ++guard) {
                const int d = h - last;
                if (d == 0 || d == 1) {
                    result = last;
                    break;
                }
                last = h;
                const int prev = cmp;
                cmp = compare(h);
                if (cmp == 0) {
                    result = h;
                    break;
                }
                if (cmp != prev && cmp == 1) {
                    if (reversal) {
                        reversal = false;
                        h = h + 1;
                        continue;
                    }
                    result = h + 1;
                    break;
                }
                // Heights are negative, so adding the comparison goes the right way: 1 for too
                // large brings the height nearer to zero, -1 for too small takes it further away.
                h = std::min(-1, h + cmp);
                result = h;
            }
        }
    }
    // Also reached when the option does not ask for fitting; the caller then gets the scaled start
    // height.
    if (height) *height = result;
    if (boxOut) *boxOut = box;
    return result;
}

// Measures with the given face and style, not those of this object; a null face means Arial. The
// line spacing is used for the height, so the leading between lines counts too.
QSize CGTxt::MeasureText(QPainter*, const char16_t* text, const char16_t* face, int size, int a, int b, int c, int d,
                         int bold, int italic, int underline) {
    const QString f = face ? FaceOf(face) : QStringLiteral("Arial");
    const int style = (bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0);
    const QFont font = MakeFont(f, FontHeightForSize(size), 0, style, false, true);
    const QFontMetrics fm(font);
    const QString s = text ? QString::fromUtf16(text) : QString();
    const int w = fm.horizontalAdvance(s);
    const int h = fm.lineSpacing();
    // a and c count twice towards the width, b and d twice towards the height: a text 100 wide
    // with a and c of 5 gives 120.
    return QSize(w + 2 * (a + c), h + 2 * (b + d));
}

void CGTxt::RefreshFromField() {
    if (m_fieldIndex < 0) return;
    QString value;
    // A field that cannot be found leaves the last text in place instead of clearing it.
    if (!LookupField(m_fieldIndex, nullptr, &value)) return;
    SetText(value);
}

int CGTxt::WriteRecord(void* buffer, int size) const {
    const int n = CGBase::WriteRecord(buffer, size);
    if (n == 0) return 0;
    // Counted in 64 bits, because twice a 32-bit length can overflow. A text of 3 units behind a
    // base part of 70 bytes takes 70 + 94 + 6 + 2 = 172 bytes; a total beyond the int range is
    // refused.
    const long long totalLL = static_cast<long long>(n) + 94 + 2LL * m_length + 2;
    if (totalLL > 0x7FFFFFFF) return 0;
    const int total = static_cast<int>(totalLL);
    if (size > 0 && size < total) return 0;
    if (!buffer) return total;
    auto* b = static_cast<uint8_t*>(buffer);
    // Copies bytes because several fields, such as the one at 79, lie at odd offsets where a
    // direct access through a wider type would be misaligned.
    auto put = [&](int off, const void* v, std::size_t len) { std::memcpy(b + off, v, len); };
    put(70, &m_marginLeft, 2);
    put(72, &m_marginTop, 2);
    put(74, &m_marginRight, 2);
    put(76, &m_marginBottom, 2);
    put(78, &m_align, 1);
    put(79, &m_textOption, 4);
    put(83, &m_size, 4);
    put(87, &m_style, 1);
    put(88, &m_textColor, 4);
    put(92, m_face, 64);
    put(156, &m_fieldIndex, 4);
    put(160, &m_length, 4);
    if (m_length) {
        // The length may be larger than what the buffer holds, so the whole text area is zeroed
        // first and only the units really present are copied over it.
        std::memset(b + 164, 0, 2u * m_length);
        if (m_text) put(164, m_text.get(), 2u * StoredUnits());
    }
    std::memset(b + 164 + 2u * m_length, 0, 2);
    int32_t sz;
    std::memcpy(&sz, b, 4);
    // Replaces the length left by the base class with that of the whole record, which ReadRecord
    // compares exactly.
    sz = total;
    std::memcpy(b, &sz, 4);
    return total;
}

int CGTxt::ReadRecord(const void* buffer, int size) {
    if (!buffer || size < kTxtRecordFixedSize) return 0;
    const auto* b = static_cast<const uint8_t*>(buffer);
    int32_t recSize;
    uint32_t length;
    std::memcpy(&recSize, b, 4);
    std::memcpy(&length, b + 160, 4);
    // The length comes from the record, so the sum is made in 64 bits before it is compared. The
    // record must be exactly as long as its text requires and must fit in the buffer.
    const long long total = kTxtRecordFixedSize + 2LL * length;
    if (total > size || recSize != total) return 0;
    char16_t face[kTxtFaceUnits];
    std::memcpy(face, b + 92, 64);
    // FaceLength stops at the size of the array, so reaching that size means no terminator was
    // found.
    if (FaceLength(face) >= kTxtFaceUnits) return 0;  // unterminated face
    char16_t term;
    std::memcpy(&term, b + total - 2, 2);
    if (term != 0) return 0;  // unterminated text
    CGTxt tmp;
    if (!tmp.ReadRecordBase(buffer, size, m_signature)) return 0;
    // The checks on lengths, terminators and base part are done by now; a record refused by one of
    // them has changed nothing in this object.
    CopyBaseProps(tmp);
    std::memcpy(&m_marginLeft, b + 70, 2);
    std::memcpy(&m_marginTop, b + 72, 2);
    std::memcpy(&m_marginRight, b + 74, 2);
    std::memcpy(&m_marginBottom, b + 76, 2);
    m_align = b[78];
    std::memcpy(&m_textOption, b + 79, 4);
    std::memcpy(&m_size, b + 83, 4);
    m_style = b[87];
    std::memcpy(&m_textColor, b + 88, 4);
    std::memcpy(m_face, face, sizeof face);
    std::memcpy(&m_fieldIndex, b + 156, 4);
    m_length = length;
    if (length) {
        m_text = std::make_unique<char16_t[]>(length + 1);
        std::memcpy(m_text.get(), b + 164, 2u * length);
        m_text[length] = 0;
    } else {
        m_text.reset();
    }
    return static_cast<int>(total);
}

bool CGTxt::Serialize(brelo::Archive& ar) {
    // Loading reads into a copy that is taken over only when complete.
    CGTxt tmp;
    if (ar.IsLoading()) {
        tmp.CopyFrom(*this);
        tmp.FreeContent();
    }
    // One list of fields serves both directions: storing works on this object, loading on the
    // temporary.
    CGTxt& o = ar.IsStoring() ? *this : tmp;
    if (!o.CGBase::Serialize(ar)) return false;
    ar.Field(o.m_marginLeft);
    ar.Field(o.m_marginTop);
    ar.Field(o.m_marginRight);
    ar.Field(o.m_marginBottom);
    ar.Field(o.m_align);
    ar.Field(o.m_textOption);
    ar.Field(o.m_size);
    ar.Field(o.m_style);
    ar.Field(o.m_textColor);
    char16_t face[kTxtFaceUnits] = {};
    // Copies the name only as far as its terminator into a zeroed array, so leftover units behind
    // it do not reach the stream.
    if (ar.IsStoring()) std::memcpy(face, m_face, FaceLength(m_face) * 2);
    for (char16_t& c : face) ar.Field(c);
    ar.Field(o.m_fieldIndex);
    // The length passes through a local variable, so the temporary does not claim a text before
    // its buffer has been read.
    uint32_t length = o.m_length;
    ar.Field(length);
    if (ar.IsStoring()) {
        const uint32_t units = StoredUnits();
        // Writes exactly as many units as the length says, with zeros where the buffer is shorter;
        // otherwise a reader would take what follows in the stream for text.
        for (uint32_t i = 0; i < m_length; ++i) ar.WriteU16(i < units ? m_text[i] : 0);
        return ar.Ok();
    }
    if (!ar.Ok()) return false;
    if (FaceLength(face) >= kTxtFaceUnits) {
        ar.Fail("text face without terminator");
        return false;
    }
    // Checked before the buffer is allocated, so a damaged length cannot ask for more memory than
    // the stream could fill. The product is made in 64 bits: a length of 0x80000000 would double
    // to 0 in 32 bits.
    if (2ull * length > ar.Remaining()) {
        ar.Fail("text longer than the stream");
        return false;
    }
    std::memcpy(tmp.m_face, face, sizeof face);
    if (length) {
        tmp.m_text = std::make_unique<char16_t[]>(length + 1);
        for (uint32_t i = 0; i < length; ++i) tmp.m_text[i] = ar.ReadU16();
        tmp.m_text[length] = 0;
    }
    if (!ar.Ok()) return false;
    tmp.m_length = length;
    m_signature = tmp.m_signature;
    CopyFrom(tmp);
    if (!length) FreeContent();
    return true;
}

// An object of another type gives its base properties only. The text is copied into a new buffer,
// so the two objects do not share it; a length without a buffer is taken over as it is.
void CGTxt::CopyFrom(const CGBase& other) {
    CopyBaseProps(other);
    const auto* o = dynamic_cast<const CGTxt*>(&other);
    if (!o) return;
    m_marginLeft = o->m_marginLeft;
    m_marginTop = o->m_marginTop;
    m_marginRight = o->m_marginRight;
    m_marginBottom = o->m_marginBottom;
    m_align = o->m_align;
    m_textOption = o->m_textOption;
    m_size = o->m_size;
    m_style = o->m_style;
    m_textColor = o->m_textColor;
    std::memcpy(m_face, o->m_face, sizeof m_face);
    m_fieldIndex = o->m_fieldIndex;
    m_length = o->m_length;
    if (o->m_text && o->m_length) m_text = NewText(o->m_text.get(), o->StoredUnits(), o->m_length);
    else m_text.reset();
}

void CGTxt::CopyPropsByMask(const CGBase& src, const PropMask& m) {
    CGBase::CopyPropsByMask(src, m);
    const auto* s = dynamic_cast<const CGTxt*>(&src);
    if (!s) return;
    if (m.Test(PB_FONTSIZE)) m_size = s->m_size;
    for (int bit = 0; bit < 4; ++bit)
        if (m.Test(PB_BOLD + bit)) {
            // Each style bit has its own mask bit, and the remaining bits stay. A style of 5 that
            // takes only bit 1 from a style of 2 becomes 7.
            const uint8_t b = uint8_t(1u << bit);
            m_style = uint8_t((m_style & ~b) | (s->m_style & b));
        }
    if (m.Test(PB_TEXTCOLOR)) m_textColor = s->m_textColor;
    if (m.Test(PB_FACENAME)) {
        std::memset(m_face, 0, sizeof m_face);
        // Copies at most one unit less than the array holds, so the zeroed last unit always ends
        // the name.
        std::memcpy(m_face, s->m_face, std::min<std::size_t>(FaceLength(s->m_face), kTxtFaceUnits - 1) * 2);
    }
    if (m.Test(PB_MARGINLEFT)) m_marginLeft = s->m_marginLeft;
    if (m.Test(PB_MARGINTOP)) m_marginTop = s->m_marginTop;
    if (m.Test(PB_MARGINRIGHT)) m_marginRight = s->m_marginRight;
    if (m.Test(PB_MARGINBOTTOM)) m_marginBottom = s->m_marginBottom;
    // The two alignments share one byte; each takes its own half from the source and keeps the
    // other.
    if (m.Test(PB_HALIGN)) m_align = uint8_t((m_align & 0xF0) | (s->m_align & 0x0F));
    if (m.Test(PB_VALIGN)) m_align = uint8_t((m_align & 0x0F) | (s->m_align & 0xF0));
    if (m.Test(PB_TEXTOPTION)) m_textOption = s->m_textOption;
    if (m.Test(PB_FIELDINDEX)) m_fieldIndex = s->m_fieldIndex;
    // Must come before the text, whose new buffer is sized by this length. With the text bit
    // alone, a source of 5 units is cut to a present length of 3.
    if (m.Test(PB_TEXTLENGTH)) m_length = s->m_length;
    if (m.Test(PB_TEXT) && s->m_text) {
        // The copy is bounded by this object's length and always terminated.
        m_text = NewText(s->m_text.get(), brelo::U16Length(s->m_text.get(), s->m_length), m_length);
    }
}

namespace {

// Exchanges the chosen properties in place. Neither text is copied: the buffers change owners, so
// this needs no memory.
void SwapTxt(CGTxt& a, CGTxt& b, const PropMask& m) {
    if (m.Test(PB_FONTSIZE)) std::swap(a.m_size, b.m_size);
    for (int bit = 0; bit < 4; ++bit)
        if (m.Test(PB_BOLD + bit)) {
            const uint8_t mask = uint8_t(1u << bit);
            // Both old values are read before either style is written, or the second object would
            // get its own bit back.
            const uint8_t av = a.m_style & mask, bv = b.m_style & mask;
            a.m_style = uint8_t((a.m_style & ~mask) | bv);
            b.m_style = uint8_t((b.m_style & ~mask) | av);
        }
    if (m.Test(PB_TEXTCOLOR)) std::swap(a.m_textColor, b.m_textColor);
    if (m.Test(PB_FACENAME)) std::swap(a.m_face, b.m_face);
    if (m.Test(PB_MARGINLEFT)) std::swap(a.m_marginLeft, b.m_marginLeft);
    if (m.Test(PB_MARGINTOP)) std::swap(a.m_marginTop, b.m_marginTop);
    if (m.Test(PB_MARGINRIGHT)) std::swap(a.m_marginRight, b.m_marginRight);
    if (m.Test(PB_MARGINBOTTOM)) std::swap(a.m_marginBottom, b.m_marginBottom);
    auto swapBits = [](uint8_t& x, uint8_t& y, uint8_t mask) {
        const uint8_t xv = x & mask, yv = y & mask;
        x = uint8_t((x & ~mask) | yv);
        y = uint8_t((y & ~mask) | xv);
    };
    if (m.Test(PB_HALIGN)) swapBits(a.m_align, b.m_align, 0x0F);
    if (m.Test(PB_VALIGN)) swapBits(a.m_align, b.m_align, 0xF0);
    if (m.Test(PB_TEXTOPTION)) std::swap(a.m_textOption, b.m_textOption);
    if (m.Test(PB_FIELDINDEX)) std::swap(a.m_fieldIndex, b.m_fieldIndex);
    // Length and text have separate bits, so a swap of one alone leaves an object whose length
    // does not match its buffer. StoredUnits and GetText allow for that by stopping at the
    // terminator or at the length, whichever comes first.
    if (m.Test(PB_TEXTLENGTH)) std::swap(a.m_length, b.m_length);
    if (m.Test(PB_TEXT)) std::swap(a.m_text, b.m_text);
}

}  // namespace

// The base part is swapped whatever the other object is; the text properties only when both are
// texts.
void CGTxt::SwapPropsByMask(CGBase& other, const PropMask& m) {
    CGBase::SwapPropsByMask(other, m);
    if (auto* o = dynamic_cast<CGTxt*>(&other)) SwapTxt(*this, *o, m);
}

// Differs from the plain swap in the base class call alone; the text properties go through the
// same SwapTxt.
void CGTxt::SwapPropsByMaskRefresh(CGBase& other, const PropMask& m) {
    CGBase::SwapPropsByMaskRefresh(other, m);
    if (auto* o = dynamic_cast<CGTxt*>(&other)) SwapTxt(*this, *o, m);
}
