// Sequence formulas: the check, the first value and the formatter.
#include <gtest/gtest.h>

#include "database/CBreloDB.h"

// A run is accepted when its step leads from start towards a different end: 10,1,-1 passes, while
// 1,10,-1 and 5,5,1 are refused, as is a step of 0. Fractions are cut, so 1.5 starts at 1.
TEST(SequenceTest, ParseTable) {
    struct Case {
        const char* text;
        bool ok;
        int start, end, step;
        const char* format;
    } cases[] = {
        {"=SEQ(\"%d\",1,10,1)", true, 1, 10, 1, "%d"},
        {"=SEQ(\"%d\",10,1,-1)", true, 10, 1, -1, "%d"},
        {"  =SEQ(\"No. %04d\", 1, 500, 1)  ", true, 1, 500, 1, "No. %04d"},
        {"=SEQ(\"%5d\",1,10,2)", true, 1, 10, 2, "%5d"},
        {"=SEQ(\"%06d-A\",1,10,1)", true, 1, 10, 1, "%06d-A"},
        {"=SEQ(\"%-4d|\",1,10,1)", true, 1, 10, 1, "%-4d|"},
        {"=SEQ(\"%d\",1,10,1,7)", true, 1, 10, 1, "%d"},       // fifth item ignored
        {"=SEQ(\"%d\",-1,-10,-1)", true, -1, -10, -1, "%d"},
        {"=SEQ(\"%d\",1.5,10,1)", true, 1, 10, 1, "%d"},
        {"=SEQ(\"%d\",1,10,-1)", false, 0, 0, 0, "%d"},
        {"=SEQ(\"%d\",5,5,1)", false, 0, 0, 0, "%d"},
        {"=SEQ(\"%d\",1,10,0)", false, 0, 0, 0, "%d"},
        {"=SEQ(\"%d\",1,10)", false, 0, 0, 0, "%d"},
        {"=SEQ(\"%d\",-1x,-10,-1)", false, 0, 0, 0, "%d"},
        {"=SEQ( \"%d\",1,10,1)", false, 0, 0, 0, ""},          // blank before the quote
        {"=seq(\"%d\",1,10,1)", false, 0, 0, 0, ""},           // case
        {"=SEQ()", false, 0, 0, 0, ""},
        {"=SEQ(\"%d,1,10,1)", false, 0, 0, 0, ""},             // one quote
        {"=SEQ(\"%.3d\",1,10,1)", false, 0, 0, 0, ""},
        {"=SEQ(\"%08ld\",1,10,1)", false, 0, 0, 0, ""},
        {"=SEQ(\"%s\",1,10,1)", false, 0, 0, 0, ""},
        {"=SEQ(\"%ld\",1,10,1)", false, 0, 0, 0, ""},          // only plain %d conversions
        {"=SEQ(\"%x\",1,10,1)", false, 0, 0, 0, ""},
        {"=SEQ(\"%d%%\",1,10,1)", false, 0, 0, 0, ""},
        {"=SEQ(\"%d %d\",1,10,1)", false, 0, 0, 0, ""},
        {"=SEQ(\"abc%\",1,10,1)", false, 0, 0, 0, ""},         // '%' at the very end
        {"=SEQ(\"%n\",1,10,1)", false, 0, 0, 0, ""},
        {"=SEQ(\"plain\",1,10,1)", false, 0, 0, 0, ""},
        {"=SEQ(\"%d\")", false, 0, 0, 0, "%d"},             // no numbers: the format is still kept
        {"=SEQ(\"No. %04d\" 1 10 1)", false, 0, 0, 0, "No. %04d"},
    };
    for (const auto& c : cases) {
        CBreloDB& db = g_BreloDB;
        // Marks the numbers with a value that no row expects. If a refused formula left them
        // alone, the sum checked below would be 297 instead of 0.
        db.m_seq_start = db.m_seq_end = db.m_seq_step = 99;
        EXPECT_EQ(db.ParseSEQ(QString::fromUtf8(c.text)), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(db.m_seq_start, c.start) << c.text;
            EXPECT_EQ(db.m_seq_end, c.end) << c.text;
            EXPECT_EQ(db.m_seq_step, c.step) << c.text;
        } else {
            EXPECT_EQ(db.m_seq_start + db.m_seq_end + db.m_seq_step, 0) << c.text;
        }
        // A refused row with an empty format leaves the stored format unchecked. Where a refused
        // row names one, as "%d" for 5,5,1, the format must have been kept although the formula
        // failed.
        if (c.ok || *c.format) {
            EXPECT_EQ(db.m_seq_format.toStdString(), c.format) << c.text;
        }
    }
}

// ComputeSEQ accepts more than ParseSEQ does: a blank before the quote and equal start and end
// still give a first value here, although the table above has both refused. Only the first value
// counts, so 42 down to 1 gives 42, padded to five places.
TEST(SequenceTest, ComputeAndFormat) {
    struct Case {
        const char* formula;
        const char* value;
    } cases[] = {
        {"=SEQ(\"No. %04d\",7,100,1)", "No. 0007"},
        {"=SEQ(\"%5d\",42,1,-1)", "   42"},
        {"=SEQ(\"%-4d|\",3,9,1)", "3   |"},
        {"=SEQ(\"1,000 #%d\",5,9,1)", "1,000 #5"},  // a comma inside the format is kept
        {"=SEQ(\"%s\",1,10,1)", ""},                // refused formats give nothing
        {"=SEQ(\"%n%n%n\",1,10,1)", ""},
        {"=SEQ(\"abc%\",1,10,1)", ""},
        {"=SEQ( \"No. %04d\", 7, 100, 1)", "No. 0007"},  // blanks around the items, as stored by an import
        {"=SEQ(\"%d\",5,5,1)", "5"},                     // not a valid run, but its first value is shown
    };
    for (const auto& c : cases) EXPECT_EQ(g_BreloDB.ComputeSEQ(QString::fromUtf8(c.formula)).toStdString(), c.value) << c.formula;
    // Room for five characters and the terminator.
    char16_t buf[6];
    // N12345 would need seven units, so the last digit is dropped. The result is 1 all the same: a
    // cut text does not count as a failure.
    EXPECT_EQ(FormatText(buf, 6, QStringLiteral("N%04d"), 12345), 1);
    EXPECT_EQ(QString::fromUtf16(buf), QStringLiteral("N1234"));  // cut to the buffer
    EXPECT_EQ(FormatSeqValue(QStringLiteral("%d"), -5), QStringLiteral("-5"));
}
