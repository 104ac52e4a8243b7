// Data fields, magnetic tracks: list operations and the stored forms
// against bytes laid out by hand.
#include "model/CGFld.h"
#include "model/DocServices.h"
#include "model/MagTrack.h"

#include <platform/Archive.h>

#include <gtest/gtest.h>

#include "Model1Bytes.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = LeBytes;

// Sets the global DocFormatVersion for one block and puts the earlier value back at its end. saved
// is initialised before the constructor body runs, so it holds the version from before the change.
// Without the restore, a test that runs later would read and write in the wrong stored form.
struct VersionScope {
    FormatVersion saved = DocFormatVersion;
    explicit VersionScope(uint16_t build) { DocFormatVersion = {1, 0, build}; }
    ~VersionScope() { DocFormatVersion = saved; }
};

// Numbers the field from the shared counter: the new index is the counter plus one, and the
// counter then moves up to it. With the counter at -1, as RenumberFields leaves it for an empty
// list, the first field gets index 0.
CGFld* NewField(const char16_t* name, const char16_t* value) {
    auto* f = new CGFld;
    f->m_index = GetFieldCount() + 1;
    IncFieldCount();
    f->SetName(name);
    f->SetValue(value);
    GetFieldList().AddTail(f);
    return f;
}

// The field list and its counter are shared by the whole program, so both are reset before and
// after each test. ClearFieldList alone keeps the counter; RenumberFields on the empty list brings
// it back to -1.
struct FieldListTest : ::testing::Test {
    void SetUp() override { ClearFieldList(); RenumberFields(); }
    void TearDown() override { ClearFieldList(); RenumberFields(); }
};

TEST_F(FieldListTest, CounterAndLookups) {
    NewField(u"PHOTO", u"a.png");
    NewField(u"Name", u"Kim");
    NewField(u"Id", u"7");
    EXPECT_EQ(GetFieldCount(), 2);  // the highest index, not the number of fields
    // The field was stored as "PHOTO": the lookup by name ignores case.
    ASSERT_NE(FindFieldByName(u"photo"), nullptr);
    EXPECT_EQ(FindFieldByName(u"photo")->m_index, 0);
    EXPECT_EQ(FindFieldByName(u"nobody"), nullptr);
    // "Kim" gives 3: the length counts the characters without the terminator.
    EXPECT_EQ(FindFieldByIndex(1)->m_valueLength, 3);
    RemoveFieldByIndex(1);
    RemoveFieldByIndex(42);  // absent: nothing happens
    EXPECT_EQ(FindFieldByIndex(1), nullptr);
    EXPECT_EQ(GetFieldList().GetCount(), 2);
    // Fields 0, 2 and 5 left: the counter follows the largest.
    NewField(u"A", u"");
    NewField(u"B", u"");
    NewField(u"C", u"");
    // The counter stood at 2 although field 1 was gone, so A, B and C took 3, 4 and 5. With 3 and
    // 4 removed, RenumberFields closes no gaps: it only sets the counter to the largest index
    // left, 5, and D therefore gets 6.
    RemoveField(FindFieldByIndex(3));
    RemoveField(FindFieldByIndex(4));
    RenumberFields();
    EXPECT_EQ(GetFieldCount(), 5);
    EXPECT_EQ(NewField(u"D", u"")->m_index, 6);
    ClearFieldList();
    EXPECT_EQ(GetFieldCount(), 6);  // clearing alone keeps the counter
    RenumberFields();
    EXPECT_EQ(GetFieldCount(), -1);
    EXPECT_EQ(NewField(u"E", u"")->m_index, 0);
    // A field never numbered is found by -1.
    auto* loose = new CGFld;
    // Added without NewField, so the object still has the index it was constructed with and the
    // counter is not touched.
    GetFieldList().AddTail(loose);
    EXPECT_EQ(FindFieldByIndex(-1), loose);
}

