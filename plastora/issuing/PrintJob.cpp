// The print job and its fields: copies and accessors under the job's lock,
// the state texts, and the one listener told of every state change.
#include "issuing/PrintJob.h"

#include <array>

namespace {

// Implements the print job and its name/value fields as values guarded by one mutex per object, so
// that several threads can use a job. Accessors copy in or out under that lock. SetState is the
// central path: it changes the state through the observer that indexes the job, or directly when
// there is none, and then calls the one process-wide listener with a snapshot. The mutexes are not
// recursive, so observer and listener are called with the job's lock released.
const std::array<const char*, 7> kStateTexts = {"READY", "PRINTING", "SUCCESS", "SPOOL", "PAUSE", "CANCEL", "ERROR"};

// A static inside a function is built on first use, and C++ makes that step thread-safe, so the
// lock exists however early a job asks for it.
std::mutex& ListenerLock() {
    static std::mutex m;
    return m;
}
CPrintJob::StateListener& Listener() {
    static CPrintJob::StateListener l;
    return l;
}

}  // namespace

// Only the source is locked, because no other thread can know the new object yet.
CPrintJobField::CPrintJobField(const CPrintJobField& other) {
    std::lock_guard<std::mutex> lock(other.m_lock);
    m_name = other.m_name;
    m_value = other.m_value;
}

// The two locks are taken one after the other, not together. Otherwise a = b on one thread and b =
// a on another could each hold one lock and wait for the other.
CPrintJobField& CPrintJobField::operator=(const CPrintJobField& other) {
    if (this == &other) return *this;
    QString name, value;
    {
        std::lock_guard<std::mutex> lock(other.m_lock);
        name = other.m_name;
        value = other.m_value;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_name = name;
    m_value = value;
    return *this;
}

void CPrintJobField::SetName(const QString& name) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_name = name;
}
void CPrintJobField::SetValue(const QString& value) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_value = value;
}
QString CPrintJobField::GetName() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_name;
}
QString CPrintJobField::GetValue() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_value;
}

// m_observer is left out on purpose of the copied members, so the copy starts with none. Copying
// m_fields locks each field in turn while the job's lock is held.
CPrintJob::CPrintJob(const CPrintJob& other) {
    std::lock_guard<std::mutex> lock(other.m_lock);
    m_printerName = other.m_printerName;
    m_rowId = other.m_rowId;
    m_ownerId = other.m_ownerId;
    m_state = other.m_state;
    m_jobId = other.m_jobId;
    m_queueIndex = other.m_queueIndex;
    m_fields = other.m_fields;
}

CPrintJob& CPrintJob::operator=(const CPrintJob& other) {
    if (this == &other) return *this;
    // Goes through a temporary so that the locks of the two jobs are not held together.
    const CPrintJob copy(other);
    JobStateObserver* observer = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_printerName = copy.m_printerName;
        m_rowId = copy.m_rowId;
        m_ownerId = copy.m_ownerId;
        m_state = copy.m_state;
        m_jobId = copy.m_jobId;
        m_queueIndex = copy.m_queueIndex;
        m_fields = copy.m_fields;
        observer = m_observer;
    }
    // Called after the lock is released, since an observer that asks the job for its state would
    // block on the same mutex. The target keeps its own observer, and the state listener is not
    // called for an assignment.
    if (observer) observer->JobStateChanged(*this);
    return *this;
}

void CPrintJob::AddFieldValue(const CPrintJobField& field) {
    // Copied before the job's lock is taken, so waiting for the caller's field does not hold up
    // other users of the job.
    const CPrintJobField copy(field);
    std::lock_guard<std::mutex> lock(m_lock);
    m_fields.push_back(copy);
}

