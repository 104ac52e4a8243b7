#include "vprinter/DriverPrint.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

namespace brelo::vprinter::driverprint {

namespace {

struct State {
    std::mutex mutex;
    std::string folder;
    std::vector<std::string> log;
};

State& S() {
    static State s;
    return s;
}

std::string FolderLocked(const State& s) {
    if (!s.folder.empty()) return s.folder;
    const char* root = std::getenv("BRELO_ROOT");
    return root && *root ? std::string(root) + "/printed" : std::string();
}

// File names keep to letters, digits, '-' and '_'.
std::string SafeName(const std::string& text) {
    std::string out;
    for (char c : text) out.push_back((std::isalnum(static_cast<unsigned char>(c)) || c == '-') ? c : '_');
    return out.empty() ? std::string("printer") : out;
}

}  // namespace

void SetOutputFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().folder = folder;
}

std::string OutputFolder() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return FolderLocked(S());
}

void StartJob(const std::string& queue, std::int32_t job, const std::string& docName) {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().log.push_back("job " + std::to_string(job) + " start " + docName + " on " + queue);
}

std::vector<std::string> Page(const std::string& queue, std::int32_t job, std::int32_t page,
                              const std::vector<Panel>& panels) {
    std::lock_guard<std::mutex> lock(S().mutex);
    std::string letters;
    std::vector<std::string> files;
    const std::string folder = FolderLocked(S());
    if (!folder.empty()) QDir().mkpath(QString::fromStdString(folder));
    int n = 0;
    for (const Panel& p : panels) {
        letters.push_back(p.letter);
        ++n;
        if (folder.empty() || p.width <= 0 || p.height <= 0 ||
            p.pixels.size() != std::size_t(p.width) * std::size_t(p.height))
            continue;
        QImage img(p.width, p.height, QImage::Format_ARGB32);
        for (int y = 0; y < p.height; ++y)
            std::copy_n(p.pixels.data() + std::size_t(y) * std::size_t(p.width), p.width,
                        reinterpret_cast<std::uint32_t*>(img.scanLine(y)));
        const std::string path = folder + "/" + SafeName(queue) + "-job" + std::to_string(job) + "-page" +
                                 std::to_string(page) + "-" + std::to_string(n) + p.letter + ".png";
        if (img.save(QString::fromStdString(path), "PNG")) files.push_back(path);
    }
    S().log.push_back("job " + std::to_string(job) + " page " + std::to_string(page) + " " + letters);
    return files;
}

void EndJob(const std::string&, std::int32_t job) {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().log.push_back("job " + std::to_string(job) + " end");
}

void WriteTracks(const std::string&, std::int32_t job, const std::vector<std::string>& tracks) {
    std::lock_guard<std::mutex> lock(S().mutex);
    std::string line = "job " + std::to_string(job) + " tracks ";
    for (std::size_t i = 0; i < tracks.size(); ++i) line += (i ? "|" : "") + tracks[i];
    S().log.push_back(line);
}

std::vector<std::string> Log() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().log;
}

void Reset() {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().log.clear();
    S().folder.clear();
}

}  // namespace brelo::vprinter::driverprint
