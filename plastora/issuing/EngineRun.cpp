// The engine's run: the job list, the run control (start, restart on a
// changed spool flag, pause, stop) and the worker and poller threads with
// their job loops.
//
// Threads: the run control runs on the user-interface thread; the worker
// (and, in a BRELO-P spool run, the poller) share the engine's flags as
// atomics, the job list under its lock and the printer library under the
// printer lock. A wait of the user-interface thread serves window messages,
// so a worker's synchronous reports get through while it waits.
#include <algorithm>

#include "issuing/ErrorBox.h"
#include "issuing/PrintProcess.h"
#include "issuing/PrintQueueDlg.h"
#include "platform/Clock.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"

namespace {

// A wait that saw the printer's error bits.
constexpr std::int32_t kPrintFailedCode = static_cast<std::int32_t>(0x8000001Au);

enum ThreadKind {
    kHosted,
    kBreloN,
    kBreloNSpool,
    kBrelo,
    kBreloSpool,
    kBreloP,
    kBreloPSpool,
    kBreloT,
    kBreloTSpool,
    kNone,
};

const char16_t* ThreadName(int kind) {
    switch (kind) {
        case kHosted: return u"PrintProcess::BRELOPX_PrintThread_QueueType";
        case kBreloN: return u"PrintProcess::BRELON_PrintThread_QueueType";
        case kBreloNSpool: return u"PrintProcess::BRELON_SPOOL_PrintThread_QueueType";
        case kBrelo: return u"PrintProcess::BRELO_PrintThread_QueueType";
        case kBreloSpool: return u"PrintProcess::BRELO_SPOOL_PrintThread_QueueType";
        case kBreloP: return u"PrintProcess::BRELOP_PrintThread_QueueType";
        case kBreloPSpool: return u"PrintProcess::BRELOP_SPOOL_PrintThread_QueueType";
        case kBreloT: return u"PrintProcess::BRELOT_PrintThread_QueueType";
        case kBreloTSpool: return u"PrintProcess::BRELOT_SPOOL_PrintThread_QueueType";
        default: return u"PrintProcess::PrintThread";
    }
}

bool IsSpoolKind(int kind) {
    return kind == kBreloNSpool || kind == kBreloSpool || kind == kBreloPSpool || kind == kBreloTSpool;
}

int ThreadKindOf(bool managed, int model, bool spool) {
    if (!managed) return kHosted;
    switch (model) {
        case 1: return kBreloN;
        case 3: case 5: return spool ? kBreloNSpool : kBreloN;
        case 2: case 4: return spool ? kBreloSpool : kBrelo;
        case 6: return spool ? kBreloPSpool : kBreloP;
        case 7: return kBreloP;
        case 8: return spool ? kBreloTSpool : kBreloT;
        default: return kNone;
    }
}

}  // namespace

// ---- Job list ----

void PrintProcess::AddJob(const CPrintJob& job) { m_jobs.Add(job); }

void PrintProcess::RemoveJob(int index) { m_jobs.Remove(index); }

void PrintProcess::ClearJobs() { m_jobs.Clear(); }

int PrintProcess::GetJobCount() const { return m_jobs.Count(); }

std::shared_ptr<CPrintJob> PrintProcess::GetJob(int index) const { return m_jobs.At(index); }

std::shared_ptr<CPrintJob> PrintProcess::FindJobInState(std::int32_t state) const { return m_jobs.FirstInState(state); }

std::shared_ptr<CPrintJob> PrintProcess::FindPrintingJobById(std::int32_t jobId) const {
    return m_jobs.FindInState(JOB_PRINTING,
                              [jobId](const CPrintJob& j) { return static_cast<std::uint16_t>(j.GetJobId()) == jobId; });
}

// ---- Run control ----

void PrintProcess::JoinEndedThreads() {
    // A thread that ended its run (its EndRun cleared the handle) has
    // nothing left to do but return.
    if (!m_hThread && m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id()) m_worker.join();
    if (!m_hPollThread && m_poller.joinable() && m_poller.get_id() != std::this_thread::get_id()) m_poller.join();
}

