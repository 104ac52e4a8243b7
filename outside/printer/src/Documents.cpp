// The virtual printer's design documents: a design file read into the
// model on a device handle, its fields and the values set for the next
// card, and the previews of its four sides.
#include "vprinter/Documents.h"
#include "vprinter/VirtualPrinter.h"
#include "vprinter/PictureUnits.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "document/DesignFile.h"
#include "model/CGBase.h"
#include "model/CGFld.h"
#include "model/CGImg.h"
#include "model/CWObj.h"
#include "model/DocServices.h"
#include "model/ElementLists.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace brelo::vprinter::docs {

namespace {

struct Field {
    std::u16string name;
    std::int32_t index = -1;
    std::u16string value;
    // Whether the field holds a value for the card: set through the
    // library, or stored with a value in the design. A field without one
    // leaves its objects as the design shows them.
    bool given = false;
};

struct Document {
    std::string bytes;                // the design file as opened
    FormatVersion version;
    std::vector<Field> fields;
    std::int16_t orientation = 2;
    // The last preview handed out of each page: a caller keeps each page's
    // picture until it asks for that page again.
    std::array<std::vector<std::uint8_t>, 4> preview;
    std::map<std::int32_t, UnitInfo2> units;  // unit records set for the next card, by unit id
};

std::map<BHANDLE, Document>& Docs() {
    static std::map<BHANDLE, Document> docs;
    return docs;
}

// Reads a design's content into the model's state; false when the file is
// not a readable design. The caller empties the content afterwards.
bool Load(const std::string& bytes, FormatVersion* version, std::int16_t* orientation) {
    ClearDesignContent();
    Archive ar(bytes.data(), bytes.size());
    if (ReadSignatureFrame(ar) != HeaderResult::Ok) return false;
    DesignFileHeader header;
    if (ReadVersionAndPrinterFrames(ar, header) != HeaderResult::Ok) return false;
    DocFormatVersion = FormatVersion{header.version.m_major, header.version.m_minor, header.version.m_build};
    if (orientation && header.printerPayload.size() >= 78)
        *orientation = std::int16_t(header.printerPayload[76] | (header.printerPayload[77] << 8));
    if (version) *version = DocFormatVersion;
    DesignFileExtras extras;
    if (!ReadDesignBody(ar, extras)) {
        ClearDesignContent();
        return false;
    }
    return true;
}

std::vector<CWObj*>* Lists(int side, int i) {
    SideElementLists& s = ElementLists.sides[side & 3];
    switch (i) {
        case 0: return &s.background;
        case 1: return &s.main;
        case 2: return &s.overlay;
        default: return &s.fluorescent;
    }
}

Document* Find(Model& m, BHANDLE h, std::int32_t& err) {
    if (m.handles.find(h) == m.handles.end()) {
        err = BL_F_INVALIDHANDLE;
        return nullptr;
    }
    auto it = Docs().find(h);
    if (it == Docs().end()) {
        err = BL_F_DEVNOTOPENED;
        return nullptr;
    }
    return &it->second;
}

Field* FindField(Document& d, const char16_t* name) {
    if (!name) return nullptr;
    for (Field& f : d.fields)
        if (f.name == name) return &f;
    return nullptr;
}

// The design's fields take the values set for the card; every object bound
// to a field with a value then reads it. The others keep the text, barcode
// or picture the design was saved with, as the design's own preview shows.
void ApplyValues(const Document& d) {
    for (CGFld* f : GetFieldList()) {
        for (const Field& v : d.fields)
            if (v.index == f->m_index) f->SetValue(v.value.c_str());
    }
    auto given = [&d](std::int32_t index) {
        for (const Field& v : d.fields)
            if (v.index == index) return v.given;
        return false;
    };
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < 4; ++i)
            for (CWObj* e : *Lists(s, i)) {
                CGBase* g = e ? e->GetGraphic() : nullptr;
                if (g && g->GetFieldIndex() >= 0 && given(g->GetFieldIndex())) g->RefreshFromField();
            }
}

