// The print manager: the hidden window of the main frame that hands the
// chosen card records to one issuing engine per printer (each hosted by its
// print run dialog) and applies the engines' results to the card table and
// the main data grid.
//
// Records travel by their key (INDEX_): the manager turns each chosen grid
// row into its record's key when it sends it, and every row id an engine
// reports back is that key. Marks and encoded values are written by key
// whatever page, filter or sort the grid shows; colours go to the grid row
// that shows the key, if any.
#pragma once
#include <QWidget>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/Messages.h"
#include "issuing/EngineRecords.h"
#include "issuing/ManagerRecords.h"
#include "platform/Event.h"

class CBreloComm2Commander;
class CBreloPrintDlg;

// Posted to the manager's own window: apply the queued print results.
inline constexpr brelo::UINT UWM_PRINTRESULT = 0x0BD0;
// Posted to it for every print job's state change: show the next one.
inline constexpr brelo::UINT UWM_JOBSTATE = 0x0BD1;
inline constexpr int kPrintSlotCount = 32;
inline constexpr int kPrintSlotIdBase = 100;
inline constexpr std::size_t kDevBufSize = 0x4000000;

// Row colours of the main data grid (COLORREF).
inline constexpr std::uint32_t kRowSentColor = 0xF0F0F0;
inline constexpr std::uint32_t kRowPrintedColor = 0xC0F4FA;
inline constexpr std::uint32_t kRowFailedColor = 0x0000FF;
inline constexpr std::uint32_t kRowResetColor = 0xFFFFFF;

// Results of the manager's field and send operations.
enum : int { PM_OK = 0, PM_BADINDEX = 5, PM_NODOC = 6, PM_BADSLOT = 7, PM_REOPENFAILED = 8 };

struct PrintSlot {
    std::u16string name;          // printer the slot serves; empty when free
    std::int32_t pid = 0;         // slot index + 100; 0 when free
    brelo::HWND hwnd = nullptr;   // the engine's window, once announced
    std::int32_t lastState = 0;   // last state reported with MID_REQTERMINATE
};

// A record out for printing: its key and the slot index it went to.
struct PRINTSTATE {
    std::int64_t rowid = 0;
    int slot = 0;
};

using MLP_PRINTRESULT = MidPrintResult;

class CPrintManager : public QWidget, public brelo::MessageWindow {
public:
    CPrintManager();
    ~CPrintManager() override;

    // The window: a hidden child of `parent` with control id `id`, its
    // buffers and its announcement event. False when the window cannot be
    // made.
    bool Create(QWidget* parent, int id);
    int Id() const { return m_nId; }

    // The print run of the chosen rows on the chosen printer: 1 when the
    // records were handed to an engine, 0 otherwise. From another thread
    // the run is handed to the manager's thread and its result returned.
    int PrintProcess();
    int RunPrintApp(const std::u16string& printer, int* slot, bool create);
    void SetPrintRows(const int* rows, int count, const std::u16string& printer);

    // Records to the slot's engine.
    int SetDocInfo(int slot, const QString& path);
    int SetFieldInfo(int slot, int count, int index, const QString& name, const QString* config);
    int SetFieldData(int slot, int count, int index, std::int64_t row, const QString& value);
    int SendFieldInfo(int slot);
    int SendFieldData(int slot);
    int SendPluginInfo(int slot, int icCount, int rfCount, const QString& icName, const QString& rfName);
    int SendICData(int slot, const void* records, std::size_t bytes);
    int SendRFData(int slot, const void* records, std::size_t bytes);
    int MakeICData();
    int MakeRFData();

    // Print states and results.
    void AddPrintState(int slot, std::int64_t rowid);
    void RemoveAllState(int slot);
    void UpdatePrintState(std::int64_t rowid, int stat);
    // Applies every queued result it can (message 0x0BD0).
    int OnPrintResult();

    // The print run dialogs.
    void CloseAllPrintDlgs();
    void UpdatePrintDlgSetting();
    int FindPrintDlg(const std::u16string& printer) const;
    std::vector<CBreloPrintDlg*> PrintDialogs() const;
    // Appends a dialog to the list; the manager owns it from then on.
    void AddPrintDlg(CBreloPrintDlg* dlg);
    // A dialog that ended itself leaves the list; unless it is being freed
    // already, it is freed later on the manager's thread.
    void ReleasePrintDlg(CBreloPrintDlg* dlg, bool free = true);

