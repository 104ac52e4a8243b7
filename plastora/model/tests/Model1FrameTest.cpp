#include <gtest/gtest.h>

#include <vector>

#include "Model1Bytes.h"
#include "model/FrameRecords.h"
#include "platform/Archive.h"

TEST(Model1Frames, WrittenFramesAgainstHandBuiltBytes) {
    std::vector<uint8_t> block(kDocDevBlockSize);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7);
    brelo::Archive out;
    _tagFrameSignature sig;
    _tagFrameVersion ver;
    _tagFramePrinter prn(block.data(), kDocDevBlockSize);
    ASSERT_TRUE(sig.Serialize(out));
    ASSERT_TRUE(ver.Serialize(out));
    ASSERT_TRUE(prn.Serialize(out));
    const std::vector<uint8_t> want =
        LeBytes().ascii("CBD").u8(0).i32(13).u8(0).ascii("VER").u8(0).i32(16).u8(1).u8(0).u16(31)
            .ascii("PRN").u8(0).i32(25684).raw(block).b;
    EXPECT_EQ(out.Bytes(), want);
    EXPECT_EQ(sig.GetTag(), 'C' | ('B' << 8) | ('D' << 16));

    brelo::Archive in(want.data(), want.size());
    _tagFrameSignature rs;
    _tagFrameVersion rv;
    rv.m_build = 0;
    std::vector<uint8_t> back(kDocDevBlockSize);
    _tagFramePrinter rp(back.data(), kDocDevBlockSize);
    ASSERT_TRUE(rs.Serialize(in));
    EXPECT_TRUE(rs.IsValid());
    ASSERT_TRUE(rv.Serialize(in));
    EXPECT_EQ(rv.m_major, 1);
    EXPECT_EQ(rv.m_minor, 0);
    EXPECT_EQ(rv.m_build, 31);
    ASSERT_TRUE(rp.Serialize(in));
    EXPECT_EQ(rp.PayloadSize(), kDocDevBlockSize);
    EXPECT_EQ(back, block);
}

TEST(Model1Frames, SignatureCheckAndPrinterFrameLimits) {
    struct Sig { std::vector<uint8_t> bytes; bool valid; } sigs[] = {
        {LeBytes().ascii("CBD").u8(0).i32(13).u8(0).b, true},
        {LeBytes().ascii("CBD").u8(0).i32(13).u8(1).b, false},
        {LeBytes().ascii("CBX").u8(0).i32(13).u8(0).b, false},
    };
    for (const auto& c : sigs) {
        brelo::Archive in(c.bytes.data(), c.bytes.size());
        _tagFrameSignature s;
        ASSERT_TRUE(s.Serialize(in));
        EXPECT_EQ(s.IsValid(), c.valid);
    }
    // Printer frames whose payload does not fit the reader's block, or whose
    // length is below 12, are refused without touching the block.
    struct Prn { int32_t length; std::size_t payload; bool ok; } prns[] = {
        {12 + 100, 100, true},        // a shorter block of an older design
        {12 + 200, 200, false},       // larger than the 100-byte block
        {11, 0, false},
        {-5, 0, false},
        {12 + 100, 40, false},        // file ends inside the frame
    };
    for (const auto& c : prns) {
        std::vector<uint8_t> bytes = LeBytes().ascii("PRN").u8(0).i32(c.length).zeros(c.payload).b;
        std::vector<uint8_t> blk(100, 0xAA);
        brelo::Archive in(bytes.data(), bytes.size());
        _tagFramePrinter p(blk.data(), 100);
        EXPECT_EQ(p.Serialize(in), c.ok) << c.length;
        if (!c.ok && c.length != 12 + 100) {
            EXPECT_EQ(blk[0], 0xAA) << c.length;
        }
    }
    // A file that ends inside the header.
    const std::vector<uint8_t> cut = LeBytes().ascii("VER").u8(0).u16(16).b;
    brelo::Archive in(cut.data(), cut.size());
    _tagFrameVersion v;
    EXPECT_FALSE(v.Serialize(in));
}
