// The scanner page against the virtual printer's scanner: modules and
// enabling, the operations and blocks the scanner receives, the texts and
// messages shown, and the saved side images read back by ZXingReader.
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "SubDlgBarcode.h"
#include "TravikFixture.h"
#include "framework/DialogServices.h"
#include "vprinter/Scanner.h"

namespace travik::test {
namespace {

namespace scanner = brelo::vprinter::scanner;

// The tests drive the scanner page as a user would, sending it command messages, and then look at
// what came out: the edits and message boxes, the log of library calls, and the blocks recorded on
// the scanner's side. The fixture configures the virtual printer from this text before each test,
// and each page test connects before it uses the page. The call log, the boxes and the received
// blocks pile up until they are cleared, so a test clears them right before the step it wants to
// count. The last test needs no printer and checks only how a text buffer is split into lines.
const char* kScannerIni = R"([Printers]
Count=2

[Printer1]
Library=P
Name=BRELO-P [USB:0001]
DeviceName=BRELO-P USB 0001
ProductId=0x1200
Modules=0x10,0x40,0x60,0x61,0x70
ModuleStatus=0x60:0x200000,0x61:0x201000
ScanTop=CARD-0001|Ann Lee 42
ScanBottom=B-77
ScanResults=16:5

[Printer2]
Library=P
Name=BRELO-P [USB:0003]
DeviceName=BRELO-P USB 0003
ProductId=0x120F
Modules=0x20,0x40,0x70
)";

// Reads the 32-bit word number `i`, lowest byte first: the bytes 58 02 00 00 give 0x258, which is
// 600. The parts are gathered unsigned, so a set top bit is not shifted into a sign. The block
// must hold at least 4 * i + 4 bytes.
std::int32_t Int(const std::vector<std::uint8_t>& b, int i) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(b[static_cast<size_t>(4 * i + k)]) << (8 * k);
    return static_cast<std::int32_t>(v);
}

// The Code 128 texts ZXingReader finds in an image, in its order.
std::vector<std::string> Decode(const QString& file) {
    // Runs the reader as a separate process, so the check of the saved images does not lean on the
    // code that drew them.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/ZXingReader"), {QStringLiteral("-1"), QStringLiteral("-format"),
                                                      QStringLiteral("Code128"), file});
    // The wait also returns false when the program cannot be started. The marker equals no
    // expected text, so the comparison fails visibly instead of looking like an image without
    // codes.
    if (!p.waitForFinished(30000)) return {"<timeout>"};
    std::vector<std::string> out;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        // The searched piece is nine characters long, so `at + 9` is the first character of the
        // text, and chopped(1) drops the closing quote: Code128 "B-77" gives B-77. Lines without
        // the piece are skipped.
        const qsizetype at = line.indexOf(QStringLiteral("Code128 \""));
        if (at >= 0) out.push_back(line.mid(at + 9).chopped(1).toStdString());
    }
    return out;
}

