#include "document/PrinterLookup.h"

#include "document/DriverIdent.h"
#include "driver/PrintSystem.h"

namespace {

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != Lower(prefix[i])) return false;
    return true;
}

}  // namespace

bool ResolvePrinterFullName(std::u16string& name, std::u16string* port) {
    using namespace brelo::printsys;
    const brelo::printsys::PrinterInfo* best = nullptr;
    std::vector<PrinterInfo> all = EnumPrinters(PRINTER_ENUM_LOCAL);
    for (PrinterInfo& p : EnumPrinters(PRINTER_ENUM_CONNECTIONS)) all.push_back(std::move(p));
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

bool IsHighDpiPrinterName(const std::u16string& name) {
    return name.find(u'h') != std::u16string::npos || name.find(u'H') != std::u16string::npos;
}

bool IsBreloTSizePrinter(const std::u16string& name) {
    std::u16string n = name;
    const std::size_t paren = n.find(u'(');
    // The blank before the suffix goes with it; a "(" at the start leaves
    // the name empty.
    if (paren != std::u16string::npos) n = n.substr(0, paren == 0 ? 0 : paren - 1);
    return GetDriverModelType(n) == 8;
}

bool IsBreloPPrinterName(const std::u16string& name) { return name.find(u"BRELO-P") != std::u16string::npos; }
