// The laser set-up dialog against the virtual printer's laser unit: its
// parameter blocks read and written, the status bits that forbid writing,
// and the galvo controller's settings file written on Close.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>

#include "database/CBreloDB.h"
#include "issuing/LaserConfDlg.h"
#include "issuing/tests/IssuingSupport.h"
#include "platform/Paths.h"
#include "printlib/BreloCommander.h"
#include "core/Globals.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"

namespace {

using brelo::testing::ScriptedDialogs;
using brelo::vprinter::VirtualPrinter;

// Runs CLaserConfDlg on a virtual printer whose laser blocks come from a printers.ini written for
// each test. Values are typed into controls by id, Store sends them to the unit, and Block reads
// them back through a library binding separate from the dialog's. Each test must configure the
// printer before creating the dialog, which loads its fields from the unit. Message boxes are
// answered by ScriptedDialogs, matched by message key.
const char* kLaserDevice = "Graver 5 USB 0002";

// The first printer lacks module 0x62, so the dialog has to pick the second one. The laser keys
// are appended last and therefore belong to [Printer2].
std::string Printers(const std::string& laserKeys) {
    return "[Printers]\nCount=2\n"
           "[Printer1]\nLibrary=P\nName=BRELO-P [USB:0001]\nDeviceName=BRELO-P USB 0001\nModules=0x10,0x40,0x70\n"
           "[Printer2]\nLibrary=P\nName=Graver 5 Laser [USB:0002]\nDeviceName=Graver 5 USB 0002\n"
           "Modules=0x10,0x40,0x62,0x70\nLaserSerial=GRV5-2026-000042\n" +
           laserKeys;
}

// The unit holds whole numbers: positions in tenths (150 is shown as 15.0) and galvo factors in
// ten-thousandths (10100 is 1.0100). After the leading 600, the power values come in pairs, 600
// dpi first and 1200 dpi second: levels 10 and 12, then 56 and 46.
const char* kFactory =
    "LaserSetupVersion=2\nLaserPosition=150,5,-5,10\nLaserGalvo=1,1,10000,10100,9900,10000,1,10000,10000,10000,9000\n"
    "LaserPower=600,10,12,56,46,75,77,200,100,144,120,500,510,520,530,540,550\n";

class LaserConf : public ::testing::Test {
protected:
    void SetUp() override {
        issuingtest::KeyTexts({"M0084", "M0096", "M0100", "M0101", "M0102", "M0110", "M0111", "M0112", "M0113",
                               "M0114"});
        oldFolder = brelo::ProgramFolder();
        brelo::SetProgramFolderForTests(dir.path() + "/");
        ASSERT_TRUE(g_BreloCommander.Load(brelo::testing::BinDir() + "/BreloCommP.so"));
        g_BreloDB.m_commp = &g_BreloCommander;
    }
    void TearDown() override {
        // Cleared before the library is unloaded, so that the database keeps no pointer to an
        // unloaded binding.
        g_BreloDB.m_commp = nullptr;
        g_BreloCommander.Unload();
        brelo::SetProgramFolderForTests(oldFolder);
    }
    void Configure(const std::string& laserKeys) {
        dir.Write("printers.ini", Printers(laserKeys));
        ASSERT_TRUE(VirtualPrinter::Instance().Configure(dir.File("printers.ini")));
    }
    // A block as the unit holds it, read through a binding of the test's own.
    std::vector<std::int32_t> Block(std::int32_t id, int count) {
        // A failed load or open returns an empty vector, which can't equal an expected block.
        CBreloCommander lib;
        std::vector<std::int32_t> v(static_cast<std::size_t>(count));
        if (!lib.Load(brelo::testing::BinDir() + "/BreloCommP.so")) return {};
        if (lib.DCLOpenDevice(u"Graver 5 USB 0002", 1, 2) != 0) return {};
        // The last argument is the size in bytes: four values of 32 bits are 16.
        lib.ExGetDevParam2(0x62, u"", id, v.data(), count * 4);
        lib.DCLCloseDevice();
        return v;
    }
    QString Text(CLaserConfDlg& d, int id) { return d.GetDlgItemText(id); }
    brelo::testing::TempDir dir;
    std::string oldFolder;  // the program folder before the test
};

TEST_F(LaserConf, ShowsTheUnitsBlocks) {
    Configure(kFactory);
    CLaserConfDlg d;
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.m_deviceName, QString::fromLatin1(kLaserDevice));
    EXPECT_EQ(Text(d, 2089), QStringLiteral("GRV5-2026-000042"));
    EXPECT_EQ(Text(d, 2106), QStringLiteral("2"));
    EXPECT_EQ(Text(d, 1751), QStringLiteral("15.0"));
    EXPECT_EQ(Text(d, 1813), QStringLiteral("0.5"));
    EXPECT_EQ(Text(d, 1814), QStringLiteral("-0.5"));
    EXPECT_EQ(Text(d, 1721), QStringLiteral("1.0"));
    EXPECT_EQ(Text(d, 1759), QStringLiteral("1.0000"));
    EXPECT_EQ(Text(d, 1756), QStringLiteral("1.0100"));
    EXPECT_EQ(Text(d, 1762), QStringLiteral("0.9000"));
    EXPECT_EQ(d.IsDlgButtonChecked(1651), brelo::BST_CHECKED);
    EXPECT_EQ(d.Item<QComboBox>(1683)->currentText(), QStringLiteral("600"));
    EXPECT_EQ(d.Item<QComboBox>(1697)->currentText(), QStringLiteral("10"));
    EXPECT_EQ(Text(d, 1744), QStringLiteral("56"));
    // 200 / 255 is 78.4 %, shown as 78; further down 132 / 255 is 51.8 %, shown as 52, so the
    // percentage is rounded to the nearest whole number.
    EXPECT_EQ(Text(d, 1777), QStringLiteral("78"));  // 200 of 255
    EXPECT_EQ(Text(d, 1745), QStringLiteral("500"));

