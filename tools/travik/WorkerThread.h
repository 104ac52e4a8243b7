// A worker thread that ends at its next step when asked: the stop flag is
// checked between steps, and the thread that waits for the end keeps
// serving the messages sent to its windows, so a worker that sends to the
// waiting thread is never left hanging.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace travik {

class WorkerThread {
public:
    using Body = std::function<void(const std::atomic<bool>& stop)>;

    WorkerThread() = default;
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts `body` on a new thread; false when one exists already or the
    // thread cannot be made.
    bool Start(Body body);
    // True while a thread exists (running or ended but not yet joined).
    bool Exists() const { return thread_ != nullptr; }
    // True while the body has not returned.
    bool Running() const { return thread_ != nullptr && !done_->load(); }
    // Asks the thread to end at its next step, waits for it and forgets it.
    void Stop();
    // Waits for the thread to end by itself and forgets it.
    void Join();

private:
    std::unique_ptr<std::thread> thread_;
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> done_ = std::make_shared<std::atomic<bool>>(true);
};

// Sleeps `ms` (through the shortenable sleep) in short steps; false as soon
// as `stop` is set.
bool SleepUnlessStopped(std::uint32_t ms, const std::atomic<bool>& stop);

}  // namespace travik
