// The settings file next to the library, the log file and the boxes.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "frame/PluginFrame.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace brelo::plugin {

std::vector<std::u16string> FieldSections(const std::vector<std::u16string>& lines) {
    std::vector<std::u16string> sections;
    long long last = 0;
    for (const std::u16string& line : lines) {
        if (line.compare(0, 6, u"[Field") != 0) continue;
        const long long n = U16ToInt(std::u16string_view(line).substr(6));
        if (n <= last) continue;
        last = n;
        sections.push_back(u"Field" + AsciiToU16(std::to_string(n)));
    }
    return sections;
}

std::string LibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 || info.dli_fname == nullptr) return {};
    std::string path = info.dli_fname;
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool ReadTextLines(const std::string& path, std::vector<std::u16string>& lines) {
    lines.clear();
    std::string raw;
    if (!ReadFile(path, raw)) return false;
    std::u16string text;
    if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF && static_cast<unsigned char>(raw[1]) == 0xFE)
        text = U16FromLEBytes(std::string_view(raw).substr(2));
    else if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text = Utf8ToU16(std::string_view(raw).substr(3));
    else if (IsValidUtf8(raw))
        text = Utf8ToU16(raw);
    else
        text = AnsiToU16(raw);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t nl = text.find(u'\n', at);
        if (nl == std::u16string::npos) nl = text.size();
        std::u16string line = text.substr(at, nl - at);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        if (line.size() > 1023) line.resize(1023);
        lines.push_back(std::move(line));
        at = nl + 1;
    }
    return true;
}

std::u16string Setting(const std::string& path, std::u16string_view section, std::u16string_view key,
                       std::size_t capacity) {
    std::u16string v = GetPrivateProfileString(section, key, u"", path);
    if (capacity > 0 && v.size() > capacity - 1) v.resize(capacity - 1);
    return v;
}

void ShowBox(std::u16string_view text) { MessageBox(std::u16string(text), u"", MB_OK); }

std::string PluginLog::Path() const { return JoinPath(DocumentsFolder(), fileName_); }

void PluginLog::Write(std::u16string_view text) {
    const LocalTime t = Now();
    const std::u16string line = Format(u"%s%04d.%02d.%02d %02d:%02d:%02d.%03d - %s", prefix_, t.year, t.month, t.day,
                                       t.hour, t.minute, t.second, t.millisecond, text) +
                                u"\r\n";
    std::lock_guard<std::mutex> lock(mutex_);
    MakeFolders(DocumentsFolder(), 0700);
    const int fd = open(Path().c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        ShowBox(Format(u"LOG ERROR = %d, CreateFile() Failed", errno));
        return;
    }
    struct stat st {};
    std::string bytes;
    if (fstat(fd, &st) == 0 && st.st_size < 2) bytes = "\xFF\xFE";
    bytes += U16ToLEBytes(line);
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    close(fd);
}

}  // namespace brelo::plugin
