// The one sleep and clock of the program. Every fixed delay goes through
// Sleep(), so tests can shorten all of them at once; the local time can be
// pinned for tests that check time stamps.
#pragma once
#include <cstdint>

namespace brelo {

struct LocalTime {
    int year = 0, month = 0, day = 0;        // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0;    // 0..23, 0..59, 0..59
    int millisecond = 0;                     // 0..999
    int dayOfWeek = 0;                       // 0 Sunday .. 6 Saturday
};

// Sleeps `ms` milliseconds multiplied by the current scale.
void Sleep(std::uint32_t ms);
// Scale for Sleep() (1.0 normal, 0 makes every delay return at once).
void SetSleepScale(double scale);
double SleepScale();
// The sum of the delays asked of Sleep() so far (at scale 1), all threads:
// benchmarks report the pauses they shortened.
std::uint64_t RequestedSleepMs();

// Milliseconds of a monotonic clock (the tick count), or the pinned tick.
std::uint64_t TickCount();
void PinTickCountForTests(const std::uint64_t* tick);  // nullptr releases it
// Milliseconds of the shortenable clock: it runs 1/scale times as fast as
// TickCount() (1000 times at most), so a wait that sleeps through Sleep()
// and measures its time-out with this clock shrinks with the scale.
std::uint64_t ScaledTickCount();

// Local time now, or the pinned time when one is set.
LocalTime Now();
void PinLocalTimeForTests(const LocalTime* t);  // nullptr releases it

}  // namespace brelo
