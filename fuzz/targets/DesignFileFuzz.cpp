// The design file reader (.cbd): header, printer setup block and the object
// stream of elements, fields and tracks. A design read whole is written
// again and must read back; written once more, it must stay the same bytes.
#include <QImage>
#include <cstdio>

#include "DesignFixture.h"
#include "document/CDDoc.h"
#include "document/DesignClip.h"
#include "driver/PrintSystem.h"
#include "model/CGFld.h"
#include "model/CGImg.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/MagTrack.h"
#include "platform/Archive.h"

using brelo::fuzz::SeedElement;

namespace {

CDDoc* g_doc = nullptr;

std::string Store(CDDoc& doc) {
    brelo::Archive ar;
    doc.Serialize(ar);
    return std::string(ar.Bytes().begin(), ar.Bytes().end());
}

DesignReadResult Read(CDDoc& doc, const std::string& bytes) {
    doc.DeleteContents();
    brelo::Archive ar(bytes.data(), bytes.size());
    return doc.Serialize(ar);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    brelo::fuzz::PrepareDesignTarget();
    brelo::printsys::Configure();
    g_doc = new CDDoc;  // as long as the process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CDDoc& doc = *g_doc;
    if (Read(doc, std::string(reinterpret_cast<const char*>(data), size)) != DesignReadResult::Ok) {
        // A refused design leaves nothing behind.
        doc.DeleteContents();
        if (!ElementLists.sides[0].main.empty() || GetFieldList().GetCount() != 0) {
            std::fprintf(stderr, "a refused design left elements or fields\n");
            std::abort();
        }
        return 0;
    }
    // The first save may settle what the file left unsettled (a setting
    // without use, say); from then on a save reads back to the same bytes.
    const std::string first = Store(doc);
    if (Read(doc, first) != DesignReadResult::Ok) {
        std::fprintf(stderr, "a design written from a read one does not read back\n");
        std::abort();
    }
    const std::string second = Store(doc);
    if (Read(doc, second) != DesignReadResult::Ok || Store(doc) != second) {
        std::fprintf(stderr, "a saved design read back does not save to the same bytes\n");
        std::abort();
    }
    doc.DeleteContents();
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    CDDoc& doc = *g_doc;
    doc.OnNewDocument();
    bool ok = brelo::fuzz::WriteSeed(folder, "new.cbd", Store(doc));

    auto* f = new CGFld;
    f->m_index = 0;
    f->SetName(u"NAME");
    f->SetValue(u"Jane");
    GetFieldList().AddTail(f);
    CWObj* text = SeedElement(ET_TEXT, 0, 1, 10);
    static_cast<CGTxt*>(text->GetGraphic())->SetText("Hello");
    static_cast<CGTxt*>(text->GetGraphic())->m_fieldIndex = 0;
    CWObj* bar = SeedElement(ET_BARCODE, 0, 2, 300);
    CWObj* pic = SeedElement(ET_IMAGE, 1, 1, 500);
    QImage img(12, 9, QImage::Format_RGB32);
    img.fill(qRgb(200, 10, 10));
    const QByteArray bmp = BmpFileBytes(img);
    static_cast<CGImg*>(pic->GetGraphic())->LoadImageData(bmp.constData(), size_t(bmp.size()));
    ElementLists.sides[0].main = {text, bar, SeedElement(ET_RRECT, 0, 1, 700)};
    ElementLists.sides[0].overlay = {SeedElement(ET_LINE, 0, 4, 50)};
    ElementLists.sides[1].main = {pic};
    ElementLists.sides[2].fluorescent = {SeedElement(ET_OVAL, 2, 8, 80)};
    ElementLists.sides[3].background = {SeedElement(ET_IMAGE, 3, 1, 0)};
    GetMagTrack(1)->SetChars(u"%B1234");
    GetMagTrack(1)->SetEnabled(1);
    const std::string full = Store(doc);
    ok &= brelo::fuzz::WriteSeed(folder, "elements.cbd", full);
    // The same design under older version numbers takes the reader's older
    // paths through the same bytes.
    for (int build : {22, 3}) {
        std::string s = full;
        s[19] = char(build);
        ok &= brelo::fuzz::WriteSeed(folder, "elements-build" + std::to_string(build) + ".cbd", s);
    }
    doc.OnNewDocument();
    return ok ? 0 : 1;
}