// Gives every page test a freshly configured printer and helpers that act through the page's own
// message handling. Page() goes through dlg_, so the helpers work only once the test has
// connected.
class BarcodePageTest : public TravikTest {
protected:
    void SetUp() override {
        TravikTest::SetUp();
        // The configuration replaces the one made by the base class, so it must follow the base
        // SetUp. Clearing comes last, so nothing from the setup is counted by a test.
        ASSERT_TRUE(vp().Configure(dir_.Write("scanner.ini", kScannerIni)));
        scanner::ClearReceived();
        vp().ClearCallLog();
    }
    void TearDown() override {
        // The handlers set by the tests capture local variables by reference; one left in place
        // would point at dead locals when a later test opens a file dialog.
        brelo::SetFileDialogHandler(nullptr);
        TravikTest::TearDown();
    }
    CSubDlgBarcode& Page() { return *dynamic_cast<CSubDlgBarcode*>(dlg_->FindPage(IDD_PAGE_BARCODE)); }
    // The message is sent, not posted, so the command has run by the time this returns and a test
    // can check its effects on the next line.
    void Click(int id) { Page().SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(id, brelo::BN_CLICKED)); }
    // Sets the index and then sends the selection notification itself, so that the page reacts as
    // it would to a user's choice.
    void ChooseModule(int index) {
        Page().Item<QComboBox>(IDC_BC_MODULE)->setCurrentIndex(index);
        Page().SendMessage(brelo::WM_COMMAND, brelo::MakeWParam(IDC_BC_MODULE, brelo::CBN_SELCHANGE));
    }
    // Asks whether every listed control is in the given state. With false, one control still
    // enabled makes the answer false, so this is stricter than negating the call with true. The
    // module list is left out because it stays usable when the commands do not.
    bool AllCommandsEnabled(bool enabled) {
        bool all = true;
        for (int id : {int{IDC_BC_SCAN}, int{IDC_BC_READ}, int{IDC_BC_SIDE}, int{IDC_BC_TEXTS}, int{IDC_BC_X0},
                       int{IDC_BC_Y1}, int{IDC_BC_GET_CONFIG}, int{IDC_BC_DO_SHADING}, int{IDC_BC_RESTORE_DEFAULT}, 1134,
                       1141, 1117})
            all = all && Page().GetDlgItem(id)->isEnabled() == enabled;
        return all;
    }
    // The card into the scanning flipper.
    void CardToScanner() {
        // The preemption is taken before the move, and the move goes from module 0x10 to flipper
        // 0x60, the one a scan test has selected after connecting.
        dlg_->OnBnClickedPreemption();
        ASSERT_EQ(dlg_->Commander().CardMove2(std::uint8_t{0x10}, std::uint8_t{0}, std::uint8_t{0x60}, std::uint8_t{0},
                                              std::int32_t{0}),
                  0);
    }
};

// Flippers are listed; a board without scanner (bits 21 and 12) disables
// every control but the list; recording disables them too; a printer
// without flippers leaves the list empty and the commands enabled.
TEST_F(BarcodePageTest, ModulesAndEnabling) {
    Connected();
    EXPECT_EQ(Entries(Page().Item<QComboBox>(IDC_BC_MODULE)), (std::vector<std::string>{"F [60]=60", "F [61]=61"}));
    // The part after the equals sign is the entry's data in hexadecimal: d is 13 and e is 14, the
    // block ids that reading the top and bottom texts must use.
    EXPECT_EQ(Entries(Page().Item<QComboBox>(IDC_BC_SIDE)), (std::vector<std::string>{"Top=d", "Bottom=e"}));
    EXPECT_EQ(Page().GetDlgItemText(IDC_BC_X1), "9999");
    EXPECT_TRUE(AllCommandsEnabled(true));
    // Entry 1 is flipper 0x61, whose status 0x201000 has both bit 21 (0x200000) and bit 12
    // (0x1000) set. Flipper 0x60 has 0x200000, bit 21 alone, and so keeps its commands when it is
    // chosen again below.
    ChooseModule(1);
    EXPECT_TRUE(AllCommandsEnabled(false));
    EXPECT_TRUE(Page().GetDlgItem(IDC_BC_MODULE)->isEnabled());
    ChooseModule(0);
    EXPECT_TRUE(AllCommandsEnabled(true));
    // Assigning the member changes no control by itself; the page applies it in UpdateControls().
    // It goes back to 0 before the later steps, which expect enabled commands.
    dlg_->m_nMacroRecording = 1;
    Page().UpdateControls();
    EXPECT_TRUE(AllCommandsEnabled(false));
    dlg_->m_nMacroRecording = 0;

    dlg_->OnBnClickedConnect();  // disconnect
    ClearBoxes();
    Page().UpdateControls();
    EXPECT_TRUE(AllCommandsEnabled(true));
    Click(IDC_BC_SCAN);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error while BarcodeRead. error=FFFFFFFF"});
    ClearBoxes();

    Connected(QStringLiteral("BRELO-P USB 0003"));
    EXPECT_EQ(Page().Item<QComboBox>(IDC_BC_MODULE)->count(), 0);
    // With an empty list the selected module is 0xFF, and the commands still go out with it; the
    // error box below shows that the call was made and refused.
    EXPECT_EQ(Page().GetSelectedModule(), 0xFF);
    EXPECT_TRUE(AllCommandsEnabled(true));
    Click(IDC_BC_GET_CONFIG);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error while Barcode Get Config. error=80000355"});
}

