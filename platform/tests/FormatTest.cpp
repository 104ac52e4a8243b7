/*
 * Pins the results of Format for printf-style patterns, including calls whose arguments don't fit
 * the pattern, and then the text helpers for UTF-8 and fixed buffers.
 */
#include <gtest/gtest.h>

#include "platform/Format.h"
#include "platform/Text.h"

using brelo::Format;

TEST(Format, ConversionsLikePrintf) {
    // The width counts the sign, so -7 in %03d is -07; * takes its width from the arguments, here
    // 4 before the value 7; %x shows -1 as 32 bits.
    struct Case { std::u16string got, want; } cases[] = {
        {Format(u"nPage = %d", 3), u"nPage = 3"},
        {Format(u"0x%08X", 0xBEEFu), u"0x0000BEEF"},
        {Format(u"%-5s|", u"ab"), u"ab   |"},
        {Format(u"%5s|", "ab"), u"   ab|"},
        {Format(u"%03d", -7), u"-07"},
        {Format(u"%.2f", 3.14159), u"3.14"},
        {Format(u"%c%C", u'x', 65), u"xA"},
        {Format(u"%ls and %S", u"wide", u"also"), u"wide and also"},
        {Format(u"100%%"), u"100%"},
        {Format(u"%I64d", 1234567890123LL), u"1234567890123"},
        {Format(u"%x", -1), u"ffffffff"},
        {Format(u"%*d", 4, 7), u"   7"},
        {Format(u"%.3s", u"abcdef"), u"abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << brelo::U16ToUtf8(c.want);
}

TEST(Format, ToleratesMissingAndSurplusArguments) {
    // A missing string gives nothing and a missing number gives 0.
    EXPECT_EQ(Format(u"%s-%d-%s"), u"-0-");
    EXPECT_EQ(Format(u"%d", 1, 2, 3), u"1");
    EXPECT_EQ(Format(u"%n%s", u"x"), u"");        // %n never writes, consumes its argument
    EXPECT_EQ(Format(u"tail %"), u"tail %");
    EXPECT_EQ(Format(u"%q stays"), u"%q stays");
    EXPECT_EQ(Format(u"%d", u"text"), u"0");     // a mismatched argument is converted, never reinterpreted
    EXPECT_EQ(Format(u"%s", 42), u"42");
}

TEST(Text, Utf8RoundTripAndFixedBuffers) {
    std::u16string s = u"Gr\u00FC\u00DFe \uD55C\uAE00 \U0001F600";
    EXPECT_EQ(brelo::Utf8ToU16(brelo::U16ToUtf8(s)), s);
    // A byte that is no valid UTF-8 becomes the replacement character.
    EXPECT_EQ(brelo::Utf8ToU16("\xFF"), u"\uFFFD");
    char16_t buf[4];
    // The size includes the terminator: a buffer of 4 takes three units, and 3 is returned.
    EXPECT_EQ(brelo::U16CopyTo(buf, 4, u"abcdef"), 3u);
    EXPECT_EQ(std::u16string(buf), u"abc");
    // With no zero inside, reading must stop at the given size.
    char16_t unterminated[3] = {u'x', u'y', u'z'};
    EXPECT_EQ(brelo::U16FromFixed(unterminated, 3), u"xyz");
    EXPECT_TRUE(brelo::U16EqualsNoCase(u"SetLog", u"SETLOG"));
    EXPECT_EQ(brelo::U16ToInt(u" -12ab"), -12);
    EXPECT_EQ(brelo::U16ToInt(u"ab"), 0);
}