TEST_F(FieldListTest, StoredFormRoundTripsAgainstHandBytes) {
    // The longest texts that fit: 31 and 1023 characters plus a terminator fill the 32 and 1024
    // units of the record.
    const std::u16string name31(31, u'N');
    const std::u16string value1023(1023, u'v');
    CGFld f;
    f.m_index = 9;
    f.SetName(name31.c_str());
    f.SetValue(value1023.c_str());
    Bytes want;
    want.i32(9).utf16(name31, 32).i32(1023).utf16(value1023, 1024);
    // 4 bytes of index, 64 of name, 4 of value length and 2048 of value make 2120.
    ASSERT_EQ(want.b.size(), 2120u);
    brelo::Archive out;
    // Serialize works in both directions. An archive made empty collects what is written, and one
    // made from bytes, as below, is read.
    ASSERT_TRUE(f.Serialize(out));
    EXPECT_EQ(out.Bytes(), want.b);

    brelo::Archive in(want.b.data(), want.b.size());
    CGFld g;
    ASSERT_TRUE(g.Serialize(in));
    EXPECT_EQ(g.m_index, 9);
    EXPECT_EQ(std::u16string(g.m_name), name31);
    EXPECT_EQ(std::u16string(g.m_value), value1023);

    // Damaged records are refused: a value length beyond the buffer, a
    // negative one, a short record. Unterminated texts are cut in place.
    const struct { int32_t length; size_t cut; bool ok; } cases[] = {
        {1024, 0, false}, {-1, 0, false}, {5, 100, false}, {5, 0, true},
    };
    // Both texts fill their buffers with no terminator, 32 X and 1024 Y. In the accepted case the
    // last unit of each gives way to the terminator, which leaves 31 and 1023 characters; the
    // stored length of 5 does not shorten the value. Cutting 100 bytes leaves 2020 of the 2120 a
    // record needs.
    for (auto c : cases) {
        Bytes bad;
        bad.i32(1).utf16(std::u16string(32, u'X'), 32).i32(c.length).utf16(std::u16string(1024, u'Y'), 1024);
        bad.b.resize(bad.b.size() - c.cut);
        brelo::Archive ar(bad.b.data(), bad.b.size());
        CGFld h;
        EXPECT_EQ(h.Serialize(ar), c.ok) << c.length;
        if (c.ok) {
            EXPECT_EQ(std::u16string(h.m_name), std::u16string(31, u'X'));
            EXPECT_EQ(std::u16string(h.m_value).size(), 1023u);
        }
    }
}

TEST_F(FieldListTest, ListFormRoundTrips) {
    NewField(u"First", u"one");
    NewField(u"Second", u"two");
    brelo::Archive out;
    ASSERT_TRUE(GetFieldList().Serialize(out));
    // Count 2; new class tag, schema 0, name "CGFld"; then the second object
    // refers to the class by its index (0x8000 | 1).
    Bytes head;
    head.u16(2).u16(0xFFFF).u16(0).u16(5);
    for (char c : std::string("CGFld")) head.u8(uint8_t(c));
    const std::vector<uint8_t>& bytes = out.Bytes();
    // The head takes 13 bytes: four 16-bit numbers and the five letters of the name. The second
    // object has a 2-byte tag in place of a class description, so the whole list is 13 + 2120 + 2
    // + 2120 = 4255 bytes.
    ASSERT_EQ(bytes.size(), head.b.size() + 2120 + 2 + 2120);
    EXPECT_TRUE(std::equal(head.b.begin(), head.b.end(), bytes.begin()));
    EXPECT_EQ(bytes[head.b.size() + 2120], 0x01);
    EXPECT_EQ(bytes[head.b.size() + 2121], 0x80);

    ClearFieldList();
    brelo::Archive in(bytes.data(), bytes.size());
    ASSERT_TRUE(GetFieldList().Serialize(in));
    RenumberFields();
    EXPECT_EQ(GetFieldCount(), 1);
    EXPECT_EQ(std::u16string(FindFieldByIndex(1)->m_value), u"two");

    // A count larger than the data is refused without creating fields.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 2121);
    // Taking off 2121 bytes leaves the count of 2, the whole first record and half of the second
    // tag. The list must end up empty even though one field could have been read.
    ClearFieldList();
    brelo::Archive bad(cut.data(), cut.size());
    EXPECT_FALSE(GetFieldList().Serialize(bad));
    EXPECT_TRUE(GetFieldList().IsEmpty());
}