    // The other resolution, and back: what was typed for 600 dpi stays.
    d.SetDlgItemText(1744, QStringLiteral("60"));
    d.Item<QComboBox>(1683)->setCurrentIndex(1);
    // The test calls the handler itself after setting the index; the same goes for
    // OnPowerLevelChange below.
    d.OnDpiChange();
    EXPECT_EQ(d.Item<QComboBox>(1697)->currentText(), QStringLiteral("12"));
    EXPECT_EQ(Text(d, 1744), QStringLiteral("46"));
    d.Item<QComboBox>(1683)->setCurrentIndex(0);
    d.OnDpiChange();
    EXPECT_EQ(Text(d, 1744), QStringLiteral("60"));

    // The level sets its power values.
    d.Item<QComboBox>(1697)->setCurrentIndex(4);  // level 5 at 600 dpi
    d.OnPowerLevelChange();
    EXPECT_EQ(Text(d, 1744), QStringLiteral("51"));
    EXPECT_EQ(Text(d, 1791), QStringLiteral("70"));
    EXPECT_EQ(Text(d, 1778), QStringLiteral("52"));  // 132 of 255
}

TEST_F(LaserConf, StoreChecksThePositionAndWritesTheBlocks) {
    Configure(kFactory);
    CLaserConfDlg d;
    ASSERT_TRUE(d.Create());
    {
        ScriptedDialogs boxes;
        boxes.AnswerMessageBox(brelo::IDOK, u"M0110\r\nM0101");
        // 8.9 is 89 tenths, one below the least accepted 90. The whole store is refused, so the
        // block read afterwards is still the factory one.
        d.SetDlgItemText(1751, QStringLiteral("8.9"));
        d.Store();
    }
    EXPECT_EQ(Block(100, 4), (std::vector<std::int32_t>{150, 5, -5, 10}));
    EXPECT_TRUE(d.GetDlgItem(1612)->isEnabled());

    d.SetDlgItemText(1751, QStringLiteral("9.0"));
    d.SetDlgItemText(1813, QStringLiteral("-2.0"));
    d.SetDlgItemText(1759, QStringLiteral("0.9000"));  // scales at least 1.0000
    d.SetDlgItemText(1756, QStringLiteral("1.2000"));  // corrections at most 1.1250
    d.SetDlgItemText(1757, QStringLiteral("1.2"));
    d.SetDlgItemText(1758, QStringLiteral("0.5"));  // and at least 0.8750
    d.CheckDlgButton(1652, brelo::BST_UNCHECKED);
    d.SetDlgItemText(1745, QStringLiteral("2000"));  // speeds at most 1600
    d.SetDlgItemText(1777, QStringLiteral("50"));
    d.Store();
    EXPECT_EQ(Block(100, 4), (std::vector<std::int32_t>{90, -20, -5, 10}));
    // Position by position: 0.9000 is raised to 10000, 1.2000 and 1.2 are cut to 11250, 0.5 is
    // raised to 8750, and the cleared box 1652 gives the 0. The last four values were not edited
    // and keep their factory numbers.
    EXPECT_EQ(Block(70, 11),
              (std::vector<std::int32_t>{1, 1, 10000, 11250, 11250, 8750, 0, 10000, 10000, 10000, 9000}));
    const auto power = Block(110, 17);
    ASSERT_EQ(power.size(), 17u);
    EXPECT_EQ(power[0], 600);
    // 127.5 is rounded up.
    EXPECT_EQ(power[7], 128);   // 50 % of 255
    EXPECT_EQ(power[11], 1600);
    EXPECT_EQ(power[12], 510);  // the 1200 dpi values are not written
}

