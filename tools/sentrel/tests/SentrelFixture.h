// Printer queues and the values their driver publishes, for the watcher's tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "driver/PrintSystem.h"
#include "driver/PrinterData.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "testing/TempDir.h"

namespace sentrel::test {

// A 64-byte status block written field by field at the given offsets.
struct Block {
    std::vector<std::uint8_t> b = std::vector<std::uint8_t>(64, 0);
    Block& Put(int at, std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return *this;
    }
};
// Kind 3: status at 0, error at 4, capacity at 10, remaining at 12.
inline std::vector<std::uint8_t> Kind3Block(std::uint32_t s, std::uint32_t e, std::uint16_t capacity,
                                            std::uint16_t remaining, std::uint8_t brandLow = 0) {
    Block k;
    k.Put(0, s, 4).Put(4, e, 4).Put(10, capacity, 2).Put(12, remaining, 2).Put(18, brandLow, 1);
    return k.b;
}
// Kind 4: 64-bit status at 0 and error at 8, capacity at 18, remaining at 20.
inline std::vector<std::uint8_t> Kind4Block(std::uint64_t s, std::uint64_t e, std::uint16_t capacity,
                                            std::uint16_t remaining) {
    Block k;
    k.Put(0, s, 8).Put(8, e, 8).Put(18, capacity, 2).Put(20, remaining, 2);
    return k.b;
}
// Kinds 0 and 1: status at 0, error at 4, capacity / 10 at byte 9, remaining at 10.
inline std::vector<std::uint8_t> Kind1Block(std::uint32_t s, std::uint32_t e, std::uint8_t capacityTenths,
                                            std::uint16_t remaining) {
    Block k;
    k.Put(0, s, 4).Put(4, e, 4).Put(9, capacityTenths, 1).Put(10, remaining, 2);
    return k.b;
}

struct QueueSpec {
    std::string name;
    std::string driver;
    std::uint32_t attributes = 0;
};

inline std::string QueueIni(const std::vector<QueueSpec>& queues) {
    std::string ini = "[Spooler]\nCount=" + std::to_string(queues.size()) + "\n";
    for (std::size_t i = 0; i < queues.size(); ++i) {
        ini += "[Queue" + std::to_string(i + 1) + "]\nName=" + queues[i].name + "\nDriver=" + queues[i].driver +
               "\nAttributes=" + std::to_string(queues[i].attributes) + "\nDriverVersion=3.1.0.12\n";
    }
    return ini;
}

// A fresh root with the given queues configured in the spooler.
class Spooler {
public:
    explicit Spooler(const std::vector<QueueSpec>& queues) {
        Write(queues);
        brelo::SetSleepScale(0);
    }
    Spooler(std::initializer_list<QueueSpec> queues) : Spooler(std::vector<QueueSpec>(queues)) {}
    ~Spooler() {
        brelo::SetSleepScale(1);
        brelo::printsys::Configure(root_.path() + "/none.ini");
    }
    void Write(const std::vector<QueueSpec>& queues) {
        const std::string path = root_.path() + "/printers.ini";
        FILE* f = std::fopen(path.c_str(), "w");
        const std::string ini = QueueIni(queues);
        std::fwrite(ini.data(), 1, ini.size(), f);
        std::fclose(f);
        brelo::printsys::Configure();
    }
    const std::string& root() const { return root_.path(); }

private:
    brelo::testing::ScopedBreloRoot root_;
};

// Publishes a complete value set for a queue.
inline void Publish(const std::string& queue, const std::string& serial, const std::string& version,
                    const std::vector<std::uint8_t>& status, std::uint32_t printerType = 0,
                    std::uint32_t lockType = 0, std::vector<std::uint8_t> laminator = {}) {
    brelo::printsys::PrinterDriverData d;
    d.printerId.assign(64, 0x11);
    d.serial = serial;
    d.version = version;
    d.status = status;
    d.printerType = printerType;
    d.lockType = lockType;
    d.laminatorStatus = std::move(laminator);
    ASSERT_TRUE(brelo::printsys::PublishPrinterData(brelo::AsciiToU16(queue), d));
}

inline std::vector<std::uint8_t> LaminatorValue(std::uint32_t w0, std::uint32_t w1) {
    Block k;
    k.Put(0, w0, 4).Put(4, w1, 4);
    return k.b;
}

}  // namespace sentrel::test
