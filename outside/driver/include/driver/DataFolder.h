// The driver's data folder: where the family driver keeps the card mask
// bitmaps ("cardprinter_mask_<n>[_T].bmp") that the program reads for the
// screen and for printing. It is $BRELO_ROOT/driver/data; created on demand
// by whoever installs files there.
#pragma once
#include <string>

namespace brelo::printsys {

std::string DriverDataFolder();

}  // namespace brelo::printsys
