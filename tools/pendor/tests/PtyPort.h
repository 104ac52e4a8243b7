// A bare pseudo-terminal listed as COM<n>: the test writes the module's side
// by hand through the master.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SerialPort.h"

namespace pendor::testing {

class PtyPort {
public:
    explicit PtyPort(int com) : com_(com) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(master_);
        ::unlockpt(master_);
        device_ = ::ptsname(master_);
        keep_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY);
        termios t{};
        ::tcgetattr(keep_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(keep_, TCSANOW, &t);
        if (com_ > 0) brelo::RegisterSerialComm(device_, com_);
    }
    ~PtyPort() {
        if (com_ > 0) brelo::UnregisterSerialComm(device_);
        ::close(keep_);
        ::close(master_);
    }
    void Write(const std::vector<std::uint8_t>& bytes) const {
        [[maybe_unused]] ssize_t n = ::write(master_, bytes.data(), bytes.size());
    }
    // What the program wrote, waiting up to `ms` for the first byte.
    std::vector<std::uint8_t> Read(int ms = 500) const {
        std::vector<std::uint8_t> out;
        pollfd p{master_, POLLIN, 0};
        while (::poll(&p, 1, out.empty() ? ms : 20) > 0) {
            std::uint8_t buf[512];
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }
    const std::string& Device() const { return device_; }

private:
    int com_;
    int master_ = -1, keep_ = -1;
    std::string device_;
};

}  // namespace pendor::testing
