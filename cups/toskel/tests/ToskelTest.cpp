// The filter run as the print system runs it: argument list, environment
// with PPD, the command file on standard input or named by argument 6.
#include "Process.h"

#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using brelo::testing::BinDir;
using brelo::testing::TempDir;
using toskel_test::RunProgram;
using toskel_test::RunResult;

namespace {

// The position of a name is the number in the self-test file's name, so the order must match
// kRibbons in toskel.cpp. KO at index 3 stands for cardprinter_brelop_s_3.prn or its "p" twin.
const char* const kRibbonNames[] = {"YMCKO", "YMCKOK", "hYMCKO", "KO",     "K",
                                    "BO",    "B",      "YMC",    "YMCKFO", "REWRITABLE"};

std::string Toskel() { return BinDir() + "/toskel"; }

// Reads in binary so that the bytes arrive unchanged. A file that cannot be opened gives an empty
// string, not an error, so callers notice it only by what follows.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A printer description with the two options the filter reads; an empty
// default leaves that option out.
std::string Ppd(const std::string& ribbonDefault, const std::string& colourDefault) {
    std::string s =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
        "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"CARD.PPD\"\n"
        "*Manufacturer: \"Test\"\n*Product: \"(Card)\"\n*ModelName: \"Card\"\n"
        "*ShortNickName: \"Card\"\n*NickName: \"Card\"\n*ColorDevice: True\n";
    // With the option left out, ppdFindOption finds nothing to take a default from, so the filter
    // falls back to ribbon 0 or colour letter "s".
    if (!ribbonDefault.empty()) {
        s += "*OpenUI *BreloRibbon/Ribbon: PickOne\n*DefaultBreloRibbon: " + ribbonDefault + "\n";
        for (const char* r : kRibbonNames) s += std::string("*BreloRibbon ") + r + ": \"\"\n";
        s += "*CloseUI: *BreloRibbon\n";
    }
    if (!colourDefault.empty()) {
        s += "*OpenUI *ColorModel/Colour: PickOne\n*DefaultColorModel: " + colourDefault +
             "\n*ColorModel Premium: \"\"\n*ColorModel Standard: \"\"\n*CloseUI: *ColorModel\n";
    }
    return s;
}

// Its own self-test files: each names its colour letter and ribbon index,
// with bytes that a text-mode copy would change.
class ToskelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The files go under "data/" because the filter appends that folder to CUPS_DATADIR. All
        // twenty exist before each test, so a wrong choice sends the wrong content instead of
        // failing to open.
        for (char c : {'p', 's'})
            for (int i = 0; i < 10; ++i) dir.Write("data/" + FileName(c, i), Content(c, i));
        ppd = dir.Write("card.ppd", Ppd("YMCKO", "Standard"));
    }
    static std::string FileName(char c, int i) {
        return std::string("cardprinter_brelop_") + c + "_" + std::to_string(i) + ".prn";
    }
    static std::string Content(char c, int i) {
        // The length 5 is needed: without it the string would end at the leading zero byte and the
        // tail would be lost. Each content is 10 + 2 + 5 = 17 bytes long.
        return std::string("self-test ") + c + std::to_string(i) + std::string("\0\r\n\x1a\xff", 5);
    }
    // An empty path leaves PPD out of the list, which is how a test runs the filter without a
    // printer description.
    std::vector<std::string> Env(const std::string& ppdPath) const {
        std::vector<std::string> env = {"CUPS_DATADIR=" + dir.path()};
        if (!ppdPath.empty()) env.push_back("PPD=" + ppdPath);
        return env;
    }
    // Runs the filter on a command file named by argument 6.
    RunResult RunCommands(const std::string& commands, const std::string& options, const std::string& ppdPath) {
        // Every call rewrites the same job.cmd, so a test's loop can call this again and again.
        // The list below has seven entries, program name included, which is the count that makes
        // the filter open the last one as its command file.
        std::string cmd = dir.Write("job.cmd", commands);
        return RunProgram({Toskel(), "7", "user", "title", "1", options, cmd}, Env(ppdPath));
    }
    TempDir dir;
    std::string ppd;
};

