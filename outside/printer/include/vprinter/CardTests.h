// What the test program sees of a printer's modules: the state byte of
// no-wait runs, the per-kind status bits, card moves through the module
// chain, the flipper's pass orders and the encrypted magnetic tracks.
// Preemption and raw module commands are ModuleService's. All of it runs
// under the virtual printer's lock.
#pragma once
#include <cstdint>
#include <string>

#include "vprinter/VirtualPrinter.h"

namespace brelo::vprinter::service {

// Starts a no-wait command on a module: it shows `busy` for the device's
// runPolls state reads, then the failed bit when `failed`.
void StartRun(Device& d, std::uint8_t module, std::uint64_t busy, bool failed = false);
// The module state byte; each read counts down a running command.
std::uint8_t ModuleState(Device& d, std::uint8_t module);
// Status bits of the module kinds' tables: sensors that follow the card,
// busy bits of a running command, manual mode.
std::uint64_t ServiceStatusBits(const Device& d, std::uint8_t module);
// Busy bits of a kind for an operation (0 card in, 1 card out, 2 flip).
std::uint64_t BusyBits(std::uint8_t module, int operation);

// The module next to `module` in the chain on `side` (1 right, 0 left);
// 0xFF past either end or when it is not in the chain.
std::uint8_t Neighbour(const Device& d, std::uint8_t module, std::int32_t side);

// Card moves of the service programs. CardMove2 takes 0xFF as the source
// (a card put in at the left end) and as the destination (out at the right
// end); a multi-input hopper feeds from line 0x10-0x60 of its fixed status
// bits, 0 taking the first connected one.
std::int32_t CardMove2(Model& m, Device& d, std::uint8_t from, std::uint8_t line, std::uint8_t to);
std::int32_t CardEject2(Model& m, Device& d, std::uint8_t module, std::uint8_t dest, std::int32_t param);
std::int32_t CardIn(Model& m, Device& d, std::uint8_t module, std::int32_t side, bool noWait);
std::int32_t CardOut(Model& m, Device& d, std::uint8_t module, std::int32_t side, bool noWait);
std::int32_t CardPass(Device& d, std::uint8_t flipper, std::int32_t mode);
std::int32_t CardFlipPass(Device& d, std::uint8_t flipper, std::int32_t mode);
std::int32_t CardMoveQuick(Model& m, Device& d, std::uint8_t module, std::int32_t side);

// Track bits 0x01, 0x02, 0x04, 0x08 as indexes 0-3; -1 for anything else.
int TrackIndex(std::uint8_t bit);

// Magnetic encoding: the printer's built-in encoder, or the laser unit with
// the card at position 1 (writing) or 6 (reading).
bool IsMagModule(const Device& d, std::uint8_t module);
bool MagReady(const Device& d, std::uint8_t module, bool writing);
// The text a track reads back with `key`: the text itself with the key it
// was loaded with, a scrambled text with any other.
std::string TrackText(const std::string& text, const TrackKey& stored, const TrackKey& given);

}  // namespace brelo::vprinter::service
