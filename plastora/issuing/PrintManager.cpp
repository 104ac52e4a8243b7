// The print manager: sends the chosen records by key to one issuing engine
// per printer, retries what an engine cannot take yet, and writes the
// engines' results (marks, encoded values) into the card table and grid.
#include "issuing/PrintManager.h"
#include "database/ProjectUtils.h"
#include "issuing/PrintQueueDlg.h"
#include "issuing/JobStateDisplay.h"
#include "issuing/SelPrinterDlg.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "database/CBreloDB.h"
#include "document/PrinterLookup.h"
#include "issuing/BreloPrintDlg.h"
#include "issuing/PluginManager.h"
#include "issuing/PrintProcess.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "printlib/BreloComm2Commander.h"
#include "core/Globals.h"
#include "shell/SpreadList.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"
#include "core/Utils.h"

// Carries a print from chosen grid rows to marks in the card table. PrintProcess checks the
// printer, has RunPrintApp provide slot, dialog and engine, and sends the engine its records
// through Send. Engines answer with WM_COPYDATA records that OnCopyData sorts out; print results
// are queued there and applied later by OnPrintResult, which sets a timer when the database cannot
// be opened. Slots, rows, field tables and results are shared under m_cs, which is recursive
// because methods call one another while holding it. Create must come first, since the answers
// arrive at the manager's window.
CPrintManager* g_pPrintManager = nullptr;
CBreloPrintDlg* g_pCurPrintDlg = nullptr;

namespace {

constexpr brelo::UINT_PTR kRetryTimer = 0x0BD0;
constexpr brelo::UINT kRetryMs = 500;

// Indexed directly by the record id in OnCopyData, so the names must follow the order of the MID_
// values and reach up to MID_CARDSENDING.
const char16_t* const kIdNames[] = {u"MID_HWNDCALLE",   u"MID_DOCINFO",      u"MID_FIELDINFO",    u"MID_FIELDDATA",
                                    u"MID_PRINTRESULT", u"MID_REQTERMINATE", u"MID_GETPRINTINFO", u"MID_RFDATA",
                                    u"MID_ICDATA",      u"MID_PLUGININFO",   u"MID_ADDITEM",      u"MID_CARDSENDING"};

template <typename... A>
void Trace(const char16_t* tag, const char16_t* format, const A&... args) {
    WriteTraceLog(std::u16string_view(tag), std::u16string_view(format), args...);
}

// Stops at the first zero or after n characters, so a completely filled device text needs no
// terminator.
QString Text(const char16_t* field, std::size_t n) {
    return QString::fromUtf16(field, static_cast<qsizetype>(std::find(field, field + n, u'\0') - field));
}

// Opens the card database for one step and closes it again afterwards
// only when it was closed before, so other users of the shared connection
// keep theirs.
class CardDbScope {
public:
    // The former state has to be read before OpenDB changes it. In nested scopes the inner one
    // finds the database open and leaves it open, and the outermost one closes it.
    CardDbScope() : wasOpen_(g_BreloDB.m_card_db->IsOpen()) { open_ = g_BreloDB.OpenDB(); }
    ~CardDbScope() {
        if (open_ && !wasOpen_) g_BreloDB.CloseDB();
    }
    bool IsOpen() const { return open_; }

private:
    bool wasOpen_;
    bool open_ = false;
};

}  // namespace

// Gives the one-based grid row of a record key, or 0 when there is none. With the keys 7, 12 and
// 30, key 12 is found at offset 1 and gives row 2.
int GridRowOfKey(std::int64_t key) {
    if (key <= 0) return 0;
    const CardDbScope db;
    if (!db.IsOpen()) return 0;
    int row = 0;
    if (const std::vector<std::int64_t>* keys = g_BreloDB.m_card_db->QueryKeys()) {
        auto it = std::find(keys->begin(), keys->end(), key);
        if (it != keys->end()) row = static_cast<int>(it - keys->begin()) + 1;
    } else {
        // indexOf gives -1 for a missing key, which the added 1 turns into the "no row" value 0.
        row = static_cast<int>(g_BreloDB.m_card_db->GetIndexList().indexOf(QString::number(key))) + 1;
    }
    RecordGrid* grid = g_BreloDB.m_grid;
    // The record set can hold more records than the grid has rows; a row beyond the grid must not
    // reach its cell calls.
    if (row > 0 && grid && row > grid->GetMaxRows()) return 0;
    return row;
}

namespace {

// The record keys of the record set the grid shows, in grid order.
std::vector<std::int64_t> GridKeys() {
    // Prefers the numeric key list and falls back to the index texts. A text that is not a number
    // becomes 0 there, and PrintProcess skips keys that are not positive.
    if (const std::vector<std::int64_t>* keys = g_BreloDB.m_card_db->QueryKeys()) return *keys;
    std::vector<std::int64_t> out;
    for (const QString& k : g_BreloDB.m_card_db->GetIndexList()) out.push_back(k.toLongLong());
    return out;
}

// A column name as a plain file name: no folder separators, no "..".
QString PlainFileName(const QString& name) {
    // Separators and control characters are replaced first, then each "..": the name "a/b:..c"
    // becomes "a_b___c".
    QString s = name;
    for (QChar& c : s)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20) c = u'_';
    s.replace(QStringLiteral(".."), QStringLiteral("__"));
    return s;
}

// [Option] PowerSkip="true" of a plug-in's settings file in the plug-in folder.
bool PluginPowerSkip(const QString& plugin) {
    if (plugin.isEmpty()) return false;
    const std::string file = g_PluginManager.PluginSettingsFile(plugin);
    // Only the exact lower-case text "true" counts; a missing entry reads as the empty default and
    // gives false.
    return brelo::GetPrivateProfileString(u"Option", u"PowerSkip", u"", file) == u"true";
}

