// The stoppable worker thread: start, stop and a join that keeps serving
// the waiting thread's messages in bounded steps, and a sleep that wakes
// when a stop is asked.
#include "WorkerThread.h"

#include "framework/Messages.h"
#include "platform/Clock.h"
#include "platform/DebugOut.h"

namespace travik {

namespace {
// A worker ends within one step; this bounds each wait for it.
constexpr brelo::UINT kWaitStepMs = 100;
constexpr int kWaitSteps = 600;
}  // namespace

WorkerThread::~WorkerThread() { Stop(); }

bool WorkerThread::Start(Body body) {
    if (thread_) return false;
    stop_->store(false);
    done_->store(false);
    auto stop = stop_;
    auto done = done_;
    try {
        thread_ = std::make_unique<std::thread>([body = std::move(body), stop, done] {
            body(*stop);
            done->store(true);
        });
    } catch (const std::system_error&) {
        done_->store(true);
        return false;
    }
    return true;
}

void WorkerThread::Stop() {
    stop_->store(true);
    Join();
}

void WorkerThread::Join() {
    if (!thread_) return;
    auto done = done_;
    // Wait in steps, serving sends to this thread's windows meanwhile: a
    // worker step waits at most for a library call, or for a message box
    // the user has not closed yet, which needs this thread to be served.
    for (int i = 1; !done->load(); ++i) {
        brelo::PumpMessagesUntil([&] { return done->load(); }, kWaitStepMs);
        if (i % kWaitSteps == 0) brelo::DebugOutput(u"still waiting for a worker thread to end");
    }
    thread_->join();
    thread_.reset();
}

bool SleepUnlessStopped(std::uint32_t ms, const std::atomic<bool>& stop) {
    constexpr std::uint32_t kStep = 50;
    for (std::uint32_t slept = 0; slept < ms; slept += kStep) {
        if (stop.load()) return false;
        brelo::Sleep(std::min(kStep, ms - slept));
    }
    return !stop.load();
}

}  // namespace travik
