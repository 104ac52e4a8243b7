// The filter under a real print server: a private cupsd (own configuration,
// spool and socket in a temp folder) with a queue whose description runs the
// filter for command jobs and whose device is a file. Jobs are submitted with
// lp and the device file is checked.
#include "Process.h"

#include <testing/TempDir.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using brelo::testing::BinDir;
using brelo::testing::TempDir;
using toskel_test::RunProgram;
using toskel_test::RunResult;

namespace {

// Searches fixed folders in order instead of PATH, the sbin ones included because a normal user's
// PATH may lack them. An empty result means not found.
std::string Which(const std::string& name) {
    for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"}) {
        std::string p = std::string(dir) + name;
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return "";
}

// A file that cannot be opened reads as an empty string, so comparing the device file with ""
// passes both when it is empty and when it was never created.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

template <typename Pred>
bool WaitFor(Pred pred, int timeoutMs) {
    // The condition is tried once more after the deadline, so it is checked at least once even
    // with a timeout of 0, and a change during the last sleep still counts.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pred();
}

// Gives each test its own server, queue and folder. SetUp() has to get as far as the queue before
// Submit() can work, and TearDown() stops the server while the folder still exists.
class ToskelCupsd : public ::testing::Test {
protected:
    void SetUp() override {
        cupsd = Which("cupsd");
        lp = Which("lp");
        lpadmin = Which("lpadmin");
        lpstat = Which("lpstat");
        // A skip leaves SetUp() at once, but TearDown() still runs; `pid` is then still -1, which
        // Stop() ignores.
        if (cupsd.empty() || lp.empty() || lpadmin.empty() || lpstat.empty())
            GTEST_SKIP() << "cupsd or its client programs are not installed";
        if (geteuid() != 0) GTEST_SKIP() << "a private cupsd needs to start as root here";

        // The filters run as user lp: it must reach the description, the
        // spool and the self-test files. The server's own data folder is a
        // copy of the installed one made of links, whose data/ holds the
        // self-test files as a printer's set-up would install them.
        chmod(dir.path().c_str(), 0755);
        for (const char* sub : {"root", "spool", "cache", "state", "tmp", "log", "share/data"})
            std::filesystem::create_directories(dir.File(sub));
        namespace fs = std::filesystem;
        // "data" is not linked as a whole, because the self-test files are written into it and
        // would end up in the installed folder. It is a real folder whose installed entries are
        // linked one by one below.
        for (const auto& entry : fs::directory_iterator("/usr/share/cups")) {
            std::string name = entry.path().filename().string();
            if (name != "data") fs::create_symlink(entry.path(), dir.File("share/" + name));
        }
        if (fs::is_directory("/usr/share/cups/data"))
            for (const auto& entry : fs::directory_iterator("/usr/share/cups/data"))
                fs::create_symlink(entry.path(), dir.File("share/data/" + entry.path().filename().string()));
        for (const char* sub : {"share", "share/data"}) chmod(dir.File(sub).c_str(), 0755);
        for (char c : {'p', 's'})
            for (int i = 0; i < 10; ++i) {
                // Builds names such as cardprinter_brelop_s_3.prn for both letters and the digits
                // 0 to 9, nineteen files without the one left out.
                std::string name = std::string("cardprinter_brelop_") + c + "_" + std::to_string(i) + ".prn";
                if (c == 's' && i == 6) continue;  // left out: the job that needs it must fail
                // Each file names itself in its content, so the device file shows which one was
                // sent. The explicit length of 3 keeps the zero byte, which would otherwise end
                // the string; it checks that binary data passes unchanged.
                std::string p = dir.Write("share/data/" + name, std::string("cupsd self-test ") + c +
                                                                     std::to_string(i) + std::string("\0\xff\n", 3));
                chmod(p.c_str(), 0644);
            }
        socket = dir.File("cups.sock");
        // FileDevice is needed for the queue's file: device, which cupsd refuses by default. The
        // folders point into the temp folder, so the installed server's spool and logs are not
        // touched.
        dir.Write("cups-files.conf",
                  "ServerRoot " + dir.File("root") + "\nServerBin /usr/lib/cups\nDataDir " + dir.File("share") + "\n"
                  "RequestRoot " + dir.File("spool") + "\nCacheDir " + dir.File("cache") +
                  "\nStateDir " + dir.File("state") + "\nTempDir " + dir.File("tmp") +
                  "\nErrorLog " + dir.File("log/error_log") + "\nAccessLog " + dir.File("log/access_log") +
                  "\nPageLog " + dir.File("log/page_log") + "\nPrintcap " + dir.File("printcap") +
                  "\nFileDevice Yes\nUser lp\nGroup lp\n");
        // The debug level matters: Submit() finds the end of a job and the filter's messages by
        // reading the error log.
        dir.Write("cupsd.conf", "Listen " + socket +
                                    "\nLogLevel debug\nWebInterface No\nBrowsing No\n"
                                    "<Location />\nOrder allow,deny\nAllow all\n</Location>\n");
        // The cupsFilter2 line sends command files to the built filter. Its path is made absolute
        // because cupsd looks up a relative name in its own filter folder. The defaults YMCKOK and
        // Standard decide the file used when a job gives no options.
        dir.Write("card.ppd",
                  "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                  "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"CARD.PPD\"\n"
                  "*Manufacturer: \"Test\"\n*Product: \"(Card)\"\n*ModelName: \"Card\"\n"
                  "*ShortNickName: \"Card\"\n*NickName: \"Card\"\n*PSVersion: \"(3010.000) 0\"\n"
                  "*LanguageLevel: \"3\"\n*ColorDevice: True\n*DefaultColorSpace: RGB\n*FileSystem: False\n"
                  "*Throughput: \"1\"\n*TTRasterizer: Type42\n*cupsVersion: 2.4\n"
                  "*cupsFilter2: \"application/vnd.cups-command application/vnd.cups-command 0 " +
                      std::filesystem::absolute(BinDir() + "/toskel").string() + "\"\n"
                  "*OpenUI *PageSize/Media Size: PickOne\n*DefaultPageSize: CR80\n*PageSize CR80/CR80: \"\"\n"
                  "*CloseUI: *PageSize\n*DefaultPageRegion: CR80\n*DefaultImageableArea: CR80\n"
                  "*ImageableArea CR80: \"0 0 153 243\"\n*DefaultPaperDimension: CR80\n"
                  "*PaperDimension CR80: \"153 243\"\n"
                  "*OpenUI *BreloRibbon/Ribbon: PickOne\n*DefaultBreloRibbon: YMCKOK\n"
                  "*BreloRibbon YMCKO: \"\"\n*BreloRibbon YMCKOK: \"\"\n*BreloRibbon KO: \"\"\n"
                  "*BreloRibbon B: \"\"\n*BreloRibbon REWRITABLE: \"\"\n*CloseUI: *BreloRibbon\n"
                  "*OpenUI *ColorModel/Colour: PickOne\n*DefaultColorModel: Standard\n"
                  "*ColorModel Premium: \"\"\n*ColorModel Standard: \"\"\n*CloseUI: *ColorModel\n");

        // With -f the server stays in the foreground, so the pid returned by Start() remains the
        // server's own and Stop() reaches it.
        pid = toskel_test::Start({cupsd, "-f", "-c", dir.File("cupsd.conf"), "-s", dir.File("cups-files.conf")},
                                 dir.File("log/cupsd.out"));
        ASSERT_GT(pid, 0);
        // The process exists before its socket answers, and lpadmin would fail in between, so the
        // scheduler is asked until it says it is running.
        ASSERT_TRUE(WaitFor([&] { return RunProgram({lpstat, "-h", socket, "-r"}, {}).out.find("is running") !=
                                         std::string::npos; },
                            15000))
            << ReadAll(dir.File("log/cupsd.out")) << ReadAll(dir.File("log/error_log"));
        // After -p, -E enables the queue and lets it accept jobs. The abort-job policy ends a job
        // whose filter fails, instead of stopping the queue or trying again.
        RunResult r = RunProgram({lpadmin, "-h", socket, "-p", "card", "-E", "-v", "file://" + dir.File("card.out"), "-P",
                           dir.File("card.ppd"), "-o", "printer-error-policy=abort-job"},
                          {});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    void TearDown() override { toskel_test::Stop(pid); }

    // Submits a command file and waits until the server has finished the
    // job, completed or stopped; returns the job's lines of the server log.
    std::string Submit(const std::string& commands, const std::vector<std::string>& options) {
        // The first line is what makes CUPS recognise a command file, the type the description
        // maps to the filter.
        std::string file = dir.Write("job.cmd", "#CUPS-COMMAND\n" + commands);
        chmod(file.c_str(), 0644);
        // Removes what the previous job sent, so that a job without output cannot pass on old
        // content.
        std::remove(dir.File("card.out").c_str());
        std::vector<std::string> argv = {lp, "-h", socket, "-d", "card"};
        for (const auto& o : options) argv.insert(argv.end(), {"-o", o});
        argv.push_back(file);
        RunResult r = RunProgram(argv, {});
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string idText = "request id is card-";
        size_t at = r.out.find(idText);
        if (at == std::string::npos) {
            ADD_FAILURE() << "no job id in: " << r.out;
            return "";
        }
        // lp answers with text like "request id is card-7 (1 file(s))"; atoi stops at the blank
        // and the tag becomes "[Job 7] ". The closing bracket keeps job 1 from matching the lines
        // of job 10.
        std::string tag = "[Job " + std::to_string(std::atoi(r.out.c_str() + at + idText.size())) + "] ";
        std::string log;
        // The lambda stores each reading in `log`, so after the wait it holds the latest lines,
        // also when the time ran out. Both outcomes end the wait, and the caller checks which one
        // it was.
        bool ended = WaitFor(
            [&] {
                log = JobLog(tag);
                return log.find(tag + "Job completed.") != std::string::npos ||
                       log.find(tag + "Job stopped") != std::string::npos;
            },
            30000);
        EXPECT_TRUE(ended) << "job did not end:\n" << log;
        return log;
    }
    // The lines of the server log that carry this job's tag.
    std::string JobLog(const std::string& tag) const {
        // Reads the whole log anew on each call, since the server keeps adding to it during the
        // wait.
        std::istringstream in(ReadAll(dir.File("log/error_log")));
        std::string line, lines;
        while (std::getline(in, line))
            if (line.find(tag) != std::string::npos) lines += line + "\n";
        return lines;
    }

    TempDir dir;
    std::string cupsd, lp, lpadmin, lpstat, socket;
    pid_t pid = -1;
};

TEST_F(ToskelCupsd, SelfTestPagesThroughAPrintQueue) {
    // The letter in the file name follows the colour model, s for Standard and p for Premium, and
    // the digit follows the ribbon: YMCKOK gives 1, KO 3 and REWRITABLE 9.
    struct Case {
        std::vector<std::string> options;
        std::string expected;
    } cases[] = {
        {{}, "cupsd self-test s1"},  // the description's defaults
        {{"BreloRibbon=KO", "ColorModel=Premium"}, "cupsd self-test p3"},
        {{"BreloRibbon=REWRITABLE"}, "cupsd self-test s9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        std::string log = Submit("PrintSelfTestPage\n", c.options);
        EXPECT_NE(log.find("Job completed."), std::string::npos) << log;
        // The exact comparison also shows that nothing was added before or after the file's bytes.
        EXPECT_EQ(ReadAll(dir.File("card.out")), c.expected + std::string("\0\xff\n", 3)) << log;
    }
}

TEST_F(ToskelCupsd, LevelsUnknownCommandsAndAMissingSelfTestFile) {
    // An unknown command is only reported in the log. The job still completes, and neither command
    // sends anything to the device.
    std::string log = Submit("ReportLevels\nFeedCard\n", {});
    EXPECT_NE(log.find("Job completed."), std::string::npos) << log;
    EXPECT_NE(log.find("CupsBreloCmdReportLevels(): return ..."), std::string::npos) << log;
    // The server log escapes the quotes of the message.
    EXPECT_NE(log.find("toskel: Invalid command\\\"FeedCard\\\""), std::string::npos) << log;
    EXPECT_EQ(ReadAll(dir.File("card.out")), "");

    // Ribbon B with the default colour model leads to s_6, the file SetUp() leaves out. The filter
    // must name the full path, exit with 1 and have its job stopped, with the device file still
    // empty.
    log = Submit("PrintSelfTestPage\n", {"BreloRibbon=B"});
    EXPECT_NE(log.find("Cannot open self-test file " + dir.File("share/data/cardprinter_brelop_s_6.prn")),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("toskel) stopped with status 1"), std::string::npos) << log;
    EXPECT_NE(log.find("Job stopped due to filter errors"), std::string::npos) << log;
    EXPECT_EQ(ReadAll(dir.File("card.out")), "");
}

// The README's lines for trying the filter, run as written from the source
// folder against this server: the queue with the shipped description, then
// a self-test job.
TEST_F(ToskelCupsd, TheReadmeCommands) {
    namespace fs = std::filesystem;
    const std::string source = brelo::testing::SourceDir();
    std::error_code ec;
    // With the error code form a missing build folder gives false instead of an exception, so the
    // test is skipped in that case too.
    if (!fs::equivalent(source + "/build/bin", BinDir(), ec))
        GTEST_SKIP() << "the README's commands name " << source << "/build, this build is elsewhere";
    std::istringstream readme(ReadAll(source + "/README.md"));
    std::vector<std::string> lines;
    bool inSection = false;
    for (std::string line; std::getline(readme, line);) {
        // A second-level heading switches the section on or off, so indented lines elsewhere in
        // the README are not run. Within it only the lpadmin line and the one piping into lp are
        // taken, without their indent of four blanks.
        if (line.rfind("## ", 0) == 0) inSection = line == "## Trying each program";
        if (inSection && line.rfind("    ", 0) == 0 &&
            (line.find("lpadmin ") != std::string::npos || line.find("| lp ") != std::string::npos))
            lines.push_back(line.substr(4));
    }
    // Fails when the README gains or loses such a command, rather than quietly running fewer.
    ASSERT_EQ(lines.size(), 2u);
    std::string jobOut;
    for (const std::string& line : lines) {
        // CUPS_SERVER turns the unchanged commands to the private server. PATH has to be passed on
        // explicitly, because RunProgram() gives the child only the variables listed.
        RunResult r = RunProgram({"/bin/sh", "-c", "cd '" + source + "' && " + line},
                                 {"CUPS_SERVER=" + socket, std::string("PATH=") + std::getenv("PATH")});
        ASSERT_EQ(r.status, 0) << line << "\n" << r.err;
        jobOut += r.out;
    }
    // The queue name comes from the README's own lpadmin command, not from the "card" queue made
    // in SetUp().
    const std::string idText = "request id is BreloCard-";
    const size_t at = jobOut.find(idText);
    ASSERT_NE(at, std::string::npos) << jobOut;
    const std::string tag = "[Job " + std::to_string(std::atoi(jobOut.c_str() + at + idText.size())) + "] ";
    std::string log;
    EXPECT_TRUE(WaitFor([&] {
        log = JobLog(tag);
        return log.find(tag + "Job completed.") != std::string::npos ||
               log.find(tag + "Job stopped") != std::string::npos;
    }, 30000));
    EXPECT_NE(log.find(tag + "Job completed."), std::string::npos) << log;
    // The log must show the file in the test's data folder, which proves that the job ran on this
    // server and not on an installed one.
    EXPECT_NE(log.find("CupsBreloCmdPrintSelfTestPage prn= " + dir.File("share/data/cardprinter_brelop_s_3.prn")),
              std::string::npos)
        << log;
}

}  // namespace
