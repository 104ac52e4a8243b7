// The document's printer setup manager and the printer properties that
// installing a setup settles program-wide.
#pragma once
#include <cstdint>
#include <string>

#include "document/DocDevBlock.h"
#include "model/DocServices.h"

extern CDocDevManager* g_DocDevManager;
// A copy of the setup last installed.
extern DocDevBlock g_DocDevCopy;
// Printer dots per inch (the model's document resolution).
extern int32_t& g_PrinterDpi;
// Units per inch of font sizes: 96, or 72.
int FontResolution();
extern std::u16string g_DeviceName;
// The current printer's driver model type.
extern int g_DeviceType;
