// Serial ports on termios: the exclusive open, raw 8N1 at a speed, reads
// that never block, a wait for data that an eventfd wakes, and the list of
// the machine's ports.
#include "platform/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Format.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace brelo {

namespace {

speed_t SpeedOf(std::uint32_t baud) {
    switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return 0;
    }
}

}  // namespace

SerialPort::SerialPort() { wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

SerialPort::~SerialPort() {
    Close();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool SerialPort::Open(const std::string& device, std::uint32_t baud) {
    if (fd_ >= 0 || device.empty()) return false;
    if (SpeedOf(baud) == 0) return false;
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // One holder at a time: the flock holds against every other open of the
    // device, root included; TIOCEXCL keeps other programs out as well.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !::isatty(fd)) {
        ::close(fd);
        return false;
    }
    ::ioctl(fd, TIOCEXCL);
    fd_ = fd;
    if (!Configure(baud)) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    // DTR and RTS on; a pseudo-terminal has no modem lines and refuses this.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIS, &lines);
    ::tcflush(fd_, TCIOFLUSH);
    // Drop a wake-up left from an earlier life of the port.
    std::uint64_t v;
    if (wakeFd_ >= 0) while (::read(wakeFd_, &v, sizeof v) > 0) {}
    return true;
}

bool SerialPort::Configure(std::uint32_t baud) {
    const speed_t speed = SpeedOf(baud);
    termios tio{};
    if (fd_ < 0 || speed == 0 || ::tcgetattr(fd_, &tio) != 0) return false;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    tio.c_cc[VSTART] = 0x11;
    tio.c_cc[VSTOP] = 0x13;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    return ::tcsetattr(fd_, TCSANOW, &tio) == 0;
}

void SerialPort::Close() {
    if (fd_ < 0) return;
    SetDtr(false);
    ::tcflush(fd_, TCIOFLUSH);
    // The terminal keeps its exclusive mode while any other descriptor holds
    // it open (a pseudo-terminal's far end, for one): give it up first.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

SerialPort::Wait SerialPort::WaitForData(int timeoutMs) {
    if (fd_ < 0) return Wait::Error;
    pollfd p[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
        int r = ::poll(p, wakeFd_ >= 0 ? 2 : 1, timeoutMs);
        if (r < 0) {
            if (errno == EINTR) continue;
            return Wait::Error;
        }
        if (r == 0) return Wait::Timeout;
        if (wakeFd_ >= 0 && (p[1].revents & POLLIN)) {
            std::uint64_t v;
            while (::read(wakeFd_, &v, sizeof v) > 0) {}
            return Wait::Woken;
        }
        if (p[0].revents & POLLIN) return Wait::Data;
        return Wait::Error;  // hang-up or a broken descriptor
    }
}

void SerialPort::Wake() {
    if (wakeFd_ < 0) return;
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

std::size_t SerialPort::BytesWaiting() const {
    if (fd_ < 0) return 0;
    int n = 0;
    if (::ioctl(fd_, FIONREAD, &n) != 0 || n < 0) return 0;
    return static_cast<std::size_t>(n);
}

long SerialPort::Read(void* buf, std::size_t n) {
    if (fd_ < 0) return -1;
    for (;;) {
        ssize_t r = ::read(fd_, buf, n);
        if (r >= 0) return static_cast<long>(r);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

bool SerialPort::Write(const void* data, std::size_t n) {
    if (fd_ < 0) return false;
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd_, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The line is slower than we are: wait for room, bounded so a
            // stalled line cannot hold the caller for ever.
            pollfd pw{fd_, POLLOUT, 0};
            if (::poll(&pw, 1, 10000) <= 0 || !(pw.revents & POLLOUT)) return false;
            continue;
        }
        return false;
    }
    return true;
}

bool SerialPort::Purge() { return fd_ >= 0 && ::tcflush(fd_, TCIOFLUSH) == 0; }

bool SerialPort::SetDtr(bool on) {
    if (fd_ < 0) return false;
    int lines = TIOCM_DTR;
    return ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &lines) == 0;
}

std::vector<SerialCommEntry> EnumSerialComm() {
    std::vector<SerialCommEntry> out;
    for (const auto& v : reg::EnumValues(kSerialCommKey)) {
        if (v.type != reg::ValueType::String) continue;
        std::u16string data;
        if (!reg::GetString(kSerialCommKey, v.name, data)) continue;
        out.push_back({U16ToUtf8(v.name), data});
    }
    return out;
}

std::string SerialCommDevice(int port) {
    if (port <= 0) return {};
    const std::u16string want = Format(u"COM%d", port);
    for (const auto& e : EnumSerialComm())
        if (U16EqualsNoCase(U16Trim(e.name), want)) return e.device;
    return {};
}

bool RegisterSerialComm(const std::string& device, int port) {
    return reg::SetString(kSerialCommKey, Utf8ToU16(device), Format(u"COM%d", port));
}

bool UnregisterSerialComm(const std::string& device) {
    return reg::DeleteValue(kSerialCommKey, Utf8ToU16(device));
}

}  // namespace brelo
