// The 125 kHz reader library: a virtual desktop reader with one writable
// tag, configured from $BRELO_ROOT/ts_lf_sdk.ini (read on first use and by
// TSLF_SimReload):
//
//   [Reader]
//   Kind=USB               USB, Serial or None
//   Name=LF-USB-1          the name the device list gives
//   Version=242            the version characters handed out
//   OpenFailures=0         opens that fail before one succeeds
//   VersionFailures=0      version requests that fail before one succeeds
//   [Tag]
//   Present=1
//   Password=00000000      8 hex digits: the login the tag accepts
//   Block0=00000000        8 hex digits: the configuration word
//   Block6=00FF00FF        8 hex digits
//   Format=0               bits of the number on the tag (0: none)
//   Facility=0
//   Card=0
//   Issue=0
//   [Faults]
//   RefuseLogin=0          the tag refuses every login
//   WriteNotTaken=0        number writes leave the tag as it was
//   IssueNotTaken=0        36-bit writes store the numbers but not the issue code
//
// Every call is logged; tests read the log and the tag's state.
#pragma once
#include <cstdint>

extern "C" {

int TSLF_GetUSBDeviceNames(char* names, int room);
int TSLF_GetCOMDeviceNames(char* names, int room);
// A handle above 0, or -1.
int TSLF_Open(const char* name, int baud, int flags, int timeout);
int TSLF_Close(int handle);
// -1 on failure; else the version's characters in `version` (up to
// `versionRoom`, not terminated when they fill it) and a text in `text`.
int TSLF_GetDeviceVersion(int handle, char* version, int versionRoom, char* text, int textRoom);
int TSLF_GetLastError(int handle);
int TSLF_SetFilter(int handle, int tagType, const std::uint8_t* filter, int length);
int TSLF_SetAnswerMode(int handle, int mode);
// 0 when the tag accepted the password, 1 when it refused, -1 without a tag.
int TSLF_Login(int handle, int tagType, const std::uint8_t* password, int length);
int TSLF_Read(int handle, int tagType, int block, std::uint8_t* buffer, int length);
int TSLF_Write(int handle, int tagType, int block, const std::uint8_t* buffer, int length, int lock);
int TSLF_Write_FSK26Bit(int handle, int tagType, int facility, int card, int lock);
int TSLF_Write_FSK34Bit(int handle, int tagType, int facility, int card, int lock);
int TSLF_Write_FSK35Bit(int handle, int tagType, int facility, int card, int lock);
int TSLF_Write_FSK36Bit(int handle, int tagType, int facility, int card, int issue, int lock);
int TSLF_Write_FSK37Bit(int handle, int tagType, int facility, int card, int lock);
// The numbers on the tag when it holds one of this format; -1 otherwise.
int TSLF_Read_FSK26Bit(int handle, int* facility, int* card);
int TSLF_Read_FSK34Bit(int handle, int* facility, int* card);
int TSLF_Read_FSK35Bit(int handle, int* facility, int* card);
int TSLF_Read_FSK36Bit(int handle, int* facility, int* card, int* issue);
int TSLF_Read_FSK37Bit(int handle, int* facility, int* card);

// For tests: the configuration is read again, the log emptied, every
// handle forgotten.
void TSLF_SimReload();
// The call log, one line per call ("Open LF-USB-1 19200 0 1000 -> 1").
// The text stays valid until the next call into the library.
const char* TSLF_SimLog();
struct TSLF_SIM_TAG {
    int format, facility, card, issue;
    std::uint8_t block0[4], block6[4];
    int openHandles;  // handles opened and not yet closed
};
void TSLF_SimTag(TSLF_SIM_TAG* tag);

}  // extern "C"
