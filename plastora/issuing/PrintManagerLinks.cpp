#include "issuing/PrintManagerLinks.h"

#include <unistd.h>

#include "printlib/BreloComm2Commander.h"

CPrintManager* g_pPrintManager = nullptr;

std::u16string& SelectedPrinterName() {
    static std::u16string name;
    return name;
}

std::int32_t CPrintManager::DCLOpenDevice2(CBreloComm2Commander& comm, const char16_t* device, std::int32_t mode,
                                           std::int32_t orientation) {
    return comm.DCLOpenDevice2(device, mode, orientation);
}

std::uint32_t HandleNumber(brelo::HWND hwnd) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hwnd));
}

// The message layer numbers this process's windows with the process id in
// the high half; a record carries the low half.
brelo::HWND HandleFromNumber(std::uint32_t number) {
    if (number == 0) return nullptr;
    return reinterpret_cast<brelo::HWND>((static_cast<std::uintptr_t>(::getpid()) << 32) | number);
}
