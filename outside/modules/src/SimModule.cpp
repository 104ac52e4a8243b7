// A simulated printer module behind its pseudo-terminal: frames read and
// checked (header, CRC-16), answered as the module's type answers them
// from its memory of words, and logged on the shortenable clock.
#include "modules/SimModule.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/Clock.h"
#include "platform/Crc.h"
#include "platform/SerialPort.h"

namespace brelo::sim {

namespace {

constexpr std::int32_t kCheckHeader = static_cast<std::int32_t>(0x80000400u);
constexpr std::int32_t kCheckCrc = static_cast<std::int32_t>(0x80000402u);
constexpr std::size_t kMemoryWords = 1024;

std::uint16_t FrameCrc(const std::uint8_t* f, std::size_t payload) {
    static const CrcTable table(kCrc16Umts);
    std::uint32_t c = table.Update(kCrc16Umts.init, f, 10);
    return static_cast<std::uint16_t>(table.Update(c, f + 12, payload));
}

std::uint32_t BE32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

}  // namespace

SimModule::SimModule(std::uint8_t type, std::uint8_t index)
    : type_(static_cast<std::uint8_t>(type & 0x0F)), index_(static_cast<std::uint8_t>(index & 0x0F)),
      memory_(kMemoryWords, 0) {
    if (type_ == 5) laminInfo_ = "LAMINATOR A";
}

SimModule::~SimModule() { Stop(); }

bool SimModule::Start(int comPort) {
    if (running_) return true;
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        Stop();
        return false;
    }
    char name[128] = {};
    if (::ptsname_r(master_, name, sizeof name) != 0) {
        Stop();
        return false;
    }
    device_ = name;
    // Hold the terminal open ourselves, raw from the start: no echo of what
    // we write, and no hang-up while the program has its end closed.
    slave_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (slave_ < 0 || ::tcgetattr(slave_, &t) != 0) {
        Stop();
        return false;
    }
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    comPort_ = comPort;
    if (comPort_ > 0) RegisterSerialComm(device_, comPort_);
    running_ = true;
    thread_ = std::thread(&SimModule::Run, this);
    return true;
}

