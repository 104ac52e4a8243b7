// The image check, the download header and its CRC, and the folder kept
// for a chosen file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DevDlg.h"
#include "FermoltDlg.h"
#include "Firmware.h"
#include "platform/Text.h"
#include "testing/TempDir.h"

namespace fermolt::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Filler(std::size_t n) { return Bytes(n, 0x5A); }
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(FirmwareCrc, CheckValueAndHeaderCoverage) {
    const Bytes digits = Text("123456789");
    EXPECT_EQ(UpdateCRC32(0, digits.data(), digits.size()), 0x89A1897Fu);

    const Bytes image = Filler(100);
    const Bytes download = BuildDownload(0x40, kSubNone, image);
    ASSERT_EQ(download.size(), 120u);
    // The CRC runs over header bytes 0-15 and the image, never its own field.
    Bytes covered(download.begin(), download.begin() + 16);
    covered.insert(covered.end(), image.begin(), image.end());
    const std::uint32_t crc = UpdateCRC32(0, covered.data(), covered.size());
    EXPECT_EQ(download[16] | download[17] << 8 | download[18] << 16 | static_cast<std::uint32_t>(download[19]) << 24,
              crc);
    Bytes changed = image;
    changed[50] ^= 1;
    EXPECT_NE(BuildDownload(0x40, kSubNone, changed)[16], download[16]);
    EXPECT_NE(BuildDownload(0x40, kSubNone, Filler(101))[16], download[16]);
}

