#include "issuing/PrintManagerLinks.h"

std::u16string& SelectedPrinterName() {
    static std::u16string name;
    return name;
}
