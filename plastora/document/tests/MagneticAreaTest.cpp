// The taken magnetic tracks written into the driver's private settings area
// of each printer model.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "database/CBreloDB.h"
#include "model/MagTrack.h"

namespace {

// Builds the value lowest byte first, in unsigned arithmetic so that a set top bit never lands in
// a signed shift. The bytes D2 00 00 00 give 210. The caller must keep at + 3 inside the vector.
std::int32_t Get32(const std::vector<std::uint8_t>& a, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(a[at + i]) << (8 * i);
    return static_cast<std::int32_t>(v);
}

// Stops at the first zero unit or at the end of the area. Over the 0xEE filler a text without its
// terminator would come back with 0xEEEE units behind it, so the comparisons below check the
// terminator too.
std::u16string GetText(const std::vector<std::uint8_t>& a, std::size_t at) {
    std::u16string s;
    for (std::size_t i = at; i + 1 < a.size(); i += 2) {
        char16_t c = char16_t(a[i] | (a[i + 1] << 8));
        if (!c) break;
        s.push_back(c);
    }
    return s;
}

class MagneticArea : public ::testing::Test {
protected:
    // The track set is shared global state, so every track is disabled before three are set up
    // again.
    void SetUp() override {
        MagTrackSet& set = GetMagTrackSet();
        set.Clear();
        for (int t = 0; t < 4; ++t) set.GetTrack(t)->SetEnabled(0);
        set.m_coercivity = 1;
        set.m_mode = 0;
        set.m_jisOption = 7;
        // Track 1: fixed characters (taken); track 2: starts with a field
        // link (not taken); JIS: fixed (taken).
        MagTrack* t1 = set.GetTrack(1);
        t1->SetChars(u"ABC123");
        t1->SetEnabled(1);
        t1->m_format = 1;
        t1->m_standard = 2;
        t1->m_density = 210;
        MagTrack* t2 = set.GetTrack(2);
        t2->SetChars(u"12345");
        // Only the first of the five cells gets a field link. The characters are set first because
        // front() needs a cell to exist.
        t2->GetCellList().front().m_fieldIndex = 3;
        t2->SetEnabled(1);
        MagTrack* j = set.GetTrack(0);
        j->SetChars(u"JIS");
        j->SetEnabled(1);
    }
    std::vector<std::uint8_t> Fill(int model) {
        // The filler tells bytes left alone from bytes written as zero. The size lies beyond the
        // highest offset read below, 12836 plus four bytes.
        std::vector<std::uint8_t> area(20000, 0xEE);
        CBreloDB& db = g_BreloDB;
        db.FillMagneticTracks(model, area.data(), area.size());
        return area;
    }
};

}  // namespace