TEST_F(ToskelTest, SelfTestFileChosenByRibbonAndColourModel) {
    struct Case {
        std::string options, ppdRibbon, ppdColour;
        char colour;
        int ribbon;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 10; ++i) {
        // Each ribbon is tried twice: with Premium named in the job, and with no colour option,
        // where the description's default Standard must give "s".
        cases.push_back({std::string("BreloRibbon=") + kRibbonNames[i] + " ColorModel=Premium", "YMCKO", "Standard",
                         'p', i});
        cases.push_back({std::string("BreloRibbon=") + kRibbonNames[i], "YMCKO", "Standard", 's', i});
    }
    cases.push_back({"ColorModel=premium", "YMCKO", "Standard", 's', 0});  // the choice is case-sensitive
    cases.push_back({"BreloRibbon=ko", "YMCKO", "Standard", 's', 0});
    // The job's value hides the default even though it matches no ribbon, so the result is the
    // fallback 0 and not 3, the index of the default KO.
    cases.push_back({"BreloRibbon=Unknown", "KO", "Standard", 's', 0});  // a job option that matches nothing
    cases.push_back({"", "KO", "Premium", 'p', 3});                      // the description's defaults
    cases.push_back({"BreloRibbon=KO", "YMCKOK", "Standard", 's', 3});   // job option over the default
    cases.push_back({"ColorModel=Standard", "B", "Premium", 's', 6});
    cases.push_back({"", "", "", 's', 0});  // neither job option nor default
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options + " / " + c.ppdRibbon + " / " + c.ppdColour);
        std::string p = dir.Write("case.ppd", Ppd(c.ppdRibbon, c.ppdColour));
        RunResult r = RunCommands("PrintSelfTestPage\n", c.options, p);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, Content(c.colour, c.ribbon));
        // The filter writes this path before it opens the file. The newline in the searched text
        // makes sure that the path ends there.
        EXPECT_NE(r.err.find("prn= " + dir.File("data/" + FileName(c.colour, c.ribbon)) + "\n"),
                  std::string::npos)
            << r.err;
    }
}

TEST_F(ToskelTest, MessagesOfASelfTestJob) {
    // cupsFileGetConf skips the blank line and the lines starting with "#", so just one config
    // notice is expected.
    RunResult r = RunCommands("#CUPS-COMMAND\n\n# a comment\nPrintSelfTestPage\n", "", ppd);
    std::string path = dir.File("data/cardprinter_brelop_s_0.prn");
    std::string n = std::to_string(Content('s', 0).size());
    EXPECT_EQ(r.status, 0);
    // The whole text is compared, so an extra message fails the test too. The 17 bytes are fewer
    // than the copy buffer holds, so the copy loop ends after one round and each length message
    // appears once.
    EXPECT_EQ(r.err,
              "NOTICE: toskel: Started ...\n"
              "NOTICE: toskel: config: PrintSelfTestPage\n"
              "DEBUG: CupsBreloCmdPrintSelfTestPage prn= " + path + "\n"
              "DEBUG: CupsBreloCmdPrintSelfTestPage length= " + n + "\n"
              "DEBUG: CupsBreloCmdPrintSelfTestPage fwrite= " + n + "\n"
              "DEBUG: CupsBreloCmdPrintSelfTestPage after fwrite= " + n + "\n"
              "NOTICE: toskel: Finished ...\n");
}

TEST_F(ToskelTest, CommandFileOnStandardInput) {
    // Six arguments, program name included, make the filter read standard input. The lower-case
    // command must still be accepted, since command names are compared without regard to case,
    // unlike option choices.
    std::string cmd = dir.Write("stdin.cmd", "printselftestpage\nReportLevels\n");
    RunResult r = RunProgram({Toskel(), "7", "user", "title", "1", "BreloRibbon=K ColorModel=Premium"}, Env(ppd), cmd);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Content('p', 4));
    EXPECT_NE(r.err.find("DEBUG: CupsBreloCmdReportLevels(): return ...\n"), std::string::npos) << r.err;
}

TEST_F(ToskelTest, UnknownDirectiveReportedAndTheOthersStillRunInOrder) {
    // The word after CleanPrinter is split off as the command's value, so the messages show the
    // name alone. An unknown command is reported but does not mark the job as failed, hence status
    // 0, and both spellings of the self-test command send file 5, the index of BO.
    RunResult r = RunCommands("ReportLevels\nCleanPrinter now\nPRINTSELFTESTPAGE\nPrintSelfTestPage\n",
                              "BreloRibbon=BO", ppd);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Content('s', 5) + Content('s', 5));
    std::vector<std::string> expected = {
        "NOTICE: toskel: config: ReportLevels\n",
        "DEBUG: CupsBreloCmdReportLevels(): return ...\n",
        "NOTICE: toskel: config: CleanPrinter\n",
        "ERROR: toskel: Invalid command\"CleanPrinter\"\n",
        "NOTICE: toskel: config: PRINTSELFTESTPAGE\n",
        "NOTICE: toskel: config: PrintSelfTestPage\n",
        "NOTICE: toskel: Finished ...\n",
    };
    // Each search starts where the last match ended, so the lines must come in this order, while
    // other lines, such as the copy's DEBUG messages, may stand between them.
    size_t at = 0;
    for (const auto& line : expected) {
        size_t found = r.err.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " in order in:\n" << r.err;
        at = found + line.size();
    }
}

