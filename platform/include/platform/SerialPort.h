// Serial ports on termios, and the list of the machine's serial ports.
//
// A port is opened exclusively: a second open of the same device fails, in
// this process or another, also for root (an flock on the device beside the
// terminal's own exclusive mode). The line is raw 8N1 at the asked speed
// without flow control, DTR and RTS held on. Reads never block; a reader
// thread waits in WaitForData, which Wake() ends from any other thread.
// Pseudo-terminals work the same way (the modem lines are then ignored).
//
// The port list is the registry key
//   HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM
// with one string value per port: the value name is the device path, the
// data the port's name ("COM3"), in the order the values were written. To
// make a real port known, add its value, e.g. for /dev/ttyUSB0 as COM3:
//   brelo::RegisterSerialComm("/dev/ttyUSB0", 3);
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brelo {

class SerialPort {
public:
    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device and configures its line (Configure); false (and
    // closed) on any failure.
    bool Open(const std::string& device, std::uint32_t baud);
    // Applies raw 8N1 at `baud` (9600 to 230400), no flow control, to the
    // open port.
    bool Configure(std::uint32_t baud);
    bool IsOpen() const { return fd_ >= 0; }
    // Drops DTR, discards both queues and closes. No other thread may be
    // inside WaitForData (Wake it and let it return first).
    void Close();

    enum class Wait { Data, Woken, Timeout, Error };
    // Waits until bytes can be read, Wake() is called, or `timeoutMs`
    // (-1: no limit) passes. A Wake() before the wait ends it at once.
    Wait WaitForData(int timeoutMs = -1);
    // Ends a WaitForData of another thread (and the next one, when none runs).
    void Wake();
    // False when the wake-up channel could not be made (WaitForData then
    // cannot be ended by Wake).
    bool CanWake() const { return wakeFd_ >= 0; }

    // Bytes the driver holds; 0 when closed.
    std::size_t BytesWaiting() const;
    // Reads up to `n` bytes without blocking; the count read, 0 for none, -1 on error.
    long Read(void* buf, std::size_t n);
    // Writes all `n` bytes (waiting for room as needed); false on failure.
    bool Write(const void* data, std::size_t n);
    // Discards the input and output queues.
    bool Purge();
    // Drops or raises DTR (ignored by pseudo-terminals).
    bool SetDtr(bool on);

private:
    int fd_ = -1;
    int wakeFd_ = -1;
};

inline constexpr char16_t kSerialCommKey[] = u"HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM";

struct SerialCommEntry {
    std::string device;    // value name: the device path
    std::u16string name;   // value data: "COM3"
};

// The listed ports in the order written; empty when the key is missing.
std::vector<SerialCommEntry> EnumSerialComm();
// The device of port "COM<port>", "" when none is listed (first match wins).
std::string SerialCommDevice(int port);
// Lists a device as "COM<port>" / removes it.
bool RegisterSerialComm(const std::string& device, int port);
bool UnregisterSerialComm(const std::string& device);

}  // namespace brelo
