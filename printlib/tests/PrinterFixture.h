// A virtual printer set-up for the binder tests: a printers.ini written by
// hand into a private root, the stand-in libraries by full path, and the
// debug output and message boxes captured.
#pragma once
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/DebugOut.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"

namespace printertest {

// The tests compare literally with these values, so a change here changes their expected results.
// Each library has two printers: for P a USB one with five modules and an offline network one, for
// 2 one with a version and a ribbon and one without a card.
inline const char* kPrintersIni = R"([Printers]
Count=4

[Printer1]
Library=P
Name=BRELO-P [USB:0001]
Id=0001
DeviceName=BRELO-P USB 0001
ProductId=0x1200
Modules=0x10,0x40,0x60,0x62,0x70
MagEncoder=0x40
ChipStation=0x60
ICReader1=Virtual IC Reader 0
RFReader1=Virtual RF Reader 0
EjectBin=1
Version=10300
Ribbon=3
Orientation=2
CardUid=04A1B2C3D4E580

[Printer2]
Library=P
Name=BRELO-P [NET:10.0.0.9]
Id=0002
DeviceName=BRELO-P NET 0002
ProductId=0x1201
Network=1
Status=OFFLINE
Modules=0x40

[Printer3]
Library=2
Name=BRELO-K Card Printer
Id=K01
DeviceName=BRELO-K USB 0100
ProductId=0x0300
Version=1.4.12
Ribbon=5

[Printer4]
Library=2
Name=BRELO-T Card Printer
DeviceName=BRELO-T USB 0200
ProductId=0x0800
Card=NONE
)";

inline std::string StandIn(const std::string& file) { return brelo::testing::BinDir() + "/" + file; }
inline std::string Variant(const std::string& file) { return brelo::ProgramFolder() + "standins/" + file; }

// Gives each test a private root and a freshly configured virtual printer. The mutex guards the
// two captured lists, which the handlers fill and the accessors copy.
class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The private root is set up before the virtual printer is configured.
        root_.emplace();
        dir_.Write("printers.ini", kPrintersIni);
        ASSERT_TRUE(vp().Configure(dir_.File("printers.ini")));
        // The virtual printer is one instance for the whole process, so calls logged by an earlier
        // test would otherwise show up in this one.
        vp().ClearCallLog();
        brelo::SetDebugOutputSink([this](const std::u16string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            debug_.push_back(brelo::U16ToUtf8(line));
        });
        brelo::SetMessageBoxHandler([this](const brelo::MessageBoxRequest& r) {
            std::lock_guard<std::mutex> lock(mutex_);
            boxes_.push_back(brelo::U16ToUtf8(r.text));
            // Answers the box at once, so no test waits for a user.
            return brelo::IDOK;
        });
    }
    void TearDown() override {
        // Both handlers capture this, so they must be gone before the fixture is destroyed.
        brelo::SetDebugOutputSink(nullptr);
        brelo::SetMessageBoxHandler(nullptr);
    }

    static brelo::vprinter::VirtualPrinter& vp() { return brelo::vprinter::VirtualPrinter::Instance(); }
    // Compares the whole entry name, whereas DebugCount looks for a part of a line.
    bool Called(const std::string& entry) const {
        for (const auto& n : vp().CallNames())
            if (n == entry) return true;
        return false;
    }
    std::vector<std::string> Debug() {
        // The copy is made under the lock, so callers such as DebugCount can walk it while new
        // lines arrive.
        std::lock_guard<std::mutex> lock(mutex_);
        return debug_;
    }
    std::vector<std::string> Boxes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return boxes_;
    }
    int DebugCount(const std::string& part) {
        int n = 0;
        for (const auto& l : Debug())
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }

    // Optional so that the root starts in SetUp and not with the fixture's construction. Members
    // are destroyed in reverse order, so dir_ goes before it.
    std::optional<brelo::testing::ScopedBreloRoot> root_;
    brelo::testing::TempDir dir_;
    std::mutex mutex_;
    std::vector<std::string> debug_;
    std::vector<std::string> boxes_;
};

}  // namespace printertest
