#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/CGShapes.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"

namespace {

using Elem = std::unique_ptr<CWObj>;

Elem Make(int type) {
    return Elem(CreateElement(0, 1, 0, type, {0, 0, 100, 50}, PenRecord{}, FillRecord{1, 0xFFFFFF, 0},
                              TextPropsRecord{}, LaserRecord{}));
}

CGTxt* Txt(const Elem& e) { return static_cast<CGTxt*>(e->GetGraphic()); }

std::vector<int> Bits(const PropMask& m) {
    std::vector<int> v;
    for (int i = 0; i < 128; ++i)
        if (m.Test(i)) v.push_back(i);
    return v;
}

std::vector<int> Range(int a, int b) {
    std::vector<int> v;
    for (int i = a; i <= b; ++i) v.push_back(i);
    return v;
}

// Every masked value of a text element, for comparisons.
std::vector<long long> State(const Elem& e) {
    const CGBase* g = e->GetGraphic();
    std::vector<long long> v = {g->m_side, g->m_layer, g->m_fixed, g->m_x, g->m_y, g->m_width, g->m_height,
                                g->m_rotation, g->GetFlipX(), g->GetFlipY(), g->m_penStyle, g->m_penWidth,
                                g->m_penColor, g->m_filled, g->m_fillColor, g->m_fillTransparency,
                                g->m_laserPower, g->m_laserSpeed, g->m_laserAngle};
    if (const auto* t = dynamic_cast<const CGTxt*>(g)) {
        for (long long x : {(long long)t->m_size, (long long)t->m_style, (long long)t->m_textColor,
                            (long long)t->m_marginLeft, (long long)t->m_marginTop, (long long)t->m_marginRight,
                            (long long)t->m_marginBottom, (long long)t->m_align, (long long)t->m_textOption,
                            (long long)t->m_fieldIndex, (long long)t->m_length})
            v.push_back(x);
        for (QChar c : t->GetFace()) v.push_back(c.unicode());
        for (QChar c : t->GetText()) v.push_back(c.unicode());
    }
    if (const auto* r = dynamic_cast<const CGRRect*>(g)) v.push_back(r->m_radius);
    return v;
}

void Scramble(const Elem& e, int seed) {
    CGBase* g = e->GetGraphic();
    g->m_side = uint8_t(seed & 3);
    g->m_layer = uint8_t(1 + (seed & 1));
    g->m_fixed = seed & 1;
    g->m_x = seed * 3;
    g->m_y = seed * 5;
    g->m_width = 100 + seed;
    g->m_height = 50 + seed;
    g->m_rotation = (seed % 4) * 90;
    g->SetFlipX(seed & 1);
    g->SetFlipY((seed >> 1) & 1);
    g->m_penStyle = uint16_t(seed % 11);
    g->m_penWidth = uint16_t(1 + seed % 5);
    g->m_penColor = 0x010203u * uint32_t(seed);
    g->m_filled = (seed >> 2) & 1;
    g->m_fillColor = 0x0F0E0Du * uint32_t(seed);
    g->m_fillTransparency = 0x1100 + seed;
    g->m_laserPower = seed + 1;
    g->m_laserSpeed = seed + 2;
    g->m_laserAngle = -seed;
    if (auto* t = dynamic_cast<CGTxt*>(g)) {
        t->m_size = 8 + seed;
        t->m_style = uint8_t(seed & 15);
        t->m_textColor = 0x203040u + uint32_t(seed);
        t->SetFace(seed & 1 ? QStringLiteral("DejaVu Sans") : QStringLiteral("Liberation Serif"));
        t->m_marginLeft = uint16_t(seed);
        t->m_marginTop = uint16_t(seed + 1);
        t->m_marginRight = uint16_t(seed + 2);
        t->m_marginBottom = uint16_t(seed + 3);
        t->m_align = uint8_t(0x10 * (seed % 3) + (seed % 4));
        t->m_textOption = seed;
        t->m_fieldIndex = seed - 1;
        t->SetText(QString(seed % 5 + 1, QChar(u'a' + seed % 26)));
    }
    if (auto* r = dynamic_cast<CGRRect*>(g)) r->m_radius = seed * 7 % 101;
}

}  // namespace

