// The 125 kHz card writer library: writes a proximity-card number in one of
// five card formats onto the tag held on the desktop 125 kHz reader and
// reads it back. Each call opens the reader, checks the tag, writes,
// verifies and closes the reader again.
//
// The tag password and the tag's expected configuration word (block 0)
// are settings of the card stock, kept in Pyrrel.ini beside the library
// (to be readable by its user only):
//   [Tag]
//   Password=<8 hex digits>
//   ConfigWord=<8 hex digits>
#pragma once
#include <cstdint>

extern "C" {

// Results.
enum : std::int32_t {
    PYRREL_OK = 0,                // written and verified
    PYRREL_NO_READER = -1,        // no reader opened, its version refused, or no usable settings
    PYRREL_BAD_ISSUE = -2,        // issue code out of range (36-bit only)
    PYRREL_BAD_FACILITY = -3,     // facility code out of range
    PYRREL_BAD_CARD = -4,         // card number out of range
    PYRREL_LOGIN_REFUSED = -5,    // the tag refused the login
    PYRREL_BAD_BLOCK6 = -6,       // block 6 of the tag failed its check
    PYRREL_READBACK_DIFFERS = -7, // the number read back differs
    PYRREL_BAD_CONFIG = -8,       // block 0 is not the expected configuration word
};

std::int32_t Write_HID26Bit(std::int32_t facility, std::int32_t card);
std::int32_t Write_HID34Bit(std::int32_t facility, std::int32_t card);
std::int32_t Write_HID35Bit(std::int32_t facility, std::int32_t card);
std::int32_t Write_HID36Bit(std::int32_t facility, std::int32_t issue, std::int32_t card);
std::int32_t Write_HID37Bit(std::int32_t facility, std::int32_t card);

}  // extern "C"
