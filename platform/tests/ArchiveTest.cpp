/*
 * Pins the byte layout of Archive against bytes written out by hand, in both directions: values
 * are written and compared with the bytes, then the same bytes are read back. Reading from the
 * literal bytes rather than from the writer's output keeps a matching error in writer and reader
 * from passing. The later tests feed damaged bytes and check that the archive leaves its Ok state,
 * which then holds for the reads that follow.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Archive.h"

using brelo::Archive;
using brelo::ArchiveClass;
using Bytes = std::vector<uint8_t>;

namespace {

// Takes ints so that values above 127 and character constants can stand in one braced list without
// a narrowing error.
Bytes Hex(std::initializer_list<int> v) {
    Bytes b;
    for (int x : v) b.push_back(static_cast<uint8_t>(x));
    return b;
}

// The first operand is a copy, so it can be extended and returned while the caller's marker stays
// as it was.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Repeat(const Bytes& unit, std::size_t n) {
    Bytes out;
    for (std::size_t i = 0; i < n; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

}  // namespace

// Fields follow each other without padding: 1 + 2 + 4 + 8 + 4 + 8 = 27 bytes. -2 is FE FF FF FF,
// 1.0f is 0x3F800000 and so 00 00 80 3F, and -2.0 has just its top byte set, C0.
TEST(Archive, RawFieldsAreLittleEndian) {
    Archive ar;
    ar.WriteU8(0xAB);
    ar.WriteU16(0x1234);
    ar.WriteI32(-2);
    ar.WriteU64(0x0102030405060708ull);
    ar.WriteF32(1.0f);
    ar.WriteF64(-2.0);
    const Bytes want = Hex({0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 8, 7, 6, 5, 4, 3, 2, 1, 0x00, 0x00, 0x80, 0x3F,
                            0, 0, 0, 0, 0, 0, 0, 0xC0});
    EXPECT_EQ(ar.Bytes(), want);

    Archive in(want.data(), want.size());
    EXPECT_EQ(in.ReadU8(), 0xAB);
    EXPECT_EQ(in.ReadU16(), 0x1234);
    EXPECT_EQ(in.ReadI32(), -2);
    EXPECT_EQ(in.ReadU64(), 0x0102030405060708ull);
    EXPECT_EQ(in.ReadF32(), 1.0f);
    EXPECT_EQ(in.ReadF64(), -2.0);
    EXPECT_TRUE(in.Ok());
    // Zero left over shows that the reader took as many bytes as the writer gave.
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(Archive, CountsUseTheirEscapes) {
    // A count takes two bytes up to 0xFFFE. 0xFFFF is the escape to a 32-bit count, so the count
    // 0xFFFF must itself be escaped; 32 bits of ones in turn lead to a 64-bit count, as
    // 0x100000000 shows with 2 + 4 + 8 bytes.
    struct Case { uint64_t count; Bytes bytes; } cases[] = {
        {0, Hex({0, 0})},
        {0xFFFE, Hex({0xFE, 0xFF})},
        {0xFFFF, Hex({0xFF, 0xFF, 0xFF, 0xFF, 0, 0})},
        {0x12345678, Hex({0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12})},
        {0x100000000ull, Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        Archive out;
        out.WriteCount(c.count);
        EXPECT_EQ(out.Bytes(), c.bytes) << c.count;
        Archive in(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(in.ReadCount(), c.count);
        EXPECT_TRUE(in.Ok());
    }
}

TEST(Archive, StringsCarryTheUnicodeMarkerAndLengthEscapes) {
    const Bytes marker = Hex({0xFF, 0xFE, 0xFF});
    // The length counts 16-bit units: one byte up to 254, then FF and 16 bits, then FF FF FF and
    // 32 bits. 0xFFFE already needs the 32-bit form, because FF followed by the 16-bit value
    // 0xFFFE is the byte sequence FF FE FF, the marker itself.
    struct Case { std::u16string text; Bytes bytes; } cases[] = {
        {u"", Cat(marker, Hex({0}))},
        {u"AB", Cat(marker, Hex({2, 'A', 0, 'B', 0}))},
        {std::u16string(254, u'x'), Cat(Cat(marker, Hex({0xFE})), Repeat(Hex({'x', 0}), 254))},
        {std::u16string(255, u'x'), Cat(Cat(marker, Hex({0xFF, 0xFF, 0x00})), Repeat(Hex({'x', 0}), 255))},
        {std::u16string(0xFFFE, u'y'),
         Cat(Cat(marker, Hex({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0})), Repeat(Hex({'y', 0}), 0xFFFE))},
    };
    for (const auto& c : cases) {
        Archive out;
        out.WriteString(c.text);
        EXPECT_EQ(out.Bytes(), c.bytes) << c.text.size();
        Archive in(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(in.ReadString(), c.text);
        EXPECT_TRUE(in.Ok());
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST(Archive, ByteStringsAreWidenedAsWindows1252) {
    const Bytes b = Hex({4, 'a', 0x80, 0xE9, 0x81});
    Archive in(b.data(), b.size());
    // Without the marker the first byte is the length and each character is one byte. 0x80 becomes
    // the euro sign, while 0x81, which windows-1252 leaves undefined, becomes U+0081.
    EXPECT_EQ(in.ReadString(), std::u16string(u"a\u20AC\u00E9\u0081"));
    Archive out;
    out.WriteByteString("abc");
    EXPECT_EQ(out.Bytes(), Hex({3, 'a', 'b', 'c'}));
    EXPECT_EQ(brelo::U16ToCp1252(u'\u20AC'), 0x80);
    // -1 lies outside the byte range, so it can't be mistaken for a converted character.
    EXPECT_EQ(brelo::U16ToCp1252(u'\u4E00'), -1);
}

TEST(Archive, DamagedInputFailsWithoutReadingPastTheEnd) {
    // The huge length is 0x7FFFFFFF units with no text behind it; the cut one ends after FF FE,
    // inside the 16-bit part of the escape.
    struct Case { const char* what; Bytes bytes; } cases[] = {
        {"short u32", Hex({1, 2, 3})},
        {"string longer than data", Hex({0xFF, 0xFE, 0xFF, 5, 'a', 0})},
        {"huge string length", Hex({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"cut inside a length escape", Hex({0xFF, 0xFE})},
    };
    for (const auto& c : cases) {
        Archive in(c.bytes.data(), c.bytes.size());
        // The size picks the read: the three-byte case goes to ReadU32, the others (6, 10 and 2
        // bytes) to ReadString. A string case of three bytes added here would take the wrong
        // branch.
        if (c.bytes.size() == 3) {
            EXPECT_EQ(in.ReadU32(), 0u);
        } else {
            EXPECT_TRUE(in.ReadString().empty());
        }
        EXPECT_FALSE(in.Ok()) << c.what;
        // Sticky: later reads give zeros.
        EXPECT_EQ(in.ReadU8(), 0) << c.what;
    }
    const Bytes ten = Hex({2, 'a', 'b'});
    Archive limited(ten.data(), ten.size());
    // Both characters are present, but the length 2 is over the caller's limit of 1, which counts
    // as a failure and not as a cut string.
    EXPECT_TRUE(limited.ReadString(1).empty());
    EXPECT_FALSE(limited.Ok());

    // Filled with 9 so that the 0 below can only come from the failed read; a partial copy would
    // have left 1 there.
    uint8_t buf[4] = {9, 9, 9, 9};
    const Bytes two = Hex({1, 2});
    Archive shortRead(two.data(), two.size());
    EXPECT_FALSE(shortRead.ReadBytes(buf, 4));
    EXPECT_EQ(buf[0], 0);
}

// Classes and objects draw their indexes from one sequence starting at 1, so two classes and three
// objects use 1 to 5. A class tag has the top bit set: 0x8001 is class 1. WriteObjectTag returns
// true when the caller has to write the object's body next, and false when a reference was enough.
TEST(Archive, ObjectAndClassTags) {
    const ArchiveClass elem{"CWObj", 0};
    const ArchiveClass fld{"CGFld", 0};
    int a = 0, b = 0, c = 0;
    Archive out;
    ASSERT_TRUE(out.WriteObjectTag(&a, elem));
    out.WriteU8(0xA1);
    ASSERT_TRUE(out.WriteObjectTag(&b, elem));
    out.WriteU8(0xB1);
    ASSERT_TRUE(out.WriteObjectTag(&c, fld));
    out.WriteU8(0xC1);
    // The address of a was seen before, so just its index 2 goes out and no body may follow.
    EXPECT_FALSE(out.WriteObjectTag(&a, elem));
    out.WriteNullObject();
    const Bytes want = Hex({0xFF, 0xFF, 0, 0, 5, 0, 'C', 'W', 'O', 'b', 'j', 0xA1,  // new class 1, object 2
                           0x01, 0x80, 0xB1,                                       // class 1, object 3
                           0xFF, 0xFF, 0, 0, 5, 0, 'C', 'G', 'F', 'l', 'd', 0xC1,  // new class 4, object 5
                           0x02, 0x00,                                             // object 2 again
                           0x00, 0x00});
    EXPECT_EQ(out.Bytes(), want);

    const ArchiveClass* known[] = {&elem, &fld};
    Archive in(want.data(), want.size());
    int x = 0, y = 0, z = 0;
    auto t = in.ReadObjectTag(known, 2);
    ASSERT_EQ(t.kind, Archive::TagKind::NewObject);
    EXPECT_EQ(t.cls, &elem);
    // The reader's caller owns the object and hands in its address; this is what lets the later
    // index 2 give back &x.
    in.MapLoadedObject(&x);
    EXPECT_EQ(in.ReadU8(), 0xA1);
    t = in.ReadObjectTag(known, 2);
    ASSERT_EQ(t.kind, Archive::TagKind::NewObject);
    EXPECT_EQ(t.cls, &elem);
    in.MapLoadedObject(&y);
    EXPECT_EQ(in.ReadU8(), 0xB1);
    t = in.ReadObjectTag(known, 2);
    ASSERT_EQ(t.kind, Archive::TagKind::NewObject);
    EXPECT_EQ(t.cls, &fld);
    in.MapLoadedObject(&z);
    EXPECT_EQ(in.ReadU8(), 0xC1);
    t = in.ReadObjectTag(known, 2);
    ASSERT_EQ(t.kind, Archive::TagKind::Reference);
    EXPECT_EQ(t.object, &x);
    t = in.ReadObjectTag(known, 2);
    EXPECT_EQ(t.kind, Archive::TagKind::Null);
    EXPECT_TRUE(in.Ok());
}

TEST(Archive, BadObjectTagsAreRefused) {
    const ArchiveClass elem{"CWObj", 0};
    const ArchiveClass* known[] = {&elem};
    // Schema 1 meets a known schema of 0, the long name claims 0x7FFF characters with one present,
    // and the index cases point into an archive that has defined nothing yet.
    struct Case { const char* what; Bytes bytes; } cases[] = {
        {"unknown class", Hex({0xFF, 0xFF, 0, 0, 5, 0, 'C', 'X', 'O', 'b', 'j'})},
        {"wrong schema", Hex({0xFF, 0xFF, 1, 0, 5, 0, 'C', 'W', 'O', 'b', 'j'})},
        {"class name cut", Hex({0xFF, 0xFF, 0, 0, 5, 0, 'C', 'W'})},
        {"class name too long", Hex({0xFF, 0xFF, 0, 0, 0xFF, 0x7F, 'C'})},
        {"class index never defined", Hex({0x01, 0x80})},
        {"object index never defined", Hex({0x05, 0x00})},
        {"big tag cut", Hex({0xFF, 0x7F, 1})},
    };
    for (const auto& c : cases) {
        // A new archive for each case, since a failure sticks.
        Archive in(c.bytes.data(), c.bytes.size());
        const auto t = in.ReadObjectTag(known, 1);
        EXPECT_EQ(t.kind, Archive::TagKind::Failed) << c.what;
        EXPECT_FALSE(in.Ok()) << c.what;
    }
}
