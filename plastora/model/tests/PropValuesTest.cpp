/*
 * Exercises the property-value store behind the property pages: the bit layout of the change mask,
 * the defaults a reset restores, the short names for the apply copies, and the conversion between
 * dots and hundredths of a millimetre. A group such as size keeps two copies, common and apply,
 * and a selector tells the conversion which one to work on. The store and the resolution are both
 * global state, so the fixture renews the store before a test and clears the resolution after it.
 * A conversion needs the resolution set first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "model/UnitConverter.h"
#include "model/PropValues.h"

namespace {

class PropValuesTest : public ::testing::Test {
protected:
    // A fresh store lets a test read construction defaults without calling a reset, as the vAlign
    // and symbology checks do.
    void SetUp() override { g_PropValues = PropValueStore{}; }
    void TearDown() override { UnitConverter::SetResolution(0, 0); }
};

// The change mask travels as four 32-bit words: bit n is bit n % 32 of word n / 32.
TEST_F(PropValuesTest, ChangeMaskHasTheWordLayoutOfFourDwords) {
    PropChangeMask = PropMask::Of({2, 31, 32, 69, 70});
    uint32_t words[4];
    // Guards the memcpy below, which would read past the mask or miss part of it if the sizes
    // differed.
    static_assert(sizeof(words) == sizeof(PropChangeMask));
    std::memcpy(words, &PropChangeMask, sizeof(words));
    EXPECT_EQ(words[0], (1u << 2) | (1u << 31));
    EXPECT_EQ(words[1], 1u);
    EXPECT_EQ(words[2], (1u << 5) | (1u << 6));
    EXPECT_EQ(words[3], 0u);
    PropChangeMask = PropMask{};
}

TEST_F(PropValuesTest, ResetGivesTheCompareDefaultsAndKeepsTheAspectFlag) {
    SizePropValues& s = g_PropValues.size.common;
    // Positional: left, top, width, height, rotation, the two scales, keepAspect. A field inserted
    // in the record would shift these values.
    s = {5, 6, 7, 8, 90, 50, 60, 1};
    s.ResetToDefaults();
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.rotation, 0);
    EXPECT_EQ(s.scaleX, 100);
    EXPECT_EQ(s.scaleY, 100);
    EXPECT_EQ(s.keepAspect, 1);

    BasePropValues& b = g_PropValues.base.common;
    b.fillColor = 0x123456;
    b.lineType = 2;
    b.ResetToDefaults();
    EXPECT_EQ(b.fillColor, 0xFFFFFF);
    EXPECT_EQ(b.lineType, 255);
    EXPECT_EQ(b.lineWidth, 1);

    ImgPropValues& i = g_PropValues.image.common;
    i.opacity = 40;
    i.flipX = 1;
    i.ResetToDefaults();
    EXPECT_EQ(i.flipX, 2);
    EXPECT_EQ(i.ratioX, -1);
    EXPECT_EQ(i.Opacity(), 100);
    EXPECT_EQ(g_PropValues.text.common.vAlign, 16);
    EXPECT_EQ(g_PropValues.barcode.common.symbology[0], -1);
}

// The apply-copy names reach the same records the pages fill.
TEST_F(PropValuesTest, ApplyNamesAreTheStoresApplyCopies) {
    EXPECT_EQ(&PropValuesSize, &g_PropValues.size.apply);
    EXPECT_EQ(&PropValuesText, &g_PropValues.text.apply);
    EXPECT_EQ(&PropValuesLaser, &g_PropValues.laser.apply);
    EXPECT_EQ(&PropValuesImage, &g_PropValues.image.apply);
    // Addresses are compared, not values, because two separate records with equal contents would
    // pass a value check.
    EXPECT_EQ(&g_PropValues.size.Of(PropApplyCopy), &PropValuesSize);
    EXPECT_EQ(&g_PropValues.size.Of(PropCommonCopy), &g_PropValues.size.common);
}

// Only the length fields convert, each with its own axis, and only the
// chosen copy; rounding is to the nearest unit.
TEST_F(PropValuesTest, ConvertUnitsTouchesOnlyLengthsOfTheChosenCopy) {
    // Different resolutions per axis expose a swapped axis: 300 dots give 2540 across but 1270
    // down.
    UnitConverter::SetResolution(300, 600);
    SizePropValues& s = g_PropValues.size.common;
    s = {300, 300, 1012, 638, 90, 100, 100, 0};
    ImgPropValues& i = g_PropValues.image.common;
    i.originalWidth = 600;
    i.originalHeight = 600;
    i.offsetX = -30;
    i.offsetY = 3;
    i.ratioX = 10000;
    TxtPropValues& t = g_PropValues.text.common;
    t = {12, 12, 24, 1, 2, 1, 4};
    // A marker in the other copy, which must still read 77 after the conversion.
    g_PropValues.size.apply.left = 77;

    ConvertPropUnits(PropDotsToMm, PropCommonCopy);
    EXPECT_EQ(s.left, 2540);
    EXPECT_EQ(s.top, 1270);       // vertical: 600 dpi
    EXPECT_EQ(s.width, 8568);     // 1012 * 2540 / 300 = 8568.27
    EXPECT_EQ(s.height, 2701);    // 638 * 2540 / 600 = 2700.87
    EXPECT_EQ(s.rotation, 90);
    EXPECT_EQ(s.scaleX, 100);
    EXPECT_EQ(i.originalWidth, 5080);
    EXPECT_EQ(i.originalHeight, 2540);
    EXPECT_EQ(i.offsetX, -254);
    EXPECT_EQ(i.offsetY, 13);     // 12.7 rounds up
    EXPECT_EQ(i.ratioX, 10000);
    EXPECT_EQ(t.spaceLeft, 102);  // 101.6
    EXPECT_EQ(t.spaceTop, 51);    // 50.8
    EXPECT_EQ(t.spaceBottom, 4);  // 4.23
    EXPECT_EQ(t.hAlign, 2);
    EXPECT_EQ(t.textOption, 4);
    EXPECT_EQ(g_PropValues.size.apply.left, 77);

    // Back to dots: a length that came from dots returns to the same dots.
    ConvertPropUnits(PropMmToDots, PropCommonCopy);
    // The rounding error is too small to reach the next dot: 8568 * 300 / 2540 = 1011.97, which
    // rounds to 1012.
    EXPECT_EQ(s.left, 300);
    EXPECT_EQ(s.top, 300);
    EXPECT_EQ(s.width, 1012);
    EXPECT_EQ(s.height, 638);
    EXPECT_EQ(i.offsetX, -30);
    EXPECT_EQ(t.spaceRight, 24);
    EXPECT_EQ(t.spaceBottom, 1);
}

TEST_F(PropValuesTest, ConvertUnitsOfTheApplyCopyOnly) {
    UnitConverter::SetResolution(300, 300);
    SizePropValues& a = g_PropValues.size.apply;
    a.left = 2540;
    a.width = 100;  // one millimetre: 11.81 dots
    g_PropValues.size.common.left = 2540;
    ConvertSizeUnits(PropMmToDots, PropApplyCopy);
    EXPECT_EQ(a.left, 300);
    EXPECT_EQ(a.width, 12);
    EXPECT_EQ(g_PropValues.size.common.left, 2540);
}

}  // namespace
