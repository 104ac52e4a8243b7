/*
 * Checks reading and writing of ini files at the level of bytes, since a write must leave what it
 * does not set as it was: comments, line ends, encoding and even undecodable bytes. Most tests put
 * a file into a temporary folder, make a call and compare the whole file. The batch tests run two
 * writers on the same input, one setting the values in turn and one doing a single pass, and
 * require equal output. One test forks a second process to check that concurrent writers keep each
 * other's values.
 */
#include "platform/Profile.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/Format.h"

#include "platform/Paths.h"
#include "testing/TempDir.h"

using namespace brelo;
using brelo::testing::TempDir;

namespace {
// Builds the file bytes by hand: the byte order mark FF FE, then each unit with its low byte
// first. Surrogates pass through as two units.
std::string Utf16File(const std::u16string& text) {
    std::string b("\xFF\xFE", 2);
    for (char16_t c : text) {
        b += static_cast<char>(c & 0xFF);
        b += static_cast<char>(c >> 8);
    }
    return b;
}
// The result of ReadFile is not looked at; a file that can't be read shows up as a mismatch in the
// caller's comparison.
std::string Read(const std::string& path) {
    std::string d;
    ReadFile(path, d);
    return d;
}
// A file as found, one value set in it, and the whole file expected after.
struct WriteCase {
    // A zero-terminated string, so a file with zero bytes in it, such as UTF-16 text, can't be
    // given here.
    const char* before;
    const char16_t* section;
    const char16_t* key;
    const char* after;
};
// Each case gets its own file, w0.ini, w1.ini and so on. A failed ASSERT leaves just this helper:
// the remaining cases are skipped, but the calling test goes on.
template <std::size_t N>
void ExpectWrites(const WriteCase (&cases)[N], const char16_t* value) {
    TempDir dir;
    int n = 0;
    for (const auto& c : cases) {
        std::string path = dir.Write("w" + std::to_string(n++) + ".ini", c.before);
        ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, value, path));
        EXPECT_EQ(Read(path), c.after) << c.before;
    }
}
}  // namespace

TEST(Profile, LookupRulesOnHandWrittenFile) {
    TempDir dir;
    // The third header repeats the first in another case, with a different value under the same
    // key, to show which of the two is found.
    std::string ini = dir.Write("a.ini",
                                "; leading comment\r\n"
                                "[LOG]\r\n"
                                "  SetLog =  YES  \r\n"
                                "Quoted=\"  padded  \"\r\n"
                                ";Hidden=1\r\n"
                                "[ Template ]\r\n"
                                "AUTO_START=1\r\n"
                                "Count=42abc\r\n"
                                "Neg=-7\r\n"
                                "Text=abc\r\n"
                                "[log]\r\n"
                                "SETLOG=NO\r\n");
    struct Case {
        const char16_t* section;
        const char16_t* key;
        const char16_t* expected;
    } cases[] = {
        {u"LOG", u"SETLOG", u"YES"},        // keys ignore case, values trimmed
        {u"log", u"setlog", u"YES"},        // first section of the name wins
        {u"LOG", u"Quoted", u"  padded  "}, // one pair of quotes removed
        {u"LOG", u"Hidden", u"dflt"},       // comment line is no key
        {u"template", u"auto_start", u"1"}, // blanks inside brackets dropped
        {u"Template", u"Missing", u"dflt"},
        {u"Nope", u"AUTO_START", u"dflt"},
    };
    const ProfileSnapshot snapshot(ini);
    // Each lookup is made twice, from the file and from the snapshot, so the two ways can't drift
    // apart. The default is given with blanks around it and expected back as "dflt", so defaults
    // are trimmed like values.
    for (const auto& c : cases) {
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, u"  dflt ", ini), c.expected)
            << std::string(c.section, c.section + 0);
        EXPECT_EQ(snapshot.Get(c.section, c.key, u"  dflt "), c.expected);
    }

    // The leading digits count and the rest is dropped. The default 5 stands in for a missing key,
    // but not for text without digits, which gives 0.
    EXPECT_EQ(GetPrivateProfileInt(u"Template", u"Count", 5, ini), 42);
    EXPECT_EQ(GetPrivateProfileInt(u"Template", u"Neg", 5, ini), -7);
    EXPECT_EQ(GetPrivateProfileInt(u"Template", u"Text", 5, ini), 0);  // present but not a number
    EXPECT_EQ(GetPrivateProfileInt(u"Template", u"None", 5, ini), 5);
    EXPECT_EQ(GetPrivateProfileString(u"LOG", u"SETLOG", u"x", dir.File("missing.ini")), u"x");

    auto names = GetPrivateProfileSectionNames(ini);
    // Three headers give two names: [log] is the same section as [LOG].
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], u"LOG");
    EXPECT_EQ(names[1], u"Template");
    auto section = GetPrivateProfileSection(u"TEMPLATE", ini);
    // The four keys come in file order, and the value is the raw text "42abc", not the number.
    ASSERT_EQ(section.size(), 4u);
    EXPECT_EQ(section[0].first, u"AUTO_START");
    EXPECT_EQ(section[1].second, u"42abc");
}