// Calls `fn(unit id, element)` for every laid-out object that a unit
// record can name, in the library's unit order.
template <class F>
void ForEachUnit(F&& fn) {
    std::int32_t unit = 0;
    for (int s = 0; s < 4; ++s)
        for (int i = 1; i < 4; ++i)
            for (CWObj* e : *Lists(s, i)) {
                ++unit;
                if (e && e->GetGraphic() && !e->IsDeleted()) fn(unit, e);
            }
}

void FillUnit(std::int32_t unit, const CWObj* e, UnitInfo2* info) {
    const CGBase* g = e->GetGraphic();
    const int type = e->GetType();
    std::memset(info, 0, sizeof(*info));
    info->request = 2;
    info->unitId = unit;
    info->kind = type == ET_IMAGE ? 16 : type == ET_TEXT ? 32 : 64;
    info->side = g->m_side;
    info->x = g->m_x;
    info->y = g->m_y;
    info->width = g->m_width;
    info->height = g->m_height;
    info->rotation = g->m_rotation;
    info->zoomX = info->zoomY = 10000;
}

// The unit records set for the card change the objects' geometry: place,
// turn, and a frame scaled by the record's zoom.
void ApplyUnits(const Document& d) {
    if (d.units.empty()) return;
    ForEachUnit([&](std::int32_t unit, CWObj* e) {
        const auto it = d.units.find(unit);
        if (it == d.units.end()) return;
        const UnitInfo2& u = it->second;
        CGBase* g = e->GetGraphic();
        g->m_x = u.x;
        g->m_y = u.y;
        const int zx = u.zoomX > 0 ? u.zoomX : 10000, zy = u.zoomY > 0 ? u.zoomY : 10000;
        g->m_width = static_cast<std::int32_t>(static_cast<std::int64_t>(u.width) * zx / 10000);
        g->m_height = static_cast<std::int32_t>(static_cast<std::int64_t>(u.height) * zy / 10000);
        g->m_rotation = ((u.rotation % 360) + 360) % 360;
    });
}

}  // namespace

void Reset() { Docs().clear(); }

std::int32_t Open(Model& m, BHANDLE h, const char16_t* path) {
    if (m.handles.find(h) == m.handles.end()) return BL_F_INVALIDHANDLE;
    if (!path) return BL_F_INVALIDPARAM;
    Document d;
    if (!ReadFile(U16ToUtf8(path), d.bytes)) return BL_F_INVALIDPARAM;
    if (!Load(d.bytes, &d.version, &d.orientation)) return BL_F_INVALIDPARAM;
    for (const CGFld* f : GetFieldList()) {
        const QString name = f->GetName();
        const QString value = f->GetValue();
        d.fields.push_back({name.toStdU16String(), f->m_index, value.toStdU16String(), !value.isEmpty()});
    }
    ClearDesignContent();
    Docs()[h] = std::move(d);
    return BL_OK;
}

std::int32_t Close(Model& m, BHANDLE h) {
    if (m.handles.find(h) == m.handles.end()) return BL_F_INVALIDHANDLE;
    // The cards of the design are all in their pictures once it is closed.
    FlushCardPictures();
    // Closing when no design is open succeeds on a device's handle, as the
    // library answers; only a handle without a device has nothing to close.
    if (Docs().erase(h)) return BL_OK;
    return m.handles[h].device != nullptr ? BL_OK : BL_F_DEVNOTOPENED;
}

std::int32_t FieldCount(Model& m, BHANDLE h, std::int32_t* count) {
    std::int32_t err = BL_OK;
    Document* d = Find(m, h, err);
    if (!d) return err;
    if (!count) return BL_F_INVALIDPARAM;
    *count = std::int32_t(d->fields.size());
    return BL_OK;
}

