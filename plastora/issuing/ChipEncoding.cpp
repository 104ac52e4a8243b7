// Chip and contactless encoding through the plug-ins: the card moved to
// the chip contacts or the antenna and powered, the card record's values
// handed to the plug-in in one input record with the transmit callback
// through which the plug-in talks to the card, the plug-in's output value
// taken back into the card record, and the card powered down.
#include <QString>
#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

#include "issuing/ErrorBox.h"
#include "issuing/PluginManager.h"
#include "issuing/PrintProcess.h"
#include "issuing/ResultCodes.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "core/TraceLog.h"

namespace {

// Engines inside their plug-in step, by slot id: only they answer the
// transmit callbacks, and only while their worker waits for the plug-in.
std::mutex& StepLock() {
    static std::mutex m;
    return m;
}
std::map<std::uint32_t, PrintProcess*>& EnginesInStep() {
    static std::map<std::uint32_t, PrintProcess*> engines;
    return engines;
}

class InPluginStep {
public:
    explicit InPluginStep(PrintProcess* e) : id_(static_cast<std::uint32_t>(e->m_nSlotId)) {
        std::lock_guard<std::mutex> lock(StepLock());
        EnginesInStep()[id_] = e;
    }
    ~InPluginStep() {
        std::lock_guard<std::mutex> lock(StepLock());
        EnginesInStep().erase(id_);
    }

private:
    std::uint32_t id_;
};

template <class F>
std::int32_t WithEngine(std::uint32_t deviceId, F&& fn) {
    PrintProcess* e = nullptr;
    {
        std::lock_guard<std::mutex> lock(StepLock());
        const auto it = EnginesInStep().find(deviceId);
        if (it != EnginesInStep().end()) e = it->second;
    }
    // The engine stays in its step (its worker waits inside the plug-in
    // manager) until the plug-in has ended.
    return e ? fn(*e) : -1;
}

std::u16string TextAt(const std::uint8_t* p, std::size_t units) {
    std::u16string s;
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t c = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        if (c == 0) break;
        s.push_back(c);
    }
    return s;
}

bool AllDigits(const std::u16string& s, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i)
        if (s[i] < u'0' || s[i] > u'9') return false;
    return true;
}

// A base-10 reading that saturates as the C library's does.
long long Saturated(const std::u16string& s) {
    const bool neg = !s.empty() && s[0] == u'-';
    long long v = 0;
    for (std::size_t i = neg ? 1 : 0; i < s.size(); ++i) {
        v = v * 10 + (s[i] - u'0');
        if (v > static_cast<long long>(INT_MAX) + 1) break;
    }
    v = neg ? -v : v;
    return std::clamp<long long>(v, INT_MIN, INT_MAX);
}

// A name of the packed plug-in names record (which may lie unaligned),
// at most 31 characters.
std::u16string PluginName(const char16_t* packed) {
    char16_t name[64];
    std::memcpy(name, packed, sizeof name);
    name[63] = 0;
    return std::u16string(name).substr(0, 31);
}

}  // namespace