// True when the card table has a column of that name. A name that is not a
// column would read back as itself (SQLite takes an unknown quoted name for
// a text).
bool HasTableColumn(const QString& name) {
    const int n = g_BreloDB.ColumnCount();
    for (int i = 0; i < n; ++i)
        if (g_BreloDB.m_columns[static_cast<std::size_t>(i)].name.str().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool SameNameIgnoringCase(const std::u16string& a, const std::u16string& b) {
    return QString::fromStdU16String(a).compare(QString::fromStdU16String(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::uint32_t HandleNumber(brelo::HWND hwnd) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hwnd));
}

// The message layer numbers this process's windows with the process id in
// the high half; a record carries the low half.
brelo::HWND HandleFromNumber(std::uint32_t number) {
    if (number == 0) return nullptr;
    // Puts the process id in the upper 32 bits: process 5 and number 7 give 0x0000000500000007. It
    // reverses HandleNumber only for windows of this process.
    return reinterpret_cast<brelo::HWND>((static_cast<std::uintptr_t>(::getpid()) << 32) | number);
}

CPrintManager::CPrintManager() = default;

// Tears down in a fixed order: the queue dialog, the manager's own window, then the print dialogs.
CPrintManager::~CPrintManager() {
    DestroyPrintQueueDialog();
    // Kept in a local because ForgetJobStates needs the handle after DestroyHandle has run.
    const brelo::HWND own = GetSafeHwnd();
    DestroyHandle();
    // The changes it did not show yet go with it.
    ForgetJobStates(own);
    std::vector<CBreloPrintDlg*> dialogs;
    {
        std::lock_guard<std::recursive_mutex> lock(m_cs);
        m_resultList.clear();
        // The list is emptied under the lock before a dialog is deleted. A dialog that calls
        // ReleasePrintDlg while it ends is then no longer found, and so is not deleted a second
        // time.
        dialogs.swap(m_printDlgs);
    }
    for (CBreloPrintDlg* d : dialogs) {
        // A dialog still printing has its run ended before it is deleted.
        if (d->IsPrinting()) d->EndRun();
        delete d;
    }
    if (g_pCurPrintDlg && std::find(dialogs.begin(), dialogs.end(), g_pCurPrintDlg) != dialogs.end())
        g_pCurPrintDlg = nullptr;
    if (g_pPrintManager == this) g_pPrintManager = nullptr;
}

bool CPrintManager::Create(QWidget* parent, int id) {
    if (parent) setParent(parent);
    m_nId = id;
    setObjectName(QStringLiteral("printManager"));
    hide();
    // The handle must exist before the installs below, which pass it on as the window for job
    // state messages.
    if (CreateHandle() == nullptr) return false;
    // Work buffers of the older library's device opens, allocated once and
    // not cleared (the pages are only touched when the library writes).
    m_pDevBuf1.reset(new std::uint8_t[kDevBufSize]);
    m_pDevBuf2.reset(new std::uint8_t[kDevBufSize]);
    // The first manager created stays the global one; the destructor clears the pointer only if it
    // is its own.
    if (g_pPrintManager == nullptr) g_pPrintManager = this;
    InstallJobStateDisplay(GetSafeHwnd());
    InstallPrintQueueDialog();
    return true;
}

// Entry point for what reaches the manager's window: engine records, the posted request to apply
// results, job state displays and the retry timer.
brelo::LRESULT CPrintManager::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    switch (msg) {
        case brelo::WM_COPYDATA: return OnCopyData(reinterpret_cast<const brelo::COPYDATASTRUCT*>(lParam));
        case UWM_PRINTRESULT: return OnPrintResult();
        case UWM_JOBSTATE:
            ShowNextJobState(GetSafeHwnd());
            return 0;
        case brelo::WM_TIMER:
            if (wParam == kRetryTimer) {
                // The timer serves for one shot. It is stopped and the flag cleared before the
                // retry, so OnPrintResult can set it again if the database still does not open.
                KillTimer(kRetryTimer);
                m_bRetryArmed = false;
                OnPrintResult();
            }
            return 0;
        default: return 0;
    }
}

// ---------------------------------------------------------------- rows

void CPrintManager::SetPrintRows(const int* rows, int count, const std::u16string& printer) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    // Keeps a copy of the rows, so the caller's array may go away afterwards. A negative count is
    // treated as 0.
    m_pRows.assign(rows, rows + std::max(count, 0));
    m_szPrinter = printer.substr(0, 1023);
}

// ---------------------------------------------------------------- records to the engine

int CPrintManager::Send(int slot, std::uint32_t id, const void* data, std::size_t size) {
    // PM_OK means that the slot number was valid, not that a record was delivered: a slot without
    // a live window also returns PM_OK, and nothing is sent.
    if (slot < 0 || slot >= kPrintSlotCount) return PM_BADSLOT;
    const brelo::HWND target = m_slots[static_cast<std::size_t>(slot)].hwnd;
    if (target == nullptr || !brelo::IsWindow(target)) return PM_OK;
    brelo::COPYDATASTRUCT cds;
    cds.dwData = id;
    cds.cbData = static_cast<std::uint32_t>(size);
    cds.lpData = const_cast<void*>(data);
    // The sender named in the message is the engine of the current print dialog, or null when
    // there is no dialog or it has no engine.
    CBreloPrintDlg* cur = g_pCurPrintDlg;
    const brelo::WPARAM from =
        reinterpret_cast<brelo::WPARAM>(cur && cur->Engine() ? cur->Engine()->GetSafeHwnd() : nullptr);
    // The record is passed by pointer and must last until SendMessage returns; the callers rely on
    // this and hand over local vectors.
    brelo::SendMessage(target, brelo::WM_COPYDATA, from, reinterpret_cast<brelo::LPARAM>(&cds));
    return PM_OK;
}

int CPrintManager::SetDocInfo(int slot, const QString& path) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    Trace(u"CPrintManager::SetDocInfo", u"(%s, %d, %s)", QStringLiteral("WM_COPYDATA"), slot, path);
    if (path.isEmpty()) return PM_NODOC;
    if (slot < 0 || slot >= kPrintSlotCount) return PM_BADSLOT;
    const std::vector<std::uint8_t> r = mgrrec::DocInfoRecord(path.toStdU16String());
    return Send(slot, MID_DOCINFO, r.data(), r.size());
}

