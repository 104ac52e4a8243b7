// The MIFARE 1K plug-in on the reader's replies (both reader families):
// authentication, block reads and writes, the read-back check and the UID.
#include "PluginFrames.h"
#include "QuorraSteps.h"

namespace {
const std::string k9000("\x90\x00", 2);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brelo::fuzz::RunPlugin(brelo::fuzz::PluginOfProcess<quorra::Quorra>(), data, size);
    return 0;
}

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    using brelo::fuzz::PluginSeed;
    const std::string field = std::string("J\0a\0n\0e\0", 8);
    const std::string block16 = std::string(16, '\0');
    std::vector<std::string> pcsc = {k9000, k9000};                  // load key, authenticate (block 4)
    for (int b = 0; b < 2; ++b) pcsc.insert(pcsc.end(), {k9000, block16 + k9000});  // write, read back
    pcsc.insert(pcsc.end(), {k9000, k9000, std::string(field + std::string(8, '\0')) + k9000});  // read section
    pcsc.push_back(std::string("\x04\xA1\xB2\xC3", 4) + k9000);        // UID
    std::vector<std::string> duali = {std::string(1, '\0')};          // key loaded
    for (int b = 0; b < 2; ++b) duali.insert(duali.end(), {std::string(1, '\0'), std::string(1, '\0') + block16});
    duali.push_back(std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x04\xA1\xB2\xC3\xD4\xE5\xF6", 17));
    bool ok = brelo::fuzz::WriteSeed(folder, "pcsc-run", PluginSeed(false, field, pcsc));
    ok &= brelo::fuzz::WriteSeed(folder, "duali-run", PluginSeed(true, field, duali));
    return ok ? 0 : 1;
}
