// The diagnostic trace writer: formats one line with its time stamp,
// appends it in UTF-16 to the file of the day under a lock shared with
// other processes, and keeps only the newest trace files.
#include "core/TraceLog.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "platform/Clock.h"
#include "platform/FileLock.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "core/MsgBoxes.h"

bool g_bTraceLog = false;

namespace {

constexpr std::size_t kMaxJoinedFormat = 1023;
constexpr std::size_t kMaxLine = 4095;
constexpr int kKeepFiles = 49;
constexpr int kCleanupAbove = 50;

// One appender at a time inside the process; other processes that trace
// into the same file are kept apart by flock on the file.
std::mutex g_traceMutex;

std::vector<std::string> TraceFileNames() {
    std::vector<std::string> names;
    const std::string folder = brelo::TraceFolder();
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name.rfind("breloproc", 0) != 0) continue;
        struct stat st{};
        if (stat((folder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        names.push_back(name);
    }
    closedir(dir);
    return names;
}

void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n <= 0) return;  // short or failed writes are not reported
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace

QString TraceLogFileName(int year, int month, int day) {
    return brelo::QFormat(QStringLiteral("breloproc_%d_%d_%d.log"), year, month, day);
}

int WriteTraceLogV(std::u16string_view tag, std::u16string_view format, const std::vector<brelo::FormatArg>& args) {
    if (!g_bTraceLog) return 0;
    brelo::LocalTime t = brelo::Now();

    // The time stamp and the tag pass through the expansion with the
    // caller's format; a percent sign in a tag is kept literal.
    std::u16string safeTag;
    for (char16_t c : tag) {
        safeTag += c;
        if (c == u'%') safeTag += u'%';
    }
    std::u16string joined = brelo::Format(u"%04d.%02d.%02d %02d:%02d:%02d.%03d - [", t.year, t.month, t.day, t.hour,
                                          t.minute, t.second, t.millisecond);
    joined += safeTag;
    joined += u"] ";
    joined += format;
    if (joined.size() > kMaxJoinedFormat) joined.resize(kMaxJoinedFormat);
    std::u16string line = brelo::FormatV(joined, args);
    if (line.size() > kMaxLine) line.resize(kMaxLine);

    std::string bytes = brelo::U16ToLEBytes(line);
    bytes.append("\r\0\n\0", 4);

    std::unique_lock<std::mutex> lock(g_traceMutex);
    const std::string folder = brelo::TraceFolder();
    brelo::MakeFolders(folder, 0700);
    const std::string path = folder + "/" + TraceLogFileName(t.year, t.month, t.day).toStdString();
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        lock.unlock();
        ShowErrorMsgBox(QString());
        return 1;
    }
    brelo::LockFd(fd);
    struct stat st{};
    if (fstat(fd, &st) == 0 && st.st_size < 2) {
        if (lseek(fd, 0, SEEK_SET) == 0) WriteAll(fd, "\xFF\xFE", 2);
    }
    if (lseek(fd, 0, SEEK_END) >= 0) WriteAll(fd, bytes.data(), bytes.size());
    close(fd);
    return 1;
}

namespace Utils {

int CountingLOGFile() {
    int count = static_cast<int>(TraceFileNames().size());
    if (count == 0) WriteTraceLog(u"Utils::CountingLOGFile", u"NOT EXIST FILE");
    return count;
}

void DeleteLOGFile(int count) {
    std::vector<std::string> names = TraceFileNames();
    if (names.empty()) {
        WriteTraceLog(u"Utils::DeleteLOGFile", u"NOT EXIST FILE");
        return;
    }
    // Plain code-unit order: the names carry no leading zeros, so this is
    // not date order, and it is the order the cleanup has always used.
    std::vector<std::u16string> wide;
    for (const auto& n : names) wide.push_back(brelo::Utf8ToU16(n));
    std::vector<std::size_t> order(names.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return wide[a] < wide[b]; });
    int toDelete = count - kKeepFiles;
    const std::string folder = brelo::TraceFolder();
    for (std::size_t i = 0; i < order.size() && toDelete > 0; ++i, --toDelete)
        unlink((folder + "/" + names[order[i]]).c_str());  // a failure still counts
}

}  // namespace Utils

void InitTraceLogFromSettings() {
    g_bTraceLog = false;
    const std::string ini = brelo::ProgramFolder() + "BRELO_Plastora.ini";
    struct stat st{};
    if (stat(ini.c_str(), &st) != 0) return;
    if (brelo::GetPrivateProfileString(u"LOG", u"SETLOG", u"", ini) != u"YES") return;
    g_bTraceLog = true;
    int count = Utils::CountingLOGFile();
    if (count > kCleanupAbove) Utils::DeleteLOGFile(count);
}
