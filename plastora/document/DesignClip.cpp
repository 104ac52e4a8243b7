// Design elements through the system clipboard: the block format and its
// records, copy and paste of elements, text and bitmap pastes centred on
// the card, and the element builders other commands share.
#include "document/DesignClip.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "document/CDView.h"
#include "document/CardMetrics.h"
#include "model/CGImg.h"
#include "model/CGTrack.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/SelList.h"
#include "platform/Archive.h"

namespace {

// Turns design elements into a clipboard block and back, and builds single elements from pasted
// text or pictures. Copying measures the records, writes them behind a 12-byte header and hands
// the bytes to the clipboard. Pasting takes the first form it supports and parks the new elements
// in a list with a cursor. A caller runs PasteFromClipboard, then walks the result with
// GetFirstPasted and GetNextPasted until null. The format name, list and cursor are file-wide
// state, so a new paste replaces the previous list.
QString g_format;
// Bare pointers that nothing here deletes: resetting the list only forgets them, so the elements
// belong to whoever takes them out.
std::vector<CWObj*> g_pasted;
std::size_t g_pasteAt = 0;

// Copies the bytes instead of casting the pointer, because offsets such as 18 and 22 in a bitmap
// need not be aligned for a 32-bit read.
int32_t Get32(const char* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Put32(QByteArray& b, int at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Centres an element of the given size on the card.
void CentreOnCard(CWObj* e, int w, int h) {
    const QSize card = g_CardMetrics.szPaper;
    // Integer halving leaves an odd unit on the right or bottom: a width of 301 on a card of 1012
    // gives x = 355 and a right edge of 656, with 356 units left over.
    const int x = (card.width() - w) / 2;
    const int y = (card.height() - h) / 2;
    e->GetGraphic()->SetRect(x, y, x + w, y + h, 0);
}

// Shared by both picture builders; pen, fill colour and text properties come from the view's
// defaults, and the caller must handle a null result.
CWObj* NewPicture(const RectRecord& r) {
    const ViewElementDefaults& d = GetViewElementDefaults();
    return CreateElement(0, 1, 0, ET_IMAGE, r, PenRecord{255, d.pen.width, d.pen.color},
                         FillRecord{0, d.fill.color, d.fill.transparency}, d.text, LaserRecord{});
}

}  // namespace

void RegisterDesignClipFormat() {
    if (g_format.isEmpty()) g_format = QString::fromLatin1(kDesignClipFormatName);
}

void InitDesignClipFormat() { RegisterDesignClipFormat(); }

QString DesignClipFormat() { return g_format; }

QByteArray BuildDesignClipBlock(const std::list<CWObj*>& elements, ClipState* clip) {
    // Starts at 12 for the three header words. The sum is 64-bit so that it can pass the 32-bit
    // limit and be refused below instead of wrapping.
    int64_t total = 12;
    for (const CWObj* e : elements) total += e->WriteRecord(nullptr, 0);
    if (total > 0x7FFFFFFF) return QByteArray();
    QByteArray block(int(total), '\0');
    Put32(block, 0, 1);
    Put32(block, 4, int32_t(elements.size()));
    Put32(block, 8, int32_t(total));
    // Cleared only after the size check, so a refused block leaves the earlier copy bounds as they
    // were.
    if (clip) clip->ClearCopyBounds();
    int at = 12;
    for (const CWObj* e : elements) {
        const int n = e->WriteRecord(block.data() + at, int(total) - at);
        if (n <= 0) break;
        // Reads the frame back from the bytes just written, so the copy bounds match what a paste
        // will see; the copy also avoids an unaligned access.
        ElementRecord rec;
        std::memcpy(&rec, block.data() + at, sizeof(rec));
        if (clip) clip->GrowCopyBounds(rec.x, rec.y, rec.x + rec.width, rec.y + rec.height);
        at += n;
    }
    return block;
}

std::vector<CWObj*> ElementsFromDesignClipBlock(const QByteArray& block) {
    std::vector<CWObj*> out;
    if (block.size() < 12) return out;
    const char* p = block.constData();
    const int32_t total = Get32(p + 8);
    // The header's total is believed only as far as the bytes reach.
    if (total < 12 || total > block.size()) return out;
    // The walk is driven by the record sizes and the total; the element count in the header is not
    // consulted. With 70-byte records a total of 152 leaves 140, which is two records.
    int64_t remaining = int64_t(total) - 12;
    int at = 12;
    while (remaining >= kElementRecordBaseSize) {
        const int32_t size = Get32(p + at);
        // A size below the base would stall the walk at zero or move it backwards when negative,
        // and one above the remainder would run past the block.
        if (size < kElementRecordBaseSize || size > remaining) break;
        CWObj* e = CreateElementFromRecord(p + at, size);
        // A refused record ends the walk, but the elements built before it are still returned.
        if (!e) break;
        out.push_back(e);
        remaining -= size;
        at += size;
    }
    return out;
}

CWObj* CreateElementFromRecord(const void* record, int size) {
    if (!record || size < kElementRecordBaseSize) return nullptr;
    ElementRecord rec;
    std::memcpy(&rec, record, sizeof(rec));
    const int type = rec.signature;
    // The record's own size may be smaller than the space offered but not larger, since the copy
    // below takes exactly that many bytes.
    if (type < 0 || type >= kElementTypeCount || rec.size < kElementRecordBaseSize || rec.size > size) return nullptr;
    // A frame beyond the geometry's range is damage, as in a design file.
    if (!ElementFrameInRange(rec.x, rec.y, rec.width, rec.height)) return nullptr;
    const TextPropsRecord text = GetViewElementDefaults().text;
    CWObj* e = CreateElement(rec.side, rec.layer, rec.fixed, type,
                             RectRecord{rec.x, rec.y, rec.x + rec.width, rec.y + rec.height},
                             PenRecord{rec.penStyle, rec.penWidth, rec.penColor},
                             FillRecord{rec.filled, rec.fillColor, 255}, text,
                             LaserRecord{rec.laserPower, rec.laserSpeed, 0, rec.laserAngle});
    if (!e) return nullptr;
    CGBase* g = e->GetGraphic();
    // The record carries its own signature slot as the element type; the
    // graphic's reader expects the class signature there.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(record), static_cast<const uint8_t*>(record) + rec.size);
    const int32_t sig = g->GetSignature();
    std::memcpy(copy.data() + 4, &sig, 4);
    // A zero result means the graphic refused the record; the element is not yet shared, so it is
    // deleted here.
    if (g->ReadRecord(copy.data(), int(copy.size())) == 0) {
        delete e;
        return nullptr;
    }
    g->m_fillTransparency = 255;  // not carried by the record
    if (type == ET_IMAGE) static_cast<CGImg*>(g)->m_frameless = 0;  // never a side background
    // The frame came in through the record, so the handles are brought up to date last.
    e->GetTracker()->UpdateHandles();
    return e;
}

CWObj* CreateTextElementFromText(const QString& text) {
    const ViewElementDefaults& d = GetViewElementDefaults();
    CWObj* e = CreateElement(0, 2, 0, ET_TEXT, RectRecord{0, 0, 20, 20}, PenRecord{255, 1, 0},
                             FillRecord{0, 0x00FFFFFF, 255}, d.text, LaserRecord{});
    if (!e) return nullptr;
    // Keeps the first line only, whichever break comes first: "AB\r\nCD" finds the return at 2 and
    // the line feed at 3 and keeps "AB". Text that starts with a break gives an empty line.
    int cut = int(text.size());
    const int cr = int(text.indexOf(QChar('\r')));
    const int lf = int(text.indexOf(QChar('\n')));
    if (cr >= 0) cut = std::min(cut, cr);
    if (lf >= 0) cut = std::min(cut, lf);
    const QString line = text.left(cut);
    auto* t = static_cast<CGTxt*>(e->GetGraphic());
    t->SetText(line);
    const std::u16string u = line.toStdU16String();
    const int bold = (d.text.style & 1) != 0, italic = (d.text.style & 2) != 0, under = (d.text.style & 4) != 0;
    const QSize m = CGTxt::MeasureText(nullptr, u.c_str(), d.text.face, d.text.size, 4, 4, 4, 4, bold, italic, under);
    const QSize card = g_CardMetrics.szPaper;
    // The frame is the measured text plus its margins, but no larger than the card, so long text
    // does not produce a frame wider than the card.
    const int w = std::min(m.width() + t->m_marginLeft + t->m_marginRight, card.width());
    const int h = std::min(m.height() + t->m_marginTop + t->m_marginBottom, card.height());
    CentreOnCard(e, w, h);
    e->GetTracker()->UpdateHandles();
    return e;
}

CWObj* CreatePictureFromBmpData(const void* bytes, std::size_t length) {
    // 54 bytes are the 14-byte file header and the 40-byte info header; the width at 18 and height
    // at 22 lie inside them.
    if (!bytes || length < 54) return nullptr;
    const char* p = static_cast<const char*>(bytes);
    int w = Get32(p + 18);
    int h = Get32(p + 22);
    // A negative height marks a top-down bitmap; only its magnitude matters for the frame.
    if (h < 0) h = -h;
    if (w <= 0 || h <= 0) return nullptr;
    const QSize card = g_CardMetrics.szPaper;
    if (w > card.width() || h > card.height()) {
        // The larger ratio wins, so both sides fit and the proportions hold: 2024 by 636 on a 1012
        // by 636 card gives s = 2 and a frame of 1012 by 318.
        const float s = std::max(float(w) / float(card.width()), float(h) / float(card.height()));
        w = int(float(w) / s);
        h = int(float(h) / s);
    }
    // Applies only when both sides are tiny; a picture of 4 by 100 keeps its size.
    if (w < 8 && h < 8) w = h = 8;
    CWObj* e = NewPicture(RectRecord{0, 0, w, h});
    if (!e) return nullptr;
    auto* img = static_cast<CGImg*>(e->GetGraphic());
    img->LoadImageData(bytes, length);
    CentreOnCard(e, w, h);
    img->ApplyAdjustments();
    e->GetTracker()->UpdateHandles();
    return e;
}

CWObj* CreatePictureFromFile(const QString& path) {
    // The frame has a fixed starting size at the origin; unlike the clipboard builder, nothing
    // here centres it or fits it to the card.
    CWObj* e = NewPicture(RectRecord{0, 0, 300, 400});
    if (!e) return nullptr;
    static_cast<CGImg*>(e->GetGraphic())->LoadImageFile(path.toStdString());
    return e;
}

QByteArray BmpFileBytes(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    // Rounds each row up to a multiple of 4 bytes: 5 pixels need 15 bytes, and (120 + 31) >> 5 = 4
    // words gives 16.
    const int stride = ((w * 24 + 31) >> 5) * 4;
    QByteArray b(54 + stride * h, '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, 54 + stride * h);
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, w);
    Put32(b, 22, h);
    b[26] = 1;
    b[28] = 24;
    Put32(b, 34, stride * h);
    for (int y = 0; y < h; ++y) {
        const uchar* src = rgb.constScanLine(y);
        // Bitmap rows run from the bottom up, so source row 0 lands in the last row of the output.
        char* row = b.data() + 54 + size_t(stride) * size_t(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            // Swaps red and blue, because the image holds RGB and the bitmap wants BGR.
            row[x * 3] = char(src[x * 3 + 2]);
            row[x * 3 + 1] = char(src[x * 3 + 1]);
            row[x * 3 + 2] = char(src[x * 3]);
        }
    }
    return b;
}

QImage CreateDisplayDib24(int width, int height) {
    if (width <= 0 || height <= 0) return QImage();
    QImage dib(width, height, QImage::Format_RGB888);
    // Painting over white gives transparent parts of a pasted image a white ground, as 24-bit
    // pixels hold no alpha.
    dib.fill(Qt::white);
    return dib;
}

void CopySelectionToClipboard(const std::list<CWObj*>& elements, ClipState& state) {
    QClipboard* clip = QGuiApplication::clipboard();
    if (!clip) return;
    RegisterDesignClipFormat();
    const QByteArray block = BuildDesignClipBlock(elements, &state);
    // An empty selection still yields a 12-byte block and replaces the clipboard; only an
    // oversized one stops here and leaves it alone.
    if (block.isEmpty()) return;
    auto* data = new QMimeData;
    data->setData(g_format, block);
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    clip->setMimeData(data);
}

void ResetPasteList() {
    g_pasted.clear();
    g_pasteAt = 0;
}

int PasteFromClipboard() {
    ResetPasteList();
    QClipboard* clip = QGuiApplication::clipboard();
    const QMimeData* data = clip ? clip->mimeData() : nullptr;
    if (!data) return 0;
    RegisterDesignClipFormat();
    // The design format is tried first because it keeps whole elements. Once it is present its
    // result is final, even when no element could be built, and text or image forms are not tried.
    if (data->hasFormat(g_format)) {
        g_pasted = ElementsFromDesignClipBlock(data->data(g_format));
        return int(g_pasted.size());
    }
    CWObj* e = nullptr;
    if (data->hasText()) {
        e = CreateTextElementFromText(data->text());
    } else if (data->hasFormat(kAnsiTextFormat)) {
        const QByteArray ansi = data->data(kAnsiTextFormat);
        QString text;
        for (char c : ansi) text.append(QChar(brelo::Cp1252ToU16(uint8_t(c))));
        e = CreateTextElementFromText(text);
    } else if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        QImage dib = CreateDisplayDib24(image.width(), image.height());
        if (dib.isNull()) return 0;
        {
            // The painter lives in its own scope so that it has finished with the image before the
            // pixels are read.
            QPainter blit(&dib);
            blit.drawImage(0, 0, image);
        }
        const QByteArray bytes = BmpFileBytes(dib);
        e = CreatePictureFromBmpData(bytes.constData(), size_t(bytes.size()));
    }
    if (!e) return 0;
    g_pasted.push_back(e);
    return 1;
}

int CanPasteDesign() {
    QClipboard* clip = QGuiApplication::clipboard();
    const QMimeData* data = clip ? clip->mimeData() : nullptr;
    if (!data) return 0;
    RegisterDesignClipFormat();
    return (data->hasFormat(g_format) || data->hasText() || data->hasFormat(kAnsiTextFormat) || data->hasImage())
               ? 1 : 0;
}

CWObj* GetFirstPasted() {
    g_pasteAt = 0;
    if (g_pasted.empty()) {
        ResetPasteList();
        return nullptr;
    }
    return g_pasted[g_pasteAt++];
}

// Each call moves the cursor on by one; null marks the end and leaves the cursor where it is.
CWObj* GetNextPasted() { return g_pasteAt < g_pasted.size() ? g_pasted[g_pasteAt++] : nullptr; }
