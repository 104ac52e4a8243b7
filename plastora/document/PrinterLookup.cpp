// Finding the family's printers in the spooler and the libraries' device
// lists, their model codes, and the DEVMODE and DEVNAMES of a printer for
// the print set-up.
#include "document/PrinterLookup.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "document/DriverIdent.h"
#include "core/Globals.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"

namespace PrtUtils {
namespace {

using brelo::printsys::PrinterInfo;

constexpr std::size_t kNameUnits = 63;     // 64-unit name and port fields
constexpr std::size_t kDevNameUnits = 32;  // what a DEVMODE device name holds
constexpr std::uint32_t kAttrDirect = 0x80;
constexpr std::size_t kMaxCandidates = 256;

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != Lower(prefix[i])) return false;
    return true;
}

std::u16string Field(const std::u16string& s) { return s.substr(0, std::min(s.size(), kNameUnits)); }

// A UTF-16 text of a fixed record slot, up to its terminator.
template <std::size_t N>
std::u16string Slot(const char16_t (&text)[N]) {
    std::size_t n = 0;
    while (n < N && text[n] != 0) ++n;
    return std::u16string(text, n);
}

std::vector<PrinterInfo> AllPrinters() {
    std::vector<PrinterInfo> all = EnumLocalPrinters();
    for (PrinterInfo& p : EnumConnectedPrinters()) all.push_back(std::move(p));
    return all;
}

void ShowNameError(const std::u16string& name, const char* key) {
    ShowErrorMsgBox(QStringLiteral("[%1]\r\n%2").arg(QString::fromStdU16String(name), LookupMsgText(key)));
}

void PutU16(std::vector<std::uint8_t>& b, std::size_t unit, std::uint16_t v) {
    b[unit * 2] = static_cast<std::uint8_t>(v & 0xFF);
    b[unit * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
}

void PutText(std::vector<std::uint8_t>& b, std::size_t unit, const std::u16string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) PutU16(b, unit + i, s[i]);
}

}  // namespace

std::u16string ModelNameText(std::int32_t model) {
    static const char16_t* const kNames[] = {u"BRELO-J", u"BRELO-K", u"BRELO-L",  u"BRELO-M",
                                             u"BRELO-N", u"BRELO-P", u"BRELO-PX", u"BRELO-T"};
    if (model < 1 || model > 8) return {};
    return kNames[model - 1];
}

bool IsBreloCommPModel(std::int32_t model) { return model == kModelBreloP || model == kModelBreloPX; }

std::int32_t ModelFromProductId(std::int32_t productId, const std::u16string& deviceName) {
    const std::int32_t line = productId >> 4;
    switch (line) {
        case ProductLine::kBreloJ: return kModelBreloJ;
        case ProductLine::kBreloL: return kModelBreloL;
        case ProductLine::kBreloN: return kModelBreloN;
        case ProductLine::kBreloT: return kModelBreloT;
        case ProductLine::kBreloM:
        case ProductLine::kBreloM + 1: return kModelBreloM;
        case ProductLine::kBreloK:
        case ProductLine::kBreloK + 1: return kModelBreloK;
        case ProductLine::kBreloP:
            return deviceName.find(u"Laser") != std::u16string::npos ? kModelBreloPX : kModelBreloP;
        default: return kModelNone;
    }
}

std::vector<PrinterInfo> EnumLocalPrinters() {
    return brelo::printsys::EnumPrinters(brelo::printsys::PRINTER_ENUM_LOCAL);
}

std::vector<PrinterInfo> EnumConnectedPrinters() {
    return brelo::printsys::EnumPrinters(brelo::printsys::PRINTER_ENUM_CONNECTIONS);
}

bool FindDefaultCardPrinter(std::u16string* name, std::u16string* port) {
    struct Candidate {
        std::u16string name, port;
        std::uint32_t attributes;
        bool shared;
        int score;
    };
    std::vector<Candidate> candidates;
    auto add = [&](const std::vector<PrinterInfo>& list, bool connection) {
        for (const PrinterInfo& p : list) {
            if (candidates.size() >= kMaxCandidates) return;
            if (GetDriverModelType(p.printerName) == 0) continue;
            const bool shared = connection || p.portName.rfind(u"\\\\", 0) == 0;
            candidates.push_back({Field(p.printerName), Field(p.portName), p.attributes, shared, 0});
        }
    };
    add(EnumLocalPrinters(), false);
    add(EnumConnectedPrinters(), true);
    const Candidate* best = nullptr;
    for (Candidate& c : candidates) {
        if ((c.attributes & kAttrDirect) == 0) ++c.score;
        if (c.shared) ++c.score;
        if (c.attributes == brelo::printsys::PRINTER_ATTRIBUTE_DEFAULT) c.score += 2;
        if (!best || c.score > best->score) best = &c;
    }
    if (!best) {
        if (name) name->clear();
        return false;
    }
    if (name) *name = best->name;
    if (port) *port = best->port;
    return true;
}

