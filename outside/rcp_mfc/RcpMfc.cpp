// The UHF reader protocol library: the command frames built around their
// payloads (start and stop of the tag reads, tag memory write and read)
// and the replies decoded; the caller appends the CRC.
#include "rcp_mfc/RcpMfc.h"

#include <cstring>

namespace {

// Writes the frame around a payload already placed at frame + 5.
int Close(std::uint8_t* frame, std::uint8_t code, int payload) {
    // The finished frame is BB, message type, code, payload length (high byte first), payload, 7E.
    // These six bytes around the payload are why the result is payload + 6: a payload of 4 puts 7E
    // at frame[9] and returns 10. The caller's CRC goes at that offset, so the buffer needs room
    // beyond the returned length.
    frame[0] = 0xBB;
    frame[1] = RCP_MSG_COMMAND;
    frame[2] = code;
    frame[3] = static_cast<std::uint8_t>(payload >> 8);
    frame[4] = static_cast<std::uint8_t>(payload);
    frame[5 + payload] = 0x7E;
    return payload + 6;
}

// High byte first: 0x0102 is stored as 01 02. Bits above the lowest 16 are dropped.
void Put16(std::uint8_t* p, unsigned v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

// Password, EPC length, EPC, bank and address: the head of both memory
// commands. Returns the bytes written.
int MemoryHead(std::uint8_t* p, const std::uint8_t password[4], const std::uint8_t* epc, int epcLength,
               std::uint8_t bank, std::uint16_t wordAddress) {
    // A null password is sent as four zero bytes.
    static const std::uint8_t zero[4] = {};
    std::memcpy(p, password ? password : zero, 4);
    Put16(p + 4, static_cast<unsigned>(epcLength));
    if (epcLength > 0) std::memcpy(p + 6, epc, static_cast<std::size_t>(epcLength));
    int n = 6 + epcLength;
    p[n++] = bank;
    Put16(p + n, wordAddress);
    // The head takes 9 bytes plus the EPC, so a 12-byte EPC gives 21.
    return n + 2;
}

}  // namespace

extern "C" {

int startReadTags(std::uint8_t maxTags, std::uint8_t maxTime, std::uint16_t repeatCycle, std::uint8_t* frame) {
    if (frame == nullptr) return -1;
    frame[5] = maxTags;
    frame[6] = maxTime;
    Put16(frame + 7, repeatCycle);
    return Close(frame, RCP_CMD_START_INVENTORY, 4);
}

int RCPstopReadTags(std::uint8_t* frame) {
    if (frame == nullptr) return -1;
    return Close(frame, RCP_CMD_STOP_INVENTORY, 0);
}

int writeToTagMemory(const std::uint8_t password[4], const std::uint8_t* epc, int epcLength, std::uint8_t bank,
                     std::uint16_t wordAddress, const std::uint8_t* data, int dataLength, std::uint8_t* frame) {
    // Both lengths are checked before anything is copied. A null pointer is accepted only with
    // length 0.
    if (frame == nullptr || epcLength < 0 || epcLength > RCP_EPC_MAX || dataLength < 0 ||
        dataLength > RCP_WRITE_DATA_MAX || (epcLength > 0 && epc == nullptr) || (dataLength > 0 && data == nullptr))
        return -1;
    int n = MemoryHead(frame + 5, password, epc, epcLength, bank, wordAddress);
    // The write command counts its data in bytes, while the read command sends a word count.
    Put16(frame + 5 + n, static_cast<unsigned>(dataLength));
    n += 2;
    if (dataLength > 0) std::memcpy(frame + 5 + n, data, static_cast<std::size_t>(dataLength));
    n += dataLength;
    if (n + 6 > RCP_FRAME_MAX) return -1;
    return Close(frame, RCP_CMD_WRITE_MEMORY, n);
}

int readFromTagMemory(const std::uint8_t password[4], const std::uint8_t* epc, int epcLength, std::uint8_t bank,
                      std::uint16_t wordAddress, std::uint16_t wordCount, std::uint8_t* frame) {
    if (frame == nullptr || epcLength < 0 || epcLength > RCP_EPC_MAX || (epcLength > 0 && epc == nullptr))
        return -1;
    int n = MemoryHead(frame + 5, password, epc, epcLength, bank, wordAddress);
    Put16(frame + 5 + n, wordCount);
    // The added 2 is the word count, which MemoryHead does not include.
    return Close(frame, RCP_CMD_READ_MEMORY, n + 2);
}

int RCPdecoder(const std::uint8_t* frame, int length, RCP_REPLY* reply) {
    if (frame == nullptr || reply == nullptr || length < 6 || frame[0] != 0xBB) return -1;
    const int payload = (frame[3] << 8) | frame[4];
    // The order matters: the length test must pass before the end mark is read at an offset taken
    // from the frame itself. Bytes after the end mark, such as the CRC, are allowed and not
    // examined.
    if (payload > RCP_DATA_MAX || length < payload + 6 || frame[5 + payload] != 0x7E) return -1;
    // The reply is filled only after all checks pass, so a refused frame leaves it untouched. Its
    // type is the frame's code byte, not the message type byte before it.
    reply->type = frame[2];
    reply->messageType = frame[1];
    reply->count = payload;
    if (payload > 0) std::memcpy(reply->data, frame + 5, static_cast<std::size_t>(payload));
    return reply->type;
}

}  // extern "C"