TEST(FirmwareHeader, BytesByModule) {
    struct Case {
        std::uint8_t module, sub;
        std::uint32_t length;
        Bytes first16;
    };
    const Case cases[] = {
        {0x40, kSubNone, 0x12345, {0x7E, 0x7C, 0x7A, 0x78, 0x50, 0, 0, 0, 0, 0, 0, 0, 0x45, 0x23, 0x01, 0x00}},
        {0x61, kSubNone, 16, {0x7E, 0x7C, 0x7A, 0x78, 0x46, 0, 0x01, 0, 0, 0, 0, 0, 0x10, 0, 0, 0}},
        {0x23, kSubController, 1, {0x7E, 0x7C, 0x7A, 0x78, 'G', 0, 0x03, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {0x20, kSubHopper, 1, {0x7E, 0x7C, 0x7A, 0x78, 'H', 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {0x90, kSubNone, 2, {0x7E, 0x7C, 0x7A, 0x78, 'M', 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}},
        {0x30, kSubNone, 2, {0x7E, 0x7C, 0x7A, 0x78, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::uint8_t h[20];
        std::fill(std::begin(h), std::end(h), 0xEE);
        FirmwareHeader(h).Init(c.module, c.sub, c.length);
        EXPECT_EQ(Bytes(h, h + 16), c.first16) << std::hex << int(c.module);
        EXPECT_EQ(Bytes(h + 16, h + 20), Bytes(4, 0)) << "no CRC before ComputeCRC";
    }
}

TEST(FirmwareCheck, ImagesByModule) {
    const std::string hopper = "Brelo P Hopper/Stacker ver";
    const std::string laminator = "Brelo P Laminator ver";
    const std::string flipper = "Brelo P Flipper ver";
    struct Case {
        const char* name;
        Bytes image;
        std::uint8_t type, sub;
        bool accepted;
    };
    const Bytes atEnd = Cat(Filler(40), Text(laminator));
    const Bytes cut = Cat(Filler(40), Text(laminator.substr(0, laminator.size() - 1)));
    const Bytes twoMarkers = Cat(Cat(Text(flipper), Filler(8)), Text(laminator));
    const Bytes hopperImage = Cat(Text(hopper), Filler(8));
    const Case cases[] = {
        {"marker at the very end", atEnd, 0x50, kSubNone, true},
        {"marker cut by the end", cut, 0x50, kSubNone, false},
        {"cut marker is no marker", cut, 0x40, kSubNone, true},
        {"flipper image with a laminator marker", twoMarkers, 0x60, kSubNone, false},
        {"... is a laminator image", twoMarkers, 0x50, kSubNone, true},
        {"hopper image, input hopper", hopperImage, 0x10, kSubNone, true},
        {"hopper image, output hopper", hopperImage, 0x70, kSubNone, true},
        {"hopper image, multi-input hopper part", hopperImage, 0x20, kSubHopper, true},
        {"hopper image, multi-input controller", hopperImage, 0x20, kSubController, false},
        {"hopper image, printer", hopperImage, 0x40, kSubNone, false},
        {"empty, printer", {}, 0x40, kSubNone, true},
        {"empty, encoder", {}, 0x30, kSubNone, true},
        {"empty, internal encoder", {}, 0x90, kSubNone, true},
        {"empty, multi-input controller", {}, 0x20, kSubController, true},
        {"empty, multi-input hopper part", {}, 0x20, kSubHopper, false},
        {"empty, input hopper", {}, 0x10, kSubNone, false},
        {"empty, laminator", {}, 0x50, kSubNone, false},
        {"empty, flipper", {}, 0x60, kSubNone, false},
        {"empty, output hopper", {}, 0x70, kSubNone, false},
    };
    brelo::testing::TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(IsImageFor(c.type, c.sub, c.image), c.accepted) << c.name;
        const std::string path =
            dir.Write("image" + std::to_string(n++) + ".bin", std::string(c.image.begin(), c.image.end()));
        EXPECT_EQ(CDevDlg::CheckFirmwareFile(c.type, c.sub, brelo::Utf8ToU16(path)), c.accepted) << c.name;
    }
}

TEST(FirmwareCheck, SizeLimitAndUnreadableFiles) {
    brelo::testing::TempDir dir;
    const std::string marker = "Brelo P Flipper ver";
    std::string largest(0xFFFFF - marker.size(), 'x');
    largest += marker;  // searched to its very last byte
    const std::string ok = dir.Write("largest.bin", largest);
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(ReadImageFile(ok, bytes), ImageRead::Ok);
    EXPECT_EQ(bytes.size(), 0xFFFFFu);
    EXPECT_TRUE(IsImageFor(0x60, kSubNone, bytes));

    const std::string big = dir.Write("big.bin", std::string(0x100000, 'x'));
    EXPECT_EQ(ReadImageFile(big, bytes), ImageRead::TooLarge);
    EXPECT_FALSE(CDevDlg::CheckFirmwareFile(0x40, kSubNone, brelo::Utf8ToU16(big)));
    EXPECT_EQ(ReadImageFile(dir.File("missing.bin"), bytes), ImageRead::CannotOpen);
    EXPECT_EQ(ReadImageFile(dir.path(), bytes), ImageRead::CannotOpen);  // a folder
}

TEST(FermoltNames, ConnectionKindsFoldersAndModuleNames) {
    struct Kind {
        std::u16string name;
        int kind;
    };
    for (const Kind& k : {Kind{u"", 0}, Kind{u"BRELO-P [USB:0001]", 1}, Kind{u"BRELO-P [x] USB", 1},
                          Kind{u"USB BRELO-P [NET:10.0.0.9]", 3}, Kind{u"BRELO-P USB", 3},
                          Kind{u"BRELO-P [NET] [USB]", 1}})
        EXPECT_EQ(CFermoltDlg::ConnectionKindOf(k.name), k.kind) << brelo::U16ToUtf8(k.name);

    EXPECT_EQ(CDevDlg::FolderOf(u"/a.bin"), u"/");
    EXPECT_EQ(CDevDlg::FolderOf(u"/images/a.bin"), u"/images");
    EXPECT_EQ(CDevDlg::FolderOf(u"/home/u/fw/a.bin"), u"/home/u/fw");

    EXPECT_EQ(CDevDlg::GetModuleName(0x20, kSubHopper), u"Multi-Input-Hopper Hopper");
    EXPECT_EQ(CDevDlg::GetModuleName(0x20, 0x33), u"");
    EXPECT_EQ(CDevDlg::GetModuleName(0x30, kSubNone), u"Enoder");
    EXPECT_EQ(CDevDlg::GetModuleName(0xA0, kSubNone), u"* unknown device *");
    EXPECT_EQ(CDevDlg::FileFilter(0x20, kSubController), "Multi-Input-Hopper Controller Binary File (*.bin)|*.bin||");
    EXPECT_TRUE(CDevDlg::FileFilter(0x30, kSubNone).isEmpty());
    EXPECT_EQ(std::u16string(CFermoltDlg::LastFolderValue(0x90)), u"InternalEncoderDir");
}

}  // namespace
}  // namespace fermolt::test
