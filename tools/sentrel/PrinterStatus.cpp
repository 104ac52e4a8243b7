// Sentrel's printer status: the table of supported drivers, the values each
// queue's driver publishes read into one record per printer, the panel and
// detail texts, and the ribbon-low alarm.
#include "PrinterStatus.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "driver/PrintSystem.h"
#include "driver/PrinterData.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Format.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace sentrel {
namespace ps = brelo::printsys;

namespace {

// The maker's own rows; the other rows hold drivers this system does not
// know, which match no queue but keep their row numbers.
struct KnownRow {
    int row;
    DriverRow data;
};
constexpr KnownRow kKnownRows[] = {
    {0, {u"Vantro BRELO-M Card Printer", u"BRELO-M S", VariantRule::Replace, {}}},
    {1, {u"Vantro BRELO-K Card Printer", u"BRELO-K S", VariantRule::Replace, {}}},
    {6, {u"", u"BRELO-W MS", VariantRule::Replace, {}}},
    {7, {u"", u"BRELO-W KS", VariantRule::Replace, {}}},
    {14, {u"Vantro DRAVON-V Card Printer", u"DRAVON-VS", VariantRule::Replace, {}}},
    {15, {u"Vantro DRAVON-R Card Printer", u"DRAVON-RS", VariantRule::Replace, {}}},
    {19, {u"Vantro BRELO-P Card Printer", u"BRELO-P", VariantRule::Append, {}}},
    {21, {u"Vantro BRELO-N Card Printer", u"BRELO-N S", VariantRule::Replace, {}}},
    {23, {u"Vantro DRAVON-E Card Printer", u"DRAVON-ES", VariantRule::Replace, {}}},
    {25, {u"Vantro BRELO-L Card Printer", u"BRELO-L S", VariantRule::Replace, {}}},
    {26, {u"Vantro DRAVON-C Card Printer", u"DRAVON-CS", VariantRule::Replace, {}}},
    {36, {u"Vantro DRAVON-G Card Printer", u"DRAVON-G", VariantRule::Append, {}}},
    {38, {u"Vantro BRELO-J Card Printer", u"BRELO-J S", VariantRule::Replace, {}}},
    {39, {u"Vantro DRAVON-B Card Printer", u"DRAVON-BS", VariantRule::Replace, {}}},
    {47, {u"Vantro BRELO-T Card Printer", u"BRELO-T", VariantRule::Whole, {u"BRELO-TL", u"BRELO-TD", u"BRELO-TS"}}},
    {48, {u"Vantro BRELO-TH Card Printer", u"BRELO-TH", VariantRule::Whole,
          {u"BRELO-THL", u"BRELO-THD", u"BRELO-THS"}}},
    {56, {u"Vantro DRAVON-Y Card Printer", u"DRAVON-Y", VariantRule::Whole,
          {u"DRAVON-YL", u"DRAVON-YD", u"DRAVON-YS"}}},
    {57, {u"Vantro DRAVON-YH Card Printer", u"DRAVON-YH", VariantRule::Whole,
          {u"DRAVON-YHL", u"DRAVON-YHD", u"DRAVON-YHS"}}},
};

const std::array<DriverRow, kDriverRows>& Table() {
    static const std::array<DriverRow, kDriverRows> table = [] {
        std::array<DriverRow, kDriverRows> t{};
        for (DriverRow& r : t) r = {u"", u"", VariantRule::None, {}};
        for (const KnownRow& k : kKnownRows) t[k.row] = k.data;
        return t;
    }();
    return table;
}

constexpr const char16_t* kKind3Words[] = {u"BRELO-N", u"BRELO-L", u"DRAVON-E", u"DRAVON-C", u"BRELO-J", u"DRAVON-B"};
constexpr const char16_t* kKind4Words[] = {u"BRELO-TH", u"BRELO-T", u"DRAVON-YH", u"DRAVON-Y"};

constexpr const char16_t* kDetails[30] = {
    u"Card in from hopper",
    u"Card transport to print position",
    u"Card out to stacker",
    u"Card transport to magnetic encoding position",
    u"Card transport to contact card encoding position",
    u"Card transport to contactless card encoding position",
    u"card transport from printer to rotator",
    u"Card transport from rotator to printer",
    u"Thermal print head up",
    u"Thermal print head down",
    u"Contact head up",
    u"Contact head down",
    u"Card rotate to back side",
    u"Card rotate to front side",
    u"Error on printing",
    u"Magnetic encoding",
    u"Ribbon searching error",
    u"Ribbon winding",
    u"Thermal print head not found",
    u"Thermal print head over heat",
    u"Ribbon not found",
    u"Invalid print data",
    u"Card out to back",
    u"Magnetic erasing",
    u"Incorrect password",
    u"Reading Magnetic track 1",
    u"Reading magnetic track 2",
    u"Reading magnetic track 3",
    u"Printer locked",
    u"Full printer spool",
};

constexpr std::uint32_t kErrorMask = 0x7FB3FF;

bool StartsWithNoCase(std::u16string_view text, std::u16string_view word) {
    return text.size() >= word.size() && brelo::U16EqualsNoCase(text.substr(0, word.size()), word);
}

std::u16string Cut(std::u16string s, std::size_t capacity) {
    if (s.size() > capacity - 1) s.resize(capacity - 1);
    return s;
}

std::u16string Num2(int n) { return brelo::Format(u"%02d", n); }

std::uint64_t LE(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

bool Bit(std::uint64_t w, int n) { return ((w >> n) & 1u) != 0; }

// Reads one published value into a buffer of `size` bytes; false when the
// spooler call fails. `got` receives the bytes returned.
bool ReadValue(ps::PrinterHandle h, const char16_t* name, std::uint8_t* buf, std::uint32_t size,
               std::uint32_t* got = nullptr) {
    std::uint32_t type = 0, needed = 0;
    if (ps::GetPrinterDataW(h, name, &type, buf, size, &needed) != ps::ERROR_SUCCESS) return false;
    if (got) *got = needed;
    return true;
}

}  // namespace

const DriverRow& DriverTableRow(int row) { return Table().at(static_cast<std::size_t>(row)); }

int FindDriverRow(const std::u16string& driverName) {
    if (driverName.empty()) return -1;
    for (int i = 0; i < kDriverRows; ++i)
        if (driverName == Table()[i].driverName) return i;
    return -1;
}

int ErrorNumber(std::uint64_t w) {
    const std::uint32_t masked = static_cast<std::uint32_t>(w) & kErrorMask;
    for (int n = 0; n < 32; ++n)
        if (masked & (1u << n)) return n;
    return 32;
}

std::u16string DetailText(int n) { return n >= 0 && n < 30 ? kDetails[n] : u""; }

int FirmwareNumber(const std::u16string& version) {
    std::u16string digits;
    for (char16_t c : version) {
        if (c == u'.') continue;
        if (digits.size() == 9) break;
        digits += c;
    }
    return static_cast<int>(brelo::U16ToInt(digits));
}

int KindOfPrinterName(const std::u16string& name) {
    for (std::size_t pos = 0; pos <= 9 && pos < name.size(); ++pos) {
        const std::u16string_view rest = std::u16string_view(name).substr(pos);
        for (const char16_t* w : kKind3Words)
            if (StartsWithNoCase(rest, w)) return 3;
        for (const char16_t* w : kKind4Words)
            if (StartsWithNoCase(rest, w)) return 4;
    }
    return 1;
}

std::u16string Centred16(const std::u16string& text) {
    if (text.size() >= 16) return text.substr(0, 16);
    const std::size_t left = (16 - text.size()) / 2;
    return std::u16string(left, u' ') + text + std::u16string(16 - left - text.size(), u' ');
}

std::u16string PanelName(const PrinterStatusRecord& r) {
    if (r.driverIndex < 0 || r.driverIndex >= kDriverRows) return std::u16string(16, u' ');
    const DriverRow& row = Table()[r.driverIndex];
    const char16_t letter = r.laminator ? u'L' : (r.dual ? u'D' : 0);
    if (row.rule == VariantRule::Whole) return Centred16(row.whole[r.laminator ? 0 : (r.dual ? 1 : 2)]);
    std::u16string name = Centred16(row.designation);
    if (letter == 0 || row.rule == VariantRule::None) return name;
    const std::size_t last = name.find_last_not_of(u' ');
    if (last == std::u16string::npos) return name;
    const std::size_t column = row.rule == VariantRule::Replace ? last : last + 1;
    if (column < name.size()) name[column] = letter;
    return name;
}

void StatusReader::TakeErrorMessage(const std::u16string& queue) {
    const std::u16string key = ps::PrinterDriverDataKey(queue);
    if (!brelo::reg::KeyExists(key)) return;
    std::u16string text;
    if (!brelo::reg::GetString(key, u"ErrorMessage", text)) return;
    // The value is taken into 128 bytes: 63 characters and the terminator.
    // A longer text does not fit and stays for the driver to replace.
    if ((text.size() + 1) * 2 > 128) return;
    brelo::reg::DeleteValue(key, u"ErrorMessage");
    if (pendingError) *pendingError = true;
    if (pendingText) *pendingText = text;
}

void StatusReader::ReadPrinterStatus(PrinterStatusTable& table) {
    table = PrinterStatusTable{};
    std::vector<ps::PRINTER_INFO_2> printers;
    if (!ps::EnumPrintersW(ps::PRINTER_ENUM_LOCAL, 2, &printers) || printers.empty()) return;

    for (const ps::PRINTER_INFO_2& p : printers) {
        if (table.count >= kMaxPrinters) break;
        const int row = FindDriverRow(p.pDriverName);
        if (row < 0) continue;
        TakeErrorMessage(p.pPrinterName);

        ps::PrinterHandle h = 0;
        if (!ps::OpenPrinterW(p.pPrinterName, &h)) continue;
        PrinterStatusRecord& r = table.records[table.count];
        auto skip = [&] {
            ps::ClosePrinter(h);
            r = PrinterStatusRecord{};
        };
        r.driverIndex = row;
        r.online = (p.Attributes & ps::PRINTER_ATTRIBUTE_WORK_OFFLINE) ? 0 : 1;
        r.printerName = Cut(p.pPrinterName, 256);
        r.modelKind = KindOfPrinterName(p.pPrinterName);

        std::uint8_t buf[64] = {};
        std::uint32_t got = 0;
        if (!ReadValue(h, u"PrinterID", r.printerId.data(), 64)) {
            skip();
            continue;
        }
        if (!ReadValue(h, u"PrinterSerial", buf, 64, &got)) {
            skip();
            continue;
        }
        r.serial.clear();
        for (std::uint32_t i = 0; i < got && i < 63; ++i) r.serial += static_cast<char16_t>(buf[i]);
        if (r.serial.size() >= 4 && r.serial[2] == u'C' && r.serial[3] == u'H') {
            if (r.driverIndex == 0) r.driverIndex = 6;
            else if (r.driverIndex == 1) r.driverIndex = 7;
        }

        std::memset(buf, 0, sizeof buf);
        if (!ReadValue(h, u"PrinterVersion", buf, 64)) {
            skip();
            continue;
        }
        std::string version(reinterpret_cast<const char*>(buf), strnlen(reinterpret_cast<const char*>(buf), 63));
        if (r.modelKind != 3 && r.modelKind != 4 && !version.empty()) version.pop_back();
        r.firmwareVersion = Cut(brelo::AnsiToU16(version), 64);

        ps::DRIVER_INFO_6 driver;
        if (!ps::GetPrinterDriverW(h, 6, &driver)) {
            skip();
            continue;
        }
        const std::uint64_t v = driver.dwlDriverVersion;
        r.driverVersion = brelo::Format(u"%d.%d.%d.%d", static_cast<int>((v >> 48) & 0xFFFF),
                                        static_cast<int>((v >> 32) & 0xFFFF), static_cast<int>((v >> 16) & 0xFFFF),
                                        static_cast<int>(v & 0xFFFF));

        std::uint8_t st[64] = {};
        if (!ReadValue(h, u"PrinterStatus", st, 64)) {
            skip();
            continue;
        }
        if (r.modelKind == 3) {
            r.statusWord = LE(st, 4);
            r.errorWord = LE(st + 4, 4);
            r.capacity = static_cast<std::uint32_t>(LE(st + 10, 2));
            r.remaining = static_cast<std::uint32_t>(LE(st + 12, 2));
            r.brandLow = st[18];
            r.brandHigh = st[19];
        } else if (r.modelKind == 4) {
            r.statusWord = LE(st, 8);
            r.errorWord = LE(st + 8, 8);
            r.capacity = static_cast<std::uint32_t>(LE(st + 18, 2));
            r.remaining = static_cast<std::uint32_t>(LE(st + 20, 2));
            r.brandLow = st[38];
            r.brandHigh = st[39];
        } else {
            r.statusWord = LE(st, 4);
            r.errorWord = LE(st + 4, 4);
            r.capacity = st[9] * 10u;
            r.remaining = static_cast<std::uint32_t>(LE(st + 10, 2));
        }

        brelo::Sleep(20);

        if (r.modelKind != 3 && r.modelKind != 4) {
            std::uint8_t w[4] = {};
            if (!ReadValue(h, u"PrinterType", w, 4)) {
                skip();
                continue;
            }
            r.printerType = static_cast<std::uint32_t>(LE(w, 4));
            if (!ReadValue(h, u"LockType", w, 4)) {
                skip();
                continue;
            }
            r.lockType = static_cast<std::uint32_t>(LE(w, 4));
        }

        const int firmware = FirmwareNumber(r.firmwareVersion);
        if (r.modelKind == 3) {
            r.dual = Bit(r.statusWord, 15);
            r.laminator = !r.dual && Bit(r.statusWord, 14);
        } else if (r.modelKind == 4) {
            r.dual = !Bit(r.statusWord, 28);
            r.laminator = Bit(r.statusWord, 30);
        } else if (Bit(r.statusWord, 22) && firmware > 10060) {
            r.laminator = true;
            r.dual = false;
        } else {
            r.laminator = false;
            r.dual = Bit(r.statusWord, 23);
        }

        if (r.laminator && r.modelKind != 4) {
            std::uint8_t lam[64] = {};
            if (!ReadValue(h, u"LaminatorStatus", lam, 64)) {
                skip();
                continue;
            }
            bool same = lam[0] != 0;
            for (int i = 1; i < 8; ++i) same = same && lam[i] == lam[0];
            if (same) std::memset(lam, 0, sizeof lam);
            r.laminatorStatus = {static_cast<std::uint32_t>(LE(lam, 4)), static_cast<std::uint32_t>(LE(lam + 4, 4))};
        }

        if (mode && mode->firstRun) {
            mode->firstRun = false;
            mode->off = true;
            mode->popup = false;
            mode->always = false;
        }
        CheckRibbonAlarm(r);
        if (mode && mode->off) {
            skip();
            continue;
        }
        if (r.modelKind != 3 && r.modelKind != 4) r.modelKind = (!r.serial.empty() && r.serial[0] == u'3') ? 0 : 1;
        BuildPanelText(r);
        ++table.count;
        ps::ClosePrinter(h);
    }
}

void StatusReader::CheckRibbonAlarm(PrinterStatusRecord& r) {
    if (alarm == nullptr || !alarm->enabled || !r.online) return;
    RibbonAlarmState& a = *alarm;
    const std::int32_t kind = r.modelKind;
    if (r.capacity != 0 && static_cast<std::uint64_t>(r.remaining) * 100 / r.capacity <=
                               static_cast<std::uint64_t>(a.percent < 0 ? 0 : a.percent) &&
        a.closedCount <= a.maxCount && a.printedSince >= a.period && a.lastRemaining != r.remaining) {
        r.line1 = u" Check Please.. ";
        r.line2 = u"Ribbon Count Low";
        r.line3 = u"Remained ribbon count is low";
        a.lastRemaining = r.remaining;
        a.printedSince = 0;
        a.pictureMode = true;
        a.lastKind = kind;
        a.newAlarm = true;
    } else if (a.lastKind == kind && a.lastRemaining != r.remaining) {
        if (a.pictureMode) {
            a.printedSince = 0;
            a.lastRemaining = r.remaining;
        } else if (a.lastRemaining != 0) {
            const std::int64_t d = static_cast<std::int64_t>(a.lastRemaining) - r.remaining;
            a.printedSince = d < 0 ? 0 : static_cast<std::int32_t>(d);
        }
    }
}

namespace {

struct Lines {
    std::u16string l1, l2;
    const char16_t* l3;  // nullptr: unchanged
    bool ready = false;
};

}  // namespace

void StatusReader::BuildPanelText(PrinterStatusRecord& r) {
    r.needsAttention = 1;
    const int firmware = FirmwareNumber(r.firmwareVersion);
    const std::u16string name = PanelName(r);
    r.line1 = std::u16string(16, u' ');
    r.line2 = std::u16string(16, u' ');
    const std::uint64_t E = r.errorWord, S = r.statusWord;
    const int en = ErrorNumber(E);
    const bool noError = en == 32;
    const std::u16string detail = DetailText(en);
    const std::u16string versionLine = brelo::Format(u"[%s][00|00]", r.firmwareVersion);
    const std::u16string initError = u" INIT Error " + Num2(en) + u"+ ";
    const std::u16string printError = u"Print Error " + Num2(en) + u"+ ";
    const char16_t* checkRibbon = u"Check ribbon";
    const std::u16string check = u" Check Please.. ";
    std::u16string detailStore;

    Lines out;
    auto set = [&](std::u16string a, std::u16string b, const char16_t* c, bool ready = false) {
        out = {std::move(a), std::move(b), c, ready};
    };
    const bool masked = (static_cast<std::uint32_t>(E) & kErrorMask) != 0;
    detailStore = detail;
    const char16_t* det = detailStore.c_str();

    if (!r.online) {
        r.needsAttention = 0;
        return;
    }
    switch (r.modelKind) {
        case 3:
        case 4: {
            const bool k4 = r.modelKind == 4;
            if (Bit(E, k4 ? 36 : 23)) set(check, u" TPH Not Found  ", u"");
            else if (Bit(S, k4 ? 0 : 10) && (k4 ? E != 0 : masked)) set(initError, u" <Retry  Retry> ", det);
            else if (Bit(S, k4 ? 0 : 10)) set(versionLine, u"  Initializing  ", u"");
            else if (Bit(E, k4 ? 32 : 22)) set(check, u"Ribbon Not Found", checkRibbon);
            else if (r.remaining == 0) set(check, u"  Ribbon Zero   ", checkRibbon);
            else if (Bit(S, k4 ? 8 : 9)) set(name, u"   Printing!    ", u"");
            else if (Bit(S, k4 ? 61 : 31)) set(u"Board Test Mode ", u"      Wait      ", u"");
            else if (Bit(S, k4 ? 51 : 17)) set(u" Top Cover Open ", u"<-Card Moving ->", u"Please close top cover");
            else if (noError) set(name, u"  System Ready  ", u"", true);
            else set(printError, u"<Retry   Cancel>", det);
            break;
        }
        case 0:
        case 1: {
            const bool k0 = r.modelKind == 0;
            const std::uint32_t L = r.laminatorStatus[1];
            if (Bit(E, 18)) set(check, u" TPH Not Found  ", u"");
            else if (Bit(S, 29) && masked) set(initError, k0 ? u"    < Retry >     " : u" <Retry  Retry> ", det);
            else if (Bit(S, 29)) set(versionLine, u" Initialize...  ", u"");
            else if (r.laminator && Bit(r.laminatorStatus[0], 15))
                set(u"Lami. Cover Open ", u"  Please Close  ", u"Please close laminator cover");
            else if (r.laminator && L != 0) {
                if (Bit(L, 16)) set(u"Lami. Film Zero ", u"Plz Error Clear ", u"Please replace to new film");
                else if (Bit(L, 31)) set(u"Lami. Film Empty", u"Plz Error Clear ", u"Please input new film");
                else if (Bit(L, 0)) set(u" Lami. Error 0  ", u"Plz Error Clear ", nullptr);
                else if (Bit(L, 4)) set(u" Lami. Error 4  ", u"Plz Error Clear ", nullptr);
                else if (Bit(L, 6)) set(u" Lami. Error 6  ", u"Plz Error Clear ", nullptr);
                else if (Bit(L, 8)) set(u" Lami. Error 8  ", u"Plz Error Clear ", nullptr);
                else if (Bit(L, 9)) set(u" Lami. Error 9  ", u"Plz Error Clear ", nullptr);
                else if (Bit(L, 10)) set(u" Lami. Error 10 ", u"Plz Error Clear ", nullptr);
                else set(u" Lami. Error " + Num2(ErrorNumber(L)) + u" ", u"Plz Error Clear ", nullptr);
            } else if (Bit(E, 20) && Bit(r.printerType, 3)) set(check, u" Remove Ribbon  ", u"Remove ribbon");
            else if (Bit(E, 20)) set(check, u"Ribbon Not Found", checkRibbon);
            else if (Bit(E, 28) && Bit(r.lockType, 0)) set(name, u" Verify your PC ", u"Authentication failed");
            else if (Bit(E, 28)) set(name, u"Unlock Please.. ", u"BRELO is locked");
            else if (r.remaining == 0) set(check, u"  Ribbon Zero   ", checkRibbon);
            else if (r.remaining < r.capacity / 10)
                set(check, u"Ribbon Count Low", u"Remained ribbon count is low");
            else if (!Bit(r.printerType, 14) && Bit(S, 19) && firmware >= 10060)
                set(u"Do printer clean", u"  System Ready  ", u"");
            else if (Bit(S, 12)) set(name, u"   Printing!    ", u"");
            else if (Bit(S, 31)) set(u"Board Test Mode ", u"      Wait      ", u"");
            else if (k0 && Bit(E, 2)) set(u" Card Out Error ", u"   < Cancel >   ", u"");
            else if (Bit(S, 28))
                set(u" Top Cover Open ", k0 ? u"    < Eject >   " : u"<-Card Moving ->", u"Please close top cover");
            else if (noError && !Bit(E, 14)) set(name, u"  System Ready  ", u"", true);
            else if (noError) set(u"  Print Error!  ", k0 ? u"   < Cancel >   " : u"<-Any Key Push->", u"");
            else set(printError, k0 ? u"   < Cancel >   " : u"<Retry   Cancel>", det);
            break;
        }
        default:
            return;
    }
    r.line1 = Cut(out.l1, 32);
    r.line2 = Cut(out.l2, 32);
    if (out.l3) r.line3 = Cut(out.l3, 256);
    if (out.ready) r.needsAttention = 0;
}

}  // namespace sentrel
