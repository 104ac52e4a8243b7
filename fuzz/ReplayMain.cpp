// The replay program of a fuzz target in the normal build: every file of
// the folders (or the files) named on the command line goes to the target
// once, in name order (a folder that does not exist is passed over). A fault ends the program; a clean pass prints the
// count. With --write-seeds FOLDER it writes the target's seeds instead.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int*, char***);
extern "C" __attribute__((weak)) int BreloFuzzWriteSeeds(const char*);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc == 3 && std::strcmp(argv[1], "--write-seeds") == 0) {
        if (!BreloFuzzWriteSeeds) return 1;
        if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
        return BreloFuzzWriteSeeds(argv[2]);
    }
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (fs::is_directory(argv[i], ec)) {
            for (const auto& e : fs::directory_iterator(argv[i], ec))
                if (e.is_regular_file()) files.push_back(e.path());
        } else if (fs::is_regular_file(argv[i], ec)) {
            files.push_back(argv[i]);
        } else if (!fs::exists(argv[i], ec)) {
            // A target without regression inputs has no folder for them.
            continue;
        } else {
            std::fprintf(stderr, "not a file or folder: %s\n", argv[i]);
            return 1;
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replay %s (%zu bytes)\n", f.c_str(), bytes.size());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::fprintf(stderr, "%zu inputs replayed\n", files.size());
    return 0;
}
