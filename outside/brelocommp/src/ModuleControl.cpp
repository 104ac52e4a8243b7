// BreloCommP entries of module control shared by the service programs:
// module state bytes, preemption and raw module commands.
#include "printlib/BreloExports.h"
#include "vprinter/CardTests.h"
#include "vprinter/StandIn.h"

using namespace brelo::vprinter;

extern "C" {

// Reads a module's state byte, grants and releases preemption and sends raw commands, each on the
// device behind the handle. A request takes a pointer for its 16-bit id, and the release takes
// such an id by value, so the caller keeps it in between.
std::int32_t BreloP_GetModuleState(BHANDLE h, std::uint8_t module, std::uint8_t* state) {
    return OnDevice(__func__, h, Args(module, state), [&](Model&, Device& d) {
        if (state == nullptr) return BL_F_INVALIDPARAM;
        if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
        *state = service::ModuleState(d, module);
        return BL_OK;
    });
}

std::int32_t BreloP_RequestPreemption(BHANDLE h, std::uint16_t* id) {
    return OnDevice(__func__, h, Args(id), [&](Model&, Device& d) { return service::RequestPreemption(d, id); });
}

std::int32_t BreloP_ReleasePreemption(BHANDLE h, std::uint16_t id) {
    return OnDevice(__func__, h, Args(id), [&](Model&, Device& d) { return service::ReleasePreemption(d, id); });
}

std::int32_t BreloP_ExCmdSend(BHANDLE h, const std::uint8_t* bytes, std::int32_t length) {
    // The bytes are turned into text before CommandSend sees them, so HexBytes is the first to
    // meet a null pointer or an odd length.
    return OnDevice(__func__, h, service::HexBytes(bytes, length) + ", " + ArgText(length),
                    [&](Model&, Device& d) { return service::CommandSend(d, bytes, length); });
}

}  // extern "C"