// A scan, the texts of both sides, the two images saved and decoded.
TEST_F(BarcodePageTest, ScanReadAndSaveTheSides) {
    Connected();
    Click(IDC_BC_SCAN);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error while BarcodeRead. error=8000000A"});  // no card
    ClearBoxes();
    CardToScanner();
    Click(IDC_BC_SCAN);
    // The log was not cleared between the two scans, so it holds both the one refused for want of
    // a card and the one that worked, with the same arguments.
    EXPECT_EQ(ArgsOf("BreloP_ReadEncoder"), (std::vector<std::string>{"0x60, 0x10, 0x00", "0x60, 0x10, 0x00"}));
    Click(IDC_BC_READ);
    // The bar in ScanTop separates two codes, and each becomes a line of its own.
    EXPECT_EQ(Page().GetDlgItemText(IDC_BC_TEXTS), "CARD-0001\nAnn Lee 42\n");
    Page().Item<QComboBox>(IDC_BC_SIDE)->setCurrentIndex(1);
    Click(IDC_BC_READ);
    EXPECT_EQ(Page().GetDlgItemText(IDC_BC_TEXTS), "B-77\n");
    auto got = scanner::ReceivedBlocks();
    // Only the two reads hand over a block; neither scan adds one. The size is asserted first
    // because the entries are indexed next.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, 13);
    EXPECT_EQ(got[1].id, 14);
    EXPECT_EQ(got[1].length, 1024);
    // The text buffer must arrive filled with zeros over its whole 1024 bytes, so that no old text
    // can follow the one written into it.
    EXPECT_EQ(got[1].bytes, std::vector<std::uint8_t>(1024, 0));

    // The folder chooser: cancelled, nothing is asked of the scanner.
    scanner::ClearReceived();
    std::vector<brelo::FileDialogRequest> asked;
    QString folder;
    // One handler serves both clicks, since it sees `folder` by reference: while that is empty the
    // dialog counts as cancelled, and once it is set the same handler accepts it.
    brelo::SetFileDialogHandler([&](const brelo::FileDialogRequest& r) {
        asked.push_back(r);
        brelo::FileDialogResult res;
        res.ok = !folder.isEmpty();
        if (res.ok) res.paths = {folder};
        return res;
    });
    Click(IDC_BC_SAVE_IMAGE);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, brelo::FileDialogKind::Folder);
    EXPECT_EQ(asked[0].title, "Please choose the Directory for Save Image...");
    EXPECT_TRUE(scanner::ReceivedBlocks().empty());
    // A folder ending in a separator, as a root does, gives two.
    folder = QString::fromStdString(dir_.path()) + "/";
    Click(IDC_BC_SAVE_IMAGE);
    got = scanner::ReceivedBlocks();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, 12);
    // The block carries two pointers to path texts, not the texts themselves, so its length
    // follows the pointer size: 16 bytes in a 64-bit build.
    EXPECT_EQ(got[0].length, static_cast<std::int32_t>(2 * sizeof(void*)));
    EXPECT_EQ(got[0].paths, (std::vector<std::string>{dir_.path() + "//scan_top.bmp", dir_.path() + "//scan_bottom.bmp"}));
    EXPECT_TRUE(BoxTexts().empty());
    // A doubled separator names the same file as a single one, so the images are found under the
    // plain path.
    EXPECT_EQ(Decode(QString::fromStdString(dir_.path() + "/scan_top.bmp")),
              (std::vector<std::string>{"CARD-0001", "Ann Lee 42"}));
    EXPECT_EQ(Decode(QString::fromStdString(dir_.path() + "/scan_bottom.bmp")), std::vector<std::string>{"B-77"});
}

