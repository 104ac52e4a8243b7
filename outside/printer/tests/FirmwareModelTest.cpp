// The virtual printer's firmware download: gathering, checks, the apply
// phase, the reboot and the status bits it shows.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"

using namespace brelo::vprinter;
using Bytes = std::vector<std::uint8_t>;

namespace {

std::uint32_t Crc(const Bytes& b) {
    std::uint32_t crc = 0;
    for (std::uint8_t v : b) {
        crc ^= static_cast<std::uint32_t>(v) << 24;
        for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

Bytes Download(char letter, int index, const std::string& image, bool goodCrc = true) {
    Bytes d = {0x7E, 0x7C, 0x7A, 0x78, static_cast<std::uint8_t>(letter), 0, static_cast<std::uint8_t>(index), 0,
               0, 0, 0, 0};
    const auto n = static_cast<std::uint32_t>(image.size());
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    Bytes covered = d;
    covered.insert(covered.end(), image.begin(), image.end());
    const std::uint32_t crc = Crc(covered) ^ (goodCrc ? 0u : 1u);
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    d.insert(d.end(), image.begin(), image.end());
    return d;
}

std::unique_ptr<Device> Printer() {
    auto d = std::make_unique<Device>();
    d->cfg.deviceName = "FW1";
    d->cfg.modules = {0x40, 0x50};
    d->cfg.magEncoder = 0x40;
    d->cfg.version = "1.0";
    return d;
}

// Phases end at once; device events go to a folder of the test's own.
struct ScaleZero {
    ScaleZero() { brelo::SetSleepScale(0); }
    ~ScaleZero() { brelo::SetSleepScale(1); }
    brelo::testing::ScopedBreloRoot root;
};

}  // namespace

TEST(VirtualPrinterFirmware, ChecksTheDownloadBeforeTakingIt) {
    ScaleZero instant;
    struct Case {
        const char* name;
        Bytes download;
        std::uint8_t module;
        bool locked;
        bool accepted;
        const char* version;  // the module's version afterwards
    };
    const Case cases[] = {
        {"laminator", Download('L', 0, std::string("img VPVERSION=L 2.0\0tail", 25)), 0x50, false, true, "L 2.0"},
        {"internal encoder of the printer", Download('M', 0, "VPVERSION=E 2.0\r\n"), 0x90, false, true, "E 2.0"},
        {"no version carried", Download('L', 0, "image"), 0x50, false, true, "1.0"},
        {"wrong CRC", Download('L', 0, "VPVERSION=L 2.0", false), 0x50, false, false, "1.0"},
        {"module not there", Download('F', 0, "VPVERSION=F 2.0"), 0x60, false, false, "1.0"},
        {"index not there", Download('L', 1, "VPVERSION=L 2.0"), 0x51, false, false, "1.0"},
        {"locked printer", Download('L', 0, "VPVERSION=L 2.0"), 0x50, true, false, "1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m;
        m.devices.push_back(Printer());
        Device& d = *m.devices[0];
        if (c.locked) d.firmware.statusEx18 = 12, d.firmware.statusEx19 = 3;
        // Any split of the bytes over the calls.
        const std::size_t half = c.download.size() / 2;
        EXPECT_EQ(WriteFirmwareData(m, d, c.download.data(), 7), BL_OK);
        EXPECT_EQ(WriteFirmwareData(m, d, c.download.data() + 7, static_cast<std::int32_t>(half - 7)), BL_OK);
        EXPECT_EQ(FirmwareStatusBits(d, 0x40) & 0x80u, 0u);  // not complete yet
        EXPECT_EQ(WriteFirmwareData(m, d, c.download.data() + half,
                                    static_cast<std::int32_t>(c.download.size() - half)),
                  BL_OK);
        EXPECT_EQ(d.firmware.lastDownload, c.download);
        EXPECT_EQ(FirmwareStatusBits(d, 0x40), 0x80u);  // applying
        AdvanceFirmware(m);
        EXPECT_EQ((FirmwareStatusBits(d, 0x40) >> 32) & 0x40u, c.accepted ? 0u : 0x40u);
        EXPECT_EQ(FirmwareVersion(d, c.module), c.version);
        EXPECT_TRUE(d.present);  // only the printer itself reboots
    }
}

TEST(VirtualPrinterFirmware, RefusesWhatIsNoDownloadAndRebootsAnUpdatedPrinter) {
    ScaleZero instant;
    Model m;
    m.devices.push_back(Printer());
    Device& d = *m.devices[0];
    Bytes bad = Download('P', 0, "x");
    bad[0] = 0;
    EXPECT_EQ(WriteFirmwareData(m, d, bad.data(), static_cast<std::int32_t>(bad.size())), BL_F_INVALIDPARAM);
    const Bytes twice = [] {
        Bytes b = Download('P', 0, "x");
        b.push_back(0);  // one byte more than the header announces
        return b;
    }();
    EXPECT_EQ(WriteFirmwareData(m, d, twice.data(), static_cast<std::int32_t>(twice.size())), BL_F_INVALIDPARAM);
    EXPECT_EQ(WriteFirmwareData(m, d, nullptr, 4), BL_F_INVALIDPARAM);

    BHANDLE h = 0;
    ASSERT_EQ(m.OpenByName(Family::CommP, &h, u"FW1"), BL_OK);
    const Bytes ok = Download('P', 0, "VPVERSION=P 2.0");
    ASSERT_EQ(WriteFirmwareData(m, d, ok.data(), static_cast<std::int32_t>(ok.size())), BL_OK);
    EXPECT_EQ(WriteFirmwareData(m, d, ok.data(), 4), BL_F_MODULEBUSY);  // while it applies
    // Leaving and returning are announced with the ticks they happen at.
    std::string events;
    ASSERT_TRUE(brelo::ReadFile(DeviceEventFile(), events));
    unsigned long long leave = 0, back = 0;
    char name1[8] = {}, name2[8] = {};
    ASSERT_EQ(std::sscanf(events.c_str(), "%llu removal %7s\n%llu arrival %7s\n", &leave, name1, &back, name2), 4);
    EXPECT_EQ(std::string(name1), "FW1");
    EXPECT_EQ(std::string(name2), "FW1");
    EXPECT_LE(leave, back);
    d.firmware.rebootMs = 1000000;  // stays away long enough to look
    d.firmware.returnAt = brelo::TickCount() + 1000000;
    AdvanceFirmware(m);
    EXPECT_FALSE(d.present);
    std::int32_t err = 0;
    EXPECT_EQ(m.DeviceOf(h, err), nullptr);
    EXPECT_EQ(err, BL_F_INVALIDHANDLE);  // its handles went with it
    d.firmware.returnAt = 0;
    d.firmware.initEnd = brelo::TickCount() + 1000000;
    AdvanceFirmware(m);
    EXPECT_TRUE(d.present);
    EXPECT_EQ(FirmwareStatusBits(d, 0x40), 0x400u);  // initialising
    EXPECT_EQ(FirmwareVersion(d, 0x40), "P 2.0");
    d.firmware.initEnd = 0;
    AdvanceFirmware(m);
    EXPECT_EQ(FirmwareStatusBits(d, 0x40), 0u);
}
