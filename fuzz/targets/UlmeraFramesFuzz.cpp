// The UHF reader's frames as the plug-in's receive thread takes them: bytes
// arrive in pieces into the ring (from any start position), the frame
// search hands each sound frame to the reader, which decodes the reply.
#include "FuzzSupport.h"
#include "UlmeraCore.h"
#include "platform/Crc.h"

using namespace ulmera;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brelo::fuzz::Cursor in(data, size);
    static UhfRing ring;  // 5000 bytes: one for the process
    std::size_t start = in.Byte();
    start = (start << 8 | in.Byte()) % UhfRing::kSize;
    ring.Reset(start);
    UhfReader reader;
    reader.BeginRun();
    const std::string_view bytes = in.Rest();
    std::size_t at = 0, piece = 1;
    while (at < bytes.size()) {
        // Pieces of growing sizes, as a serial line delivers them.
        const std::size_t n = std::min(bytes.size() - at, piece);
        ring.Append(reinterpret_cast<const std::uint8_t*>(bytes.data() + at), n);
        ring.Extract([&](const Bytes& frame) { reader.HandleReply(frame); });
        at += n;
        piece = piece * 2 + 1;
    }
    reader.EpcSet();
    return 0;
}

namespace {
std::string Frame(std::uint8_t type, std::uint8_t code, const Bytes& payload) {
    Bytes f{0xBB, type, code, std::uint8_t(payload.size() >> 8), std::uint8_t(payload.size())};
    f.insert(f.end(), payload.begin(), payload.end());
    f.push_back(0x7E);
    const std::uint32_t crc = brelo::Crc(brelo::kCrc16CcittFalse, f.data() + 1, f.size() - 1);
    f.push_back(std::uint8_t(crc >> 8));
    f.push_back(std::uint8_t(crc));
    return std::string(f.begin(), f.end());
}
}  // namespace

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    const std::string tag = Frame(0x02, 34, {0x30, 0x00, 0xE2, 0x00, 0x34, 0x12, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF});
    const std::string memory = Frame(0x01, 41, {'B', 'R', 'E', 'L', 'O', '0'});
    const std::string write = Frame(0x01, 70, {0x00});
    const std::string failure = Frame(0x01, 255, {0x09});
    bool ok = brelo::fuzz::WriteSeed(folder, "tag", std::string("\0\0", 2) + tag);
    ok &= brelo::fuzz::WriteSeed(folder, "replies-at-ring-end", std::string("\x13\x80", 2) + "\x01\x02" + tag + memory + write + failure);
    return ok ? 0 : 1;
}
