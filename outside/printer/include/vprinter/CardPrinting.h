// Printing cards on the virtual printer: a print takes the card inside (or
// feeds one), renders each used side of the open design with the values
// set, and prints for the device's print time. One card prints at a time:
// a new print waits until the card before it has left. When the print
// time is over the card is delivered (its side and panel PNGs written to
// the output folder) or the print's scheduled fault strikes (card jam,
// ribbon out, device gone); a fault shows in the status words until the
// card is taken out or the device is opened again.
//
// Output folder ([Printers] Output= of printers.ini): per card
//   <device>-job<id>-side<n>.png            each used side as printed
//   <device>-job<id>-side<n>-overlay.png    the overlay panel (when used)
//   <device>-job<id>-side<n>-uv.png         the fluorescent panel (when used)
// and one line per card that left the printer in cards.log:
//   device=<name> job=<id> values=<name>=<value>|... tracks=<1>|<2>|<3>|<JIS>
//   chip=<hex> contactless=<hex> uid=<hex> outcome=<delivered|ejected|reject bin|lost>[ fault=<what>]
// A card that failed or was ejected has no PNG files.
#pragma once
#include <cstdint>
#include <string>

#include "vprinter/VirtualPrinter.h"

namespace brelo::vprinter::printing {

// Starts printing the card on the device of `h` (the caller waited until
// the device was free). `jobId` gets the print's job number.
std::int32_t Start(Model& m, BHANDLE h, std::int32_t backSide, std::int32_t* jobId);
// True while the device of `h` prints a card.
bool Busy(Model& m, BHANDLE h);
// Ends the prints whose time is over (every call of the printer runs it).
void Advance(Model& m);
// A status read showed the device printing.
void SeenPrinting(const Device& d);
// A card leaves the printer other than by delivery: its log line.
void CardLeaves(Model& m, Device& d, const char* outcome);
// The job info: the job printing or last printed, and whether one prints.
std::int32_t JobInfo(Model& m, BHANDLE h, BreloPJobInfo* info);

// Waits, outside the printer's lock, until the device of `h` prints no
// card (bounded by 10 minutes of the shortenable clock).
void WaitIdle(BHANDLE h);

}  // namespace brelo::vprinter::printing