std::int32_t FieldName(Model& m, BHANDLE h, std::int32_t index, char16_t* out, std::int32_t chars) {
    std::int32_t err = BL_OK;
    Document* d = Find(m, h, err);
    if (!d) return err;
    if (!out || index < 0 || index >= std::int32_t(d->fields.size())) return BL_F_INVALIDPARAM;
    const std::u16string& name = d->fields[size_t(index)].name;
    if (chars <= std::int32_t(name.size())) return BL_F_INSUFFICIENTBUF;
    std::copy(name.begin(), name.end(), out);
    out[name.size()] = 0;
    return BL_OK;
}

std::int32_t FieldValue(Model& m, BHANDLE h, const char16_t* name, char16_t* out) {
    std::int32_t err = BL_OK;
    Document* d = Find(m, h, err);
    if (!d) return err;
    const Field* f = FindField(*d, name);
    if (!f) return BL_F_FIELDNOTFOUND;
    if (!out) return BL_F_INVALIDPARAM;
    const std::size_t n = std::min<std::size_t>(f->value.size(), 1023);
    std::copy(f->value.begin(), f->value.begin() + std::ptrdiff_t(n), out);
    out[n] = 0;
    return BL_OK;
}

std::int32_t SetFieldValue(Model& m, BHANDLE h, const char16_t* name, const char16_t* value) {
    std::int32_t err = BL_OK;
    Document* d = Find(m, h, err);
    if (!d) return err;
    Field* f = FindField(*d, name);
    if (!f) return BL_F_FIELDNOTFOUND;
    std::u16string v = value ? std::u16string(value) : std::u16string();
    if (v.size() > 1023) v.resize(1023);  // a field holds at most 1023 characters
    f->value = v;
    f->given = true;
    return BL_OK;
}

std::int32_t FieldLinkedUnitInfo2(Model& m, BHANDLE h, const char16_t* name, UnitInfo2* info) {
    std::int32_t err = BL_OK;
    Document* d = Find(m, h, err);
    if (!d) return err;
    const Field* f = FindField(*d, name);
    if (!f) return BL_F_FIELDNOTFOUND;
    if (!info) return BL_F_INVALIDPARAM;
    if (!Load(d->bytes, nullptr, nullptr)) return BL_F_INVALIDPARAM;
    std::int32_t result = BL_F_FIELDNOTFOUND;
    ForEachUnit([&](std::int32_t unit, CWObj* e) {
        if (result == BL_OK || e->GetGraphic()->GetFieldIndex() != f->index) return;
        const int type = e->GetType();
        if (type != ET_IMAGE && type != ET_TEXT && type != ET_BARCODE) return;
        FillUnit(unit, e, info);
        if (const auto* img = dynamic_cast<const CGImg*>(e->GetGraphic())) units::DescribePicture(*img, info);
        // A record set for the card reads back as set.
        const auto it = d->units.find(unit);
        if (it != d->units.end()) *info = it->second;
        result = BL_OK;
    });
    ClearDesignContent();
    if (result != BL_OK) {
        // A field of the design that no object shows (an encoding field, a
        // magnetic track) is still a field: its record says so by unit -1.
        std::memset(info, 0, sizeof(*info));
        info->request = 2;
        info->unitId = -1;
        result = BL_OK;
    }
    return result;
}

std::int32_t SetUnit(Model& m, BHANDLE h, const UnitInfo2* info) {
    std::int32_t err = BL_OK;
    Document* d = Find(m, h, err);
    if (!d) return err;
    if (!info || info->unitId <= 0) return BL_F_INVALIDPARAM;
    if (!Load(d->bytes, nullptr, nullptr)) return BL_F_INVALIDPARAM;
    bool found = false;
    ForEachUnit([&](std::int32_t unit, CWObj*) { found = found || unit == info->unitId; });
    ClearDesignContent();
    if (!found) return BL_F_INVALIDPARAM;
    d->units[info->unitId] = *info;
    return BL_OK;
}

