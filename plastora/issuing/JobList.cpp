// The engine's job list and its index by state.
#include "issuing/JobList.h"

JobList::~JobList() { Clear(); }

void JobList::File(const std::shared_ptr<CPrintJob>& job, Entry& entry, std::int32_t state) {
    if (entry.state == state) return;
    if (entry.state >= 0) m_byState[static_cast<std::size_t>(entry.state)].erase(entry.seq);
    entry.state = state;
    if (state >= 0 && static_cast<std::size_t>(state) < kStates) m_byState[static_cast<std::size_t>(state)].emplace(entry.seq, job);
}

void JobList::Unfile(const CPrintJob* job) {
    const auto it = m_entries.find(job);
    if (it == m_entries.end()) return;
    if (it->second.state >= 0) m_byState[static_cast<std::size_t>(it->second.state)].erase(it->second.seq);
    m_entries.erase(it);
}

void JobList::Add(const CPrintJob& job) {
    auto copy = std::make_shared<CPrintJob>(job);
    std::lock_guard<std::mutex> lock(m_lock);
    copy->SetQueueIndex(static_cast<std::int32_t>(m_jobs.size()));
    Entry& entry = m_entries[copy.get()];
    entry.seq = m_nextSeq++;
    File(copy, entry, copy->GetState());
    copy->SetStateObserver(this);
    m_jobs.push_back(std::move(copy));
}

void JobList::Remove(int index) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_jobs.size())) return;
    const auto it = m_jobs.begin() + index;
    (*it)->SetStateObserver(nullptr);
    Unfile(it->get());
    m_jobs.erase(it);
}

void JobList::Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto& j : m_jobs) j->SetStateObserver(nullptr);
    m_jobs.clear();
    m_entries.clear();
    for (auto& s : m_byState) s.clear();
}

int JobList::Count() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_jobs.size());
}

std::shared_ptr<CPrintJob> JobList::At(int index) const {
    std::lock_guard<std::mutex> lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_jobs.size())) return nullptr;
    return m_jobs[static_cast<std::size_t>(index)];
}

std::shared_ptr<CPrintJob> JobList::FirstInState(std::int32_t state) const {
    return FindInState(state, [](const CPrintJob&) { return true; });
}

std::shared_ptr<CPrintJob> JobList::FindInState(std::int32_t state,
                                                const std::function<bool(const CPrintJob&)>& match) const {
    if (state < 0 || static_cast<std::size_t>(state) >= kStates) return nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto& [seq, job] : m_byState[static_cast<std::size_t>(state)])
        if (match(*job)) return job;
    return nullptr;
}

std::shared_ptr<CPrintJob> JobList::FindLastInState(std::int32_t state,
                                                    const std::function<bool(const CPrintJob&)>& match) const {
    if (state < 0 || static_cast<std::size_t>(state) >= kStates) return nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    const auto& filed = m_byState[static_cast<std::size_t>(state)];
    for (auto it = filed.rbegin(); it != filed.rend(); ++it)
        if (match(*it->second)) return it->second;
    return nullptr;
}

void JobList::Refile(CPrintJob& job) {
    const auto it = m_entries.find(&job);
    if (it == m_entries.end() || it->second.state < 0) return;  // removed meanwhile
    const auto& filed = m_byState[static_cast<std::size_t>(it->second.state)];
    const auto at = filed.find(it->second.seq);
    if (at == filed.end()) return;
    const std::shared_ptr<CPrintJob> held = at->second;
    File(held, it->second, job.GetState());
}

void JobList::RunStateChange(CPrintJob& job, const std::function<void()>& change) {
    std::lock_guard<std::mutex> lock(m_lock);
    change();
    Refile(job);
}

void JobList::JobStateChanged(CPrintJob& job) {
    std::lock_guard<std::mutex> lock(m_lock);
    Refile(job);
}
