// The service programs' view of the module chain (see CardTests.h).
#include "vprinter/CardTests.h"

#include <algorithm>

#include "printlib/ModuleTypes.h"

namespace brelo::vprinter::service {

namespace {

std::uint8_t KindOf(std::uint8_t m) { return static_cast<std::uint8_t>(m >> 4); }
constexpr std::uint64_t Bit(int n) { return 1ull << n; }
constexpr std::uint8_t kOut = 0xFF;

bool IsFlipper(std::uint8_t m) { return KindOf(m) == 0x6; }
bool IsFeeder(std::uint8_t m) { return KindOf(m) == 0x1 || KindOf(m) == 0x2; }

// The sensor that sees a card resting in a module of each kind.
std::uint64_t CardSensor(std::uint8_t module) {
    if (module == 0x62) return Bit(31);  // card-in sensor of the laser unit
    switch (KindOf(module)) {
        case 0x1: return Bit(29);  // card-out sensor
        case 0x2: return Bit(24);  // card-in sensor A0
        case 0x4: return Bit(25);  // detect a card
        case 0x5: return Bit(24);  // centre sensor A
        case 0x6: return Bit(30);  // centre sensor
        case 0x7: return Bit(31);  // card from in sensor
        default: return 0;
    }
}

// Hands the card on from `module` to the module next to it on `side`, or
// out of the printer past the chain's end.
std::int32_t HandOn(Model& m, Device& d, std::uint8_t module, std::int32_t side) {
    const std::uint8_t next = Neighbour(d, module, side);
    if (next == kOut) return m.Eject(d, false);
    return m.MoveCard(d, module, next);
}

}  // namespace

void StartRun(Device& d, std::uint8_t module, std::uint64_t busy, bool failed) {
    Device::ModuleRun& r = d.runs[module];
    r.polls = d.runPolls;
    r.failed = failed;
    r.busy = busy;
}

std::uint8_t ModuleState(Device& d, std::uint8_t module) {
    std::uint8_t s = 0;
    if (d.card && d.cardModule == module) s |= 0x04;  // detect card
    auto it = d.runs.find(module);
    if (it != d.runs.end()) {
        if (it->second.polls > 0) {
            --it->second.polls;
            s |= 0x02 | 0x10;  // action and command running
        } else if (it->second.failed) {
            s |= 0x20;  // command failed
        }
    }
    return s;
}

std::uint64_t BusyBits(std::uint8_t module, int operation) {
    switch (KindOf(module)) {
        case 0x1: return Bit(17) | Bit(1);
        case 0x2: return Bit(3) | Bit(1);
        case 0x4: return Bit(1);
        case 0x5: return Bit(17) | Bit(operation == 0 ? 0 : operation == 1 ? 2 : 1);
        case 0x6: return Bit(17) | Bit(std::clamp(operation, 0, 2));
        case 0x7: return Bit(17) | Bit(0);
        default: return 0;
    }
}

std::uint64_t ServiceStatusBits(const Device& d, std::uint8_t module) {
    std::uint64_t s = 0;
    if (d.card && d.cardModule == module) s |= CardSensor(module);
    if (auto it = d.runs.find(module); it != d.runs.end() && it->second.polls > 0) s |= it->second.busy;
    if (module == 0x40 && d.manualMode) s |= Bit(30);
    return s;
}

std::uint8_t Neighbour(const Device& d, std::uint8_t module, std::int32_t side) {
    const auto& chain = d.cfg.modules;
    const auto it = std::find(chain.begin(), chain.end(), module);
    if (it == chain.end()) return kOut;
    if (side == 1) return it + 1 == chain.end() ? kOut : *(it + 1);
    return it == chain.begin() ? kOut : *(it - 1);
}

std::int32_t CardMove2(Model& m, Device& d, std::uint8_t from, std::uint8_t line, std::uint8_t to) {
    if ((from != kOut && !d.HasModule(from)) || (to != kOut && !d.HasModule(to))) return BL_F_NOTEXISTMODULE;
    if (from == kOut) {
        // A card put in at the left end of the path goes straight to `to`.
        if (to == kOut) return BL_F_INVALIDPARAM;
        if (d.card) return BL_F_CARDISINSIDE;
        const std::int32_t r = m.Feed(d, to);
        if (r != BL_OK) return r;
        // Put in at the printer, it meets the ribbon check as a fed card does.
        return m.Arrive(d, to);
    }
    if (d.jammed) return BL_F_CARDMOVE;
    if (KindOf(from) == 0x2) {
        // A hopper line feeds only when its hopper is connected (status bits 4-9).
        const std::uint64_t word = m.StatusP(d, from);
        if (line == 0) {
            bool any = false;
            for (int k = 1; k <= 6; ++k) any = any || brelo::modules::HopperConnected(word, k);
            if (!any) return BL_F_HOPPEREMPTY;
        } else if ((line & 0x0F) != 0 || !brelo::modules::HopperConnected(word, line >> 4)) {
            return BL_F_INVALIDPARAM;
        }
    }
    if (!d.card) {
        if (!IsFeeder(from)) return BL_F_NOCARDISINSIDE;
        const std::int32_t r = m.Feed(d, from);
        if (r != BL_OK) return r;
    } else if (d.cardModule != from) {
        return BL_F_NOCARDISINSIDE;
    }
    if (to == kOut) return m.Eject(d, false);
    if (to == from) return BL_OK;
    return m.MoveCard(d, from, to);
}

std::int32_t CardEject2(Model& m, Device& d, std::uint8_t module, std::uint8_t dest, std::int32_t param) {
    if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
    if (dest != kOut && !d.HasModule(dest)) return BL_F_NOTEXISTMODULE;
    if (!d.card || d.cardModule != module) return BL_F_NOCARDISINSIDE;
    if (d.jammed) return BL_F_CARDMOVE;
    if (dest == kOut) return m.Eject(d, false);
    if (KindOf(dest) == 0x2) {
        // Back into a hopper line (line in the high word), from the left or right.
        const std::int32_t line = param >> 16, side = param & 0xFFFF;
        if (line < 1 || line > 6 || side > 1) return BL_F_INVALIDPARAM;
        return m.Eject(d, false);
    }
    if (IsFlipper(dest)) return m.Eject(d, true);  // into the flipper's bin
    return BL_F_INVALIDPARAM;
}

std::int32_t CardIn(Model& m, Device& d, std::uint8_t module, std::int32_t side, bool noWait) {
    if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
    if (side != 0 && side != 1) return BL_F_INVALIDPARAM;
    if (d.card && d.cardModule != module) {
        // The module gets ready to take the card another module hands out.
        d.receiver = module;
        if (noWait) StartRun(d, module, BusyBits(module, 0));
        return BL_OK;
    }
    const std::int32_t r = m.Feed(d, module);
    if (noWait && r != BL_F_CARDISINSIDE) {
        StartRun(d, module, BusyBits(module, 0), r != BL_OK);
        return BL_OK;
    }
    return r;
}

std::int32_t CardOut(Model& m, Device& d, std::uint8_t module, std::int32_t side, bool noWait) {
    if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
    if (side != 0 && side != 1) return BL_F_INVALIDPARAM;
    // A hopper hands its card over; any other module needs the card.
    if (KindOf(module) == 0x1 && !(d.card && d.cardModule == module)) return BL_OK;
    if (!d.card || d.cardModule != module) return BL_F_NOCARDISINSIDE;
    std::int32_t r;
    if (d.receiver != 0 && d.receiver != module) {
        const std::uint8_t to = d.receiver;
        const std::uint8_t flipper = d.passFlipper;
        d.receiver = d.passFlipper = 0;
        r = m.MoveCard(d, module, to);
        if (r == BL_OK && flipper != 0) d.card->flipped = !d.card->flipped;
    } else {
        r = HandOn(m, d, module, side);
    }
    if (!noWait) return r;
    StartRun(d, module, BusyBits(module, 1), r != BL_OK);
    return BL_OK;
}

std::int32_t CardPass(Device& d, std::uint8_t flipper, std::int32_t mode) {
    if (!d.HasModule(flipper) || !IsFlipper(flipper)) return BL_F_NOTEXISTMODULE;
    if (mode != 4 && mode != 7) return BL_F_INVALIDPARAM;
    d.passFlipper = flipper;
    return BL_OK;
}

std::int32_t CardFlipPass(Device& d, std::uint8_t flipper, std::int32_t mode) {
    if (!d.HasModule(flipper) || !IsFlipper(flipper)) return BL_F_NOTEXISTMODULE;
    if (mode < 4 || mode > 6) return BL_F_INVALIDPARAM;
    d.passFlipper = flipper;
    StartRun(d, flipper, BusyBits(flipper, 2));
    return BL_OK;
}

std::int32_t CardMoveQuick(Model& m, Device& d, std::uint8_t module, std::int32_t side) {
    if (!d.HasModule(module)) return BL_F_NOTEXISTMODULE;
    if (side != 0 && side != 1) return BL_F_INVALIDPARAM;
    if (!d.card || d.cardModule != module) return BL_F_NOCARDISINSIDE;
    if (d.jammed) return BL_F_CARDMOVE;
    if (d.passFlipper != 0) {
        // The flipper turns the card over and gives it back.
        d.passFlipper = 0;
        if (d.Fire(Fault::CardJam)) {
            d.Jam(d.card->flipped ? 13 : 12);
            return BL_F_CARDMOVE;
        }
        d.card->flipped = !d.card->flipped;
        return BL_OK;
    }
    return HandOn(m, d, module, side);
}

int TrackIndex(std::uint8_t bit) {
    switch (bit) {
        case 1: return 0;
        case 2: return 1;
        case 4: return 2;
        case 8: return 3;
        default: return -1;
    }
}

bool IsMagModule(const Device& d, std::uint8_t module) {
    if (module == 0x62) return d.HasModule(0x62);
    return d.cfg.magEncoder != 0 && d.cfg.magEncoder == module;
}

bool MagReady(const Device& d, std::uint8_t module, bool writing) {
    if (!d.card || d.cardModule != module) return false;
    if (module != 0x62) return true;
    return d.cardPosition == (writing ? 1 : 6);
}

std::string TrackText(const std::string& text, const TrackKey& stored, const TrackKey& given) {
    if (stored == given) return text;
    int shift = 0;
    for (std::size_t i = 0; i < stored.size(); ++i) shift += std::abs(stored[i] - given[i]);
    std::string out = text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int c = static_cast<unsigned char>(out[i]);
        if (c >= 0x20 && c < 0x7F) out[i] = static_cast<char>(0x20 + (c - 0x20 + 1 + (shift + static_cast<int>(i) % 7) % 94) % 95);
    }
    return out;
}

}  // namespace brelo::vprinter::service