// A snapshot answers from the file as it was when taken: a later write
// does not show in it; a missing file gives every default.
TEST(Profile, SnapshotAnswersFromTheFileAsRead) {
    TempDir dir;
    const std::string ini = dir.Write("s.ini", Utf16File(u"[DB]\r\nPWD=TRUE\r\n[BIND]\r\nCol_Widths=1|2\r\n"));
    const ProfileSnapshot before(ini);
    // Written after the snapshot was taken: the old one must still say TRUE, and a new one FALSE.
    ASSERT_TRUE(WritePrivateProfileString(u"DB", u"PWD", u"FALSE", ini));
    EXPECT_EQ(before.Get(u"db", u"pwd", u""), u"TRUE");
    EXPECT_EQ(before.Get(u"BIND", u"Col_Widths", u""), u"1|2");
    EXPECT_EQ(before.Get(u"BIND", u"None", u" d "), u"d");
    EXPECT_EQ(ProfileSnapshot(ini).Get(u"DB", u"PWD", u""), u"FALSE");
    EXPECT_EQ(ProfileSnapshot(dir.File("missing.ini")).Get(u"DB", u"PWD", u"x"), u"x");
}

// The encoding is found from the byte order mark; neither write names it, yet the file must stay
// UTF-16.
TEST(Profile, Utf16FileWithBomIsReadAndRewrittenAsUtf16) {
    TempDir dir;
    std::string path = dir.Write("u.ini", Utf16File(u"[Printer]\r\nName=Kärtchen \u4E2D\r\nKeep=me\r\n"));
    EXPECT_EQ(GetPrivateProfileString(u"PRINTER", u"name", u"", path), u"Kärtchen \u4E2D");
    ASSERT_TRUE(WritePrivateProfileString(u"printer", u"Port", u"USB1", path));
    // The key is matched without regard to case, and its line keeps the spelling found in the
    // file: Name, not NAME.
    ASSERT_TRUE(WritePrivateProfileString(u"printer", u"NAME", u"Neu", path));
    EXPECT_EQ(Read(path), Utf16File(u"[Printer]\r\nName=Neu\r\nKeep=me\r\nPort=USB1\r\n"));
    EXPECT_EQ(DetectProfileEncoding(path), ProfileEncoding::Utf16LE);
}

TEST(Profile, RewriteKeepsCommentsUnknownKeysAndLineEnds) {
    TempDir dir;
    std::string path = dir.Write("k.ini", "# tool settings\n[A]\nx=1\n; note\n\n[B]\ny=2\n");
    // A new key goes after the last line of its section that is not blank, so z=3 stands before
    // the empty line that sets off [B].
    ASSERT_TRUE(WritePrivateProfileString(u"A", u"z", u"3", path));
    ASSERT_TRUE(WritePrivateProfileString(u"C", u"w", u"4", path));
    // Removing the last key of a section leaves its header standing.
    ASSERT_TRUE(DeletePrivateProfileKey(u"b", u"Y", path));
    EXPECT_EQ(Read(path), "# tool settings\n[A]\nx=1\n; note\nz=3\n\n[B]\n[C]\nw=4\n");
    // The section goes with its header, its comment and the blank line up to the next header; the
    // comment above the first header belongs to no section and stays.
    ASSERT_TRUE(DeletePrivateProfileSection(u"a", path));
    EXPECT_EQ(Read(path), "# tool settings\n[B]\n[C]\nw=4\n");
}

