// BreloModules: printer modules on pseudo-terminals, for trying the module
// test program by hand. It reads $BRELO_ROOT/modules.ini, starts one module
// per section, lists each one's terminal as COM<Port> in the serial port
// list, and runs until it is stopped (Ctrl+C), removing the entries again.
//
// modules.ini (every key optional except Type and Port):
//
//   [Input hopper]
//   Type=1              module type: 1 input hopper, 2 multi-input hopper,
//                       5 laminator, 6 flipper, 7 output hopper
//   Index=0             module index (0-15)
//   Port=4              listed as COM4
//   Version=IH V1.02    Version reply (at most 11 characters)
//   Serial=AB12CD34EF56GH78   serial number in backup words 0-3
//   LcdTitle=WELCOME    laminator: LCD title in words 13-16
//   LaminInfo=A LAMINATOR     LaminInfo reply (byte 1 is the film character)
//   Words10=1,2,3       backup words from word 10 on (decimal)
//   Status=00 00 00 10  Status reply payload (hex bytes)
//   Hopper1=...Hopper6  multi-input hopper: Status payload of hopper n
//   CardIn=1            a card is inside
//   Initializing=0
//   BusyMs=500          "Running" time of every card command
//   ResetDelayMs=1000   time a Reset takes
#include <csignal>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "modules/SimModule.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

std::vector<std::uint8_t> HexBytes(const std::string& text) {
    std::vector<std::uint8_t> out;
    std::istringstream in(text);
    std::string b;
    while (in >> b) out.push_back(static_cast<std::uint8_t>(std::strtoul(b.c_str(), nullptr, 16)));
    return out;
}

std::string Value(const std::u16string& section, const char16_t* key, const std::string& path) {
    return brelo::U16ToUtf8(brelo::GetPrivateProfileString(section, key, u"", path));
}

}  // namespace

int main() {
    const std::string path = brelo::JoinPath(brelo::BreloRoot(), "modules.ini");
    std::vector<std::unique_ptr<brelo::sim::SimModule>> modules;
    for (const auto& section : brelo::GetPrivateProfileSectionNames(path)) {
        const int type = brelo::GetPrivateProfileInt(section, u"Type", 0, path);
        const int index = brelo::GetPrivateProfileInt(section, u"Index", 0, path);
        const int port = brelo::GetPrivateProfileInt(section, u"Port", 0, path);
        if (type <= 0 || type > 15 || port <= 0 || port > 255) {
            std::fprintf(stderr, "[%s]: Type and Port are needed\n", brelo::U16ToUtf8(section).c_str());
            continue;
        }
        auto m = std::make_unique<brelo::sim::SimModule>(static_cast<std::uint8_t>(type),
                                                         static_cast<std::uint8_t>(index));
        if (auto v = Value(section, u"Version", path); !v.empty()) m->SetVersion(v);
        if (auto v = Value(section, u"Serial", path); !v.empty()) m->SetText(0, v);
        if (auto v = Value(section, u"LcdTitle", path); !v.empty()) m->SetText(13, v);
        if (auto v = Value(section, u"LaminInfo", path); !v.empty()) m->SetLaminInfo(v);
        if (auto v = Value(section, u"Status", path); !v.empty()) m->SetStatus(HexBytes(v));
        for (int h = 1; h <= 6; ++h) {
            const std::u16string key = u"Hopper" + brelo::AsciiToU16(std::to_string(h));
            if (auto v = Value(section, key.c_str(), path); !v.empty()) m->SetHopperStatus(h, HexBytes(v));
        }
        for (int at = 0; at < 1024; at += 10) {
            const std::u16string key = u"Words" + brelo::AsciiToU16(std::to_string(at));
            auto v = Value(section, key.c_str(), path);
            if (v.empty()) continue;
            std::vector<std::uint32_t> words;
            std::istringstream in(v);
            std::string w;
            while (std::getline(in, w, ',')) words.push_back(static_cast<std::uint32_t>(std::strtol(w.c_str(), nullptr, 10)));
            m->SetWords(static_cast<std::uint16_t>(at), words);
        }
        m->SetCardIn(brelo::GetPrivateProfileInt(section, u"CardIn", 0, path) == 1);
        m->SetInitializing(brelo::GetPrivateProfileInt(section, u"Initializing", 0, path) == 1);
        const int busy = brelo::GetPrivateProfileInt(section, u"BusyMs", 300, path);
        for (std::uint8_t c : {0x31, 0x32, 0x34, 0x35, 0x38, 0x39})
            m->SetCommand(c, brelo::sim::CommandBehaviour{static_cast<std::uint32_t>(busy > 0 ? busy : 0)});
        m->SetReset(true, static_cast<std::uint32_t>(brelo::GetPrivateProfileInt(section, u"ResetDelayMs", 1000, path)));
        if (!m->Start(port)) {
            std::fprintf(stderr, "[%s]: no pseudo-terminal\n", brelo::U16ToUtf8(section).c_str());
            continue;
        }
        std::printf("COM%d  %s  address %02X\n", port, m->Device().c_str(), m->Address());
        modules.push_back(std::move(m));
    }
    if (modules.empty()) {
        std::fprintf(stderr, "no modules in %s\n", path.c_str());
        return 1;
    }
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    modules.clear();  // each one removes its port entry
    return 0;
}
