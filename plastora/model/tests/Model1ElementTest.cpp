/*
 * Checks drawing elements from creation through editing, drawing and storage. Each element owns a
 * graphic and a tracker, and has a shadow element that serves as the preview of a gesture or as
 * the backup of a property dialog. Elements are compared through their fixed records, stored forms
 * through bytes built by hand, and screen marks by counting coloured pixels in a rendered image.
 * DocFormatVersion, ElementLists and the field list are global, so the tests that use them set
 * them first or empty them afterwards.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstring>
#include <memory>
#include <vector>

#include "Model1Bytes.h"
#include "model/CGBar.h"
#include "model/CGImg.h"
#include "model/CGShapes.h"
#include "model/CGTrack.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/DocServices.h"
#include "model/ElementLists.h"
#include "model/FieldList.h"
#include "platform/Archive.h"
#include "testing/TempDir.h"

namespace {

using Elem = std::unique_ptr<CWObj>;

// Tests below rely on these values: the left edge of 10, pen style 0 with width 2, and the fill
// switched on. The returned Elem owns the element, and with it the test frees it at its end.
Elem Make(int type, RectRecord r = {10, 20, 110, 70}) {
    return Elem(CreateElement(0, 1, 0, type, r, PenRecord{0, 2, 0x0000FF}, FillRecord{1, 0x00FF00, 9},
                              TextPropsRecord{}, LaserRecord{5, 6, 7, 8}));
}

// The cast is not checked, so this is for ET_TEXT elements only.
CGTxt* Txt(const Elem& e) { return static_cast<CGTxt*>(e->GetGraphic()); }

// WriteRecord is called twice: with no buffer it just returns the size needed, and then it fills a
// buffer of that size.
std::vector<uint8_t> Record(const CWObj& e) {
    std::vector<uint8_t> b(static_cast<std::size_t>(e.WriteRecord(nullptr, 0)));
    e.WriteRecord(b.data(), static_cast<int>(b.size()));
    return b;
}

}  // namespace

TEST(Model1Element, CreationShadowAndRecords) {
    // A type that is not known, above or below the range, gives null and no element.
    EXPECT_EQ(CreateElement(0, 1, 0, 7, {}, {}, {}, {}, {}), nullptr);
    EXPECT_EQ(CreateElement(0, 1, 0, -1, {}, {}, {}, {}, {}), nullptr);

    TextPropsRecord props;
    props.size = 30;
    // 0x103 & 0xFF leaves 3, the value expected in m_style below.
    props.style = 0x103;  // only the low byte is the style
    props.color = 0x123456;
    // The size of the literal includes its terminator, so the copied face name is terminated: 12
    // characters and a zero.
    std::memcpy(props.face, u"DejaVu Serif", sizeof(u"DejaVu Serif"));
    Elem t(CreateElement(2, 1, 1, ET_TEXT, {0, 0, 50, 20}, {}, {}, props, LaserRecord{1, 2, 3, 4}));
    ASSERT_TRUE(t);
    EXPECT_EQ(Txt(t)->m_size, 30);
    EXPECT_EQ(Txt(t)->m_style, 3);
    EXPECT_EQ(Txt(t)->GetFace(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(t->GetGraphic()->m_laserAngle, 4);
    EXPECT_EQ(t->GetGraphic()->m_laserReserved, 0);  // value 3 is not used
    EXPECT_EQ(t->GetGraphic()->m_side, 2);
    EXPECT_EQ(t->GetGraphic()->m_fixed, 1);
    CWObj* s = t->GetShadow();
    // The link runs both ways, from the element to its shadow and back through GetPartner. The
    // shadow has no shadow of its own, which ends the chain.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->IsShadow(), 1);
    EXPECT_EQ(s->GetPartner(), t.get());
    EXPECT_EQ(s->GetShadow(), nullptr);
    EXPECT_EQ(static_cast<CGTxt*>(s->GetGraphic())->m_size, 12);  // the shadow keeps the defaults

    Elem r = Make(ET_RRECT);
    EXPECT_EQ(r->WriteRecord(nullptr, 0), 74);
    const std::vector<uint8_t> rec = Record(*r);
    int32_t second;
    std::memcpy(&second, rec.data() + 4, 4);
    EXPECT_EQ(second, ET_RRECT);  // the type, not the class signature
    EXPECT_EQ(Record(*t).size(), 166u);
}

TEST(Model1Element, SerialFormRoundTripAndDamage) {
    // The stored form depends on this global, so it is set here rather than taken from whatever
    // ran before.
    DocFormatVersion = kProgramFormatVersion;
    for (int type : {ET_RECT, ET_RRECT, ET_OVAL, ET_LINE, ET_TEXT}) {
        Elem e = Make(type);
        if (type == ET_TEXT) Txt(e)->SetText(QStringLiteral("abc"));
        brelo::Archive out;
        ASSERT_TRUE(e->Serialize(out)) << type;
        // The type leads, then the graphic's own form.
        brelo::Archive graphicOnly;
        // The graphic is stored a second time on its own. Put behind the 4 bytes of the type, its
        // bytes must equal the element's whole form.
        e->GetGraphic()->Serialize(graphicOnly);
        std::vector<uint8_t> want = LeBytes().i32(type).b;
        want.insert(want.end(), graphicOnly.Bytes().begin(), graphicOnly.Bytes().end());
        EXPECT_EQ(out.Bytes(), want) << type;

        // An empty element has no type yet. Reading takes the type first and then builds the
        // matching graphic, tracker and shadow.
        Elem back(CreateEmptyElement());
        brelo::Archive in(out.Bytes().data(), out.Bytes().size());
        ASSERT_TRUE(back->Serialize(in)) << type;
        EXPECT_EQ(back->GetType(), type);
        EXPECT_EQ(back->GetTracker()->GetHandleCount(), e->GetTracker()->GetHandleCount()) << type;
        ASSERT_NE(back->GetShadow(), nullptr);
        EXPECT_EQ(Record(*back), Record(*e)) << type;
    }

    // The 400 zeros after a bad type make sure there is enough data, so it is the type that gets
    // refused. The other two cases end inside the graphic and after 2 of the 4 type bytes.
    struct Bad { const char* what; std::vector<uint8_t> bytes; } bad[] = {
        {"unknown type", LeBytes().i32(9).zeros(400).b},
        {"negative type", LeBytes().i32(-1).zeros(400).b},
        {"truncated graphic", LeBytes().i32(ET_RECT).i32(0x5245).u8(0).u8(1).b},
        {"truncated type", LeBytes().u16(1).b},
    };
    for (const auto& c : bad) {
        Elem e(CreateEmptyElement());
        brelo::Archive in(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(e->Serialize(in)) << c.what;
        EXPECT_FALSE(in.Ok()) << c.what;
        EXPECT_EQ(e->GetGraphic(), nullptr) << c.what;  // never half built
        EXPECT_EQ(e->GetShadow(), nullptr) << c.what;
    }
}

TEST(Model1Element, GestureEditThroughTheShadow) {
    Elem e = Make(ET_RECT);
    CWObj* s = e->GetShadow();
    // Starting the edit copies the rectangle to the shadow and gives the shadow its preview look.
    // The gesture then moves the shadow only, and the element changes no earlier than EndEdit.
    e->BeginEdit(3);
    EXPECT_EQ(e->IsEditing(), 1);
    EXPECT_EQ(e->GetEditMode(), 3);
    EXPECT_EQ(s->GetGraphic()->GetRect(), e->GetGraphic()->GetRect());
    EXPECT_EQ(s->GetGraphic()->m_penStyle, 2);  // dotted preview
    EXPECT_EQ(s->GetGraphic()->m_filled, 0);
    EXPECT_EQ(e->GetGraphic()->m_penStyle, 0);  // the element itself untouched

    // Left 200 lies beyond right 100 and top 200 beyond bottom 150. The edges are swapped into
    // order, giving 100, 150, 200, 200, and the horizontal flip is recorded. EndEdit hands this
    // geometry to the element but not the preview pen.
    s->GetGraphic()->SetRect(200, 200, 100, 150);  // reversed: flips toggle
    e->EndEdit();
    EXPECT_EQ(e->IsEditing(), 0);
    EXPECT_EQ(e->GetGraphic()->GetRect(), (RectRecord{100, 150, 200, 200}));
    EXPECT_EQ(e->GetGraphic()->GetFlipX(), 1);
    EXPECT_EQ(e->GetGraphic()->m_penWidth, 2);   // pen not taken from the shadow
    EXPECT_EQ(s->GetGraphic()->m_penStyle, 255);  // idle look
    EXPECT_EQ(s->GetTracker()->GetHandleMask(), 0);

    // Drawing a new element: solid preview look.
    Elem n = Make(ET_OVAL);
    n->BeginEdit(1);
    EXPECT_EQ(n->GetShadow()->GetGraphic()->m_penStyle, 0);
    EXPECT_EQ(n->GetShadow()->GetGraphic()->m_filled, 1);
    n->CancelEdit();
    EXPECT_EQ(n->IsEditing(), 0);

    // The element's own drag operation is switched off by its track state.
    EXPECT_EQ(e->TrackMouse(5, 5), -1);
}

TEST(Model1Element, PropertyDialogBackupAndCancel) {
    Elem t = Make(ET_TEXT);
    Txt(t)->SetText(QStringLiteral("original"));
    Txt(t)->m_style = 1;
    t->BeginEditBackup(5);
    EXPECT_EQ(t->IsBackupEdit(), 1);
    // The shadow keeps this graphic through both edits, so the pointer can be used to the end of
    // the test.
    CGTxt* shadowText = static_cast<CGTxt*>(t->GetShadow()->GetGraphic());
    EXPECT_EQ(shadowText->GetText(), QStringLiteral("original"));  // content included in the backup

    // The dialog's preview changes the element itself.
    Txt(t)->SetText(QStringLiteral("changed"));
    Txt(t)->m_style = 6;
    t->GetGraphic()->m_x = 999;
    // The order matters: CancelEdit frees the text held by the shadow, so the element has to be
    // restored from it first. All() brings back the text, the style and the position.
    t->RestoreFromShadow(PropMask::All());
    t->CancelEdit();
    EXPECT_EQ(Txt(t)->GetText(), QStringLiteral("original"));
    EXPECT_EQ(Txt(t)->m_style, 1);
    EXPECT_EQ(t->GetGraphic()->m_x, 10);
    EXPECT_FALSE(shadowText->m_text);  // the backup's content is freed
    EXPECT_EQ(shadowText->m_length, 0u);

    // CancelEdit on an idle element still frees the shadow's content.
    Txt(t)->SetText(QStringLiteral("x"));
    t->BeginEditBackup(5);
    // The edit is over after this call, but the shadow still holds its copy of the text.
    // CancelEdit must free it although no edit is running, or the copy would stay in memory with
    // the shadow.
    t->RestoreFromShadow(PropMask());  // ends the edit
    ASSERT_TRUE(shadowText->m_text);
    t->CancelEdit();
    EXPECT_FALSE(shadowText->m_text);
}

TEST(Model1Element, MarksOnTheScreenOnly) {
    Elem t = Make(ET_TEXT, {60, 60, 260, 110});
    // With no outline, no fill and no text the element draws nothing of its own. Any pixel found
    // is a mark, and the image without marks must equal a blank one.
    t->GetGraphic()->m_penStyle = 255;
    t->GetGraphic()->m_filled = 0;
    auto countMagenta = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                // The limits are wide so that softened edges of the letters still count.
                if (qRed(c) > 200 && qBlue(c) > 200 && qGreen(c) < 80) ++n;
            }
        return n;
    };
    // The element drawn with or without marks at a zoom.
    auto render = [&](int zoom, int marks) {
        // Image and painter grow by the same factor, so a place in element units is found in the
        // image by multiplying it by the zoom.
        QImage img(320 * zoom, 160 * zoom, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.scale(zoom, zoom);
        t->SetShowMarks(marks);
        t->Draw(&p);
        return img;
    };
    for (int zoom : {1, 2}) {
        const QImage img = render(zoom, 1);
        // "TEXT" in magenta from 4 units outside the frame's top left.
        EXPECT_GT(countMagenta(img.copy(56 * zoom, 56 * zoom, 40 * zoom, 16 * zoom)), 5) << zoom;
        // The lower right part of the frame stays free of magenta, so the caption does not spread
        // over the element.
        EXPECT_EQ(countMagenta(img.copy(150 * zoom, 80 * zoom, 100 * zoom, 20 * zoom)), 0) << zoom;
        // The dotted frame of an unfilled, outline-less text.
        bool framePixel = false;
        // Follows the bottom edge of the frame at 110 until one blue pixel turns up. The line is
        // dotted, so a single fixed position might fall into a gap.
        for (int x = 60 * zoom; x < 200 * zoom && !framePixel; ++x)
            framePixel = qBlue(img.pixel(x, 110 * zoom)) > 200 && qRed(img.pixel(x, 110 * zoom)) < 100;
        EXPECT_TRUE(framePixel) << zoom;

        QImage blank(320 * zoom, 160 * zoom, QImage::Format_RGB32);
        blank.fill(Qt::white);
        EXPECT_EQ(render(zoom, 0), blank) << zoom;  // printing: no marks at all
    }
    Txt(t)->SetText(QStringLiteral("content"));
    EXPECT_EQ(countMagenta(render(1, 1).copy(56, 46, 40, 14)), 0);  // with content no caption
    // A deleted element shows no caption either, even with marks switched on.
    t->SetDeleted(1);
    EXPECT_EQ(countMagenta(render(1, 1)), 0);
}

TEST(Model1Element, FieldUsageOverAllLists) {
    Elem a = Make(ET_TEXT), b = Make(ET_TEXT), r = Make(ET_RECT), bar = Make(ET_BARCODE);
    Txt(a)->m_fieldIndex = 2;
    Txt(b)->m_fieldIndex = 5;
    static_cast<CGBar*>(bar->GetGraphic())->m_fieldIndex = 2;
    // The lists hold plain pointers, and the elements still belong to the Elem variables.
    ElementLists.sides[2].overlay.push_back(bar.get());
    b->SetDeleted(1);  // deleted elements count too
    ElementLists.sides[0].main.push_back(a.get());
    ElementLists.sides[3].fluorescent.push_back(b.get());
    ElementLists.sides[1].overlay.push_back(r.get());
    EXPECT_EQ(FieldUsageMask(-1), 0);
    // A text sets 0x20 and a barcode 0x40, so field 2, used by one of each, gives 0x60. Field 5 is
    // used only by the deleted text and gives 0x20.
    EXPECT_EQ(FieldUsageMask(2), 0x60);  // a text and a barcode
    EXPECT_EQ(FieldUsageMask(5), 0x20);
    EXPECT_EQ(FieldUsageMask(7), 0);
    // The elements die with this test, so the global lists must let go of them here or they would
    // keep dangling pointers.
    for (SideElementLists& s : ElementLists.sides) {
        s.main.clear();
        s.overlay.clear();
        s.fluorescent.clear();
    }
}

TEST(Model1Element, FieldMarkOfBoundElements) {
    ClearFieldList();
    auto* f = new CGFld;
    f->m_index = 4;
    f->SetName(u"Surname");
    f->SetValue(u"Doe");
    GetFieldList().AddTail(f);
    auto countRed = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                if (qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80) ++n;
            }
        return n;
    };
    auto render = [](CWObj& e) {
        QImage img(320, 160, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        e.Draw(&p);
        return img;
    };
    Elem t = Make(ET_TEXT, {60, 60, 260, 140});
    // Style 255 draws no outline, which keeps the frame out of the count of red pixels.
    t->GetGraphic()->m_penStyle = 255;
    Txt(t)->m_fieldIndex = 4;
    const QImage bound = render(*t);
    EXPECT_GT(countRed(bound.copy(56, 60, 200, 80)), 10);  // "~Surname" inside the frame
    EXPECT_EQ(countRed(bound.copy(0, 0, 320, 56)), 0);
    // The value "Doe" reaches the text with this call; until then the binding shows only as the
    // mark with the field's name.
    Txt(t)->RefreshFromField();
    EXPECT_EQ(Txt(t)->GetText(), QStringLiteral("Doe"));
    Txt(t)->m_fieldIndex = 9;  // no such field: no mark
    EXPECT_EQ(countRed(render(*t)), 0);
    ClearFieldList();
}

TEST(Model1Element, PictureElementMarksAndMasks) {
    brelo::testing::ScopedBreloRoot root;
    brelo::testing::TempDir dir;
    // All three channels are 128, below the 200 that the magenta count asks for, so the picture
    // itself adds nothing to it.
    const std::string file = dir.Write("grey.bmp", Bmp24(8, 8, 128, 128, 128));

    Elem img = Make(ET_IMAGE, {60, 60, 160, 120});
    ASSERT_TRUE(img);
    EXPECT_EQ(img->GetTracker()->GetHandleCount(), 9);
    auto magentaIn = [&](const QRect& area) {
        QImage out(320, 160, QImage::Format_RGB32);
        out.fill(Qt::white);
        {
            // The painter ends with this block, before the image is copied and counted.
            QPainter p(&out);
            img->Draw(&p);
        }
        int n = 0;
        const QImage part = out.copy(area);
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x) {
                const QRgb c = part.pixel(x, y);
                if (qRed(c) > 200 && qBlue(c) > 200 && qGreen(c) < 80) ++n;
            }
        return n;
    };
    EXPECT_GT(magentaIn(QRect(56, 56, 50, 16)), 5);  // "IMAGE" from 4 units outside the frame
    auto* pic = static_cast<CGImg*>(img->GetGraphic());
    ASSERT_EQ(pic->LoadImageFile(file), 1);
    EXPECT_EQ(magentaIn(QRect(56, 56, 50, 16)), 0);  // with a picture: no caption

    // Arrangement nibbles through the element's mask operations.
    Elem other = Make(ET_IMAGE);
    pic->m_arrange = 0x12;
    static_cast<CGImg*>(other->GetGraphic())->m_arrange = 0x21;
    // Property 48 covers just the low nibble: the 2 of 0x12 is taken over, the high 2 of 0x21
    // stays, and the result is 0x22.
    other->CopyPropsByMask(img.get(), PropMask::Of({48}));
    EXPECT_EQ(static_cast<CGImg*>(other->GetGraphic())->m_arrange, 0x22);

    // The edit shadow of a picture drops its picture when the edit ends.
    img->BeginEditBackup(5);
    EXPECT_TRUE(img->GetShadow()->GetGraphic()->HasContent());
    img->CancelEdit();
    EXPECT_FALSE(img->GetShadow()->GetGraphic()->HasContent());
    // Dropping the shadow's picture must leave the element's own picture in place.
    EXPECT_TRUE(pic->HasContent());
}

TEST(Model1Element, ElementsAsArchiveObjects) {
    DocFormatVersion = kProgramFormatVersion;
    Elem a = Make(ET_RECT), b = Make(ET_LINE);
    brelo::Archive out;
    // The first object brings the class description with it, the second only refers back to that
    // class, and a null element is stored as a bare 0.
    ASSERT_TRUE(WriteElementObject(out, a.get()));
    ASSERT_TRUE(WriteElementObject(out, b.get()));
    ASSERT_TRUE(WriteElementObject(out, nullptr));
    brelo::Archive bodyA, bodyB;
    a->Serialize(bodyA);
    b->Serialize(bodyB);
    const std::vector<uint8_t> want = LeBytes().u16(0xFFFF).u16(0).u16(5).ascii("CWObj").raw(bodyA.Bytes())
                                          .u16(0x8001).raw(bodyB.Bytes()).u16(0).b;
    EXPECT_EQ(out.Bytes(), want);

    brelo::Archive in(want.data(), want.size());
    // The two variables are initialised from left to right, so ra takes the first object and rb
    // the second.
    Elem ra(ReadElementObject(in)), rb(ReadElementObject(in));
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->GetType(), ET_RECT);
    EXPECT_EQ(rb->GetType(), ET_LINE);
    // Null alone does not mean failure: a stored null leaves the archive Ok, while the damaged
    // cases below do not.
    EXPECT_EQ(ReadElementObject(in), nullptr);
    EXPECT_TRUE(in.Ok());

    // A second reference to the first element, another class, a damaged body.
    struct Bad { const char* what; std::vector<uint8_t> bytes; } bad[] = {
        {"repeat", LeBytes().raw(std::vector<uint8_t>(want.begin(), want.begin() + 11 + long(bodyA.Bytes().size()))).u16(2).b},
        {"other class", LeBytes().u16(0xFFFF).u16(0).u16(5).ascii("CGFld").zeros(40).b},
        {"wrong schema", LeBytes().u16(0xFFFF).u16(1).u16(5).ascii("CWObj").raw(bodyA.Bytes()).b},
        {"damaged body", LeBytes().u16(0xFFFF).u16(0).u16(5).ascii("CWObj").i32(3).i32(0x4C49).b},
    };
    // In "repeat" the first 11 bytes are the class description, followed by the first body. The
    // tag 2 after it names an object already read, as the class took number 1 and the element
    // number 2.
    for (const auto& c : bad) {
        brelo::Archive bin(c.bytes.data(), c.bytes.size());
        CWObj* first = nullptr;
        // The valid first object has to be read beforehand, so that the read being checked meets
        // the repeated reference.
        if (std::string(c.what) == "repeat") first = ReadElementObject(bin);
        EXPECT_EQ(ReadElementObject(bin), nullptr) << c.what;
        EXPECT_FALSE(bin.Ok()) << c.what;
        delete first;
    }
}

TEST(Model1Element, EveryTruncationOfAStoredElementIsRefused) {
    DocFormatVersion = kProgramFormatVersion;
    for (int type : {ET_RECT, ET_RRECT, ET_TEXT, ET_BARCODE}) {
        Elem e = Make(type);
        // The text and the barcode get content, so that cuts also fall inside the parts of
        // variable length.
        if (type == ET_TEXT) Txt(e)->SetText(QStringLiteral("twelve chars"));
        if (type == ET_BARCODE) static_cast<CGBar*>(e->GetGraphic())->SetData(u"0123456789");
        brelo::Archive out;
        ASSERT_TRUE(WriteElementObject(out, e.get())) << type;
        const std::vector<uint8_t>& full = out.Bytes();
        // Tries every shorter length, from no bytes at all to one byte less than the full form.
        // Each must give null and a failed archive.
        for (std::size_t n = 0; n < full.size(); ++n) {
            brelo::Archive in(full.data(), n);
            CWObj* got = ReadElementObject(in);
            EXPECT_EQ(got, nullptr) << type << " cut at " << n;
            EXPECT_FALSE(in.Ok()) << type << " cut at " << n;
            // A failed EXPECT does not end the loop, so an element returned against expectation is
            // freed here; deleting null does nothing.
            delete got;
        }
        // The uncut bytes must still be readable, which shows that the refusals above come from
        // the cuts alone.
        brelo::Archive whole(full.data(), full.size());
        Elem back(ReadElementObject(whole));
        ASSERT_TRUE(back) << type;
        EXPECT_EQ(Record(*back), Record(*e)) << type;
    }
}
