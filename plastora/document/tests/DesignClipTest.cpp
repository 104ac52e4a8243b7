// Copy and paste of design elements, text and bitmaps, and foreign blocks.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "document/CardMetrics.h"
#include "document/DesignClip.h"
#include "model/CGImg.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/SelList.h"

namespace {

using Elem = std::unique_ptr<CWObj>;

// The side, layer, pen, fill and laser values differ from zero so that the tests can see which of
// them survive a copy. The frame is always 100 wide and 60 high: x = 400 gives a right edge of
// 500. The caller owns the element.
CWObj* Make(int type, int x) {
    return CreateElement(1, 2, 1, type, RectRecord{x, 20, x + 100, 80}, PenRecord{0, 3, 0x123456},
                         FillRecord{1, 0x00FF00, 40}, TextPropsRecord{}, LaserRecord{30, 4, 0, 90});
}

// Copies through memcpy because an offset need not be aligned for a 32-bit read. There is no
// bounds check, so offset + 4 must lie within the array.
int32_t At(const QByteArray& b, int offset) {
    int32_t v;
    std::memcpy(&v, b.constData() + offset, 4);
    return v;
}

// The non-const data() detaches a shared QByteArray first, so patching a copy of a good block
// leaves the good block unchanged.
void Put(QByteArray& b, int offset, int32_t v) { std::memcpy(b.data() + offset, &v, 4); }

// The tests share the process-wide clipboard, card metrics and paste list, and clipboard access
// needs a QGuiApplication to exist before they run.
class ClipTest : public ::testing::Test {
protected:
    // The centred positions and size limits expected below are worked out from this card size.
    void SetUp() override { g_CardMetrics.szPaper = QSize(1012, 636); }
    void TearDown() override {
        // Pasted elements belong to the test, not to the list. A test that deletes one itself must
        // call ResetPasteList at once, or this loop would reach the dead pointer and delete it a
        // second time.
        for (CWObj* e = GetFirstPasted(); e; e = GetNextPasted()) delete e;
        ResetPasteList();
    }
};

TEST_F(ClipTest, CopiedElementsPasteInOrder) {
    Elem a(Make(ET_RECT, 10)), b(Make(ET_TEXT, 200)), c(Make(ET_OVAL, 400));
    static_cast<CGTxt*>(b->GetGraphic())->SetText("Hello");
    const std::list<CWObj*> list = {a.get(), b.get(), c.get()};
    ClipState bounds;
    const QByteArray block = BuildDesignClipBlock(list, &bounds);
    // With a null buffer WriteRecord only reports the record's size, so the expected length is the
    // 12-byte header plus the three records.
    const int sizes = a->WriteRecord(nullptr, 0) + b->WriteRecord(nullptr, 0) + c->WriteRecord(nullptr, 0);
    EXPECT_EQ(block.size(), 12 + sizes);
    // The header is three 32-bit values: 1, the element count, and the total size with the header
    // itself included.
    EXPECT_EQ(At(block, 0), 1);
    EXPECT_EQ(At(block, 4), 3);
    EXPECT_EQ(At(block, 8), block.size());
    // The bounds span all elements: the leftmost edge is 10, the rightmost 400 + 100 = 500.
    EXPECT_EQ(bounds.copyLeft, 10);
    EXPECT_EQ(bounds.copyRight, 500);

    CopySelectionToClipboard(list, bounds);
    EXPECT_EQ(CanPasteDesign(), 1);
    ASSERT_EQ(PasteFromClipboard(), 3);
    CWObj* p1 = GetFirstPasted();
    // Each call advances a shared cursor, so these stay separate statements in paste order.
    CWObj* p2 = GetNextPasted();
    CWObj* p3 = GetNextPasted();
    EXPECT_EQ(GetNextPasted(), nullptr);
    ASSERT_TRUE(p1 && p2 && p3);
    EXPECT_EQ(p1->GetType(), ET_RECT);
    EXPECT_EQ(p2->GetType(), ET_TEXT);
    EXPECT_EQ(static_cast<CGTxt*>(p2->GetGraphic())->GetText(), QString("Hello"));
    EXPECT_EQ(p3->GetGraphic()->m_x, 400);
    EXPECT_EQ(p1->GetGraphic()->m_penWidth, 3);
    EXPECT_EQ(p1->GetGraphic()->m_laserPower, 30);
    EXPECT_EQ(p1->GetGraphic()->m_fillTransparency, 255);  // not carried

    // An empty selection: a 12-byte block that pastes nothing.
    const QByteArray empty = BuildDesignClipBlock({});
    EXPECT_EQ(empty.size(), 12);
    EXPECT_TRUE(ElementsFromDesignClipBlock(empty).empty());
}

TEST_F(ClipTest, ForeignBlocksAreReadOnlyWithinTheirBytes) {
    Elem a(Make(ET_RECT, 10)), b(Make(ET_RECT, 300));
    const QByteArray good = BuildDesignClipBlock({a.get(), b.get()});
    const int first = a->WriteRecord(nullptr, 0);
    // Offsets into the block: 8 is the total, 12 the first record's size, 16 its type, and 12 +
    // first the start of the second record. A bad header or first record yields nothing; a bad
    // second record still yields the first element, hence the 1s. In the cut block the total is
    // corrected, so only the second record's own size gives the damage away.
    struct Case { const char* what; QByteArray bytes; std::size_t want; } cases[] = {
        {"record size 0", [&] { QByteArray x = good; Put(x, 12, 0); return x; }(), 0},
        {"record larger than the rest", [&] { QByteArray x = good; Put(x, 12 + first, 100000); return x; }(), 1},
        {"total beyond the block", [&] { QByteArray x = good; Put(x, 8, good.size() + 500); return x; }(), 0},
        {"negative total", [&] { QByteArray x = good; Put(x, 8, -1); return x; }(), 0},
        {"short header", good.left(8), 0},
        {"unknown type", [&] { QByteArray x = good; Put(x, 16, 42); return x; }(), 0},
        {"cut block, honest total", [&] { QByteArray x = good.left(good.size() - 4); Put(x, 8, x.size()); return x; }(), 1},
        // A frame beyond the geometry's range, as a design file refuses it.
        {"x far off the card", [&] { QByteArray x = good; Put(x, 12 + int(offsetof(ElementRecord, x)), 2147483647); return x; }(), 0},
        {"second width beyond range", [&] { QByteArray x = good; Put(x, 12 + first + int(offsetof(ElementRecord, width)), -(1 << 21)); return x; }(), 1},
    };
    for (const auto& c : cases) {
        std::vector<CWObj*> got = ElementsFromDesignClipBlock(c.bytes);
        EXPECT_EQ(got.size(), c.want) << c.what;
        for (CWObj* e : got) delete e;
    }
}

TEST_F(ClipTest, TextPastesItsFirstLineCentred) {
    struct Case { QString text; QString want; } cases[] = {
        {"AB\r\nCD", "AB"}, {"AB\nCD", "AB"}, {"AB\rCD", "AB"}, {"ABCD", "ABCD"},
    };
    for (const auto& c : cases) {
        Elem e(CreateTextElementFromText(c.text));
        ASSERT_TRUE(e);
        EXPECT_EQ(static_cast<CGTxt*>(e->GetGraphic())->GetText(), c.want);
        const CGBase* g = e->GetGraphic();
        EXPECT_EQ(g->m_x, (1012 - g->m_width) / 2);
        EXPECT_EQ(g->m_y, (636 - g->m_height) / 2);
        EXPECT_EQ(g->m_layer, 2);
    }
    // Text wider than the card has its frame limited to 1012, so centring gives (1012 - 1012) / 2
    // = 0, while all 400 characters are kept.
    Elem wide(CreateTextElementFromText(QString(400, QChar('W'))));
    EXPECT_EQ(wide->GetGraphic()->m_width, 1012);
    EXPECT_EQ(wide->GetGraphic()->m_x, 0);
    EXPECT_EQ(static_cast<CGTxt*>(wide->GetGraphic())->GetText().size(), 400);

    // The design format wins over text on the clipboard; Unicode text wins
    // over 8-bit text.
    Elem r(Make(ET_RECT, 10));
    // The clipboard takes ownership of the QMimeData, so the test must not delete it.
    auto* both = new QMimeData;
    both->setData(QString::fromLatin1(kDesignClipFormatName), BuildDesignClipBlock({r.get()}));
    both->setText("text");
    QGuiApplication::clipboard()->setMimeData(both);
    ASSERT_EQ(PasteFromClipboard(), 1);
    EXPECT_EQ(GetFirstPasted()->GetType(), ET_RECT);
    delete GetFirstPasted();
    ResetPasteList();
    auto* texts = new QMimeData;
    texts->setText("Unicode");
    texts->setData(kAnsiTextFormat, QByteArray("Ansi"));
    QGuiApplication::clipboard()->setMimeData(texts);
    ASSERT_EQ(PasteFromClipboard(), 1);
    EXPECT_EQ(static_cast<CGTxt*>(GetFirstPasted()->GetGraphic())->GetText(), QString("Unicode"));
    delete GetFirstPasted();
    ResetPasteList();
    auto* ansi = new QMimeData;
    // Byte E9 is é in the Western 8-bit code pages but broken as UTF-8 here, so this fails if the
    // bytes are decoded as UTF-8.
    ansi->setData(kAnsiTextFormat, QByteArray("Caf\xE9"));
    QGuiApplication::clipboard()->setMimeData(ansi);
    ASSERT_EQ(PasteFromClipboard(), 1);
    EXPECT_EQ(static_cast<CGTxt*>(GetFirstPasted()->GetGraphic())->GetText(), QString::fromUtf8("Caf\xC3\xA9"));
}

TEST_F(ClipTest, BitmapsPasteAtTheirSizeWithinTheCard) {
    // 2024 x 636 is halved to fit the width, keeping its proportions. 5 x 5 grows to 8 x 8, yet 5
    // x 100 and 4 x 20 stay as they are: one short side alone does not enlarge a picture.
    struct Case { int w, h; int wantW, wantH; } cases[] = {
        {2024, 636, 1012, 318}, {5, 5, 8, 8}, {5, 100, 5, 100}, {4, 20, 4, 20}, {300, 200, 300, 200},
    };
    for (const auto& c : cases) {
        QImage img(c.w, c.h, QImage::Format_RGB32);
        img.fill(qRgb(10, 20, 30));
        const QByteArray bmp = BmpFileBytes(img);
        // 54 bytes of headers, then rows padded to 4 bytes. For 5 x 5: (120 + 31) >> 5 = 4 words,
        // 16 bytes a row, 134 bytes in all.
        ASSERT_EQ(bmp.size(), 54 + ((c.w * 24 + 31) >> 5) * 4 * c.h);
        Elem e(CreatePictureFromBmpData(bmp.constData(), size_t(bmp.size())));
        ASSERT_TRUE(e) << c.w;
        EXPECT_EQ(e->GetGraphic()->m_width, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(e->GetGraphic()->m_height, c.wantH) << c.w << "x" << c.h;
        EXPECT_EQ(e->GetGraphic()->m_layer, 1);
    }
    EXPECT_TRUE(CreateDisplayDib24(0, 5).isNull());
    EXPECT_EQ(CreateDisplayDib24(7, 3).bytesPerLine(), 24);  // rows padded to 4 bytes
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(img);
    ASSERT_EQ(PasteFromClipboard(), 1);
    EXPECT_EQ(GetFirstPasted()->GetType(), ET_IMAGE);
    EXPECT_EQ(GetFirstPasted()->GetGraphic()->m_width, 40);

    // A pasted side background comes back as an ordinary picture, with
    // the name of the file it was loaded from (one letter: a single unit
    // at an odd offset of the record).
    QTemporaryDir dir;
    // The format is given explicitly because the name has no extension from which Qt could derive
    // it.
    ASSERT_TRUE(img.save(dir.filePath("p"), "BMP"));
    Elem bg(CreatePictureFromFile(dir.filePath("p")));
    ASSERT_EQ(static_cast<CGImg*>(bg->GetGraphic())->GetName(), u"p");
    static_cast<CGImg*>(bg->GetGraphic())->m_frameless = 1;
    const QByteArray block = BuildDesignClipBlock({bg.get()});
    std::vector<CWObj*> back = ElementsFromDesignClipBlock(block);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(static_cast<CGImg*>(back[0]->GetGraphic())->m_frameless, 0);
    EXPECT_EQ(static_cast<CGImg*>(back[0]->GetGraphic())->GetName(), u"p");
    delete back[0];
}

}  // namespace