// Fills one entry of the field name table; nothing goes to the engine until SendFieldInfo. The
// entries of a new list have to be set from index 0 upwards, since that index is where the table
// takes a new size.
int CPrintManager::SetFieldInfo(int slot, int count, int index, const QString& name, const QString* config) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    Trace(u"CPrintManager::SetFieldInfo", u"(%d, %d, %d, %s)", slot, count, index, name);
    if (count <= 0 || index < 0 || index >= count) return PM_BADINDEX;
    if (slot < 0 || slot >= kPrintSlotCount) return PM_BADSLOT;
    // Names and values are resized together so that one index fits both. Going from 3 to 4 fields
    // works when index 0 comes first; starting with index 3 would fail the check below and return
    // PM_BADINDEX.
    if (m_pFieldInfo.empty() || (count != m_nFieldInfoCnt && index == 0)) {
        m_pFieldInfo.assign(static_cast<std::size_t>(count), FieldNameEntry{});
        m_pFieldData.assign(static_cast<std::size_t>(count), FieldValueEntry{});
        m_nFieldInfoCnt = count;
    }
    if (index >= m_nFieldInfoCnt) return PM_BADINDEX;
    FieldNameEntry& e = m_pFieldInfo[static_cast<std::size_t>(index)];
    mgrrec::CopyCut(e.name, name.toStdU16String());
    // A null config and an empty one are treated alike: the flag is 0 and the text is blank.
    const bool has = config && !config->isEmpty();
    e.hasConfig = has ? 1 : 0;
    mgrrec::CopyCut(e.config, has ? config->toStdU16String() : std::u16string());
    return PM_OK;
}

// Needs the tables made by SetFieldInfo; before that the list is empty and each index gives
// PM_BADINDEX. The count argument is not used, and row takes the record key.
int CPrintManager::SetFieldData(int slot, int /*count*/, int index, std::int64_t row, const QString& value) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    Trace(u"CPrintManager::SetFieldData", u"(%d, %d, %d, %d, %s)", slot, m_nFieldInfoCnt, index,
          static_cast<long long>(row), value);
    if (index < 0 || index >= static_cast<int>(m_pFieldData.size())) return PM_BADINDEX;
    if (slot < 0 || slot >= kPrintSlotCount) return PM_BADSLOT;
    FieldValueEntry& e = m_pFieldData[static_cast<std::size_t>(index)];
    // The record holds a 32-bit key, which is why PrintProcess skips larger ones before it gets
    // here.
    e.row = static_cast<std::int32_t>(row);
    mgrrec::CopyCut(e.value, value.toStdU16String());
    return PM_OK;
}

int CPrintManager::SendFieldInfo(int slot) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    Trace(u"CPrintManager::SendFieldInfo", u"iSlotNo = %d", slot);
    if (slot < 0 || slot >= kPrintSlotCount) return PM_BADSLOT;
    const std::vector<std::uint8_t> r = mgrrec::FieldInfoRecord(m_pFieldInfo);
    return Send(slot, MID_FIELDINFO, r.data(), r.size());
}

int CPrintManager::SendFieldData(int slot) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    Trace(u"CPrintManager::SendFieldData", u"iSlotNo = %d)", slot);
    if (slot < 0 || slot >= kPrintSlotCount) return PM_BADSLOT;
    const std::vector<std::uint8_t> r = mgrrec::FieldDataRecord(m_pFieldData);
    const int result = Send(slot, MID_FIELDDATA, r.data(), r.size());
    // The values are blanked whatever the send returned, while the table keeps its size, so a
    // field not set for the next card goes out empty rather than with this card's value.
    for (FieldValueEntry& e : m_pFieldData) e = FieldValueEntry{};
    return result;
}

int CPrintManager::SendPluginInfo(int slot, int icCount, int rfCount, const QString& icName, const QString& rfName) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (slot < 0 || slot >= kPrintSlotCount) return PM_BADSLOT;
    const MidPluginInfo r =
        mgrrec::PluginInfoRecord(icCount, rfCount, icName.toStdU16String(), rfName.toStdU16String());
    return Send(slot, MID_PLUGININFO, &r, sizeof r);
}

int CPrintManager::SendICData(int slot, const void* records, std::size_t bytes) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    return Send(slot, MID_ICDATA, records, bytes);
}

int CPrintManager::SendRFData(int slot, const void* records, std::size_t bytes) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    return Send(slot, MID_RFDATA, records, bytes);
}

// Returns 0 when the chip field list yields no records; PrintProcess then switches chip encoding
// off for the run. MakeRFData does the same for the contactless fields.
int CPrintManager::MakeICData() {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    m_pICData = mgrrec::MakeEncodingRecords(g_BreloDB.m_ic_fields);
    return m_pICData.empty() ? 0 : 1;
}

int CPrintManager::MakeRFData() {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    m_pRFData = mgrrec::MakeEncodingRecords(g_BreloDB.m_rf_fields);
    return m_pRFData.empty() ? 0 : 1;
}

// ---------------------------------------------------------------- the print run

int CPrintManager::RunOnOwnThread() {
    // The run needs the manager's thread (its dialogs, the engine's
    // announcement): hand it over and return its result. The caller holds
    // no lock of the manager while it waits.
    return static_cast<int>(brelo::CallOnWindowThread(GetSafeHwnd(), [this]() -> brelo::LRESULT {
        return PrintProcess();
    }));
}

