// The contactless page against the virtual printer's emulated card, and
// its frames and answer decoding as tables.
#include <QPlainTextEdit>
#include <cstdlib>
#include <filesystem>

#include "RfFrames.h"
#include "SubDlgBarcode.h"
#include "SubDlgRF.h"
#include "TravikFixture.h"

using namespace travik;
using namespace travik::test;

namespace {

class RfPageTest : public TravikTest {
protected:
    void SetUp() override {
        TravikTest::SetUp();
        std::string ini = kPrintersIni;
        ini.insert(ini.find("MagEncoder=0x40\n") + 16, "RFReader1=Printer Reader\nRFReader2=Flipper Reader\n");
        ASSERT_TRUE(vp().Configure(dir_.Write("printers.ini", ini)));
    }
    CSubDlgRF& RF() { return *dynamic_cast<CSubDlgRF*>(dlg_->FindPage(IDD_PAGE_RF)); }
    QComboBox* C(int id) { return RF().Item<QComboBox>(id); }
    void Choose(int id, int index) {
        C(id)->setCurrentIndex(index);
        RF().SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(static_cast<std::uint16_t>(id), brelo::CBN_SELCHANGE));
    }
    // The frames the reader received, as hexadecimal text.
    static std::vector<std::string> Frames() {
        std::vector<std::string> out;
        for (const auto& a : ArgsOf("BreloP_RFTransmit2")) {
            const auto open = a.find('['), close = a.find(']');
            out.push_back(a.substr(open + 1, close - open - 1));
        }
        return out;
    }
};

TEST_F(RfPageTest, ModuleAndReaderPairing) {
    Connected();
    EXPECT_EQ(Entries(C(IDC_RF_MODULE)), (std::vector<std::string>{"Printer [40]=40", "Flipper [60]=60", "Flipper [62]=62"}));
    EXPECT_EQ(Entries(C(IDC_RF_READER)), (std::vector<std::string>{"Printer Reader=1", "Flipper Reader=2"}));
    Choose(IDC_RF_READER, 1);
    EXPECT_EQ(RF().GetSelectedModule(), 0x60);  // the first flipper
    Choose(IDC_RF_MODULE, 0);
    EXPECT_EQ(C(IDC_RF_READER)->currentIndex(), 0);
    Choose(IDC_RF_MODULE, 2);
    EXPECT_EQ(C(IDC_RF_READER)->currentIndex(), 1);
    Choose(IDC_RF_READER, 0);
    EXPECT_EQ(RF().GetSelectedModule(), 0x40);

    // No module with a reader: the field buttons go dark.
    BreloPModuleList list{};
    list.count = 2;
    list.modules[0] = 0x10, list.modules[1] = 0x70;
    RF().SetDeviceInfo(list);
    for (int id : {IDC_RF_POWER_ON, IDC_RF_POWER_OFF, IDC_RF_ATR}) EXPECT_FALSE(RF().GetDlgItem(id)->isEnabled()) << id;
    vp().ClearCallLog();
    RF().OnMoveToRf();  // nothing to move
    EXPECT_TRUE(Calls().empty());
}

TEST_F(RfPageTest, WriteThenReadBackOnTheCard) {
    Connected();
    dlg_->OnBnClickedPreemption();
    ASSERT_EQ(dlg_->Commander().CardMove2(std::uint8_t{0x10}, std::uint8_t{0}, std::uint8_t{0x60}, std::uint8_t{0},
                                          std::int32_t{0}),
              0);
    Choose(IDC_RF_MODULE, 1);
    vp().ClearCallLog();
    RF().OnMoveToRf();
    EXPECT_EQ(ArgsOf("BreloP_CardMovePosition"), (std::vector<std::string>{"0x60, 3"}));
    RF().OnPowerOn();
    EXPECT_FALSE(RF().GetDlgItemText(IDC_RF_ATR).isEmpty());
    RF().OnGetUid();
    EXPECT_EQ(RF().GetDlgItemText(IDC_RF_UID), "04 A1 B2 C3 D4 E5 80");
    RF().OnAuth();
    RF().SetDlgItemText(IDC_RF_WRITE_DATA, "ABC");
    C(IDC_RF_SIDE)->setCurrentIndex(0);
    RF().OnWriteBlock();
    RF().OnReadBlock();
    EXPECT_EQ(RF().GetDlgItemText(IDC_RF_READ_DATA), "ABC");
    EXPECT_EQ(Frames(), (std::vector<std::string>{
                            "FD 00 00 00 01 17", "FD 2F 00 00 06 FF FF FF FF FF FF",
                            "FD 37 00 00 11 04 41 42 43 00 00 00 00 00 00 00 00 00 00 00 00 00", "FD 35 00 00 01 04"}));
    EXPECT_TRUE(Log().contains("> RF_GET_UID ... OK\n      UID : [ 04 A1 B2 C3 D4 E5 80 ]\n"));
    EXPECT_TRUE(Log().contains("> RF_WRITE_BLOCK block=4 side=1 ... OK\n      <<< [ 00 90 00 ]\n"));
    EXPECT_TRUE(BoxTexts().empty());

    // A wrong key: the read answer is a failure and the data stay.
    RF().SetDlgItemText(IDC_RF_KEY, "ff ff ff ff ff ff");
    RF().OnAuth();
    RF().SetDlgItemText(IDC_RF_READ_DATA, "kept");
    RF().OnReadBlock();
    EXPECT_EQ(Frames()[4], "FD 2F 00 00 06 00 00 00 00 00 00");
    EXPECT_EQ(RF().GetDlgItemText(IDC_RF_READ_DATA), "kept");
    // An empty block number asks for one and sends nothing.
    RF().SetDlgItemText(IDC_RF_BLOCK, "");
    RF().OnWriteBlock();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Please, input 'Block' address."}));
    EXPECT_EQ(Frames().size(), 6u);
    RF().OnPowerOff();
    dlg_->OnBnClickedConnect();
    // Without a device every command fails with -1.
    ClearBoxes();
    RF().OnPowerOn();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Failed - error : 0xFFFFFFFF"}));
}