std::int32_t GetUnitDirect(Model& m, BHANDLE h, UnitInfo2* info) {
    std::int32_t err = BL_OK;
    Document* d = Find(m, h, err);
    if (!d) return err;
    if (!info || info->unitId <= 0) return BL_F_INVALIDPARAM;
    if (!Load(d->bytes, nullptr, nullptr)) return BL_F_INVALIDPARAM;
    UnitInfo2 design{};
    bool found = false;
    std::u16string picture;  // the file the picture's automatic modes work on
    ForEachUnit([&](std::int32_t unit, CWObj* e) {
        if (unit != info->unitId) return;
        FillUnit(unit, e, &design);
        if (const auto* img = dynamic_cast<const CGImg*>(e->GetGraphic())) {
            units::DescribePicture(*img, &design);
            for (const Field& f : d->fields)
                if (f.index == img->m_fieldIndex) picture = f.value;
        }
        found = true;
    });
    ClearDesignContent();
    if (!found) return BL_F_INVALIDPARAM;
    const auto it = d->units.find(info->unitId);
    if (it == d->units.end()) {
        *info = design;
        return BL_OK;
    }
    UnitInfo2 u = it->second;
    // A quarter turn puts the picture's long side into the frame's short
    // one: the zoom that fits it shrinks by the frame's aspect.
    const int turn = (((u.rotation - design.rotation) % 360) + 360) % 360;
    if ((turn == 90 || turn == 270) && design.width > 0 && design.height > 0) {
        const std::int64_t lo = std::min(design.width, design.height), hi = std::max(design.width, design.height);
        u.zoomX = static_cast<std::int32_t>(u.zoomX * lo / hi);
        u.zoomY = static_cast<std::int32_t>(u.zoomY * lo / hi);
    }
    units::ApplyAutomatic(&u, picture);
    *info = u;
    return BL_OK;
}

std::int32_t FieldValues(Model& m, BHANDLE h, std::vector<std::pair<std::u16string, std::u16string>>* out) {
    std::int32_t err = BL_OK;
    Document* d = Find(m, h, err);
    if (!d) return err;
    out->clear();
    for (const Field& f : d->fields) out->emplace_back(f.name, f.value);
    return BL_OK;
}

bool CanRender() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

std::int32_t RenderPage(Model& m, BHANDLE h, std::int32_t page, unsigned lists, QImage* out) {
    std::int32_t result = BL_F_INVALIDPARAM;
    if (!out) return BL_F_INVALIDPARAM;
    const std::int32_t err = RenderPages(m, h, page, {lists}, {out}, {&result});
    return err != BL_OK ? err : result;
}

std::int32_t RenderPages(Model& m, BHANDLE h, std::int32_t page, const std::vector<unsigned>& lists,
                         const std::vector<QImage*>& out, const std::vector<std::int32_t*>& results) {
    if (!CanRender()) return kNoRendering;
    std::int32_t err = BL_OK;
    Document* d = Find(m, h, err);
    if (!d) return err;
    if (page < 0 || page > 3 || out.size() != lists.size() || results.size() != lists.size()) return BL_F_INVALIDPARAM;
    if (!Load(d->bytes, nullptr, nullptr)) return BL_F_INVALIDPARAM;
    ApplyValues(*d);
    ApplyUnits(*d);
    for (std::size_t k = 0; k < lists.size(); ++k) {
        const unsigned want = lists[k];
        std::int32_t& result = *results[k];
        if (!out[k]) {
            result = BL_F_INVALIDPARAM;
            continue;
        }
        if (!(want & 3)) {
            // A panel of its own with nothing on it gives no picture: none is drawn.
            bool any = false;
            for (int i = 0; i < 4 && !any; ++i)
                if (want & (1u << i))
                    for (CWObj* e : *Lists(page, i)) any = any || (e && !e->IsDeleted());
            if (!any) {
                result = BL_F_FIELDNOTFOUND;
                continue;
            }
        }
        int w = kCardWidthDots;
        int hgt = kCardHeightDots;
        if (d->orientation == 1) std::swap(w, hgt);
        QImage image(w, hgt, QImage::Format_RGB32);
        // A panel of its own is printed on white; the whole side on its colour.
        image.fill((want & 3) ? ColorFromRef(ElementLists.sides[page].colors[0]) : QColor(Qt::white));
        bool drawn = false;
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, false);
            for (int i = 0; i < 4; ++i) {
                if (!(want & (1u << i))) continue;
                for (CWObj* e : *Lists(page, i)) {
                    if (!e || e->IsDeleted()) continue;
                    e->SetShowMarks(0);
                    e->Draw(&painter);
                    drawn = true;
                }
            }
        }
        *out[k] = image;
        result = drawn || (want & 3) ? BL_OK : BL_F_FIELDNOTFOUND;
    }
    ClearDesignContent();
    return BL_OK;
}

