// Stand-in for the outside capture component. Its capture dialog takes no
// picture from a camera: it answers as scripted and, for a capture, puts a
// picture into the caller's folder.
//
// ShowCaptureDialog(owner, folder, name): `folder` (1024 UTF-16 units)
// names the folder the picture goes to; `name` (256 units) receives the
// picture's file name. Result -1 error, 0 nothing captured, 1 captured.
//
// BRELO_CAMLET_SCRIPT  answers of the calls in turn, comma-separated:
//                      "-1", "0" or "captured" (the last one repeats;
//                      unset: every call captures)
// BRELO_CAMLET_PICTURE the picture file a capture copies (unset: a small
//                      PNG of its own)
// BRELO_CAMLET_LOG     a file that receives one line per call
// A capture writes "Camlet_NNN" and the picture's extension, the first
// such name the folder does not hold; it never replaces a file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Text.h"

namespace {

std::mutex g_mutex;
int g_calls = 0;

// A 1x1 grey PNG.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3A, 0x7E, 0x9B, 0x55, 0x00, 0x00, 0x00,
    0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x68, 0x00, 0x00, 0x00, 0x82, 0x00, 0x81, 0x4C, 0x17, 0xD7,
    0xDF, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

void Log(const std::string& line) {
    const char* path = std::getenv("BRELO_CAMLET_LOG");
    if (path == nullptr || *path == 0) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

std::string Answer(int call) {
    const char* script = std::getenv("BRELO_CAMLET_SCRIPT");
    if (script == nullptr || *script == 0) return "captured";
    std::vector<std::string> answers;
    std::string piece;
    for (const char* p = script;; ++p) {
        if (*p == ',' || *p == 0) {
            answers.push_back(piece);
            piece.clear();
            if (*p == 0) break;
        } else if (*p != ' ') {
            piece.push_back(*p);
        }
    }
    return answers[std::min<std::size_t>(static_cast<std::size_t>(call), answers.size() - 1)];
}

bool ReadAll(const char* path, std::vector<unsigned char>& data) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    unsigned char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

// Writes the picture under the first free name; the name, or "" on failure.
std::string StorePicture(const std::string& folder) {
    std::vector<unsigned char> data;
    std::string ext = ".png";
    if (const char* src = std::getenv("BRELO_CAMLET_PICTURE"); src != nullptr && *src != 0) {
        if (!ReadAll(src, data)) return {};
        const std::string s(src);
        const std::size_t dot = s.rfind('.');
        const std::size_t slash = s.rfind('/');
        ext = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? s.substr(dot) : "";
    } else {
        data.assign(kPng, kPng + sizeof kPng);
    }
    const std::string dir = folder.back() == '/' ? folder : folder + "/";
    for (int i = 1; i < 1000; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Camlet_%03d", i);
        const std::string file = name + ext;
        const int fd = ::open((dir + file).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        std::size_t done = 0;
        while (done < data.size()) {
            const ssize_t w = ::write(fd, data.data() + done, data.size() - done);
            if (w <= 0) break;
            done += static_cast<std::size_t>(w);
        }
        ::close(fd);
        if (done != data.size()) {
            ::unlink((dir + file).c_str());
            return {};
        }
        return file;
    }
    return {};
}

}  // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t ShowCaptureDialog(void* owner, char16_t* folder,
                                                                                 char16_t* name) {
    (void)owner;
    std::lock_guard<std::mutex> lock(g_mutex);
    const int call = g_calls++;
    const std::string answer = Answer(call);
    const std::string dir =
        folder != nullptr ? brelo::U16ToUtf8({folder, brelo::U16Length(folder, 1024)}) : std::string();
    std::int32_t result = -1;
    std::string file;
    if (answer == "0") {
        result = 0;
    } else if (answer == "captured" && !dir.empty() && name != nullptr) {
        file = StorePicture(dir);
        if (!file.empty() && file.size() < 256) {
            for (std::size_t i = 0; i < file.size(); ++i) name[i] = static_cast<unsigned char>(file[i]);
            name[file.size()] = 0;
            result = 1;
        }
    }
    Log("ShowCaptureDialog folder=" + dir + " answer=" + answer + " result=" + std::to_string(result) +
        " name=" + file);
    return result;
}
