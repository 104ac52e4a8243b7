// The DESFire plug-in on the reader's replies: card search, application
// select and authentication, file writes (with the file made when missing),
// reads and the UID.
#include "OstrelSteps.h"
#include "PluginFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brelo::fuzz::RunPlugin(brelo::fuzz::PluginOfProcess<ostrel::Ostrel>(), data, size);
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    using brelo::fuzz::PluginSeed;
    const std::string field = std::string("J\0a\0n\0e\0", 8);
    const std::string ok9000("\x00\x90\x00", 3);
    const std::string card = std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x07\x04\xA1\xB2\xC3\xD4\xE5\xF6\x90\x00", 18);
    const std::string data32 = std::string(1, '\0') + field + std::string(24, '\0') + std::string("\x90\x00", 2);
    bool ok = brelo::fuzz::WriteSeed(folder, "write-read-uid",
                                     PluginSeed(true, field, {card, ok9000, ok9000, ok9000, data32, card, ok9000, ok9000,
                                                              data32, card}));
    ok &= brelo::fuzz::WriteSeed(folder, "file-missing",
                                 PluginSeed(true, field, {card, ok9000, ok9000, std::string("\x00\xF0", 2), ok9000, ok9000, data32}));
    return ok ? 0 : 1;
}