TEST_F(LaserConf, SetupVersionOneHidesAndKeepsTheGalvoBlock) {
    Configure("LaserSetupVersion=1\nLaserPosition=15,5,5,10\nLaserGalvo=1,1,10000,10000,10000,10000,1,10000,10000,"
              "10000,10000\n");
    CLaserConfDlg d;
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(Text(d, 1751), QStringLiteral("15"));  // whole numbers in version 1
    EXPECT_EQ(Text(d, 1721), QStringLiteral("10"));
    EXPECT_EQ(Text(d, 1759), QString());
    EXPECT_FALSE(d.GetDlgItem(1759)->isEnabled());
    EXPECT_EQ(d.IsDlgButtonChecked(1651), brelo::BST_UNCHECKED);
    // Cleared after Create, so the log holds just the calls made by the two Store attempts.
    VirtualPrinter::Instance().ClearCallLog();
    {
        ScriptedDialogs boxes;
        boxes.AnswerMessageBox(brelo::IDOK, u"M0110");  // 15 is below 90 as a whole number
        d.Store();
    }
    d.SetDlgItemText(1751, QStringLiteral("100"));
    d.Store();
    EXPECT_EQ(Block(100, 4), (std::vector<std::int32_t>{100, 5, 5, 10}));
    int writes = 0;
    for (const auto& c : VirtualPrinter::Instance().CallLog()) {
        if (c.entry != "BreloP_ExSetDevParam2") continue;
        ++writes;
        // 70 is the galvo block's id, as in Block(70, 11); no write may carry it.
        EXPECT_EQ(c.args.find(", 70,"), std::string::npos) << c.args;
    }
    // Guards the loop above: with no writes logged it would pass without checking anything.
    EXPECT_GT(writes, 2);
    EXPECT_EQ(Block(70, 11)[2], 10000);
}

TEST_F(LaserConf, StatusBitsForbidWriting) {
    struct Case {
        std::uint64_t bits;
        const char16_t* key;
    };
    for (const Case& c : {Case{1ull << 24, u"M0084"}, Case{1ull << 19, u"M0096"}, Case{1ull << 17, u"M0096"}}) {
        Configure(kFactory);
        CLaserConfDlg d;
        ASSERT_TRUE(d.Create());
        // Set after the dialog is open, so Store must ask the unit for its status instead of
        // relying on what Create saw.
        ASSERT_TRUE(VirtualPrinter::Instance().SetModuleStatus(kLaserDevice, 0x62, c.bits));
        // An acceptable position, so the status bit is the one reason left for the refusal.
        d.SetDlgItemText(1751, QStringLiteral("12.0"));
        {
            ScriptedDialogs boxes;
            boxes.AnswerMessageBox(brelo::IDOK, c.key);
            d.Store();
            EXPECT_EQ(boxes.UnexpectedCount(), 0);
        }
        EXPECT_EQ(Block(100, 4)[0], 150);
        EXPECT_TRUE(d.GetDlgItem(1612)->isEnabled());
        ScriptedDialogs boxes;  // Close still writes the settings file after the box
        boxes.AnswerMessageBox(brelo::IDOK, c.key);
        d.CancelLaser();
        EXPECT_TRUE(QFile::exists(g_BreloDB.LaserConfigPath()));
        // Removed so that the next case's exists check can't be met by this case's file.
        QFile::remove(g_BreloDB.LaserConfigPath());
    }
}

