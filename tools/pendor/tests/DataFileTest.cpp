/*
 * Checks the reading and writing of the modules' data files and the lookups in the settings file.
 * A script first makes reference files, and the tests compare the writer's output with them byte
 * for byte, then feed whole, cut and altered copies to the reader. Message boxes are caught by a
 * handler that records each text and gives prepared answers, so a test can check both the result
 * and what the user would be told. The settings tests redirect the program folder, which is shared
 * state, and set it back to an empty string at their end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>

#include "QlmDataFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "testing/TempDir.h"

namespace pendor {
namespace {

// Answers message boxes in order and records their texts.
class Boxes {
public:
    // The handler captures this, so it may stay installed only while the object lives; the
    // destructor puts the former one back.
    Boxes() {
        old_ = brelo::SetMessageBoxHandler([this](const brelo::MessageBoxRequest& r) {
            texts.push_back(r.text);
            // Without a prepared answer the box gets its default answer, so an unexpected box does
            // not block the test but still shows up in texts.
            if (answers.empty()) return brelo::DefaultMessageBoxAnswer(r.flags);
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
    }
    ~Boxes() { brelo::SetMessageBoxHandler(old_); }
    std::vector<std::u16string> texts;
    std::vector<int> answers;

private:
    brelo::MessageBoxHandler old_;
};

std::string Bytes(const std::string& path) {
    std::string data;
    brelo::ReadFile(path, data);
    return data;
}

// Each test gets fresh folders: ref_ for the script's reference files, dir_ for what the test
// itself writes.
class DataFile : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string cmd = std::string(BRELO_PYTHON3) + " " + BRELO_MAKE_DAT + " " + ref_.path();
        // A fatal failure in SetUp skips the test body, so no test runs against missing reference
        // files.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    brelo::testing::TempDir ref_, dir_;
};

// The sizes follow from the word counts. The hopper's 5 words take 20 of 96 bytes and the
// flipper's 6 take 24 of 100, which leaves 76 bytes before the words in both. The laminator has 55
// words, or 220 bytes, and 32 more for its 16-character title: 76 + 220 + 32 = 328.
TEST_F(DataFile, WrittenByteForByteAsTheReferenceFiles) {
    QlmDatFile hopper;
    hopper.moduleType = 7;
    hopper.versionText = u"ST V1.02";
    hopper.serialText = u"AB12";
    hopper.words = {10, -20, 300000, 0, 7};
    QlmDatFile flipper;
    flipper.moduleType = 6;
    flipper.versionText = u"FLIPPER V2.00";      // 13 characters: 12 are kept, no terminator
    flipper.serialText = u"SN-0123456789ABC";    // 16, no terminator
    flipper.words = {1, 2, 3, 4, 5, -6};
    QlmDatFile lam;
    lam.moduleType = 5;
    lam.formatVersion = QlmDatFormatVersion(5);
    lam.versionText = u"LAMI V1.00.01";
    lam.serialText = u"LM00112233445566";
    lam.lcdTitle = u"WELCOME TO BRELO";
    lam.words = {11, 12, 13, -1, 7, 2, 100, 200, 6};
    // These two loops add 16 and 30 words to the 9 above, which gives the 55 that the read below
    // expects.
    for (int i = 0; i < 16; ++i) lam.words.push_back(1000 + i);
    for (int i = -15; i < 15; ++i) lam.words.push_back(i);
    const struct {
        const char* name;
        const QlmDatFile& file;
        std::size_t size;
    } cases[] = {{"hopper.dat", hopper, 96}, {"flipper.dat", flipper, 100}, {"laminator.dat", lam, 328}};
    Boxes boxes;
    for (const auto& c : cases) {
        const std::string out = dir_.File(c.name);
        ASSERT_TRUE(WriteQlmDatFile(out, c.file)) << c.name;
        EXPECT_EQ(Bytes(out).size(), c.size) << c.name;
        EXPECT_EQ(static_cast<int>(c.size), QlmDatFileSize(c.file.moduleType)) << c.name;
        EXPECT_EQ(Bytes(out), Bytes(ref_.File(c.name))) << c.name;
    }
    // None of the names existed in dir_, so no overwrite question may appear.
    EXPECT_TRUE(boxes.texts.empty());

    // Read back: every field, full texts without terminators.
    QlmDatFile back;
    // Reads the script's file and not the one just written, so a mistake shared by writer and
    // reader can't cancel itself out.
    QlmDatReadResult r = ReadQlmDatFile(ref_.File("laminator.dat"), 5, back);
    EXPECT_EQ(r.status, QlmDatRead::Loaded);
    EXPECT_EQ(r.wordsRead, 55);
    EXPECT_EQ(back.serialText, u"LM00112233445566");
    EXPECT_EQ(back.versionText, u"LAMI V1.00.0");  // 12 of 13 characters
    EXPECT_EQ(back.lcdTitle, u"WELCOME TO BRELO");
    EXPECT_EQ(back.words, lam.words);
}

TEST_F(DataFile, ReadErrorTable) {
    const std::string hopper = Bytes(ref_.File("hopper.dat"));
    const std::string lam = Bytes(ref_.File("laminator.dat"));
    std::string lamV1 = lam;
    // Byte 8 is where the format version begins; the value 1 comes back in the expected message as
    // "file : 1".
    lamV1[8] = 1;
    std::string notMagic = hopper;
    // Breaks the first byte, which turns the file into one that is ignored without a message,
    // unlike a file with a good start that is cut later.
    notMagic[0] = 'X';
    struct Case {
        const char* name;
        std::string bytes;
        int pageType;
        QlmDatRead status;
        std::u16string message;  // "" for none
        int wordsRead;
    };
    // The cut lengths show the layout. At 95 bytes, 76 precede the words and 19 remain, enough for
    // four words of 4 bytes. The laminator's title follows its first 9 words, at 76 + 36 = 112, so
    // a cut at 120 falls inside it and 9 words are reported.
    const Case cases[] = {
        {"whole file", hopper, 7, QlmDatRead::Loaded, u"", 5},
        {"extra bytes after the body", hopper + "tail", 7, QlmDatRead::Loaded, u"", 5},
        {"another module of the same type", hopper, 7, QlmDatRead::Loaded, u"", 5},
        {"an output-hopper file on an input-hopper page", hopper, 1, QlmDatRead::Failed, u"Invalid Data File Type", 0},
        {"not our magic: ignored", notMagic, 7, QlmDatRead::Ignored, u"", 0},
        {"three bytes: ignored", hopper.substr(0, 3), 7, QlmDatRead::Ignored, u"", 0},
        {"cut in the header", hopper.substr(0, 10), 7, QlmDatRead::Failed, u"File is Coruppted !!!\n\nError No. : 0", 0},
        {"cut in the serial number", hopper.substr(0, 60), 7, QlmDatRead::Failed,
         u"File is Coruppted !!!\n\nError No. : 0", 0},
        {"cut to 95 bytes: four words", hopper.substr(0, 95), 7, QlmDatRead::Failed,
         u"File Read Failed !!!\n\nError No. : 0", 4},
        {"laminator of format 1", lamV1, 5, QlmDatRead::Failed, u"Invalid Data File Version (cur : 2, file : 1)", 0},
        {"laminator cut in the LCD title", lam.substr(0, 120), 5, QlmDatRead::Failed,
         u"File Read Failed !!!\n\nError No. : 0", 9},
    };
    for (const auto& c : cases) {
        const std::string path = dir_.Write("case.dat", c.bytes);
        Boxes boxes;
        QlmDatFile out;
        // A stale word is put in first, so the value checks below can tell words read from the
        // file from what was there before.
        out.words = {99};
        const QlmDatReadResult r = ReadQlmDatFile(path, c.pageType, out);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.wordsRead, c.wordsRead) << c.name;
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.texts.empty()) << c.name;
        } else {
            // Fatal on purpose: texts[0] below must not be reached with an empty list.
            ASSERT_EQ(boxes.texts.size(), 1u) << c.name;
            EXPECT_EQ(boxes.texts[0], c.message) << c.name;
        }
        // Only the file cut to 95 bytes reports four words. The words read before the failure are
        // kept: 10 is the hopper's first and 0 its fourth.
        if (c.wordsRead == 4) {
            EXPECT_EQ(out.words[0], 10);
            EXPECT_EQ(out.words[3], 0);
        }
    }
    Boxes boxes;
    QlmDatFile out;
    // A missing file is treated like a foreign one: ignored, with no box.
    EXPECT_EQ(ReadQlmDatFile(dir_.File("missing.dat"), 7, out).status, QlmDatRead::Ignored);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(DataFile, ReplacingAskAndFailedSavesLeaveNothingHalfWritten) {
    QlmDatFile f;
    f.moduleType = 1;
    f.words = {1, 2, 3, 4, 5};
    const std::string path = dir_.Write("old.dat", "old content");
    {
        Boxes boxes;
        // Answering No must make the write return false and leave the old content untouched.
        boxes.answers = {brelo::IDNO};
        EXPECT_FALSE(WriteQlmDatFile(path, f));
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], u"Same file is already exist.\n\nOverwrite?");
        EXPECT_EQ(Bytes(path), "old content");
    }
    {
        Boxes boxes;
        boxes.answers = {brelo::IDYES};
        EXPECT_TRUE(WriteQlmDatFile(path, f));
        // 96 bytes is the full size for five words, so nothing of the old text is left over.
        EXPECT_EQ(Bytes(path).size(), 96u);
    }
    {
        // The folder is a file: nothing can be created there.
        Boxes boxes;
        const std::string bad = dir_.Write("plain", "x") + "/new.dat";
        EXPECT_FALSE(WriteQlmDatFile(bad, f));
        ASSERT_EQ(boxes.texts.size(), 1u);
        // rfind with position 0 tests for a prefix; the error number after it depends on the
        // system and is not compared.
        EXPECT_EQ(boxes.texts[0].rfind(u"File Creation Failed !!!\n\nError No. : ", 0), 0u);
    }
    // No temp file stays behind.
    EXPECT_EQ(std::system(("test $(ls " + dir_.path() + " | wc -l) -eq 2").c_str()), 0);
}

}  // namespace
}  // namespace pendor

#include "PendorIni.h"

namespace pendor {
namespace {

TEST(PendorIniFile, DefaultsAndButtonFlags) {
    brelo::testing::TempDir dir;
    // The folder is global to the process, so it is reset at the end of the test.
    brelo::SetProgramFolderForTests(dir.path() + "/");
    EXPECT_EQ(PendorIniPath(), dir.path() + "/Pendor.ini");
    // No file: every key gives its default, every button is enabled.
    EXPECT_TRUE(PendorButtonEnabled(u"DISPENSER_BUTTON", u"GETCONFIG"));
    EXPECT_EQ(PendorIniInt(u"DISPENSER", u"VALUE01", 12), 12);
    EXPECT_EQ(PendorIniString(u"ECHO", u"StatusBit01", u"Status-01"), u"Status-01");
    // The file appears after the first lookups, so the checks below also show that the earlier
    // defaults were not remembered.
    dir.Write("Pendor.ini",
              "[DISPENSER_BUTTON]\nA=1\nB=0\nC=yes\nD= 1 \nE=10\n[ECHO]\nStatusBit01=Reply\n[DISPENSER]\nVALUE01=-7\n");
    // A button is enabled by the value 1, with blanks around it ignored, or by a missing key.
    // Other values disable it, even 10, which merely begins with 1.
    const struct {
        const char16_t* key;
        bool enabled;
    } cases[] = {{u"A", true}, {u"B", false}, {u"C", false}, {u"D", true}, {u"E", false}, {u"missing", true}};
    // The section is written in capitals in the file and in small letters here, so the match must
    // ignore case.
    for (const auto& c : cases)
        EXPECT_EQ(PendorButtonEnabled(u"dispenser_button", c.key), c.enabled) << brelo::U16ToUtf8(c.key);
    EXPECT_EQ(PendorIniString(u"ECHO", u"StatusBit01", u"Status-01"), u"Reply");
    EXPECT_EQ(PendorIniInt(u"DISPENSER", u"VALUE01", 12), -7);
    brelo::SetProgramFolderForTests("");
}

// The settings file in the program folder names the seven echo flags;
// the status bits keep their numbered defaults.
TEST(PendorIniFile, TheShippedFileNamesTheEchoFlags) {
    brelo::SetProgramFolderForTests(brelo::testing::BinDir() + "/");
    // The names are in bit order: StatusBit01 is names[0] and StatusBit07 is names[6]. The default
    // "-" is not among them, so a missing key fails the check.
    const char16_t* names[] = {u"ERROR", u"Running", u"Card is in", u"Initializing", u"Rejected", u"Reply",
                               u"Broadcast"};
    for (int bit = 1; bit <= 7; ++bit)
        EXPECT_EQ(PendorIniString(u"ECHO", brelo::AsciiToU16("StatusBit0" + std::to_string(bit)), u"-"),
                  names[bit - 1]);
    EXPECT_EQ(PendorIniString(u"FLIPPER STATUS", u"StatusBit01", u"Status-01"), u"Status-01");
    brelo::SetProgramFolderForTests("");
}

}  // namespace
}  // namespace pendor
