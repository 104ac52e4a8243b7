// The spooler's printer data: the queues listed at level 2, printer
// handles, the driver values of each queue read from the registry store,
// and the driver's version.
#include "driver/PrinterData.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "driver/PrintSystem.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace brelo::printsys {
namespace {

struct Handles {
    std::mutex m;
    std::map<PrinterHandle, std::u16string> open;
    PrinterHandle next = 0x5000;
};
Handles& H() {
    static Handles h;
    return h;
}

bool QueueOf(PrinterHandle handle, std::u16string* queue) {
    std::lock_guard<std::mutex> lock(H().m);
    const auto it = H().open.find(handle);
    if (it == H().open.end()) return false;
    *queue = it->second;
    return true;
}

void PutLE(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// "a.b.c.d" to four 16-bit parts, most significant first.
std::uint64_t ParseVersion(const std::u16string& text) {
    std::uint64_t v = 0;
    std::size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = text.find(u'.', pos);
        const std::u16string piece = text.substr(pos, dot == std::u16string::npos ? std::u16string::npos : dot - pos);
        v = (v << 16) | (static_cast<std::uint64_t>(U16ToInt(piece)) & 0xFFFF);
        if (dot == std::u16string::npos) {
            v <<= 16 * (3 - part);
            break;
        }
        pos = dot + 1;
    }
    return v;
}

std::u16string DriverVersionText(const std::u16string& queue) {
    const std::string path = JoinPath(BreloRoot(), "printers.ini");
    const int count = GetPrivateProfileInt(u"Spooler", u"Count", 0, path);
    for (int k = 1; k <= count; ++k) {
        const std::u16string sec = u"Queue" + AsciiToU16(std::to_string(k));
        if (GetPrivateProfileString(sec, u"Name", u"", path) == queue)
            return GetPrivateProfileString(sec, u"DriverVersion", u"1.0.0.0", path);
    }
    return u"1.0.0.0";
}

}  // namespace

bool EnumPrintersW(std::uint32_t flags, std::uint32_t level, std::vector<PRINTER_INFO_2>* out) {
    if (out == nullptr || level != 2) return false;
    out->clear();
    for (const PrinterInfo& p : EnumPrinters(flags))
        out->push_back({p.printerName, p.portName, p.driverName, p.attributes});
    return true;
}

bool OpenPrinterW(const std::u16string& name, PrinterHandle* handle, std::uint32_t) {
    if (handle == nullptr) return false;
    PrinterInfo info;
    if (!GetPrinter(name, &info)) return false;
    std::lock_guard<std::mutex> lock(H().m);
    *handle = H().next++;
    H().open[*handle] = name;
    return true;
}

bool ClosePrinter(PrinterHandle handle) {
    std::lock_guard<std::mutex> lock(H().m);
    return H().open.erase(handle) == 1;
}

std::size_t OpenPrinterCount() {
    std::lock_guard<std::mutex> lock(H().m);
    return H().open.size();
}

std::u16string PrinterDriverDataKey(const std::u16string& queue) {
    return u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + queue +
           u"\\PrinterDriverData";
}

