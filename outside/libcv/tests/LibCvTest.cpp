// The image library stand-in, loaded as the program loads it.
#include <platform/DynLib.h>
#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

#pragma pack(push, 1)
struct Desc {
    int32_t zero, width, height, stride;
    int16_t zero2, bpp;
    uint32_t rows32;
};
#pragma pack(pop)
struct Rect {
    int32_t left, top, right, bottom;
};
using InitFn = int (*)(void**, const char*);
using AutoFn = int (*)(void*, const Desc*, unsigned char*, int, Rect*);
using UninitFn = void (*)(void*);

struct LibCv : ::testing::Test {
    brelo::DynLib lib;
    InitFn init = nullptr;
    AutoFn automation = nullptr;
    UninitFn uninit = nullptr;
    void SetUp() override {
        ASSERT_TRUE(lib.Open(brelo::testing::BinDir() + "/libcv.so")) << lib.LastError();
        init = lib.Function<InitFn>("CVInit");
        automation = lib.Function<AutoFn>("CVAutomation");
        uninit = lib.Function<UninitFn>("CVUninit");
        ASSERT_TRUE(init && automation && uninit);
        unsetenv("BRELO_LIBCV_FACE");
    }
};

// 100 x 80 grey picture (value 90..110) with a skin-toned block at
// x 30..59, y 20..59.
std::vector<unsigned char> Picture(int& stride) {
    const int w = 100, h = 80;
    stride = (w * 24 + 31) / 32 * 4;
    std::vector<unsigned char> px(size_t(stride) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &px[size_t(y) * stride + 3 * x];
            const bool face = x >= 30 && x < 60 && y >= 20 && y < 60;
            p[0] = face ? 120 : uint8_t(90 + (x % 21));  // blue
            p[1] = face ? 150 : uint8_t(90 + (x % 21));  // green
            p[2] = face ? 220 : uint8_t(90 + (x % 21));  // red
        }
    return px;
}

TEST_F(LibCv, FindsTheSkinBlockAndAppliesLevels) {
    void* h = nullptr;
    ASSERT_EQ(init(&h, "/opt/prog/"), 0);
    int stride = 0;
    std::vector<unsigned char> px = Picture(stride);
    const Desc d{0, 100, 80, stride, 0, 24, 0};
    Rect face{};
    ASSERT_EQ(automation(h, &d, px.data(), 1, &face), 0);
    EXPECT_EQ(face.left, 30);
    EXPECT_EQ(face.top, 20);
    EXPECT_EQ(face.right, 60);
    EXPECT_EQ(face.bottom, 60);
    // Levels: the darkest blue (90) becomes 0, the brightest (120) 255.
    ASSERT_EQ(automation(h, &d, px.data(), 2, nullptr), 0);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[size_t(20) * stride + 3 * 30], 255);
    uninit(h);
}

TEST_F(LibCv, NoFaceFixedFaceAndBadInput) {
    void* h = nullptr;
    ASSERT_EQ(init(&h, ""), 0);
    const int stride = 12;
    std::vector<unsigned char> grey(size_t(stride) * 4, 128);
    const Desc d{0, 4, 4, stride, 0, 24, 0};
    Rect face{1, 1, 1, 1};
    ASSERT_EQ(automation(h, &d, grey.data(), 1, &face), 0);
    EXPECT_EQ(face.right - face.left, 0);
    setenv("BRELO_LIBCV_FACE", "5,6,7,8", 1);
    ASSERT_EQ(automation(h, &d, grey.data(), 1, &face), 0);
    EXPECT_EQ(face.left, 5);
    EXPECT_EQ(face.bottom, 8);
    unsetenv("BRELO_LIBCV_FACE");
    const Desc bad{0, 0, 4, stride, 0, 24, 0};
    EXPECT_NE(automation(h, &bad, grey.data(), 1, &face), 0);
    const Desc eight{0, 4, 4, stride, 0, 8, 0};
    EXPECT_NE(automation(h, &eight, grey.data(), 1, &face), 0);
    EXPECT_NE(automation(nullptr, &d, grey.data(), 1, &face), 0);
    uninit(h);
}

}  // namespace
