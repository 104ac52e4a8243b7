// The issuing engine of one print run and printer: a window of the message
// layer that receives the run's records from the print manager, keeps its
// fields, sequences and encoding records, and reports job results back.
#pragma once
#include <QPointer>
#include <QString>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/Messages.h"
#include "issuing/EngineRecords.h"
#include "issuing/JobList.h"
#include "issuing/PrintJob.h"
#include "issuing/PrintManagerLinks.h"
#include "plugins/PluginRecords.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"

struct PLUGINOUTPUT;

inline constexpr int kEngineFieldSlots = 100;
// The BreloCommP job event that reaches the engine window (WPARAM: the event).
inline constexpr brelo::UINT UWM_JOBEVENT = 0x8005;
// Posted to the print run dialog's window: refresh the job grid.
inline constexpr brelo::UINT UWM_REFRESHJOBGRID = brelo::WM_USER + 0x105;
// Set when a hosted print was delivered.
std::atomic<bool>& g_HostedPrinted();
inline constexpr int kFieldTextUnits = 1024;  // 1023 characters and the terminator
inline constexpr int kSeqTableEntries = 10;

// The sequence table of the current run, rebuilt from every field record;
// the print run dialog reads it.
struct SequenceTable {
    std::int32_t count = 0;
    std::array<SeqTableEntry, kSeqTableEntries> entries{};
};
SequenceTable& g_SeqTable();
// The model name of the current run ("NONE" when no run dialog is open).
std::u16string& g_CurrentModelName();

// The plug-in manager's output slot: the packed output records of the
// last plug-in run and their count and total length in bytes.
struct PluginOutputSlot {
    const PLUGINOUTPUT* first = nullptr;
    std::int32_t length = 0;
    std::int32_t count = 0;
};
PluginOutputSlot& g_PluginOutput();

class QDialog;

class PrintProcess : public brelo::MessageWindow {
public:
    PrintProcess();
    ~PrintProcess() override;

    // The window (the owner's Create); the handle the manager sends to.
    // Its creation loads the printer libraries from the program folder
    // (the window stays when one fails).
    brelo::HWND Create();
    // Closes the window: releases the printer of the model and unloads
    // that family's library. Nothing when there is no window.
    void Destroy();
    // Ends the current run: run state 3, the design closed in the printer
    // libraries, the hosting dialog closed.
    void EndRun();

    void SendHello();
    void SendPrintResult(std::int32_t rowId, std::int32_t result);
    // Before a job's card goes to the printer: its record keeps the trace
    // of the send (the manager writes it). A card that cannot be counted is
    // not sent: the job fails, and a card already inside leaves the printer.
    bool CardMayBeSent(CPrintJob& job, bool cardInside);
    void SendTerminate(std::int32_t state);
    // Stores the plug-in outputs into the current-record fields of the same
    // names and announces the row when something was stored.
    bool StoreEncodedValues(std::int32_t rowId);
    // Looks for the external input hopper among BreloCommP's devices.
    void FindHopperDevice();

    // Library binding and model selection.
    std::int32_t LoadLibraries(const std::string& programFolder);
    bool SelectModel(const std::u16string& printerName, std::int32_t slotId);
    std::int32_t ReadyPrinter();
    void ReleasePrinter();

    // BRELO-P and BRELO-PX steps.
    std::int32_t BRELOP_ReadyPrinter();
    void BRELOP_ReleasePrinter();
    std::int32_t BRELOP_ResetProcess();
    std::int32_t BRELOP_LoadStatus(std::uint8_t module);
    std::int32_t BRELOP_WaitPrinting();
    std::int32_t ReadModuleChain();
    std::int32_t PrepareCard();
    bool CheckFirmwareVersion();
    std::int32_t CheckLaserPort();
    std::int32_t CheckLaserUnit();
    // BreloComm2 family steps (BRELO-J/L/N, BRELO-K/M, BRELO-T by model).
    std::int32_t Comm2_ReadyPrinter();
    void Comm2_ReleasePrinter();
    std::int32_t Comm2_ResetProcess();
    std::int32_t Comm2_LoadStatus();
    std::int32_t Comm2_WaitPrinting(bool untilStarted);
    bool Comm2_CanPrintBackSide();
    std::int32_t BreloJ_WaitCardInserting();
    // The job loop's status check: narrow or broad decoder of the family;
    // with `showBox`, a failure shows the model's error box. Then the run
    // dialog's grid is refreshed.
    std::int32_t CheckPrinterStatus(bool narrow);
    std::int32_t CheckPrinterStatus(bool narrow, bool showBox);

