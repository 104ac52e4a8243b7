// Frames of the module protocol: a 12-byte header (start 0x53, version 1,
// address, flags, reserved 0, mode, command, parameter, payload length and
// CRC-16 big-endian) followed by the payload; the packet classes that build
// each request and read each reply; and the two calls that put a frame on a
// link and take one off its receive queue.
#pragma once
#include <cstdint>
#include <vector>

namespace pendor {

class CComm;

// Result codes of the module operations.
inline constexpr std::int32_t QLM_OK = 0;
inline constexpr std::int32_t QLM_E_NOLINK = -1;
inline constexpr std::int32_t QLM_E_OPEN = -2;
inline constexpr std::int32_t QLM_E_WRITE = -6;
inline constexpr std::int32_t QLM_E_NOPAYLOAD = -8;
inline constexpr std::int32_t QLM_E_HEADER = static_cast<std::int32_t>(0x80000400u);
inline constexpr std::int32_t QLM_E_INCOMPLETE = static_cast<std::int32_t>(0x80000401u);
inline constexpr std::int32_t QLM_E_CRC = static_cast<std::int32_t>(0x80000402u);
inline constexpr std::int32_t QLM_E_NOCARD = static_cast<std::int32_t>(0x80000403u);
inline constexpr std::int32_t QLM_E_MODULE = static_cast<std::int32_t>(0x80000404u);
// The module answered a command with "Rejected" (flag bit 4): it did not run it.
inline constexpr std::int32_t QLM_E_REJECTED = static_cast<std::int32_t>(0x80000405u);
inline constexpr std::int32_t QLM_E_NOTREADY = static_cast<std::int32_t>(0x8000000Du);

inline constexpr int QLM_HEADER_SIZE = 12;

// Flag bits (header byte 3).
enum : std::uint8_t {
    QLM_F_REQUEST = 0x80,
    QLM_F_BROADCAST = 0x40,
    QLM_F_REPLY = 0x20,
    QLM_F_REJECTED = 0x10,
    QLM_F_INITIALIZING = 0x08,
    QLM_F_CARDIN = 0x04,
    QLM_F_RUNNING = 0x02,
    QLM_F_ERROR = 0x01,
};

// Command codes (header byte 6).
enum : std::uint8_t {
    QLM_CMD_ECHO = 0x01,
    QLM_CMD_STATUS = 0x02,
    QLM_CMD_VERSION = 0x03,
    QLM_CMD_LAMININFO = 0x05,
    QLM_CMD_EJECT = 0x31,
    QLM_CMD_INSERT = 0x32,
    QLM_CMD_CARDPASS = 0x34,
    QLM_CMD_CARDPOSITION = 0x35,
    QLM_CMD_LAMINATE = 0x38,
    QLM_CMD_FLIP = 0x39,
    QLM_CMD_BACKUPWRITE = 0x40,
    QLM_CMD_BACKUPREAD = 0x41,
    QLM_CMD_DCMOTOR = 0x60,
    QLM_CMD_RESET = 0x70,
    QLM_CMD_MEMORYWRITE = 0x90,
};

// Header byte offsets.
enum : int {
    QLM_H_START = 0, QLM_H_VERSION = 1, QLM_H_ADDRESS = 2, QLM_H_FLAGS = 3, QLM_H_RESERVED = 4,
    QLM_H_MODE = 5, QLM_H_COMMAND = 6, QLM_H_PARAM = 7, QLM_H_LENGTH = 8, QLM_H_CRC = 10,
};

class CPacket {
public:
    CPacket() = default;
    virtual ~CPacket();
    CPacket(const CPacket&) = delete;
    CPacket& operator=(const CPacket&) = delete;

    // Replaces the frame: `typePart` is the module type already shifted
    // (type << 4), `indexPart` the index; only the high nibble of
    // `flagsHigh` and the low nibble of `flagsLow` are used.
    void Build(int payloadLength, std::uint8_t typePart, std::uint8_t indexPart, std::uint8_t flagsHigh,
               std::uint8_t flagsLow, std::uint8_t mode, std::uint8_t command, std::uint8_t parameter,
               const std::uint8_t* payload);

    // CRC-16/UMTS of header bytes 0-9 and the payload.
    static std::uint16_t CalcCRC(const std::uint8_t* frame);
    // Payload length + 12; 0 for no frame.
    static int FrameLength(const std::uint8_t* frame);
    // Checks `length` received bytes; on 0 the packet holds a copy of the
    // frame at their start (bytes behind it are not looked at).
    static std::int32_t Parse(const std::uint8_t* bytes, int length, CPacket& packet);
    // Rebuilds the packet from a frame (the CRC is computed again).
    static void Assign(const std::uint8_t* frame, CPacket& packet);