TEST(Model1PropMask, GroupsAndSpecialMasks) {
    EXPECT_EQ(Bits(MaskFromGroups(0x003)), (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 8, 9}));
    std::vector<int> picture = {7, 19};
    for (int i : Range(36, 56)) picture.push_back(i);
    EXPECT_EQ(Bits(MaskFromGroups(0x040)), picture);
    EXPECT_EQ(Bits(MaskFromGroups(0x200)), (std::vector<int>{16, 17, 18}));
    EXPECT_EQ(Bits(MaskFromGroups(0x100)), (std::vector<int>{70}));
    EXPECT_TRUE(MaskFromGroups(0x400).IsEmpty());
    EXPECT_TRUE(MaskFromGroups(0x800).IsEmpty());
    const PropMask abc = MaskFromGroups(4095);
    EXPECT_EQ(abc, PropMask::AllButContent());
    for (int bit : {34, 35, 53, 54, 55, 56, 67, 68, 69}) EXPECT_FALSE(abc.Test(bit)) << bit;
    EXPECT_TRUE(abc.Test(2));
    EXPECT_TRUE(abc.Test(127));
    EXPECT_EQ(Bits(abc).size(), 128u - 9u);
    // The union of every group bit but 4095 leaves the fixed flag and 71-127 clear.
    const PropMask all = MaskFromGroups(0x3FF);
    EXPECT_FALSE(all.Test(2));
    EXPECT_FALSE(all.Test(71));
    PropMask m;
    m.Set(64).Set(127).Set(128).Set(-1);
    EXPECT_EQ(m.bits[0], 0u);
    EXPECT_EQ(m.bits[1], 0x8000000000000001ull);
}

TEST(Model1PropMask, CopyByBits) {
    Elem bold = Make(ET_TEXT), italic = Make(ET_TEXT);
    Txt(bold)->m_style = 1;
    Txt(italic)->m_style = 2;
    italic->CopyPropsByMask(bold.get(), PropMask::Of({21}));
    EXPECT_EQ(Txt(italic)->m_style, 3);
    Txt(italic)->m_style = 2;
    italic->CopyPropsByMask(bold.get(), PropMask::Of({21, 22, 23, 24}));
    EXPECT_EQ(Txt(italic)->m_style, 1);

    Txt(bold)->m_align = 0x12;
    Txt(italic)->m_align = 0x21;
    italic->CopyPropsByMask(bold.get(), PropMask::Of({31}));
    EXPECT_EQ(Txt(italic)->m_align, 0x22);

    // Text content: the copy follows this element's length after bit 34.
    Txt(bold)->SetText(QStringLiteral("hello"));
    italic->CopyPropsByMask(bold.get(), PropMask::Of({34, 35}));
    EXPECT_EQ(Txt(italic)->GetText(), QStringLiteral("hello"));
    Txt(italic)->m_length = 2;
    italic->CopyPropsByMask(bold.get(), PropMask::Of({35}));
    EXPECT_EQ(Txt(italic)->GetText(), QStringLiteral("he"));
    // A source without text leaves the buffer; the length still moves.
    Elem none = Make(ET_TEXT);
    italic->CopyPropsByMask(none.get(), PropMask::Of({34, 35}));
    EXPECT_EQ(Txt(italic)->m_length, 0u);
    ASSERT_TRUE(Txt(italic)->m_text);

    // Transparency: only the low byte.
    Elem a = Make(ET_RECT), b = Make(ET_RECT);
    a->GetGraphic()->m_fillTransparency = 0x1234;
    b->GetGraphic()->m_fillTransparency = 0x5678;
    b->CopyPropsByMask(a.get(), PropMask::Of({15}));
    EXPECT_EQ(b->GetGraphic()->m_fillTransparency, 0x5634);

    // Only bits 71-127, or another type: nothing changes.
    Scramble(a, 3);
    const auto before = State(b);
    PropMask high;
    high.SetRange(71, 127);
    b->CopyPropsByMask(a.get(), high);
    EXPECT_EQ(State(b), before);
    Elem rr = Make(ET_RRECT);
    Scramble(rr, 9);
    b->CopyPropsByMask(rr.get(), PropMask::All());
    EXPECT_EQ(State(b), before);
    Elem r2 = Make(ET_RRECT);
    r2->CopyPropsByMask(rr.get(), PropMask::Of({19}));
    EXPECT_EQ(static_cast<CGRRect*>(r2->GetGraphic())->m_radius, static_cast<CGRRect*>(rr->GetGraphic())->m_radius);
}