std::vector<std::uint8_t> PrintProcess::BuildPluginData(const CPrintJob& job, const std::vector<std::uint8_t>& records,
                                                        std::u16string_view reader, PLUGINXMITPROC callback,
                                                        bool contactless, std::uint32_t deviceId) {
    std::vector<std::uint8_t> out(sizeof(PLUGINDATA), 0);
    auto entry = [&](std::u16string_view name, std::uint32_t kind, const void* data, std::size_t length) {
        PLUGINFIELD f{};
        const std::size_t n = std::min<std::size_t>(name.size(), 31);
        std::copy_n(name.begin(), n, f.name);
        f.kind = kind;
        f.length = static_cast<std::uint32_t>(length);
        const auto* p = reinterpret_cast<const std::uint8_t*>(&f);
        out.insert(out.end(), p, p + sizeof f);
        const auto* d = static_cast<const std::uint8_t*>(data);
        if (length) out.insert(out.end(), d, d + length);
    };
    // Entry 0: the reader and the callback's address, pointer-wide.
    entry(reader, PLUGIN_KIND_READER, &callback, sizeof callback);
    std::uint32_t entries = 1;
    const std::size_t count = records.size() / kEncodingRecordSize;
    for (const CPrintJobField& f : job.GetFields()) {
        const std::u16string name = f.GetName().toStdU16String().substr(0, 99);
        const std::uint8_t* rec = nullptr;
        for (std::size_t i = 0; i < count && !rec; ++i) {
            const std::uint8_t* r = records.data() + i * kEncodingRecordSize;
            if (TextAt(r, 100) == name) rec = r;
        }
        if (!rec) continue;
        const std::u16string type = TextAt(rec + 200, 10);
        const std::u16string value = f.GetValue().toStdU16String().substr(0, 4095);
        const bool known = type == u"String" || type == u"Integer" || type == u"Raw Data" || type == u"RawData";
        if (!known || (type == u"RawData" && !contactless)) continue;
        ++entries;
        if (value.empty()) {
            entry(name, PLUGIN_KIND_TEXT, nullptr, 0);
            continue;
        }
        const std::size_t wideBytes = value.size() * 2;
        const bool raw = type == u"Raw Data" || type == u"RawData";
        if (type == u"String" || (raw && !contactless)) {
            entry(name, PLUGIN_KIND_TEXT, value.data(), wideBytes);
        } else if (raw) {
            // One byte per character in the system code page.
            const std::string bytes = brelo::U16ToAnsi(value);
            entry(name, PLUGIN_KIND_RAW, bytes.data(), bytes.size());
        } else if (!contactless) {
            const bool integer = value.size() == 1 ? (value[0] >= u'0' && value[0] <= u'9')
                                                   : AllDigits(value, value[0] == u'-' ? 1 : 0);
            entry(name, integer ? PLUGIN_KIND_INTEGER : PLUGIN_KIND_TEXT, value.data(), wideBytes);
        } else if (AllDigits(value, value[0] == u'-' ? 1 : 0)) {
            // A number that overflows the 32-bit range loses digits until it fits.
            std::u16string v = value;
            while (!v.empty() && (Saturated(v) == INT_MAX || Saturated(v) == INT_MIN)) v.pop_back();
            const std::string bytes(v.begin(), v.end());
            entry(name, PLUGIN_KIND_INTEGER, bytes.data(), bytes.size());
        } else {
            entry(name, PLUGIN_KIND_TEXT, value.data(), std::min<std::size_t>(wideBytes, 16));
        }
    }
    PLUGINDATA head{deviceId, static_cast<std::uint32_t>(out.size()), entries};
    std::memcpy(out.data(), &head, sizeof head);
    return out;
}

std::int32_t PrintProcess::ChipTransmitProc(std::uint32_t deviceId, std::int32_t mode, std::int32_t length,
                                            const std::uint8_t* command, std::int32_t* responseLength,
                                            std::uint8_t* response) {
    return WithEngine(deviceId, [&](PrintProcess& e) -> std::int32_t {
        if (e.UsesBreloCommP()) return e.m_commP.ICTransmit(mode, length, command, responseLength, response);
        if (e.m_nModel >= 1 && e.m_nModel <= 8) return e.m_comm2.ICTransmit(mode, length, command, responseLength, response);
        return 0;
    });
}

std::int32_t PrintProcess::ContactlessTransmitProc(std::uint32_t deviceId, std::int32_t mode, std::int32_t length,
                                                   const std::uint8_t* command, std::int32_t* responseLength,
                                                   std::uint8_t* response) {
    return WithEngine(deviceId, [&](PrintProcess& e) -> std::int32_t {
        if (e.UsesBreloCommP()) return e.m_commP.RFTransmit(mode, length, command, responseLength, response);
        if (e.m_nModel >= 1 && e.m_nModel <= 8) return e.m_comm2.RFTransmit(-1, length, command, responseLength, response);
        return 0;
    });
}

std::int32_t PrintProcess::DoICEncoding(CPrintJob& job) {
    WriteTraceLog(u"PrintProcess::DoICEncoding", u"#### DoICEncoding ####");
    if (m_modChip == 0xFF) {
        EjectCurrentCard();
        return -1;
    }
    m_nCurRowId = job.GetRowId();
    std::int32_t r = 0;
    if (m_nModel >= 1 && m_nModel <= 8) r = RunChipPlugin(job);
    return EndEncodingStep(job, r);
}