// Returns 1 when the loop over the rows has been completed, even if rows were skipped or a failed
// send was traced, and 0 when the run ends earlier.
int CPrintManager::PrintProcess() {
    // Checked before the lock below is taken, as RunOnOwnThread requires.
    if (GetSafeHwnd() && !brelo::IsWindowOnCurrentThread(GetSafeHwnd())) return RunOnOwnThread();
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    const char16_t* tag = u"CPrintManager::PrintProcess";
    Trace(tag, u"START");
    CBreloDB& db = g_BreloDB;
    // Resets the two "told" flags, so each run can show each kind of failure box once more.
    m_bMarkFailureTold = m_bSendRefusalTold = false;

    // 1. The printer's device information.
    auto info = std::make_unique<BreloDeviceInfo>();
    // Zeroed so that without a loaded library the texts read as empty: the status is then not
    // "OFFLINE" and no reader counts as present.
    std::memset(info.get(), 0, sizeof(BreloDeviceInfo));
    const bool breloP = IsBreloPPrinterName(m_szPrinter);
    if (breloP) {
        if (g_BreloCommander.IsLoaded())
            g_BreloCommander.GetDeviceInfo(info.get(), m_szPrinter.c_str(), 1);
        else
            Trace(tag, u"BRELOCOMMP UNLOADED");
    } else {
        if (g_BreloComm2Commander.IsLoaded())
            g_BreloComm2Commander.GetDeviceInfo2(info.get(), m_szPrinter.c_str(), 1);
        else
            Trace(tag, u"BRELOCOMM2 UNLOADED");
    }
    // 2. An offline printer gets nothing.
    if (Text(info->status, 128) == QLatin1String("OFFLINE")) {
        ShowErrorMsgBox(LookupMsgText("M0024"));
        return 0;
    }
    // 3. Chip and contactless encoding for this run.
    const QString icReader1 = Text(info->icReader1, 64), icReader2 = Text(info->icReader2, 64);
    const QString rfReader1 = Text(info->rfReader1, 64), rfReader2 = Text(info->rfReader2, 64);
    const QString icPlugin = db.m_ic_type, rfPlugin = db.m_rf_type;
    // Encoding needs a set-up in the project and a reader in the printer, but a plug-in with
    // PowerSkip is taken without either check. The next statement adds a further case: a set-up
    // whose plug-in name contains "UHF" needs no reader.
    bool ic = PluginPowerSkip(icPlugin) || (db.m_ic_setup && (!icReader1.isEmpty() || !icReader2.isEmpty()));
    bool rf = PluginPowerSkip(rfPlugin) || (db.m_rf_setup && (!rfReader1.isEmpty() || !rfReader2.isEmpty())) ||
              (db.m_rf_setup && rfPlugin.contains(QLatin1String("UHF")));
    if (rf && breloP) m_nStationFlags = 3;

    // 4. The printer's slot, print run dialog and engine.
    Trace(tag, u"Run Print Application");
    // A result other than 0 ends the run before a record is sent.
    if (RunPrintApp(m_szPrinter, &m_nSlot, true) != 0) {
        if (g_pCurPrintDlg) g_pCurPrintDlg->ShowRun();
        return 0;
    }
    const int slot = m_nSlot;
    // 5.-6. Field counts and reader names.
    const int icCount = mgrrec::CountListEntries(db.m_ic_fields);
    const int rfCount = mgrrec::CountListEntries(db.m_rf_fields);
    // The second reader wins when both are named. The name is cut to 49 characters.
    const QString icReader = (icReader2.isEmpty() ? icReader1 : icReader2).left(49);
    const QString rfReader = (rfReader2.isEmpty() ? rfReader1 : rfReader2).left(49);
    Trace(tag, u"IC Plugin%s", icReader);
    Trace(tag, u"RF Plugin%s", rfReader);
    // This kind of record can go out twice: here with the reader names, and after the encoding
    // records with the plug-in names if chip or contactless encoding is still on.
    SendPluginInfo(slot, icCount, rfCount, icReader, rfReader);
    // 7. Encoding records.
    if (ic) {
        // The order matters: ic and rf are cleared here when there are no encoding records, and
        // step 8 decides by what is left of them.
        if (MakeICData()) {
            Trace(tag, u"Success to make encoding IC");
            if (SendICData(slot, m_pICData.data(), m_pICData.size() * kEncodingRecordSize) == 0) m_pICData.clear();
        } else {
            Trace(tag, u"Failed to make encoding IC");
            ic = false;
        }
    }
    if (rf) {
        if (MakeRFData()) {
            Trace(tag, u"Success to make encoding RF");
            if (SendRFData(slot, m_pRFData.data(), m_pRFData.size() * kEncodingRecordSize) == 0) m_pRFData.clear();
        } else {
            Trace(tag, u"Failed to make encoding RF");
            rf = false;
        }
    }
    // 8. The plug-ins of the run.
    if (ic || rf) SendPluginInfo(slot, icCount, rfCount, icPlugin, rfPlugin);
    // 9. The design.
    if (SetDocInfo(slot, db.m_cbd_path) != 0) {
        Trace(tag, u"Failed SetDocInfo()");
        return 0;
    }
    // 10. The field list: every design field, then one configuration
    // entry per picture field.
    const int bound = std::clamp(db.m_binding_len, 0, kMaxDesignFields);
    // With three bindings of which the second has kind 11, bound is 3, pictures is 1 and n is 4.
    // Indexes 0 to 2 hold the fields, and index 3 holds the second field's name with "_CONFIG".
    int pictures = 0;
    for (int i = 0; i < bound; ++i)
        if (db.m_bindings[static_cast<std::size_t>(i)].kind == 11) ++pictures;
    const int n = bound + pictures;
    bool ok = true;
    // The loop ends at the first entry that is refused, and the run stops below without sending a
    // partial list.
    for (int i = 0; i < bound && ok; ++i)
        ok = SetFieldInfo(slot, n, i, db.m_bindings[static_cast<std::size_t>(i)].field_name, nullptr) == 0;
    for (int i = 0, next = bound; i < bound && ok; ++i) {
        const BindingEntry& b = db.m_bindings[static_cast<std::size_t>(i)];
        if (b.kind != 11) continue;
        // A copy with its own storage, because SetFieldInfo takes a pointer to the name as the
        // config argument.
        const QString field = b.field_name;
        ok = SetFieldInfo(slot, n, next++, field + QStringLiteral("_CONFIG"), &field) == 0;
    }
    if (!ok) {
        Trace(tag, u"Failed SetFieldInfo()");
        return 0;
    }
    if (SendFieldInfo(slot) != 0) {
        Trace(tag, u"Failed SendFieldInfo()");
        return 0;
    }
    // 11. The keys of the records as the grid shows them now.
    db.OpenDB();
    // Read once before the loop, so all rows of this run are matched against the same order of
    // records.
    const std::vector<std::int64_t> keys = GridKeys();
    RecordGrid* grid = db.m_grid;
    const int maxRows = grid ? grid->GetMaxRows() : static_cast<int>(keys.size());
    const QString table = db.m_tbl_name;
    const QString scratch = GetImageTmpFolder();
    // 12. One record per chosen row, sent by its key.
    for (int r : m_pRows) {
        // Rows are one-based, so row 1 is keys[0]. A row that the grid or the key list no longer
        // has is skipped without a message.
        if (r < 1 || r > maxRows || r > static_cast<int>(keys.size())) continue;
        const std::int64_t key = keys[static_cast<std::size_t>(r - 1)];
        // The record and the database calls below take the key as a 32-bit number.
        if (key <= 0 || key > INT32_MAX) continue;
        brelo::Sleep(5);
        // Colouring starts at column 2, where the first bound field stands; OnAddItem uses the
        // same offset.
        if (grid) grid->SetRowCellsColor(r, 2, grid->GetMaxCols(), kRowSentColor);
        for (int i = 0; i < bound; ++i) {
            const BindingEntry& b = db.m_bindings[static_cast<std::size_t>(i)];
            const QString column = b.column_name;
            QString value;
            // A picture column is not sent as data. Its content is written to a file and the path
            // becomes the value; if the export fails, the value stays empty.
            if (b.column_kind == 11) {
                const brelo::LocalTime t = brelo::Now();
                const QString stamp = QString::asprintf("%02d %02d_%02d_%02d_%03d", t.day, t.hour, t.minute,
                                                        t.second, t.millisecond);
                // The name is made of column and time of day: column Photo on the 5th at
                // 09:07:03.042 gives PRT_img_temp_Photo_05 09_07_03_042.png.
                QString path = scratch + QStringLiteral("PRT_img_temp_%1_%2.png").arg(PlainFileName(column), stamp);
                // Two records within one millisecond must not share a picture file.
                for (int k = 1; QFileInfo::exists(path); ++k)
                    path = scratch +
                           QStringLiteral("PRT_img_temp_%1_%2_%3.png").arg(PlainFileName(column), stamp).arg(k);
                if (!scratch.isEmpty() &&
                    db.m_card_db->SaveBlobToFile(path, db.m_db_path, table, column, static_cast<int>(key)))
                    value = path;
            } else {
                value = db.m_card_db->GetCellText(table, column, static_cast<int>(key));
            }
            // A refused value is only traced, and the card still goes out with that field left
            // blank.
            if (SetFieldData(slot, n, i, key, value.left(1023)) != 0) Trace(tag, u"Failed SetFieldData()");
        }
        // The configuration values start right behind the design fields, at index bound, and next
        // moves on only for picture columns.
        for (int i = 0, next = bound; i < bound; ++i) {
            const BindingEntry& b = db.m_bindings[static_cast<std::size_t>(i)];
            if (b.column_kind != 11) continue;
            // The settings of the bound column, whatever the field is named.
            const QString config = b.column_name.str() + QStringLiteral("_CONFIG");
            const QString value =
                HasTableColumn(config) ? db.m_card_db->GetCellText(table, config, static_cast<int>(key)) : QString();
            if (SetFieldData(slot, n, next++, key, value) != 0) Trace(tag, u"Failed SetFieldData()");
        }
        if (SendFieldData(slot) != 0) Trace(tag, u"Failed SendFieldData()");
        if (auto* spread = dynamic_cast<SpreadList*>(grid)) spread->DropCellAction();
        // Remembers the card as out for printing under its slot, so a later result or the end of
        // the engine can find and recolour its row.
        AddPrintState(slot, key);
    }
    return 1;
}