bool PrintProcess::WaitForThreadsEnd(std::uint32_t limitMs) {
    const std::uint64_t begin = brelo::ScaledTickCount();
    auto ended = [this] { return !HasThread(); };
    while (!ended() && brelo::ScaledTickCount() - begin < limitMs) brelo::PumpMessagesUntil(ended, 20);
    JoinEndedThreads();
    return ended();
}

void PrintProcess::StartPrinting() {
    JoinEndedThreads();
    if (!HasThread()) {
        StartThread();
    } else if (m_bSpool != m_bPrevSpool) {
        WriteTraceLog(u"PrintProcess::StartPrinting", u"restart");
        m_bRestart = true;
        // The old thread sees the request at its next pass and ends.
        brelo::PumpMessagesUntil([] { return false; }, static_cast<brelo::UINT>(2000 * brelo::SleepScale()));
        if (WaitForThreadsEnd(m_nRunWaitLimitMs))
            StartThread();
        else
            WriteTraceLog(u"PrintProcess::StartPrinting", u"the running thread did not end");
    }
    m_bPrevSpool = m_bSpool;
    RefreshQueueOfPrinter(QString::fromStdU16String(m_szPrinterName));
}

bool PrintProcess::StartThread() {
    JoinEndedThreads();
    if (HasThread()) return false;
    const int kind = ThreadKindOf(m_bManaged, m_nModel, m_bSpool);
    m_nRunState = 1;
    // A new run is not stopped nor paused by an earlier one.
    m_bStop = false;
    m_bPause = false;
    m_bRestart = false;
    if (kind == kNone) {
        ShowErrorMsgBox(LookupMsgText("F0002"));
        return false;
    }
    m_hThread = true;
    m_worker = std::thread([this, kind] { kind == kHosted ? HostedThread() : ManagedThread(kind); });
    if (kind == kBreloPSpool && m_nQueueMode == 1) {
        m_hPollThread = true;
        m_poller = std::thread([this] { FinishedJobThread(); });
    }
    return true;
}

void PrintProcess::PauseThread() {
    {
        std::lock_guard<std::mutex> lock(m_pauseLock);
        if (m_nRunState == 2) {
            m_bPause = false;
            m_nRunState = 0;
        } else {
            m_bPause = true;
            m_nRunState = 2;
        }
    }
    m_pauseCv.notify_all();
}

void PrintProcess::WaitWhilePaused() {
    std::unique_lock<std::mutex> lock(m_pauseLock);
    m_pauseCv.wait(lock, [this] { return !m_bPause || m_bStop; });
}

void PrintProcess::StopThread() {
    const bool existed = HasThread() || m_worker.joinable() || m_poller.joinable();
    {
        std::lock_guard<std::mutex> lock(m_pauseLock);
        m_bStop = true;
    }
    m_pauseCv.notify_all();
    if (!WaitForThreadsEnd(m_nRunWaitLimitMs)) WriteTraceLog(u"PrintProcess::StopThread", u"a thread did not end");
    if (existed) m_nRunState = 3;
}

// ---- Threads ----

std::int32_t PrintProcess::ResetProcess() {
    return UsesBreloCommP() ? BRELOP_ResetProcess() : Comm2_ResetProcess();
}

