// The issuing engine of one print run: reads the records the print manager
// sends (texts cut to their slots, never past a record's end), keeps the
// fields, sequences and encoding records and reports job results back.
#include "issuing/PrintProcess.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "database/CBreloDB.h"
#include "issuing/PluginManager.h"
#include "platform/CodePage.h"
#include "plugins/PluginRecords.h"
#include "core/TraceLog.h"

namespace {

// Reads NUL-terminated UTF-16 texts one after another from a byte range,
// never past its end; a text without its terminator ends at the range.
class TextReader {
public:
    TextReader(const std::uint8_t* p, std::size_t n) : p_(p), n_(n & ~std::size_t{1}) {}
    bool AtEnd() const { return pos_ >= n_; }
    std::u16string Next() {
        std::u16string s;
        while (pos_ + 2 <= n_) {
            const char16_t c = static_cast<char16_t>(p_[pos_] | (p_[pos_ + 1] << 8));
            pos_ += 2;
            if (c == 0) break;
            s.push_back(c);
        }
        return s;
    }

private:
    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t pos_ = 0;
};

template <std::size_t N>
void CopyCut(std::array<char16_t, N>& slot, std::u16string_view s) {
    slot.fill(0);
    const std::size_t n = std::min(s.size(), N - 1);
    std::copy_n(s.begin(), n, slot.begin());
}

template <std::size_t N>
void CopyCut(char16_t (&slot)[N], std::u16string_view s) {
    std::fill(std::begin(slot), std::end(slot), 0);
    const std::size_t n = std::min(s.size(), N - 1);
    std::copy_n(s.begin(), n, slot);
}

template <class T>
bool ReadHead(const std::uint8_t* data, std::size_t size, T* head) {
    if (data == nullptr || size < sizeof(T)) return false;
    std::memcpy(head, data, sizeof(T));
    return true;
}

// A decimal number with an optional leading '-'.
bool IsNumber(const std::u16string& s) {
    std::size_t i = (!s.empty() && s[0] == u'-') ? 1 : 0;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < u'0' || s[i] > u'9') return false;
    return true;
}

// The "%d" text of a number text (saturated to the 32-bit range).
std::u16string NumberText(const std::u16string& s) {
    long long v = 0;
    const bool neg = s[0] == u'-';
    for (std::size_t i = neg ? 1 : 0; i < s.size(); ++i) v = std::min<long long>(v * 10 + (s[i] - u'0'), 1LL << 32);
    if (neg) v = -v;
    v = std::clamp<long long>(v, INT32_MIN, INT32_MAX);
    return QString::number(v).toStdU16String();
}

std::u16string Utf16Of(const std::uint8_t* p, std::size_t n) {
    std::u16string s;
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        const char16_t c = static_cast<char16_t>(p[i] | (p[i + 1] << 8));
        if (c == 0) break;
        s.push_back(c);
    }
    return s;
}

std::u16string AnsiOf(const std::uint8_t* p, std::size_t n) {
    const std::size_t len = std::find(p, p + n, std::uint8_t{0}) - p;
    return brelo::AnsiToU16(std::string_view(reinterpret_cast<const char*>(p), len));
}

// The value text of one plug-in output record.
std::u16string OutputValue(std::uint32_t kind, const std::uint8_t* p, std::size_t n) {
    switch (kind) {
        case 1: return Utf16Of(p, n);
        case 2: {
            // UTF-16 data has a zero high byte after its first character;
            // 8-bit data has none there.
            const bool wide = n >= 2 && p[1] == 0 && p[0] != 0;
            const std::u16string text = wide ? Utf16Of(p, n) : AnsiOf(p, n);
            return IsNumber(text) ? NumberText(text) : text;
        }
        case 3: return AnsiOf(p, n);
        default: return {};
    }
}

}  // namespace

SequenceTable& g_SeqTable() {
    static SequenceTable table;
    return table;
}

std::u16string& g_CurrentModelName() {
    static std::u16string name = u"NONE";
    return name;
}