TEST(MagTrack, NewSetAndCellOperations) {
    MagTrackSet set;
    const int lengths[] = {69, 76, 37, 104};
    for (int i = 0; i < 4; ++i) {
        MagTrack* t = set.GetTrack(i);
        ASSERT_EQ(t->GetLength(), lengths[i]);
        ASSERT_EQ(int(t->GetCellList().size()), lengths[i]);
        for (const MagCell& c : t->GetCellList()) {
            EXPECT_TRUE(c.IsHead());
            EXPECT_EQ(c.m_groupLength, 1);
            EXPECT_EQ(c.m_fieldIndex, -1);
        }
    }
    MagTrack* t = set.GetTrack(2);
    // Both ends belong to the range, so 2 to 5 gives a group of 4. The head carries the length,
    // and every member points to the head through m_groupStart.
    EXPECT_EQ(t->MergeCells(2, 5), 1);
    EXPECT_EQ(t->GetCellAt(2)->m_groupLength, 4);
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(t->GetCellAt(i)->m_groupStart, 2);
    EXPECT_EQ(t->MergeCells(4, 8), 0);  // cell 4 belongs to the group at 2
    // FindCell leads from a member to the head of its group, while GetCellAt returns the cell at
    // that very position.
    EXPECT_EQ(t->FindCell(4), t->GetCellAt(2));
    // One cell bound to a field is enough to refuse the merge, and a refused merge leaves the
    // other cells of the range as they were.
    t->GetCellAt(10)->m_fieldIndex = 3;
    EXPECT_EQ(t->MergeCells(9, 11), 0);
    EXPECT_EQ(t->GetCellAt(9)->m_groupLength, 1);
    t->GetCellAt(3)->m_char = u'Q';
    // Position 3 is inside the group, not its head, yet the whole group from 2 to 5 is split. Each
    // cell becomes its own head again and loses its character, the Q included.
    t->SplitCell(3, 1);
    for (int i = 2; i <= 5; ++i) {
        EXPECT_TRUE(t->GetCellAt(i)->IsHead());
        EXPECT_EQ(t->GetCellAt(i)->m_char, 0);
    }
    // Valid positions on this track run from 0 to 36.
    EXPECT_EQ(t->GetCellAt(37), nullptr);
}

TEST(MagTrack, TextsAndPadding) {
    // This test has no fixture, so it empties the shared field list itself, here and at its end.
    ClearFieldList();
    auto* f = new CGFld;
    f->m_index = 4;
    f->SetValue(u"56");
    GetFieldList().AddTail(f);
    MagTrack t(2, 37);
    t.SetChars(u"1234");
    ASSERT_EQ(t.MergeCells(4, 8), 1);
    t.GetCellAt(4)->m_fieldIndex = 4;
    t.GetCellAt(9)->m_char = u'7';
    // The group covers cells 4 to 8, five in all: the field value "56" is followed by three blanks
    // before the 7 of cell 9. The empty cells after it add nothing to the text.
    EXPECT_EQ(t.GetText(), u"123456   7");
    // A group whose field is gone keeps its width: blanks.
    t.GetCellAt(4)->m_fieldIndex = 99;
    EXPECT_EQ(t.GetText(), u"1234     7");
    t.SetCellValue(4, u"Z");
    EXPECT_EQ(t.GetCellAt(4)->m_char, u'Z');
    t.SetCellValue(0, u"Z");  // a fixed character: unchanged
    EXPECT_EQ(t.GetCellAt(0)->m_char, u'1');

    // 4 characters and 33 blanks fill the 37 cells. The padded text drops the trailing blanks on
    // both tracks; the inner blank turns into 0 on track 2 and stays a blank on track 1.
    const std::u16string cells = u"12 3" + std::u16string(33, u' ');
    MagTrack t2(2, 37), t1(1, 37);
    t2.SetChars(cells.c_str());
    t1.SetChars(cells.c_str());
    EXPECT_EQ(t2.GetPaddedText(), u"1203");
    EXPECT_EQ(t1.GetPaddedText(), u"12 3");
    ClearFieldList();
}

