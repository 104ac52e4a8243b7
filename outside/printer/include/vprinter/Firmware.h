// Firmware download in the virtual printer: version texts per module, the
// printer's extended status bytes and download lock, the gathering of a
// download (a 20-byte header and the image) over any number of write calls,
// and the timed apply, reboot and initialisation that follow it.
//
// printers.ini keys of a [Printer<k>] section:
//   Version<MM>=<text>     version text of module 0xMM (two hex digits, for
//                          example Version90= for the internal encoder);
//                          modules without one report Version=
//   StatusEx18=, StatusEx19=   bytes 18 and 19 of the 64-byte extended status
//   DevParamSize=<n>       bytes the device parameter block reports (default
//                          264; below 104 the flags word is not reported)
//   DownloadFlag=0|1       bit 19 of the parameter flags word at offset 100:
//                          firmware download allowed
//   SystemPassword=<text>  the only password under which the parameter block
//                          is written back (none: every write is refused)
//   ApplyMs=, LeaveMs=, RebootMs=, InitMs=   phase lengths in ms (defaults
//                          1500, 300, 2000, 1500), scaled by the sleep scale
//                          in force when the download completes
//   FirmwareFaults=RejectImage;StayAway   every image is rejected after its
//                          apply phase / an updated printer does not return
//
// A download: the header is magic 7E 7C 7A 78, the module letter at byte 4
// (I G H P L F O M), the module index at byte 6, the image length at 12 and
// a CRC-32 (polynomial 0x04C11DB7, MSB first, initial 0) over header bytes
// 0-15 and the image at 16. When all 20 + length bytes are in, the printer
// status (module 0x40) carries bit 7 for ApplyMs. The image is then
// rejected (bit 38 until the next download starts) when its header names
// no present module (0x90 stands for the internal encoder of a printer with
// a magnetic encoder), its CRC is wrong, the printer reports extended status
// bytes 18/19 = 12/3 with the download flag clear, or RejectImage is set.
// Otherwise the module takes the version text the image carries: the bytes
// after the first "VPVERSION=" up to a NUL, CR or LF (at most 31). An
// updated printer leaves the device list LeaveMs later (its open handles
// become invalid), returns RebootMs after that and reports bit 10 (0x400)
// for InitMs while it initialises.
//
// Device events: each leave and return is written as one line
// "<tick> removal|arrival <device name>" to $BRELO_ROOT/device-events, where
// <tick> is the brelo::TickCount() at which it happens. The lines of a
// reboot are written when the download completes, ahead of their time;
// readers deliver a line once its tick has come.
#pragma once
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace brelo::vprinter {

class Model;
struct Device;

struct FirmwareState {
    // configuration
    std::map<std::uint8_t, std::string> versions;
    std::uint8_t statusEx18 = 0, statusEx19 = 0;
    std::int32_t devParamSize = 264;
    bool downloadFlag = false;
    std::string systemPassword;
    std::uint32_t applyMs = 1500, leaveMs = 300, rebootMs = 2000, initMs = 1500;
    bool rejectImages = false, stayAway = false;

    // the download being gathered, and the last complete one
    std::vector<std::uint8_t> pending;
    std::vector<std::uint8_t> lastDownload;
    int completed = 0;

    enum class Phase { Idle, Applying, Leaving, Away, Initialising };
    Phase phase = Phase::Idle;
    static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t applyEnd = 0, leaveAt = 0, returnAt = 0, initEnd = 0;
    std::uint8_t target = 0;
    bool willReject = false;
    bool rejected = false;  // shown until the next download starts
    std::string newVersion;
};

// Reads the keys above from one printers.ini section into `d`.
void ReadFirmwareSettings(const std::u16string& section, const std::string& path, Device& d,
                          std::vector<std::string>& problems);
// Moves every device's timed phases on to now; runs before each call.
void AdvanceFirmware(Model& m);
// Printer status bits of the firmware phases (module 0x4x).
std::uint64_t FirmwareStatusBits(const Device& d, std::uint8_t module);
// True for a module the device has, counting 0x90 when its printer has the
// magnetic encoder.
bool HasFirmwareModule(const Device& d, std::uint8_t module);
// The version text of a module.
std::string FirmwareVersion(const Device& d, std::uint8_t module);
// Takes one block of a download; the result of the write call.
std::int32_t WriteFirmwareData(Model& m, Device& d, const std::uint8_t* data, std::int32_t length);
// Appends a device event line with the tick at which it happens.
void AnnounceDevice(const std::string& deviceName, bool arrival, std::uint64_t tick);
// The file the device events go to.
std::string DeviceEventFile();

}  // namespace brelo::vprinter
