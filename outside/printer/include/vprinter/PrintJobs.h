// Print jobs of the virtual printer: images and texts drawn into the open
// design (or a blank card), jobs made from the printer settings, their
// print data handed to a module, the module's current job, and printing it
// onto a card. Every function runs under the printer's lock.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vprinter/VirtualPrinter.h"

namespace brelo::vprinter::jobs {

// The first four bytes of print data ("PRN1"); a firmware download starts
// with another magic, so the data entry tells the two apart.
constexpr std::uint32_t kPrintDataMagic = 0x314E5250u;

std::int32_t DrawImage(Model& m, BHANDLE h, std::int32_t page, std::int32_t x, std::int32_t y, std::int32_t w,
                       std::int32_t hgt, const char16_t* path);
std::int32_t DrawText(Model& m, BHANDLE h, std::int32_t page, std::int32_t x, std::int32_t y, const char16_t* font,
                      std::int32_t size, std::int32_t style, const char16_t* text);
// The page's preview: the design's (when one is open) with what was drawn
// on it; a blank card with the drawings when no design is open.
std::int32_t Preview(Model& m, BHANDLE h, std::int32_t page, const BreloBitmapInfoHeader** out);
// Fills the settings record's card and side fields from the design just
// opened: card 1 at 904/908, card 2 at 5056/5060 (sides 0 front, 1 back,
// 2 both).
void DesignOpened(Model& m, BHANDLE h);
// Makes a job of the pages the settings enable (flags 0x20: make only).
std::int32_t PrintDocument(Model& m, BHANDLE h, std::int32_t flags, std::int32_t* jobId);
std::int32_t MyPrnId(Model& m, BHANDLE h, std::int32_t jobId, std::int32_t page, std::int32_t* id);
std::int32_t MyPrnData(Model& m, BHANDLE h, std::int32_t jobId, std::int32_t page, const std::uint8_t** data,
                       std::int32_t* length);
// True when the data are print data (and no firmware download is pending).
bool IsPrintData(const Device& d, const std::uint8_t* data, std::int32_t length);
// The module named in the print data takes them as its current job.
std::int32_t TakePrintData(Model& m, Device& d, const std::uint8_t* data, std::int32_t length);
std::int32_t DeleteCurrent(Device& d, std::uint8_t module);
std::int32_t UpdateCurrent(Device& d, std::uint8_t module);
std::int32_t CurrentId(Device& d, std::uint8_t module, std::int32_t* id);
// Prints the printer's current job onto the card in it (fed first when
// asked), or laminates the card in a laminator. The printed side is
// written as <device>-print<id>-page<p>.png (id in four hex digits) into
// the output folder ([Printers] Output=, else $BRELO_ROOT/printed when
// BRELO_ROOT is set), with a line in cards.log there:
//   device=<name> print=<id> page=<p> picture=<file> outcome=printed
std::int32_t PrintStart(Model& m, Device& d, std::uint8_t module, std::int32_t feed);

// A card side printed, for tests; also written as PNG under
// $BRELO_ROOT/printed when the root is set.
struct PrintedSide {
    std::string device;
    std::uint8_t module = 0;
    std::int32_t prnId = 0;
    std::int32_t page = 0;
    std::int32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, rows top down
};
std::vector<PrintedSide> Printed();
std::vector<std::string> Laminated();
// The print-data id the next job's first page gets (tests).
void SetNextPrnId(std::int32_t id);
void Reset();

}  // namespace brelo::vprinter::jobs