std::int32_t PrintProcess::RunPluginStep(CPrintJob& job, bool contactless, std::u16string_view reader,
                                         std::int32_t readerFlag, bool takeOutput, const std::uint8_t* answer,
                                         std::int32_t answerLength) {
    const std::vector<std::uint8_t>& records = contactless ? m_RFData : m_ICData;
    const std::vector<std::uint8_t> data = BuildPluginData(
        job, records, reader, contactless ? &PrintProcess::ContactlessTransmitProc : &PrintProcess::ChipTransmitProc,
        contactless, static_cast<std::uint32_t>(m_nSlotId));
    const std::u16string name = PluginName(contactless ? m_pluginNames.rfPlugin : m_pluginNames.icPlugin);
    PLUGINLIST list{};
    g_PluginManager.PluginGetList(&list);
    std::int32_t r = g_PluginManager.PluginReady(name.c_str());
    (void)r;  // a plug-in that did not load fails its start
    if (contactless) g_PluginManager.PluginSetInfo(name.c_str(), readerFlag);
    std::int32_t startFailed = 0;
    {
        const InPluginStep step(this);
        r = g_PluginManager.PluginStart(name.c_str(), &startFailed, data.data(), static_cast<std::int32_t>(data.size()));
    }
    WriteTraceLog(u"PrintProcess::RunPlugin", u"PluginStart => %08x", static_cast<std::uint32_t>(r));
    std::vector<CPluginManager::OutputText> outputs;
    if (r == 0 && takeOutput && m_nCurRowId > 0 && g_PluginManager.PluginResults(name.c_str(), &outputs) == 0) {
        // No first value from the plug-in: the card's UID from the power-on
        // answer (bytes 5 to 11), when the answer holds them.
        if (outputs.front().value.empty() && answer != nullptr && answerLength >= 12) {
            static const char16_t* digits = u"0123456789ABCDEF";
            for (int i = 5; i < 12; ++i) {
                outputs.front().value.push_back(digits[answer[i] >> 4]);
                outputs.front().value.push_back(digits[answer[i] & 15]);
            }
        }
        // Every named output goes to its column.
        std::erase_if(outputs, [](const CPluginManager::OutputText& o) { return o.name.empty(); });
        if (!outputs.empty()) {
            auto recs = std::make_unique<PLUGINRESULT[]>(outputs.size());
            for (std::size_t i = 0; i < outputs.size(); ++i) {
                PLUGINRESULT& rec = recs[i];
                std::memset(&rec, 0, sizeof(PLUGINRESULT));
                std::copy_n(outputs[i].name.begin(), std::min<std::size_t>(outputs[i].name.size(), 31), rec.name);
                const std::size_t n = std::min<std::size_t>(outputs[i].value.size(), 1023);
                std::copy_n(outputs[i].value.begin(), n, rec.value);
                rec.kind = PLUGIN_KIND_TEXT;
                rec.length = static_cast<std::uint32_t>(n + 1);
            }
            g_PluginManager.m_pOutput = std::move(recs);
            g_PluginManager.m_nOutputCnt = static_cast<std::int32_t>(outputs.size());
            StoreEncodedValues(m_nCurRowId);
        }
    }
    g_PluginManager.PluginRelease(name.c_str(), nullptr, 0);
    return r;
}

std::int32_t PrintProcess::RunChipPlugin(CPrintJob& job) {
    std::uint8_t atr[64] = {};
    std::int32_t atrLength = 64;
    BreloDeviceInfo info;
    std::memset(&info, 0, sizeof info);
    std::int32_t r = 0;
    if (UsesBreloCommP()) {
        if (m_modCurrent != m_modChip) {
            r = m_commP.CardMove(m_modCurrent, m_modChip, 0);
            if (r == 0) m_modCurrent = m_modChip;
        }
        if (r == 0) r = m_commP.CardMovePosition(m_modChip, 2);
        if (r == 0) r = m_commP.ICPowerOn2(m_modChip, &atrLength, atr);
        if (r == 0) r = m_commP.GetDeviceInfo(&info, m_szPrinterName.c_str(), 1);
    } else {
        r = m_comm2.Move(2);
        if (r == 0) r = m_comm2.ICHContact();
        if (r == 0) r = m_comm2.ICPowerOn(1, &atrLength, atr);
        if (r == 0) brelo::Sleep(1000);
        if (r == 0) r = m_comm2.GetDeviceInfo2(&info, m_szPrinterName.c_str(), 1);
    }
    if (r == 0 && m_nICCount == 0) return 0;
    if (r == 0) r = RunPluginStep(job, false, info.icReader1, 0, false, nullptr, 0);
    // The chip is powered down whatever happened.
    if (UsesBreloCommP()) {
        m_commP.ICPowerOff(1);
        m_commP.ICHDiscontact(GetModuleIndex() == 0x62 ? 98 : 64);
    } else {
        m_comm2.ICPowerOff(1);
        m_comm2.ICHDiscontact();
    }
    return r;
}

