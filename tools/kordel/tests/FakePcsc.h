// A scripted PC/SC service: each pass of the monitor lists the readers of
// one script step and reports its event states.
#pragma once
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "KordelMonitor.h"

namespace kordel::test {

// Plays a PC/SC service from a list of passes, so the monitor can be driven without a reader or a
// daemon. ListReaders looks at the pass at next_, and the GetStatusChange that follows consumes
// it; a pass that leads to no wait is consumed by the listing itself. On the way the fake records
// call counts, timeouts and the states the monitor hands in, for the tests to compare. The mutex
// covers the calls only, so a test sets the script and the return codes before the monitor starts.
struct Pass {
    LONG listRc = SCARD_S_SUCCESS;
    std::vector<std::string> readers;
    LONG waitRc = SCARD_S_SUCCESS;
    std::vector<DWORD> events;                   // per reader
    std::vector<std::vector<unsigned char>> atrs;  // per reader, optional
    std::optional<brelo::LocalTime> time;        // pinned while the pass reports
};

// A pass that lists `readers` and reports `events` (and answers-to-reset).
inline Pass Step(std::vector<std::string> readers, std::vector<DWORD> events,
                 std::vector<std::vector<unsigned char>> atrs = {}, LONG waitRc = SCARD_S_SUCCESS) {
    Pass p;
    p.readers = std::move(readers);
    p.events = std::move(events);
    p.atrs = std::move(atrs);
    p.waitRc = waitRc;
    return p;
}
// A pass whose listing fails with `rc`.
inline Pass ListFailure(LONG rc) {
    Pass p;
    p.listRc = rc;
    return p;
}
// Takes the pass by value, so it wraps a Step: the clock is set just before that pass reports,
// which lets one script cross a month's end.
inline Pass At(Pass p, const brelo::LocalTime& t) {
    p.time = t;
    return p;
}

class FakePcsc : public PcscApi {
public:
    LONG establishRc = SCARD_S_SUCCESS;
    std::vector<Pass> passes;
    // When the script is done: clear keep-running (monitor tests), or go on
    // reporting timeouts with a short wait (dialog tests).
    MonitorFlags* endFlags = nullptr;

    LONG EstablishContext(DWORD, SCARDCONTEXT* context) override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++establishCalls;
        *context = 7;
        return establishRc;
    }
    LONG ListReaders(SCARDCONTEXT, char* readers, DWORD* length) override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++listCalls;
        // Past the script's end there are two ways on. With endFlags set, the flag is cleared and
        // the listing fails, so no further wait is recorded; without it, idleReaders are listed
        // and each wait times out.
        if (next_ >= passes.size()) {
            if (endFlags) {
                endFlags->keepRunning = false;
                return SCARD_E_NO_READERS_AVAILABLE;
            }
            return Write(idleReaders, readers, length);
        }
        const Pass& p = passes[next_];
        if (p.listRc != SCARD_S_SUCCESS) {
            ++next_;
            return p.listRc;
        }
        // GetStatusChange would normally move the script on. With no reader there is nothing to
        // wait for, so without this step the same pass would be listed again and again.
        if (p.readers.empty()) ++next_;  // no wait follows
        return Write(p.readers, readers, length);
    }
    LONG GetStatusChange(SCARDCONTEXT, DWORD timeoutMs, SCARD_READERSTATE* states, DWORD count) override {
        std::unique_lock<std::mutex> lock(mutex_);
        lastTimeout = timeoutMs;
        std::vector<DWORD> current;
        // Copies what the monitor carried over from its last pass, which is how the tests see
        // whether states are kept or forgotten.
        for (DWORD i = 0; i < count; ++i) current.push_back(states[i].dwCurrentState);
        seenCurrent.push_back(current);
        seenCount.push_back(count);
        if (next_ >= passes.size()) {
            // The lock is dropped before the sleep so that other calls are not held up; the sleep
            // keeps an idle monitor from spinning. The records stay untouched.
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return SCARD_E_TIMEOUT;
        }
        const Pass& p = passes[next_++];
        if (p.time) brelo::PinLocalTimeForTests(&*p.time);
        // Bounded by both sizes: with 40 scripted events and a count of 32, only 32 are written,
        // and a reader without an event keeps its record as it came in.
        for (DWORD i = 0; i < count && i < p.events.size(); ++i) {
            states[i].dwEventState = p.events[i];
            if (i < p.atrs.size()) {
                states[i].cbAtr = static_cast<DWORD>(p.atrs[i].size());
                // data() of an empty vector may be null, which memcpy must not be given even for
                // zero bytes.
                if (!p.atrs[i].empty())
                    std::memcpy(states[i].rgbAtr, p.atrs[i].data(), std::min<size_t>(p.atrs[i].size(), MAX_ATR_SIZE));
            }
        }
        // Returned after the records are filled, so a script can pair a failed wait with changed
        // event states and check that they are ignored.
        return p.waitRc;
    }
    LONG ReleaseContext(SCARDCONTEXT) override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++releaseCalls;
        return SCARD_S_SUCCESS;
    }
    // The monitor never talks to a card.
    LONG Connect(SCARDCONTEXT, const char*, DWORD, DWORD, SCARDHANDLE*, DWORD*) override {
        return SCARD_E_NO_SMARTCARD;
    }
    LONG Transmit(SCARDHANDLE, DWORD, const BYTE*, DWORD, BYTE*, DWORD*) override { return SCARD_E_NO_SMARTCARD; }
    LONG Disconnect(SCARDHANDLE, DWORD) override { return SCARD_S_SUCCESS; }

    int establishCalls = 0, listCalls = 0, releaseCalls = 0;
    DWORD lastTimeout = 0;
    std::vector<std::vector<DWORD>> seenCurrent;
    std::vector<DWORD> seenCount;
    std::vector<std::string> idleReaders{"Reader A"};

private:
    // Builds the PC/SC multi-string: each name ends in a null and one more null ends the list.
    // "Reader A" takes 8 + 1 + 1 = 10 bytes, an empty list 1 byte. `length` is the capacity on
    // entry and the used size on success.
    static LONG Write(const std::vector<std::string>& names, char* out, DWORD* length) {
        std::string list;
        for (const std::string& n : names) list += n + '\0';
        list += '\0';
        if (list.size() > *length) return SCARD_E_INSUFFICIENT_BUFFER;
        std::memcpy(out, list.data(), list.size());
        *length = static_cast<DWORD>(list.size());
        return SCARD_S_SUCCESS;
    }

    std::mutex mutex_;
    size_t next_ = 0;
};

}  // namespace kordel::test
