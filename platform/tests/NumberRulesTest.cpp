// The shared number rules: the leading integer of a text and the
// multiply-divide.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/MulDiv.h"
#include "platform/Text.h"

namespace {

TEST(LeadingInt, ReadsLikeTheCConversions) {
    struct Case {
        std::u16string text;
        int value;
        bool digits;
    } cases[] = {
        {u"12", 12, true},
        {u" 12abc", 12, true},
        {u"\t\r\n\v\f 7", 7, true},       // every C white space is skipped
        {u"-3", -3, true},
        {u"+3x", 3, true},
        {u"007", 7, true},
        {u"", 0, false},
        {u"abc", 0, false},
        {u"   ", 0, false},
        {u"-", 0, false},
        {u"- 5", 0, false},               // no blank between sign and digits
        {u"+-5", 0, false},
        {u"1.5", 1, true},
        {u"1 2", 1, true},
        {u"\u00A012", 0, false},          // a no-break space is no C white space
        {u"\uFF11\uFF12", 0, false},      // full-width digits are no digits
        {u"2147483647", INT_MAX, true},
        {u"2147483648", INT_MAX, true},   // held within the int range
        {u"99999999999999999999999", INT_MAX, true},
        {u"-2147483648", INT_MIN, true},
        {u"-2147483649", INT_MIN, true},
        {u"-99999999999999999999999", INT_MIN, true},
    };
    for (const Case& c : cases) {
        bool digits = !c.digits;
        EXPECT_EQ(brelo::U16LeadingInt(c.text, &digits), c.value) << brelo::U16ToUtf8(c.text);
        EXPECT_EQ(digits, c.digits) << brelo::U16ToUtf8(c.text);
    }
    EXPECT_EQ(brelo::U16LeadingInt(u"42"), 42);  // the flag is optional
}

TEST(MulDiv, RoundsHalvesAwayFromZeroAndReportsWhatCannotBe) {
    struct Case {
        int a, b, c, result;
    } cases[] = {
        {12, 300, 96, 38},    // 37.5 rounds up
        {5, 1, 2, 3},         {-5, 1, 2, -3},     {5, -1, 2, -3},   {-5, -1, 2, 3},
        {5, 1, -2, -3},       {-5, 1, -2, 3},     {7, 1, 3, 2},     {8, 1, 3, 3},
        {-7, 1, 3, -2},       {-8, 1, 3, -3},     {1, 3, 8, 0},     {3, 13, 8, 5},
        {25, 50, 100, 13},    {-37, 100, 50, -74}, {0, 5, 7, 0},
        {7, 3, 0, -1},        // division by zero
        {1 << 30, 8, 1, -1},  // the result does not fit
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // the product may exceed 32 bits
        {INT_MIN, 1, 1, INT_MIN},
        {INT_MIN, -1, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(brelo::MulDiv(c.a, c.b, c.c), c.result) << c.a << " * " << c.b << " / " << c.c;
    static_assert(brelo::MulDiv(10, 6, 4) == 15);
}

}  // namespace
