// The proximity-card encoder plug-in: writes the card's facility code and
// card number in one of the 125 kHz card formats through the writer
// library, on a worker thread while the host waits inside StartPlugin.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <mutex>
#include <thread>

#include "frame/PluginFrame.h"
#include "platform/Clock.h"
#include "platform/DebugOut.h"
#include "platform/Event.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "pyrrel/Pyrrel.h"

namespace gastrel {
namespace {

constexpr char16_t kName[] = u"Gorva_Encoding_Sample";
// The per-user key the program's installation writes its folder to.
constexpr char16_t kConfigKey[] = u"HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\BreloDB\\Config";
constexpr std::size_t kAppPathRoom = 130;

// The usual text-to-integer conversion, held to the 32-bit range so a huge
// number can never wrap into a valid one.
std::int32_t ToInt(const std::u16string& text) {
    const long long v = brelo::U16ToInt(text);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<std::int32_t>(v);
}

bool CanRead(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    char buf[4096];
    while (std::fread(buf, 1, sizeof buf, f) == sizeof buf) {
    }
    std::fclose(f);
    return true;
}

// Empties and removes the work folder: the regular files directly in it
// and its empty subfolders go, links are never followed (nor removed), and
// a work folder that is itself a link is left alone.
void RemoveWorkFolder(const std::string& path) {
    const int dirFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) return;
    DIR* dir = ::fdopendir(dirFd);
    if (dir == nullptr) {
        ::close(dirFd);
        return;
    }
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    for (const std::string& n : names) {
        struct stat st {};
        if (::fstatat(dirFd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode)) ::unlinkat(dirFd, n.c_str(), 0);
        else if (S_ISDIR(st.st_mode)) ::unlinkat(dirFd, n.c_str(), AT_REMOVEDIR);  // only when empty
    }
    ::closedir(dir);
    ::rmdir(path.c_str());
}

class Gastrel {
public:
    Gastrel() {
        const std::string temp = brelo::PrivateTempFolder();
        if (!temp.empty()) workFolder_ = temp + "PluginGorva";
    }
    ~Gastrel() { JoinWorker(); }

    std::int32_t GetPluginInfo(PLUGININFO* info) {
        std::lock_guard<std::mutex> lock(lock_);
        if (info == nullptr) return -1;
        brelo::U16CopyTo(info->name, 64, kName);
        brelo::U16CopyTo(info->description, 256, kName);
        info->type = PLUGIN_TYPE_CONTACTLESS;
        info->waitFlag = 0;
        info->timeout = 0;
        return 0;
    }

    std::int32_t StartPlugin(PLUGINEVENT* event, const PLUGINDATA* data, std::int32_t size) {
        std::lock_guard<std::mutex> lock(lock_);
        hostEvent_ = event;
        input_ = data != nullptr ? brelo::plugin::ParseInput(data, size) : brelo::plugin::InputCopy();
        done_.Reset();
        if (!worker_.joinable()) {
            worker_ = std::thread([this] {
                brelo::Sleep(1000);
                result_ = RunProxEncoding();
                done_.Set();
                if (hostEvent_ != nullptr && hostEvent_->Signal != nullptr) hostEvent_->Signal(hostEvent_);
            });
        }
        while (!done_.Wait(500)) {
        }
        brelo::Sleep(200);
        JoinWorker();
        input_ = brelo::plugin::InputCopy();
        return result_;
    }

    std::int32_t EndPlugin() {
        std::lock_guard<std::mutex> lock(lock_);
        JoinWorker();
        done_.Reset();
        if (!workFolder_.empty()) {
            RemoveWorkFolder(workFolder_);
            workFolder_.clear();
        }
        return 0;
    }

private:
    void JoinWorker() {
        if (worker_.joinable()) worker_.join();
    }

    std::u16string Entry(std::size_t i) const {
        return i < input_.entries.size() ? brelo::plugin::FieldText(input_.entries[i]) : std::u16string();
    }

    // Finds the settings file: the program's plug-in folder, else beside
    // the library. Its presence is required; its content is not used.
    bool FindSettings() {
        brelo::Sleep(1000);
        std::u16string appPath;
        const bool key = brelo::reg::KeyExists(kConfigKey);
        brelo::Sleep(50);
        if (!key || !brelo::reg::GetString(kConfigKey, u"AppPath", appPath)) appPath.clear();
        if (appPath.size() > kAppPathRoom) appPath.resize(kAppPathRoom);
        std::string folder = brelo::U16ToUtf8(appPath);
        if (folder.empty() || folder.back() != '/') folder += '/';
        const std::string file = brelo::U16ToUtf8(kName) + ".ini";
        const std::string first = folder + "plugin/" + file;
        if (CanRead(first)) return true;
        brelo::DebugOutput(u"failed to open \"" + brelo::Utf8ToU16(first) + u"\"\n");
        const std::string second = brelo::plugin::LibraryFolder() + file;
        if (CanRead(second)) return true;
        const std::u16string line = u"failed to open \"" + brelo::Utf8ToU16(second) + u"\"";
        brelo::DebugOutput(line + u"\n");
        brelo::plugin::ShowBox(line);
        return false;
    }

    std::int32_t RunProxEncoding() {
        if (!FindSettings()) return -1;
        const std::int32_t facility = ToInt(Entry(1));
        const std::int32_t card = ToInt(Entry(2));
        const std::int32_t format = ToInt(Entry(3));
        std::int32_t result;
        switch (format) {
        case 1: result = Write_HID34Bit(facility, card); break;
        case 2: result = Write_HID35Bit(facility, card); break;
        case 3: result = Write_HID37Bit(facility, card); break;
        default: result = Write_HID26Bit(facility, card); break;
        }
        brelo::Sleep(500);
        if (result != 0) brelo::plugin::ShowBox(brelo::Format(u"Write_HID function error : Code = %d", result));
        return result;
    }

    std::mutex lock_;  // the library's lock, held by every export
    PLUGINEVENT* hostEvent_ = nullptr;
    brelo::Event done_{true, false};
    std::thread worker_;
    std::int32_t result_ = 0;
    brelo::plugin::InputCopy input_;
    std::string workFolder_;
};

Gastrel g_app;

}  // namespace
}  // namespace gastrel

BRELO_PLUGIN_EXPORT std::int32_t GetPluginInfo(PLUGININFO* info) { return gastrel::g_app.GetPluginInfo(info); }
BRELO_PLUGIN_EXPORT std::int32_t StartPlugin(PLUGINEVENT* event, const PLUGINDATA* data, std::int32_t size) {
    return gastrel::g_app.StartPlugin(event, data, size);
}
BRELO_PLUGIN_EXPORT std::int32_t EndPlugin(void*, std::int32_t) { return gastrel::g_app.EndPlugin(); }