int PrintProcess::ManagedThread(int kind) {
    const std::u16string tag = ThreadName(kind);
    const bool spool = IsSpoolKind(kind);
    const bool breloP = kind == kBreloP || kind == kBreloPSpool;
    const bool pollerEnds = kind == kBreloPSpool && m_nQueueMode == 1;
    WriteTraceLog(tag, spool ? u"USED SPOOL" : u"NOT USED SPOOL");
    std::int32_t r;
    {
        std::lock_guard<std::recursive_mutex> lock(m_printerLock);
        r = ResetProcess();
        if (r == 0 && kind == kBreloPSpool && !CheckFirmwareVersion()) r = -1;
        if (r == 0 && !breloP) {
            // BreloComm2 printers have no module chain: the stations are the
            // card positions of their moves, so the encoding steps run.
            m_modMagnetic = 1;
            m_modChip = 2;
            m_modEncoderStation = m_modContactless = 6;
        }
        if (r == 0 && kind == kBreloPSpool) {
            // What the printer reports finished before this run is no card of it.
            std::uint16_t id = 0;
            if (m_commP.GetRecentlyFinished(&id) == 0) m_nLastFinishedJobId = id;
        }
        if (r != 0) {
            CheckPrinterStatus(false, true);
            ReleasePrinter();
            EndRun();
            return 0;
        }
    }
    while (!m_bStop) {
        WaitWhilePaused();
        if (m_bStop) break;
        if (kind != kBreloPSpool) brelo::Sleep(100);
        if (m_bRestart.exchange(false)) break;
        if (!HasReadyJob()) break;
        std::lock_guard<std::recursive_mutex> lock(m_printerLock);
        // The BRELO_ spool thread of models 2 and 4 shows no box here.
        if (CheckPrinterStatus(true, kind != kBreloSpool) != 0) break;
        bool back = false;
        if (!breloP) {
            if (CheckBackPrint(&back) != 0 || CheckRibbon() != 0) break;
        } else if (kind == kBreloP && m_nModel == 7) {
            if (CheckLaserPort() != 0) {
                ShowErrorMsgBox(LookupMsgText("M0108"));
                break;
            }
            if (CheckLaserUnit() != 0) break;
        } else if (CheckRibbon() != 0) {
            break;
        }
        const std::shared_ptr<CPrintJob> job = FindReadyJob();
        if (!job) continue;
        if (breloP)
            r = kind == kBreloP ? BreloPSequence(*job) : BreloPSpoolSequence(*job);
        else
            r = Comm2Sequence(*job, spool, back);
        if (r != 0) SendErrorResult(job.get(), r);
    }
    if (pollerEnds) {
        // The poller reports the cards still printing and ends the run.
        m_hThread = false;
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(m_printerLock);
    FailUnfinishedJobs();
    ReleasePrinter();
    EndRun();
    return 0;
}

int PrintProcess::Comm2Sequence(CPrintJob& job, bool spool, bool back) {
    const std::int32_t printFlag = back ? 2 : 0;
    std::int32_t r = 0;
    if (!spool) {
        if (m_nModel == 1) BreloJ_WaitCardInserting();
        r = m_comm2.CardIn();
        if (r != 0) return r;
        m_modCurrent = 0;  // the card rests at its standby position
        ApplyJobFields(job);
        std::int32_t kind = -1;
        r = Encoding(job, &kind);
        if (r != 0) {
            SetJobState(job, JOB_ERROR);
            ShowErrorMsgBox(GetErrorText(kind));
            r = m_nModel == 8 ? m_comm2.CardOutBack() : m_comm2.CardOut();
            Comm2_ResetProcess();
            return 0;
        }
        if (job.GetState() == JOB_READY) {
            if (!CardMayBeSent(job, true)) return 0;
            m_comm2.ExSetConfig(37, 1);
            SetJobState(job, JOB_PRINTING);
            WriteTraceLog(u"PrintProcess::PrintThread", u"#### SEND PRINT !!! ####");
            r = m_comm2.DCLPrint(printFlag);
            if (r == 0) r = m_comm2.ExDoPrint();
        }
        if (r == 0 && job.GetState() == JOB_PRINTING) {
            WriteTraceLog(u"PrintProcess::PrintThread", u"#### SEND SUCCESS ####");
            r = CheckPrinterStatus(true, false);
            if (r == 0) SetJobState(job, JOB_SUCCESS);
        }
        m_comm2.ExSetConfig(37, 0);
        return r;
    }
    // One card prints at a time: the one sent before is finished (or failed)
    // before this one goes. A failed card is reported; this job stays READY
    // for the next pass.
    if (const auto printing = FindPrintingJob()) {
        r = Comm2_FinishSpooled(*printing);
        if (r != 0) {
            SendErrorResult(printing.get(), r);
            return 0;
        }
    }
    m_comm2.ExSetConfig(31, 1);
    m_comm2.ExSetConfig(6, 0);
    ApplyJobFields(job);
    if (job.GetState() != JOB_READY) return 0;
    const bool breloFamily = m_nModel == 2 || m_nModel == 4;
    if ((!breloFamily || m_nQueueMode == 1 || m_nQueueMode == 2) && !CardMayBeSent(job, false)) return 0;
    if (!breloFamily || m_nQueueMode == 1) {
        SetJobState(job, JOB_SPOOL);
        WriteTraceLog(u"PrintProcess::PrintThread", u"#### SEND PRINT !!! ####");
        r = m_comm2.DCLPrint(printFlag);
        if (r == 0) {
            WriteTraceLog(u"PrintProcess::PrintThread", u"#### SEND SUCCESS ####");
            r = Comm2_WaitPrinting(true);
            if (r == 0)
                if (const auto spooled = FindSpoolJob()) SetJobState(*spooled, JOB_PRINTING);
        }
    } else if (m_nQueueMode == 2) {
        SetJobState(job, JOB_PRINTING);
        r = m_comm2.DCLPrint(printFlag);
    }
    // The last card is done once the printer has finished it.
    if (r == 0 && !HasReadyJob() && job.GetState() == JOB_PRINTING) r = Comm2_FinishSpooled(job);
    return r;
}

std::int32_t PrintProcess::Comm2_FinishSpooled(CPrintJob& card) {
    // The printer has finished the card when it prints no more; a fault
    // shows in its status until a reset. A wait that ended otherwise (its
    // bound, a printer gone) has no card delivered either.
    std::int32_t r = Comm2_WaitPrinting(false);
    if (r == kPrintFailedCode) {
        const std::int32_t s = CheckPrinterStatus(false, false);
        if (s != 0) r = s;
    }
    if (r == 0) SetJobState(card, JOB_SUCCESS);
    return r;
}

int PrintProcess::BreloPSequence(CPrintJob& job) {
    std::int32_t r = PrepareCard();
    if (r != 0) return r;
    ApplyJobFields(job);
    std::int32_t kind = -1;
    r = Encoding(job, &kind);
    if (r != 0) {
        SetJobState(job, JOB_ERROR);
        ShowErrorMsgBox(GetErrorText(kind));
        m_commP.CardEject(m_modCurrent);
        BRELOP_ResetProcess();
        return 0;
    }
    if (job.GetState() != JOB_READY) return 0;
    if ((m_nQueueMode == 1 || m_nQueueMode == 2) && !CardMayBeSent(job, true)) return 0;
    r = m_commP.ExSetConfig(37, 1);
    auto print = [&] {
        WriteTraceLog(u"PrintProcess::BRELOP_PrintThread_QueueType", u"#### SEND PRINT !!! ####");
        std::int32_t p = m_commP.DCLPrint2(-1, &m_nJobId);
        if (p == 0) {
            job.SetJobId(m_nJobId);
            WriteTraceLog(u"PrintProcess::BRELOP_PrintThread_QueueType", u"#### JOB ID = %d ####", m_nJobId);
        }
        return p;
    };
    if (m_nQueueMode == 1) {
        if (r == 0) {
            r = print();
            if (r == 0) {
                SetJobState(job, JOB_PRINTING);
                WriteTraceLog(u"PrintProcess::BRELOP_PrintThread_QueueType", u"#### SEND SUCCESS ####");
                r = BRELOP_WaitPrinting();
                if (r == 0) SetJobState(job, JOB_SUCCESS);
            }
        }
    } else if (m_nQueueMode == 2) {
        SetJobState(job, JOB_PRINTING);
        r = print();
        if (r == 0) {
            WriteTraceLog(u"PrintProcess::BRELOP_PrintThread_QueueType", u"#### SEND SUCCESS ####");
            r = BRELOP_WaitPrinting();
            if (r == 0) SetJobState(job, JOB_SUCCESS);
        }
    } else {
        r = 0;
    }
    m_commP.ExSetConfig(37, 0);
    return r;
}

int PrintProcess::BreloPSpoolSequence(CPrintJob& job) {
    ApplyJobFields(job);
    if (job.GetState() != JOB_READY) return 0;
    if ((m_nQueueMode == 1 || m_nQueueMode == 2) && !CardMayBeSent(job, false)) return 0;
    const std::u16string tag = u"PrintProcess::BRELOP_SPOOL_PrintThread_QueueType";
    std::int32_t r = 0;
    if (m_nQueueMode == 1) {
        WriteTraceLog(tag, u"#### SEND PRINT !!! ####");
        r = m_commP.DCLPrint2(-1, &m_nJobId);
        if (r == 0) {
            job.SetJobId(m_nJobId);
            WriteTraceLog(tag, u"#### JOB ID = %d ####", m_nJobId);
            WriteTraceLog(tag, u"#### SEND SUCCESS ####");
            // The print returned once the card before had left: it is taken
            // now, as the next print may hold the printer past a fault.
            TakeFinishedJobs();
            SetJobState(job, HasPrintingJob() ? JOB_SPOOL : JOB_PRINTING);
        }
    } else if (m_nQueueMode == 2) {
        SetJobState(job, JOB_PRINTING);
        r = m_commP.DCLPrint2(-1, &m_nJobId);
        if (r == 0) {
            job.SetJobId(m_nJobId);
            WriteTraceLog(tag, u"#### JOB ID = %d ####", m_nJobId);
            r = BRELOP_WaitPrinting();
            if (r == 0) SetJobState(job, JOB_SUCCESS);
        }
    }
    return r;
}

int PrintProcess::FinishedJobThread() {
    const std::uint64_t begin = brelo::ScaledTickCount();
    std::uint64_t lastProgress = begin;
    std::int32_t lastPrinting = -2;
    while (!m_bStop) {
        brelo::Sleep(200);
        if (m_bRestart) break;  // the flag stays for the worker
        if (HasPrintingJob()) {
            std::lock_guard<std::recursive_mutex> lock(m_printerLock);
            GetRecentlyFinished();
        } else if ((!m_hThread || !HasReadyJob()) && !HasSpoolJob() && !HasPrintingJob()) {
            // Asked in the order a job moves on (READY, SPOOL, PRINTING), so a
            // job the worker moves meanwhile is seen in one of them. A worker
            // that ended (a printer fault at its loop head) sends no READY
            // job any more.
            break;
        }
        // A printer that finishes nothing for the wait bound has lost its cards.
        const auto printing = FindPrintingJob();
        const std::int32_t id = printing ? printing->GetJobId() : -2;
        if (id != lastPrinting) {
            lastPrinting = id;
            lastProgress = brelo::ScaledTickCount();
        } else if (printing && brelo::ScaledTickCount() - lastProgress >= m_nWaitLimitMs) {
            WriteTraceLog(u"PrintProcess::BRELOP_FinishedJobThread", u"no finished job within the bound");
            break;
        }
    }
    // The worker may still be sending a card: the run ends after it.
    while (m_hThread) brelo::Sleep(20);
    std::lock_guard<std::recursive_mutex> lock(m_printerLock);
    FailUnfinishedJobs();
    BRELOP_ReleasePrinter();
    EndRun();
    return 0;
}

void PrintProcess::GetRecentlyFinished() {
    if (!FindPrintingJob()) return;
    // What the printer finished before a fault was delivered.
    TakeFinishedJobs();
    const auto printing = FindPrintingJob();
    if (!printing) return;
    if (CheckPrinterStatus(true, true) != 0) {
        SetJobState(*printing, JOB_ERROR, true);
        BRELOP_ResetProcess();
        // The reset drops the cards the printer still held.
        FailUnfinishedJobs();
    }
}

void PrintProcess::TakeFinishedJobs() {
    const std::u16string tag = u"PrintProcess::BRELOP_GetRecentlyFinished_QueueType";
    std::uint16_t id = 0;
    if (m_commP.GetRecentlyFinished(&id) != 0) return;
    WriteTraceLog(tag, u"nJobId = %d", static_cast<int>(id));
    if (id == m_nLastFinishedJobId) return;
    std::shared_ptr<CPrintJob> target = FindPrintingJobById(id);
    if (!target)
        target = m_jobs.FindLastInState(JOB_SPOOL,
                                        [id](const CPrintJob& j) { return static_cast<std::uint16_t>(j.GetJobId()) == id; });
    // An id of no job sent yet (its job is still being marked) is asked
    // again at the next poll.
    if (!target) return;
    m_nLastFinishedJobId = id;
    // Cards leave the printer in the order they were sent: the cards sent
    // before the finished one have left too, also when a poll missed them.
    for (int guard = 0; guard < 100000; ++guard) {
        std::shared_ptr<CPrintJob> first = FindPrintingJob();
        if (!first) {
            first = FindSpoolJob();
            if (!first) break;
            SetJobState(*first, JOB_PRINTING, true);
        }
        SetJobState(*first, JOB_SUCCESS, true);
        if (first == target) break;
    }
    // The next card sent is the one printing now.
    if (!HasPrintingJob())
        if (const auto spooled = FindSpoolJob()) SetJobState(*spooled, JOB_PRINTING, true);
}

int PrintProcess::HostedThread() {
    const std::u16string tag = ThreadName(kHosted);
    WriteTraceLog(tag, u"NOT USED SPOOL");
    std::lock_guard<std::recursive_mutex> lock(m_printerLock);
    std::int32_t r = BRELOP_ResetProcess();
    if (r != 0) {
        CheckPrinterStatus(false, true);
    } else if (m_bRestart.exchange(false)) {
    } else if (CheckPrinterStatus(true, true) == 0) {
        m_bJobEventDone = false;
        m_nJobEventResult = 0;
        SetHostedEngine(this);
        r = m_commP.SetJobCallback(&PrintProcess::JobCallback);
        if (r == 0) r = CheckLaserUnit();
        if (r == 0) {
            std::vector<std::uint8_t> block(BreloBlocks::kPrinterSettingsP, 0);
            r = m_commP.GetPrinterSettings(GetModuleIndex(), block.data());
        }
        if (r == 0) {
            WriteTraceLog(tag, u"#### SEND PRINT !!! ####");
            if (m_nQueueMode == 1 || m_nQueueMode == 2) {
                r = m_commP.PrintDocument(1, &m_nJobId);
                if (r == 0) {
                    WriteTraceLog(tag, u"#### SEND SUCCESS ####");
                    r = WaitJobDone();
                }
            }
        }
        // A failed print comes with its job event.
        if (r == 0 && m_bJobEventDone) r = m_nJobEventResult;
        if (r != 0) SendErrorResult(nullptr, r);
    }
    BRELOP_ReleasePrinter();
    EndRun();
    SetHostedEngine(nullptr);
    return 0;
}

std::int32_t PrintProcess::WaitJobDone() {
    const std::uint64_t begin = brelo::ScaledTickCount();
    for (;;) {
        if (m_bJobEventDone) return 0;
        brelo::PumpMessages();
        brelo::Sleep(100);
        BreloPJobInfo info{};
        const std::int32_t r = m_commP.GetJobInfo(&info);
        if (r != 0) return r;
        if (info.remaining < 1) {
            // The job's event follows from the library's thread (a bound,
            // not a pause: it ends as the event comes).
            brelo::PumpMessagesUntil([this] { return m_bJobEventDone.load(); }, 5000);
            return 0;
        }
        if (brelo::ScaledTickCount() - begin >= m_nRunWaitLimitMs) return BL_F_WAITTIMEOUT;
    }
}