// The page's default module is the printer: its reader is reached by the
// sensor move (option 3), with no preemption, and a move away ends the field.
TEST_F(RfPageTest, PrinterReaderThroughTheSensorMove) {
    Connected();
    ASSERT_EQ(RF().GetSelectedModule(), 0x40);
    RF().OnMoveToRf();  // no card inside yet
    EXPECT_EQ(RF().m_nLastResult, BL_F_NOCARDISINSIDE);
    ASSERT_EQ(dlg_->Commander().CardMove2(std::uint8_t{0x10}, std::uint8_t{0}, std::uint8_t{0x40}, std::uint8_t{0},
                                          std::int32_t{0}),
              0);
    ClearBoxes();
    vp().ClearCallLog();
    RF().OnMoveToRf();
    EXPECT_EQ(RF().m_nLastResult, 0);
    EXPECT_EQ(ArgsOf("BreloP_CardMoveSensor"), (std::vector<std::string>{"0x40, 3, 0, 0"}));
    RF().OnPowerOn();
    EXPECT_EQ(RF().m_nLastResult, 0);
    EXPECT_FALSE(RF().GetDlgItemText(IDC_RF_ATR).isEmpty());
    RF().OnGetUid();
    EXPECT_EQ(RF().GetDlgItemText(IDC_RF_UID), "04 A1 B2 C3 D4 E5 80");
    EXPECT_TRUE(BoxTexts().empty());

    // A positioning move of another kind takes the card from the reader.
    ASSERT_EQ(dlg_->Commander().CardMoveSensor(std::uint8_t{0x40}, std::int32_t{0}, std::int32_t{-430}, std::int32_t{0}), 0);
    RF().OnPowerOn();
    EXPECT_EQ(RF().m_nLastResult, BL_F_MOVEPOSITION);
}

// On exactly the configuration the first start writes (run.sh's script, run
// into a fresh home): Travik lists the BRELO-P, its RF page answers on the
// printer's reader and its Barcode page on the flipper's scanner.
TEST_F(RfPageTest, FirstStartConfigurationAnswersEveryPage) {
    const std::string home = dir_.path() + "/home", root = dir_.path() + "/root";
    const std::string cmd = "HOME='" + home + "' BRELO_ROOT='" + root + "' bash '" + brelo::testing::SourceDir() +
                            "/scripts/first-start.sh' '" + brelo::testing::SourceDir() + "/samples/Demo' >/dev/null";
    std::filesystem::create_directories(home);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    ASSERT_TRUE(vp().Configure(root + "/printers.ini"));
    CTravikDlg& d = Open();
    EXPECT_EQ(Entries(d.Item<QComboBox>(IDC_DEVICE_LIST)), (std::vector<std::string>{"BRELO-P Virtual USB=0"}));
    d.OnBnClickedConnect();
    ASSERT_TRUE(d.IsConnected());
    EXPECT_EQ(Entries(C(IDC_RF_READER)), (std::vector<std::string>{"BRELO-P Virtual Contactless=1"}));
    ASSERT_EQ(d.Commander().CardMove2(std::uint8_t{0x10}, std::uint8_t{0}, std::uint8_t{0x40}, std::uint8_t{0},
                                      std::int32_t{0}),
              0);
    ClearBoxes();
    RF().OnMoveToRf();
    RF().OnPowerOn();
    RF().OnGetUid();
    EXPECT_FALSE(RF().GetDlgItemText(IDC_RF_UID).isEmpty());
    // The card on to the flipper, where the scanner reads it.
    ASSERT_EQ(d.Commander().CardMove2(std::uint8_t{0x40}, std::uint8_t{0}, std::uint8_t{0x60}, std::uint8_t{0},
                                      std::int32_t{0}),
              0);
    auto* scanner = dynamic_cast<CSubDlgBarcode*>(d.FindPage(IDD_PAGE_BARCODE));
    ASSERT_NE(scanner, nullptr);
    scanner->OnSetScanningArea();
    scanner->OnGetVersion();
    scanner->OnScanning();
    scanner->OnReadBarcodeData();
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    EXPECT_TRUE(scanner->Item<QPlainTextEdit>(IDC_BC_TEXTS)->toPlainText().contains("BRELO-0001"));
}

