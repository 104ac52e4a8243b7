// Printer modules on a serial line: each SimModule is one module (input
// hopper, multi-input hopper with its six hoppers, laminator, flipper,
// output hopper) behind its own pseudo-terminal, answering the frames of
// the module protocol (12-byte header, CRC-16/UMTS, payload) as a real
// module does. While it runs, its terminal is listed as "COM<n>" in the
// machine's serial port list, so programs find it like a real port.
//
// It keeps a log of every frame (time on the shortenable clock, direction,
// bytes, check result) and can be told to misbehave: noise in front of a
// reply, a broken CRC, a reply split in two or sent twice back to back, a
// slow reply, or silence. Its waits use the same shortenable clock as the
// programs, so tests can run it on threads at any speed.
#pragma once
#include <atomic>
#include <functional>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brelo::sim {

struct FrameLogEntry {
    std::uint64_t tick = 0;            // ScaledTickCount()
    bool fromHost = false;             // true: received from the program
    std::vector<std::uint8_t> bytes;
    std::int32_t check = 0;            // 0 sound, 0x80000402 bad CRC, 0x80000400 not a frame
};

enum class CommandResult {
    Ok,        // "Running" for the busy time, then ready
    Error,     // as Ok, then the "ERROR" flag stays set
    Rejected,  // the reply carries "Rejected"; nothing runs
    NoReply,   // runs as Ok, but no reply is sent
};

// How a card command (Eject, Insert, CardPass, CardPosition, Laminate,
// CardFlip/ICContact) behaves.
struct CommandBehaviour {
    std::uint32_t busyMs = 0;
    CommandResult result = CommandResult::Ok;
    int cardAfter = -1;       // -1 unchanged, 0 the card is out, 1 in
};

class SimModule {
public:
    SimModule(std::uint8_t type, std::uint8_t index);
    ~SimModule();
    SimModule(const SimModule&) = delete;
    SimModule& operator=(const SimModule&) = delete;

    // Makes the terminal, lists it as COM<comPort> (0: not listed) and
    // starts answering. False when the terminal cannot be made.
    bool Start(int comPort = 0);
    void Stop();
    std::string Device() const { return device_; }
    std::uint8_t Address() const { return static_cast<std::uint8_t>((type_ << 4) | (index_ & 0x0F)); }

    // State shown in every reply.
    void SetInitializing(bool on);
    void SetError(bool on);
    void SetCardIn(bool on);       // the "Card is in" flag and bit 2 of the echo's parameter byte
    bool CardIn() const;
    void SetMode(std::uint8_t mode);
    std::uint8_t Mode() const;
    void SetRunningFor(std::uint32_t ms);   // "Running" for ms from now

    // Replies.
    void SetVersion(const std::string& text);
    void SetLaminInfo(const std::string& text);
    void SetStatus(const std::vector<std::uint8_t>& payload);                 // parameter 0
    void SetHopperStatus(int hopper, const std::vector<std::uint8_t>& payload);  // parameter = hopper
    void SetCommand(std::uint8_t command, const CommandBehaviour& behaviour);
    // Reset: accepted ("Running" in the reply, the new mode after
    // `delayMs`) or refused (no "Running").
    void SetReset(bool accept, std::uint32_t delayMs);
    void SetReplyDelay(std::uint32_t ms);

    // Backup memory: 32-bit words in host order.
    void SetWords(std::uint16_t address, const std::vector<std::uint32_t>& words);
    std::vector<std::uint32_t> Words(std::uint16_t address, int count) const;
    // Texts packed four 8-bit characters to a word, the first in the
    // word's most significant byte: the serial number at words 0-3, the
    // laminator's LCD title at 13-16.
    void SetText(std::uint16_t address, const std::string& text16);
    static std::uint32_t PackWord(const char* four);

    // Faults, each for the next replies.
    void SetNoise(int bytes);          // this many noise bytes before every reply
    void SetBadCrc(int replies);       // break the CRC of the next n replies
    void SetSplit(bool on);            // write every reply in two parts
    void SetBackToBack(bool on);       // write every reply twice in one write
    void SetSilent(bool on);           // answer nothing

    std::vector<FrameLogEntry> Log() const;
    void ClearLog();
    // Sound requests received with this command code.
    int RequestCount(std::uint8_t command) const;
    // The firmware image built from MemoryWrite blocks, and the blocks.
    std::vector<std::uint8_t> Image() const;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> MemoryWrites() const;  // (offset, length)
    std::vector<std::uint8_t> MotorCommands() const;                           // parameters of 0x60
    // Waits until at least `count` motor commands arrived (they get no
    // reply, so the sender cannot wait for one); false after `timeoutMs`.
    bool WaitForMotorCommands(std::size_t count, std::uint32_t timeoutMs) const;
    std::vector<std::uint8_t> ResetRequests() const;                           // parameters of 0x70
    // After this many MemoryWrite blocks (-1: never) the module takes no
    // more blocks: it stays "Running", so the writer times out.
    void SetMemoryWriteLimit(int blocks);
    // Called on the module's thread with every sound request addressed to
    // it (command, parameter, payload) before it is answered, so a test can
    // act when a card reaches a position (the module's own state may be
    // changed from the hook).
    using RequestHook = std::function<void(std::uint8_t, std::uint8_t, const std::vector<std::uint8_t>&)>;
    void SetRequestHook(RequestHook hook);

    static std::vector<std::uint8_t> MakeFrame(std::uint8_t address, std::uint8_t flags, std::uint8_t mode,
                                               std::uint8_t command, std::uint8_t parameter,
                                               const std::vector<std::uint8_t>& payload);

private:
    void Run();
    void Handle(const std::vector<std::uint8_t>& frame);
    void Reply(std::vector<std::uint8_t> frame);
    std::uint8_t FlagsNow();
    void WriteOut(const std::uint8_t* p, std::size_t n);
    void AddLog(bool fromHost, const std::uint8_t* p, std::size_t n, std::int32_t check);

    const std::uint8_t type_, index_;
    int master_ = -1, slave_ = -1, stopFd_ = -1;
    int comPort_ = 0;
    std::string device_;
    std::thread thread_;
    std::atomic<bool> running_{false};

    mutable std::mutex m_;
    bool initializing_ = false, error_ = false, cardIn_ = false;
    std::uint8_t mode_ = 0;
    std::uint64_t busyUntil_ = 0;
    bool resetPending_ = false;
    std::uint8_t resetMode_ = 0;
    std::string version_ = "V1.00", laminInfo_;
    std::map<int, std::vector<std::uint8_t>> status_;
    std::map<std::uint8_t, CommandBehaviour> commands_;
    bool resetAccept_ = true;
    std::uint32_t resetDelayMs_ = 1000, replyDelayMs_ = 0;
    std::vector<std::uint32_t> memory_;
    int noise_ = 0, badCrc_ = 0;
    bool split_ = false, backToBack_ = false, silent_ = false;
    std::vector<FrameLogEntry> log_;
    std::vector<std::uint8_t> image_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> writes_;
    std::vector<std::uint8_t> motor_;
    mutable std::condition_variable motorArrived_;
    std::vector<std::uint8_t> resets_;
    int memoryWriteLimit_ = -1;
    RequestHook hook_;
    std::vector<std::uint8_t> rx_;
};

}  // namespace brelo::sim
