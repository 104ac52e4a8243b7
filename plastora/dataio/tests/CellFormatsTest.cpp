/*
 * Checks how a format code and a cell's text become the text shown for a date or time. The first
 * test prints each layout against its sample, the second sends raw cell text through the whole
 * conversion, and the third looks at the parsing alone. A code joins the language, a digit for
 * date (1) or time (2) and the place in that list counted from 1, so 30108 is the eighth English
 * date layout.
 */
#include <gtest/gtest.h>

#include "dataio/CellFormats.h"

using namespace cellfmt;

// Every layout prints its own sample for 14 March 2012 13:30:55 (the time
// lists from their fifth entry on show values other than that moment).
TEST(CellFormats, LayoutsPrintTheirSamples) {
    DateParts p;
    p.year = 2012, p.month = 3, p.day = 14, p.hour = 13, p.minute = 30, p.second = 55;
    ASSERT_EQ(LocaleNames().size(), kLocaleCount);
    for (int loc = 0; loc < kLocaleCount; ++loc) {
        for (bool time : {false, true}) {
            const QStringList samples = Samples(loc, time);
            ASSERT_FALSE(samples.isEmpty());
            // The explicit int is needed because in Qt 6 size() is wider than int and std::min
            // could not deduce one type.
            const int n = time ? std::min<int>(4, samples.size()) : samples.size();
            for (int i = 0; i < n; ++i) {
                // Places in a code start at 1 and the sample list at 0, hence i + 1 here and
                // samples[i] below.
                const int code = MakeCode(loc, time, i + 1);
                ASSERT_FALSE(Layout(code).isEmpty()) << code;
                EXPECT_EQ(PrintLayout(Layout(code), p), samples[i]) << code;
            }
            // One place past the last sample must give no layout, so samples and layouts have to
            // grow together.
            EXPECT_TRUE(Layout(MakeCode(loc, time, samples.size() + 1)).isEmpty());
        }
    }
    EXPECT_EQ(MakeCode(kEnglish, false, 8), 30108);
    EXPECT_EQ(Samples(kEnglish, false)[7], QStringLiteral("March 14, 2012"));
}

// A plain number is a day count from 30 December 1899: 40982 is 14 March 2012, and the fraction
// .5625 is 13.5 hours, or 1:30 PM. In the last case 1.563 days print as 37:30:55, because that
// layout adds the whole day's 24 hours to 13.
TEST(CellFormats, ConvertCellTextCases) {
    struct Case {
        int code;
        const char* in;
        bool changed;
        const char* out;
    } cases[] = {
        {0, "as read", true, "as read"},
        {30113, "40982", true, "3-14-2012"},
        {30109, "40982.5625", true, "3-14-12 1:30 PM"},
        {10101, "20120314", true, "2012年3月14日"},
        {10101, "120314", true, "2012年3月14日"},
        {40113, "2012/3/14", true, "14-3-2012"},
        {30201, "13:30", false, nullptr},  // one separator only
        {30202, "13:30:55", true, "1:30 PM"},
        {30202, "0:05:00", true, "0:05 AM"},
        {30202, "24:00:00", true, "12:00"},
        {30201, "13:05:00", true, "13:05"},
        {80101, "2012-3-14", true, "14-3-2012"},
        {30113, "20120314", true, "3-14-2012"},  // eight digits read as a date, not a day count
        {30113, "2012-13-01", false, nullptr},
        {30201, "13:60:00", false, nullptr},
        {30113, "not a date", false, nullptr},
        {30113, "99999999.5", false, nullptr},  // beyond the automation dates: as read
        {70102, "2012-3-14", true, "2012년 3월 14일 수요일"},
        {70201, "13:30:55", true, "오후 1:30:55"},
        {30206, "1.5631365741", true, "37:30:55"},
    };
    for (const auto& c : cases) {
        QString out = QStringLiteral("unchanged");
        EXPECT_EQ(ConvertCellText(c.code, QString::fromUtf8(c.in), out), c.changed) << c.code << " " << c.in;
        // After a false result only the return value matters, so out is not compared.
        if (c.changed) {
            EXPECT_EQ(out, QString::fromUtf8(c.out)) << c.code << " " << c.in;
        }
    }
}

// Bare digits are split by length: six are year, month, day under a date code (120314 gives 2012)
// but hour, minute, second under a time code. Eight digits under a time code are accepted as
// midnight, seven are refused, and a fourth group after the day is ignored.
TEST(CellFormats, ParseDateTimeCases) {
    struct Case {
        int code;
        const char* text;
        bool ok;
        int a, b, c;  // year, month, day or hour, minute, second
    } cases[] = {
        {30101, "120314", true, 2012, 3, 14},
        {30201, "133055", true, 13, 30, 55},
        {30201, "20120314", true, 0, 0, 0},
        {30101, "2012/3/14", true, 2012, 3, 14},
        {30101, "12.3.14", true, 2012, 3, 14},
        {30101, "1234567", false, 0, 0, 0},
        {30101, "2012/3", false, 0, 0, 0},
        {30101, "2012//14", false, 0, 0, 0},
        {30101, "2012/3/32", false, 0, 0, 0},
        {30201, "25:00:00", false, 0, 0, 0},
        {30101, "12345678901234567890/1/1", false, 0, 0, 0},
        {30101, "2012/3/14/99", true, 2012, 3, 14},
    };
    for (const auto& c : cases) {
        DateParts p;
        EXPECT_EQ(ParseDateTime(c.code, QString::fromUtf8(c.text), p), c.ok) << c.text;
        if (!c.ok) continue;
        // The hundreds digit tells what a, b and c mean: 30101 / 100 % 10 is 1, a date, while
        // 30201 gives 2, a time.
        if (c.code / 100 % 10 == 1) {
            EXPECT_EQ(p.year, c.a) << c.text;
            EXPECT_EQ(p.month, c.b) << c.text;
            EXPECT_EQ(p.day, c.c) << c.text;
        } else {
            EXPECT_EQ(p.hour, c.a) << c.text;
            EXPECT_EQ(p.minute, c.b) << c.text;
            EXPECT_EQ(p.second, c.c) << c.text;
        }
    }
}
