// Test set-up for Tolvane: a private root with a printers.ini written by
// hand, the program folder pointing at the built BreloCommP.so, shortened
// sleeps, captured debug output and scripted message boxes.
#pragma once
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/Messages.h"
#include "platform/Clock.h"
#include "platform/DebugOut.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"

namespace tolvanetest {

// The ini file and every call on the virtual printer have to use this same name, so it is written
// once.
constexpr const char* kDevice = "BRELO-P USB 0001";

// A printer with the given module list and extra keys.
inline std::string PrintersIni(const std::string& modules, const std::string& extra = "") {
    // The extra text lands at the end, inside [Printer1], so it can only add keys to that section.
    // Each key in it needs its own line.
    return "[Printers]\nCount=1\n\n[Printer1]\nLibrary=P\nName=BRELO-P [USB:0001]\nDeviceName=" +
           std::string(kDevice) + "\nModules=" + modules + "\nActionMs=60\nToggleMs=30\n" + extra;
}

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class TolvaneTest : public ::testing::Test {
protected:
    // A test may call this again to replace the printer. The log is cleared last, so nothing done
    // while configuring counts as a call.
    void Configure(const std::string& ini) {
        dir_.Write("printers.ini", ini);
        ASSERT_TRUE(vp().Configure(dir_.File("printers.ini")));
        vp().ClearCallLog();
    }
    void SetUp() override {
        root_.emplace();
        Configure(PrintersIni("0x10,0x40,0x41,0x60,0x70"));
        brelo::SetProgramFolderForTests(brelo::testing::BinDir() + "/");
        // A sleep of 500 ms takes 5 ms at this scale.
        brelo::SetSleepScale(0.01);
        brelo::SetDebugOutputSink([this](const std::u16string& line) {
            // Lines may arrive from other threads while a test reads them, so both sides take the
            // lock.
            std::lock_guard<std::mutex> lock(mutex_);
            debug_.push_back(brelo::U16ToUtf8(line));
        });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture and must be gone before the fixture is.
        brelo::SetDebugOutputSink(nullptr);
        brelo::SetSleepScale(1.0);
        brelo::SetProgramFolderForTests("");
    }

    static brelo::vprinter::VirtualPrinter& vp() { return brelo::vprinter::VirtualPrinter::Instance(); }
    static std::vector<std::string> Calls(const std::string& entry) {
        std::vector<std::string> args;
        for (const auto& c : vp().CallLog())
            if (c.entry == entry) args.push_back(c.args);
        return args;
    }
    // The bytes of every raw command the library received.
    static std::vector<std::string> Sends() {
        std::vector<std::string> out;
        // The logged arguments end with one more value after the bytes, so the text is cut at the
        // last ", ". Text without that separator would stay whole.
        for (const auto& a : Calls("BreloP_ExCmdSend")) out.push_back(a.substr(0, a.rfind(", ")));
        return out;
    }
    std::vector<std::string> Debug() {
        std::lock_guard<std::mutex> lock(mutex_);
        return debug_;
    }
    // The count covers everything since set-up, as the captured lines are never cleared.
    int DebugCount(const std::string& part) {
        int n = 0;
        for (const auto& l : Debug())
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }
    // Runs the event loop for `ms` real milliseconds.
    static void Spin(int ms) {
        const std::uint64_t end = brelo::TickCount() + static_cast<std::uint64_t>(ms);
        while (brelo::TickCount() < end) brelo::PumpMessagesUntil([] { return false; }, 10);
    }

    // Being optional, the root is entered in SetUp and not during construction. As the first
    // member it is also destroyed last, after the temporary folder and the scripted dialogs.
    std::optional<brelo::testing::ScopedBreloRoot> root_;
    brelo::testing::TempDir dir_;
    brelo::testing::ScriptedDialogs dialogs_;
    std::mutex mutex_;
    std::vector<std::string> debug_;
};

}  // namespace tolvanetest