TEST(Profile, RewriteKeepsEachLineItsOwnEnd) {
    // Files edited by hand on two systems mix "\r\n" and "\n"; a write
    // changes only the line it sets and ends added lines like the first one.
    const WriteCase cases[] = {
        {"[A]\r\nx=1\n; unix note\n[B]\r\ny=2\r\n", u"A", u"x", "[A]\r\nx=5\n; unix note\n[B]\r\ny=2\r\n"},
        {"[A]\nx=1\r\n[B]\ny=2\r\n", u"B", u"y", "[A]\nx=1\r\n[B]\ny=5\r\n"},
        {"[A]\r\nx=1\n[B]\r\ny=2", u"B", u"z", "[A]\r\nx=1\n[B]\r\ny=2\r\nz=5\r\n"},
        {"[A]\r\nx=1\n\n[B]\r\n", u"A", u"z", "[A]\r\nx=1\nz=5\r\n\n[B]\r\n"},
        {"[A]\nx=1\r\n", u"C", u"w", "[A]\nx=1\r\n[C]\nw=5\n"},
        {"[A]\nx=1", u"A", u"x", "[A]\nx=5"},
    };
    ExpectWrites(cases, u"5");
}

TEST(Profile, NewFilesAndEncodings) {
    TempDir dir;
    std::string plain = dir.File("new.ini"), wide = dir.File("wide.ini");
    // With no encoding given, a new file is UTF-8 without a byte order mark, and its lines end in
    // "\r\n".
    ASSERT_TRUE(WritePrivateProfileString(u"S", u"K", u"\u00E9", plain));
    EXPECT_EQ(Read(plain), "[S]\r\nK=\xC3\xA9\r\n");
    ASSERT_TRUE(WritePrivateProfileString(u"S", u"K", u"v", wide, ProfileEncoding::Utf16LE));
    EXPECT_EQ(Read(wide), Utf16File(u"[S]\r\nK=v\r\n"));

    // A file in the system code page (windows-1252) stays in it.
    std::string ansi = dir.Write("ansi.ini", "[S]\r\nK=caf\xE9\r\n");
    // E9 followed by a line break is not valid UTF-8, so the file is read as windows-1252.
    EXPECT_EQ(GetPrivateProfileString(u"S", u"K", u"", ansi), u"caf\u00E9");
    ASSERT_TRUE(WritePrivateProfileString(u"S", u"L", u"\u00FC", ansi));
    EXPECT_EQ(Read(ansi), "[S]\r\nK=caf\xE9\r\nL=\xFC\r\n");
    // A character the code page lacks turns the file into UTF-8 instead of
    // losing it.
    ASSERT_TRUE(WritePrivateProfileString(u"S", u"M", u"\u4E2D", ansi));
    EXPECT_EQ(GetPrivateProfileString(u"S", u"M", u"", ansi), u"\u4E2D");
    // The older value must survive the change of encoding too: its single byte E9 has to be
    // rewritten as UTF-8.
    EXPECT_EQ(GetPrivateProfileString(u"S", u"K", u"", ansi), u"caf\u00E9");
}