TEST_F(ToskelTest, WrongArgumentCounts) {
    std::string cmd = dir.Write("job.cmd", "PrintSelfTestPage\n");
    // The counts are 1, 5 and 8, program name included; the filter accepts 6 and 7. The 5 and 8
    // cases sit just outside that range.
    std::vector<std::vector<std::string>> argvs = {
        {Toskel()},
        {Toskel(), "7", "user", "title", "1"},
        {Toskel(), "7", "user", "title", "1", "", cmd, "extra"},
    };
    for (const auto& argv : argvs) {
        SCOPED_TRACE(argv.size());
        RunResult r = RunProgram(argv, Env(ppd));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        // The filter returns before it reads options or the description, so there is no "Finished"
        // notice.
        EXPECT_EQ(r.err, "NOTICE: toskel: Started ...\nERROR: toskel: Wrong number of arguments\n");
    }
}

TEST_F(ToskelTest, UnreadableCommandFile) {
    std::string missing = dir.File("no-such.cmd");
    // The command file is opened before the printer description, so the valid PPD passed here
    // plays no part and the run ends without a "Finished" notice.
    RunResult r = RunProgram({Toskel(), "7", "user", "title", "1", "", missing}, Env(ppd));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "NOTICE: toskel: Started ...\nERROR: toskel: Fail to open " + missing + "\n");
}

