#include "core/Utils.h"

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "testing/Pictures.h"
#include "testing/TempDir.h"

using brelo::testing::MakePicture;
using brelo::testing::TempDir;
namespace fs = std::filesystem;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string Head(const QString& path, std::size_t n) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::string b(n, '\0');
    in.read(b.data(), static_cast<std::streamsize>(n));
    return b;
}

}  // namespace

TEST(Utils, ModuleFolderKeepsTheSeparator) {
    EXPECT_EQ(ModuleFolderOf(QStringLiteral("C:\\Apps\\x.exe")), QStringLiteral("C:\\Apps\\"));
    EXPECT_EQ(ModuleFolderOf(QStringLiteral("/opt/brelo/bin/plastora")), QStringLiteral("/opt/brelo/bin/"));
    EXPECT_EQ(ModuleFolderOf(QStringLiteral("plastora")), QStringLiteral("plastora"));
    EXPECT_TRUE(GetModuleFolder().endsWith(u'/'));
}

TEST(Utils, ImageResizeSizes) {
    TempDir dir;
    struct Case {
        int w, h, ew, eh;
    } cases[] = {
        {4000, 3000, 2080, 1560}, {3000, 4000, 1560, 2080}, {2080, 1000, 2080, 1000},
        {2081, 10, 2080, 9},      {2080, 2080, 2080, 2080}, {5000, 5000, 2080, 2080},
    };
    QString scratch = Q(dir.File("project/ImageTmp/"));
    for (const auto& c : cases) {
        std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + ".bmp";
        std::string src = MakePicture(dir, "src/" + name, c.w, c.h, "BMP");
        QString out = Utils::ImageResizeInto(Q(src), scratch);
        ASSERT_FALSE(out.isEmpty()) << name;
        EXPECT_TRUE(out.startsWith(scratch));
        EXPECT_EQ(Head(out, 3), "\xFF\xD8\xFF");  // JPEG data whatever the name says
        QImageReader reader(out);
        reader.setDecideFormatFromContent(true);
        QImage back = reader.read();
        ASSERT_FALSE(back.isNull()) << name;
        EXPECT_EQ(back.width(), c.ew) << name;
        EXPECT_EQ(back.height(), c.eh) << name;
        EXPECT_TRUE(fs::exists(src));  // the source is never touched
    }
    EXPECT_TRUE(IsImageTooLarge(2081, 1));
    EXPECT_TRUE(IsImageTooLarge(1, 2081));
    EXPECT_FALSE(IsImageTooLarge(2080, 2080));
}

TEST(Utils, ImageResizeNamesPlacesAndFailures) {
    TempDir dir;
    QString scratch = Q(dir.File("ImageTmp"));
    // Same file name in two folders: two copies, each keeping name and extension.
    QString a = Utils::ImageResizeInto(Q(MakePicture(dir, "a/photo.png", 40, 30, "PNG")), scratch);
    QString b = Utils::ImageResizeInto(Q(MakePicture(dir, "b/photo.png", 50, 20, "PNG")), scratch);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.endsWith(QStringLiteral(".png")));
    EXPECT_TRUE(a.contains(QStringLiteral("/photo_")));
    EXPECT_EQ(QImage(a).width(), 40);
    EXPECT_EQ(QImage(b).width(), 50);
    EXPECT_EQ(Head(a, 3), "\xFF\xD8\xFF");

    // A picture already in the scratch folder is re-encoded in place.
    std::string inside = MakePicture(dir, "ImageTmp/big.png", 3000, 100, "PNG");
    QString again = Utils::ImageResizeInto(Q(inside), scratch + u'/');
    EXPECT_EQ(again, Q(inside));
    EXPECT_EQ(QImageReader(again).size(), QSize(2080, 69));

    // Not a picture: empty result and no copy left behind.
    std::string junk = dir.Write("c/notes.jpg", "this is no picture");
    EXPECT_TRUE(Utils::ImageResizeInto(Q(junk), scratch).isEmpty());
    EXPECT_FALSE(fs::exists((scratch + u'/' + Utils::ScratchNameFor(Q(junk))).toStdString()));
    EXPECT_TRUE(Utils::ImageResizeInto(Q(dir.File("missing.png")), scratch).isEmpty());
    std::string empty = dir.Write("c/empty.png", "");
    EXPECT_TRUE(Utils::ImageResizeInto(Q(empty), scratch).isEmpty());
}

// Pictures of one name from many folders (a folder per card holder) each
// get a scratch copy of their own: a shared copy would put one holder's
// photo on another's card.
TEST(Utils, ScratchNamesOfSameNamedSourcesNeverCollide) {
    // Two folders whose full paths a 32-bit name tag cannot tell apart.
    EXPECT_NE(Utils::ScratchNameFor(QStringLiteral("/cards/139599/photo.jpg")),
              Utils::ScratchNameFor(QStringLiteral("/cards/322382/photo.jpg")));
    // The tag is the 64-bit FNV-1a of the path's UTF-8 bytes (worked out
    // apart from this code), before the extension.
    EXPECT_EQ(Utils::ScratchNameFor(QStringLiteral("/cards/7/photo.jpg")),
              QStringLiteral("photo_2234d150d68ea5ad.jpg"));
}

