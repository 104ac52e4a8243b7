/*
 * Checks quarter turns on a rectangle's frame, on packed arrangement flags and on an image's scale
 * and fit mode. The frame test reads the result twice, from the out parameter and from the element
 * itself, since the call must update both. The image test is one sequence on a single object, so
 * each step starts from the scale, offset and fit that the step before left behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Model1Bytes.h"
#include "testing/TempDir.h"

#include "model/CGImg.h"
#include "model/CWObj.h"
#include "model/ElementRotation.h"

namespace {

std::unique_ptr<CWObj> MakeRect(RectRecord r) {
    return std::unique_ptr<CWObj>(
        CreateElement(0, 1, 0, ET_RECT, r, PenRecord{}, FillRecord{}, TextPropsRecord{}, LaserRecord{}));
}

}  // namespace

TEST(Model1Rotation, QuarterTurnsAboutTheCentre) {
    // With 201 x 50 the halves are integers, 100 and 25, so a quarter turn gives left 0 + 100 - 25
    // = 75 and top 25 - 100 = -75. The sides swap exactly, to 50 x 201, with no dot lost to the
    // odd width.
    struct Case { RectRecord frame; int angle; RectRecord want; } cases[] = {
        {{100, 100, 300, 150}, 90, {175, 25, 225, 225}},   // centre (200, 125) kept
        {{100, 100, 300, 150}, 180, {100, 100, 300, 150}},
        {{100, 100, 300, 150}, 270, {175, 25, 225, 225}},
        {{100, 100, 300, 150}, -90, {175, 25, 225, 225}},
        {{0, 0, 201, 50}, 90, {75, 25 - 100, 125, 201 - 75}},  // x' = x + 100 - 25
        {{10, 10, 20, 20}, 0, {10, 10, 20, 20}},
    };
    for (const auto& c : cases) {
        auto e = MakeRect(c.frame);
        RectRecord out;
        RotateElementFrame(&out, e.get(), c.angle, 1);
        EXPECT_EQ(out, c.want) << c.angle;
        EXPECT_EQ(e->GetGraphic()->GetRect(), c.want) << c.angle;
    }
}

TEST(Model1Rotation, ArrangementThroughRotations) {
    // The low digit places horizontally and the high digit vertically. 0x21 is centred at the
    // bottom; at 90 degrees the bottom becomes the left, which gives 0x10.
    struct Case { unsigned flags; int angle; unsigned want; } cases[] = {
        {0x21, 90, 0x10}, {0x21, 270, 0x12}, {0x21, 0, 0x21}, {0x21, 180, 0x01},
        {0x00, 90, 0x02}, {0x02, 90, 0x22}, {0x33, 90, 0x34}, {0x44, 180, 0x34},
        {0x12, 360, 0x12},
    };
    for (const auto& c : cases) EXPECT_EQ(RotateArrangeFlags(c.flags, c.angle), c.want) << std::hex << c.flags << " " << std::dec << c.angle;
    CGImg img;
    EXPECT_EQ(RotatedImageArrange(&img, 0x21, 90, 0), 0x10);
    EXPECT_EQ(img.m_arrange & 0xFF, 0x10);
}

TEST(Model1Rotation, RescalingAndFitModes) {
    brelo::testing::ScopedBreloRoot root;
    brelo::testing::TempDir dir;
    const std::string file = dir.Write("pic.bmp", Bmp24(40, 20, 200, 100, 50));
    CGImg img;
    img.SetRect(0, 0, 200, 100, 0);
    ASSERT_EQ(img.LoadImageFile(file), 1);
    img.SetArrangeFlags(0x34, 0);  // placed by its offsets
    img.SetZoom(3, 10000, 10000, 1);
    img.OffsetImage(0, 0);
    ASSERT_EQ(img.GetImageOffset(), QPoint(0, 0));
    // Doubling the scale moves the image point under the frame's centre (100, 50) to (200, 100),
    // so the offset must become 100 - 200 = -100 and 50 - 100 = -50.
    ScaleImageAboutCenter(&img, 20000, 20000, 1);
    EXPECT_EQ(img.GetImageOffset(), QPoint(-100, -50));  // the frame's centre stays on the same point
    EXPECT_EQ(img.m_scaleX, 20000u);
    EXPECT_EQ(img.m_zoomMethod, 3);

    SwapImageFitForRotation(&img, 3, 90, 1);
    EXPECT_EQ(img.m_zoomMethod, 3);  // an explicit scale is kept
    img.SetZoom(0, 0, 0, 1);
    SwapImageFitForRotation(&img, 0, 90, 1);
    EXPECT_EQ(img.m_zoomMethod, 1);
    SwapImageFitForRotation(&img, 1, 180, 1);
    EXPECT_EQ(img.m_zoomMethod, 1);  // half turns keep the fit
    // A quarter turn either way swaps fits 0 and 1, so 270 undoes what 90 did above.
    SwapImageFitForRotation(&img, 1, 270, 1);
    EXPECT_EQ(img.m_zoomMethod, 0);
}