// Runs that send nothing to the printer, with every message they write.
TEST_F(ToskelTest, RunsThatSendNothing) {
    // A description that cannot be opened skips the command loop but not the cleanup after it, so
    // "Finished" still appears and the status stays 0.
    const std::string noPpd = "NOTICE: toskel: Started ...\nERROR: toskel: Fail to open ppd file\n"
                              "NOTICE: toskel: Finished ...\n";
    struct Case {
        std::string commands, ppdPath, err;
    } cases[] = {
        {"ReportLevels\n", ppd,
         "NOTICE: toskel: Started ...\nNOTICE: toskel: config: ReportLevels\n"
         "DEBUG: CupsBreloCmdReportLevels(): return ...\nNOTICE: toskel: Finished ...\n"},
        {"", ppd, "NOTICE: toskel: Started ...\nNOTICE: toskel: Finished ...\n"},
        // Without a printer description no command is read.
        {"PrintSelfTestPage\n", "", noPpd},
        {"PrintSelfTestPage\n", dir.File("missing.ppd"), noPpd},
        {"PrintSelfTestPage\n", dir.Write("bad.ppd", "not a description\n"), noPpd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commands + " / " + c.ppdPath);
        RunResult r = RunCommands(c.commands, "", c.ppdPath);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(ToskelTest, MissingOrEmptySelfTestFileFailsTheJob) {
    // The default Standard gives the letter "s", so KO now meets a missing file 3 and K an empty
    // file 4.
    std::remove(dir.File("data/cardprinter_brelop_s_3.prn").c_str());
    dir.Write("data/cardprinter_brelop_s_4.prn", "");
    struct Case {
        std::string ribbon, error;
    } cases[] = {
        {"KO", "ERROR: toskel: Cannot open self-test file " + dir.File("data/cardprinter_brelop_s_3.prn")},
        {"K", "ERROR: toskel: Self-test file " + dir.File("data/cardprinter_brelop_s_4.prn") + " is empty\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ribbon);
        RunResult r = RunCommands("PrintSelfTestPage\nReportLevels\n", "BreloRibbon=" + c.ribbon, ppd);
        // The failure is remembered until all commands have run, and only then turned into the
        // exit status.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        // The remaining commands still run and the filter ends normally.
        EXPECT_NE(r.err.find("DEBUG: CupsBreloCmdReportLevels(): return ...\nNOTICE: toskel: Finished ...\n"),
                  std::string::npos)
            << r.err;
    }
}

TEST_F(ToskelTest, FileLargerThanTheCopyBufferIsSentWhole) {
    // 6 MiB is 6291456 bytes and the copy buffer holds 5242880, so the filter needs two rounds: a
    // full buffer and a rest of 1048576. The short second read ends the loop.
    std::string big(6 * 1024 * 1024, '\0');
    // The step of 7 runs through all 256 byte values, and i / 4096 shifts the pattern by one per
    // block: byte 0 is 0, byte 4096 is 1.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7 + i / 4096) & 0xff);
    dir.Write("data/cardprinter_brelop_p_8.prn", big);
    RunResult r = RunCommands("PrintSelfTestPage\n", "BreloRibbon=YMCKFO ColorModel=Premium", ppd);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.size(), big.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of binary data.
    EXPECT_TRUE(r.out == big);
    EXPECT_NE(r.err.find("length= 5242880\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("length= 1048576\n"), std::string::npos) << r.err;
}

TEST_F(ToskelTest, FailedWriteToThePrinterFailsTheJob) {
    std::string cmd = dir.Write("job.cmd", "PrintSelfTestPage\n");
    // Writes to /dev/full fail with "no space left". So few bytes can sit in the stdio buffer with
    // fwrite reporting success, so it is the fflush after it that brings the error to light.
    RunResult r = RunProgram({Toskel(), "7", "user", "title", "1", "", cmd}, Env(ppd), "/dev/null", "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ERROR: toskel: Cannot send self-test file"), std::string::npos) << r.err;
}

// The project's own self-test files, placed in a print server's data folder,
// serve every ribbon and colour model.
TEST(ToskelShippedFiles, ShippedSelfTestFilesServeEveryRibbon) {
    const char* sourceDir = std::getenv("BRELO_SOURCE_DIR");
    // The assertion ends the test here, before a null pointer could reach the std::string
    // constructor below.
    ASSERT_NE(sourceDir, nullptr) << "run under ctest, which names the source folder";
    TempDir dir;
    std::string source = std::string(sourceDir) + "/resources/selftest/";
    std::string p = dir.Write("card.ppd", Ppd("YMCKO", "Standard"));
    std::string cmd = dir.Write("job.cmd", "PrintSelfTestPage\n");
    for (const char* colour : {"Premium", "Standard"}) {
        for (int i = 0; i < 10; ++i) {
            std::string name = std::string("cardprinter_brelop_") + (colour[0] == 'P' ? "p" : "s") + "_" +
                               std::to_string(i) + ".prn";
            // A source file that cannot be read is stored as an empty one, which the filter
            // rejects, so the gap shows up as status 1 in the second loop.
            dir.Write("data/" + name, ReadAll(source + name));
        }
    }
    for (const char* colour : {"Premium", "Standard"}) {
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(std::string(colour) + " " + kRibbonNames[i]);
            std::string options = std::string("ColorModel=") + colour + " BreloRibbon=" + kRibbonNames[i];
            RunResult r =
                RunProgram({Toskel(), "1", "user", "title", "1", options, cmd}, {"PPD=" + p, "CUPS_DATADIR=" + dir.path()});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_FALSE(r.out.empty());
            // The files carry their own ribbon number and name, such as "ribbon=3 (KO)". The
            // closing bracket keeps K from matching KO.
            EXPECT_NE(r.out.find(std::string("ribbon=") + std::to_string(i) + " (" + kRibbonNames[i] + ")"),
                      std::string::npos);
        }
    }
}

// Without CUPS_DATADIR the filter looks in the print server's standard data
// folder.
TEST(ToskelShippedFiles, DefaultDataFolderWithoutTheVariable) {
    TempDir dir;
    std::string p = dir.Write("card.ppd", Ppd("YMCKO", "Standard"));
    std::string cmd = dir.Write("job.cmd", "PrintSelfTestPage\n");
    // An empty variable and an unset one must both lead to the default folder. The casts give both
    // list elements the same type, without which the loop would not compile.
    for (const char* value : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
        std::vector<std::string> env = {"PPD=" + p};
        if (value) env.push_back(std::string("CUPS_DATADIR=") + value);
        RunResult r = RunProgram({Toskel(), "1", "user", "title", "1", "BreloRibbon=KO", cmd}, env);
        // Only the path message is checked, as it is written before the file is opened; status and
        // output depend on whether the machine has that file.
        EXPECT_NE(r.err.find("DEBUG: CupsBreloCmdPrintSelfTestPage prn= /usr/share/cups/data/cardprinter_brelop_s_3.prn\n"),
                  std::string::npos)
            << r.err;
    }
}

}  // namespace