TEST(Model1PropMask, ExchangesAreTheirOwnInverse) {
    const PropMask masks[] = {PropMask::All(), PropMask::AllButContent(), MaskFromGroups(0x003),
                              PropMask::Of({21, 23, 31, 26, 34, 35}), MaskFromGroups(0x020 | 0x200)};
    for (int type : {ET_RECT, ET_RRECT, ET_OVAL, ET_LINE, ET_TEXT}) {
        for (const PropMask& m : masks) {
            for (bool refresh : {false, true}) {
                Elem a = Make(type), b = Make(type);
                Scramble(a, 5);
                Scramble(b, 10);
                const auto sa = State(a), sb = State(b);
                auto swap = [&] {
                    if (refresh) a->SwapPropsByMaskRefresh(b.get(), m);
                    else a->SwapPropsByMask(b.get(), m);
                };
                swap();
                if (m == PropMask::All()) {
                    EXPECT_EQ(State(a), sb) << type;  // a full exchange swaps everything
                    EXPECT_EQ(State(b), sa) << type;
                }
                swap();
                EXPECT_EQ(State(a), sa) << type << " refresh " << refresh;
                EXPECT_EQ(State(b), sb) << type << " refresh " << refresh;
            }
        }
    }
    // Texts exchange their buffers and lengths.
    Elem two = Make(ET_TEXT), three = Make(ET_TEXT);
    Txt(two)->SetText(QStringLiteral("ab"));
    Txt(three)->SetText(QStringLiteral("xyz"));
    const char16_t* bufTwo = Txt(two)->m_text.get();
    two->SwapPropsByMask(three.get(), PropMask::Of({34, 35}));
    EXPECT_EQ(Txt(two)->GetText(), QStringLiteral("xyz"));
    EXPECT_EQ(Txt(three)->GetText(), QStringLiteral("ab"));
    EXPECT_EQ(Txt(three)->m_text.get(), bufTwo);  // moved, not copied
    // Single style bits exchange alone.
    Txt(two)->m_style = 0x5;
    Txt(three)->m_style = 0xA;
    two->SwapPropsByMask(three.get(), PropMask::Of({21}));
    EXPECT_EQ(Txt(two)->m_style, 0x4);
    EXPECT_EQ(Txt(three)->m_style, 0xB);
}

