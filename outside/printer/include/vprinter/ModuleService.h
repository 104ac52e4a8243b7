// The module services of a virtual BreloCommP device: per-module state
// bytes and status bits, the printer's monitoring buffer, preemption and
// raw module commands with their effects.
//
// printers.ini, in a [Printer<k>] section:
//   ModuleStatus=0x20:0x3F0,0x60:0x200000   status bits a module always reports
//   ModuleState=0x60:0x04                    state bits a module always reports
//   ActionMs=<n>      how long a module reports "running" after a command (default 300)
//   ToggleMs=<n>      how long a printer toggle takes to show in monitoring word 1 (default 100)
//   Monitoring=<w0>,<w1>,<w2>...             monitoring words at start (word 2 holds "B" and "G")
//
// Timing is in real milliseconds of the tick count, so tests choose short
// action times instead of scaling sleeps.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "printlib/BreloTypes.h"

namespace brelo::vprinter {

struct ModuleActivity {
    std::uint64_t busyUntil = 0;        // tick of the end of the last command's action
    std::set<std::uint8_t> running;     // motors started by a sub-command and not stopped yet
    bool failed = false;                // the last command to the module was refused
};

struct ModuleService {
    std::map<std::uint8_t, std::uint64_t> status;  // configured or set by tests
    std::map<std::uint8_t, std::uint8_t> state;
    std::map<std::uint8_t, ModuleActivity> activity;
    std::uint32_t actionMs = 300;
    std::uint32_t toggleMs = 100;
    bool testMode = false;
    bool keyLocked = false;  // [60 16 m id 01] locks, [.. 02] unlocks (not on flippers and laminators)
    std::optional<std::uint16_t> preemption;
    BHANDLE preemptionHolder = 0;
    std::uint16_t nextPreemptionId = 0x0101;
    std::array<std::uint32_t, 32> monitoring{};  // 128 bytes
    struct PendingToggle {
        int bit;
        std::uint64_t at;
    };
    std::vector<PendingToggle> toggles;

    // Reads the service keys of a printer section; unusable values are
    // named in `problems` and skipped.
    void Configure(const std::string& statusText, const std::string& stateText, const std::string& monitoringText,
                   long actionMs, long toggleMs, std::vector<std::string>& problems);
    // Status bits of `module` beyond the card and fault bits of the model.
    std::uint64_t StatusBits(std::uint8_t module, std::uint64_t now) const;
    std::uint8_t StateByte(std::uint8_t module, std::uint64_t now) const;
    // Applies the toggles that are due.
    void Advance(std::uint64_t now);
    // Runs one raw command; the library result.
    std::int32_t Send(const std::vector<std::uint8_t>& modules, const std::uint8_t* bytes, std::int32_t length,
                      std::uint64_t now);
    std::int32_t Request(BHANDLE h, std::uint16_t* id);
    std::int32_t Release(BHANDLE h, std::uint16_t id);
    // A closing handle gives up the preemption it holds.
    void Closed(BHANDLE h);
};

// The command bytes as text for the call log ("60 12 60 01 01 28").
std::string HexBytes(const std::uint8_t* bytes, std::int32_t length);

}  // namespace brelo::vprinter