void SimModule::Stop() {
    if (running_) {
        running_ = false;
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(stopFd_, &one, sizeof one);
        if (thread_.joinable()) thread_.join();
    }
    if (comPort_ > 0) UnregisterSerialComm(device_);
    comPort_ = 0;
    for (int* fd : {&slave_, &master_, &stopFd_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void SimModule::Run() {
    std::uint8_t buf[4096];
    while (running_) {
        pollfd p[2] = {{master_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        int r = ::poll(p, 2, 100);
        if (r < 0 && errno != EINTR) break;
        if (p[1].revents & POLLIN) break;
        if (!(p[0].revents & POLLIN)) continue;
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) continue;
        rx_.insert(rx_.end(), buf, buf + n);
        // Take every whole frame at the front; skip bytes that start none.
        for (;;) {
            while (!rx_.empty() && rx_[0] != 0x53) {
                AddLog(true, rx_.data(), 1, kCheckHeader);
                rx_.erase(rx_.begin());
            }
            if (rx_.size() < 12) break;
            const std::size_t payload = (static_cast<std::size_t>(rx_[8]) << 8) | rx_[9];
            if (rx_.size() < 12 + payload) break;
            std::vector<std::uint8_t> frame(rx_.begin(), rx_.begin() + static_cast<long>(12 + payload));
            const bool sound = rx_[1] == 0x01 && rx_[4] == 0 &&
                               FrameCrc(frame.data(), payload) == ((rx_[10] << 8) | rx_[11]);
            if (!sound) {
                AddLog(true, rx_.data(), 1, rx_[1] == 0x01 && rx_[4] == 0 ? kCheckCrc : kCheckHeader);
                rx_.erase(rx_.begin());
                continue;
            }
            rx_.erase(rx_.begin(), rx_.begin() + static_cast<long>(12 + payload));
            AddLog(true, frame.data(), frame.size(), 0);
            Handle(frame);
        }
    }
}

std::vector<std::uint8_t> SimModule::MakeFrame(std::uint8_t address, std::uint8_t flags, std::uint8_t mode,
                                               std::uint8_t command, std::uint8_t parameter,
                                               const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> f(12 + payload.size(), 0);
    f[0] = 0x53;
    f[1] = 0x01;
    f[2] = address;
    f[3] = flags;
    f[5] = mode;
    f[6] = command;
    f[7] = parameter;
    f[8] = static_cast<std::uint8_t>(payload.size() >> 8);
    f[9] = static_cast<std::uint8_t>(payload.size());
    std::copy(payload.begin(), payload.end(), f.begin() + 12);
    const std::uint16_t crc = FrameCrc(f.data(), payload.size());
    f[10] = static_cast<std::uint8_t>(crc >> 8);
    f[11] = static_cast<std::uint8_t>(crc);
    return f;
}

std::uint8_t SimModule::FlagsNow() {
    // Called with m_ held.
    const std::uint64_t now = ScaledTickCount();
    if (resetPending_ && now >= busyUntil_) {
        mode_ = resetMode_;
        resetPending_ = false;
    }
    std::uint8_t f = 0x20;
    if (initializing_) f |= 0x08;
    if (cardIn_) f |= 0x04;
    if (now < busyUntil_) f |= 0x02;
    if (error_) f |= 0x01;
    return f;
}

void SimModule::Handle(const std::vector<std::uint8_t>& req) {
    const std::uint8_t address = req[2], command = req[6], param = req[7];
    const std::size_t payload = req.size() - 12;
    const std::uint8_t* data = req.data() + 12;
    const bool mine = address == Address() || address == 0xFF ||
                      (command == 0x02 && (address >> 4) == type_ && (address & 0x0F) == 0);
    if (!mine) return;
    RequestHook hook;
    {
        std::lock_guard<std::mutex> lock(m_);
        hook = hook_;
    }
    if (hook) hook(command, param, std::vector<std::uint8_t>(data, data + payload));
    std::vector<std::uint8_t> reply;
    {
        std::lock_guard<std::mutex> lock(m_);
        std::vector<std::uint8_t> out;
        std::uint8_t flags = FlagsNow();
        std::uint8_t replyParam = param;
        bool answer = true;
        switch (command) {
        case 0x01:  // Echo
            replyParam = cardIn_ ? 0x04 : 0x00;
            break;
        case 0x02: {  // Status, per hopper by the parameter
            auto it = status_.find(param);
            if (it != status_.end()) out = it->second;
            break;
        }
        case 0x03:
            out.assign(version_.begin(), version_.end());
            break;
        case 0x05:
            out.assign(laminInfo_.begin(), laminInfo_.end());
            break;
        case 0x40:  // BackupMemoryWrite: address, then words in host order
            if (payload >= 2) {
                const std::size_t at = (static_cast<std::size_t>(data[0]) << 8) | data[1];
                const std::size_t n = (payload - 2) / 4;
                for (std::size_t i = 0; i < n && at + i < memory_.size(); ++i)
                    std::memcpy(&memory_[at + i], data + 2 + 4 * i, 4);
            }
            break;
        case 0x41:  // BackupMemoryRead: address and byte count
            if (payload >= 4) {
                const std::size_t at = (static_cast<std::size_t>(data[0]) << 8) | data[1];
                const std::size_t n = ((static_cast<std::size_t>(data[2]) << 8) | data[3]) / 4;
                for (std::size_t i = 0; i < n; ++i) {
                    std::uint32_t w = at + i < memory_.size() ? memory_[at + i] : 0;
                    const auto* b = reinterpret_cast<const std::uint8_t*>(&w);
                    out.insert(out.end(), b, b + 4);
                }
            }
            break;
        case 0x60:  // DC motor: no reply
            motor_.push_back(param);
            motorArrived_.notify_all();
            answer = false;
            break;
        case 0x70:  // Reset
            resets_.push_back(param);
            if (resetAccept_) {
                busyUntil_ = ScaledTickCount() + resetDelayMs_;
                resetPending_ = true;
                resetMode_ = param & 0x01;
                flags = FlagsNow();
            }
            break;
        case 0x90:  // MemoryWrite: offset, then the block
            if (memoryWriteLimit_ >= 0 && static_cast<int>(writes_.size()) >= memoryWriteLimit_) {
                busyUntil_ = ~0ull;  // hangs: "Running" from now on
                flags = FlagsNow();
            } else if (payload >= 4) {
                const std::uint32_t offset = BE32(data);
                const std::size_t n = payload - 4;
                if (image_.size() < offset + n) image_.resize(offset + n, 0xFF);
                std::copy(data + 4, data + payload, image_.begin() + offset);
                writes_.emplace_back(offset, static_cast<std::uint32_t>(n));
            }
            break;
        case 0x31: case 0x32: case 0x34: case 0x35: case 0x38: case 0x39: {
            const CommandBehaviour b = commands_.count(command) ? commands_[command] : CommandBehaviour{};
            if (b.result == CommandResult::Rejected) {
                flags |= 0x10;
                break;
            }
            busyUntil_ = std::max(busyUntil_, ScaledTickCount() + b.busyMs);
            if (b.result == CommandResult::Error) error_ = true;
            if (b.cardAfter >= 0) cardIn_ = b.cardAfter == 1;
            flags = FlagsNow();
            answer = b.result != CommandResult::NoReply;
            break;
        }
        default:
            flags |= 0x10;  // unknown command: refused
            break;
        }
        if (!answer || silent_) return;
        reply = MakeFrame(Address(), flags, mode_, command, replyParam, out);
    }
    Reply(std::move(reply));
}

void SimModule::Reply(std::vector<std::uint8_t> frame) {
    int noise;
    bool broken, split, twice;
    std::uint32_t delay;
    {
        std::lock_guard<std::mutex> lock(m_);
        noise = noise_;
        broken = badCrc_ > 0;
        if (broken) --badCrc_;
        split = split_;
        twice = backToBack_;
        delay = replyDelayMs_;
    }
    if (delay) Sleep(delay);
    if (noise > 0) {
        std::vector<std::uint8_t> junk(static_cast<std::size_t>(noise));
        for (auto& b : junk) b = static_cast<std::uint8_t>(0x20 + (std::rand() % 0x20));  // never 0x53
        WriteOut(junk.data(), junk.size());
        AddLog(false, junk.data(), junk.size(), kCheckHeader);
    }
    if (broken) frame[11] ^= 0xFF;
    const std::int32_t check = broken ? kCheckCrc : 0;
    if (twice) {
        std::vector<std::uint8_t> both(frame);
        both.insert(both.end(), frame.begin(), frame.end());
        WriteOut(both.data(), both.size());
        AddLog(false, frame.data(), frame.size(), check);
        AddLog(false, frame.data(), frame.size(), check);
    } else if (split) {
        const std::size_t half = frame.size() / 2;
        WriteOut(frame.data(), half);
        Sleep(30);
        WriteOut(frame.data() + half, frame.size() - half);
        AddLog(false, frame.data(), frame.size(), check);
    } else {
        WriteOut(frame.data(), frame.size());
        AddLog(false, frame.data(), frame.size(), check);
    }
}

void SimModule::WriteOut(const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(master_, p, n);
        if (w <= 0) {
            if (w < 0 && errno == EINTR) continue;
            return;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void SimModule::AddLog(bool fromHost, const std::uint8_t* p, std::size_t n, std::int32_t check) {
    std::lock_guard<std::mutex> lock(m_);
    FrameLogEntry e;
    e.tick = ScaledTickCount();
    e.fromHost = fromHost;
    e.bytes.assign(p, p + n);
    e.check = check;
    log_.push_back(std::move(e));
}

void SimModule::SetInitializing(bool on) { std::lock_guard<std::mutex> l(m_); initializing_ = on; }
void SimModule::SetError(bool on) { std::lock_guard<std::mutex> l(m_); error_ = on; }
void SimModule::SetCardIn(bool on) { std::lock_guard<std::mutex> l(m_); cardIn_ = on; }
bool SimModule::CardIn() const { std::lock_guard<std::mutex> l(m_); return cardIn_; }
void SimModule::SetMode(std::uint8_t mode) { std::lock_guard<std::mutex> l(m_); mode_ = mode; }
std::uint8_t SimModule::Mode() const { std::lock_guard<std::mutex> l(m_); return mode_; }
void SimModule::SetRunningFor(std::uint32_t ms) { std::lock_guard<std::mutex> l(m_); busyUntil_ = ScaledTickCount() + ms; }
void SimModule::SetVersion(const std::string& t) { std::lock_guard<std::mutex> l(m_); version_ = t; }
void SimModule::SetLaminInfo(const std::string& t) { std::lock_guard<std::mutex> l(m_); laminInfo_ = t; }
void SimModule::SetStatus(const std::vector<std::uint8_t>& p) { std::lock_guard<std::mutex> l(m_); status_[0] = p; }
void SimModule::SetHopperStatus(int hopper, const std::vector<std::uint8_t>& p) {
    std::lock_guard<std::mutex> l(m_);
    status_[hopper] = p;
}
void SimModule::SetCommand(std::uint8_t c, const CommandBehaviour& b) { std::lock_guard<std::mutex> l(m_); commands_[c] = b; }
void SimModule::SetReset(bool accept, std::uint32_t delayMs) {
    std::lock_guard<std::mutex> l(m_);
    resetAccept_ = accept;
    resetDelayMs_ = delayMs;
}
void SimModule::SetReplyDelay(std::uint32_t ms) { std::lock_guard<std::mutex> l(m_); replyDelayMs_ = ms; }
void SimModule::SetNoise(int bytes) { std::lock_guard<std::mutex> l(m_); noise_ = bytes; }
void SimModule::SetBadCrc(int replies) { std::lock_guard<std::mutex> l(m_); badCrc_ = replies; }
void SimModule::SetSplit(bool on) { std::lock_guard<std::mutex> l(m_); split_ = on; }
void SimModule::SetBackToBack(bool on) { std::lock_guard<std::mutex> l(m_); backToBack_ = on; }
void SimModule::SetSilent(bool on) { std::lock_guard<std::mutex> l(m_); silent_ = on; }

void SimModule::SetWords(std::uint16_t address, const std::vector<std::uint32_t>& words) {
    std::lock_guard<std::mutex> l(m_);
    for (std::size_t i = 0; i < words.size() && address + i < memory_.size(); ++i) memory_[address + i] = words[i];
}

std::vector<std::uint32_t> SimModule::Words(std::uint16_t address, int count) const {
    std::lock_guard<std::mutex> l(m_);
    std::vector<std::uint32_t> out;
    for (int i = 0; i < count && address + static_cast<std::size_t>(i) < memory_.size(); ++i)
        out.push_back(memory_[address + static_cast<std::size_t>(i)]);
    return out;
}

std::uint32_t SimModule::PackWord(const char* four) {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | static_cast<std::uint8_t>(four[i]);
    return w;
}

void SimModule::SetText(std::uint16_t address, const std::string& text) {
    char padded[16] = {};
    std::memcpy(padded, text.data(), std::min<std::size_t>(16, text.size()));
    std::vector<std::uint32_t> words;
    for (int g = 0; g < 4; ++g) words.push_back(PackWord(padded + 4 * g));
    SetWords(address, words);
}

std::vector<FrameLogEntry> SimModule::Log() const { std::lock_guard<std::mutex> l(m_); return log_; }
void SimModule::ClearLog() { std::lock_guard<std::mutex> l(m_); log_.clear(); }

int SimModule::RequestCount(std::uint8_t command) const {
    std::lock_guard<std::mutex> l(m_);
    return static_cast<int>(std::count_if(log_.begin(), log_.end(), [command](const FrameLogEntry& e) {
        return e.fromHost && e.check == 0 && e.bytes.size() >= 12 && e.bytes[6] == command;
    }));
}

std::vector<std::uint8_t> SimModule::Image() const { std::lock_guard<std::mutex> l(m_); return image_; }
std::vector<std::pair<std::uint32_t, std::uint32_t>> SimModule::MemoryWrites() const {
    std::lock_guard<std::mutex> l(m_);
    return writes_;
}
std::vector<std::uint8_t> SimModule::MotorCommands() const { std::lock_guard<std::mutex> l(m_); return motor_; }
bool SimModule::WaitForMotorCommands(std::size_t count, std::uint32_t timeoutMs) const {
    std::unique_lock<std::mutex> l(m_);
    return motorArrived_.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return motor_.size() >= count; });
}
std::vector<std::uint8_t> SimModule::ResetRequests() const { std::lock_guard<std::mutex> l(m_); return resets_; }
void SimModule::SetRequestHook(RequestHook hook) {
    std::lock_guard<std::mutex> l(m_);
    hook_ = std::move(hook);
}
void SimModule::SetMemoryWriteLimit(int blocks) {
    std::lock_guard<std::mutex> l(m_);
    memoryWriteLimit_ = blocks;
}

}  // namespace brelo::sim
