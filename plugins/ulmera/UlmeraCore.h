// The UHF card plug-in's parts: the serial port, the receive thread with
// its ring of received bytes, and the reader that searches the ports for a
// tag and writes and reads the tag's user memory.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/SerialPort.h"

namespace ulmera {

using Bytes = std::vector<std::uint8_t>;

// Hexadecimal text to bytes: blanks, tabs, CR and LF are skipped, two
// digits (either case) give a byte, a lone digit gives a byte of its value,
// any other character is skipped. At most `room` bytes.
std::size_t ParseHexText(std::u16string_view text, std::uint8_t* out, std::size_t room);

// Bytes as upper-case hexadecimal pairs separated by single blanks.
std::u16string HexPairs(const std::uint8_t* data, std::size_t length);

// The ring of received bytes and the frame search over it. A frame is
// BB, two header bytes, a big-endian payload length L, the payload, 7E and
// the CRC of bytes 1 to 5 + L (L + 8 bytes in all).
class UhfRing {
public:
    static constexpr std::size_t kSize = 5000;

    // Appends bytes at the write position; a byte that would make the write
    // position meet the read position is dropped. Returns the bytes kept.
    std::size_t Append(const std::uint8_t* data, std::size_t n);
    // Hands every whole frame with a sound CRC to `onFrame`, in order.
    // Bytes before a preamble are passed over one by one, and so is a
    // preamble whose length could never fit the ring; a frame with a wrong
    // end mark or CRC is skipped whole.
    void Extract(const std::function<void(const Bytes&)>& onFrame);
    std::size_t Waiting() const { return (write_ + kSize - read_) % kSize; }
    // Empties the ring with both positions at `position` (tests start near
    // the ring's end).
    void Reset(std::size_t position = 0) { read_ = write_ = position % kSize; }

private:
    std::uint8_t At(std::size_t offset) const { return ring_[(read_ + offset) % kSize]; }

    std::uint8_t ring_[kSize] = {};
    std::size_t read_ = 0, write_ = 0;
};

// A communication port.
class CCommPort {
public:
    virtual ~CCommPort() = default;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // Opens when not open; true when open.
    virtual bool EnsureOpen() = 0;
    // Bytes written, or -1 (the port is then reopened by the receive thread).
    virtual long Write(const std::uint8_t* data, std::size_t n) = 0;
    // Bytes read, or -1 and the port closed.
    virtual long Read(std::uint8_t* buffer, std::size_t room) = 0;
    virtual void Purge() = 0;
    virtual bool IsOpen() = 0;
    // Bytes waiting, or -1 on error.
    virtual long InputCount() = 0;
    virtual bool IsSerialPort() const { return false; }
};

// One serial port, 8 data bits, no parity, one stop bit, no flow control.
// Open, Close and the reads happen on the receive thread (or while it does
// not run); writes come from the host's thread. A failed write only marks
// the port broken, and the receive thread closes and reopens it.
class CSerialCOM : public CCommPort {
public:
    CSerialCOM(std::string device, std::uint32_t baud) : device_(std::move(device)), baud_(baud) {}
    ~CSerialCOM() override { Close(); }
    bool Open() override;
    void Close() override;
    bool EnsureOpen() override;
    long Write(const std::uint8_t* data, std::size_t n) override;
    long Read(std::uint8_t* buffer, std::size_t room) override;
    void Purge() override;
    bool IsOpen() override;
    long InputCount() override;
    bool IsSerialPort() const override { return true; }

    // Waits up to `ms` for bytes (or Wake); used by the receive thread only.
    bool WaitForData(int ms);
    void Wake() { port_.Wake(); }
    bool Broken() const { return broken_; }

private:
    std::string device_;
    std::uint32_t baud_;
    std::mutex mutex_;
    brelo::SerialPort port_;
    std::atomic<bool> broken_{false};
};

// The receive thread of one port: reads into the ring and hands each
// sound frame to the handler.
class CCommThread {
public:
    CCommThread(CCommPort* port, std::function<void(const Bytes&)> onFrame);
    ~CCommThread();
    CCommThread(const CCommThread&) = delete;
    CCommThread& operator=(const CCommThread&) = delete;

private:
    void ReceiveLoop();

    CCommPort* port_;
    std::function<void(const Bytes&)> onFrame_;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(1010);
    UhfRing ring_;
    std::atomic<bool> stop_{false};
    bool serial_;
    std::thread thread_;
};

// The serial port names and the port in use.
struct UhfPortHolder {
    std::vector<brelo::SerialCommEntry> ports;
    std::u16string current;
    std::unique_ptr<CSerialCOM> port;
    std::unique_ptr<CCommThread> thread;
};

// The reader behind the ports: the search, the tag's EPC, and the steps
// that wait for a reply. The reply text and the waiting slot are shared
// with the receive thread under one lock.
class UhfReader {
public:
    // Replies waited for up to this long (real time).
    static constexpr std::uint32_t kReplyWaitMs = 3000;

    UhfReader();
    ~UhfReader();

    // Lists the ports of the registry store's serial-port key in order.
    void ListSerialPorts();
    // Stops the thread, closes the port, opens `entry` and starts a new
    // thread on it; false when it cannot be opened.
    bool OpenReaderPort(const brelo::SerialCommEntry& entry);
    void ClosePort();
    const UhfPortHolder& Ports() const { return holder_; }

    // The search: every listed port in turn until a tag answers. A port
    // that cannot be opened is passed over. Fills `epcText`; false when no
    // tag answered.
    bool FindTag(std::u16string& epcText);
    // Writes `text` into the tag's user memory with `password`; false when
    // the reader did not confirm the write in time.
    bool WriteTagText(const std::u16string& text, const std::uint8_t password[4]);
    // Reads the text last written back; false when no memory data came.
    bool ReadTagText(const std::uint8_t password[4], std::u16string& text);

    // Forgets the text length of an earlier run.
    void BeginRun();
    // Handles one sound frame (called by the receive thread).
    void HandleReply(const Bytes& frame);
    bool EpcSet() const;

private:
    // Arms the waiting slot before a command is sent.
    void Arm();
    // Waits for the slot's signal; the reply type that signalled it, or -1
    // when none came in time.
    int WaitReply(std::uint32_t ms);
    void Signal(int type);
    std::u16string ReplyText();
    void SendFrame(const std::uint8_t* frame, int length);
    void StopInventory();

    UhfPortHolder holder_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool armed_ = false;
    int signalled_ = -1;
    std::u16string reply_;
    std::size_t expected_ = 0;
    Bytes epc_;
    bool epcSet_ = false;
};

}  // namespace ulmera