TEST(Model1PropMask, MultipleSelectionEditing) {
    // Three selected texts: the dialog backs each up, previews a change on
    // every element, and then either keeps it (OK) or restores it (Cancel).
    std::vector<Elem> sel;
    for (int i = 0; i < 3; ++i) {
        sel.push_back(Make(ET_TEXT));
        Scramble(sel.back(), 11 + i);
    }
    std::vector<std::vector<long long>> before;
    for (const Elem& e : sel) {
        before.push_back(State(e));
        e->BeginEditBackup(5);
    }
    // The change mask of the dialog: size and colour, from a value record.
    Elem values = Make(ET_TEXT);
    Txt(values)->m_size = 48;
    Txt(values)->m_textColor = 0x00FF00;
    const PropMask change = PropMask::Of({20, 25});
    for (const Elem& e : sel) {
        e->RestoreFromShadow(PropMask::All());
        e->CopyPropsByMask(values.get(), change);
    }
    for (const Elem& e : sel) {
        EXPECT_EQ(Txt(e)->m_size, 48);
        EXPECT_EQ(Txt(e)->m_textColor, 0x00FF00u);
    }
    // Cancel: all 128 bits back from each shadow, then the backup is dropped.
    for (const Elem& e : sel) {
        e->RestoreFromShadow(PropMask::All());
        e->CancelEdit();
    }
    for (std::size_t i = 0; i < sel.size(); ++i) EXPECT_EQ(State(sel[i]), before[i]) << i;

    // Undo of a move of the selection: each element gets a clone holding the
    // snapshot, and one exchange mask serves undo and redo alike.
    std::vector<Elem> clones;
    for (const Elem& e : sel) {
        clones.push_back(Make(ET_TEXT));
        clones.back()->CopyPropsByMask(e.get(), PropMask::All());
    }
    for (const Elem& e : sel) e->GetGraphic()->m_x += 40;
    const PropMask moveMask = PropMask().SetRange(3, 9);
    for (std::size_t i = 0; i < sel.size(); ++i) sel[i]->SwapPropsByMask(clones[i].get(), moveMask);  // undo
    for (std::size_t i = 0; i < sel.size(); ++i) EXPECT_EQ(State(sel[i]), before[i]) << i;
    for (std::size_t i = 0; i < sel.size(); ++i) sel[i]->SwapPropsByMask(clones[i].get(), moveMask);  // redo
    for (std::size_t i = 0; i < sel.size(); ++i) EXPECT_EQ(sel[i]->GetGraphic()->m_x, before[i][3] + 40) << i;
}

TEST(Model1PropMask, GroupOperationsOnASelection) {
    std::vector<Elem> sel;
    for (int type : {ET_RECT, ET_RRECT, ET_TEXT}) {
        sel.push_back(Make(type));
        Scramble(sel.back(), 20 + type);
    }
    // Align left: the view sets each graphic's position directly, then each
    // shadow takes the new geometry from its owner.
    for (const Elem& e : sel) e->GetGraphic()->m_x = 7;
    for (const Elem& e : sel) e->GetShadow()->RestoreGroupsFromShadow(PG_GEOMETRY);
    for (const Elem& e : sel) {
        const CGBase* s = e->GetShadow()->GetGraphic();
        EXPECT_EQ(s->m_x, 7);
        EXPECT_EQ(s->m_height, e->GetGraphic()->m_height);
        EXPECT_NE(s->m_penColor, e->GetGraphic()->m_penColor);  // the line group is not part of it
    }
    // Exchanging the line group with the shadow moves exactly those values,
    // and a second exchange brings them back.
    for (const Elem& e : sel) {
        const auto before = State(e);
        const uint32_t shadowPen = e->GetShadow()->GetGraphic()->m_penColor;
        const uint32_t ownPen = e->GetGraphic()->m_penColor;
        e->SwapGroupsWithShadow(PG_LINE);
        EXPECT_EQ(e->GetGraphic()->m_penColor, shadowPen);
        EXPECT_EQ(e->GetShadow()->GetGraphic()->m_penColor, ownPen);
        EXPECT_EQ(e->GetGraphic()->m_x, 7);
        e->SwapGroupsWithShadow(PG_LINE);
        EXPECT_EQ(State(e), before);
    }
    // Between two selected elements of one type, by group word.
    Elem t2 = Make(ET_TEXT);
    Scramble(t2, 3);
    const auto a0 = State(sel[2]), b0 = State(t2);
    sel[2]->SwapGroupsWith(t2.get(), PG_TEXT | PG_FILL);
    EXPECT_EQ(Txt(sel[2])->m_size, 11);  // t2's size
    sel[2]->SwapGroupsWith(t2.get(), PG_TEXT | PG_FILL);
    EXPECT_EQ(State(sel[2]), a0);
    EXPECT_EQ(State(t2), b0);
    // Copying every property but the content: the text itself stays.
    const QString ownText = Txt(t2)->GetText();
    t2->CopyAllPropsFrom(sel[2].get());
    EXPECT_EQ(Txt(t2)->m_size, Txt(sel[2])->m_size);
    EXPECT_EQ(Txt(t2)->m_fixed, Txt(sel[2])->m_fixed);
    EXPECT_EQ(Txt(t2)->GetText(), ownText);
}
