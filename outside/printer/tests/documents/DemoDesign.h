// The demo design of the document tests: a name text and a photo bound to
// fields, a blue bar; and a view of the packed DIBs the libraries return.
#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "document/CDDoc.h"
#include "model/CGFld.h"
#include "model/CGImg.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "printlib/BreloTypes.h"

namespace demodesign {

constexpr RectRecord kTextFrame{100, 100, 600, 200};
constexpr RectRecord kPictureFrame{650, 100, 950, 500};

inline CGFld* AddField(int index, const char16_t* name) {
    auto* f = new CGFld;
    f->m_index = index;
    f->SetName(name);
    GetFieldList().AddTail(f);
    return f;
}

// The demo design: a name text and a photo bound to fields, a blue bar.
inline std::string WriteDemoDesign(CDDoc& doc, const std::string& folder) {
    doc.OnNewDocument();
    AddField(0, u"NAME");
    AddField(1, u"PHOTO");
    RenumberFields();
    TextPropsRecord text;
    text.size = 28;
    CWObj* name = CreateElement(0, 1, 0, ET_TEXT, kTextFrame, PenRecord{255, 1, 0}, FillRecord{0, 0xFFFFFF, 0},
                                text, LaserRecord{});
    static_cast<CGTxt*>(name->GetGraphic())->m_fieldIndex = 0;
    CWObj* photo = CreateElement(0, 1, 0, ET_IMAGE, kPictureFrame, PenRecord{255, 1, 0},
                                 FillRecord{0, 0xFFFFFF, 0}, text, LaserRecord{});
    static_cast<CGImg*>(photo->GetGraphic())->m_fieldIndex = 1;
    CWObj* bar = CreateElement(0, 1, 0, ET_RECT, RectRecord{0, 560, 1012, 636}, PenRecord{255, 1, 0},
                               FillRecord{1, 0xFF0000, 0}, text, LaserRecord{});
    ElementLists.sides[0].main = {name, photo, bar};
    const std::string path = folder + "/Demo.cbd";
    EXPECT_EQ(doc.OnSaveDocument(QString::fromStdString(path)), 1);
    return path;
}

// A view of a packed 24-bit DIB.
struct Dib {
    const BreloBitmapInfoHeader* h;
    QRgb At(int x, int y) const {
        const int stride = ((h->biWidth * 24 + 31) >> 5) * 4;
        const auto* p = reinterpret_cast<const uint8_t*>(h) + 40 + size_t(stride) * size_t(h->biHeight - 1 - y) + x * 3;
        return qRgb(p[2], p[1], p[0]);
    }
    // Pixels of a frame that are not white.
    int Ink(const RectRecord& r) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (At(x, y) != qRgb(255, 255, 255)) ++n;
        return n;
    }
    int Count(const RectRecord& r, QRgb c) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (At(x, y) == c) ++n;
        return n;
    }
};

}  // namespace demodesign