TEST(MagTrack, CharacterSets) {
    const struct { int track; char16_t c; int hex; int ok; } cases[] = {
        {1, u'%', 0, 0}, {1, u'?', 0, 0}, {1, u'A', 0, 1}, {1, u'a', 0, 0}, {1, u'\\', 0, 0},
        {1, 0xA5, 0, 1}, {1, u'_', 0, 1}, {2, u'A', 0, 0}, {2, u'5', 0, 1}, {2, u';', 0, 0},
        {3, u'=', 0, 1}, {3, u'?', 0, 0}, {0, u'a', 0, 1}, {0, 0x7F, 0, 0}, {2, u'F', 1, 1},
        {2, u'G', 1, 0}, {1, u'f', 1, 0}, {4, u'1', 0, 0},
    };
    for (auto c : cases) EXPECT_EQ(MagTrack::IsValidChar(c.track, c.c, c.hex), c.ok) << c.track << " " << int(c.c);
}

// One cell in the stored form of a version.
void Cell(Bytes& b, int build, int pos, int start, int len, int32_t field, int32_t reserved, unsigned ch) {
    // Positions grow from 8 to 16 bits at build 14 and characters at build 9. A cell therefore
    // takes 12 bytes in build 8, 13 in builds 9 to 13 and 16 from build 14 on.
    if (build >= 14) b.u16(pos).u16(start).u16(len); else b.u8(pos).u8(start).u8(len);
    b.i32(field).i32(reserved);
    if (build >= 9) b.u16(ch); else b.u8(ch);
}

// A whole section with fresh cells, `special` changing one track's length.
Bytes Section(int build, int trackWithLength = -1, int32_t length = 0, bool cellsFollow = true) {
    // Track 1 is the only one enabled, and cell 0 of each track holds an A that shows whether the
    // reader kept its place. Builds before 15 have one more byte per track. A negative length
    // yields no cells, and with cellsFollow false no track gets cells.
    Bytes b;
    b.u8(1).u8(0);
    const int lengths[] = {69, 76, 37, 104};
    for (int i = 0; i < 4; ++i) {
        const int len = i == trackWithLength ? length : lengths[i];
        b.i32(i == 1 ? 1 : 0).i32(len).i32(1).u8('0');
        if (build < 15) b.u8(i == 1 ? 4 : 0);
        const int cells = cellsFollow ? std::max(len, 0) : 0;
        for (int k = 0; k < cells; ++k) Cell(b, build, k, k, 1, -1, 0, k == 0 ? 'A' : 0);
    }
    return b;
}

TEST(MagTrack, SectionRoundTripsAcrossVersions) {
    // The builds lie on both sides of each change of the stored form, at 15, 14 and 9.
    for (int build : {31, 15, 14, 13, 9, 8}) {
        SCOPED_TRACE(build);
        VersionScope v{uint16_t(build)};
        const Bytes fixture = Section(build);
        MagTrackSet set;
        brelo::Archive in(fixture.b.data(), fixture.b.size());
        ASSERT_TRUE(set.Serialize(in));
        // A field read in the wrong width would leave bytes over or run short.
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(set.GetTrack(2)->GetCellAt(0)->m_char, u'A');
        EXPECT_EQ(set.GetTrack(1)->IsEnabled(), 1);
        if (build >= 15) {
            EXPECT_EQ(set.GetCoercivity(), 1);
            brelo::Archive out;
            ASSERT_TRUE(set.Serialize(out));
            EXPECT_EQ(out.Bytes(), fixture.b);
        } else {
            // The old per-track byte 4: high coercivity (4 > 2), value 1.
            EXPECT_EQ(set.GetTrack(1)->m_legacyCoercivity, 1);
            EXPECT_EQ(set.GetTrack(1)->m_legacyValue, 1);
            EXPECT_EQ(set.GetCoercivity(), 1);
        }
    }
}