void CPrintManager::ClearSlot(PrintSlot& s) { s = PrintSlot{}; }

void CPrintManager::SetSpoolAllowedOf(CBreloPrintDlg* dlg) {
    // One kind of encoding in the project, chip, contactless or magnetic, is enough to forbid
    // spooling for the dialog.
    const bool encoding = g_BreloDB.m_ic_setup || g_BreloDB.m_rf_setup || g_BreloDB.m_mag_encoding;
    dlg->SetSpoolAllowed(encoding ? 0 : 1);
}

int CPrintManager::FindPrintDlg(const std::u16string& printer) const {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    // The searched name is cut to 49 characters before it is compared with the dialogs' names.
    const std::u16string name = printer.substr(0, 49);
    // Compared as the slots are, without regard to case, so a live slot
    // always finds its dialog.
    for (std::size_t i = 0; i < m_printDlgs.size(); ++i)
        if (SameNameIgnoringCase(m_printDlgs[i]->PrinterName(), name)) return static_cast<int>(i);
    return -1;
}

// Finds or makes the slot, dialog and engine for a printer. The slot index goes to slotOut and the
// result is 0 on success; when no slot is free it returns -1 and leaves slotOut untouched.
int CPrintManager::RunPrintApp(const std::u16string& printer, int* slotOut, bool create) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    const char16_t* tag = u"CPrintManager::RunPrintApp";
    Trace(tag, u"%s", QString::fromStdU16String(printer));
    int index = -1;
    for (int i = 0; i < kPrintSlotCount; ++i) {
        if (!m_slots[static_cast<std::size_t>(i)].name.empty() &&
            SameNameIgnoringCase(m_slots[static_cast<std::size_t>(i)].name, printer)) {
            index = i;
            break;
        }
    }
    Trace(tag, u"run_index = %d", index);
    // A slot whose engine window is gone is cleared and the printer treated as new, so it may get
    // another slot number than before.
    if (index >= 0 && !brelo::IsWindow(m_slots[static_cast<std::size_t>(index)].hwnd)) {
        ClearSlot(m_slots[static_cast<std::size_t>(index)]);
        index = -1;
    }
    int result = 0;
    CBreloPrintDlg* dlg = nullptr;
    if (index < 0) {
        for (int i = 0; i < kPrintSlotCount && index < 0; ++i) {
            // A slot counts as free only without a name and without a live window.
            const PrintSlot& s = m_slots[static_cast<std::size_t>(i)];
            if (s.name.empty() && !brelo::IsWindow(s.hwnd)) index = i;
        }
        if (index < 0) {
            // Every slot serves another live printer.
            Trace(tag, u"no free print slot");
            return -1;
        }
        PrintSlot& s = m_slots[static_cast<std::size_t>(index)];
        g_pCurPrintDlg = nullptr;
        ClearSlot(s);
        s.name = printer.substr(0, 255);
        // Derived from the index, so slot 2 gets kPrintSlotIdBase + 2, and ApplyResult subtracts
        // the base again. It must be set before StartEngine, because the engine's announcement is
        // matched to its slot by this number.
        s.pid = index + kPrintSlotIdBase;
        const int found = FindPrintDlg(printer);
        if (found < 0) {
            dlg = new CBreloPrintDlg();
            g_pCurPrintDlg = dlg;
            if (create) {
                dlg->Create();
                if (QWidget* w = dlg->widget()) {
                    if (QScreen* screen = QGuiApplication::primaryScreen())
                        w->move(screen->availableGeometry().center() - w->rect().center());
                }
                dlg->m_bCreated = true;
                dlg->ShowRun();  // over a modal dialog it must be modal too
            }
            result = dlg->StartEngine(GetSafeHwnd(), printer, s.pid, g_BreloDB.m_language);
            SetSpoolAllowedOf(dlg);
            // Listed even when StartEngine reported a failure; the list is what lets the
            // destructor delete the dialog.
            AddPrintDlg(dlg);
            Trace(tag, u"Wait until the message coming from process...");
        } else {
            dlg = m_printDlgs[static_cast<std::size_t>(found)];
            g_pCurPrintDlg = dlg;
            SetSpoolAllowedOf(dlg);
            if (!dlg->m_bCreated) {
                dlg->Create();
                dlg->m_bCreated = true;
                dlg->ShowRun();
            }
        }
        // The engine announces itself on this thread; messages are served
        // while waiting so an announcement from elsewhere arrives too.
        const std::uint64_t start = brelo::ScaledTickCount();
        // The length of one wait between two message rounds: 100 ms times the sleep scale, but at
        // least 1 so that a small scale does not turn it into 0.
        const auto pass = static_cast<std::uint32_t>(std::max(1.0, 100 * brelo::SleepScale()));
        while (brelo::ScaledTickCount() - start < m_nAnnounceWaitMs) {
            // Messages handled here can enter OnCopyData while this method holds m_cs. That works
            // because the mutex is recursive and the call comes on the same thread.
            brelo::PumpMessages();
            if (m_hEvent.Wait(pass)) {
                Trace(tag, u"Meet the message from process...");
                break;
            }
        }
    } else {
        const int found = FindPrintDlg(printer);
        if (found >= 0) {
            dlg = m_printDlgs[static_cast<std::size_t>(found)];
            g_pCurPrintDlg = dlg;
            // A printer with a live slot keeps its dialog and engine. The old job list is cleared
            // and the device opened again for the new run.
            dlg->ClearJobGrid();
            dlg->ShowRun();
            SetSpoolAllowedOf(dlg);
            if (dlg->Engine() && dlg->Engine()->OpenPrinterDevice() != 0) {
                // The slot index is still handed out below, but this result makes PrintProcess
                // stop before it sends records.
                result = PM_REOPENFAILED;
                ShowErrorMsgBox(LookupMsgText("M0082"));
            }
        }
    }
    if (dlg && dlg->widget()) {
        dlg->widget()->raise();
        dlg->widget()->activateWindow();
    }
    if (slotOut) *slotOut = index;
    return result;
}

