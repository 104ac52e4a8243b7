// The fuzz targets' shared helpers: the private scratch folder removed at
// exit, bytes written to and read from it, seed files, and the output and
// message boxes silenced during a run.
#include "FuzzSupport.h"

#include "platform/MessageBox.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace brelo::fuzz {

namespace {
// Empty until ScratchFolder() has made the folder; from then on it ends in a slash, so file names
// are appended directly.
std::string g_scratch;

void RemoveScratch() {
    // The error code overload keeps a failed removal from throwing while the process exits.
    std::error_code ec;
    if (!g_scratch.empty()) std::filesystem::remove_all(g_scratch, ec);
}
}  // namespace

const std::string& ScratchFolder() {
    if (g_scratch.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp overwrites the six X's in place, so
        // pattern holds the real folder name afterwards.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/brelo-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("brelo-fuzz: mkdtemp");
            std::abort();
        }
        g_scratch = pattern + "/";
        // Registered once, since later calls skip this branch.
        std::atexit(RemoveScratch);
    }
    return g_scratch;
}

std::string ScratchPath(std::string_view name) { return ScratchFolder() + std::string(name); }

bool WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The flush pushes buffered bytes out, so a write error shows up here; a file that failed to
    // open also gives false.
    return bool(out.flush());
}

bool WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    return WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteSeed(const char* folder, std::string_view name, std::string_view bytes) {
    std::error_code ec;
    // The error is not checked here: without the folder the write below fails and reports it.
    std::filesystem::create_directories(folder, ec);
    const std::string path = std::string(folder) + "/" + std::string(name);
    if (!WriteBytes(path, bytes)) {
        std::fprintf(stderr, "cannot write seed %s\n", path.c_str());
        return false;
    }
    return true;
}

void SilenceOutput() {
    if (std::getenv("BRELO_FUZZ_VERBOSE")) return;
    // Text already buffered goes to the real standard output; flushed after the switch, it would
    // be lost.
    std::fflush(stdout);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
}

void AnswerMessageBoxes() {
    SetMessageBoxHandler([](const MessageBoxRequest& r) { return DefaultMessageBoxAnswer(r.flags); });
}

}  // namespace brelo::fuzz