    // Opens a printer of the older library with the shared work buffers.
    std::int32_t DCLOpenDevice2(CBreloComm2Commander& comm, const char16_t* device, std::int32_t mode,
                                std::int32_t orientation);
    bool IsWow64();
    bool IsQueueDlgVisible() const;
    int GetQueueDlgIndex() const;
    void SetQueueDlgIndex(int index);

    // Read access for the engines, dialogs and tests.
    const PrintSlot& Slot(int index) const { return m_slots[static_cast<std::size_t>(index)]; }
    int CurrentSlot() const { return m_nSlot; }
    std::vector<PRINTSTATE> PrintStates() const;
    std::size_t QueuedResults() const;
    int FieldInfoCount() const { return m_nFieldInfoCnt; }
    const std::vector<EncodingRecord>& ICData() const { return m_pICData; }
    const std::vector<EncodingRecord>& RFData() const { return m_pRFData; }

    // Written by the engines (external input hopper, stations of a run).
    std::u16string m_strHopperDevice;
    std::uint8_t m_nHopperModule = 0;
    std::int32_t m_nStationFlags = 0;  // bit 0 contact, bit 1 contactless
    // The bound of the wait for an engine's announcement (ms of the shared clock).
    std::uint32_t m_nAnnounceWaitMs = 20000;

protected:
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    int RunOnOwnThread();
    brelo::LRESULT OnCopyData(const brelo::COPYDATASTRUCT* cds);
    void OnReqTerminate(std::int32_t pid, std::int32_t state);
    void OnAddItem(std::int64_t rowid);
    // A card about to go to the printer: false when its record cannot keep
    // the trace of the send (told once per print run).
    bool OnCardSending(std::int64_t rowid, std::int32_t pid);
    // Shows `text` once until `told` is cleared, after the lock is free.
    static void TellOnce(bool& told, const QString& text);
    bool ApplyResult(const MLP_PRINTRESULT& r);
    void SetSpoolAllowedOf(CBreloPrintDlg* dlg);
    int Send(int slot, std::uint32_t id, const void* data, std::size_t size);
    void ClearSlot(PrintSlot& s);
    void DeleteLater(CBreloPrintDlg* dlg);

    int m_nId = 0;
    int m_nSlot = 0;
    int m_nFieldInfoCnt = 0;
    std::vector<int> m_pRows;
    int m_nQueueDlgIndex = -1;
    std::u16string m_szPrinter;
    brelo::Event m_hEvent{false};  // set whenever an engine announces itself
    std::vector<EncodingRecord> m_pICData, m_pRFData;
    std::vector<FieldNameEntry> m_pFieldInfo;
    std::vector<FieldValueEntry> m_pFieldData;
    std::array<PrintSlot, kPrintSlotCount> m_slots{};
    mutable std::recursive_mutex m_cs;
    std::vector<PRINTSTATE> m_stateList;
    std::deque<MLP_PRINTRESULT> m_resultList;
    std::vector<CBreloPrintDlg*> m_printDlgs;
    std::unique_ptr<std::uint8_t[]> m_pDevBuf1, m_pDevBuf2;
    bool m_bRetryArmed = false;
    // Failures of this print run already told.
    bool m_bMarkFailureTold = false;
    bool m_bSendRefusalTold = false;
};

// The main data grid's row that shows the record with this key now, 0 for
// none (the card database is opened for the look-up when it is closed).
int GridRowOfKey(std::int64_t key);
// Gives that row the back colour from column 2 on, when a row shows it.
void ColorKeyRow(std::int64_t key, std::uint32_t color);

// The program's print manager (null until the main frame made it).
extern CPrintManager* g_pPrintManager;
// The print run dialog of the last run (null for none).
extern CBreloPrintDlg* g_pCurPrintDlg;

// Window handles of this process as records carry them (32 bits).
std::uint32_t HandleNumber(brelo::HWND hwnd);
brelo::HWND HandleFromNumber(std::uint32_t number);
