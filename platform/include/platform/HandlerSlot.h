// The handler a service asks before doing its own work: a test installs one
// to answer in place of a dialog or a box, the program one that shows the
// real thing. Kept under a lock, since workers ask too; the handler is
// called outside the lock on a copy, so it may replace itself or ask
// another service while it runs.
#pragma once
#include <functional>
#include <mutex>
#include <utility>

namespace brelo {

template <typename Signature>
class HandlerSlot;

template <typename R, typename... Args>
class HandlerSlot<R(Args...)> {
public:
    using Handler = std::function<R(Args...)>;

    // Installs a handler (nullptr removes it); returns the old one.
    Handler Set(Handler handler) {
        std::lock_guard<std::mutex> lock(m_lock);
        std::swap(handler, m_handler);
        return handler;
    }
    // The installed handler, empty when none is.
    Handler Get() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_handler;
    }
    // The installed handler's answer, or `otherwise`'s when none is
    // installed.
    template <typename Otherwise>
    R Ask(Otherwise&& otherwise, Args... args) const {
        if (const Handler handler = Get()) return handler(std::forward<Args>(args)...);
        return std::forward<Otherwise>(otherwise)(std::forward<Args>(args)...);
    }

private:
    mutable std::mutex m_lock;
    Handler m_handler;
};

}  // namespace brelo