TEST(Profile, CodePageFileKeepsBytesTheCodePageLacks) {
    // Bytes windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D), as
    // in a file written in another code page, read back as U+FFFD; a write
    // of another key must still give back those lines byte for byte.
    const WriteCase cases[] = {
        {"[S]\r\nName=\xB0\x81\xC7\x90\r\nK=1\r\n", u"S", u"K", "[S]\r\nName=\xB0\x81\xC7\x90\r\nK=2\r\n"},
        {"[S]\r\nName=\x8D\x9D\r\n", u"S", u"New", "[S]\r\nName=\x8D\x9D\r\nNew=2\r\n"},
        {"[S]\r\nName=\x8F\r\n", u"T", u"K", "[S]\r\nName=\x8F\r\n[T]\r\nK=2\r\n"},
        {"[A]\r\nx=\x81\r\n[S]\r\nName=\x90", u"S", u"K", "[A]\r\nx=\x81\r\n[S]\r\nName=\x90\r\nK=2\r\n"},
    };
    ExpectWrites(cases, u"2");
    TempDir dir;
    std::string path = dir.Write("del.ini", "[S]\r\nA=\x81\r\nB=1\r\n[T]\r\nC=\x90\r\n");
    // Deleting rewrites the file as well, so the byte 90 in the section that stays must come
    // through two rewrites unchanged.
    ASSERT_TRUE(DeletePrivateProfileKey(u"S", u"B", path));
    ASSERT_TRUE(DeletePrivateProfileSection(u"S", path));
    EXPECT_EQ(Read(path), "[T]\r\nC=\x90\r\n");
}

// Each of these would not read back as it was written: "K=1" with value "v" would be found as key
// K with value "1=v", and a line break would end the value early.
TEST(Profile, RefusesWritesThatWouldBreakTheFile) {
    TempDir dir;
    std::string path = dir.File("r.ini");
    EXPECT_FALSE(WritePrivateProfileString(u"", u"K", u"v", path));
    EXPECT_FALSE(WritePrivateProfileString(u"S", u"", u"v", path));
    EXPECT_FALSE(WritePrivateProfileString(u"S", u"K=1", u"v", path));
    EXPECT_FALSE(WritePrivateProfileString(u"S", u"K", u"two\r\nlines", path));
    EXPECT_FALSE(WritePrivateProfileString(u"S]", u"K", u"v", path));
    std::string data;
    // Passes when the file was not created and also when it is there but empty.
    EXPECT_FALSE(ReadFile(path, data) && !data.empty());
}

// A write reads the whole file and puts it back, so two writers without a common lock would
// overwrite each other's keys. The key names differ by section, hence a lost write shows as a
// count below 30.
TEST(Profile, WritersInTwoProcessesLoseNothing) {
    TempDir dir;
    std::string path = dir.File("shared.ini");
    constexpr int kEach = 30;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = true;
        // The write stands before "&& ok" so that the loop goes on writing after a failure and
        // still reports it.
        for (int i = 0; i < kEach; ++i) ok = WritePrivateProfileString(u"Child", Format(u"K%d", i), u"c", path) && ok;
        // _exit ends the child without running the exit handlers and stream flushes it inherited
        // from the test program; the exit code carries its result.
        _exit(ok ? 0 : 1);
    }
    for (int i = 0; i < kEach; ++i) EXPECT_TRUE(WritePrivateProfileString(u"Parent", Format(u"K%d", i), u"p", path));
    int status = 0;
    // The child must be done before the keys are counted.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(GetPrivateProfileSection(u"Child", path).size(), static_cast<std::size_t>(kEach));
    EXPECT_EQ(GetPrivateProfileSection(u"Parent", path).size(), static_cast<std::size_t>(kEach));
}

TEST(ProfileBatch, WritesAllInOneRewriteOrNothing) {
    brelo::testing::TempDir dir;
    const std::string path = dir.Write("batch.ini", "[A]\r\nx=1\r\n");
    // The entries for A stand on both sides of the one for B, yet z lands in the existing [A], and
    // [B] is added at the end.
    ASSERT_TRUE(brelo::WritePrivateProfileStrings({{u"A", u"x", u"2"}, {u"B", u"y", u"3"}, {u"A", u"z", u"4"}}, path));
    std::string data;
    ASSERT_TRUE(brelo::ReadFile(path, data));
    EXPECT_EQ(data, "[A]\r\nx=2\r\nz=4\r\n[B]\r\ny=3\r\n");
    // One bad entry refuses the whole batch.
    EXPECT_FALSE(brelo::WritePrivateProfileStrings({{u"A", u"x", u"5"}, {u"A", u"k=v", u"6"}}, path));
    ASSERT_TRUE(brelo::ReadFile(path, data));
    // The first entry of the refused batch was valid; x still being 2 and not 5 shows that nothing
    // of it was written.
    EXPECT_EQ(data, "[A]\r\nx=2\r\nz=4\r\n[B]\r\ny=3\r\n");
}