    bool HasFrame() const { return !m_Frame.empty(); }
    const std::uint8_t* Frame() const { return m_Frame.empty() ? nullptr : m_Frame.data(); }
    std::uint8_t* Frame() { return m_Frame.empty() ? nullptr : m_Frame.data(); }
    int Length() const { return static_cast<int>(m_Frame.size()); }
    int PayloadLength() const;
    const std::uint8_t* Payload() const;
    std::uint8_t Byte(int i) const { return i >= 0 && i < Length() ? m_Frame[static_cast<std::size_t>(i)] : 0; }
    void SetByte(int i, std::uint8_t v) {
        if (i >= 0 && i < Length()) m_Frame[static_cast<std::size_t>(i)] = v;
    }
    void Free() { m_Frame.clear(); }

protected:
    // Replaces parameter and payload, keeping the rest of the header.
    void Rebuild(std::uint8_t parameter, const std::uint8_t* payload, int payloadLength);

    std::vector<std::uint8_t> m_Frame;
};

// The request classes; `type` is the module type shifted (type << 4).
class CEchoPacket : public CPacket {
public:
    CEchoPacket(std::uint8_t type = 0xF0, std::uint8_t index = 0x0F);
};
class CStatusPacket : public CPacket {
public:
    CStatusPacket(std::uint8_t type = 0, std::uint8_t index = 0);
    // The two big-endian words of bytes 0-3 and 4-7 and bytes 8 and 9; a
    // short payload counts its missing bytes as 0. -8 without a payload.
    static std::int32_t GetWords(const CPacket& packet, std::uint32_t& first, std::uint32_t& second,
                                 std::uint8_t& byte8, std::uint8_t& byte9);
};
class CHopperStatusPacket : public CPacket {
public:
    CHopperStatusPacket(std::uint8_t type, std::uint8_t hopper);
};
class CVersionPacket : public CPacket {
public:
    CVersionPacket(std::uint8_t type = 0, std::uint8_t index = 0);
    // A payload shorter than 12 bytes goes into `text` (12 bytes) with a
    // zero byte behind it; a longer one leaves `text` as it is. -8 without one.
    static std::int32_t GetText(const CPacket& packet, char* text);
};
class CLaminInfoPacket : public CPacket {
public:
    CLaminInfoPacket(std::uint8_t type = 0x50, std::uint8_t index = 0);
    // The payload and a zero byte, cut to capacity - 1 bytes. -8 without one.
    static std::int32_t GetText(const CPacket& packet, char* text, int capacity);
};
class CEjectPacket : public CPacket {
public:
    CEjectPacket(std::uint8_t type, std::uint8_t index, std::uint8_t parameter);
};
class CMultiEjectPacket : public CPacket {
public:
    CMultiEjectPacket(std::uint8_t type, std::uint8_t index, std::uint8_t parameter, std::uint32_t value);
};
class CInsertPacket : public CPacket {
public:
    CInsertPacket(std::uint8_t type, std::uint8_t index, std::uint8_t parameter);
};
class CCardPassPacket : public CPacket {
public:
    CCardPassPacket(std::uint8_t type, std::uint8_t index, std::uint8_t parameter);
};
class CCardPositionPacket : public CPacket {
public:
    CCardPositionPacket(std::uint8_t type, std::uint8_t index);
    void SetPosition(std::uint8_t parameter, std::int32_t position);
};
class CCardRequest : public CPacket {
public:
    CCardRequest(std::uint8_t type, std::uint8_t index);
};
class CCardLaminatePacket : public CPacket {
public:
    CCardLaminatePacket(std::uint8_t type, std::uint8_t index, std::uint8_t parameter);
};
class CCardFlip : public CPacket {
public:
    CCardFlip(std::uint8_t type, std::uint8_t index, std::uint8_t parameter);
};
class CICContact : public CPacket {
public:
    CICContact(std::uint8_t type, std::uint8_t index, bool contact);
};
class CBackupMemoryWritePacket : public CPacket {
public:
    CBackupMemoryWritePacket(std::uint8_t type, std::uint8_t index);
    // Words go out in the byte order of the caller's array.
    void SetWords(std::uint16_t wordAddress, const std::uint32_t* words, int count);
};
class CBackupMemoryReadPacket : public CPacket {
public:
    CBackupMemoryReadPacket(std::uint8_t type, std::uint8_t index);
    void SetRange(std::uint16_t wordAddress, int wordCount);
    // payload length / 4 words, in the byte order they came. -8 without a payload.
    static std::int32_t GetWords(const CPacket& packet, int& count, std::vector<std::uint32_t>& words);
};
class CDCMortorPacket : public CPacket {
public:
    CDCMortorPacket(std::uint8_t type, std::uint8_t index, std::uint8_t parameter);
};
class CResetPacket : public CPacket {
public:
    CResetPacket(std::uint8_t type, std::uint8_t index, std::uint8_t flags);
};
class CMemoryWritePacket : public CPacket {
public:
    static constexpr int kMaxBlock = 2048;
    CMemoryWritePacket(std::uint8_t type, std::uint8_t index, std::uint32_t offset, const std::uint8_t* data,
                       int length);
};

// Writes the whole frame; 0 or -6.
std::int32_t SendFrame(const std::uint8_t* frame, CComm& link);
// Waits up to 1250 ms for a whole frame at the head of the link's queue;
// 0 with the frame, or an error code and no frame.
std::int32_t ReceiveFrame(CComm& link, std::vector<std::uint8_t>& frame);

}  // namespace pendor
