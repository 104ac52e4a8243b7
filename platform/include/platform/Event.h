// An in-process event in place of the named events of the programs: set,
// reset and bounded waits on a condition variable. Manual-reset events stay
// set until reset; auto-reset events release one waiter and clear.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace brelo {

class Event {
public:
    explicit Event(bool manualReset = true, bool initiallySet = false)
        : manual_(manualReset), set_(initiallySet) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // Waits up to `ms` milliseconds of real time; true when the event was set.
    bool Wait(std::uint32_t ms);

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool manual_;
    bool set_;
};

}  // namespace brelo