    // ---- The run: threads and job loop ----
    // The Print button of the run dialog: starts the worker, or restarts it
    // when the spool flag changed since the last Print.
    void StartPrinting();
    // Starts the worker (and the poller) the model and spool mode ask for;
    // false when there is none for the model ("F0002" shown).
    bool StartThread();
    // Pauses the worker at its next loop head, or resumes it.
    void PauseThread();
    // Asks the threads to stop and waits for them (bounded, serving
    // messages so their reports get through).
    void StopThread();
    std::int32_t GetRunState() const { return m_nRunState.load(); }
    // True while a worker (or poller) thread has not ended its run.
    bool HasThread() const { return m_hThread.load() || m_hPollThread.load(); }

    // The job list; the run dialog fills it, the worker walks it, both
    // under the list's lock.
    void AddJob(const CPrintJob& job);
    void RemoveJob(int index);
    void ClearJobs();
    int GetJobCount() const;
    std::shared_ptr<CPrintJob> GetJob(int index) const;
    std::shared_ptr<CPrintJob> FindReadyJob() const { return FindJobInState(JOB_READY); }
    std::shared_ptr<CPrintJob> FindPrintingJob() const { return FindJobInState(JOB_PRINTING); }
    std::shared_ptr<CPrintJob> FindSpoolJob() const { return FindJobInState(JOB_SPOOL); }
    bool HasReadyJob() const { return FindReadyJob() != nullptr; }
    bool HasPrintingJob() const { return FindPrintingJob() != nullptr; }
    bool HasSpoolJob() const { return FindSpoolJob() != nullptr; }

    // Job steps.
    void ApplyJobFields(CPrintJob& job);
    std::int32_t Encoding(CPrintJob& job, std::int32_t* kind);
    static QString GetErrorText(std::int32_t kind);
    void SendErrorResult(CPrintJob* job, std::int32_t& result);
    // Sets a job's state and reports it (PRINTING 3, SUCCESS 1, ERROR 0)
    // when the engine is managed or `always`.
    void SetJobState(CPrintJob& job, std::int32_t state, bool always = false);
    // Jobs the printer can no longer finish (PRINTING or SPOOL after a
    // reset or at the end of the run) become ERROR, reported failed.
    void FailUnfinishedJobs();
    // The BreloCommP job callback (a library thread): hands the event to
    // the hosted engine's window as message 0x8005.
    static std::int32_t JobCallback(BreloPJobEvent* event);
    static void SetHostedEngine(PrintProcess* engine);
    std::int32_t CheckBackPrint(bool* back);
    std::int32_t CheckRibbon();
    bool IsRibbonMatched();
    void RefreshPrintDialog();
    std::int32_t ResetProcess();
    std::int32_t WaitJobDone();
    // The engine's handler of a BreloCommP job event (message 0x8005).
    void OnPrintFinished(const BreloPJobEvent& event);

    // Magnetic stripe encoding.
    std::int32_t DoMSEncoding(CPrintJob& job);
    // Sends the card out when the printer lacks the module a step needs.
    void EjectCurrentCard();
    // The end of an encoding step with its result r.
    std::int32_t EndEncodingStep(CPrintJob& job, std::int32_t r);
    std::u16string GetTrackValue(const CPrintJob& job, int track);
    int GetTrackWide(const CPrintJob& job, char16_t* buffer, int track);
    int GetTrackAnsi(const CPrintJob& job, char* buffer, int track, bool bitMode);
    std::int32_t BreloP_MS_Encoding_QueueType(CPrintJob& job);
    std::int32_t Brelo_MS_Encoding_QueueType(CPrintJob& job);

