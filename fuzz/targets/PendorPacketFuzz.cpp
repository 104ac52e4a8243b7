// The module protocol's frame check and the reply readers of the packets.
#include <cstring>

#include "FuzzSupport.h"
#include "QlmPacket.h"

using namespace pendor;

// Parses the input as one frame and hands the same packet to each reply reader, whatever command
// the frame carries. The readers therefore also meet frames meant for another reader.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CPacket packet;
    // The limit of 131072 bytes also keeps the cast of the size to int exact.
    if (size > 0x20000) return 0;
    // The calls below use the frame pointer directly, so they need both a good parse and a packet
    // that holds a frame.
    if (CPacket::Parse(data, static_cast<int>(size), packet) != QLM_OK || !packet.HasFrame()) return 0;
    CPacket::FrameLength(packet.Frame());
    CPacket::CalcCRC(packet.Frame());
    std::uint32_t first = 0, second = 0;
    std::uint8_t b8 = 0, b9 = 0;
    CStatusPacket::GetWords(packet, first, second, b8, b9);
    // GetText is not told the size of this buffer, unlike the lamination reader below, so whatever
    // it writes has to fit in 13 bytes.
    char text[13] = {};
    CVersionPacket::GetText(packet, text);
    char lamin[64] = {};
    CLaminInfoPacket::GetText(packet, lamin, sizeof lamin);
    int count = 0;
    std::vector<std::uint32_t> words;
    CBackupMemoryReadPacket::GetWords(packet, count, words);
    CPacket copy;
    CPacket::Assign(packet.Frame(), copy);
    return 0;
}

namespace {
// Copies the frame out, so the result stays valid after a temporary packet is gone.
std::string Bytes(const CPacket& p) { return std::string(reinterpret_cast<const char*>(p.Frame()), size_t(p.Length())); }

std::string Reply(std::uint8_t command, const std::string& payload) {
    CPacket p;
    p.Build(int(payload.size()), 0x50, 0x01, QLM_F_REPLY, QLM_F_RUNNING, 0, command, 0,
            reinterpret_cast<const std::uint8_t*>(payload.data()));
    return Bytes(p);
}
}  // namespace

extern "C" int BreloFuzzWriteSeeds(const char* folder) {
    using brelo::fuzz::WriteSeed;
    bool ok = WriteSeed(folder, "echo-request", Bytes(CEchoPacket()));
    CCardPositionPacket pos(0x10, 0);
    pos.SetPosition(1, 1200);
    ok &= WriteSeed(folder, "position-request", Bytes(pos));
    // The length of 10 is needed because the payload starts with a zero byte; without it the
    // string would be empty.
    ok &= WriteSeed(folder, "status-reply", Reply(QLM_CMD_STATUS, std::string("\x00\x01\x02\x03\x80\x00\x00\x10\x05\x06", 10)));
    ok &= WriteSeed(folder, "version-reply", Reply(QLM_CMD_VERSION, "V1.02.03"));
    ok &= WriteSeed(folder, "lamin-reply", Reply(QLM_CMD_LAMININFO, "LAMINATOR 300 DPI"));
    ok &= WriteSeed(folder, "backup-reply", Reply(QLM_CMD_BACKUPREAD, std::string(24, '\x11')));
    return ok ? 0 : 1;
}
