// The UHF reader protocol library: builds the command frames of the UHF
// reader and decodes its replies. Frames are handed out without their CRC;
// the caller appends it.
//
// A frame on the line:
//   byte 0        BB (preamble)
//   byte 1        message type: 00 command, 01 response, 02 notification
//   byte 2        code: the command, or the reply type
//   bytes 3-4     payload length L, big-endian
//   bytes 5..     payload (L bytes)
//   byte 5 + L    7E (end mark)
//   bytes 6 + L   CRC-16 (poly 1021, start FFFF) over bytes 1 to 5 + L,
//                 high byte first (added by the caller)
//
// Commands and their payloads (all numbers big-endian):
//   22 start inventory   max tags (1), max time (1), repeat cycle (2)
//   23 stop inventory    none
//   46 write memory      password (4), EPC length in bytes (2), EPC,
//                        bank (1), word address (2), data length in
//                        bytes (2), data
//   29 read memory       password (4), EPC length in bytes (2), EPC,
//                        bank (1), word address (2), word count (2)
// Replies, by code (the reply type RCPdecoder gives):
//   22 (34) tag seen       notification: PC (2) and EPC
//   23      inventory stopped
//   29 (41) memory data    the words read
//   46 (70) write result   one byte, 0 = written
//   FF (255) failure       one byte: the reader's error code
#pragma once
#include <cstdint>

extern "C" {

enum : int {
    RCP_FRAME_MAX = 600,    // room for any frame this library builds
    RCP_DATA_MAX = 512,     // payload bytes a decoded reply can hold
    RCP_CMD_START_INVENTORY = 0x22,
    RCP_CMD_STOP_INVENTORY = 0x23,
    RCP_CMD_READ_MEMORY = 0x29,
    RCP_CMD_WRITE_MEMORY = 0x46,
    RCP_REPLY_TAG = 34,
    RCP_REPLY_MEMORY = 41,
    RCP_REPLY_WRITE = 70,
    RCP_REPLY_FAILURE = 255,
    RCP_MSG_COMMAND = 0x00,
    RCP_MSG_RESPONSE = 0x01,
    RCP_MSG_NOTIFICATION = 0x02,
    RCP_EPC_MAX = 62,
    RCP_WRITE_DATA_MAX = 508,
};

struct RCP_REPLY {
    int type;        // the reply's code
    int messageType; // byte 1 of the frame
    int count;       // payload bytes in data
    std::uint8_t data[RCP_DATA_MAX];
};

// Each builder writes the frame without CRC into `frame` (RCP_FRAME_MAX
// bytes of room) and returns its length, or -1 for arguments it cannot
// carry (EPC longer than RCP_EPC_MAX, data longer than RCP_WRITE_DATA_MAX).
int startReadTags(std::uint8_t maxTags, std::uint8_t maxTime, std::uint16_t repeatCycle, std::uint8_t* frame);
int RCPstopReadTags(std::uint8_t* frame);
int writeToTagMemory(const std::uint8_t password[4], const std::uint8_t* epc, int epcLength, std::uint8_t bank,
                     std::uint16_t wordAddress, const std::uint8_t* data, int dataLength, std::uint8_t* frame);
int readFromTagMemory(const std::uint8_t password[4], const std::uint8_t* epc, int epcLength, std::uint8_t bank,
                      std::uint16_t wordAddress, std::uint16_t wordCount, std::uint8_t* frame);

// Decodes one received frame (with or without its CRC, which is not
// checked here). Returns the reply type (also in reply->type), or -1 when
// the bytes are not a whole frame or the payload exceeds RCP_DATA_MAX.
int RCPdecoder(const std::uint8_t* frame, int length, RCP_REPLY* reply);

}  // extern "C"