    // Chip and contactless encoding through the plug-ins.
    std::int32_t DoICEncoding(CPrintJob& job);
    std::int32_t DoRFEncoding(CPrintJob& job);
    std::int32_t RunChipPlugin(CPrintJob& job);
    std::int32_t RunContactlessPlugin(CPrintJob& job);
    std::int32_t RunUHFPlugin(CPrintJob& job);
    // The plug-in input record of a job: the reader entry (the callback's
    // address, pointer-wide), then one entry per job field that has an
    // encoding record of its name. Its size is the bytes filled.
    static std::vector<std::uint8_t> BuildPluginData(const CPrintJob& job, const std::vector<std::uint8_t>& records,
                                                     std::u16string_view reader, PLUGINXMITPROC callback,
                                                     bool contactless, std::uint32_t deviceId);
    // The transmit callbacks: the engine of the device id, while it is in
    // its plug-in step, passes the frame to its chip or contactless reader;
    // -1 for any other id.
    static std::int32_t ChipTransmitProc(std::uint32_t deviceId, std::int32_t mode, std::int32_t length,
                                         const std::uint8_t* command, std::int32_t* responseLength,
                                         std::uint8_t* response);
    static std::int32_t ContactlessTransmitProc(std::uint32_t deviceId, std::int32_t mode, std::int32_t length,
                                                const std::uint8_t* command, std::int32_t* responseLength,
                                                std::uint8_t* response);

    // Bound of the waits of the run control (StopThread, the restart, the
    // job's completion), in milliseconds of the shared clock.
    std::uint32_t m_nRunWaitLimitMs = 60000;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bPause{false};
    std::atomic<bool> m_bRestart{false};
    bool m_bPrevSpool = false;
    std::int32_t m_nCurRowId = -1;
    std::atomic<std::uint16_t> m_nLastFinishedJobId{0};
    // Set when the hosted print's job event came, with its result.
    std::atomic<bool> m_bJobEventDone{false};
    std::atomic<std::int32_t> m_nJobEventResult{0};
    // The printer module of the BreloCommP calls.
    std::uint8_t GetModuleIndex() const { return m_nModel == 7 ? 0x62 : 0x40; }

    bool UsesBreloCommP() const { return m_nModel == 6 || m_nModel == 7; }
    // The status word the checks of the model decode: BreloCommP's, word 1
    // of a BRELO-T, word 0 of the other BreloComm2 models.
    std::uint64_t GetStatusWord() const;

    // The field slots as received.
    QString FieldName(int i) const;
    QString FieldValue(int i) const;

    brelo::HWND m_hManagerWnd = nullptr;
    brelo::HWND m_hRunDlgWnd = nullptr;  // the print run dialog that takes ids 2 and 3
    std::int32_t m_nSlotId = -1;
    std::int32_t m_nModel = 5;
    std::int32_t m_nFieldCount = 0;
    std::int32_t m_nQueueMode = 0;
    std::int32_t m_nOrientation = 2;
    std::int32_t m_nJobId = 0;
    std::array<std::int32_t, 2> m_nRibbonType{-1, -1};
    std::array<std::int32_t, 2> m_nOrgRibbon{-1, -1};
    bool m_bDocOpen = false;
    bool m_bSpool = false;
    bool m_bHopperOpen = false;
    std::u16string m_szPrinterName;
    std::string m_strModuleChain;
    std::uint8_t m_modInputHopper = 0xFF, m_modFirst = 0xFF, m_modMagnetic = 0xFF, m_modContactless = 0xFF,
                 m_modChip = 0xFF, m_modEncoderStation = 0xFF, m_modPrinter = 0xFF, m_modCurrent = 0xFF,
                 m_modLast = 0xFF, m_modEjectBin = 0xFF, m_modLaser = 0xFF;
    // Bound of every wait for the printer, in milliseconds of the shared clock.
    std::uint32_t m_nWaitLimitMs = 120000;
    std::int32_t m_nRFCount = 0, m_nICCount = 0;
    std::array<std::uint64_t, 2> m_nStatus{};
    std::uint64_t m_nStatusP = 0;
    std::vector<std::uint8_t> m_RFData, m_ICData;
    bool m_bHavePluginNames = false;
    alignas(4) MidPluginInfo m_pluginNames{};  // its texts are read in place
    QString m_strDocPath;
    std::array<UnitInfo2, kEngineFieldSlots> m_unitField{};
    UnitInfo2 m_unitWork{};
    // 0 idle, 1 running, 2 paused, 3 ended.
    std::atomic<std::int32_t> m_nRunState{0};
    bool m_bManaged = false;        // engine of a print run dialog (else hosted)
    QPointer<QDialog> m_pHostDlg;   // the hosting confirmation dialog in hosted mode