bool FindPrinterByName(std::u16string& name, std::u16string* port) {
    for (const PrinterInfo& p : AllPrinters()) {
        if (p.printerName != name) continue;
        name = Field(p.printerName);
        if (port) *port = Field(p.portName);
        return true;
    }
    return false;
}

bool ResolvePrinterFullName(std::u16string& name, std::u16string* port) {
    const std::vector<PrinterInfo> all = AllPrinters();
    const PrinterInfo* best = nullptr;
    for (const PrinterInfo& p : all) {
        if (!StartsWithNoCase(p.printerName, name)) continue;
        if (best && p.printerName.size() >= best->printerName.size()) continue;
        if (GetDriverModelType(p.printerName) == 0) continue;
        best = &p;
    }
    if (!best) return false;
    name = best->printerName;
    if (port) *port = best->portName;
    return true;
}

bool LoadPrinterInfo2(const std::u16string& name, PrinterInfo* out) {
    if (name.empty()) return false;
    return brelo::printsys::GetPrinter(name, out);
}

bool GetPrinterDevice(const std::u16string& name, DevNamesHandle* names, DevModeHandle* devMode,
                      const std::u16string& port) {
    if (!names || !devMode) return false;
    if (name.size() > kDevNameUnits) {
        ShowNameError(name, "M0125");
        return false;
    }
    PrinterInfo info;
    if (!LoadPrinterInfo2(name, &info)) {
        ShowNameError(name, "M0126");
        return false;
    }
    if (!port.empty() && port != info.portName) return false;

    // The DEVMODE as the spooler keeps it: public part and driver bytes.
    devMode->bytes = info.devMode;

    const std::u16string& drv = info.driverName;
    const std::u16string& dev = info.printerName;
    const std::u16string& out = info.portName;
    const std::size_t units = 4 + drv.size() + dev.size() + out.size() + 3;
    names->bytes.assign(units * 2, 0);
    const std::size_t drvOffset = 4;
    const std::size_t devOffset = drvOffset + drv.size() + 1;
    const std::size_t outOffset = devOffset + dev.size() + 1;
    PutU16(names->bytes, 0, static_cast<std::uint16_t>(drvOffset));
    PutU16(names->bytes, 1, static_cast<std::uint16_t>(devOffset));
    PutU16(names->bytes, 2, static_cast<std::uint16_t>(outOffset));
    PutU16(names->bytes, 3, 0);
    PutText(names->bytes, drvOffset, drv);
    PutText(names->bytes, devOffset, dev);
    PutText(names->bytes, outOffset, out);
    return true;
}

bool TestPrinterAttributes(const std::u16string& name) {
    PrinterInfo info;
    if (!LoadPrinterInfo2(name, &info)) return false;
    return (info.attributes & kAttrDirect) == 0;
}

bool MatchPrinterIpPort(const std::u16string& name, const std::u16string& address) {
    if (name.empty() || address.empty()) return false;
    PrinterInfo info;
    if (!LoadPrinterInfo2(name, &info)) return false;
    std::u16string portText = info.portName;
    const std::size_t ip = portText.find(u"IP_");
    if (ip != std::u16string::npos) portText = portText.substr(ip + 3);
    if (portText != address) return false;
    return (info.attributes & kAttrDirect) == 0;
}

bool GetPrinterModel(const std::u16string& deviceName, std::int32_t out[2]) {
    BreloDeviceInfo info;
    std::memset(&info, 0, sizeof info);
    // A failed read leaves the record zero, which identifies nothing.
    if (IsBreloPPrinterName(deviceName))
        g_BreloCommander.GetDeviceInfo(&info, deviceName.c_str(), 1);
    else
        g_BreloComm2Commander.GetDeviceInfo2(&info, deviceName.c_str(), 1);
    const std::int32_t model = ModelFromProductId(info.productId, deviceName);
    if (model == kModelNone) return false;
    out[0] = model;
    out[1] = info.mode;
    return true;
}

