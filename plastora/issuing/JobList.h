// The job list of an issuing engine: the jobs in the order they were added,
// and for each state the jobs in that state in the same order, kept in step
// with the jobs' own states (each job tells the list when its state
// changes). The next job in a state is found without walking the jobs
// before it, however many have finished. Every operation holds the list's
// lock; a job's own lock is taken only inside it, never the other way round.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "issuing/PrintJob.h"

class JobList final : public JobStateObserver {
public:
    JobList() = default;
    ~JobList();
    JobList(const JobList&) = delete;
    JobList& operator=(const JobList&) = delete;

    // Appends a copy of `job`; its queue index is its position.
    void Add(const CPrintJob& job);
    // Removes the job at `index` (nothing outside the list).
    void Remove(int index);
    void Clear();
    int Count() const;
    std::shared_ptr<CPrintJob> At(int index) const;
    // The first job in list order whose state is `state`; null when none.
    std::shared_ptr<CPrintJob> FirstInState(std::int32_t state) const;
    // The first job in `state`, in list order, for which `match` holds.
    std::shared_ptr<CPrintJob> FindInState(std::int32_t state,
                                           const std::function<bool(const CPrintJob&)>& match) const;
    // The last such job in list order.
    std::shared_ptr<CPrintJob> FindLastInState(std::int32_t state,
                                               const std::function<bool(const CPrintJob&)>& match) const;

    void RunStateChange(CPrintJob& job, const std::function<void()>& change) override;
    void JobStateChanged(CPrintJob& job) override;

private:
    static constexpr std::size_t kStates = JOB_ERROR + 1;
    struct Entry {
        std::uint64_t seq = 0;     // order of addition
        std::int32_t state = -1;   // the state the job is filed under
    };
    void File(const std::shared_ptr<CPrintJob>& job, Entry& entry, std::int32_t state);
    void Unfile(const CPrintJob* job);
    // Files the job under its present state; the list's lock is held.
    void Refile(CPrintJob& job);

    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<CPrintJob>> m_jobs;
    std::unordered_map<const CPrintJob*, Entry> m_entries;
    std::array<std::map<std::uint64_t, std::shared_ptr<CPrintJob>>, kStates> m_byState;
    std::uint64_t m_nextSeq = 0;
};
