// The family driver's pages on the virtual printer: each announced panel
// written as a PNG into the output folder, encode-only jobs writing their
// magnetic tracks, and each job's line in the log.
#include "vprinter/DriverPrint.h"
#include "vprinter/CardPicture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include "vprinter/VirtualPrinter.h"

namespace brelo::vprinter::driverprint {

namespace {

// What a job printed so far, for its line in cards.log.
struct JobRecord {
    std::string folder;
    std::string stem;  // the job's pictures' names begin with it
    int pages = 0;
    std::string letters;
    std::string tracks;
};

struct State {
    std::mutex mutex;
    std::string folder;
    std::vector<std::string> log;
    std::map<std::int32_t, JobRecord> jobs;
};

State& S() {
    static State s;
    return s;
}

// The folder set here, else the virtual printer's output folder
// ([Printers] Output=, where its library prints go too), else
// $BRELO_ROOT/printed. `configured` is the virtual printer's, read before
// this module's lock is taken.
std::string FolderLocked(const State& s, const std::string& configured) {
    if (!s.folder.empty()) return s.folder;
    if (!configured.empty()) return configured;
    const char* root = std::getenv("BRELO_ROOT");
    return root && *root ? std::string(root) + "/printed" : std::string();
}

std::string ConfiguredFolder() {
    return VirtualPrinter::Instance().Locked([](Model& m) { return m.outputFolder; });
}


}  // namespace

void SetOutputFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().folder = folder;
}

std::string OutputFolder() {
    const std::string configured = ConfiguredFolder();
    std::lock_guard<std::mutex> lock(S().mutex);
    return FolderLocked(S(), configured);
}

void StartJob(const std::string& queue, std::int32_t job, const std::string& docName) {
    const std::string configured = ConfiguredFolder();
    std::lock_guard<std::mutex> lock(S().mutex);
    S().log.push_back("job " + std::to_string(job) + " start " + docName + " on " + queue);
    const std::string folder = FolderLocked(S(), configured);
    const std::string stem =
        folder.empty() ? std::string() : printing::UniquePictureStem(folder, printing::PictureNamePart(queue) + "-job" + std::to_string(job));
    JobRecord& record = S().jobs[job];
    record = JobRecord();
    record.folder = folder;
    record.stem = stem;
}

std::vector<std::string> Page(const std::string& queue, std::int32_t job, std::int32_t page,
                              const std::vector<Panel>& panels) {
    const std::string configured = ConfiguredFolder();
    std::lock_guard<std::mutex> lock(S().mutex);
    std::string letters;
    std::vector<std::string> files;
    const std::string folder = FolderLocked(S(), configured);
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
        const auto it = S().jobs.find(job);
        const std::string stem = it != S().jobs.end() && !it->second.stem.empty() && it->second.folder == folder
                                     ? it->second.stem
                                     : printing::PictureNamePart(queue) + "-job" + std::to_string(job);
        const std::string path = folder + "/" + stem + "-page" + std::to_string(page) + "-" + std::to_string(n) + p.letter + ".png";
        if (img.save(QString::fromStdString(path), "PNG")) files.push_back(path);
    }
    S().log.push_back("job " + std::to_string(job) + " page " + std::to_string(page) + " " + letters);
    if (auto it = S().jobs.find(job); it != S().jobs.end()) {
        ++it->second.pages;
        it->second.letters += (it->second.letters.empty() ? "" : ",") + letters;
    }
    return files;
}

void EndJob(const std::string& queue, std::int32_t job) {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().log.push_back("job " + std::to_string(job) + " end");
    const auto it = S().jobs.find(job);
    if (it == S().jobs.end()) return;
    const JobRecord r = it->second;
    S().jobs.erase(it);
    // A card of the driver: one line in the folder's card log, as the
    // printer library's cards have.
    if (r.folder.empty() || (r.pages == 0 && r.tracks.empty())) return;
    QDir().mkpath(QString::fromStdString(r.folder));
    QFile f(QString::fromStdString(r.folder + "/cards.log"));
    const std::string line = "queue=" + queue + " job=" + std::to_string(job) + " pages=" + std::to_string(r.pages) +
                             " panels=" + r.letters + " tracks=" + r.tracks + " outcome=printed\n";
    if (f.open(QIODevice::Append)) f.write(line.data(), qint64(line.size()));
}

void WriteTracks(const std::string&, std::int32_t job, const std::vector<std::string>& tracks) {
    std::lock_guard<std::mutex> lock(S().mutex);
    std::string text;
    for (std::size_t i = 0; i < tracks.size(); ++i) text += (i ? "|" : "") + tracks[i];
    S().log.push_back("job " + std::to_string(job) + " tracks " + text);
    if (auto it = S().jobs.find(job); it != S().jobs.end()) it->second.tracks = text;
}

std::vector<std::string> Log() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().log;
}

void Reset() {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().log.clear();
    S().folder.clear();
    S().jobs.clear();
}

}  // namespace brelo::vprinter::driverprint