// The one-pass batch writer gives every file the bytes the writer that sets
// the values one after the other gives it.
TEST(ProfileBatch, OnePassWritesWhatSettingInTurnWrites) {
    using profile_check::BatchRewrite;
    struct Case {
        const char* name;
        std::string before;  // "" is a missing file
        std::vector<ProfileEntry> entries;
    };
    // The names tell what is awkward in each case. Order matters within a batch: in "duplicate
    // keys in batch" x is set to 2 and then to 1, and NEW hits the key that the entry before it
    // added.
    const std::vector<Case> cases = {
        {"existing keys", "[A]\r\nx=1\r\ny = 2 \r\n", {{u"A", u"x", u"9"}, {u"a", u"Y", u"8"}}},
        {"unchanged value", "[A]\r\nx=1\r\n", {{u"A", u"x", u"1"}}},
        {"new keys before blank tail",
         "[A]\nx=1\n\n\n[B]\nz=3\n",
         {{u"A", u"n1", u"1"}, {u"B", u"n2", u"2"}, {u"A", u"n3", u"3"}}},
        {"new section",
         "[A]\r\nx=1\r\n",
         {{u"C", u"k", u"v"}, {u"A", u"x", u"2"}, {u"D", u"k", u"w"}, {u"c", u"k2", u"u"}}},
        {"duplicate sections",
         "[A]\nx=1\n[B]\ny=1\n[a]\nx=5\nq=6\n",
         {{u"A", u"x", u"2"}, {u"A", u"q", u"7"}, {u"B", u"y", u"3"}}},
        {"duplicate keys in file", "[A]\nx=1\nX=2\nx=3\n", {{u"A", u"x", u"4"}}},
        {"duplicate keys in batch",
         "[A]\nx=1\n",
         {{u"A", u"x", u"2"}, {u"A", u"new", u"a"}, {u"A", u"NEW", u"b"}, {u"A", u"x", u"1"}}},
        {"mixed line ends", "[A]\nx=1\r\n[B]\r\ny=2\n", {{u"A", u"x", u"5"}, {u"B", u"n", u"6"}, {u"C", u"c", u"7"}}},
        {"comments and blanks kept",
         "; top\r\n\r\n[A]\r\n;x=1\r\n  \r\nx=2\r\n; tail\r\n\r\n",
         {{u"A", u"x", u"3"}, {u"A", u"y", u"4"}}},
        {"empty values", "[A]\nx=1\ny=\n", {{u"A", u"x", u""}, {u"A", u"y", u""}, {u"A", u"z", u""}}},
        {"quoted value and spaced section", "[ A ]\nx=\"1\"\n", {{u" A", u"x ", u"2"}}},
        {"last line without end, key replaced", "[A]\nx=1", {{u"A", u"x", u"2"}}},
        {"last line without end, key added", "[A]\nx=1", {{u"A", u"y", u"2"}}},
        {"last line without end, section added", "[A]\r\nx=1", {{u"A", u"x", u"2"}, {u"B", u"y", u"2"}}},
        {"blank last line without end", "[A]\nx=1\n  ", {{u"A", u"y", u"2"}}},
        {"header is the last line", "[A]\n[B]", {{u"B", u"y", u"2"}, {u"A", u"x", u"1"}}},
        {"keys before any section", "x=1\n[A]\n", {{u"A", u"x", u"2"}}},
        {"no line end at all", "; only", {{u"A", u"x", u"1"}}},
        {"missing file", "", {{u"A", u"x", u"1"}, {u"B", u"y", u"2"}, {u"A", u"z", u"3"}}},
        {"key that reads as a header", "[A]\nx=1\n", {{u"A", u"[B", u"]"}, {u"B", u"y", u"2"}}},
        {"key that reads as a comment", "[A]\n", {{u"A", u";c", u"1"}, {u"A", u";c", u"2"}}},
        {"utf-16 file", Utf16File(u"[A]\r\nx=\u00e9\r\n"), {{u"A", u"x", u"\u00e8"}, {u"B", u"y", u"1"}}},
        {"code page file", "[A]\nx=\xe9\n[B]\ny=\xff\n", {{u"A", u"x", u"2"}, {u"A", u"n", u"3"}}},
    };
    for (const auto& c : cases)
        for (ProfileEncoding enc : {ProfileEncoding::Utf8, ProfileEncoding::Utf16LE}) {
            // The last argument picks the writer: true sets the values one after the other, false
            // does it in one pass.
            std::optional<std::string> inTurn = BatchRewrite(c.before, c.entries, enc, true);
            std::optional<std::string> onePass = BatchRewrite(c.before, c.entries, enc, false);
            // The two must also agree on refusing a batch; the contents are compared when both
            // gave a result, as an empty optional must not be read.
            EXPECT_EQ(onePass.has_value(), inTurn.has_value()) << c.name;
            if (onePass && inTurn) {
                EXPECT_EQ(*onePass, *inTurn) << c.name;
            }
        }

    // The file on disk is what the one-pass writer gave.
    TempDir dir;
    // Index 3 is the "new section" case; a case put in before it would shift the index and break
    // the literal below.
    const std::string path = dir.Write("disk.ini", cases[3].before);
    ASSERT_TRUE(WritePrivateProfileStrings(cases[3].entries, path));
    EXPECT_EQ(Read(path), *BatchRewrite(cases[3].before, cases[3].entries, ProfileEncoding::Utf8, true));
    // The literal guards against both writers being wrong in the same way. k2, given for "c",
    // joins the new [C], and [D] follows in the order of the batch.
    EXPECT_EQ(Read(path), "[A]\r\nx=2\r\n[C]\r\nk=v\r\nk2=u\r\n[D]\r\nk=w\r\n");
}

