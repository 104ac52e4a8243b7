// BreloCommP's module background colour over the virtual printer.
#include "printlib/BreloExports.h"
#include "vprinter/PictureUnits.h"
#include "vprinter/StandIn.h"

using namespace brelo::vprinter;

extern "C" {

std::int32_t BreloP_ExGetBackColor(BHANDLE h, std::uint8_t module, std::uint32_t* colour) {
    return Run(__func__, h, Args(int(module), colour), [&](Model&) { return units::BackColor(module, colour); });
}

}  // extern "C"