    CBreloComm2Commander m_comm2;
    CBreloCommander m_commP;
    CBreloCommander m_commHopper;

protected:
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;
public:
    // Opens the design in the printer library (the path is kept also when
    // that fails); true when it is open.
    bool SetDocument(const QString& path);
    // Before a slot's engine is reused: the design again, reopening the
    // device when needed; 0 or the result code.
    std::int32_t OpenPrinterDevice();
    // Reads the model's printer settings: ribbon type and stored orientation.
    std::int32_t ReadPrinterSettings(std::int32_t* ribbon, std::int16_t* orientation);

protected:

private:
    brelo::LRESULT OnCopyData(const brelo::COPYDATASTRUCT* cds);
    void OnCreate();
    void OnDestroy();
    void StoreFieldInfo(const std::uint8_t* data, std::size_t size);
    bool StoreFieldData(const std::uint8_t* data, std::size_t size);
    void Forward(std::uint32_t id, const void* data, std::uint32_t size);
    brelo::LRESULT SendToManager(std::uint32_t id, const void* data, std::uint32_t size);

    std::shared_ptr<CPrintJob> FindJobInState(std::int32_t state) const;
    std::shared_ptr<CPrintJob> FindPrintingJobById(std::int32_t jobId) const;
    // Worker threads.
    int ManagedThread(int kind);
    int Comm2Sequence(CPrintJob& job, bool spool, bool back);
    int BreloPSequence(CPrintJob& job);
    int BreloPSpoolSequence(CPrintJob& job);
    int FinishedJobThread();
    void GetRecentlyFinished();
    // Marks the cards the BRELO-P printer reports finished (its recently
    // finished id and the cards sent before it) printed.
    void TakeFinishedJobs();
    // A spooled BreloComm2 card is printed once the printer has finished it
    // with no fault showing; a failed one is reported and the printer reset.
    std::int32_t Comm2_FinishSpooled(CPrintJob& card);
    int HostedThread();
    std::int32_t RunPluginStep(CPrintJob& job, bool contactless, std::u16string_view reader, std::int32_t readerFlag,
                               bool takeOutput, const std::uint8_t* answer, std::int32_t answerLength);
    void WaitWhilePaused();
    void JoinEndedThreads();
    bool WaitForThreadsEnd(std::uint32_t limitMs);

    JobList m_jobs;
    // The printer library is used by one of worker and poller at a time.
    std::recursive_mutex m_printerLock;
    std::mutex m_pauseLock;
    std::condition_variable m_pauseCv;
    std::atomic<bool> m_hThread{false};
    std::atomic<bool> m_hPollThread{false};
    std::thread m_worker;
    std::thread m_poller;

    struct FieldSlot {
        std::array<char16_t, kFieldTextUnits> name{};
        std::array<char16_t, kFieldTextUnits> value{};
    };
    std::array<FieldSlot, kEngineFieldSlots> m_fieldSlot{};
};