PluginOutputSlot& g_PluginOutput() {
    static PluginOutputSlot slot;
    return slot;
}

PrintProcess::PrintProcess() = default;

PrintProcess::~PrintProcess() {
    Destroy();
    EndRun();
    // A thread that outlived the bounded wait is joined before the engine goes.
    m_bStop = true;
    m_bPause = false;
    m_pauseCv.notify_all();
    if (m_worker.joinable()) m_worker.join();
    if (m_poller.joinable()) m_poller.join();
    // The bindings go in the order m_commHopper, m_commP, m_comm2 (members
    // are destroyed in reverse order of declaration).
}

QString PrintProcess::FieldName(int i) const {
    if (i < 0 || i >= kEngineFieldSlots) return {};
    return QString::fromUtf16(m_fieldSlot[i].name.data());
}

QString PrintProcess::FieldValue(int i) const {
    if (i < 0 || i >= kEngineFieldSlots) return {};
    return QString::fromUtf16(m_fieldSlot[i].value.data());
}

std::uint64_t PrintProcess::GetStatusWord() const {
    if (UsesBreloCommP()) return m_nStatusP;
    return m_nModel == 8 ? m_nStatus[1] : m_nStatus[0];
}

brelo::LRESULT PrintProcess::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) {
    if (msg == brelo::WM_COPYDATA) return OnCopyData(reinterpret_cast<const brelo::COPYDATASTRUCT*>(lParam));
    if (msg == UWM_JOBEVENT && wParam != 0) OnPrintFinished(*reinterpret_cast<const BreloPJobEvent*>(wParam));
    return 0;
}

bool PrintProcess::SetDocument(const QString& path) {
    const std::u16string p = path.toStdU16String();
    std::int32_t r;
    if (UsesBreloCommP())
        r = m_commP.IsOpened() ? m_commP.OpenDocument(p.c_str()) : BL_F_DEVNOTOPENED;
    else
        r = m_comm2.IsOpened() ? m_comm2.OpenDocument(p.c_str()) : BL_F_DEVNOTOPENED;
    m_strDocPath = path;
    const bool wasOpen = m_bDocOpen;
    if (!wasOpen && r == 0) {
        std::int32_t ribbon = -1;
        std::int16_t orientation = 0;
        if (ReadPrinterSettings(&ribbon, &orientation) == 0) {
            if (ribbon != -1) m_nRibbonType[0] = ribbon;
            if (orientation != 0 && orientation != m_nOrientation) {
                // The device is opened again with the stored orientation;
                // the ready step opens the design once more.
                m_nOrientation = orientation;
                ReleasePrinter();
                r = ReadyPrinter();
            }
        }
    }
    if (!wasOpen && r == 0) m_bDocOpen = true;
    return r == 0;
}

std::int32_t PrintProcess::ReadPrinterSettings(std::int32_t* ribbon, std::int16_t* orientation) {
    std::vector<std::uint8_t> block;
    std::int32_t r;
    int ribbonAt = -1;
    if (UsesBreloCommP()) {
        block.assign(BreloBlocks::kPrinterSettingsP, 0);
        r = m_commP.GetPrinterSettings(GetModuleIndex(), block.data());
        if (m_nModel == 6) ribbonAt = BreloBlocks::kRibbonP;
    } else if (m_nModel == 2 || m_nModel == 4) {
        block.assign(BreloBlocks::kPrinterSettings2, 0);
        r = m_comm2.GetPrinterSettings(block.data());
        ribbonAt = BreloBlocks::kRibbon2;
    } else {
        const bool small = m_nModel == 8;
        std::int32_t size = small ? BreloBlocks::kPrinterSettings2Small : BreloBlocks::kPrinterSettings2Large;
        block.assign(static_cast<std::size_t>(size), 0);
        r = m_comm2.GetPrinterSettings2(block.data(), &size);
        ribbonAt = small ? BreloBlocks::kRibbon2Small : BreloBlocks::kRibbon2Large;
    }
    if (r != 0) return r;
    if (ribbon && ribbonAt >= 0) std::memcpy(ribbon, block.data() + ribbonAt, 4);
    if (orientation) std::memcpy(orientation, block.data() + BreloBlocks::kOrientation, 2);
    return 0;
}