// ---------------------------------------------------------------- messages from the engines

brelo::LRESULT CPrintManager::OnCopyData(const brelo::COPYDATASTRUCT* cds) {
    if (cds == nullptr) return 0;
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    const char16_t* tag = u"CPrintManager::OnCopyData";
    const auto* data = static_cast<const std::uint8_t*>(cds->lpData);
    // Missing data counts as size 0, so the size checks below refuse the record before it is
    // copied.
    const std::size_t size = data ? cds->cbData : 0;
    if (cds->dwData <= MID_CARDSENDING)
        Trace(tag, u"[MSG <<<] WM_COPYDATA - %s", QString::fromUtf16(kIdNames[cds->dwData]));
    switch (cds->dwData) {
        case MID_HWNDCALLE: {
            MidHwndCalle r{};
            if (size >= sizeof r) {
                // Copied into a local record, since the bytes of a message need not be aligned for
                // the struct.
                std::memcpy(&r, data, sizeof r);
                for (PrintSlot& s : m_slots)
                    if (s.pid != 0 && s.pid == r.pid) s.hwnd = HandleFromNumber(r.hwnd);
            }
            // Ends the wait in RunPrintApp, so the handle is stored in the slot first.
            m_hEvent.Set();
            Trace(tag, u"[MSG <<<] MID_HWNDCALLE - Finished");
            return 0;
        }
        case MID_PRINTRESULT: {
            MidPrintResult r{};
            if (size < sizeof r) return 0;
            std::memcpy(&r, data, sizeof r);
            // Only a slot in use reports results.
            const bool live = std::any_of(m_slots.begin(), m_slots.end(),
                                          [&](const PrintSlot& s) { return s.pid != 0 && s.pid == r.slotId; });
            if (!live) {
                Trace(tag, u"MID_PRINTRESULT - no slot %d", r.slotId);
                return 0;
            }
            m_resultList.push_back(r);
            Trace(tag, u"MID_PRINTRESULT - Add PRINTRESULT");
            Trace(tag, u"MID_PRINTRESULT - PostMessage");
            // The result is only queued here and applied from a posted message, so the engine that
            // sent it does not wait for the database.
            PostMessage(UWM_PRINTRESULT, 0, 0);
            return 0;
        }
        case MID_REQTERMINATE: {
            MidReqTerminate r{};
            if (size < sizeof r) return 0;
            std::memcpy(&r, data, sizeof r);
            OnReqTerminate(r.slotId, r.state);
            return 0;
        }
        case MID_ADDITEM: {
            MidAddItem r{};
            if (size < sizeof r) return 0;
            std::memcpy(&r, data, sizeof r);
            OnAddItem(r.rowId);
            return 0;
        }
        case MID_CARDSENDING: {
            MidCardSending r{};
            // This answer tells the engine that the card was not recorded; it is also given when
            // OnCardSending cannot write its trace.
            if (size < sizeof r) return kCardNotCounted;
            std::memcpy(&r, data, sizeof r);
            return OnCardSending(r.rowId, r.slotId) ? 0 : kCardNotCounted;
        }
        default: return 0;
    }
}

// Handles an engine's notice that it ends or changes state. An id that belongs to no slot is
// ignored.
void CPrintManager::OnReqTerminate(std::int32_t pid, std::int32_t state) {
    const char16_t* tag = u"CPrintManager::OnCopyData";
    Trace(tag, u"MID_REQTERMINATE::stat = %d", state);
    int index = -1;
    for (int i = 0; i < kPrintSlotCount; ++i)
        if (m_slots[static_cast<std::size_t>(i)].pid != 0 && m_slots[static_cast<std::size_t>(i)].pid == pid) {
            index = i;
            break;
        }
    Trace(tag, u"MID_REQTERMINATE - index = %d", index);
    if (index < 0) return;
    PrintSlot& slot = m_slots[static_cast<std::size_t>(index)];
    slot.lastState = state;
    Trace(tag, u"MID_REQTERMINATE - lastState = %d", state);
    for (PrintSlot& s : m_slots) {
        if (s.hwnd != nullptr && !brelo::IsWindow(s.hwnd)) ClearSlot(s);
        if (s.pid != 0 && s.hwnd != nullptr && s.lastState != 3) break;
    }
    Trace(tag, u"MID_REQTERMINATE - RemoveAllState = index = %d", index);
    // Cards of this slot that are still listed will get no result from this run, so their rows go
    // back to the reset colour.
    RemoveAllState(index);
    Trace(tag, u"MID_REQTERMINATE - RemoveAllState Finished");
    // Only state 3 gives the slot up. With another state it keeps its name and window, and
    // RunPrintApp can use it again.
    if (state == 3) ClearSlot(slot);
    Trace(tag, u"MID_REQTERMINATE - LeaveCriticalSection");
}

