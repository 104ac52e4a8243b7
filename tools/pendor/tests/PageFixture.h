// Shared by the page tests: module stand-ins on listed pseudo-terminals, a
// program folder of its own (Pendor.ini, SubRegion.ini) and readers of the
// stand-in's frame log.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "modules/SimModule.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/SerialPort.h"
#include "testing/TempDir.h"

namespace pendor::test {

using brelo::sim::SimModule;

class PageTest : public ::testing::Test {
protected:
    // The sleep scale and the program folder are process-wide settings, so TearDown must put both
    // back for the next test.
    void SetUp() override {
        brelo::SetSleepScale(0.1);
        brelo::SetProgramFolderForTests(folder_.path() + "/");
    }
    void TearDown() override {
        brelo::SetProgramFolderForTests("");
        brelo::SetSleepScale(1.0);
    }
    std::unique_ptr<SimModule> Module(std::uint8_t type, std::uint8_t index, int com) {
        auto m = std::make_unique<SimModule>(type, index);
        EXPECT_TRUE(m->Start(com));
        return m;
    }
    void WriteProgramFile(const std::string& name, const std::string& text) {
        std::ofstream(folder_.path() + "/" + name) << text;
    }
    std::string FilePath(const std::string& name) const { return folder_.path() + "/" + name; }
    // Finds out by trying, so the answer is false while a page or link holds the port.
    static bool PortFree(const SimModule& m) {
        brelo::SerialPort probe;
        return probe.Open(m.Device(), 115200);
    }

    // Members are built before SetUp runs, which is why it can already use the path of folder_.
    brelo::testing::ScopedBreloRoot root_;
    brelo::testing::TempDir folder_;
};

// Requests of one command in the log: (address word, first data word).
struct WordRequest {
    int address;
    std::uint32_t value;
    bool operator==(const WordRequest& o) const { return address == o.address && value == o.value; }
};

inline std::vector<WordRequest> Requests(const SimModule& m, std::uint8_t command) {
    std::vector<WordRequest> out;
    for (const auto& e : m.Log()) {
        // Fourteen bytes are the 12-byte header and the two address bytes read below.
        if (!e.fromHost || e.check != 0 || e.bytes.size() < 14 || e.bytes[6] != command) continue;
        // The address is big-endian: 0x01 0x2C gives 300.
        WordRequest r{(e.bytes[12] << 8) | e.bytes[13], 0};
        // Only a write (0x40) carries a value; otherwise it stays 0. The four bytes are copied in
        // the host's own byte order, unlike the address.
        if (command == 0x40 && e.bytes.size() >= 18) std::memcpy(&r.value, e.bytes.data() + 14, 4);
        out.push_back(r);
    }
    return out;
}

// Keeps log order and duplicates, so a test can check the sequence of reads as well as the
// addresses.
inline std::vector<int> ReadAddresses(const SimModule& m) {
    std::vector<int> out;
    for (const auto& r : Requests(m, 0x41)) out.push_back(r.address);
    return out;
}

inline std::vector<WordRequest> Writes(const SimModule& m) { return Requests(m, 0x40); }

}  // namespace pendor::test
