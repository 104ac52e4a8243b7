// The device change service: a libudev monitor of USB interfaces and a
// poll of the virtual printer's device-event file, each arrival or removal
// posted to the target window once its tick has come.
#include "DeviceEvents.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#ifdef FERMOLT_HAVE_LIBUDEV
#include <libudev.h>
#endif

#include "platform/Clock.h"
#include "platform/Paths.h"

namespace fermolt {

namespace {
constexpr int kPollMs = 100;
}

DeviceChangeService::DeviceChangeService(brelo::HWND target, std::string eventFile)
    : target_(target), eventFile_(eventFile.empty() ? brelo::BreloRoot() + "/device-events" : std::move(eventFile)) {}

DeviceChangeService::~DeviceChangeService() { Stop(); }

bool DeviceChangeService::Start() {
    Stop();
    struct stat st {};
    offset_ = ::stat(eventFile_.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    partial_.clear();
    pending_.clear();
    timer_ = new QTimer(this);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { PollFile(); });
    timer_->start(kPollMs);

#ifdef FERMOLT_HAVE_LIBUDEV
    auto* udev = udev_new();
    udev_monitor* mon = udev ? udev_monitor_new_from_netlink(udev, "udev") : nullptr;
    if (mon && udev_monitor_filter_add_match_subsystem_devtype(mon, "usb", "usb_interface") >= 0 &&
        udev_monitor_enable_receiving(mon) >= 0) {
        udev_ = udev;
        udevMonitor_ = mon;
        notifier_ = new QSocketNotifier(udev_monitor_get_fd(mon), QSocketNotifier::Read, this);
        QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { OnUdev(); });
    } else {
        if (mon) udev_monitor_unref(mon);
        if (udev) udev_unref(udev);
    }
#endif
    return true;
}

void DeviceChangeService::Stop() {
    delete timer_;
    timer_ = nullptr;
    delete notifier_;
    notifier_ = nullptr;
#ifdef FERMOLT_HAVE_LIBUDEV
    if (udevMonitor_) udev_monitor_unref(static_cast<udev_monitor*>(udevMonitor_));
    if (udev_) udev_unref(static_cast<udev*>(udev_));
#endif
    udevMonitor_ = nullptr;
    udev_ = nullptr;
}

void DeviceChangeService::Deliver(bool arrival) {
    brelo::PostMessage(target_, brelo::WM_DEVICECHANGE, arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE, 0);
    brelo::PostMessage(target_, brelo::WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
}

void DeviceChangeService::OnUdev() {
#ifdef FERMOLT_HAVE_LIBUDEV
    udev_device* dev = udev_monitor_receive_device(static_cast<udev_monitor*>(udevMonitor_));
    if (!dev) return;
    const char* action = udev_device_get_action(dev);
    if (action && std::strcmp(action, "add") == 0) Deliver(true);
    else if (action && std::strcmp(action, "remove") == 0) Deliver(false);
    udev_device_unref(dev);
#endif
}

void DeviceChangeService::PollFile() {
    if (std::FILE* f = std::fopen(eventFile_.c_str(), "rbe")) {
        struct stat st {};
        if (::fstat(::fileno(f), &st) == 0) {
            const auto size = static_cast<std::uint64_t>(st.st_size);
            if (size < offset_) {  // the file was started afresh
                offset_ = 0;
                partial_.clear();
            }
            if (size > offset_ && ::fseeko(f, static_cast<off_t>(offset_), SEEK_SET) == 0) {
                std::string chunk(static_cast<std::size_t>(std::min<std::uint64_t>(size - offset_, 1 << 20)), '\0');
                const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), f);
                chunk.resize(got);
                offset_ += got;
                partial_ += chunk;
                std::size_t nl;
                while ((nl = partial_.find('\n')) != std::string::npos) {
                    const std::string line = partial_.substr(0, nl);
                    partial_.erase(0, nl + 1);
                    unsigned long long tick = 0;
                    char kind[16] = {};
                    if (std::sscanf(line.c_str(), "%llu %15s", &tick, kind) != 2) continue;
                    if (std::strcmp(kind, "arrival") == 0) pending_.push_back({tick, true});
                    else if (std::strcmp(kind, "removal") == 0) pending_.push_back({tick, false});
                }
            }
        }
        std::fclose(f);
    }
    if (pending_.empty()) return;
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending& a, const Pending& b) { return a.tick < b.tick; });
    const std::uint64_t now = brelo::TickCount();
    std::size_t due = 0;
    while (due < pending_.size() && pending_[due].tick <= now) ++due;
    const std::vector<Pending> fire(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(due));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(due));
    for (const Pending& p : fire) Deliver(p.arrival);
}

}  // namespace fermolt