// Stores the text values waiting in m_columns, such as encoded ones, in the card's record, and
// then shows them in the loaded records, the design and the grid.
void CPrintManager::OnAddItem(std::int64_t rowid) {
    CBreloDB& db = g_BreloDB;
    const int cols = db.ColumnCount();
    bool any = false;
    for (int c = 0; c < cols; ++c)
        if (!db.m_columns[static_cast<std::size_t>(c)].value.IsEmpty()) any = true;
    CardDbScope scope;
    if (any && scope.IsOpen() && rowid > 0) {
        const QString table = db.m_tbl_name;
        const int row = GridRowOfKey(rowid);
        // Only the records from m_page_first to m_page_last are held in memory, and SetValue
        // counts from the first of them: with m_page_first 101, row 105 is position 4.
        const bool inWindow = row > 0 && row >= db.m_page_first && row <= db.m_page_last;
        for (int c = 0; c < cols; ++c) {
            const TableColumnEntry& col = db.m_columns[static_cast<std::size_t>(c)];
            // Empty values are passed over, so they do not erase what the record already has.
            if (col.type != kTypeText || col.value.IsEmpty()) continue;
            const QString name = col.name;
            const QString value = col.value;
            db.m_card_db->UpdateCell(table, name, kTypeText, static_cast<int>(rowid), value);
            if (inWindow) {
                for (auto& rec : db.m_card_db->GetColumns()) {
                    if (rec->GetName() != name) continue;
                    rec->SetValue(row - db.m_page_first, value);
                    break;
                }
                db.ApplyRecordToDesign(row);
            }
            if (row > 0 && db.m_grid) {
                for (int i = 0; i < std::clamp(db.m_binding_len, 0, kMaxDesignFields); ++i) {
                    if (db.m_bindings[static_cast<std::size_t>(i)].column_name.str() != name) continue;
                    db.m_grid->SetRow(row);
                    // Binding 0 is shown in grid column 2, hence the offset.
                    db.m_grid->SetCol(i + 2);
                    db.m_grid->SetText(value, true);
                    break;
                }
            }
        }
    }
    // Cleared in every case, also when nothing could be written, or the values would end up in the
    // next card's record.
    for (TableColumnEntry& col : db.m_columns) col.value.Clear();
}

// Returns false only when a card of a live slot could not be noted in the database. An unknown
// slot or a key that is not positive returns true without a note.
bool CPrintManager::OnCardSending(std::int64_t rowid, std::int32_t pid) {
    const auto slot =
        std::find_if(m_slots.begin(), m_slots.end(), [&](const PrintSlot& s) { return s.pid != 0 && s.pid == pid; });
    // Only a slot in use sends cards (its results would be ignored too).
    if (slot == m_slots.end() || rowid <= 0) return true;
    CardDbScope scope;
    if (scope.IsOpen() && g_BreloDB.NoteCardSent(rowid, QString::fromStdU16String(slot->name))) return true;
    Trace(u"CPrintManager::OnCopyData", u"MID_CARDSENDING - no trace, rowid = %d", static_cast<int>(rowid));
    const QString cause = g_BreloDB.m_card_db->LastErrorText();
    TellOnce(m_bSendRefusalTold, LookupMsgTextF("M0215", cause.isEmpty() ? LookupMsgText("M0033") : cause));
    return false;
}

void CPrintManager::TellOnce(bool& told, const QString& text) {
    if (told) return;
    // Set before the box is queued, so further failures that arrive until it is shown do not queue
    // more boxes.
    told = true;
    // Shown once the manager's lock is free: a box open under it would
    // hold up the print runs.
    QTimer::singleShot(0, qApp, [text] { ShowErrorMsgBox(text); });
}

// ---------------------------------------------------------------- print states and results

void ColorKeyRow(std::int64_t key, std::uint32_t color) {
    RecordGrid* grid = g_BreloDB.m_grid;
    if (!grid) return;
    // A key the grid does not show gives row 0 and is left alone.
    const int row = GridRowOfKey(key);
    if (row > 0) grid->SetRowCellsColor(row, 2, grid->GetMaxCols(), color);
}

void CPrintManager::AddPrintState(int slot, std::int64_t rowid) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    m_stateList.push_back(PRINTSTATE{rowid, slot});
}

void CPrintManager::RemoveAllState(int slot) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    // Holds the database open over the whole loop; otherwise the row look-up in ColorKeyRow would
    // open and close it for each card.
    CardDbScope scope;
    auto it = m_stateList.begin();
    while (it != m_stateList.end()) {
        if (it->slot != slot) {
            ++it;
            continue;
        }
        ColorKeyRow(it->rowid, kRowResetColor);
        it = m_stateList.erase(it);
    }
}

void CPrintManager::UpdatePrintState(std::int64_t rowid, int stat) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    // A reset does not settle a card: its entry stays in the list, and ApplyResult recolours the
    // row itself.
    if (stat == PRINTRESULT_RESET) return;
    auto it = m_stateList.begin();
    while (it != m_stateList.end()) {
        // Entries go only on success or error. The loop runs on after a hit, so a card that was
        // sent twice loses both entries.
        if (it->rowid != rowid || (stat != PRINTRESULT_SUCCESS && stat != PRINTRESULT_ERROR)) {
            ++it;
            continue;
        }
        ColorKeyRow(rowid, stat == PRINTRESULT_SUCCESS ? kRowPrintedColor : kRowFailedColor);
        it = m_stateList.erase(it);
    }
}

