// Discovery of the modules on the machine's serial ports: every listed port
// is probed at the same time with an Echo to the any-module address; each
// port whose module answers gives one entry.
#pragma once
#include <cstdint>

#include "Qelm.h"

namespace pendor {

struct ModuleList {
    std::int32_t nCount = 0;
    ModuleEntry entries[64];
};

// The ports listed as "COM<n>" (n 1..255) in the order written, at most
// `capacity`; the result is 0 when the port list exists, else nonzero.
int EnumSerialPorts(std::uint8_t* ports, int capacity, int& count);

// Fills `list` (which the caller zeroed) with the modules that answered
// within the run's 2500 ms; returns 0.
int FindSerialModules(ModuleList& list);

// Waits (at most `timeoutMs` real milliseconds) until no probe of an
// earlier run is still on its port; true when none is.
bool WaitForProbes(int timeoutMs);

}  // namespace pendor
