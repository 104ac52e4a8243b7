// BreloCommP over the virtual printer: module states, raw module commands,
// preemption, the monitoring buffer, test mode and card moves with hopper
// lines (ModuleService.h).
#include <algorithm>
#include <cstring>

#include "platform/Clock.h"
#include "printlib/BreloExports.h"
#include "printlib/ModuleTypes.h"
#include "vprinter/StandIn.h"

using namespace brelo::vprinter;

namespace {

// A multi-input hopper feeds from hopper line 0x10-0x60 (0: the first
// connected one); a line whose hopper is not connected is refused.
std::int32_t CheckHopperLine(const Device& d, const Model& m, std::uint8_t from, std::uint8_t line) {
    const std::uint64_t word = m.StatusP(d, from);
    if (line == 0) {
        for (int k = 1; k <= 6; ++k)
            if (brelo::modules::HopperConnected(word, k)) return BL_OK;
        return BL_F_HOPPEREMPTY;
    }
    if ((line & 0x0F) != 0 || line < 0x10 || line > 0x60) return BL_F_INVALIDPARAM;
    return brelo::modules::HopperConnected(word, line >> 4) ? BL_OK : BL_F_INVALIDPARAM;
}

}  // namespace

extern "C" {

std::int32_t BreloP_GetModuleState(BHANDLE h, std::uint8_t module, std::uint8_t* state) {
    return OnDevice(__func__, h, Args(module, state), [&](Model&, Device& d) {
        if (state == nullptr) return BL_F_INVALIDPARAM;
        if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
        std::uint8_t b = d.svc.StateByte(module, brelo::TickCount());
        if (d.card && d.cardModule == module) b |= brelo::modules::kStateDetectCard;
        *state = b;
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

// Moves the card from one module to another; 0xFF as the source puts a
// card in at the left end of the path, as the destination takes it out at
// the right end.
std::int32_t BreloP_CardMove2(BHANDLE h, std::uint8_t from, std::uint8_t line, std::uint8_t to, std::uint8_t flag,
                              std::int32_t param) {
    return OnDevice(__func__, h, Args(from, line, to, flag, param), [&](Model& m, Device& d) {
        using brelo::modules::kPathEnd;
        const bool fromEnd = from == kPathEnd, toEnd = to == kPathEnd;
        if ((!fromEnd && !d.HasModule(from)) || (!toEnd && !d.HasModule(to))) return BL_F_NOTEXISTMODULE;
        if (fromEnd && toEnd) return BL_F_INVALIDPARAM;
        if (fromEnd) {
            if (d.card) return BL_F_CARDISINSIDE;
            return m.Feed(d, to);
        }
        if (brelo::modules::Kind(from) == brelo::modules::kKindMultiInputHopper && !d.card) {
            if (const std::int32_t r = CheckHopperLine(d, m, from, line); r != BL_OK) return r;
            if (const std::int32_t r = m.Feed(d, from); r != BL_OK) return r;
        }
        if (toEnd) {
            if (brelo::modules::Kind(from) == brelo::modules::kKindInputHopper && !d.card) {
                if (const std::int32_t r = m.Feed(d, from); r != BL_OK) return r;
            }
            if (!d.card || d.cardModule != from) return BL_F_NOCARDISINSIDE;
            return m.Eject(d, false);
        }
        return m.MoveCard(d, from, to);
    });
}

}  // extern "C"