std::uint32_t GetPrinterDataW(PrinterHandle handle, const std::u16string& valueName, std::uint32_t* type,
                              std::uint8_t* data, std::uint32_t size, std::uint32_t* needed) {
    std::u16string queue;
    if (!QueueOf(handle, &queue)) return ERROR_INVALID_HANDLE;
    const std::u16string key = PrinterDriverDataKey(queue);
    std::vector<std::uint8_t> bytes;
    std::uint32_t t = REG_BINARY;
    std::uint32_t dw = 0;
    std::u16string text;
    if (reg::GetBinary(key, valueName, bytes)) {
        t = REG_BINARY;
    } else if (reg::GetDword(key, valueName, dw)) {
        t = REG_DWORD;
        bytes.resize(4);
        PutLE(bytes, 0, dw, 4);
    } else if (reg::GetString(key, valueName, text)) {
        t = REG_SZ;
        const std::string le = U16ToLEBytes(text);
        bytes.assign(le.begin(), le.end());
        bytes.push_back(0);
        bytes.push_back(0);
    } else {
        return ERROR_FILE_NOT_FOUND;
    }
    if (needed) *needed = static_cast<std::uint32_t>(bytes.size());
    if (type) *type = t;
    if (bytes.size() > size || (data == nullptr && !bytes.empty())) return ERROR_MORE_DATA;
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

bool GetPrinterDriverW(PrinterHandle handle, std::uint32_t level, DRIVER_INFO_6* out) {
    std::u16string queue;
    if (out == nullptr || level != 6 || !QueueOf(handle, &queue)) return false;
    PrinterInfo info;
    if (!GetPrinter(queue, &info)) return false;
    out->pName = info.driverName;
    out->dwlDriverVersion = ParseVersion(DriverVersionText(queue));
    return true;
}

bool PublishPrinterData(const std::u16string& queue, const PrinterDriverData& d) {
    const std::u16string key = PrinterDriverDataKey(queue);
    bool ok = true;
    auto bin = [&](const char16_t* name, const std::vector<std::uint8_t>& v) {
        if (v.empty())
            reg::DeleteValue(key, name);
        else
            ok = reg::SetBinary(key, name, v) && ok;
    };
    auto dword = [&](const char16_t* name, const std::optional<std::uint32_t>& v) {
        if (!v)
            reg::DeleteValue(key, name);
        else
            ok = reg::SetDword(key, name, *v) && ok;
    };
    bin(u"PrinterID", d.printerId);
    bin(u"PrinterSerial", std::vector<std::uint8_t>(d.serial.begin(), d.serial.end()));
    std::vector<std::uint8_t> version(d.version.begin(), d.version.end());
    if (!version.empty()) version.push_back(0);
    bin(u"PrinterVersion", version);
    bin(u"PrinterStatus", d.status);
    dword(u"PrinterType", d.printerType);
    dword(u"LockType", d.lockType);
    bin(u"LaminatorStatus", d.laminatorStatus);
    if (!d.errorMessage.empty()) ok = reg::SetString(key, u"ErrorMessage", d.errorMessage) && ok;
    return ok;
}

std::vector<std::uint8_t> MakeStatusBlock(StatusLayout layout, const StatusFields& f) {
    std::vector<std::uint8_t> b(64, 0);
    switch (layout) {
        case StatusLayout::Kind3:
            PutLE(b, 0, f.statusWord, 4);
            PutLE(b, 4, f.errorWord, 4);
            PutLE(b, 10, f.capacity, 2);
            PutLE(b, 12, f.remaining, 2);
            b[18] = f.brandLow;
            b[19] = f.brandHigh;
            break;
        case StatusLayout::Kind4:
            PutLE(b, 0, f.statusWord, 8);
            PutLE(b, 8, f.errorWord, 8);
            PutLE(b, 18, f.capacity, 2);
            PutLE(b, 20, f.remaining, 2);
            b[38] = f.brandLow;
            b[39] = f.brandHigh;
            break;
        case StatusLayout::Kind1:
            PutLE(b, 0, f.statusWord, 4);
            PutLE(b, 4, f.errorWord, 4);
            b[9] = static_cast<std::uint8_t>(f.capacity / 10);
            PutLE(b, 10, f.remaining, 2);
            break;
    }
    return b;
}

bool PublishDeviceState(const std::u16string& queue, const DeviceState& s, const std::string& serial,
                        const std::string& version) {
    StatusFields f;
    if (s.jammed)
        f.errorWord |= 1u << (s.jamStep >= 0 && s.jamStep < 32 ? s.jamStep : 2);
    else if (s.cardInside)
        f.statusWord |= 0x1000;
    if (s.ribbonEmpty) f.errorWord |= 0x100000;
    constexpr std::uint32_t kNotCounted = 0xFFFF;
    f.capacity = static_cast<std::uint32_t>(s.ribbonCapacity < 0 ? 0 : s.ribbonCapacity);
    if (s.ribbonEmpty)
        f.remaining = 0;
    else if (f.capacity == 0)
        f.remaining = kNotCounted;
    else
        f.remaining = s.ribbonRemaining < 0 ? 0 : static_cast<std::uint32_t>(s.ribbonRemaining);
    PrinterDriverData d;
    d.printerId.assign(64, 0);
    std::memcpy(d.printerId.data(), serial.data(), std::min<std::size_t>(serial.size(), 64));
    d.serial = serial;
    d.version = version;
    d.status = MakeStatusBlock(StatusLayout::Kind1, f);
    d.printerType = 0;
    d.lockType = 0;
    d.errorMessage = s.errorMessage;
    return PublishPrinterData(queue, d);
}

}  // namespace brelo::printsys
