// What the issuing engine uses of the print manager: the manager itself,
// the 32-bit window handle numbers of the records, and the printer the
// printer selection chose.
#pragma once
#include <string>

#include "issuing/PrintManager.h"

// The printer the printer selection dialog chose (program-wide).
std::u16string& SelectedPrinterName();