std::int32_t PrintProcess::OpenPrinterDevice() {
    const std::u16string p = m_strDocPath.toStdU16String();
    std::int32_t r;
    if (UsesBreloCommP()) {
        r = m_commP.OpenDocument(p.c_str());
        if (r != 0) {
            m_commP.DCLOpenDevice(m_szPrinterName.c_str(), 1, m_nOrientation);
            r = m_commP.OpenDocument(p.c_str());
        }
    } else {
        r = m_comm2.OpenDocument(p.c_str());
        if (r != 0) {
            if (g_pPrintManager)
                g_pPrintManager->DCLOpenDevice2(m_comm2, m_szPrinterName.c_str(), 1, m_nOrientation);
            else
                m_comm2.DCLOpenDevice2(m_szPrinterName.c_str(), 1, m_nOrientation);
            r = m_comm2.OpenDocument(p.c_str());
        }
    }
    if (r != 0) return r;
    m_bDocOpen = true;
    std::int32_t ribbon = -1;
    if (ReadPrinterSettings(&ribbon, nullptr) == 0 && ribbon != -1) m_nRibbonType[0] = ribbon;
    if (UsesBreloCommP()) ReadModuleChain();
    return 0;
}

brelo::LRESULT PrintProcess::OnCopyData(const brelo::COPYDATASTRUCT* cds) {
    if (cds == nullptr || cds->lpData == nullptr) return 1;
    const auto* data = static_cast<const std::uint8_t*>(cds->lpData);
    const std::size_t size = cds->cbData;
    switch (cds->dwData) {
        case MID_DOCINFO: {
            MidDocInfoHead h;
            if (!ReadHead(data, size, &h) || h.byteLength < 0 ||
                static_cast<std::size_t>(h.byteLength) > size - sizeof h)
                return 1;
            TextReader r(data + sizeof h, static_cast<std::size_t>(h.byteLength));
            SetDocument(QString::fromStdU16String(r.Next()));
            return 1;
        }
        case MID_FIELDINFO: {
            MidFieldInfoHead h;
            if (!ReadHead(data, size, &h) || h.count < 0 || h.byteLength < 0 ||
                static_cast<std::size_t>(h.byteLength) > size - sizeof h)
                return 1;
            StoreFieldInfo(data, size);
            const std::int32_t one = 1;
            Forward(MID_FIELDINFO, &one, sizeof one);
            return 1;
        }
        case MID_FIELDDATA:
            if (StoreFieldData(data, size)) Forward(MID_FIELDDATA, data, static_cast<std::uint32_t>(size));
            return 1;
        case MID_RFDATA:
        case MID_ICDATA: {
            // Whole records only; a trailing part is not kept.
            const std::size_t n = size / kEncodingRecordSize;
            std::vector<std::uint8_t>& keep = cds->dwData == MID_RFDATA ? m_RFData : m_ICData;
            keep.assign(data, data + n * kEncodingRecordSize);
            (cds->dwData == MID_RFDATA ? m_nRFCount : m_nICCount) = static_cast<std::int32_t>(n);
            return 1;
        }
        case MID_PLUGININFO:
            if (size < sizeof(MidPluginInfo)) return 1;
            std::memcpy(&m_pluginNames, data, sizeof m_pluginNames);
            {
                // Terminated names, written bytewise: the record is packed.
                const char16_t zero = 0;
                std::memcpy(&m_pluginNames.icPlugin[63], &zero, sizeof zero);
                std::memcpy(&m_pluginNames.rfPlugin[63], &zero, sizeof zero);
            }
            m_bHavePluginNames = true;
            return 1;
        default: return 1;
    }
}

