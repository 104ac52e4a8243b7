// The save of a project file: its twenty keys in one batch over the file as
// the program writes it (UTF-16LE, CRLF), with field lists of a large design,
// and over the same file grown by lines the program does not know (a file
// edited elsewhere or damaged). The writer that looks up each key afresh
// against the one-pass writer, then the whole save to disk.
#include <benchmark/benchmark.h>
#include <cstdlib>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/Profile.h"

namespace {

std::u16string List(const char16_t* prefix, int count) {
    std::u16string out;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) out += u'|';
        out += prefix + std::u16string(i < 10 ? u"0" : u"") + std::u16string(1, u'0' + i % 10);
    }
    return out;
}

// The keys of a project file save in the order the program writes them.
std::vector<brelo::ProfileEntry> SaveEntries(const std::u16string& mark) {
    return {{u"CBD", u"CBD_Name", u"Staff.cbd"},
            {u"DB", u"UID", u""},
            {u"DB", u"SQLiteDBPath", u"/home/user/Projects/Staff/Staff.db"},
            {u"DB", u"SQLiteDBName", u"Staff.db"},
            {u"DB", u"TableName", u"Staff_tbl"},
            {u"DB", u"PWD", u"FALSE"},
            {u"BIND", u"CBD_Fields", List(u"Field", 40)},
            {u"BIND", u"TBL_Fields", List(u"Column", 40)},
            {u"BIND", u"Col_Widths", List(u"", 40)},
            {u"PRINT", u"PRTMARK_FName", u"PRTMARK"},
            {u"PRINT", u"PRTINFO_FName", u"PRTINFO"},
            {u"ICEncoding", u"Setup", u"TRUE"},
            {u"ICEncoding", u"Type", u"Mifare"},
            {u"ICEncoding", u"Fields", List(u"Field", 8)},
            {u"ICEncoding", u"Outputs", List(u"Out", 8)},
            {u"RFEncoding", u"Setup", u"FALSE"},
            {u"RFEncoding", u"Type", u""},
            {u"RFEncoding", u"Fields", u""},
            {u"RFEncoding", u"Outputs", u""},
            {u"BACKUP", u"Backup", mark}};
}

// The file as an earlier save left it, with `extra` unknown lines in [DB].
std::string ProjectFile(int extra) {
    std::u16string text;
    std::u16string section;
    for (const auto& e : SaveEntries(u"FALSE")) {
        if (e.section != section) {
            section = e.section;
            text += u"[" + section + u"]\r\n";
            if (section == u"BIND")
                for (int i = 0; i < extra; ++i) text += u"Unknown" + std::u16string(1, u'A' + i % 26) + u"=x\r\n";
        }
        text += e.key + u"=" + e.value + u"\r\n";
    }
    std::string bytes("\xFF\xFE", 2);
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// The bytes of a save that changes one value, by either writer.
void BM_SaveBytes(benchmark::State& state, bool inTurn) {
    const std::string before = ProjectFile(static_cast<int>(state.range(0)));
    const std::vector<brelo::ProfileEntry> entries = SaveEntries(u"TRUE");
    for (auto _ : state) {
        auto after = brelo::profile_check::BatchRewrite(before, entries, brelo::ProfileEncoding::Utf16LE, inTurn);
        benchmark::DoNotOptimize(after);
    }
    state.counters["file_bytes"] = static_cast<double>(before.size());
}
BENCHMARK_CAPTURE(BM_SaveBytes, in_turn, true)->Arg(0)->Arg(200)->Arg(2000);
BENCHMARK_CAPTURE(BM_SaveBytes, one_pass, false)->Arg(0)->Arg(200)->Arg(2000);

// The whole save to disk (lock, read, rewrite, rename), one value changing
// back and forth so every save writes.
void BM_SaveFile(benchmark::State& state) {
    char dir[] = "/tmp/brelo-profile-bench.XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string path = std::string(dir) + "/Staff.cbp";
    brelo::WriteFileAtomic(path, ProjectFile(static_cast<int>(state.range(0))), 0644);
    const std::vector<brelo::ProfileEntry> saves[] = {SaveEntries(u"TRUE"), SaveEntries(u"FALSE")};
    int n = 0;
    for (auto _ : state)
        if (!brelo::WritePrivateProfileStrings(saves[n++ % 2], path, brelo::ProfileEncoding::Utf16LE))
            state.SkipWithError("save failed");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SaveFile)->Arg(0)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
