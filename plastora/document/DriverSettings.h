// The family driver's private settings: a printer's settings record
// (DEVMODE) as read from the driver, the four private layouts at its end and
// their conversions to and from the design's PrintSettings, and the two
// built-in driver images from which the default printer setups are made.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/DocDevBlock.h"

// Private area sizes by layout.
inline constexpr int kOemDevNSize = 12976;
inline constexpr int kOemDevTSize = 12976;
inline constexpr int kOemDevPSize = 24936;
inline constexpr int kOemDevMSize = 12432;
// Bytes of the driver core between the public part and the private area.
inline constexpr int kDriverCoreSize = 564;

// The private area size of a model code or driver model type.
int PrivateAreaSizeOf(int modelType);

// A global-memory DEVMODE handle: the bytes of one DEVMODE.
struct DevModeHandle {
    std::vector<uint8_t> bytes;
};

// One printer's DEVMODE with its driver model type. The private area is the
// last N bytes of the record (N by the model type); a record too short to
// hold the public part and that area has none, and no conversion runs on it.
struct DrvDevMode {
    int32_t size = 16;       // DEVMODE bytes + 16
    int32_t modelType = 0;   // 0, 4, 5, 6 or 8
    uint8_t* publicPart = nullptr;
    uint8_t* privateArea = nullptr;
    std::vector<uint8_t> devmode;

    void LocatePrivateArea();
    // DEVMODE to settings: the public part to the block's start, the
    // private area into the block's PrintSettings. False (block untouched)
    // when the record has no private area.
    bool ToSettings(DocDevBlock& block) const;
    // Settings to DEVMODE: the block's public part over the record's, the
    // settings into the private area. False when there is no private area.
    bool FromSettings(const DocDevBlock& block);
    // Writes the record into a handle: its public part, then its private
    // area to the last N bytes of the handle's own DEVMODE. 1, or 0 when
    // the handle cannot take the area.
    int WriteToHandle(DevModeHandle& handle) const;
};

// 1 with a new record in *out (the name may be completed to the full
// printer name), 0 when the printer is unknown.
int LoadPrinterDevMode(DrvDevMode** out, std::u16string& printerName);
// 1 with a copy of the handle's DEVMODE, 0 when it is shorter than the
// public part or its own sizes.
int DevModeFromHandle(DrvDevMode** out, const DevModeHandle& handle);
void FreeDrvDevMode(DrvDevMode** record);

// The four layouts, over a private area of the layout's size.
void DevModeToSettings_BreloN(const uint8_t* area, DocDevBlock& block);
void DevModeToSettings_BreloT(const uint8_t* area, DocDevBlock& block);
void DevModeToSettings_BreloP(const uint8_t* area, DocDevBlock& block);
void DevModeToSettings_Default(const uint8_t* area, DocDevBlock& block);
void SettingsToDevMode_BreloN(const DocDevBlock& block, uint8_t* area);
void SettingsToDevMode_BreloT(const DocDevBlock& block, uint8_t* area);
void SettingsToDevMode_BreloP(const DocDevBlock& block, uint8_t* area);
void SettingsToDevMode_Default(const DocDevBlock& block, uint8_t* area);

// The built-in driver images: the 13216-byte oemdevM template, the
// 13760-byte BRELO-N image and the 25720-byte BRELO-P image.
std::vector<uint8_t> BuiltInTemplateImage();
std::vector<uint8_t> BuiltInBreloNImage();
std::vector<uint8_t> BuiltInBreloPImage();

void SetDefaultPrinterSetup_BreloP(DocDevBlock& block);
void SetDefaultPrinterSetup_BreloN(DocDevBlock& block);