TEST(MagTrack, DamagedTracks) {
    VersionScope v(31);
    // Length 150: read as damaged, its cells skipped, the set cleared.
    {
        // The 150 cells of 16 bytes, 2400 bytes, have to be passed over exactly, or the marker
        // byte added next would not be the one read after the section. The section enables track
        // 1, so finding it disabled afterwards shows that the set was cleared.
        Bytes b = Section(31, 2, 150);
        b.u8(0xEE);  // the next section's first byte
        MagTrackSet set;
        set.GetTrack(2)->SetChars(u"9");
        brelo::Archive in(b.b.data(), b.b.size());
        ASSERT_TRUE(set.Serialize(in));
        EXPECT_EQ(in.ReadU8(), 0xEE);
        EXPECT_EQ(set.GetTrack(2)->GetLength(), 37);
        EXPECT_EQ(set.GetTrack(1)->IsEnabled(), 0);
    }
    // A length that cannot be skipped is refused, and the set keeps its
    // tracks.
    for (int32_t length : {-5, 100000}) {
        Bytes b = Section(31, 3, length, false);
        MagTrackSet set;
        // This text must outlive the failed read: the set is not changed until a section has been
        // accepted.
        set.GetTrack(3)->SetChars(u"KEEP");
        brelo::Archive in(b.b.data(), b.b.size());
        EXPECT_FALSE(set.Serialize(in)) << length;
        EXPECT_FALSE(in.Ok());
        EXPECT_EQ(set.GetTrack(3)->GetText(), u"KEEP");
    }
    // Inconsistent cells are put right while reading.
    {
        Bytes b;
        b.u8(0).u8(0);
        const int lengths[] = {69, 76, 3, 104};
        for (int i = 0; i < 4; ++i) {
            b.i32(0).i32(lengths[i]).i32(1).u8('0');
            if (i == 2) {
                // The field index -7 becomes -1 and the reserved value 5 becomes 0, while the cell
                // itself stays.
                Cell(b, 31, 0, 0, 1, -7, 5, 'x');
                Cell(b, 31, 9, 0, 1, -1, 0, 'y');   // wrong position: reset
                Cell(b, 31, 2, 0, 5, -1, 0, 'z');   // group start not the last head: own head
            } else {
                for (int k = 0; k < lengths[i]; ++k) Cell(b, 31, k, k, 1, -1, 0, 0);
            }
        }
        MagTrackSet set;
        brelo::Archive in(b.b.data(), b.b.size());
        ASSERT_TRUE(set.Serialize(in));
        MagTrack* t = set.GetTrack(2);
        EXPECT_EQ(t->GetCellAt(0)->m_fieldIndex, -1);
        EXPECT_EQ(t->GetCellAt(0)->m_reserved, 0);
        EXPECT_EQ(t->GetCellAt(1)->m_char, 0);
        EXPECT_EQ(t->GetCellAt(1)->m_groupLength, 0);
        EXPECT_TRUE(t->GetCellAt(2)->IsHead());
        // The last group overruns the track; repair recreates the track in use.
        t->SetEnabled(1);
        EXPECT_TRUE(t->IsBroken());
        // The new track has its standard 37 cells and keeps the enabled flag. It is fetched from
        // the set again because the repair recreates it, so t should not be used after this call.
        EXPECT_EQ(set.RepairTracks(), 1);
        EXPECT_EQ(set.GetTrack(2)->GetLength(), 37);
        EXPECT_EQ(set.GetTrack(2)->IsEnabled(), 1);
    }
}

TEST(MagTrack, SwapCells) {
    MagTrack t(1, 76);
    MagCellList other(5);
    for (int i = 0; i < 5; ++i) {
        // Each cell is made the head of its own group, as in a new track.
        other[i].m_position = other[i].m_groupStart = uint16_t(i);
        other[i].m_char = u'a' + i;
    }
    // The exchange goes both ways: the track takes its length from the 5 new cells, and the
    // caller's list receives the 76 old ones.
    t.SwapCells(other);
    EXPECT_EQ(t.GetLength(), 5);
    EXPECT_EQ(other.size(), 76u);
    EXPECT_EQ(t.GetText(), u"abcde");
}

}  // namespace
