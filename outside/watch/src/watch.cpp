// The mouse-click hook library: the hooked windows, the pointer watch
// thread under X11 that posts the click message on each press, injected
// clicks and the call log for tests.
#include "watch/watch.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct State {
    std::mutex m;
    std::condition_variable cv;
    std::vector<brelo::HWND> hooked;
    std::string log;
    std::thread watcher;
    bool stop = false;
    // The program ends: a pointer thread still running is stopped and
    // joined here, never left to end the process with it.
    ~State() {
        std::thread done;
        {
            std::lock_guard<std::mutex> lock(m);
            stop = true;
            done = std::move(watcher);
        }
        cv.notify_all();
        if (done.joinable() && done.get_id() != std::this_thread::get_id()) done.join();
        else if (done.joinable()) done.detach();
    }
};
State& S() {
    static State s;
    return s;
}

void Log(const std::string& line) { S().log += line + "\n"; }

// Posts the click message to every hooked window.
void PostClick() {
    static const brelo::UINT msg = brelo::RegisterWindowMessage(kWatchClickMessage);
    std::vector<brelo::HWND> targets;
    {
        std::lock_guard<std::mutex> lock(S().m);
        targets = S().hooked;
    }
    for (brelo::HWND w : targets) brelo::PostMessage(w, msg, 0, 0);
}

// Polls the pointer's button state every 20 ms and reports each new press.
// The thread has a connection of its own; when the display goes away (the
// session ends) the connection reports an error and the thread ends, never
// the process.
void WatchPointer() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (c == nullptr || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        std::lock_guard<std::mutex> lock(S().m);
        Log("no display");
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    const unsigned buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3;
    unsigned last = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(S().m);
            if (S().cv.wait_for(lock, std::chrono::milliseconds(20), [] { return S().stop; })) break;
        }
        xcb_generic_error_t* error = nullptr;
        xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), &error);
        free(error);
        if (reply == nullptr) {
            if (xcb_connection_has_error(c)) {
                std::lock_guard<std::mutex> lock(S().m);
                Log("display lost");
                break;
            }
            continue;
        }
        const unsigned mask = reply->mask;
        free(reply);
        const unsigned pressed = mask & buttons & ~last;
        last = mask & buttons;
        if (pressed != 0) PostClick();
    }
    xcb_disconnect(c);
}

}  // namespace

extern "C" {

int setMyHook(brelo::HWND window) {
    std::lock_guard<std::mutex> lock(S().m);
    Log("setMyHook");
    if (window == nullptr || std::find(S().hooked.begin(), S().hooked.end(), window) != S().hooked.end()) return 0;
    S().hooked.push_back(window);
    const char* display = std::getenv("DISPLAY");
    if (!S().watcher.joinable() && display != nullptr && *display != '\0') {
        S().stop = false;
        S().watcher = std::thread(WatchPointer);
    }
    return 1;
}

int clearMyHook(brelo::HWND window) {
    std::thread done;
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(S().m);
        Log("clearMyHook");
        const auto it = std::find(S().hooked.begin(), S().hooked.end(), window);
        if (it != S().hooked.end()) {
            S().hooked.erase(it);
            result = 1;
        }
        if (S().hooked.empty() && S().watcher.joinable()) {
            S().stop = true;
            done = std::move(S().watcher);
        }
    }
    S().cv.notify_all();
    if (done.joinable()) done.join();
    return result;
}

int watchInjectClick() {
    {
        std::lock_guard<std::mutex> lock(S().m);
        Log("click");
    }
    PostClick();
    return 1;
}

int watchCallLog(char* buf, int size) {
    std::lock_guard<std::mutex> lock(S().m);
    const int n = static_cast<int>(S().log.size());
    if (buf != nullptr && size > 0) {
        const int k = std::min(n, size - 1);
        std::memcpy(buf, S().log.data(), static_cast<std::size_t>(k));
        buf[k] = '\0';
    }
    return n;
}

void watchClearLog() {
    std::lock_guard<std::mutex> lock(S().m);
    S().log.clear();
}

}  // extern "C"
