// The laser unit set-up against the virtual printer: the device search, the
// calibration written into the controller's settings file, the connection.
#include <gtest/gtest.h>

#include <QFile>

#include "../DbTestSupport.h"
#include "database/CBreloDB.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "printlib/BreloCommander.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"

namespace {

// Only the second printer lists module 0x62, the one that SetParams writes to. A search without a
// device name therefore has to pass over the first entry.
const char* kIni = R"([Printers]
Count=2

[Printer1]
Library=P
Name=BRELO-P [USB:0001]
DeviceName=BRELO-P USB 0001
Modules=0x10,0x40,0x70

[Printer2]
Library=P
Name=Graver 5 Laser [USB:0002]
DeviceName=Graver 5 USB 0002
Modules=0x10,0x40,0x62,0x70
)";

class LaserSetup : public ::testing::Test {
protected:
    void SetUp() override {
        dbtest::InstallIdTexts();
        dir.Write("printers.ini", kIni);
        ASSERT_TRUE(brelo::vprinter::VirtualPrinter::Instance().Configure(dir.File("printers.ini")));
        ASSERT_TRUE(lib.Load(brelo::testing::BinDir() + "/BreloCommP.so"));
        // The program folder is the test's own temporary folder, so files written there do not
        // carry over to the next test.
        brelo::SetProgramFolderForTests(dir.path() + "/");
        g_BreloDB.m_commp = &lib;
        g_BreloDB.m_laser_on = 0;
    }
    void TearDown() override {
        // g_BreloDB only borrows the library, which is a member of this fixture. The pointer is
        // cleared before the library is unloaded and destroyed.
        g_BreloDB.m_commp = nullptr;
        brelo::SetProgramFolderForTests("");
        lib.Unload();
    }
    // Parameters as the laser unit reports them.
    void SetParams(std::uint8_t kind, std::vector<std::int32_t> field, std::vector<std::int32_t> galvo) {
        ASSERT_EQ(lib.DCLOpenDevice(u"Graver 5 USB 0002", 1, 2), 0);
        // The length is passed in bytes, four for each 32-bit value.
        ASSERT_EQ(lib.ExSetDevParam2(0x62, u"", 100, field.data(), std::int32_t(field.size() * 4)), 0);
        ASSERT_EQ(lib.ExSetDevParam2(0x62, u"", 99, &kind, 1), 0);
        // An empty list sends nothing, which leaves the unit without galvo values.
        if (!galvo.empty()) { ASSERT_EQ(lib.ExSetDevParam2(0x62, u"", 70, galvo.data(), std::int32_t(galvo.size() * 4)), 0); }
        lib.DCLCloseDevice();
    }
    std::string Key(const char* key) {
        return QString::fromStdU16String(brelo::GetPrivateProfileString(
                                              u"LMC_CFG", QString::fromLatin1(key).toStdU16String(), u"<none>",
                                              g_BreloDB.LaserConfigPath().toStdString()))
            .toStdString();
    }
    brelo::testing::TempDir dir;
    CBreloCommander lib;
};

}  // namespace

TEST_F(LaserSetup, FindsTheUnitWritesItsCalibrationAndConnects) {
    // For kind 1 the field size and the angle are written as they are and the offsets are divided
    // by ten: 25 becomes 2.5 and -30 becomes -3. Galvo factors are divided by 10000, so 12345
    // becomes 1.2345 and the last 4 becomes 0.0004.
    SetParams(1, {1100, 25, -30, 5}, {1, 1, 12345, 10000, 9999, 1, 1, 10001, 2, 3, 4});
    EXPECT_EQ(g_BreloDB.InitLaserPX(QString()), 1);
    EXPECT_EQ(g_BreloDB.m_laser_on, 1);
    EXPECT_EQ(Key("FIELDSIZE"), "1.100000e+03");
    EXPECT_EQ(Key("FIELDOFFSETX"), "2.500000e+00");
    EXPECT_EQ(Key("FIELDOFFSETY"), "-3.000000e+00");
    EXPECT_EQ(Key("FIELDANGLE"), "5.000000e+00");
    EXPECT_EQ(Key("GALVOX"), "1");
    EXPECT_EQ(Key("GALVONEGATE0"), "1");
    EXPECT_EQ(Key("GALVOASPECT0"), "1.234500e+00");
    EXPECT_EQ(Key("GALVOTRAPEDISTOR1"), "4.000000e-04");
}

TEST_F(LaserSetup, KindTwoDividesByTenAndWritesNothingWithoutGalvoValues) {
    // With kind 2 the size and the angle are divided by ten too: 1200 becomes 120 and 900 becomes
    // 90.
    SetParams(2, {1200, 10, 10, 900}, {});
    // Kind 2 has no galvo values: the file is left as it was.
    EXPECT_EQ(g_BreloDB.InitLaserPX(QStringLiteral("Graver 5 USB 0002")), 1);
    EXPECT_FALSE(QFile::exists(g_BreloDB.LaserConfigPath()));
    // The writer itself, given every value.
    ASSERT_EQ(lib.DCLOpenDevice(u"Graver 5 USB 0002", 1, 2), 0);
    const std::int32_t field[4] = {1200, 10, 10, 900};
    const std::int32_t galvo[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(g_BreloDB.SaveLaserPXConfig(2, field, galvo), 1);
    EXPECT_EQ(Key("FIELDSIZE"), "1.200000e+02");
    EXPECT_EQ(Key("FIELDANGLE"), "9.000000e+01");
    // A single zero among the field values, here the X offset, is enough for the writer to refuse
    // the set.
    const std::int32_t zero[4] = {1200, 0, 10, 900};
    EXPECT_EQ(g_BreloDB.SaveLaserPXConfig(2, zero, galvo), 0);
    lib.DCLCloseDevice();
}

TEST_F(LaserSetup, UnknownKindAndNoLaserDevice) {
    // Kind 7 is not known to the set-up, so the laser stays off.
    SetParams(7, {1, 1, 1, 1}, {});
    EXPECT_EQ(g_BreloDB.InitLaserPX(QStringLiteral("Graver 5 USB 0002")), 0);
    EXPECT_EQ(g_BreloDB.m_laser_on, 0);
    // Set by hand, so that an unchanged flag can be told from one that was reset to 0.
    g_BreloDB.m_laser_on = 1;
    EXPECT_EQ(g_BreloDB.InitLaserPX(QStringLiteral("BRELO-P USB 0001")), 1);  // no laser named: unchanged
}
