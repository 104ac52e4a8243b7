// The printer libraries' preview pictures read into images.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/PackedDib.h"
#include "printlib/BreloTypes.h"

namespace {

// A packed picture of w x h built byte by byte: pixel (x, y) of the picture
// as shown has red x, green y and blue 7; `topDown` stores a negative height.
std::vector<std::uint8_t> Packed(int w, int h, int bits, bool topDown) {
    // Rows are rounded up to whole 4-byte units. For 5 pixels of 24 bits: (120 + 31) / 32 = 4
    // units, so 16 bytes, of which 15 hold pixels and 1 is padding.
    const int stride = ((w * bits + 31) / 32) * 4;
    std::vector<std::uint8_t> b(40 + static_cast<std::size_t>(stride * h), 0xEE);  // padding stays 0xEE
    BreloBitmapInfoHeader hdr{};
    hdr.biSize = 40;
    hdr.biWidth = w;
    hdr.biHeight = topDown ? -h : h;
    hdr.biPlanes = 1;
    hdr.biBitCount = static_cast<std::uint16_t>(bits);
    std::memcpy(b.data(), &hdr, 40);
    for (int y = 0; y < h; ++y) {
        // A positive height means the bottom row is stored first: with h = 3, the shown row 0 lies
        // in stored row 2.
        std::uint8_t* row = b.data() + 40 + stride * (topDown ? y : h - 1 - y);
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = row + x * (bits / 8);
            // Bytes are stored blue, green, red. The fourth byte of a 32-bit pixel is 0, yet the
            // test compares with qRgb, whose alpha is 255, so a reader taking that byte as alpha
            // would fail.
            p[0] = 7;
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>(x);
            if (bits == 32) p[3] = 0;
        }
    }
    return b;
}

// The pointer leads into the vector's own storage and is valid only while the vector lives and is
// not resized.
const BreloBitmapInfoHeader* Header(const std::vector<std::uint8_t>& b) {
    return reinterpret_cast<const BreloBitmapInfoHeader*>(b.data());
}

TEST(PackedDib, ReadsBothDepthsInEitherRowOrder) {
    for (int bits : {24, 32}) {
        for (bool topDown : {false, true}) {
            const auto bytes = Packed(5, 3, bits, topDown);  // 5 pixels: 24-bit rows are padded
            const QImage img = PackedDibImage(Header(bytes));
            ASSERT_EQ(img.size(), QSize(5, 3)) << bits << " " << topDown;
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) EXPECT_EQ(img.pixel(x, y), qRgb(x, y, 7)) << bits << " " << x << "," << y;
        }
    }
}

// Each case spoils a single field of an otherwise readable 4 x 2 picture, so a refusal can be put
// down to that field. The height of -20001 shows that the size limit applies to the magnitude, for
// top-down pictures too.
TEST(PackedDib, RefusesWhatItCannotRead) {
    EXPECT_TRUE(PackedDibImage(nullptr).isNull());
    struct Case {
        const char* what;
        void (*spoil)(BreloBitmapInfoHeader&);
    } cases[] = {
        {"8-bit", [](BreloBitmapInfoHeader& h) { h.biBitCount = 8; }},
        {"16-bit", [](BreloBitmapInfoHeader& h) { h.biBitCount = 16; }},
        {"short header", [](BreloBitmapInfoHeader& h) { h.biSize = 12; }},
        {"no width", [](BreloBitmapInfoHeader& h) { h.biWidth = 0; }},
        {"negative width", [](BreloBitmapInfoHeader& h) { h.biWidth = -4; }},
        {"no height", [](BreloBitmapInfoHeader& h) { h.biHeight = 0; }},
        {"too wide", [](BreloBitmapInfoHeader& h) { h.biWidth = 20001; }},
        {"too high", [](BreloBitmapInfoHeader& h) { h.biHeight = -20001; }},
    };
    for (const Case& c : cases) {
        auto bytes = Packed(4, 2, 24, false);
        // The header is copied out, changed and copied back with memcpy, which avoids writing
        // through a cast pointer into the byte buffer.
        BreloBitmapInfoHeader hdr;
        std::memcpy(&hdr, bytes.data(), 40);
        c.spoil(hdr);
        std::memcpy(bytes.data(), &hdr, 40);
        EXPECT_TRUE(PackedDibImage(Header(bytes)).isNull()) << c.what;
    }
}

}  // namespace