void PrintProcess::StoreFieldInfo(const std::uint8_t* data, std::size_t size) {
    MidFieldInfoHead h;
    ReadHead(data, size, &h);
    for (UnitInfo2& u : m_unitField) std::memset(&u, 0, sizeof u);
    m_nFieldCount = std::min(h.count, kEngineFieldSlots);
    TextReader r(data + sizeof h, static_cast<std::size_t>(h.byteLength));
    for (int i = 0; i < m_nFieldCount && !r.AtEnd(); ++i) {
        const std::u16string name = r.Next();
        if (name.empty()) break;
        const std::u16string config = r.Next();
        CopyCut(m_fieldSlot[i].name, name);
        UnitInfo2& unit = m_unitField[i];
        auto link = [&](const std::u16string& n) {
            unit.request = 2;
            const std::u16string cut(n.substr(0, kFieldTextUnits - 1));
            if (UsesBreloCommP())
                m_commP.GetFieldLinkedUnitInfo2(cut.c_str(), &unit, 0);
            else
                m_comm2.GetFieldLinkedUnitInfo2(cut.c_str(), &unit, 0);
        };
        link(name);
        if (!config.empty()) link(config);
    }
}

bool PrintProcess::StoreFieldData(const std::uint8_t* data, std::size_t size) {
    MidFieldDataHead h;
    if (!ReadHead(data, size, &h) || h.count < 0 || h.byteLength < 0 ||
        static_cast<std::size_t>(h.byteLength) > size - sizeof h)
        return false;
    SequenceTable& seq = g_SeqTable();
    seq = SequenceTable{};
    TextReader r(data + sizeof h, static_cast<std::size_t>(h.byteLength));
    const int count = std::min(h.count, kEngineFieldSlots);
    for (int j = 0; j < count && !r.AtEnd(); ++j) {
        const std::u16string value = r.Next();
        CopyCut(m_fieldSlot[j].value, value);
        if (value.find(u"=SEQ") == std::u16string::npos) continue;
        if (seq.count >= kSeqTableEntries) continue;  // the table holds ten sequences
        if (!g_BreloDB.ParseSEQ(QString::fromStdU16String(value))) continue;
        SeqTableEntry& e = seq.entries[seq.count++];
        CopyCut(e.fieldName, std::u16string_view(m_fieldSlot[j].name.data()).substr(0, 255));
        CopyCut(e.format, g_BreloDB.m_seq_format.toStdU16String());
        e.start = g_BreloDB.m_seq_start;
        e.end = g_BreloDB.m_seq_end;
        e.step = g_BreloDB.m_seq_step;
        e.current = e.start;
    }
    return true;
}

void PrintProcess::Forward(std::uint32_t id, const void* data, std::uint32_t size) {
    if (m_hRunDlgWnd == nullptr) return;
    brelo::COPYDATASTRUCT cds;
    cds.dwData = id;
    cds.cbData = size;
    cds.lpData = const_cast<void*>(data);
    brelo::SendMessage(m_hRunDlgWnd, brelo::WM_COPYDATA, reinterpret_cast<brelo::WPARAM>(this),
                       reinterpret_cast<brelo::LPARAM>(&cds));
}

brelo::LRESULT PrintProcess::SendToManager(std::uint32_t id, const void* data, std::uint32_t size) {
    if (m_hManagerWnd == nullptr) return 0;
    brelo::COPYDATASTRUCT cds;
    cds.dwData = id;
    cds.cbData = size;
    cds.lpData = const_cast<void*>(data);
    return brelo::SendMessage(m_hManagerWnd, brelo::WM_COPYDATA, reinterpret_cast<brelo::WPARAM>(m_hManagerWnd),
                              reinterpret_cast<brelo::LPARAM>(&cds));
}

void PrintProcess::SendHello() {
    const MidHwndCalle r{m_nSlotId, HandleNumber(GetSafeHwnd())};
    SendToManager(MID_HWNDCALLE, &r, sizeof r);
}

void PrintProcess::SendPrintResult(std::int32_t rowId, std::int32_t result) {
    if (rowId == -1) return;
    const MidPrintResult r{rowId, result, m_nSlotId};
    SendToManager(MID_PRINTRESULT, &r, sizeof r);
}

