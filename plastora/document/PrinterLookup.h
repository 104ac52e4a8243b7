// The printer-name tests and the full-name completion that the document's
// printer setup needs of the printer lookup.
#pragma once
#include <string>

// Completes a printer name cut short (a DEVMODE holds 32 characters): the
// shortest local printer, then connection, whose name begins with `name`
// (without regard to case) and whose driver is a family driver. True with
// `name` and `*port` replaced; false with both unchanged.
bool ResolvePrinterFullName(std::u16string& name, std::u16string* port);
// True when "h" or "H" occurs in the name.
bool IsHighDpiPrinterName(const std::u16string& name);
// True when the name, without a parenthesised suffix and the blank before
// it, names a printer whose driver model type is 8.
bool IsBreloTSizePrinter(const std::u16string& name);
// True when "BRELO-P" occurs in the name (case-sensitive).
bool IsBreloPPrinterName(const std::u16string& name);