std::int32_t PreviewBitmap(Model& m, BHANDLE h, std::int32_t page, const BreloBitmapInfoHeader** out) {
    if (!CanRender()) return kNoRendering;
    std::int32_t err = BL_OK;
    Document* d = Find(m, h, err);
    if (!d) return err;
    if (!out || page < 0 || page > 3) return BL_F_INVALIDPARAM;
    if (!Load(d->bytes, nullptr, nullptr)) return BL_F_INVALIDPARAM;
    ApplyValues(*d);
    ApplyUnits(*d);
    int w = kCardWidthDots;
    int hgt = kCardHeightDots;
    if (d->orientation == 1) std::swap(w, hgt);
    QImage image(w, hgt, QImage::Format_RGB32);
    const std::uint32_t back = ElementLists.sides[page].colors[0];
    image.fill(ColorFromRef(back));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (int i = 0; i < 4; ++i) {
            for (CWObj* e : *Lists(page, i)) {
                if (!e || e->IsDeleted()) continue;
                e->SetShowMarks(0);
                e->Draw(&painter);
            }
        }
    }
    ClearDesignContent();
    const int stride = ((w * 24 + 31) >> 5) * 4;
    std::vector<std::uint8_t>& bytes = d->preview[std::size_t(page)];
    bytes.assign(sizeof(BreloBitmapInfoHeader) + size_t(stride) * size_t(hgt), 0);
    BreloBitmapInfoHeader hdr{};
    hdr.biSize = 40;
    hdr.biWidth = w;
    hdr.biHeight = hgt;
    hdr.biPlanes = 1;
    hdr.biBitCount = 24;
    hdr.biSizeImage = std::uint32_t(stride * hgt);
    std::memcpy(bytes.data(), &hdr, sizeof(hdr));
    for (int y = 0; y < hgt; ++y) {
        std::uint8_t* row = bytes.data() + sizeof(hdr) + size_t(stride) * size_t(hgt - 1 - y);
        const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            row[x * 3] = std::uint8_t(qBlue(src[x]));
            row[x * 3 + 1] = std::uint8_t(qGreen(src[x]));
            row[x * 3 + 2] = std::uint8_t(qRed(src[x]));
        }
    }
    *out = reinterpret_cast<const BreloBitmapInfoHeader*>(bytes.data());
    return BL_OK;
}

std::int32_t UsedPages(Model& m, BHANDLE h, std::array<bool, 4>* used) {
    std::int32_t err = BL_OK;
    Document* d = Find(m, h, err);
    if (!d) return err;
    if (!used || !Load(d->bytes, nullptr, nullptr)) return BL_F_INVALIDPARAM;
    for (int s = 0; s < 4; ++s) {
        (*used)[size_t(s)] = false;
        for (int i = 0; i < 4; ++i)
            for (CWObj* e : *Lists(s, i))
                if (e && !e->IsDeleted()) (*used)[size_t(s)] = true;
    }
    ClearDesignContent();
    return BL_OK;
}

}  // namespace brelo::vprinter::docs