// The same on many files and batches put together from awkward lines.
TEST(ProfileBatch, OnePassMatchesInTurnOnMixedFiles) {
    // The pieces include spellings of one section ([A] and [ a ]), an empty name, a header without
    // its bracket, a line without "=", and a value that contains one.
    const char* pieces[] = {
        "[A]", "[ a ]", "[B]", "[]", "x=1", "X = 2", "y=", ";x=3", "  ", "", "z=\"q\"", "free text", "[C", "k=v=w"};
    // The empty end comes last and is drawn for the final line alone; elsewhere it would join two
    // pieces into one line. "\n" stands twice, which makes it twice as likely as "\r\n" between
    // lines.
    const char* ends[] = {"\n", "\r\n", "\n", ""};
    const char16_t* sections[] = {u"A", u"b", u"C", u"D"};
    const char16_t* keys[] = {u"x", u"Y", u"z", u"k", u"new"};
    // A fixed seed, so a failing round comes up again on the next run.
    unsigned seed = 12345;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat after a short
        // period. The unsigned product wraps, which is well defined.
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 2000; ++round) {
        // Zero to eleven lines; with zero the text stays empty, which stands for a missing file.
        std::string before;
        for (unsigned i = 0, lines = next(12); i < lines; ++i)
            before += std::string(pieces[next(std::size(pieces))]) + (i + 1 == lines ? ends[next(4)] : ends[next(3)]);
        // One to six entries from four sections and five keys, so repeated keys within a batch are
        // frequent. The values are empty or v0 to v2, few enough that setting an unchanged value
        // also occurs.
        std::vector<ProfileEntry> entries;
        for (unsigned i = 0, n = 1 + next(6); i < n; ++i)
            entries.push_back(
                {sections[next(4)], keys[next(5)], next(3) == 0 ? u"" : u"v" + std::u16string(1, u'0' + next(3))});
        std::optional<std::string> inTurn = profile_check::BatchRewrite(before, entries, ProfileEncoding::Utf8, true);
        std::optional<std::string> onePass = profile_check::BatchRewrite(before, entries, ProfileEncoding::Utf8, false);
        // ASSERT and not EXPECT: the first difference ends the test and prints the file that
        // caused it, instead of flooding the output over 2000 rounds.
        ASSERT_EQ(onePass.has_value(), inTurn.has_value()) << before;
        if (onePass) {
            ASSERT_EQ(*onePass, *inTurn) << before;
        }
    }
}
