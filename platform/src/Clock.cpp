// The program's clock and sleep: tick counts, the scale that shortens every
// sleep and the shortenable clock for tests, and the local time that tests
// may pin.
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace brelo {

namespace {
std::atomic<double> g_scale{1.0};
std::mutex g_timeMutex;
// The shortenable clock: its reading at the last change of scale.
std::mutex g_clockMutex;
double g_clockBaseReal = -1;
double g_clockBaseScaled = 0;

double RealMs() {
    using namespace std::chrono;
    return duration_cast<duration<double, std::milli>>(steady_clock::now().time_since_epoch()).count();
}
double RateOf(double scale) { return scale < 0.001 ? 1000.0 : 1.0 / scale; }
bool g_pinned = false;
LocalTime g_pinnedTime;
}  // namespace

namespace {
std::atomic<std::uint64_t> g_requestedMs{0};
}

std::uint64_t RequestedSleepMs() { return g_requestedMs.load(); }

void Sleep(std::uint32_t ms) {
    g_requestedMs += ms;
    double s = g_scale.load();
    if (s <= 0) return;
    auto d = std::chrono::microseconds(static_cast<long long>(ms * 1000.0 * s));
    std::this_thread::sleep_for(d);
}

void SetSleepScale(double scale) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    const double now = RealMs();
    if (g_clockBaseReal < 0) g_clockBaseReal = g_clockBaseScaled = now;
    g_clockBaseScaled += (now - g_clockBaseReal) * RateOf(g_scale.load());
    g_clockBaseReal = now;
    g_scale.store(scale < 0 ? 0 : scale);
}

std::uint64_t ScaledTickCount() {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    const double now = RealMs();
    if (g_clockBaseReal < 0) g_clockBaseReal = g_clockBaseScaled = now;
    return static_cast<std::uint64_t>(g_clockBaseScaled + (now - g_clockBaseReal) * RateOf(g_scale.load()));
}
double SleepScale() { return g_scale.load(); }

namespace {
std::atomic<bool> g_tickPinned{false};
std::atomic<std::uint64_t> g_pinnedTick{0};
}  // namespace

void PinTickCountForTests(const std::uint64_t* tick) {
    if (tick) g_pinnedTick = *tick;
    g_tickPinned = tick != nullptr;
}

std::uint64_t TickCount() {
    if (g_tickPinned) return g_pinnedTick.load();
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

LocalTime Now() {
    {
        std::lock_guard<std::mutex> lock(g_timeMutex);
        if (g_pinned) return g_pinnedTime;
    }
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalTime r;
    r.year = tm.tm_year + 1900;
    r.month = tm.tm_mon + 1;
    r.day = tm.tm_mday;
    r.hour = tm.tm_hour;
    r.minute = tm.tm_min;
    r.second = tm.tm_sec;
    r.dayOfWeek = tm.tm_wday;
    r.millisecond = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return r;
}

void PinLocalTimeForTests(const LocalTime* t) {
    std::lock_guard<std::mutex> lock(g_timeMutex);
    g_pinned = t != nullptr;
    if (t) g_pinnedTime = *t;
}

}  // namespace brelo
