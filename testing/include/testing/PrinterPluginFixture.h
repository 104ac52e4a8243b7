// A plug-in test on the virtual printer: four printers, one per library
// and reader kind, each feeding cards of the chosen chip; the test opens
// one of them as the engine behind the transmit callback.
#pragma once
#include <fstream>
#include <optional>
#include <string>

#include "testing/PluginFixture.h"
#include "vprinter/VirtualPrinter.h"

namespace brelo::testing {

struct StationKind {
    ContactlessStation::Library library;
    const char16_t* device;
    const char* label;
};

// Printers "BRELO-P PCSC", "BRELO-P DUALI", "BRELO-P ABCM" (BreloCommP) and
// "BRELO-K PCSC", "BRELO-K DUALI" (BreloComm2); the DUALi ones name their
// contactless reader with "DUALi" or "DE-ABCM".
inline std::string PluginPrinters(const std::string& card) {
    std::string ini = "[Printers]\nCount=5\n";
    const char* rows[5][4] = {{"P", "BRELO-P PCSC", "Virtual RF Reader 0", "04A1B2C3"},
                              {"P", "BRELO-P DUALI", "DUALi DE-620 RF Reader", "04112233445566"},
                              {"2", "BRELO-K PCSC", "Virtual RF Reader 1", "0A0B0C0D"},
                              {"2", "BRELO-K DUALI", "DUALi RF Reader", "04C1C2C3C4C5C6"},
                              {"P", "BRELO-P ABCM", "RF DE-ABCM", "04D1D2D3D4D5D6"}};
    for (int i = 0; i < 5; ++i) {
        ini += "[Printer" + std::to_string(i + 1) + "]\nLibrary=" + rows[i][0] + "\nName=" + rows[i][1] +
               "\nDeviceName=" + rows[i][1] + "\nProductId=0x1200\nModules=0x10,0x40,0x60\nRFReader1=" + rows[i][2] +
               "\nCardUid=" + rows[i][3] + "\nCard=" + card + "\n";
    }
    return ini;
}

class PrinterPluginTest : public PluginTest, public ::testing::WithParamInterface<StationKind> {
protected:
    void OpenPrinter(const std::string& card) {
        root_.emplace();
        const std::string path = dir_.Write("printers.ini", PluginPrinters(card));
        ASSERT_TRUE(vprinter::VirtualPrinter::Instance().Configure(path));
        ASSERT_TRUE(station_.Open(GetParam().library, GetParam().device)) << station_.Error();
        vprinter::VirtualPrinter::Instance().ClearCallLog();
    }
    void TearDown() override {
        PluginTest::TearDown();
        station_.Close();
    }
    bool Duali() const {
        const std::u16string& n = station_.ReaderName();
        return n.find(u"DUALi") != std::u16string::npos || n.find(u"DE-ABCM") != std::u16string::npos;
    }
    // The UID of the cards the printer feeds.
    std::u16string CardUid() const {
        const std::u16string d = GetParam().device;
        return d == u"BRELO-P PCSC"    ? u"04A1B2C3"
               : d == u"BRELO-P DUALI" ? u"04112233445566"
               : d == u"BRELO-K PCSC"  ? u"0A0B0C0D"
               : d == u"BRELO-K DUALI" ? u"04C1C2C3C4C5C6"
                                       : u"04D1D2D3D4D5D6";
    }
    PluginHost::Step Run(const std::string& settingsName, const std::string& ini,
                         const std::vector<PluginValue>& values = {}) {
        std::ofstream(dir_.File(settingsName), std::ios::trunc) << ini;
        return host_.Run(BuildPluginData(station_.DeviceId(), station_.ReaderName(), HostTransmitProc(), values),
                         station_.ReaderName());
    }
    // Ejects the card and returns it as it left the printer.
    vprinter::Card Ejected() {
        EXPECT_TRUE(station_.Eject());
        const auto cards = vprinter::VirtualPrinter::Instance().FinishedCards();
        return cards.empty() ? vprinter::Card() : cards.back().card;
    }

    std::optional<ScopedBreloRoot> root_;
    ContactlessStation station_;
};

inline const StationKind kStations[] = {
    {ContactlessStation::Library::CommP, u"BRELO-P PCSC", "CommP_PcSc"},
    {ContactlessStation::Library::CommP, u"BRELO-P DUALI", "CommP_Duali"},
    {ContactlessStation::Library::Comm2, u"BRELO-K PCSC", "Comm2_PcSc"},
    {ContactlessStation::Library::Comm2, u"BRELO-K DUALI", "Comm2_Duali"},
    {ContactlessStation::Library::CommP, u"BRELO-P ABCM", "CommP_Abcm"},
};
inline std::string StationName(const ::testing::TestParamInfo<StationKind>& i) { return i.param.label; }

}  // namespace brelo::testing