void CPrintJob::SetPrinterName(const QString& name) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_printerName = name;
}
QString CPrintJob::GetPrinterName() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_printerName;
}
void CPrintJob::SetRowId(std::int32_t rowId) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_rowId = rowId;
}
std::int32_t CPrintJob::GetRowId() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_rowId;
}
void CPrintJob::SetQueueIndex(std::int32_t index) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_queueIndex = index;
}
std::int32_t CPrintJob::GetQueueIndex() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_queueIndex;
}
void CPrintJob::SetJobId(std::int32_t id) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_jobId = id;
}
std::int32_t CPrintJob::GetJobId() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_jobId;
}
std::int32_t CPrintJob::GetState() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_state;
}

void CPrintJob::SetState(std::int32_t state) {
    StateChange change;
    auto apply = [&] {
        std::lock_guard<std::mutex> lock(m_lock);
        if (state >= JOB_READY && state <= JOB_ERROR) m_state = state;
        // The snapshot is taken in the same locked step as the change, so the listener sees
        // matching values even if another thread changes the job right after. SetState(9) on a
        // printing job reports state 1 again.
        change = {m_printerName, m_rowId, m_queueIndex, m_state};
    };
    // Only the pointer is read under the lock; apply takes that lock itself and would deadlock if
    // it were still held.
    JobStateObserver* observer = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        observer = m_observer;
    }
    // Within the list's index, or (a job of no list) directly.
    if (observer)
        observer->RunStateChange(*this, apply);
    else
        apply();
    // A copy is called rather than the shared object, so a listener may itself call SetState or
    // SetStateListener without blocking on ListenerLock.
    StateListener listener;
    {
        std::lock_guard<std::mutex> lock(ListenerLock());
        listener = Listener();
    }
    if (listener) listener(change);
}

void CPrintJob::SetStateObserver(JobStateObserver* observer) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_observer = observer;
}

void CPrintJob::SetStateListener(StateListener listener) {
    std::lock_guard<std::mutex> lock(ListenerLock());
    Listener() = std::move(listener);
}

// Ready, success and unknown states give -1. Pause and error share one colour, so the colour alone
// does not tell them apart.
std::int64_t CPrintJob::RowColorOf(std::int32_t state) {
    switch (state) {
        case JOB_PRINTING: return 0x00FF00;
        case JOB_SPOOL: return 0xF0F0F0;
        case JOB_PAUSE: return 0x0000FF;
        case JOB_CANCEL: return 0x0066FF;
        case JOB_ERROR: return 0x0000FF;
        default: return -1;
    }
}

// The state is the index into kStateTexts, so that table must keep the order of PrintJobState: 4
// gives "PAUSE", while 7 gives "NONE".
QString CPrintJob::StateToText(std::int32_t state) {
    if (state < 0 || state >= static_cast<std::int32_t>(kStateTexts.size())) return QStringLiteral("NONE");
    return QString::fromLatin1(kStateTexts[static_cast<std::size_t>(state)]);
}

// The comparison is exact, including case. "NONE" from StateToText is not in the table and gives
// -1.
std::int32_t CPrintJob::StateFromText(const QString& text) {
    for (std::size_t i = 0; i < kStateTexts.size(); ++i)
        if (text == QLatin1String(kStateTexts[i])) return static_cast<std::int32_t>(i);
    return -1;
}

// Takes no lock here because GetRowId does; locking twice would deadlock.
QString CPrintJob::GetRowIdText() const { return QString::number(GetRowId()); }

QString CPrintJob::GetOwnerText() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_ownerId == -1 ? QStringLiteral("Server") : QString::number(m_ownerId);
}

int CPrintJob::GetFieldValueCount() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_fields.size());
}

CPrintJobField CPrintJob::GetFieldValueAt(int index) const {
    std::lock_guard<std::mutex> lock(m_lock);
    // An index outside the list gives an empty field instead of reading past the end.
    if (index < 0 || index >= static_cast<int>(m_fields.size())) return {};
    return m_fields[static_cast<std::size_t>(index)];
}

std::deque<CPrintJobField> CPrintJob::GetFields() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_fields;
}
