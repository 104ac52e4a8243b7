// The worker pool: starts a worker, tells whether any runs, and drains the
// pool while serving the messages the workers send.
#include "Workers.h"

#include "framework/Messages.h"

namespace tolvane {

void WorkerPool::Start(std::function<void()> work) {
    JoinFinished(false);
    auto w = std::make_unique<Worker>();
    Worker* raw = w.get();
    {
        std::lock_guard<std::mutex> lock(m_);
        workers_.push_back(std::move(w));
    }
    raw->thread = std::thread([raw, work = std::move(work)] {
        work();
        raw->done = true;
    });
}

bool WorkerPool::Busy() const {
    std::lock_guard<std::mutex> lock(m_);
    for (const auto& w : workers_)
        if (!w->done) return true;
    return false;
}

void WorkerPool::Drain() {
    // Every step of a worker has a bounded wait, so it ends; meanwhile its
    // sends to this thread's windows are served.
    while (Busy()) brelo::PumpMessagesUntil([this] { return !Busy(); }, 1000);
    JoinFinished(true);
}

void WorkerPool::JoinFinished(bool all) {
    std::list<std::unique_ptr<Worker>> finished;
    {
        std::lock_guard<std::mutex> lock(m_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (all || (*it)->done) {
                finished.push_back(std::move(*it));
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& w : finished)
        if (w->thread.joinable()) w->thread.join();
}

}  // namespace tolvane
