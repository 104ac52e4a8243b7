// Worker threads of the diagnostics program (the card move and the flipper's
// scanner sequences). They reach the main dialog only by sent messages; the
// dialog drains the pool, serving those sends, before it closes the device
// or unloads the library, so no worker outlives what it calls.
#pragma once
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace tolvane {

class WorkerPool {
public:
    WorkerPool() = default;
    ~WorkerPool() { Drain(); }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Start(std::function<void()> work);
    // True while a worker runs.
    bool Busy() const;
    // Serves messages sent to the calling thread's windows until every
    // worker has ended, then joins them.
    void Drain();

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void JoinFinished(bool all);

    mutable std::mutex m_;
    std::list<std::unique_ptr<Worker>> workers_;
};

}  // namespace tolvane
