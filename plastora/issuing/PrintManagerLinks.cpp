// The name of the printer the printer selection chose, kept in one place
// for the issuing engines to read.
#include "issuing/PrintManagerLinks.h"

std::u16string& SelectedPrinterName() {
    static std::u16string name;
    return name;
}