std::int32_t PrintProcess::DoRFEncoding(CPrintJob& job) {
    WriteTraceLog(u"PrintProcess::DoRFEncoding", u"#### DoRFEncoding ####");
    if (m_modEncoderStation == 0xFF) {
        EjectCurrentCard();
        return -1;
    }
    m_nCurRowId = job.GetRowId();
    std::int32_t r = 0;
    if (UsesBreloCommP()) {
        if (m_modCurrent != m_modContactless) {
            m_modContactless = SelectedPrinterName().find(u"Graver 5") != std::u16string::npos ? 98 : 64;
            if (m_modCurrent != m_modContactless) {
                r = m_commP.CardMove(m_modCurrent, m_modContactless, 0);
                if (r == 0) m_modCurrent = m_modContactless;
            }
        }
        if (r == 0) r = m_commP.CardMovePosition(m_modCurrent, 3);
    } else {
        r = m_comm2.Move(6);
    }
    if (r != 0) return r;
    PLUGINLIST list{};
    if (g_PluginManager.PluginGetList(&list) != 0) return -1;
    const std::u16string name = PluginName(m_pluginNames.rfPlugin);
    if (name.find(u"UHF") != std::u16string::npos)
        r = RunUHFPlugin(job);
    else if (m_nModel >= 1 && m_nModel <= 8)
        r = RunContactlessPlugin(job);
    if (r == 0) {
        if (UsesBreloCommP())
            m_commP.CardMovePosition(m_modCurrent, 1);
        else
            m_comm2.Move(0);
    }
    return r;
}

std::int32_t PrintProcess::RunContactlessPlugin(CPrintJob& job) {
    std::uint8_t answer[32] = {};
    std::int32_t length = 32;
    BreloDeviceInfo info;
    std::memset(&info, 0, sizeof info);
    std::int32_t power, devInfo = -1;
    if (UsesBreloCommP()) {
        power = m_commP.RFPowerOn2(m_modCurrent, &length, answer);
        if (power == 0) devInfo = m_commP.GetDeviceInfo(&info, m_szPrinterName.c_str(), 1);
    } else {
        std::int32_t mode = -1;
        power = m_comm2.RFPowerOn(1, &mode, &length, answer);
        if (power != 0) {
            PrtUtils::LogErrorMsg(power);
            const std::int32_t moved = m_comm2.Move(7);
            brelo::Sleep(1000);
            if (moved == 0) {
                length = 32;
                mode = -1;
                power = m_comm2.RFPowerOn(1, &mode, &length, answer);
            }
        }
        if (power == 0) devInfo = m_comm2.GetDeviceInfo2(&info, m_szPrinterName.c_str(), 1);
    }
    const std::int32_t readerFlag =
        std::u16string(info.rfReader1).find(u"DE-ABCM") != std::u16string::npos ? 1 : 0;
    if (power == 0 && devInfo == 0 && m_nRFCount == 0) return 0;
    std::int32_t run = -1;
    if (power == 0 && devInfo == 0) run = RunPluginStep(job, true, info.rfReader1, readerFlag, true, answer, length);
    if (power == 0) {
        if (UsesBreloCommP()) {
            if (run == 0) run = m_commP.RFPowerOff2(m_modContactless);
        } else {
            m_comm2.RFPowerOff(1);
        }
    }
    return power == 0 && devInfo == 0 && run == 0 ? 0 : -1;
}

std::int32_t PrintProcess::RunUHFPlugin(CPrintJob& job) {
    if (m_nRFCount == 0) return 0;
    const std::int32_t r = RunPluginStep(job, true, u"", 0, true, nullptr, 0);
    return r == 0 ? 0 : -1;
}
