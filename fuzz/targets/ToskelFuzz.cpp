// The print system filter for command jobs. Built twice:
//  - fuzz_toskel_input: the job's command file, read with a fixed printer
//    description and job options;
//  - fuzz_toskel_ppd (TOSKEL_FUZZ_PPD): the job options and the printer
//    description the filter takes its choices from, with a fixed command
//    file ("options" part, "ppd" part, separated by kPartSeparator).
// Self-test print files lie in a scratch data folder; what the filter sends
// to the printer goes to standard output.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "platform/Clock.h"

int ToskelMain(int argc, char* argv[]);

namespace {

const char* const kRibbons[] = {"YMCKO", "YMCKOK", "hYMCKO", "KO", "K", "BO", "B", "YMC", "YMCKFO", "REWRITABLE"};

std::string Ppd(const std::string& ribbonDefault, const std::string& colourDefault) {
    std::string s =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
        "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"CARD.PPD\"\n"
        "*Manufacturer: \"Brelo\"\n*Product: \"(Card)\"\n*ModelName: \"Card\"\n"
        "*ShortNickName: \"Card\"\n*NickName: \"Card\"\n*ColorDevice: True\n"
        "*OpenUI *BreloRibbon/Ribbon: PickOne\n*DefaultBreloRibbon: " + ribbonDefault + "\n";
    for (const char* r : kRibbons) s += std::string("*BreloRibbon ") + r + ": \"\"\n";
    s += "*CloseUI: *BreloRibbon\n*OpenUI *ColorModel/Colour: PickOne\n*DefaultColorModel: " + colourDefault +
         "\n*ColorModel Premium: \"\"\n*ColorModel Standard: \"\"\n*CloseUI: *ColorModel\n";
    return s;
}

int Run(const std::string& options, const std::string& ppd, const std::string& commands) {
    const std::string ppdPath = brelo::fuzz::ScratchPath("card.ppd");
    const std::string cmdPath = brelo::fuzz::ScratchPath("job.cmd");
    if (!brelo::fuzz::WriteBytes(ppdPath, ppd) || !brelo::fuzz::WriteBytes(cmdPath, commands)) return 0;
    ::setenv("PPD", ppdPath.c_str(), 1);
    std::string a0 = "toskel", a1 = "7", a2 = "user", a3 = "title", a4 = "1", a5 = options, a6 = cmdPath;
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), a6.data(), nullptr};
    return ToskelMain(7, argv);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string root = brelo::fuzz::ScratchFolder();
    ::setenv("CUPS_DATADIR", root.c_str(), 1);
    brelo::SetSleepScale(0);
    brelo::fuzz::SilenceOutput();
    std::system(("mkdir -p '" + root + "data'").c_str());
    for (char c : {'p', 's'})
        for (int i = 0; i < 10; ++i)
            brelo::fuzz::WriteBytes(root + "data/cardprinter_brelop_" + c + "_" + std::to_string(i) + ".prn",
                                    std::string("\x1B%-12345X@PJL self-test ") + c + std::to_string(i) + "\r\n\x1A\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
#ifdef TOSKEL_FUZZ_PPD
    brelo::fuzz::Cursor c(data, size);
    const std::string options(c.Piece(brelo::fuzz::kPartSeparator));
    const std::string ppd(c.Rest());
    Run(options, ppd, "#CUPS-COMMAND\nPrintSelfTestPage\nReportLevels\n");
#else
    Run("BreloRibbon=KO ColorModel=Premium", Ppd("YMCKO", "Standard"), in);
#endif
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    const std::string sep(brelo::fuzz::kPartSeparator);
#ifdef TOSKEL_FUZZ_PPD
    bool ok = brelo::fuzz::WriteSeed(folder, "options-and-ppd", "BreloRibbon=YMCKOK ColorModel=Standard copies=1" + sep + Ppd("KO", "Premium"));
    ok &= brelo::fuzz::WriteSeed(folder, "ppd-defaults", sep + Ppd("REWRITABLE", "Standard"));
#else
    bool ok = brelo::fuzz::WriteSeed(folder, "self-test", "#CUPS-COMMAND\n\n# a comment\nPrintSelfTestPage\n");
    ok &= brelo::fuzz::WriteSeed(folder, "levels-and-unknown", "#CUPS-COMMAND\nReportLevels\nCleanHead now\nPrintSelfTestPage\n");
#endif
    return ok ? 0 : 1;
}