TEST_F(MagneticArea, ModelLayouts) {
    {
        auto a = Fill(6);  // BRELO-P
        EXPECT_EQ(Get32(a, 8448), 1);
        EXPECT_EQ(a[8456], 1);
        // A zero here was written, since an untouched byte would still be 0xEE.
        EXPECT_EQ(a[8460], 0);
        EXPECT_EQ(GetText(a, 8472), u"ABC123");
        EXPECT_EQ(a[10520], 0xEE);  // track 2 starts with a field: not written
        // Texts lie 2048 bytes apart, and track 0 takes the fourth place: 8472 + 3 * 2048 = 14616.
        EXPECT_EQ(GetText(a, 14616), u"JIS");
    }
    {
        auto a = Fill(8);  // BRELO-T
        EXPECT_EQ(Get32(a, 4404), 1);
        EXPECT_EQ(Get32(a, 4412), 1);
        EXPECT_EQ(GetText(a, 4484), u"ABC123");
        // Format, density and standard of track 1 lie 16 bytes apart, at 4436, 4452 and 4468.
        EXPECT_EQ(Get32(a, 4436), 1);
        EXPECT_EQ(Get32(a, 4468), 2);
        EXPECT_EQ(Get32(a, 4452), 210);
        EXPECT_EQ(a[6532], 0xEE);
        EXPECT_EQ(GetText(a, 10628), u"JIS");
        EXPECT_EQ(Get32(a, 12836), 7);
    }
    {
        auto a = Fill(5);  // BRELO-N: no JIS option
        EXPECT_EQ(a[12836], 0xEE);
    }
    {
        auto a = Fill(4);  // BRELO-M
        EXPECT_EQ(Get32(a, 92), 1);
        EXPECT_EQ(Get32(a, 76), 3);  // coercivity choice 1
        EXPECT_EQ(a[80], 0xEE);
        EXPECT_EQ(GetText(a, 96), u"ABC123");
        // The same spacing holds from a different start: 96 + 3 * 2048 = 6240.
        EXPECT_EQ(GetText(a, 6240), u"JIS");
    }
    {
        auto a = Fill(2);  // others: nothing
        EXPECT_EQ(std::count(a.begin(), a.end(), 0xEE), static_cast<long>(a.size()));
    }
    // A small area is never written past its end.
    std::vector<std::uint8_t> small(100, 0);
    // The lowest offset checked for this model is 8448, so nothing fits into 100 bytes and the
    // array must stay zero.
    g_BreloDB.FillMagneticTracks(6, small.data(), small.size());
    EXPECT_EQ(std::count(small.begin(), small.end(), 0), 100);
}

#include "model/BarcodeTable.h"
#include "model/CGBar.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"

// A value bound to an EAN-13 barcode may have twelve characters, the check
// digit being the barcode's own.
TEST(RecordChecks, Ean13Length) {
    CBreloDB& db = g_BreloDB;
    db.m_cbd_imagecnt = 2;
    db.m_field_info[0] = DesignFieldEntry{};
    db.m_field_info[0].name = QStringLiteral("NAME");
    db.m_field_info[0].kind = 32;
    db.m_field_info[1] = DesignFieldEntry{};
    db.m_field_info[1].name = QStringLiteral("CODE");
    db.m_field_info[1].kind = 64;
    // The entry's position equals the top left corner of the barcode created below, (100, 50).
    db.m_field_info[1].x = 100;
    db.m_field_info[1].y = 50;
    CWObj* bar = CreateElement(0, 1, 0, ET_BARCODE, RectRecord{100, 50, 400, 150}, PenRecord{255, 1, 0},
                               FillRecord{0, 0xFFFFFF, 0}, TextPropsRecord{}, LaserRecord{});
    ASSERT_NE(bar, nullptr);
    static_cast<CGBar*>(bar->GetGraphic())->m_code = BarcodeCode::Ean13;
    ElementLists.sides[0].main = {bar};
    db.m_columns[0] = TableColumnEntry{};
    db.m_columns[0].name = QStringLiteral("CODE");
    struct Case {
        const char* value;
        bool ok;
    } cases[] = {{"123456789012", true}, {"1234567890128", false}, {"", true}};
    for (const auto& c : cases) {
        db.m_columns[0].value = QString::fromLatin1(c.value);
        EXPECT_EQ(db.CheckEAN13Length(0), c.ok) << c.value;
    }
    // A text field, or a barcode of another symbology, is never too long.
    static_cast<CGBar*>(bar->GetGraphic())->m_code = BarcodeCode::Code39_13;
    db.m_columns[0].value = QStringLiteral("1234567890128");
    EXPECT_TRUE(db.CheckEAN13Length(0));
    // The same thirteen characters now belong to the entry of kind 32.
    db.m_columns[0].name = QStringLiteral("NAME");
    EXPECT_TRUE(db.CheckEAN13Length(0));
    // The global list must let go of the element before it is deleted, or it would keep a dangling
    // pointer.
    ElementLists.sides[0].main.clear();
    delete bar;
    db.m_cbd_imagecnt = 0;
}
