#include "watch/watch.h"

#include <X11/Xlib.h>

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
void WatchPointer() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    const unsigned buttons = Button1Mask | Button2Mask | Button3Mask;
    unsigned last = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(S().m);
            if (S().cv.wait_for(lock, std::chrono::milliseconds(20), [] { return S().stop; })) break;
        }
        Window root = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask)) continue;
        const unsigned pressed = mask & buttons & ~last;
        last = mask & buttons;
        if (pressed != 0) PostClick();
    }
    XCloseDisplay(display);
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
