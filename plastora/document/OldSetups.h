// Printer setups of older design files: the stored payload of the printer
// frame (the DEVMODE public part, then an older settings record or, before
// build 15, the driver's whole DEVMODE) converted into the current block.
#pragma once
#include <cstddef>
#include <cstdint>

#include "document/DocDevBlock.h"

// Which converter a file build and payload size select.
enum class SetupConverter {
    Current,       // build 30 and later: the payload is the block itself
    Build29, Build28, Build27, Build26, Build24,
    Build20Short, Build20Long, Build19, Build18, Build17, Build16, Build15,
    WholeDevMode,  // before build 15: the driver's DEVMODE, oemdevM area at 784
};
SetupConverter ConverterFor(int build, std::size_t payloadSize);

// Bytes of the old settings record (payload from byte 220 on) that a
// converter reads; 0 for Current.
std::size_t OldRecordBytesNeeded(SetupConverter converter);

// Builds the block from a stored payload: the block starts zeroed (so one
// file always reads to one setup), takes the payload's public part, then
// the converter's fields. False, with the block zeroed, when the payload is
// shorter than what the converter reads or longer than the block.
bool UpgradePrinterSetup(SetupConverter converter, const uint8_t* payload, std::size_t payloadSize,
                         DocDevBlock& block);