TEST_F(LaserConf, CloseWritesTheControllerSettingsAndKeysDoNothing) {
    Configure(kFactory);
    CLaserConfDlg d;
    ASSERT_TRUE(d.Create());
    // Escape and Return would by default close a Qt dialog or press its default button. They are
    // sent to the window, an edit field and a button, and the dialog must stay visible.
    for (auto [target, key] : {std::pair<QWidget*, int>{d.widget(), Qt::Key_Escape}, {d.GetDlgItem(1751), Qt::Key_Return},
                               {d.GetDlgItem(1612), Qt::Key_Return}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }
    EXPECT_TRUE(d.widget()->isVisible());
    d.SetDlgItemText(1751, QStringLiteral("12.5"));
    d.Store();
    d.Item<QAbstractButton>(1600)->click();
    EXPECT_FALSE(d.widget()->isVisible());
    // Read back with a plain scan of the file's lines.
    QFile f(g_BreloDB.LaserConfigPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    // A file starting with the bytes FF FE is read as UTF-16 after skipping those two bytes,
    // anything else as UTF-8, so the check doesn't depend on which encoding was written.
    const QString text = raw.startsWith("\xFF\xFE")
                             ? QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData() + 2),
                                                  (raw.size() - 2) / 2)
                             : QString::fromUtf8(raw);
    // The file holds real units in exponent form, not the block's tenths: 12.5 is 1.250000e+01,
    // and the offset of -5 tenths is -5.000000e-01.
    EXPECT_TRUE(text.contains(QStringLiteral("FIELDSIZE=1.250000e+01"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("FIELDOFFSETY=-5.000000e-01"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("GALVONEGATE1=1"))) << text.toStdString();
}

TEST_F(LaserConf, NoLaserPrinterClosesAtOnce) {
    dir.Write("printers.ini", "[Printers]\nCount=1\n[Printer1]\nLibrary=P\nName=BRELO-P [USB:0001]\n"
                              "DeviceName=BRELO-P USB 0001\nModules=0x10,0x40\n");
    ASSERT_TRUE(VirtualPrinter::Instance().Configure(dir.File("printers.ini")));
    ScriptedDialogs boxes;
    boxes.AnswerMessageBox(brelo::IDOK, u"M0100");
    CLaserConfDlg d;
    // DoModal has to return by itself: with no module 0x62 on the one printer, nothing here would
    // close an open dialog.
    EXPECT_EQ(d.DoModal(), brelo::IDCANCEL);
    EXPECT_EQ(boxes.UnexpectedCount(), 0);
}

TEST(LaserScaledDecimal, Cases) {
    struct Case {
        const char* text;
        int digits;
        std::int64_t expected;
    };
    // The result is the number times ten to the power of digits, cut and not rounded: "-2.05" with
    // one digit is -20, "1.23456" with four is 12345. Leading blanks are skipped, reading stops at
    // the first foreign character ("7.5x" gives 75), and text without a number gives 0.
    const Case cases[] = {{"8.9", 1, 89},      {"9.0", 1, 90},     {"-2.05", 1, -20}, {"1.2", 4, 12000},
                          {"0.9000", 4, 9000}, {"1.23456", 4, 12345}, {" 12", 0, 12},  {"abc", 1, 0},
                          {"7.5x", 1, 75},     {"", 4, 0}};
    for (const Case& c : cases) EXPECT_EQ(ScaledDecimal(QString::fromLatin1(c.text), c.digits), c.expected) << c.text;
}

}  // namespace