TEST(Utils, DeleteTempFolder) {
    TempDir dir;
    dir.Write("p1/ImageTmp/a.jpg", "a");
    dir.Write("p1/ImageTmp/b.jpg", "b");
    Utils::DeleteTempFolder(Q(dir.File("p1/ImageTmp/")));
    EXPECT_FALSE(fs::exists(dir.File("p1/ImageTmp")));

    // A sub-folder stops the deletion and keeps the folder.
    dir.Write("p2/ImageTmp/sub/x.jpg", "x");
    Utils::DeleteTempFolder(Q(dir.File("p2/ImageTmp")));
    EXPECT_TRUE(fs::exists(dir.File("p2/ImageTmp/sub/x.jpg")));
    Utils::DeleteTempFolder(Q(dir.File("nothing/ImageTmp")));  // missing: no harm
}

// One file under other names is the same file (so the open card database
// is never taken as its own import source); two files or two missing paths
// are not.
TEST(Utils, SameFileSeesThroughLinksAndSpellings) {
    TempDir dir;
    const std::string a = dir.Write("a.db", "a");
    const std::string b = dir.Write("b.db", "b");
    fs::create_hard_link(a, dir.File("hard.db"));
    fs::create_symlink(a, dir.File("soft.db"));
    fs::create_directory_symlink(dir.path(), dir.File("again"));
    struct Case {
        std::string x, y;
        bool same;
    } cases[] = {
        {a, a, true},
        {a, dir.File("hard.db"), true},
        {a, dir.File("soft.db"), true},
        {a, dir.File("again/a.db"), true},
        {a, dir.path() + "/./sub/../a.db", true},
        {a, b, false},
        {dir.File("gone.db"), dir.File("again/gone.db"), true},
        {dir.File("gone.db"), dir.File("gone2.db"), false},
        {a, dir.File("gone.db"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(Utils::SameFile(c.x, c.y), c.same) << c.x << " / " << c.y;
}

TEST(Utils, FileTimeText) {
    TempDir dir;
    EXPECT_TRUE(GetFileTimeText(Q(dir.File("missing"))).isEmpty());
    QString t = GetFileTimeText(Q(dir.Write("f.txt", "x")));
    ASSERT_EQ(t.size(), 19);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(t).hasMatch()) << t.toStdString();
}

TEST(Utils, ExcelNumberFormatToText) {
    struct Case {
        const char* code;
        const char* cell;
        const char* expected;
    } cases[] = {
        {"General", "12.5", "12.5"},
        {"@", "abc", "abc"},                     // shorter than two characters
        {"", "abc", "abc"},
        {"@\" kg\"", "12", "12 kg"},             // text with a quoted suffix
        {"\"No. \"@", "7", "No. 7"},             // a final "@" still inserts the text
        {"\"No. \"@ ", "7", "No. 7"},
        {"\"ID-\"@\"-X\"", "42", "ID-42-X"},     // prefix and suffix
        {"\"a\"\"b", "x", "x"},                  // odd number of quotes
        {"0.00", "3", "3"},                       // a number format leaves a text as it is
        {"#,##0\" pcs\"", "abc", "abc"},
        {"\"\\\"@x", "v", "v"},                   // backslash skipped inside quotes
        {"\"x\\y\"@@", "v", "xyvv"},
        {"@@", "ab", "abab"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExcelNumberFormatToText(c.code, c.cell), c.expected) << c.code;
}

TEST(Utils, TextConversions) {
    brelo::SetSystemCodePage("WINDOWS-1252");
    EXPECT_EQ(AnsiToCString("caf\xE9 \x80"), QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC"));
    EXPECT_EQ(AnsiToByteString("a\xE9"), "a\xE9");
    auto wide = AnsiToWideArray("\xE9t\xE9");
    EXPECT_EQ(std::u16string(wide.get()), u"\u00E9t\u00E9");
    auto round = AnsiToUtf8RoundTrip(QString::fromUtf8("a\xC3\xA9z"));
    ASSERT_TRUE(round);
    EXPECT_EQ(std::u16string(round.get()), u"a\uFFFDz");
    EXPECT_FALSE(AnsiToUtf8RoundTrip(QString()));
    EXPECT_EQ(WideToUtf8String(QStringLiteral("M0055")), "M0055");
    EXPECT_EQ(WideToUtf8Buffer(QString::fromUtf8("\xED\x95\x9C")), "\xED\x95\x9C");
    EXPECT_EQ(std::u16string(Utf8ToWideArray(QStringLiteral("x\u00FC")).get()), u"x\u00FC");
    EXPECT_EQ(std::u16string(Utf8StringToWideArray("ok\xFF").get()), u"ok\uFFFD");
    EXPECT_EQ(Utf8ToCString("\xC3\xA9"), QStringLiteral("\u00E9"));

    // The system code page is a setting.
    ASSERT_TRUE(brelo::SetSystemCodePage("CP1251"));
    EXPECT_EQ(AnsiToCString("\xC0"), QStringLiteral("\u0410"));
    EXPECT_FALSE(brelo::SetSystemCodePage("NO-SUCH-CODEPAGE"));
    EXPECT_EQ(brelo::SystemCodePage(), "CP1251");
    brelo::SetSystemCodePage("WINDOWS-1252");
}
