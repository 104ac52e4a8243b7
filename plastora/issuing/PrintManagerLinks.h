// What the issuing engine uses of the print manager and of the print run
// dialog: the manager's window, current printer, external hopper device
// and station flags, its BreloComm2 device open, and the window of the run
// dialog that receives the forwarded field records.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "framework/Messages.h"

class CBreloComm2Commander;

struct CPrintManager {
    brelo::HWND m_hWnd = nullptr;
    std::u16string m_strCurrentPrinter;
    std::u16string m_strHopperDevice;  // written by the engine
    std::uint8_t m_nHopperModule = 0;  // written by the engine
    std::int32_t m_nStationFlags = 0;  // bit 0 contact, bit 1 contactless
    // Opens a BreloComm2 device on an engine's binding; 0 when open.
    std::int32_t DCLOpenDevice2(CBreloComm2Commander& comm, const char16_t* device, std::int32_t mode,
                                std::int32_t orientation);
};
// The printer the printer selection dialog chose (program-wide).
std::u16string& SelectedPrinterName();

// The program's print manager (null until it exists).
extern CPrintManager* g_pPrintManager;

// Window handles of this process as records carry them (32 bits).
std::uint32_t HandleNumber(brelo::HWND hwnd);
brelo::HWND HandleFromNumber(std::uint32_t number);
