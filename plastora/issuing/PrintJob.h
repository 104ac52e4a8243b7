// One print job of an issuing engine: a card record to print on one
// printer, with its field values and its state. The user-interface thread
// and the engine's worker thread use a job at the same time, so every field
// is read and written under the job's own lock.
#pragma once
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

enum PrintJobState : std::int32_t {
    JOB_READY = 0,
    JOB_PRINTING = 1,
    JOB_SUCCESS = 2,
    JOB_SPOOL = 3,
    JOB_PAUSE = 4,
    JOB_CANCEL = 5,
    JOB_ERROR = 6,
};

// One field value of a job.
class CPrintJobField {
public:
    CPrintJobField() = default;
    CPrintJobField(const QString& name, const QString& value) : m_name(name), m_value(value) {}
    CPrintJobField(const CPrintJobField& other);
    CPrintJobField& operator=(const CPrintJobField& other);

    void SetName(const QString& name);
    void SetValue(const QString& value);
    QString GetName() const;
    QString GetValue() const;

private:
    mutable std::mutex m_lock;
    QString m_name;
    QString m_value;
};
using JobField = CPrintJobField;

class CPrintJob;

// Who keeps an index of jobs by state (an engine's job list). A state is
// set through it, under its lock, so a look-up never finds a job where its
// state no longer says (RunStateChange calls `change` with the job's lock
// free); after an assignment of a whole job it files the job anew.
class JobStateObserver {
public:
    virtual void RunStateChange(CPrintJob& job, const std::function<void()>& change) = 0;
    virtual void JobStateChanged(CPrintJob& job) = 0;

protected:
    ~JobStateObserver() = default;
};

class CPrintJob {
public:
    CPrintJob() = default;
    // A copy gets a lock of its own; the source is read under its lock.
    CPrintJob(const CPrintJob& other);
    CPrintJob& operator=(const CPrintJob& other);

    void AddFieldValue(const CPrintJobField& field);
    void SetPrinterName(const QString& name);
    QString GetPrinterName() const;
    void SetRowId(std::int32_t rowId);
    std::int32_t GetRowId() const;
    void SetQueueIndex(std::int32_t index);
    std::int32_t GetQueueIndex() const;
    void SetJobId(std::int32_t id);
    std::int32_t GetJobId() const;
    std::int32_t GetState() const;
    // A state outside 0-6 leaves the state as it is; the displays are told
    // about the (possibly unchanged) state either way.
    void SetState(std::int32_t state);
    // The list that holds this job (null: none). A copy of a job belongs to
    // no list.
    void SetStateObserver(JobStateObserver* observer);

    static QString StateToText(std::int32_t state);
    // -1 for a text that is not one of the seven state texts.
    static std::int32_t StateFromText(const QString& text);
    QString GetRowIdText() const;
    QString GetOwnerText() const;

    int GetFieldValueCount() const;
    // A copy of the entry at `index` (which the caller keeps in range).
    CPrintJobField GetFieldValueAt(int index) const;
    // The field list (copies), in order.
    std::deque<CPrintJobField> GetFields() const;
    CPrintJobField GetField(int index) const { return GetFieldValueAt(index); }

    // What the displays need to show one job's state change.
    struct StateChange {
        QString printerName;
        std::int32_t rowId = -1;
        std::int32_t queueIndex = 0;
        std::int32_t state = JOB_READY;
    };
    // The print queue dialog and the main data grid listen here; they are
    // called after the job's lock is released, on the thread that set the
    // state (a listener hands its grid updates to its own thread).
    using StateListener = std::function<void(const StateChange&)>;
    static void SetStateListener(StateListener listener);
    // The colour of the main data grid's row for a state (-1: not coloured).
    static std::int64_t RowColorOf(std::int32_t state);

private:
    mutable std::mutex m_lock;
    QString m_printerName;
    std::int32_t m_rowId = -1;
    std::int32_t m_ownerId = -1;
    std::int32_t m_state = JOB_READY;
    std::int32_t m_jobId = -1;
    std::int32_t m_queueIndex = 0;
    std::deque<CPrintJobField> m_fields;
    JobStateObserver* m_observer = nullptr;
};
