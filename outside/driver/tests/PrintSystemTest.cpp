// The spooler and driver stand-in: queues, settings records, escapes and
// device contexts as the configuration describes them.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/PrintSystem.h"
#include "platform/Paths.h"
#include "testing/TempDir.h"

namespace {

using namespace brelo::printsys;
using brelo::testing::ScopedBreloRoot;

class PrintSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string devmode(220 + 30, '\0');
        devmode[0] = 'F';
        devmode[68] = char(220);
        devmode[70] = 30;
        brelo::WriteFileAtomic(root.path() + "/foreign.bin", devmode);
        brelo::WriteFileAtomic(root.path() + "/printers.ini",
                               "[Spooler]\nCount=4\n"
                               "[Queue1]\nName=Vantro BRELO-P Card Printer\nType=6\nPort=USB003\nAttributes=0x4\n"
                               "Dpi=600\nOffsetX=12\nOffsetY=7\n"
                               "[Queue2]\nName=Shared BRELO-N\nType=5\nConnection=1\nPort=\\\\server\\n\n"
                               "[Queue3]\nName=Foreign\nType=3\nDevMode=foreign.bin\n"
                               "[Queue4]\nName=\n"
                               "[Driver]\nMultiplier6=0x10001\nMultiplier5=zz\n");
        Configure();
    }
    void TearDown() override { Configure(root.path() + "/none.ini"); }
    ScopedBreloRoot root;
};

TEST_F(PrintSystemTest, QueuesAndTheirSettingsRecords) {
    const auto local = EnumPrinters(PRINTER_ENUM_LOCAL);
    ASSERT_EQ(local.size(), 2u);  // the nameless queue is not listed
    EXPECT_EQ(local[0].printerName, u"Vantro BRELO-P Card Printer");
    EXPECT_EQ(local[0].portName, u"USB003");
    EXPECT_EQ(local[0].attributes, PRINTER_ATTRIBUTE_DEFAULT);
    const auto remote = EnumPrinters(PRINTER_ENUM_CONNECTIONS);
    ASSERT_EQ(remote.size(), 1u);
    EXPECT_EQ(remote[0].printerName, u"Shared BRELO-N");
    EXPECT_EQ(EnumPrinters(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS).size(), 3u);

    // A family driver's record: public part, driver core, the layout's area.
    const int32_t size = DocumentProperties(u"Vantro BRELO-P Card Printer", nullptr, nullptr, 0);
    ASSERT_EQ(size, 220 + kDriverCoreSize + kAreaP);
    std::vector<uint8_t> dm(size_t(size), 0xEE);
    ASSERT_EQ(DocumentProperties(u"Vantro BRELO-P Card Printer", dm.data(), nullptr, DM_OUT_BUFFER), 1);
    EXPECT_EQ(dm[0], 'V');
    EXPECT_EQ(dm[68] | (dm[69] << 8), 220);
    EXPECT_EQ(dm[70] | (dm[71] << 8), kDriverCoreSize + kAreaP);
    EXPECT_EQ(dm[90] | (dm[91] << 8), 600);
    uint32_t areaSize;
    std::memcpy(&areaSize, &dm[220 + kDriverCoreSize], 4);
    EXPECT_EQ(areaSize, uint32_t(kAreaP));

    // Merged with an input record: its public members and private bytes.
    std::vector<uint8_t> in = dm;
    in[76] = 1;
    in[size_t(size) - 1] = 0x42;
    std::vector<uint8_t> merged(size_t(size), 0);
    ASSERT_EQ(DocumentProperties(u"Vantro BRELO-P Card Printer", merged.data(), in.data(),
                                 DM_OUT_BUFFER | DM_IN_BUFFER), 1);
    EXPECT_EQ(merged[76], 1);
    EXPECT_EQ(merged[size_t(size) - 1], 0x42);
    EXPECT_EQ(merged[0], 'V');

    // A record from a file, a stored replacement, unknown printers.
    EXPECT_EQ(DocumentProperties(u"Foreign", nullptr, nullptr, 0), 250);
    EXPECT_EQ(DocumentProperties(u"Nobody", nullptr, nullptr, 0), -1);
    EXPECT_EQ(DocumentProperties(u"Vantro BRELO-P Card Printer", nullptr, nullptr, DM_OUT_BUFFER), -1);
    EXPECT_TRUE(SetPrinterDevMode(u"Foreign", std::vector<uint8_t>(300, 1)));
    EXPECT_EQ(DocumentProperties(u"Foreign", nullptr, nullptr, 0), 300);
    EXPECT_FALSE(SetPrinterDevMode(u"Foreign", std::vector<uint8_t>(10, 1)));
}

TEST_F(PrintSystemTest, ContextsAndEscapes) {
    const HDC dc = CreateDC(u"Vantro BRELO-P Card Printer", nullptr);
    ASSERT_NE(dc, 0);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 12);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 7);
    EXPECT_EQ(CreateIC(u"Nobody"), 0);

    // Identification: "v" + word answered with word * multiplier.
    const uint8_t req[5] = {'v', 0x10, 0x20, 0, 0};
    uint8_t ans[5] = {};
    EXPECT_EQ(ExtEscape(dc, kDriverEscape, 5, req, 5, ans), 5);
    uint32_t word;
    std::memcpy(&word, ans + 1, 4);
    EXPECT_EQ(ans[0], 'v');
    EXPECT_EQ(word, 0x2010u * 0x10001u);
    EXPECT_EQ(LastIdentChallenge(), 0x2010u);
    EXPECT_EQ(ExtEscape(dc, 0x1234, 5, req, 5, ans), -1);

    // Panel announcements are recorded in order.
    for (char c : std::string("mrio")) EXPECT_EQ(ExtEscape(dc, kDriverEscape, 1, &c, 0, nullptr), 1);
    EXPECT_EQ(RecordedPanels(u"Vantro BRELO-P Card Printer"), "mrio");
    ClearRecordedPanels();
    EXPECT_EQ(RecordedPanels(u"Vantro BRELO-P Card Printer"), "");

    // A printer of another make does not answer the family's escape; a
    // malformed multiplier setting keeps the default.
    const HDC foreign = CreateIC(u"Foreign");
    EXPECT_EQ(ExtEscape(foreign, kDriverEscape, 5, req, 5, ans), -1);
    const HDC n = CreateIC(u"Shared BRELO-N");
    ASSERT_EQ(ExtEscape(n, kDriverEscape, 5, req, 5, ans), 5);
    std::memcpy(&word, ans + 1, 4);
    EXPECT_EQ(word, 0x2010u * DefaultMultiplier(5));
    EXPECT_EQ(OpenContextCount(), 3u);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteDC(foreign));
    EXPECT_TRUE(DeleteDC(n));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 0);
}

}  // namespace
