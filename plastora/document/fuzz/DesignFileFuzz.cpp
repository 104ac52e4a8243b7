// A bounded mutation run over the design file reader. Seeds are designs of
// every element kind, fields and tracks, written by the document and
// rewritten with older version numbers; each run changes, cuts, repeats or
// inserts bytes and hands the result to the reader, which must refuse it
// cleanly or read it whole. Memory faults are caught by the sanitizer
// build that runs this binary in CI. FUZZ_RUNS sets the number of runs,
// FUZZ_SEED the first seed of the pseudo-random generator.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <random>

#include "document/CDDoc.h"
#include "document/DesignClip.h"
#include "document/DocFrameLinks.h"
#include "driver/PrintSystem.h"
#include "model/CGBar.h"
#include "model/CGFld.h"
#include "model/CGImg.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/MagTrack.h"
#include "platform/Archive.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

namespace {

long EnvNumber(const char* name, long def) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : def;
}

CWObj* Element(int type, int side, int layer, int x) {
    return CreateElement(uint8_t(side), uint8_t(layer), 0, type, RectRecord{x, 30, x + 200, 130},
                         PenRecord{0, 2, 0x101010}, FillRecord{1, 0x00A0B0C0, 0}, TextPropsRecord{},
                         LaserRecord{60, 1, 0, 0});
}

std::string Store(CDDoc& doc) {
    brelo::Archive ar;
    doc.Serialize(ar);
    return std::string(ar.Bytes().begin(), ar.Bytes().end());
}

std::vector<std::string> Seeds(CDDoc& doc) {
    std::vector<std::string> seeds;
    doc.OnNewDocument();
    seeds.push_back(Store(doc));

    auto* f = new CGFld;
    f->m_index = 0;
    f->SetName(u"NAME");
    f->SetValue(u"Jane");
    GetFieldList().AddTail(f);
    CWObj* text = Element(ET_TEXT, 0, 1, 10);
    static_cast<CGTxt*>(text->GetGraphic())->SetText("Hello");
    static_cast<CGTxt*>(text->GetGraphic())->m_fieldIndex = 0;
    CWObj* bar = Element(ET_BARCODE, 0, 2, 300);
    CWObj* pic = Element(ET_IMAGE, 1, 1, 500);
    QImage img(12, 9, QImage::Format_RGB32);
    img.fill(qRgb(200, 10, 10));
    const QByteArray bmp = BmpFileBytes(img);
    static_cast<CGImg*>(pic->GetGraphic())->LoadImageData(bmp.constData(), size_t(bmp.size()));
    ElementLists.sides[0].main = {text, bar, Element(ET_RRECT, 0, 1, 700)};
    ElementLists.sides[0].overlay = {Element(ET_LINE, 0, 4, 50)};
    ElementLists.sides[1].main = {pic};
    ElementLists.sides[2].fluorescent = {Element(ET_OVAL, 2, 8, 80)};
    ElementLists.sides[3].background = {Element(ET_IMAGE, 3, 1, 0)};
    GetMagTrack(1)->SetChars(u"%B1234");
    GetMagTrack(1)->SetEnabled(1);
    seeds.push_back(Store(doc));

    // The same design under older version numbers: the reader then takes
    // other paths through the same bytes.
    const std::string full = seeds.back();
    for (int build : {29, 22, 16, 15, 12, 8, 3}) {
        std::string s = full;
        s[19] = char(build);
        seeds.push_back(s);
    }
    doc.OnNewDocument();
    return seeds;
}

}  // namespace

TEST(DesignFileFuzz, MutatedDesignsAreReadWholeOrRefused) {
    brelo::testing::ScopedBreloRoot root;
    brelo::printsys::Configure();
    brelo::testing::ScriptedDialogs dialogs;
    dialogs.AllowUnexpected(true);
    CDView view;
    CDView::SetActiveViewOfFrame(&view);
    CDDoc doc;
    const std::vector<std::string> seeds = Seeds(doc);
    for (int i = 0; i < 2; ++i) {
        brelo::Archive ar(seeds[size_t(i)].data(), seeds[size_t(i)].size());
        ASSERT_EQ(doc.Serialize(ar), DesignReadResult::Ok) << "seed " << i;
        doc.DeleteContents();
    }
    const long runs = EnvNumber("FUZZ_RUNS", 10000);
    std::mt19937 rng(uint32_t(EnvNumber("FUZZ_SEED", 20261219)));
    long opened = 0;
    for (long run = 0; run < runs; ++run) {
        std::string s = seeds[rng() % seeds.size()];
        const int edits = 1 + int(rng() % 6);
        for (int e = 0; e < edits && !s.empty(); ++e) {
            // Most edits fall into the object stream, where the lists are.
            const std::size_t at = (rng() % 4 == 0 || s.size() <= 25701) ? rng() % s.size()
                                                                         : 25701 + rng() % (s.size() - 25701);
            switch (rng() % 6) {
                case 0: s[at] = char(rng()); break;
                case 1: s[at] = char(s[at] ^ (1 << (rng() % 8))); break;
                case 2: s.resize(at); break;
                case 3: s.insert(at, std::string(1 + rng() % 8, char(rng()))); break;
                case 4: s.replace(at, std::min<std::size_t>(4, s.size() - at), "\xFF\xFF\xFF\x7F"); break;
                default: {
                    const std::size_t from = rng() % s.size();
                    const std::size_t n = std::min<std::size_t>(1 + rng() % 64, s.size() - from);
                    s.insert(at, s.substr(from, n));
                    break;
                }
            }
        }
        doc.DeleteContents();
        brelo::Archive ar(s.data(), s.size());
        const DesignReadResult r = doc.Serialize(ar);
        if (r == DesignReadResult::Ok) {
            ++opened;
            // A design that was read whole can be written again.
            const std::string again = Store(doc);
            EXPECT_GE(again.size(), 25701u);
        } else {
            doc.DeleteContents();
            EXPECT_TRUE(ElementLists.sides[0].main.empty());
            EXPECT_EQ(GetFieldList().GetCount(), 0);
        }
    }
    doc.DeleteContents();
    CDView::SetActiveViewOfFrame(nullptr);
    RecordProperty("opened", int(opened));
}