bool FindPrinterModel(const std::u16string& printerName, std::int32_t out[2]) {
    auto list = std::make_unique<BreloDeviceList>();
    std::memset(list.get(), 0, sizeof(BreloDeviceList));
    if (IsBreloPPrinterName(printerName))
        g_BreloCommander.GetDeviceList(list.get());
    else
        g_BreloComm2Commander.ExGetDeviceList2(list.get(), 11);
    const int count = std::clamp(list->count, 0, kBreloMaxDevices);
    for (int i = 0; i < count; ++i)
        if (Slot(list->entries[i].name) == printerName) return GetPrinterModel(Slot(list->entries[i].deviceName), out);
    return false;
}

BreloDeviceList& MergeDeviceLists(BreloDeviceList& out, BreloDeviceList first, BreloDeviceList second) {
    const int n1 = std::clamp(first.count, 0, kBreloMaxDevices);
    const int n2 = std::clamp(second.count, 0, kBreloMaxDevices);
    if (n1 == 0 && n2 == 0) {
        std::memset(&out, 0, sizeof out);
        return out;
    }
    if (n2 == 0) {
        out = first;
        return out;
    }
    out = second;
    if (n1 == 0) return out;
    out.count = n2;
    for (int i = 0; i < n1 && out.count < kBreloMaxDevices; ++i) {
        const std::u16string dev = Slot(first.entries[i].deviceName);
        bool known = false;
        for (int j = 0; j < n2 && !known; ++j) known = Slot(second.entries[j].deviceName) == dev;
        if (!known) out.entries[out.count++] = first.entries[i];
    }
    return out;
}

bool CheckConnectedModules(std::int32_t* dual, const std::u16string& filter) {
    auto list = std::make_unique<BreloDeviceList>();
    std::memset(list.get(), 0, sizeof(BreloDeviceList));
    if (g_BreloCommander.ExGetDeviceList(list.get(), 7) != BL_OK) {
        g_BreloCommander.DCLCloseDevice();
        return false;
    }
    std::u16string wanted;
    bool hasField = false;  // a filter without "_" has no second field
    if (!filter.empty()) {
        const std::size_t a = filter.find(u'_');
        if (a != std::u16string::npos) {
            hasField = true;
            const std::size_t b = filter.find(u'_', a + 1);
            wanted = filter.substr(a + 1, b == std::u16string::npos ? std::u16string::npos : b - a - 1);
        }
    }
    std::u16string device;
    const int count = std::clamp(list->count, 0, kBreloMaxDevices);
    for (int i = 0; i < count && device.empty(); ++i) {
        const BreloDeviceListEntry& e = list->entries[i];
        if (filter.empty() ? Slot(e.deviceName).find(u"BRELO-P") != std::u16string::npos
                           : (hasField && Slot(e.idText) == wanted))
            device = Slot(e.deviceName);
    }
    if (g_BreloCommander.DCLOpenDevice(device.c_str(), 1, 2) != BL_OK) {
        g_BreloCommander.DCLCloseDevice();
        return false;
    }
    BreloPModuleList modules;
    std::memset(&modules, 0, sizeof modules);
    const std::int32_t r = g_BreloCommander.GetConnectedDevices(&modules);
    g_BreloCommander.DCLCloseDevice();
    if (r != BL_OK) return false;
    int printers = 0;
    const int n = std::clamp(modules.count, 0, 32);
    for (int i = 0; i < n; ++i)
        if (((modules.modules[i] & 0xFF) >> 4) == 4) ++printers;
    if (dual) *dual = printers > 1 ? 1 : 0;
    return true;
}

std::int32_t ReadDeviceLists(BreloDeviceList& out) {
    auto comm2 = std::make_unique<BreloDeviceList>();
    auto commP = std::make_unique<BreloDeviceList>();
    *comm2 = BreloDeviceList{};
    *commP = BreloDeviceList{};
    g_BreloComm2Commander.ExGetDeviceList2(comm2.get(), 11);
    const std::int32_t result = g_BreloCommander.GetDeviceList(commP.get());
    MergeDeviceLists(out, *comm2, *commP);
    return result;
}

bool IsBreloPPrinterName(const std::u16string& name) { return name.find(u"BRELO-P") != std::u16string::npos; }

bool IsBreloTSizePrinter(const std::u16string& name) {
    std::u16string n = name;
    const std::size_t paren = n.find(u'(');
    // The blank before the suffix goes with it; a "(" at the start leaves
    // the name empty.
    if (paren != std::u16string::npos) n = n.substr(0, paren == 0 ? 0 : paren - 1);
    return GetDriverModelType(n) == 8;
}

bool IsHighDpiPrinterName(const std::u16string& name) {
    return name.find(u'h') != std::u16string::npos || name.find(u'H') != std::u16string::npos;
}

}  // namespace PrtUtils
