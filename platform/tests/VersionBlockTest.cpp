#include "platform/VersionBlock.h"

#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "testing/TempDir.h"

using namespace brelo;

TEST(VersionBlock, ReadsTheBlockTheBuildEmbedded) {
    VersionBlock b;
    ASSERT_TRUE(ReadVersionBlock(BRELO_VERSION_FIXTURE, b));
    EXPECT_EQ(b.fileVersionMS, (2u << 16) | 7u);
    EXPECT_EQ(b.fileVersionLS, (31u << 16) | 4096u);
    EXPECT_EQ(b.productVersionMS, (2u << 16) | 7u);
    EXPECT_EQ(b.productVersionLS, 0u);
    ASSERT_EQ(b.translations.size(), 2u);
    EXPECT_EQ(b.translations[0].first, 0x0412);
    EXPECT_EQ(b.translations[0].second, 0x04B0);
    ASSERT_EQ(b.stringTables.size(), 2u);
    EXPECT_EQ(b.stringTables[0].key, u"040904b0");

    struct Case {
        const char16_t* path;
        bool found;
        const char16_t* value;
    } cases[] = {
        {u"\\StringFileInfo\\040904b0\\ProductName", true, u"Brelo Fixture"},
        {u"\\StringFileInfo\\040904B0\\productname", true, u"Brelo Fixture"},
        {u"\\StringFileInfo\\041204b0\\ProductName", true, u"브렐로 픽스처"},
        {u"\\StringFileInfo\\040904b0\\FileVersion", true, u"2, 7, 31, 4096"},  // exactly as stored
        {u"\\StringFileInfo\\040904b0\\ProductVersion", true, u"2.7.0.0"},      // from the numbers
        {u"\\StringFileInfo\\040904b0\\LegalCopyright", true, u"(c) Vantro = all rights"},
        {u"\\StringFileInfo\\041204b0\\SpecialBuild", true, u""},
        {u"\\StringFileInfo\\041204b0\\Comments", false, u""},
        {u"\\StringFileInfo\\040904b0\\TradeMark", true, u""},  // every standard value is present
        {u"\\StringFileInfo\\080404b0\\ProductName", false, u""},
        {u"\\VarFileInfo\\Translation", false, u""},
    };
    for (const auto& c : cases) {
        std::u16string v = u"untouched";
        EXPECT_EQ(b.QueryString(c.path, v), c.found);
        EXPECT_EQ(v, c.found ? std::u16string(c.value) : std::u16string(u"untouched"));
    }
}

TEST(VersionBlock, ValuesFollowTheTranslationOrder) {
    VersionBlock b;
    ASSERT_TRUE(ReadVersionBlock(BRELO_VERSION_FIXTURE, b));
    // Korean is first in the translation list; English supplies what the
    // Korean table lacks or holds empty.
    EXPECT_EQ(b.QueryValue(u"ProductName"), u"브렐로 픽스처");
    EXPECT_EQ(b.QueryValue(u"Comments"), u"only in English");
    EXPECT_EQ(b.QueryValue(u"FileVersion"), u"2, 7, 31, 4096");
    EXPECT_EQ(b.QueryValue(u"SpecialBuild"), u"");
    EXPECT_EQ(b.QueryValue(u"PrivateBuild"), u"");
    VersionBlock none;
    none.stringTables = b.stringTables;  // tables without a translation list
    EXPECT_EQ(none.QueryValue(u"ProductName"), u"");
}

TEST(VersionBlock, FilesWithoutAWellFormedBlock) {
    brelo::testing::TempDir dir;
    VersionBlock b;
    EXPECT_FALSE(ReadVersionBlock(dir.File("missing"), b));
    EXPECT_FALSE(ReadVersionBlock(dir.Write("text", "just some text"), b));
    EXPECT_FALSE(ReadVersionBlock(dir.path(), b));
    // This test program carries no block.
    EXPECT_FALSE(ReadVersionBlock(ProgramFilePath(), b));

    // The fixture cut short at every few bytes never reads past its end.
    std::string whole;
    ASSERT_TRUE(ReadFile(BRELO_VERSION_FIXTURE, whole));
    for (std::size_t n : {std::size_t(0), std::size_t(4), std::size_t(63), std::size_t(64), whole.size() / 2,
                          whole.size() - 1})
        EXPECT_FALSE(ReadVersionBlock(dir.Write("cut", whole.substr(0, n)), b)) << n;
}

TEST(VersionBlock, EncodeDecodeAndDamage) {
    VersionBlock b;
    b.fileVersionMS = 0x00010002;
    b.translations = {{0x0409, 1200}};
    b.stringTables = {{u"040904b0", {{u"ProductName", u"X"}}}};
    std::string bytes = EncodeVersionBlock(b);
    VersionBlock back;
    ASSERT_TRUE(DecodeVersionBlock(bytes, back));
    EXPECT_EQ(back.fileVersionMS, 0x00010002u);
    EXPECT_EQ(back.stringTables[0].values[0].second, u"X");
    for (std::size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(DecodeVersionBlock(bytes.substr(0, n), back)) << n;
    std::string bad = bytes;
    bad[0] = 'X';
    EXPECT_FALSE(DecodeVersionBlock(bad, back));
}
