// The module protocol's frames: the header with its CRC-16 put and checked,
// the request and reply packet classes, and the send and receive of one
// frame on a link.
#include "QlmPacket.h"

#include <algorithm>
#include <cstring>

#include "QlmComm.h"
#include "platform/Clock.h"
#include "platform/Crc.h"

namespace pendor {

namespace {

// Builds, checks and exchanges the protocol's frames. The packet constructors pass their fields to
// Build, which lays out header, payload and CRC; the setters go through Rebuild, so a changed
// frame gets a fresh CRC. SendFrame writes a finished frame to the link. ReceiveFrame polls the
// link's queue, which the reader thread fills, and lets Parse decide whether the bytes form a
// frame; the static GetText and GetWords then decode a reply's payload. Looking at the queue and
// removing from it are separate steps, so one link needs a single receiver at a time.
constexpr std::uint8_t kStart = 0x53;
constexpr std::uint8_t kVersion = 0x01;
constexpr int kPollMs = 10;
constexpr std::uint64_t kReceiveMs = 1250;

void PutBE32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

void PutBE16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

// Reads the big-endian length field, so `frame` must hold at least a whole header; the result is 0
// to 65535.
int PayloadLengthOf(const std::uint8_t* frame) { return (frame[QLM_H_LENGTH] << 8) | frame[QLM_H_LENGTH + 1]; }

// Payload byte i, or 0 past the payload's end.
std::uint8_t PayloadByte(const CPacket& p, int i) {
    // Lets a reply shorter than expected be decoded without reading past its end.
    return i < p.PayloadLength() ? p.Payload()[i] : 0;
}

}  // namespace

CPacket::~CPacket() = default;

// Type and flagsHigh count by their high four bits, index and flagsLow by their low four, so a
// type is passed already shifted: type 0x50 with index 0x02 gives address 0x52.
void CPacket::Build(int payloadLength, std::uint8_t typePart, std::uint8_t indexPart, std::uint8_t flagsHigh,
                    std::uint8_t flagsLow, std::uint8_t mode, std::uint8_t command, std::uint8_t parameter,
                    const std::uint8_t* payload) {
    payloadLength = std::clamp(payloadLength, 0, 0xFFFF);
    // This overwrites the old frame, so `payload` must not point into this packet. With a null
    // payload the zeros set here are what is sent.
    m_Frame.assign(static_cast<std::size_t>(QLM_HEADER_SIZE + payloadLength), 0);
    std::uint8_t* f = m_Frame.data();
    f[QLM_H_START] = kStart;
    f[QLM_H_VERSION] = kVersion;
    f[QLM_H_ADDRESS] = static_cast<std::uint8_t>((typePart & 0xF0) | (indexPart & 0x0F));
    f[QLM_H_FLAGS] = static_cast<std::uint8_t>((flagsHigh & 0xF0) | (flagsLow & 0x0F));
    f[QLM_H_RESERVED] = 0;
    f[QLM_H_MODE] = mode;
    f[QLM_H_COMMAND] = command;
    f[QLM_H_PARAM] = parameter;
    PutBE16(f + QLM_H_LENGTH, static_cast<std::uint16_t>(payloadLength));
    if (payloadLength > 0 && payload) std::memcpy(f + QLM_HEADER_SIZE, payload, static_cast<std::size_t>(payloadLength));
    // Comes last because the CRC covers the fields above, and CalcCRC takes the payload length
    // from the frame itself.
    PutBE16(f + QLM_H_CRC, CalcCRC(f));
}

// Replaces parameter and payload and keeps the other fields. Address and flags are passed twice
// because Build takes one half from each argument: 0x52 gives 0x50 and 0x02, joined again to 0x52.
// Without a frame it does nothing.
void CPacket::Rebuild(std::uint8_t parameter, const std::uint8_t* payload, int payloadLength) {
    const std::uint8_t* f = Frame();
    if (!f) return;
    Build(payloadLength, f[QLM_H_ADDRESS], f[QLM_H_ADDRESS], f[QLM_H_FLAGS], f[QLM_H_FLAGS], f[QLM_H_MODE],
          f[QLM_H_COMMAND], parameter, payload);
}

// Covers the first 10 header bytes and then the payload, stepping over the CRC field. The whole
// payload must be present, as its length comes from the frame.
std::uint16_t CPacket::CalcCRC(const std::uint8_t* frame) {
    // Built once, on the first call; C++ makes this initialisation thread-safe, which matters
    // because discovery probes several ports at once.
    static const brelo::CrcTable table(brelo::kCrc16Umts);
    std::uint32_t crc = table.Update(brelo::kCrc16Umts.init, frame, 10);
    crc = table.Update(crc, frame + QLM_HEADER_SIZE, static_cast<std::size_t>(PayloadLengthOf(frame)));
    return static_cast<std::uint16_t>(crc ^ brelo::kCrc16Umts.xorOut);
}

int CPacket::FrameLength(const std::uint8_t* frame) { return frame ? PayloadLengthOf(frame) + QLM_HEADER_SIZE : 0; }

int CPacket::PayloadLength() const { return HasFrame() ? PayloadLengthOf(m_Frame.data()) : 0; }

// Points into the packet's own buffer, so the next Build or Free makes it invalid.
const std::uint8_t* CPacket::Payload() const {
    return HasFrame() ? m_Frame.data() + QLM_HEADER_SIZE : nullptr;
}

// QLM_E_INCOMPLETE means that more bytes may still complete the frame; the other errors mean that
// no frame starts at the first byte. The checks run as early as the bytes allow, so a wrong start
// is refused without waiting for the rest. `packet` changes only on QLM_OK.
std::int32_t CPacket::Parse(const std::uint8_t* bytes, int length, CPacket& packet) {
    if (!bytes || length <= 0) return QLM_E_INCOMPLETE;
    if (bytes[QLM_H_START] != kStart) return QLM_E_HEADER;
    if (length >= 2 && bytes[QLM_H_VERSION] != kVersion) return QLM_E_HEADER;
    // The checks below read fields up to the end of the header.
    if (length < QLM_HEADER_SIZE) return QLM_E_INCOMPLETE;
    if (bytes[QLM_H_RESERVED] != 0) return QLM_E_HEADER;
    // A mode above 1 (boot loader) only comes from a laminator.
    if (bytes[QLM_H_MODE] > 1 && (bytes[QLM_H_ADDRESS] >> 4) != 5) return QLM_E_HEADER;
    // Must precede the CRC check, which reads the whole payload.
    if (length < FrameLength(bytes)) return QLM_E_INCOMPLETE;
    const std::uint16_t crc = static_cast<std::uint16_t>((bytes[QLM_H_CRC] << 8) | bytes[QLM_H_CRC + 1]);
    if (CalcCRC(bytes) != crc) return QLM_E_CRC;
    Assign(bytes, packet);
    return QLM_OK;
}

// Builds the frame anew from its fields, which also computes the CRC again; a null frame empties
// the packet.
void CPacket::Assign(const std::uint8_t* frame, CPacket& packet) {
    if (!frame) {
        packet.Free();
        return;
    }
    packet.Build(PayloadLengthOf(frame), frame[QLM_H_ADDRESS], frame[QLM_H_ADDRESS], frame[QLM_H_FLAGS],
                 frame[QLM_H_FLAGS], frame[QLM_H_MODE], frame[QLM_H_COMMAND], frame[QLM_H_PARAM],
                 frame + QLM_HEADER_SIZE);
}

// Discovery passes 0xF0 and 0x0F, which gives address 0xFF; the module that answers is known by
// the address in its reply.
CEchoPacket::CEchoPacket(std::uint8_t type, std::uint8_t index) {
    Build(0, type, index, QLM_F_REQUEST, 0, 0, QLM_CMD_ECHO, 0, nullptr);
}

CStatusPacket::CStatusPacket(std::uint8_t type, std::uint8_t index) {
    Build(0, type, index, QLM_F_REQUEST, 0, 0, QLM_CMD_STATUS, 0, nullptr);
}

// Reads two big-endian words and two single bytes. Bytes missing from a short reply count as 0: a
// payload of 00 00 01 02 gives first = 0x102 and the rest 0. Without a payload the outputs keep
// their values.
std::int32_t CStatusPacket::GetWords(const CPacket& packet, std::uint32_t& first, std::uint32_t& second,
                                     std::uint8_t& byte8, std::uint8_t& byte9) {
    if (packet.PayloadLength() <= 0) return QLM_E_NOPAYLOAD;
    auto word = [&](int at) {
        return (static_cast<std::uint32_t>(PayloadByte(packet, at)) << 24) |
               (static_cast<std::uint32_t>(PayloadByte(packet, at + 1)) << 16) |
               (static_cast<std::uint32_t>(PayloadByte(packet, at + 2)) << 8) | PayloadByte(packet, at + 3);
    };
    first = word(0);
    second = word(4);
    byte8 = PayloadByte(packet, 8);
    byte9 = PayloadByte(packet, 9);
    return QLM_OK;
}

// The hopper number travels in the parameter byte, while the address index stays 0.
CHopperStatusPacket::CHopperStatusPacket(std::uint8_t type, std::uint8_t hopper) {
    Build(0, type, 0, QLM_F_REQUEST, 0, 0, QLM_CMD_STATUS, hopper, nullptr);
}

CVersionPacket::CVersionPacket(std::uint8_t type, std::uint8_t index) {
    Build(0, type, index, QLM_F_REQUEST, 0, 0, QLM_CMD_VERSION, 0, nullptr);
}

// `text` needs room for 12 bytes, 11 characters and the zero. A payload of 12 bytes or more leaves
// it untouched though the result is QLM_OK, so the caller sets it beforehand.
std::int32_t CVersionPacket::GetText(const CPacket& packet, char* text) {
    const int n = packet.PayloadLength();
    if (n <= 0) return QLM_E_NOPAYLOAD;
    if (n < 12 && text) {
        std::memcpy(text, packet.Payload(), static_cast<std::size_t>(n));
        text[n] = 0;
    }
    return QLM_OK;
}

CLaminInfoPacket::CLaminInfoPacket(std::uint8_t type, std::uint8_t index) {
    Build(0, type, index, QLM_F_REQUEST, 0, 0, QLM_CMD_LAMININFO, 0, nullptr);
}

std::int32_t CLaminInfoPacket::GetText(const CPacket& packet, char* text, int capacity) {
    const int n = packet.PayloadLength();
    if (n <= 0) return QLM_E_NOPAYLOAD;
    if (!text || capacity <= 0) return QLM_OK;
    // One byte is kept for the zero: 20 payload bytes with a capacity of 16 give 15 characters.
    const int take = std::min(n, capacity - 1);
    std::memcpy(text, packet.Payload(), static_cast<std::size_t>(take));
    text[take] = 0;
    return QLM_OK;
}

CEjectPacket::CEjectPacket(std::uint8_t type, std::uint8_t index, std::uint8_t parameter) {
    Build(0, type, index, QLM_F_REQUEST, 0, 0, QLM_CMD_EJECT, parameter, nullptr);
}

// Uses the same command as CEjectPacket; the payload with the big-endian value sets the two apart.
CMultiEjectPacket::CMultiEjectPacket(std::uint8_t type, std::uint8_t index, std::uint8_t parameter,
                                     std::uint32_t value) {
    std::uint8_t p[4];
    PutBE32(p, value);
    Build(4, type, index, QLM_F_REQUEST, 0, 0, QLM_CMD_EJECT, parameter, p);
}

CInsertPacket::CInsertPacket(std::uint8_t type, std::uint8_t index, std::uint8_t parameter) {
    Build(0, type, index, QLM_F_REQUEST, 0, 0, QLM_CMD_INSERT, parameter, nullptr);
}

CCardPassPacket::CCardPassPacket(std::uint8_t type, std::uint8_t index, std::uint8_t parameter) {
    Build(0, type, index, QLM_F_REQUEST, 0, 0, QLM_CMD_CARDPASS, parameter, nullptr);
}

CCardPositionPacket::CCardPositionPacket(std::uint8_t type, std::uint8_t index) {
    Build(0, type, index, QLM_F_REQUEST, 0, 0, QLM_CMD_CARDPOSITION, 0, nullptr);
}

// The constructor's frame carries no payload, so this is called before sending a position. A
// negative position goes out in two's complement: -1 becomes FF FF FF FF.
void CCardPositionPacket::SetPosition(std::uint8_t parameter, std::int32_t position) {
    std::uint8_t p[8];
    PutBE32(p, static_cast<std::uint32_t>(position));
    PutBE32(p + 4, 200);
    Rebuild(parameter, p, 8);
}

// Shares its command with CCardPositionPacket, but has a fixed parameter and a payload of one word
// instead of two.
CCardRequest::CCardRequest(std::uint8_t type, std::uint8_t index) {
    std::uint8_t p[4];
    PutBE32(p, 180);
    Build(4, type, index, QLM_F_REQUEST, 0, 0, QLM_CMD_CARDPOSITION, 0x80, p);
}

CCardLaminatePacket::CCardLaminatePacket(std::uint8_t type, std::uint8_t index, std::uint8_t parameter) {
    Build(0, type, index, QLM_F_REQUEST, 0, 0, QLM_CMD_LAMINATE, parameter, nullptr);
}

CCardFlip::CCardFlip(std::uint8_t type, std::uint8_t index, std::uint8_t parameter) {
    Build(0, type, index, QLM_F_REQUEST, 0, 0, QLM_CMD_FLIP, parameter, nullptr);
}

// Shares the flip command with CCardFlip; only the parameter tells them apart.
CICContact::CICContact(std::uint8_t type, std::uint8_t index, bool contact) {
    Build(0, type, index, QLM_F_REQUEST, 0, 0, QLM_CMD_FLIP, contact ? 8 : 16, nullptr);
}

CBackupMemoryWritePacket::CBackupMemoryWritePacket(std::uint8_t type, std::uint8_t index) {
    Build(0, type, index, QLM_F_REQUEST, 0, 0, QLM_CMD_BACKUPWRITE, 0, nullptr);
}

void CBackupMemoryWritePacket::SetWords(std::uint16_t wordAddress, const std::uint32_t* words, int count) {
    // Keeps the payload within the 16-bit length field: 16383 words make 2 + 65532 = 65534 bytes.
    count = std::clamp(count, 0, (0xFFFF - 2) / 4);
    std::vector<std::uint8_t> p(static_cast<std::size_t>(2 + 4 * count));
    PutBE16(p.data(), wordAddress);
    // The words keep the machine's byte order, unlike the big-endian address before them; GetWords
    // of the read packet copies them back the same way.
    if (count > 0 && words) std::memcpy(p.data() + 2, words, static_cast<std::size_t>(4 * count));
    Rebuild(0, p.data(), static_cast<int>(p.size()));
}

CBackupMemoryReadPacket::CBackupMemoryReadPacket(std::uint8_t type, std::uint8_t index) {
    Build(0, type, index, QLM_F_REQUEST, 0, 0, QLM_CMD_BACKUPREAD, 0, nullptr);
}

void CBackupMemoryReadPacket::SetRange(std::uint16_t wordAddress, int wordCount) {
    std::uint8_t p[4];
    PutBE16(p, wordAddress);
    // The count is sent in bytes, so 16 words go out as 00 40; 16383 words is the most that fits
    // 16 bits.
    PutBE16(p + 2, static_cast<std::uint16_t>(wordCount * 4));
    Rebuild(0, p, 4);
}

// Only whole words are taken: a payload of 10 bytes gives 2 words and its last 2 bytes are left
// out. Without a payload `count` and `words` keep their values.
std::int32_t CBackupMemoryReadPacket::GetWords(const CPacket& packet, int& count, std::vector<std::uint32_t>& words) {
    const int n = packet.PayloadLength();
    if (n <= 0) return QLM_E_NOPAYLOAD;
    count = n / 4;
    words.assign(static_cast<std::size_t>(count), 0);
    if (count > 0) std::memcpy(words.data(), packet.Payload(), static_cast<std::size_t>(count * 4));
    return QLM_OK;
}

// Carries the broadcast flag where the other packets here carry the request flag.
CDCMortorPacket::CDCMortorPacket(std::uint8_t type, std::uint8_t index, std::uint8_t parameter) {
    Build(0, type, index, QLM_F_BROADCAST, 0, 0, QLM_CMD_DCMOTOR, parameter, nullptr);
}

CResetPacket::CResetPacket(std::uint8_t type, std::uint8_t index, std::uint8_t flags) {
    Build(0, type, index, QLM_F_REQUEST, 0, 0, QLM_CMD_RESET, flags, nullptr);
}

CMemoryWritePacket::CMemoryWritePacket(std::uint8_t type, std::uint8_t index, std::uint32_t offset,
                                       const std::uint8_t* data, int length) {
    // Data beyond kMaxBlock is dropped, so a caller with more splits it and moves `offset` on for
    // each block.
    length = std::clamp(length, 0, kMaxBlock);
    std::vector<std::uint8_t> p(static_cast<std::size_t>(4 + length));
    PutBE32(p.data(), offset);
    if (length > 0 && data) std::memcpy(p.data() + 4, data, static_cast<std::size_t>(length));
    Build(static_cast<int>(p.size()), type, index, QLM_F_REQUEST, 0, 0, QLM_CMD_MEMORYWRITE, 0, p.data());
}

// The length comes from the frame's own header, so the frame must be complete. A closed link gives
// QLM_E_WRITE.
std::int32_t SendFrame(const std::uint8_t* frame, CComm& link) {
    if (!frame) return QLM_E_WRITE;
    return link.Write(frame, CPacket::FrameLength(frame)) ? QLM_OK : QLM_E_WRITE;
}

std::int32_t ReceiveFrame(CComm& link, std::vector<std::uint8_t>& frame) {
    frame.clear();
    const std::uint64_t start = brelo::ScaledTickCount();
    std::int32_t result = QLM_E_INCOMPLETE;
    std::vector<std::uint8_t> bytes;
    bool partial = false;  // the last poll saw the start of a frame
    for (;;) {
        const int count = link.m_Queue.Count();
        // Cleared on each poll, so that the step after the loop takes a byte only if the last poll
        // saw an unfinished frame.
        partial = false;
        if (count > 0) {
            bytes.resize(static_cast<std::size_t>(count));
            // Peek leaves the bytes in the queue, so an unfinished frame is looked at again, with
            // more of it, on the next poll.
            const int n = link.m_Queue.Peek(bytes.data(), count);
            CPacket packet;
            result = CPacket::Parse(bytes.data(), n, packet);
            if (result == QLM_OK) {
                std::vector<std::uint8_t> drop(static_cast<std::size_t>(packet.Length()));
                // Takes out exactly this frame; bytes behind it stay for the next call.
                link.m_Queue.Get(packet.Length(), drop.data());
                frame.assign(packet.Frame(), packet.Frame() + packet.Length());
                return QLM_OK;
            }
            if (result != QLM_E_INCOMPLETE) {
                // Resynchronise on the next start byte.
                std::uint8_t one;
                // One byte goes per poll: with 00 53 ... queued, this poll drops the 00 and the
                // next one parses from the 53.
                link.m_Queue.Get(1, &one);
            } else {
                partial = true;
            }
        }
        // Checked after the parse, so the queue is looked at once even if the time is already up.
        if (brelo::ScaledTickCount() - start >= kReceiveMs) break;
        brelo::Sleep(kPollMs);
    }
    // A frame that never completed gives up its first byte so the next
    // receive does not wait on it again. (A bad header or CRC has already
    // given up its byte; a whole frame behind it stays for the next call.)
    if (partial) {
        std::uint8_t one;
        link.m_Queue.Get(1, &one);
    }
    // The outcome of the last parse: QLM_E_INCOMPLETE if nothing came, but still QLM_E_HEADER if a
    // single stray byte came and was dropped.
    return result;
}

}  // namespace pendor
