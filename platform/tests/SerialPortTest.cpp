#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/SerialPort.h"
#include "testing/TempDir.h"

namespace {

using brelo::SerialPort;

// A pseudo-terminal pair: the test holds the master, the port opens the slave.
struct Pty {
    int master = -1;
    std::string slave;
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        slave = ptsname(master);
        // Keep the slave side raw from the start so nothing is echoed.
        int s = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
        termios t{};
        tcgetattr(s, &t);
        cfmakeraw(&t);
        tcsetattr(s, TCSANOW, &t);
        keep = s;
    }
    ~Pty() {
        if (keep >= 0) ::close(keep);
        if (master >= 0) ::close(master);
    }
    std::string ReadMaster(std::size_t want, int timeoutMs = 2000) {
        std::string out;
        while (out.size() < want) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) break;
            char buf[256];
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }
    int keep = -1;
};

TEST(SerialPort, OpensRawExclusiveAndMovesBytesBothWays) {
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.slave, 115200));
    // The second open fails, in this process as in another.
    SerialPort second;
    EXPECT_FALSE(second.Open(pty.slave, 115200));

    termios t{};
    ASSERT_EQ(::tcgetattr(pty.keep, &t), 0);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B115200));

    // Every byte value passes unchanged (raw line).
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    ASSERT_TRUE(port.Write(all.data(), all.size()));
    EXPECT_EQ(pty.ReadMaster(all.size()), all);

    ASSERT_EQ(::write(pty.master, "\x11\x13\r\n", 4), 4);
    ASSERT_EQ(port.WaitForData(2000), SerialPort::Wait::Data);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(port.BytesWaiting(), 4u);
    char buf[8] = {};
    EXPECT_EQ(port.Read(buf, sizeof buf), 4);
    EXPECT_EQ(std::string(buf, 4), std::string("\x11\x13\r\n", 4));
    EXPECT_EQ(port.Read(buf, sizeof buf), 0);  // never blocks

    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.Write("x", 1));
    EXPECT_TRUE(second.Open(pty.slave, 115200));  // free again
}

TEST(SerialPort, RefusesMissingDevicesNonTerminalsAndOddSpeeds) {
    brelo::testing::TempDir dir;
    SerialPort port;
    EXPECT_FALSE(port.Open(dir.File("nothing"), 115200));
    EXPECT_FALSE(port.Open(dir.Write("plain", "x"), 115200));
    EXPECT_FALSE(port.Open("", 115200));
    Pty pty;
    EXPECT_FALSE(port.Open(pty.slave, 12345));
    EXPECT_FALSE(port.IsOpen());
}

TEST(SerialPort, WakeEndsAWaitOfAnotherThread) {
    Pty pty;
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.slave, 115200));
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = static_cast<int>(port.WaitForData(-1)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(result.load(), -1);
    port.Wake();
    waiter.join();
    EXPECT_EQ(result.load(), static_cast<int>(SerialPort::Wait::Woken));
    EXPECT_EQ(port.WaitForData(10), SerialPort::Wait::Timeout);
}

TEST(SerialComm, PortsInTheOrderWrittenAndDevicesByNumber) {
    brelo::testing::ScopedBreloRoot root;
    EXPECT_TRUE(brelo::EnumSerialComm().empty());
    EXPECT_EQ(brelo::SerialCommDevice(3), "");
    ASSERT_TRUE(brelo::RegisterSerialComm("/dev/ttyS2", 3));
    ASSERT_TRUE(brelo::RegisterSerialComm("/dev/ttyUSB0", 1));
    auto list = brelo::EnumSerialComm();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].device, "/dev/ttyS2");
    EXPECT_EQ(list[0].name, u"COM3");
    EXPECT_EQ(list[1].name, u"COM1");
    EXPECT_EQ(brelo::SerialCommDevice(1), "/dev/ttyUSB0");
    EXPECT_EQ(brelo::SerialCommDevice(0), "");
    EXPECT_TRUE(brelo::UnregisterSerialComm("/dev/ttyS2"));
    EXPECT_EQ(brelo::SerialCommDevice(3), "");
}

}  // namespace
