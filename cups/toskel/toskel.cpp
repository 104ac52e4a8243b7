// toskel: the print system's filter for command jobs sent to a card printer
// queue. It reads the command file (standard input or the file named by the
// sixth argument), carries out the commands it knows and writes what the
// printer must receive to standard output. Notices and errors go to
// standard error in the print system's prefixed form ("NOTICE: ", ...).
#include <cups/cups.h>
#include <cups/ppd.h>

#include <platform/Clock.h>
#include <platform/Format.h>
#include <platform/Paths.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

namespace {

// The stored self-test print files lie in the "data" folder of the print
// server's data directory, which the server hands every filter in
// CUPS_DATADIR.
constexpr const char* kDataDirEnv = "CUPS_DATADIR";
constexpr const char* kDefaultDataFolder = "/usr/share/cups/data";
// One read and one write through this buffer for every file that fits it;
// larger files are copied whole, one buffer at a time.
constexpr std::size_t kCopyBufferSize = 0x500000;

template <typename... Args>
void Message(std::string_view format, const Args&... args) {
    std::string line = brelo::Format8(format, args...);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

// True when the job option `name` (or, without one, the printer
// description's default choice) is exactly `choice`.
bool GetOptionChoiceMatch(int numOptions, cups_option_t* options, ppd_file_t* ppd, const char* name,
                          const char* choice) {
    if (!name || !choice) return false;
    const char* value = cupsGetOption(name, numOptions, options);
    if (!value && ppd) {
        ppd_option_t* option = ppdFindOption(ppd, name);
        if (option) value = option->defchoice;
    }
    if (!value) return false;
    return std::strcmp(value, choice) == 0;
}

const char* const kRibbons[] = {"YMCKO", "YMCKOK", "hYMCKO", "KO", "K", "BO", "B", "YMC", "YMCKFO", "REWRITABLE"};

std::string SelfTestFolder() {
    const char* env = std::getenv(kDataDirEnv);
    if (env && *env) return brelo::JoinPath(env, "data");
    return kDefaultDataFolder;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Copies the stored self-test print file for the job's ribbon and colour
// model to standard output. 1 when the whole file was sent, -1 otherwise
// (with an error message saying why).
int CupsBreloCmdPrintSelfTestPage(int numOptions, cups_option_t* options, ppd_file_t* ppd) {
    int ribbon = 0;
    for (int i = 0; i < static_cast<int>(std::size(kRibbons)); ++i) {
        if (GetOptionChoiceMatch(numOptions, options, ppd, "BreloRibbon", kRibbons[i])) {
            ribbon = i;
            break;
        }
    }
    char colour = GetOptionChoiceMatch(numOptions, options, ppd, "ColorModel", "Premium") ? 'p' : 's';

    std::string name = brelo::Format8("cardprinter_brelop_%c_%d.prn", colour, ribbon);
    std::string path = brelo::JoinPath(SelfTestFolder(), name);
    Message("DEBUG: CupsBreloCmdPrintSelfTestPage prn= %s\n", path);

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        Message("ERROR: toskel: Cannot open self-test file %s: %s\n", path, std::strerror(errno));
        return -1;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyBufferSize]);
    if (!buffer) {
        Message("ERROR: toskel: Out of memory for self-test file %s\n", path);
        return -1;
    }

    std::size_t total = 0;
    for (;;) {
        std::size_t length = std::fread(buffer.get(), 1, kCopyBufferSize, file.get());
        if (std::ferror(file.get())) {
            Message("ERROR: toskel: Cannot read self-test file %s: %s\n", path, std::strerror(errno));
            return -1;
        }
        if (length == 0) break;
        Message("DEBUG: CupsBreloCmdPrintSelfTestPage length= %d\n", length);
        Message("DEBUG: CupsBreloCmdPrintSelfTestPage fwrite= %d\n", length);
        std::size_t written = std::fwrite(buffer.get(), 1, length, stdout);
        bool sent = written == length && std::fflush(stdout) == 0;
        Message("DEBUG: CupsBreloCmdPrintSelfTestPage after fwrite= %d\n", written);
        if (!sent) {
            Message("ERROR: toskel: Cannot send self-test file %s to the printer: %s\n", path, std::strerror(errno));
            return -1;
        }
        total += length;
        if (length < kCopyBufferSize) break;
    }
    if (total == 0) {
        Message("ERROR: toskel: Self-test file %s is empty\n", path);
        return -1;
    }
    return 1;
}

}  // namespace

// The filter's run on its arguments (the fuzz targets call it directly).
int ToskelMain(int argc, char* argv[]) {
    Message("NOTICE: toskel: Started ...\n");

    cups_file_t* input = nullptr;
    if (argc == 6) {
        input = cupsFileStdin();
    } else if (argc == 7) {
        input = cupsFileOpen(argv[6], "r");
        if (!input) {
            Message("ERROR: toskel: Fail to open %s\n", argv[6]);
            brelo::Sleep(1000);
            return 1;
        }
    } else {
        Message("ERROR: toskel: Wrong number of arguments\n");
        return 1;
    }

    cups_option_t* options = nullptr;
    int numOptions = cupsParseOptions(argv[5], 0, &options);

    // A failed self-test page makes the job fail; every other command still runs.
    bool failed = false;
    const char* ppdName = std::getenv("PPD");
    ppd_file_t* ppd = ppdName ? ppdOpenFile(ppdName) : nullptr;
    if (!ppd) {
        Message("ERROR: toskel: Fail to open ppd file\n");
    } else {
        char line[1024];
        char* value = nullptr;
        int lineNumber = 0;
        while (cupsFileGetConf(input, line, sizeof(line), &value, &lineNumber)) {
            Message("NOTICE: toskel: config: %s\n", line);
            if (strcasecmp(line, "ReportLevels") == 0) {
                Message("DEBUG: CupsBreloCmdReportLevels(): return ...\n");
            } else if (strcasecmp(line, "PrintSelfTestPage") == 0) {
                if (CupsBreloCmdPrintSelfTestPage(numOptions, options, ppd) < 0) failed = true;
            } else {
                Message("ERROR: toskel: Invalid command\"%s\"\n", line);
            }
        }
        ppdClose(ppd);
    }

    if (numOptions > 0) cupsFreeOptions(numOptions, options);
    cupsFileClose(input);
    Message("NOTICE: toskel: Finished ...\n");
    return failed ? 1 : 0;
}

#ifndef TOSKEL_NO_MAIN
int main(int argc, char* argv[]) { return ToskelMain(argc, argv); }
#endif
