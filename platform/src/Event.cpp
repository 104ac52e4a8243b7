// The in-process event: set, reset and a bounded wait on its condition
// variable, auto-reset events clearing as they release a waiter.
#include "platform/Event.h"

#include <chrono>

namespace brelo {

void Event::Set() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        set_ = true;
    }
    if (manual_) cv_.notify_all();
    else cv_.notify_one();
}

void Event::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = false;
}

bool Event::IsSet() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return set_;
}

bool Event::Wait(std::uint32_t ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return set_; })) return false;
    if (!manual_) set_ = false;
    return true;
}

}  // namespace brelo