TEST(RfFrames, KeysAndBlockFrames) {
    struct KeyCase {
        const char* text;
        std::array<std::uint8_t, 6> key;
    };
    for (const KeyCase& c : std::initializer_list<KeyCase>{
             {"FF FF FF FF FF FF", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
             {"ab cd ef 12 34 56", {0x12, 0x34, 0x56, 0, 0, 0}},  // lower case letters are dropped
             {"A0B1C", {0xA0, 0xB1, 0, 0, 0, 0}},
             {"", {0, 0, 0, 0, 0, 0}},
             {"01-02:03 04 05 06 07", {1, 2, 3, 4, 5, 6}},
         })
        EXPECT_EQ(RfKeyOf(QString::fromLatin1(c.text)), c.key) << c.text;
    std::array<std::uint8_t, 16> data{};
    data[0] = 'A', data[1] = 'B', data[2] = 'C';
    EXPECT_EQ(HexText(RfWriteFrame(2, 4, data).data(), 22),
              "FD 37 04 00 11 04 41 42 43 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(RfReadFrame(1, 0x104), (Frame{0xFD, 0x35, 0x00, 0x00, 0x01, 0x04}));
}

TEST(RfFrames, AnswerDecoding) {
    struct UidCase {
        const char* name;
        Frame answer;
        Frame uid;
    };
    Frame seven(10, 0);
    seven[9] = 2;
    for (std::uint8_t b : {1, 2, 3, 4, 5, 6, 7}) seven.push_back(b);
    Frame four42(10, 0);
    four42[3] = 0x42;
    four42[9] = 3;  // the size byte does not count when byte 3 is 0x42
    for (std::uint8_t b : {9, 8, 7, 6}) four42.push_back(b);
    Frame noId = four42;
    noId[3] = 0xFF;
    Frame failed = seven;
    failed[0] = 1;
    const Frame shortSeven(seven.begin(), seven.end() - 1);
    for (const UidCase& c : std::initializer_list<UidCase>{
             {"seven bytes", seven, {1, 2, 3, 4, 5, 6, 7}},
             {"byte 3 0x42: four", four42, {9, 8, 7, 6}},
             {"byte 3 0xFF: none", noId, {}},
             {"reader found no card", failed, {}},
             {"answer short of the identifier", shortSeven, {}},
             {"empty answer", {}, {}},
         })
        EXPECT_EQ(RfDecodeUid(c.answer.data(), static_cast<std::int32_t>(c.answer.size())), c.uid) << c.name;

    struct BlockCase {
        const char* name;
        Frame answer;
        std::optional<Frame> data;
    };
    for (const BlockCase& c : std::initializer_list<BlockCase>{
             {"data", {0, 'h', 'i', 0x90, 0x00}, Frame{'h', 'i'}},
             {"no 90 00 at the end", {0, 'h', 'i', 0x63, 0x00}, std::nullopt},
             {"reader error", {1, 'h', 0x90, 0x00}, std::nullopt},
             {"two bytes are not an answer", {0x90, 0x00}, std::nullopt},
             {"only the status", {0, 0x90, 0x00}, Frame{}},
         })
        EXPECT_EQ(RfDecodeBlock(c.answer.data(), static_cast<std::int32_t>(c.answer.size())), c.data) << c.name;
    Frame longer = {0};
    for (int i = 0; i < 20; ++i) longer.push_back(static_cast<std::uint8_t>('a' + i));
    longer.push_back(0x90), longer.push_back(0x00);
    EXPECT_EQ(RfDecodeBlock(longer.data(), static_cast<std::int32_t>(longer.size()))->size(), 16u);
}

}  // namespace