void PrintProcess::SendTerminate(std::int32_t state) {
    const MidReqTerminate r{m_nSlotId, state};
    SendToManager(MID_REQTERMINATE, &r, sizeof r);
}

bool PrintProcess::StoreEncodedValues(std::int32_t rowId) {
    // Decode the outputs here, within each record's own bytes.
    struct Value {
        std::u16string name, text;
    };
    std::vector<Value> values;
    // The plug-in manager's output slot: the records of the run, each a
    // terminated value with its length in characters + 1.
    if (g_PluginManager.m_pOutput && g_PluginManager.m_nOutputCnt > 0) {
        const PLUGINRESULT* r = g_PluginManager.m_pOutput.get();
        for (int i = 0; i < g_PluginManager.m_nOutputCnt; ++i) {
            std::u16string name(r[i].name, std::find(r[i].name, r[i].name + 32, u'\0'));
            const std::size_t n = std::min<std::size_t>(r[i].length > 0 ? r[i].length - 1 : 0, 1023);
            std::u16string text(r[i].value, std::find(r[i].value, r[i].value + n, u'\0'));
            if (!name.empty()) values.push_back({std::move(name), std::move(text)});
        }
    }
    const PluginOutputSlot slot = g_PluginOutput();
    if (slot.first != nullptr && slot.length > 0) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(slot.first);
        std::size_t pos = 0;
        const std::size_t total = static_cast<std::size_t>(slot.length);
        for (int i = 0; i < slot.count && pos + sizeof(PLUGINOUTPUT) <= total; ++i) {
            PLUGINOUTPUT head;
            std::memcpy(&head, p + pos, sizeof head);
            pos += sizeof head;
            if (head.length > total - pos) break;
            std::u16string name(head.name, std::find(head.name, head.name + 32, u'\0'));
            std::u16string text = OutputValue(head.kind, p + pos, head.length);
            text.resize(std::min<std::size_t>(text.size(), kFieldTextUnits - 1));
            values.push_back({std::move(name), std::move(text)});
            pos += head.length;
        }
    }
    if (values.empty()) return false;
    // The current record belongs to the user-interface thread: the values
    // are stored there, as part of the hand-over of the row.
    auto store = [values]() -> brelo::LRESULT {
        int stored = 0;
        for (const Value& v : values) {
            const QString name = QString::fromStdU16String(v.name);
            for (TableColumnEntry& col : g_BreloDB.m_columns) {
                if (col.name.IsEmpty() || col.name.str() != name) continue;
                col.value.Clear();
                col.value.Set(QString::fromStdU16String(v.text));
                ++stored;
                break;
            }
        }
        return stored;
    };
    const brelo::LRESULT stored = GetSafeHwnd() ? brelo::CallOnWindowThread(GetSafeHwnd(), store) : store();
    if (stored == 0) return false;
    const MidAddItem r{rowId};
    SendToManager(MID_ADDITEM, &r, sizeof r);
    return true;
}

void PrintProcess::FindHopperDevice() {
    if (g_pPrintManager == nullptr) return;
    g_pPrintManager->m_strHopperDevice.clear();
    auto list = std::make_unique<BreloDeviceList>();
    std::memset(list.get(), 0, sizeof(BreloDeviceList));
    if (m_commP.GetDeviceList(list.get()) != BL_OK) return;
    const int n = std::clamp(list->count, 0, kBreloMaxDevices);
    for (int i = 0; i < n; ++i) {
        const char16_t* dev = list->entries[i].deviceName;
        const std::u16string name(dev, std::find(dev, dev + 256, u'\0'));
        if (name.find(u"InHopper") == std::u16string::npos) continue;
        g_pPrintManager->m_strHopperDevice = name;
        // The module number stands in characters 22 and 23.
        auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
        if (name.size() > 23 && digit(name[22]) && digit(name[23]))
            g_pPrintManager->m_nHopperModule = static_cast<std::uint8_t>((name[22] - u'0') * 16 + (name[23] - u'0'));
    }
}
