// Device arrivals and removals delivered to one window as WM_DEVICECHANGE:
// USB interfaces that come and go (a libudev monitor, where the build has
// libudev and the system's device manager runs), and the device events the
// virtual printer writes to $BRELO_ROOT/device-events, one line
// "<tick> arrival|removal <device name>" each, delivered once their tick
// (brelo::TickCount) has come.
//
// Each event is posted as WM_DEVICECHANGE with wParam 0x8000 (arrival) or
// 0x8004 (removal complete), then once more with 7 (device nodes changed).
#pragma once
#include <QObject>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/Messages.h"

class QSocketNotifier;
class QTimer;

namespace fermolt {

enum : brelo::WPARAM {
    DBT_DEVNODES_CHANGED = 0x0007,
    DBT_DEVICEARRIVAL = 0x8000,
    DBT_DEVICEREMOVECOMPLETE = 0x8004,
};

class DeviceChangeService : public QObject {
public:
    // `eventFile` empty: $BRELO_ROOT/device-events.
    explicit DeviceChangeService(brelo::HWND target, std::string eventFile = {});
    ~DeviceChangeService() override;

    // Starts both sources; false when neither can be watched. Lines already
    // in the event file are not delivered.
    bool Start();
    void Stop();
    bool WatchingUsb() const { return udevMonitor_ != nullptr; }

private:
    void Deliver(bool arrival);
    void PollFile();
    void OnUdev();

    brelo::HWND target_;
    std::string eventFile_;
    QTimer* timer_ = nullptr;
    std::uint64_t offset_ = 0;
    std::string partial_;
    struct Pending {
        std::uint64_t tick;
        bool arrival;
    };
    std::vector<Pending> pending_;
    void* udev_ = nullptr;
    void* udevMonitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace fermolt
