// BreloCommP over the virtual printer: module states, raw module commands,
// preemption, the monitoring buffer and test mode (ModuleService.h), shared
// by the service programs.
#include <algorithm>
#include <cstring>

#include "platform/Clock.h"
#include "printlib/BreloExports.h"
#include "printlib/ModuleTypes.h"
#include "vprinter/CardTests.h"
#include "vprinter/StandIn.h"

using namespace brelo::vprinter;

extern "C" {

std::int32_t BreloP_GetModuleState(BHANDLE h, std::uint8_t module, std::uint8_t* state) {
    return OnDevice(__func__, h, Args(module, state), [&](Model&, Device& d) {
        if (state == nullptr) return BL_F_INVALIDPARAM;
        if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
        // Raw commands' running time and motors, and the no-wait card runs.
        *state = d.svc.StateByte(module, brelo::TickCount()) | service::ModuleState(d, module);
        return BL_OK;
    });
}

std::int32_t BreloP_RequestPreemption(BHANDLE h, std::uint16_t* id) {
    return OnDevice(__func__, h, Args(id), [&](Model&, Device& d) { return d.svc.Request(h, id); });
}

std::int32_t BreloP_ReleasePreemption(BHANDLE h, std::uint16_t id) {
    return OnDevice(__func__, h, Args(id), [&](Model&, Device& d) { return d.svc.Release(h, id); });
}

std::int32_t BreloP_ExCmdSend(BHANDLE h, const std::uint8_t* bytes, std::int32_t length) {
    const std::int32_t shown = bytes == nullptr ? 0 : std::clamp(length, 0, 128);
    return OnDevice(__func__, h, HexBytes(bytes, shown) + ", " + ArgText(length), [&](Model&, Device& d) {
        return d.svc.Send(d.cfg.modules, bytes, length, brelo::TickCount());
    });
}

std::int32_t BreloP_ExGetMonitorings(BHANDLE h, std::uint8_t* buffer, std::int32_t* length) {
    return OnDevice(__func__, h, Args(buffer, length), [&](Model&, Device& d) {
        if (buffer == nullptr || length == nullptr) return BL_F_INVALIDPARAM;
        if (!d.HasModule(brelo::modules::kPrinterUnit)) return BL_F_NOTEXISTMODULE;
        if (*length <= 0) return BL_F_INSUFFICIENTBUF;
        d.svc.Advance(brelo::TickCount());
        const std::int32_t n = std::min<std::int32_t>(*length, brelo::modules::kMonitoringSize);
        std::uint8_t bytes[brelo::modules::kMonitoringSize];
        for (std::size_t w = 0; w < d.svc.monitoring.size(); ++w)
            for (std::size_t i = 0; i < 4; ++i) bytes[w * 4 + i] = static_cast<std::uint8_t>(d.svc.monitoring[w] >> (8 * i));
        std::memcpy(buffer, bytes, static_cast<std::size_t>(n));
        *length = n;
        return BL_OK;
    });
}

std::int32_t BreloP_ExToggleTestMode(BHANDLE h) {
    return OnDevice(__func__, h, "", [&](Model&, Device& d) {
        if (!d.HasModule(brelo::modules::kPrinterUnit)) return BL_F_NOTEXISTMODULE;
        d.svc.testMode = !d.svc.testMode;
        return BL_OK;
    });
}

}  // extern "C"