// The configuration blocks: what the scanner receives and what the edits show.
TEST_F(BarcodePageTest, ConfigurationBlocksAndResultWords) {
    Connected();
    // Sixteen distinct values into block 11; Get Config spreads them.
    std::uint8_t block[64];
    // Each value is its position plus one, so a value shown in the wrong edit is noticed at once.
    // The bytes go in lowest first, the order that Int() reads back.
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t v = static_cast<std::uint32_t>(i + 1);
        for (int k = 0; k < 4; ++k) block[4 * i + k] = static_cast<std::uint8_t>(v >> (8 * k));
    }
    ASSERT_EQ(dlg_->Commander().SetEncConfig2(std::uint8_t{0x60}, std::int32_t{11}, block, std::int32_t{64}), 0);
    scanner::ClearReceived();
    Click(IDC_BC_GET_CONFIG);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Page().GetDlgItemText(kFullConfigEdits[i]), QString::number(i + 1)) << i;
    EXPECT_EQ(Page().GetDlgItemText(1129), "15");  // shading: the fifteenth value
    EXPECT_EQ(Page().GetDlgItemText(1130), "11");  // state: the eleventh
    Click(IDC_BC_GET_IMAGE_CONFIG);
    // The image configuration is the first five of the same sixteen words, shown in edits with
    // consecutive ids.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Page().GetDlgItemText(IDC_BC_IMG_DPI + i), QString::number(i + 1));

    // Writes: an empty mode field gives 0; the single values go to 12-15.
    Page().SetDlgItemText(IDC_BC_IMG_DPI, "600");
    Page().SetDlgItemText(IDC_BC_IMG_DPI + 1, "");
    Page().SetDlgItemText(IDC_BC_GAIN, "21");
    Page().SetDlgItemText(IDC_BC_GAIN + 1, "x");
    Page().SetDlgItemText(IDC_BC_GAIN + 2, "7");
    Page().SetDlgItemText(IDC_BC_GAIN + 3, "99");
    Page().SetDlgItemText(IDC_BC_X0, "10");
    Page().SetDlgItemText(IDC_BC_Y1, "500");
    scanner::ClearReceived();
    // The clicks are made in the order of the table below; each adds one block, and the two are
    // compared by index. The area's 0 and 9999 are the edits left untouched.
    for (int id : {IDC_BC_SET_IMAGE_CONFIG, IDC_BC_SET_GAIN, IDC_BC_SET_OFFSET, IDC_BC_SET_SPEED, IDC_BC_SET_SHADING,
                   IDC_BC_SET_AREA, IDC_BC_GET_VERSION})
        Click(id);
    const auto got = scanner::ReceivedBlocks();
    ASSERT_EQ(got.size(), 7u);
    struct Want {
        const char* entry;
        std::int32_t id, length;
        std::vector<std::int32_t> values;
    } const want[] = {
        {"SetEncConfig2", 10, 20, {600, 0, 3, 4, 5}}, {"SetEncConfig2", 12, 4, {21}}, {"SetEncConfig2", 13, 4, {0}},
        {"SetEncConfig2", 14, 4, {7}},  {"SetEncConfig2", 15, 4, {99}}, {"RunEncoder", 15, 16, {10, 0, 9999, 500}},
        {"RunEncoder", 10, 128, {0, 0}},
    };
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].entry, want[i].entry) << i;
        EXPECT_EQ(got[i].id, want[i].id) << i;
        EXPECT_EQ(got[i].length, want[i].length) << i;
        // Only the listed leading words are compared, so the 128-byte version block is checked on
        // its first two.
        for (size_t k = 0; k < want[i].values.size(); ++k) EXPECT_EQ(Int(got[i].bytes, static_cast<int>(k)), want[i].values[k]) << i;
    }
    // The writes land in the sixteen words set earlier: the image block replaces words 0 to 4,
    // gain, offset and speed words 7 to 9, and shading word 14. The others keep position plus one,
    // so word 10 is still 11.
    EXPECT_EQ(scanner::ConfigOf("BRELO-P USB 0001", 0x60),
              (std::vector<std::int32_t>{600, 0, 3, 4, 5, 6, 7, 21, 0, 7, 11, 12, 13, 14, 99, 16}));
    EXPECT_EQ(Page().GetDlgItemText(IDC_BC_VERSION), "BSC-100 V1.02");
    EXPECT_TRUE(BoxTexts().empty());

    // Result words: Reset answers 5 (from printers.ini), the others 0.
    for (int id : {IDC_BC_RESET, IDC_BC_SAVE_IMAGE_CONFIG, IDC_BC_DO_SHADING, IDC_BC_RESTORE_DEFAULT}) Click(id);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error while Barcode Reset. error=00000005"});
    // Restore Default is clicked last, so the 600 written above has become 300 again.
    EXPECT_EQ(scanner::ConfigOf("BRELO-P USB 0001", 0x60)[0], 300);  // defaults restored
}

