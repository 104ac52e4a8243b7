// BreloCommP's bar-code scanner entries over the virtual printer's scanner.
#include "printlib/BreloExports.h"
#include "vprinter/Scanner.h"
#include "vprinter/StandIn.h"

using namespace brelo::vprinter;

extern "C" {

std::int32_t BreloP_RunEncoder(BHANDLE h, std::uint8_t module, std::uint8_t encoder, std::int32_t operation,
                               void* block, std::int32_t* length) {
    return OnDevice(__func__, h, Args(module, encoder, operation, block, length), [&](Model& m, Device& d) {
        return scanner::Run(m, d, module, encoder, operation, block, length);
    });
}
std::int32_t BreloP_GetEncConfig2(BHANDLE h, std::uint8_t module, std::int32_t id, void* block, std::int32_t* length) {
    return OnDevice(__func__, h, Args(module, id, block, length),
                    [&](Model& m, Device& d) { return scanner::GetConfig(m, d, module, id, block, length); });
}
std::int32_t BreloP_SetEncConfig2(BHANDLE h, std::uint8_t module, std::int32_t id, const void* block,
                                  std::int32_t length) {
    return OnDevice(__func__, h, Args(module, id, block, length),
                    [&](Model& m, Device& d) { return scanner::SetConfig(m, d, module, id, block, length); });
}

}  // extern "C"
