#include <gtest/gtest.h>

#include "platform/Text.h"
#include "platform/VersionInfo.h"

using brelo::U16FromFixed;
using brelo::VersionInfo;
using brelo::VersionInfoRecord;

TEST(VersionInfo, ReadsNumbersKeyAndValuesInTranslationOrder) {
    VersionInfo vi(BRELO_VERSION_FIXTURE);
    ASSERT_TRUE(vi.Read());
    VersionInfoRecord r;
    vi.GetInfo(r);
    EXPECT_EQ(r.fileMajor, 2);
    EXPECT_EQ(r.fileMinor, 7);
    EXPECT_EQ(r.fileBuild, 31);
    EXPECT_EQ(r.fileRevision, 4096);
    EXPECT_EQ(r.productMajor, 2);
    EXPECT_EQ(r.productMinor, 7);
    EXPECT_EQ(r.productBuild, 0);
    // the first string table's own key, not the first translation of the list
    EXPECT_EQ(U16FromFixed(r.translation, 9), u"040904b0");
    // Korean is listed first and has a product name of its own ...
    EXPECT_EQ(U16FromFixed(r.ProductName, 256), u"브렐로 픽스처");
    // ... but no comment, so the second translation supplies it
    EXPECT_EQ(U16FromFixed(r.Comments, 256), u"only in English");
    // kept exactly as stored
    EXPECT_EQ(U16FromFixed(r.FileVersion, 256), u"2, 7, 31, 4096");
    EXPECT_EQ(U16FromFixed(r.SpecialBuild, 256), u"");
}

TEST(VersionInfo, LongValueIsCutSoTheTerminatorFits) {
    VersionInfo vi(BRELO_VERSION_FIXTURE_LONG);
    ASSERT_TRUE(vi.Read());
    EXPECT_EQ(U16FromFixed(vi.Info().Comments, 256), std::u16string(255, u'w'));
}

TEST(VersionInfo, FileWithoutBlockLeavesTheRecord) {
    VersionInfo vi(BRELO_VERSION_FIXTURE);
    ASSERT_TRUE(vi.Read());
    vi.SetPath("/nonexistent/program");
    EXPECT_FALSE(vi.Read());
    EXPECT_EQ(vi.Info().fileMajor, 2);  // left as it was
    VersionInfo empty;
    EXPECT_FALSE(empty.Read());
    EXPECT_EQ(U16FromFixed(empty.Info().ProductName, 256), u"");
    vi.Clear();
    EXPECT_EQ(vi.Info().fileMajor, 0);
}

TEST(VersionInfo, QueryValueOnItsOwnFollowsTheTranslationList) {
    VersionInfo vi(BRELO_VERSION_FIXTURE);
    char16_t comments[256] = {};
    vi.QueryValue(u"Comments", comments);  // only the second table has it
    EXPECT_EQ(U16FromFixed(comments, 256), u"only in English");
    char16_t product[256] = {};
    vi.QueryValue(u"ProductName", product);  // the first listed table wins
    EXPECT_EQ(U16FromFixed(product, 256), u"브렐로 픽스처");
    char16_t kept[256] = {u'x', 0};
    vi.QueryValue(u"ProductName", kept);  // a filled field is kept
    EXPECT_EQ(U16FromFixed(kept, 256), u"x");
    char16_t missing[256] = {};
    vi.QueryValue(u"NoSuchValue", missing);
    EXPECT_EQ(U16FromFixed(missing, 256), u"");
    VersionInfo none("/nonexistent/program");
    char16_t untouched[256] = {};
    none.QueryValue(u"Comments", untouched);
    EXPECT_EQ(U16FromFixed(untouched, 256), u"");
}