// Every operation's failure text, with the call's result.
TEST_F(BarcodePageTest, FailureTexts) {
    Connected();
    // The folder is always accepted here, as a cancelled dialog would end the image command before
    // it reaches the call that must fail.
    brelo::SetFileDialogHandler([&](const brelo::FileDialogRequest&) {
        brelo::FileDialogResult res;
        res.ok = true;
        res.paths = {QString::fromStdString(dir_.path())};
        return res;
    });
    const struct {
        int button;
        const char* entry;
        const char* text;
    } cases[] = {
        {IDC_BC_SCAN, "BreloP_ReadEncoder", "Error while BarcodeRead. error=80000006"},
        {IDC_BC_READ, "BreloP_RunEncoder", "Error while BarcodeGetData. error=80000006"},
        {IDC_BC_SAVE_IMAGE, "BreloP_RunEncoder", "Error while BarcodeGetImage. error=80000006"},
        {IDC_BC_SET_AREA, "BreloP_RunEncoder", "Error while Barcode Set Scanning Area. error=80000006"},
        {IDC_BC_GET_VERSION, "BreloP_RunEncoder", "Error while Barcode Set Scanning Area. error=80000006"},
        {IDC_BC_RESET, "BreloP_RunEncoder", "Error while Barcode Reset. error=80000006"},
        {IDC_BC_SAVE_IMAGE_CONFIG, "BreloP_RunEncoder", "Error while Barcode Save Image Config. error=80000006"},
        {IDC_BC_DO_SHADING, "BreloP_RunEncoder", "Error while Barcode Do Shading. error=80000006"},
        {IDC_BC_RESTORE_DEFAULT, "BreloP_RunEncoder", "Error while Barcode Restore Dfeault. error=80000006"},
        {IDC_BC_GET_IMAGE_CONFIG, "BreloP_GetEncConfig2", "Error while Barcode Get Image Config. error=80000006"},
        {IDC_BC_SET_IMAGE_CONFIG, "BreloP_SetEncConfig2", "Error while Barcode Set Image Config. error=80000006"},
        {IDC_BC_GET_CONFIG, "BreloP_GetEncConfig2", "Error while Barcode Get Config. error=80000006"},
        {IDC_BC_SET_GAIN, "BreloP_SetEncConfig2", "Error while Barcode Set Gain. error=80000006"},
        {IDC_BC_SET_OFFSET, "BreloP_SetEncConfig2", "Error while Barcode Set Offset. error=80000006"},
        {IDC_BC_SET_SPEED, "BreloP_SetEncConfig2", "Error while Barcode Set Speed. error=80000006"},
        {IDC_BC_SET_SHADING, "BreloP_SetEncConfig2", "Error while Barcode Set Speed. error=80000006"},
    };
    for (const auto& c : cases) {
        ClearBoxes();
        Page().SetDlgItemText(IDC_BC_VERSION, "kept");
        // The result is injected just before the click, so the call made by this button receives
        // it. The code appears in the box as 80000006.
        vp().InjectResult(c.entry, BL_F_DEVIO);
        Click(c.button);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.text}) << c.button;
        ASSERT_FALSE(Boxes().empty());
        // The mask keeps the icon bits of the box flags and leaves out the button bits.
        EXPECT_EQ(Boxes()[0].flags & 0xF0u, static_cast<std::uint32_t>(brelo::MB_ICONWARNING)) << c.button;
    }
    EXPECT_EQ(Page().GetDlgItemText(IDC_BC_VERSION), "kept");
}

// The lengths are given explicitly because the texts contain zero characters, at which a plain
// string would end. In the first case A1 ends at index 2 and B2 at index 5; index 6 starts an
// empty text, so C3 is never reached.
TEST(BarcodeTextLines, ListsOfWideTexts) {
    const struct {
        std::u16string buffer;
        const char* lines;
    } cases[] = {
        {std::u16string(u"A1\0B2\0\0C3\0", 11), "A1\nB2\n"},  // ends at the empty text
        {std::u16string(u"\0X\0", 3), ""},
        {std::u16string(u"AB", 2), "AB\n"},                    // ends with the buffer
        {std::u16string(u"\u00E9t\u00E9\0", 4), "\xC3\xA9t\xC3\xA9\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BarcodeTextLines(c.buffer.data(), c.buffer.size()), QString::fromUtf8(c.lines)) << c.lines;
}

}  // namespace
}  // namespace travik::test
