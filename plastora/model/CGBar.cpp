// The barcode object: its data and human-readable line, the drawing of the
// symbol in its frame at each quarter turn on screen and on the printer,
// and its serial form.
#include "model/CGBar.h"

#include "model/CGFld.h"
#include "model/DocServices.h"

#include <platform/Archive.h>
#include <platform/Text.h>

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "model/SelList.h"
#include "platform/MulDiv.h"

namespace {

// Holds a barcode's text and settings, draws the symbol and moves it through two stored forms.
// Draw works on a local copy of the text: it settles the size, fills m_state, lets one drawer lay
// out shapes, character slots and the symbol rectangle, and only then paints. m_state outlives the
// call, so HitTest answers from the last drawing. The recorded data length can exceed the text up
// to its first zero, which is why GetData stops at that zero and the writers pad up to the length.
bool IsPrinting(QPainter* dc) {
    return dc && dc->device() && dc->device()->devType() == QInternal::Printer;
}

// The new buffer starts zeroed, so a source shorter than `length` is padded. Two units "AB" with
// length 5 give A, B and four zeros, the last being the terminator.
std::unique_ptr<char16_t[]> NewData(const char16_t* src, size_t srcUnits, size_t length) {
    auto buf = std::make_unique<char16_t[]>(length + 1);
    if (src) std::memcpy(buf.get(), src, std::min(srcUnits, length) * sizeof(char16_t));
    buf[length] = 0;
    return buf;
}

size_t ZipLength(const char16_t* zip) { return brelo::U16Length(zip, 100); }

// A bold or regular Courier New of a GDI-style height: negative is the
// character height, positive the cell height.
QFont BarFont(int height, bool bold) {
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    const int px = std::max(1, std::abs(height));
    f.setPixelSize(px);
    if (height > 0) {
        // The pixel size sets the character size, so a wanted cell height is reached by scaling.
        // If 20 is asked for and the cell measures 25, 20 * 20 / 25 gives 16.
        const QFontMetrics m(f);
        if (m.height() > 0) f.setPixelSize(std::max(1, brelo::MulDiv(px, px, m.height())));
    }
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// The sign picks the meaning in BarFont: character height on the printer, cell height elsewhere.
int GdiHeight(QPainter* dc, int h) {
    if (IsPrinting(dc)) return -h;
    return h == 0 ? -1 : h;
}

BarRect ToBar(const RectRecord& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

CGBar::CGBar() {
    m_signature = SIG_BARCODE;
    // Bit 1 makes a new object fit its symbol size to the frame.
    if (GetBarcodeSizeByFrame()) m_options = 2;
}

CGBar::~CGBar() = default;

void CGBar::FreeContent() {
    m_data.reset();
    m_dataLength = 0;
}

void CGBar::SetData(const std::u16string& data) {
    // One unit is kept for the terminator. Both readers refuse a length of kBarDataCapacity or
    // more, so a longer text could be stored but not loaded again.
    const size_t n = std::min<size_t>(data.size(), kBarDataCapacity - 1);
    m_dataLength = int32_t(n);
    if (n) m_data = NewData(data.data(), n, n);
    else m_data.reset();
}

std::u16string CGBar::GetData() const {
    if (!m_data || m_dataLength <= 0) return {};
    return std::u16string(m_data.get(), brelo::U16Length(m_data.get(), size_t(m_dataLength)));
}

void CGBar::SetZipCode(const std::u16string& zip) {
    // Clearing first removes the tail of a longer earlier code, which Serialize would otherwise
    // write with the whole array.
    std::memset(m_zipCode, 0, sizeof m_zipCode);
    brelo::U16CopyTo(m_zipCode, 100, zip);
}

std::u16string CGBar::GetZipCode() const { return brelo::U16FromFixed(m_zipCode, 100); }

uint32_t CGBar::GetBarColor(QPainter*) const {
    const int g = GreyLevel(m_barColor);
    int v;
    switch (m_layer) {
    case LAYER_COLOR: return m_barColor;
    case LAYER_BLACK: return uint32_t(g) * 0x010101u;
    // Multiplying by 0x010101 repeats the grey value in all three colour bytes: 0x80 becomes
    // 0x808080.
    case LAYER_OVERLAY:
        v = g > 128 ? 255 : 0;
        if (OverlayPolarity == 0) v = 255 - v;
        return uint32_t(v) * 0x010101u;
    // Grey 128 counts as light here but as dark on the overlay layer, where the test is strictly
    // greater. In both layers a polarity of 0 inverts the result.
    case LAYER_FLUORESCENT:
        v = g >= 128 ? 255 : 0;
        if (FluorescentPolarity == 0) v = 255 - v;
        return uint32_t(v) * 0x010101u;
    default: return 0;
    }
}

int CGBar::HitTest(int x, int y) {
    const BarRect& r = m_state.symbolRect;
    if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return HIT_CONTENT;
    return CGBase::HitTest(x, y);
}

// Shortens the object's own data as well as the local copy, so drawing a 13-digit EAN-13 leaves
// m_dataLength at 12 afterwards. Other symbologies are left as they are.
void CGBar::LimitEanData(std::u16string& local) {
    size_t limit = 0;
    if (m_code == BarcodeCode::Ean13) limit = 12;
    else if (m_code == BarcodeCode::Ean8) limit = 8;
    else return;
    if (m_dataLength > int(limit)) {
        m_dataLength = int32_t(limit);
        // The terminator lies at or after `limit` when no earlier one does.
        if (m_data && brelo::U16Length(m_data.get(), limit) == limit) m_data[limit] = 0;
    }
    if (local.size() > limit) local.resize(limit);
}

int CGBar::FitSizeToFrame(const std::u16string& data) const {
    using namespace BarcodeLinear;
    // The bars run along the width at 0 and 180 degrees and along the height at the quarter turns
    // between.
    const bool horizontal = m_rotation == 0 || m_rotation == 180;
    const int frame = horizontal ? m_width : m_height;
    auto measure = [&](int s) {
        switch (m_code) {
        case BarcodeCode::Code39_12:
        case BarcodeCode::Code39_13: return MeasureCode39(s, data);
        case BarcodeCode::Code39Ext_12:
        case BarcodeCode::Code39Ext_13: return MeasureCode39Ext(s, data);
        case BarcodeCode::Ean8: return MeasureEan8(s);
        case BarcodeCode::Ean13: return MeasureEan13(s, m_options);
        case BarcodeCode::Itf: return MeasureItf(s, data);
        case BarcodeCode::Ean128: return MeasureEan128(s, data);
        case BarcodeCode::Code128A: return MeasureCode128(s, 1, data, frame);
        case BarcodeCode::Code128B: return MeasureCode128(s, 2, data, frame);
        case BarcodeCode::Code128C: return MeasureCode128(s, 3, data, frame);
        case BarcodeCode::Codabar: return MeasureCodabar(s, m_options, data);
        default: return 0;
        }
    };
    // Returns the last size before the first one that overflows: if 9 fits and 10 does not, the
    // result is 9. Size 1 is the floor, returned even when size 2 is too long. A measure that
    // stays within the frame, such as the frame extent reported for a refused Code 128 text, runs
    // through to 255.
    for (int s = 2; s <= 255; ++s)
        if (measure(s) > frame) return s - 1;
    return 255;
}

int CGBar::GetTextReserve(QPainter* dc, int size) const {
    // Size 12 gives 2400 / 111.71, cut to 21.
    const int h = int(2 * size * 100 / 111.71);
    const QFontMetrics m(BarFont(GdiHeight(dc, h), false));
    // A font that has no ink for the star reserves nothing.
    return m.boundingRect(QStringLiteral("*")).isEmpty() ? 0 : m.height();
}

void CGBar::DrawBarcodeText(QPainter* dc, const RectRecord& frame, int size, int rotation,
                            const std::u16string& text) {
    const QFont font = BarFont(GdiHeight(dc, 2 * size), true);
    const QFontMetrics fm(font);
    dc->save();
    dc->setFont(font);
    dc->setPen(ColorFromRef(GetBarColor(dc)));
    // Character i is placed by slot i, so the drawer must have filled the slots for this text
    // first. Characters beyond the table are not drawn.
    const size_t n = std::min<size_t>(text.size(), m_state.slotTable.size());
    for (size_t i = 0; i < n; ++i) {
        const BarSlot& s = m_state.slotTable[i];
        // The middle of the slot: position 100 and extent 30 give 115.
        const int c = s.pos + s.ext / 2;
        QPoint at;
        // The baseline starts on the frame edge that is the symbol's bottom after the turn, for
        // example the left edge at 90 degrees.
        switch (rotation) {
        case 90: at = {frame.left, c}; break;
        case 180: at = {c, frame.top}; break;
        case 270: at = {frame.right, c}; break;
        default: at = {c, frame.bottom}; break;
        }
        const QString ch = QString(QChar(text[i]));
        dc->save();
        // Moving the origin first makes the rotation turn about the character's anchor. In the
        // other order the anchor itself would swing around the old origin. The inner save and
        // restore keep these transforms from adding up over the characters.
        dc->translate(at);
        dc->rotate(rotation);
        dc->drawText(QPoint(-fm.horizontalAdvance(ch) / 2, 0), ch);
        dc->restore();
    }
    dc->restore();
}

void CGBar::PaintShapes(QPainter* dc, const std::vector<BarShape>& shapes) const {
    const uint32_t dark = GetBarColor(dc);
    uint32_t light = 0xFFFFFF;
    if (m_filled) light = m_fillColor;
    else if (GreyLevel(dark) == 255) light = 0;
    const QColor darkColor = ColorFromRef(dark), lightColor = ColorFromRef(light);
    dc->save();
    dc->setPen(QPen(darkColor, 1));
    // Shapes are painted in list order, so a light ellipse shows only if it follows the dark one
    // it lies on.
    for (const BarShape& s : shapes) {
        const QRect r(s.box.left, s.box.top, s.box.right - s.box.left, s.box.bottom - s.box.top);
        if (s.kind == BarShape::Rect) {
            dc->fillRect(r, darkColor);
        } else {
            // Only the brush changes; the outline keeps the dark pen for light ellipses too.
            dc->setBrush(s.light ? lightColor : darkColor);
            dc->drawEllipse(r);
        }
    }
    dc->restore();
}

void CGBar::Draw(QPainter* dc) {
    dc->save();
    if (m_filled) dc->fillRect(QRectF(m_x, m_y, m_width, m_height), ColorFromRef(GetFillColor(dc)));
    const int kind = BarcodeKindByCode(m_code);
    // An unknown code has kind -1 and draws no symbol, though the fill and the outline still
    // appear.
    if (m_width > 0 && m_height > 0 && m_dataLength > 0 && m_code != 0 && kind >= 0) {
        std::u16string local = GetData();
        dc->save();
        // A symbol may be larger than its frame, and clipping would cut off bars or modules. The
        // inner save brings the clipping back for the outline.
        dc->setClipping(false);
        int size = m_size;
        // Only linear symbols are fitted here, and the fit measures the text before LimitEanData
        // cuts it.
        if ((m_options & 2u) && kind == 0) size = FitSizeToFrame(local);
        LimitEanData(local);
        m_state.size = size;
        m_state.options = m_options;
        m_state.rotation = m_rotation;
        m_state.textReserve = (m_options & 1u) && kind == 0 ? GetTextReserve(dc, size) : 0;
        // m_state is kept between drawings, so old shapes would be painted again without this.
        m_state.shapes.clear();
        // The original frame is kept because the drawers enlarge `work`. The text is placed
        // against the former, and the growth below compares the two.
        const RectRecord objRect = GetRect();
        BarRect work = ToBar(objRect);
        using namespace BarcodeLinear;
        switch (m_code) {
        case BarcodeCode::Code39_12: DrawCode39(m_state, work, 2, local); break;
        case BarcodeCode::Code39_13: DrawCode39(m_state, work, 3, local); break;
        case BarcodeCode::Code39Ext_12: DrawCode39Ext(m_state, work, 2, local); break;
        case BarcodeCode::Code39Ext_13: DrawCode39Ext(m_state, work, 3, local); break;
        case BarcodeCode::Ean8: DrawEan8(m_state, work, local); break;
        case BarcodeCode::Ean13: DrawEan13(m_state, work, local); break;
        case BarcodeCode::Itf: DrawItf(m_state, work, local); break;
        case BarcodeCode::Ean128: DrawEan128(m_state, work, local); break;
        case BarcodeCode::Code128A: DrawCode128(m_state, work, 1, local); break;
        case BarcodeCode::Code128B: DrawCode128(m_state, work, 2, local); break;
        case BarcodeCode::Code128C: DrawCode128(m_state, work, 3, local); break;
        case BarcodeCode::Codabar: DrawCodabar(m_state, work, local); break;
        // Every linear code has its own case and unknown codes were stopped above, so only
        // two-dimensional codes arrive here.
        default: {
            int w = 0, h = 0;
            const std::u16string zip = GetZipCode();
            Barcode2D::Draw2DSymbol(m_state, work, m_code, m_option1, m_option2, local,
                                    m_code == BarcodeCode::MaxiCode ? &zip : nullptr, w, h);
            break;
        }
        }
        PaintShapes(dc, m_state.shapes);
        if (kind == 0 && (m_options & 1u)) DrawBarcodeText(dc, objRect, size, m_rotation, local);
        if (kind == 1) {
            // A two-dimensional symbol larger than the frame grows it.
            const int w = m_state.symbolRect.right - m_state.symbolRect.left;
            const int h = m_state.symbolRect.bottom - m_state.symbolRect.top;
            // Growth is shared between both sides: width 100 and a symbol of 131 move the left
            // edge by 31 >> 1 = 15 and set the width to 131.
            if (m_width < w) { m_x -= (w - m_width) >> 1; m_width = w; }
            if (m_height < h) { m_y -= (h - m_height) >> 1; m_height = h; }
        } else if (m_options & 2u) {
            // A linear symbol grows the frame only in size-by-frame mode, and each axis is taken
            // over only where the symbol passed its edges.
            if (work.left < objRect.left || work.right > objRect.right) {
                m_x = work.left;
                m_width = work.right - work.left;
            }
            if (work.top < objRect.top || work.bottom > objRect.bottom) {
                m_y = work.top;
                m_height = work.bottom - work.top;
            }
        }
        dc->restore();
    }
    DrawOutline(dc);
    dc->restore();
}

// With a null buffer it returns the size needed, so a caller can ask first and then write. A
// result of 0 means failure, and a size of 0 or less skips the room check here.
int CGBar::WriteRecord(void* buffer, int size) const {
    const int n = CGBase::WriteRecord(buffer, size);
    if (n == 0) return 0;
    const int len = std::max(m_dataLength, 0);
    const int zl = int(ZipLength(m_zipCode));
    // The sum is taken in 64 bits so it can be compared with the int limit before narrowing. A
    // data length of 3 and a zip code of 5 units add 32 + 8 + 12 = 52 bytes to the base part.
    const long long totalLL = (long long)n + 32 + 2LL * (len + 1) + 2LL * (zl + 1);
    if (totalLL > 0x7FFFFFFF) return 0;
    const int total = int(totalLL);
    if (size > 0 && size < total) return 0;
    if (!buffer) return total;
    // The offsets from here on are relative to the end of the base part, while ReadRecord uses
    // absolute ones: the length at 28 here is read at 98 there. The two lists must change
    // together.
    auto* b = static_cast<uint8_t*>(buffer) + n;
    auto put = [&](int off, const void* v, size_t bytes) { std::memcpy(b + off, v, bytes); };
    put(0, &m_code, 8);
    put(8, &m_size, 4);
    put(12, &m_options, 4);
    put(16, &m_option1, 2);
    put(18, &m_option2, 2);
    put(20, &m_barColor, 4);
    put(24, &m_fieldIndex, 4);
    put(28, &len, 4);
    // Zeroing covers the terminator and the gap left when the text ends before `len`.
    std::memset(b + 32, 0, 2u * (len + 1));
    const std::u16string data = GetData();  // bounded by the buffer's terminator
    put(32, data.data(), 2u * std::min<size_t>(data.size(), size_t(len)));
    std::memset(b + 32 + 2 * (len + 1), 0, 2u * (zl + 1));
    put(32 + 2 * (len + 1), m_zipCode, 2u * zl);
    // The full size goes in after the base part is written, as ReadRecord compares it with the
    // size it works out.
    std::memcpy(buffer, &total, 4);
    return total;
}

int CGBar::ReadRecord(const void* buffer, int size) {
    // Every length is checked against the record before anything is taken.
    if (!buffer || size < kBarRecordFixedSize + 4) return 0;
    const auto* b = static_cast<const uint8_t*>(buffer);
    int32_t recSize, len;
    std::memcpy(&recSize, b, 4);
    std::memcpy(&len, b + 98, 4);
    if (len < 0 || len >= kBarDataCapacity) return 0;
    const long long dataEnd = kBarRecordFixedSize + 2LL * (len + 1);
    if (dataEnd + 2 > size) return 0;
    char16_t term;
    std::memcpy(&term, b + dataEnd - 2, 2);
    if (term != 0) return 0;
    size_t zl = 0;
    for (;; ++zl) {
        // The zip code may hold 99 units at most, which leaves a zero at the end of the 100-unit
        // member.
        if (zl >= 100 || dataEnd + 2LL * (long long)(zl + 1) > size) return 0;  // unterminated zip code
        char16_t c;
        std::memcpy(&c, b + dataEnd + 2 * zl, 2);
        if (c == 0) break;
    }
    const long long total = dataEnd + 2LL * (zl + 1);
    // The stored size must match exactly, but the buffer may be longer. The returned total tells
    // how much was used.
    if (recSize != total) return 0;
    // The base part is read into a temporary, so a refusal leaves this object unchanged; nothing
    // after it returns early.
    CGBar tmp;
    if (!tmp.ReadRecordBase(buffer, size, m_signature)) return 0;
    CopyBaseProps(tmp);
    std::memcpy(&m_code, b + 70, 8);
    std::memcpy(&m_size, b + 78, 4);
    std::memcpy(&m_options, b + 82, 4);
    std::memcpy(&m_option1, b + 86, 2);
    std::memcpy(&m_option2, b + 88, 2);
    std::memcpy(&m_barColor, b + 90, 4);
    std::memcpy(&m_fieldIndex, b + 94, 4);
    m_dataLength = len;
    if (len) {
        m_data = std::make_unique<char16_t[]>(size_t(len) + 1);
        std::memcpy(m_data.get(), b + kBarRecordFixedSize, 2u * len);
        m_data[len] = 0;
    } else {
        m_data.reset();
    }
    std::memset(m_zipCode, 0, sizeof m_zipCode);
    std::memcpy(m_zipCode, b + dataEnd, 2 * zl);
    return int(total);
}

bool CGBar::Serialize(brelo::Archive& ar) {
    // Loading reads into a copy that is taken over only when complete.
    CGBar tmp;
    if (ar.IsLoading()) {
        // Starting from a copy keeps the present zip code when an older document, which stores
        // none, is loaded.
        tmp.CopyFrom(*this);
        tmp.FreeContent();
    }
    // One reference serves both directions, so the common fields are written and read in the same
    // order.
    CGBar& o = ar.IsStoring() ? *this : tmp;
    if (!o.CGBase::Serialize(ar)) return false;
    const bool modern = ar.IsStoring() || DocVersionAtLeast(8);
    if (modern) {
        ar.Field(o.m_code);
    } else {
        // Older documents hold a list index instead of a code. An index without a match gives code
        // 0, which Draw skips.
        o.m_code = BarcodeCodeFromOldIndex(ar.ReadI32());
    }
    ar.Field(o.m_size);
    ar.Field(o.m_options);
    ar.Field(o.m_option1);
    ar.Field(o.m_option2);
    ar.Field(o.m_barColor);
    ar.Field(o.m_fieldIndex);
    if (ar.IsStoring()) {
        const int32_t len = std::max(m_dataLength, 0);
        ar.WriteI32(len);
        const std::u16string data = GetData();
        // Exactly `len` units are written, with zeros after the end of the text, because the
        // reader takes as many as the length says.
        for (int32_t i = 0; i < len; ++i) ar.WriteU16(size_t(i) < data.size() ? data[i] : 0);
        ar.WriteBytes(m_zipCode, sizeof m_zipCode);
        return ar.Ok();
    }
    const int32_t len = ar.ReadI32();
    if (!ar.Ok()) return false;
    // The length is checked against the bytes left before the loop. A negative one is caught
    // first, so the unsigned cast sees only valid values.
    if (len < 0 || len >= kBarDataCapacity || 2ull * uint64_t(len) > ar.Remaining()) {
        ar.Fail("barcode data length beyond its buffer");
        return false;
    }
    // The buffer is zeroed and `len` is below its capacity, so the text ends in a zero without a
    // separate write.
    tmp.m_data = std::make_unique<char16_t[]>(kBarDataCapacity);
    for (int32_t i = 0; i < len; ++i) tmp.m_data[i] = ar.ReadU16();
    tmp.m_dataLength = len;
    if (DocVersionAtLeast(8)) {
        ar.ReadBytes(tmp.m_zipCode, sizeof tmp.m_zipCode);
        tmp.m_zipCode[99] = 0;  // the stored block need not be terminated
    }
    if (!ar.Ok()) return false;
    m_signature = tmp.m_signature;
    CopyBaseProps(tmp);
    m_code = tmp.m_code;
    m_size = tmp.m_size;
    m_options = tmp.m_options;
    m_option1 = tmp.m_option1;
    m_option2 = tmp.m_option2;
    m_barColor = tmp.m_barColor;
    m_fieldIndex = tmp.m_fieldIndex;
    m_dataLength = tmp.m_dataLength;
    m_data = std::move(tmp.m_data);
    std::memcpy(m_zipCode, tmp.m_zipCode, sizeof m_zipCode);
    return true;
}

void CGBar::RefreshFromField() {
    // A negative index means no field is linked. In that case, or if the field is not found, the
    // present data stays.
    if (m_fieldIndex < 0) return;
    const CGFld* f = FindFieldByIndex(m_fieldIndex);
    if (!f) return;
    // The field's recorded length is kept even when its value ends earlier; NewData fills the rest
    // with zeros.
    const int vlen = std::clamp<int>(f->m_valueLength, 0, 1023);
    m_dataLength = vlen;
    m_data = NewData(f->m_value, brelo::U16Length(f->m_value, 1024), size_t(vlen));
}

void CGBar::CopyFrom(const CGBase& other) {
    CopyBaseProps(other);
    const auto* o = dynamic_cast<const CGBar*>(&other);
    // An object of another type passes on only its base properties.
    if (!o) return;
    m_code = o->m_code;
    m_size = o->m_size;
    m_options = o->m_options;
    m_option1 = o->m_option1;
    m_option2 = o->m_option2;
    m_barColor = o->m_barColor;
    m_fieldIndex = o->m_fieldIndex;
    m_dataLength = o->m_dataLength;
    std::memcpy(m_zipCode, o->m_zipCode, sizeof m_zipCode);
    // The text is copied into a buffer of its own. The drawing state is not copied, so the symbol
    // rectangle stays what this object last drew.
    if (o->m_dataLength > 0 && o->m_data)
        m_data = NewData(o->m_data.get(), brelo::U16Length(o->m_data.get(), size_t(o->m_dataLength)),
                         size_t(o->m_dataLength));
    else
        m_data.reset();
}

namespace {

// Replaces only the bits under the mask: v = 3, from = 0 and mask = 2 give 1.
void SetBits(uint32_t& v, uint32_t from, uint32_t mask) { v = (v & ~mask) | (from & mask); }

// The entries follow the property numbers from PB_SHOWDIGIT upwards, so the order of both must
// agree.
constexpr uint32_t kOptionBits[4] = {0x1u, 0x2u, 0x0F000000u, 0xF0000000u};

void SwapBar(CGBar& a, CGBar& b, const PropMask& m) {
    if (m.Test(PB_SYMBOLOGY)) std::swap(a.m_code, b.m_code);
    if (m.Test(PB_BARSIZE)) std::swap(a.m_size, b.m_size);
    if (m.Test(PB_BARCOLOR)) std::swap(a.m_barColor, b.m_barColor);
    for (int i = 0; i < 4; ++i)
        if (m.Test(PB_SHOWDIGIT + i)) {
            // Both values are saved first, since the first SetBits already changes a.m_options.
            const uint32_t av = a.m_options, bv = b.m_options;
            SetBits(a.m_options, bv, kOptionBits[i]);
            SetBits(b.m_options, av, kOptionBits[i]);
        }
    if (m.Test(PB_OPTION1)) std::swap(a.m_option1, b.m_option1);
    if (m.Test(PB_OPTION2)) std::swap(a.m_option2, b.m_option2);
    if (m.Test(PB_FIELDINDEX)) std::swap(a.m_fieldIndex, b.m_fieldIndex);
    if (m.Test(PB_DATALENGTH)) std::swap(a.m_dataLength, b.m_dataLength);
    // Swapping the owning pointers exchanges the buffers without copying text.
    if (m.Test(PB_DATA)) std::swap(a.m_data, b.m_data);
    if (m.Test(PB_ZIPCODE)) std::swap(a.m_zipCode, b.m_zipCode);
}

}  // namespace

void CGBar::CopyPropsByMask(const CGBase& src, const PropMask& m) {
    CGBase::CopyPropsByMask(src, m);
    const auto* s = dynamic_cast<const CGBar*>(&src);
    if (!s) return;
    if (m.Test(PB_SYMBOLOGY)) m_code = s->m_code;
    if (m.Test(PB_BARSIZE)) m_size = s->m_size;
    if (m.Test(PB_BARCOLOR)) m_barColor = s->m_barColor;
    for (int i = 0; i < 4; ++i)
        if (m.Test(PB_SHOWDIGIT + i)) SetBits(m_options, s->m_options, kOptionBits[i]);
    if (m.Test(PB_OPTION1)) m_option1 = s->m_option1;
    if (m.Test(PB_OPTION2)) m_option2 = s->m_option2;
    if (m.Test(PB_FIELDINDEX)) m_fieldIndex = s->m_fieldIndex;
    if (m.Test(PB_DATALENGTH)) m_dataLength = s->m_dataLength;
    if (m.Test(PB_DATA) && s->m_data) {
        // Sized by the source's length, because this object's own length changes only when
        // PB_DATALENGTH is set.
        const size_t n = size_t(std::max(s->m_dataLength, 0));
        m_data = NewData(s->m_data.get(), brelo::U16Length(s->m_data.get(), n), n);
    }
    if (m.Test(PB_ZIPCODE)) SetZipCode(s->GetZipCode());
}

void CGBar::SwapPropsByMask(CGBase& other, const PropMask& m) {
    CGBase::SwapPropsByMask(other, m);
    if (auto* o = dynamic_cast<CGBar*>(&other)) SwapBar(*this, *o, m);
}

// The barcode properties are exchanged as in SwapPropsByMask; only the base call differs.
void CGBar::SwapPropsByMaskRefresh(CGBase& other, const PropMask& m) {
    CGBase::SwapPropsByMaskRefresh(other, m);
    if (auto* o = dynamic_cast<CGBar*>(&other)) SwapBar(*this, *o, m);
}