bool CPrintManager::ApplyResult(const MLP_PRINTRESULT& r) {
    CBreloDB& db = g_BreloDB;
    const char16_t* tag = u"CPrintManager::OnPrintResult";
    const QString table = db.m_tbl_name;
    // A mark that could not be written is told: the card would count as
    // unprinted (and be issued again) or as printed without being so. The
    // mark ends the trace the card's send left in its record.
    const auto writeMark = [&](const QString& value) {
        // Writes "*" for a printed card and an empty mark after an error or a reset. The row's
        // colour on success depends on the returned value.
        if (db.WriteCardResult(r.rowId, value)) return true;
        const QString cause = db.m_card_db->LastErrorText();
        Trace(tag, u"PRTMARK NOT WRITTEN, rowid = %d", r.rowId);
        TellOnce(m_bMarkFailureTold, LookupMsgTextF("M0175", cause.isEmpty() ? LookupMsgText("M0033") : cause));
        return false;
    };
    switch (r.result) {
        case PRINTRESULT_SUCCESS:
            // Without records in the table there is nothing to mark, so the card's state is
            // settled directly.
            if (db.m_card_db->GetRecordCount(table) > 0) {
                // The row turns "printed" only with its mark in the file.
                if (writeMark(QStringLiteral("*"))) UpdatePrintState(r.rowId, r.result);
            } else {
                UpdatePrintState(r.rowId, r.result);
                Trace(tag, u"DaoRecord is NULL");
            }
            break;
        case PRINTRESULT_ERROR:
        case PRINTRESULT_RESET:
            UpdatePrintState(r.rowId, r.result);
            Trace(tag, u"AddPrintState(), pid = %d, rowid = %d", r.slotId, r.rowId);
            // Listed again after UpdatePrintState, because a failed or reset card is still open.
            // The engine's slot id is turned back into an index: kPrintSlotIdBase + 2 becomes 2.
            AddPrintState(r.slotId - kPrintSlotIdBase, r.rowId);
            ColorKeyRow(r.rowId, r.result == PRINTRESULT_ERROR ? kRowFailedColor : kRowResetColor);
            writeMark(QString());
            break;
        default:
            // A record reported sent is still out for printing: no mark yet.
            break;
    }
    return true;
}

// Applies the queued results in order of arrival. One call empties the queue, so messages posted
// for the other results find nothing and return at once.
int CPrintManager::OnPrintResult() {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (m_resultList.empty()) return 0;
    CardDbScope scope;
    while (!m_resultList.empty()) {
        const MLP_PRINTRESULT r = m_resultList.front();
        Trace(u"CPrintManager::OnPrintResult", u"rowid = %d, stat = %d", r.rowId, r.result);
        // Results without a record key are dropped before the database check, so they do not cause
        // a retry.
        if (r.rowId <= 0) {
            m_resultList.pop_front();
            continue;
        }
        if (!scope.IsOpen()) {
            // Retried later; nothing of it was applied yet.
            if (!m_bRetryArmed && GetSafeHwnd()) m_bRetryArmed = SetTimer(kRetryTimer, kRetryMs) != 0;
            return 0;
        }
        ApplyResult(r);
        // Removed only after it was applied; r is a copy and does not depend on the queue.
        m_resultList.pop_front();
    }
    return 0;
}

std::vector<PRINTSTATE> CPrintManager::PrintStates() const {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    return m_stateList;
}

std::size_t CPrintManager::QueuedResults() const {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    return m_resultList.size();
}

// ---------------------------------------------------------------- dialogs

std::vector<CBreloPrintDlg*> CPrintManager::PrintDialogs() const {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    return m_printDlgs;
}

void CPrintManager::AddPrintDlg(CBreloPrintDlg* dlg) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    // Null and a dialog already listed are ignored. A double entry would make the destructor
    // delete the same dialog twice.
    if (dlg && std::find(m_printDlgs.begin(), m_printDlgs.end(), dlg) == m_printDlgs.end()) m_printDlgs.push_back(dlg);
}

void CPrintManager::DeleteLater(CBreloPrintDlg* dlg) {
    // Not inside its own handlers: on the next turn of the event loop.
    if (QCoreApplication* app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [dlg] { delete dlg; });
    else
        delete dlg;
}

// Takes a dialog off the list and ends its role as the current one. With free set it is deleted on
// a later turn of the event loop, otherwise it remains the caller's. A dialog not in the list is
// ignored, so a second call does no harm.
void CPrintManager::ReleasePrintDlg(CBreloPrintDlg* dlg, bool free) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    auto it = std::find(m_printDlgs.begin(), m_printDlgs.end(), dlg);
    if (it == m_printDlgs.end()) return;
    m_printDlgs.erase(it);
    if (g_pCurPrintDlg == dlg) g_pCurPrintDlg = nullptr;
    if (free) DeleteLater(dlg);
}

void CPrintManager::CloseAllPrintDlgs() {
    std::vector<CBreloPrintDlg*> dialogs;
    {
        // The lock covers only the copying and is released again before the dialogs are shut down.
        std::lock_guard<std::recursive_mutex> lock(m_cs);
        dialogs = m_printDlgs;
    }
    // Each dialog ends itself and leaves the list; the list is walked as a copy.
    for (CBreloPrintDlg* d : dialogs) d->Shutdown();
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    m_printDlgs.clear();
}

void CPrintManager::UpdatePrintDlgSetting() {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    const int language = g_BreloDB.m_language;
    for (CBreloPrintDlg* d : m_printDlgs) {
        // Dialogs that already use the project's language keep their button texts untouched.
        if (d->m_nLangIndex == language) continue;
        d->m_nLangIndex = language;
        d->UpdateButtonTexts();
    }
}

// ---------------------------------------------------------------- engine services

std::int32_t CPrintManager::DCLOpenDevice2(CBreloComm2Commander& comm, const char16_t* device, std::int32_t mode,
                                           std::int32_t orientation) {
    // Without the work buffers, which Create allocates, the device is opened by the plain call;
    // otherwise both buffers are passed with their size.
    if (!m_pDevBuf1 || !m_pDevBuf2) return comm.DCLOpenDevice2(device, mode, orientation);
    return comm.DCLOpenDevice4(device, mode, orientation, m_pDevBuf1.get(), static_cast<std::int32_t>(kDevBufSize),
                               m_pDevBuf2.get(), static_cast<std::int32_t>(kDevBufSize));
}

bool CPrintManager::IsWow64() {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    return true;
}

bool CPrintManager::IsQueueDlgVisible() const {
    CBreloPrintQueueDlg* dlg = PrintQueueDialog();
    // Covers a queue dialog that does not exist or has no window yet; both count as not visible.
    return dlg && dlg->widget() && dlg->widget()->isVisible();
}

int CPrintManager::GetQueueDlgIndex() const {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    return m_nQueueDlgIndex;
}

void CPrintManager::SetQueueDlgIndex(int index) {
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    m_nQueueDlgIndex = index;
}
