// The "Barcode" page: its template, the scanner's scan and read of a side,
// the side images saved, the scanning area, version, reset and the
// configuration blocks read and written.
#include "SubDlgBarcode.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWidget>

#include "TravikDlg.h"
#include "TravikIds.h"
#include "framework/DialogServices.h"
#include "platform/FormatQt.h"
#include "platform/TextQt.h"

namespace travik {

using namespace brelo;

// Turns button clicks on a dialog page into calls to the printer's encoder 0x10 in the module
// picked in the module combo. SetDeviceInfo fills that combo from the device's module list, and
// UpdateControls then enables or disables the other controls by the picked module's status word.
// OnCommand sends each click to one handler, which packs edit values into bytes where needed,
// makes a single library call and checks its result. A failure ends in a message box and a reply
// goes into the page's edits, so the controls themselves hold the values between commands.
const int kFullConfigEdits[16] = {1135, 1136, 1137, 1138, 1139, 1140, 1141, 1126,
                                  1127, 1128, 1130, 1131, 1132, 1133, 1129, 1134};

namespace {

constexpr std::uint64_t kBoardV2 = 1ull << 21;
constexpr std::uint64_t kNoScanner = 1ull << 12;

// A label and a digits-only edit after it.
void LabelledEdit(std::vector<ControlTemplate>& c, const char16_t* label, int id, int x, int y, int labelWidth,
                  int editWidth = 24) {
    // The label sits 2 units lower so that its 10 units of height fall inside the edit's 13. For
    // "width:" at x 232, y 82 the label starts at 232, 84 and the edit at 257, 82.
    c.push_back({Ctl::Static, IDC_STATIC, label, x, y + 2, labelWidth, 10});
    c.push_back({Ctl::Edit, id, u"", x + labelWidth + 1, y, editWidth, 13, CTL_NUMBER});
}

// Lists the fixed controls first, then adds the numeric edits in loops that compute each id from a
// base id. The ids in SubDlgBarcode.h must therefore stay consecutive and in the order of the
// label arrays.
DialogTemplate BarcodeTemplate() {
    DialogTemplate t;
    t.id = IDD_PAGE_BARCODE;
    t.cx = 466;
    t.cy = 241;
    auto& c = t.controls;
    c = {
        {Ctl::Static, IDC_STATIC, u"Bar-Scanner Module :", 7, 9, 74, 10},
        {Ctl::DropDownList, IDC_BC_MODULE, u"", 83, 7, 80, 100},
        {Ctl::Button, IDC_BC_SCAN, u"Scanning", 7, 26, 64, 14},
        {Ctl::Button, IDC_BC_READ, u"Read Barcode Data", 75, 26, 84, 14},
        {Ctl::DropDownList, IDC_BC_SIDE, u"", 163, 26, 52, 100},
        {Ctl::Edit, IDC_BC_TEXTS, u"", 7, 44, 208, 98, CTL_MULTILINE | CTL_READONLY},
        {Ctl::Button, IDC_BC_SAVE_IMAGE, u"Save Scanned Image", 7, 148, 84, 14},
        {Ctl::Button, IDC_BC_SET_AREA, u"Set Scanning Area", 7, 168, 72, 14},
        {Ctl::Edit, IDC_BC_X0, u"0", 83, 168, 26, 13, CTL_NUMBER},
        {Ctl::Static, IDC_STATIC, u",", 111, 170, 4, 10},
        {Ctl::Edit, IDC_BC_Y0, u"0", 117, 168, 26, 13, CTL_NUMBER},
        {Ctl::Static, IDC_STATIC, u"~", 146, 170, 6, 10},
        {Ctl::Edit, IDC_BC_X1, u"9999", 155, 168, 26, 13, CTL_NUMBER},
        {Ctl::Static, IDC_STATIC, u",", 183, 170, 4, 10},
        {Ctl::Edit, IDC_BC_Y1, u"9999", 189, 168, 26, 13, CTL_NUMBER},
        {Ctl::Button, IDC_BC_GET_VERSION, u"Get Version", 7, 188, 64, 14},
        {Ctl::Edit, IDC_BC_VERSION, u"", 75, 188, 140, 13, CTL_READONLY},
        {Ctl::Button, IDC_BC_RESET, u"Reset", 7, 208, 64, 14},

        {Ctl::Button, IDC_BC_GET_IMAGE_CONFIG, u"Get Image Config", 232, 7, 72, 14},
        {Ctl::Button, IDC_BC_SET_IMAGE_CONFIG, u"Set Image Config", 308, 7, 72, 14},
        {Ctl::Button, IDC_BC_SAVE_IMAGE_CONFIG, u"Save Image Config", 384, 7, 76, 14},
        {Ctl::Button, IDC_BC_GET_CONFIG, u"Get Config", 232, 46, 72, 14},
        {Ctl::Button, IDC_BC_SET_GAIN, u"Set Gain", 232, 102, 60, 14},
        {Ctl::Button, IDC_BC_SET_OFFSET, u"Set Offset", 232, 120, 60, 14},
        {Ctl::Button, IDC_BC_SET_SPEED, u"Set Speed", 232, 138, 60, 14},
        {Ctl::Button, IDC_BC_SET_SHADING, u"Set Shading", 232, 156, 60, 14},
        {Ctl::Button, IDC_BC_DO_SHADING, u"Do Shading", 232, 188, 60, 14},
        {Ctl::Button, IDC_BC_RESTORE_DEFAULT, u"Restore Default", 232, 208, 72, 14},
    };
    static const char16_t* const kImageLabels[5] = {u"dpi:", u"mode:", u"side:", u"face:", u"drop:"};
    // One column per value for two rows: the image configuration at y 26 and the full
    // configuration at y 64. The last column starts at 416 and its edit ends at 458, still inside
    // the page width of 466.
    for (int i = 0; i < 5; ++i) {
        LabelledEdit(c, kImageLabels[i], IDC_BC_IMG_DPI + i, 232 + 46 * i, 26, 20, 21);
        LabelledEdit(c, kImageLabels[i], IDC_BC_CFG_DPI + i, 232 + 46 * i, 64, 20, 21);
    }
    LabelledEdit(c, u"width:", IDC_BC_CFG_DPI + 5, 232, 82, 24, 28);
    LabelledEdit(c, u"height:", IDC_BC_CFG_DPI + 6, 290, 82, 26, 28);
    static const char16_t* const kScanLabels[4] = {u"gain:", u"offset:", u"speed:", u"shading:"};
    // The 18-unit step puts each edit beside its Set button (y 102, 120, 138, 156), and the ids
    // run from 1126 to 1129, where OnSetSingleValue looks for them.
    for (int i = 0; i < 4; ++i) LabelledEdit(c, kScanLabels[i], IDC_BC_GAIN + i, 296, 102 + 18 * i, 30, 28);
    static const char16_t* const kStateLabels[5] = {u"state:", u"cline:", u"sline:", u"trigger:", u"monitoring:"};
    for (int i = 0; i < 5; ++i) LabelledEdit(c, kStateLabels[i], IDC_BC_GAIN + 4 + i, 364, 102 + 18 * i, 44, 28);
    return t;
}

// Every control of the page but the module list and the labels.
std::vector<int> CommandControls() {
    // The module combo is left out on purpose: UpdateControls disables everything listed here, and
    // the user must still be able to pick another module when the current one has no scanner.
    std::vector<int> ids{IDC_BC_SIDE, IDC_BC_SCAN, IDC_BC_READ, IDC_BC_TEXTS, IDC_BC_SAVE_IMAGE, IDC_BC_SET_AREA,
                         IDC_BC_GET_VERSION, IDC_BC_VERSION, IDC_BC_RESET, IDC_BC_GET_IMAGE_CONFIG,
                         IDC_BC_SET_IMAGE_CONFIG, IDC_BC_SAVE_IMAGE_CONFIG, IDC_BC_GET_CONFIG, IDC_BC_SET_GAIN,
                         IDC_BC_SET_OFFSET, IDC_BC_SET_SPEED, IDC_BC_SET_SHADING, IDC_BC_DO_SHADING,
                         IDC_BC_RESTORE_DEFAULT};
    for (int id = IDC_BC_X0; id <= IDC_BC_Y1; ++id) ids.push_back(id);
    for (int id = IDC_BC_IMG_DPI; id < IDC_BC_IMG_DPI + 5; ++id) ids.push_back(id);
    // Covers two adjoining id ranges in one pass, 1126-1134 and 1135-1141. An id inserted between
    // them or a gap in the numbering would change what gets enabled.
    for (int id = IDC_BC_GAIN; id <= IDC_BC_CFG_DPI + 6; ++id) ids.push_back(id);
    return ids;
}

// Stores the value low byte first whatever the host's byte order, so 9999 (0x270F) becomes 0F 27
// 00 00. Working on the unsigned copy keeps negative values exact: -2 becomes FE FF FF FF.
void PutInt(std::uint8_t* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}
// Reverses PutInt. The bytes are gathered in an unsigned word because a top byte of 0x80 or more
// would not fit a signed shift; FF FF FF FF comes back as -1.
std::int32_t GetInt(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return static_cast<std::int32_t>(v);
}

}  // namespace

// Walks the buffer text by text until one starts with a zero. The units A, 0, B, 0, 0 give
// "A\nB\n", and a buffer that starts with zero gives an empty string.
QString BarcodeTextLines(const char16_t* buffer, std::size_t units) {
    QString out;
    std::size_t at = 0;
    while (at < units && buffer[at] != 0) {
        std::size_t end = at;
        while (end < units && buffer[end] != 0) ++end;
        out += QString::fromUtf16(buffer + at, static_cast<qsizetype>(end - at)) + u'\n';
        // Steps over the terminator. For a last text without one, this lands one past `units`,
        // which the loop condition catches before the buffer is read again.
        at = end + 1;
    }
    return out;
}

CSubDlgBarcode::CSubDlgBarcode(CTravikDlg* owner)
    : CSubDlgBase(BarcodeTemplate(), owner, IDD_PAGE_BARCODE, QStringLiteral("Barcode")) {}

// Takes the window down while the object is still a CSubDlgBarcode, so messages during the
// teardown still reach this class's overrides. In the base destructor they no longer would.
CSubDlgBarcode::~CSubDlgBarcode() { DestroyHandle(); }

bool CSubDlgBarcode::OnInitDialog() {
    CSubDlgBase::OnInitDialog();
    // GetSelectedModule and UpdateControls work through this pointer; until it is set, the first
    // returns 0xFF and the second does nothing.
    m_pModuleCombo = Combo(IDC_BC_MODULE);
    QComboBox* side = Combo(IDC_BC_SIDE);
    // The item data is the scanner operation itself (13 or 14), which OnReadBarcodeData hands to
    // RunEncoder without translating it.
    side->addItem(QStringLiteral("Top"), QVariant::fromValue(std::uint32_t{kScanReadTop}));
    side->addItem(QStringLiteral("Bottom"), QVariant::fromValue(std::uint32_t{kScanReadBottom}));
    side->setCurrentIndex(0);
    SetDlgItemText(IDC_BC_X0, QStringLiteral("0"));
    SetDlgItemText(IDC_BC_Y0, QStringLiteral("0"));
    SetDlgItemText(IDC_BC_X1, QStringLiteral("9999"));
    SetDlgItemText(IDC_BC_Y1, QStringLiteral("9999"));
    return true;
}

void CSubDlgBarcode::SetDeviceInfo(const BreloPModuleList& list) {
    // Must come first, because the loop below reads the stored m_ModuleList and not the parameter.
    CSubDlgBase::SetDeviceInfo(list);
    QComboBox* modules = m_pModuleCombo;
    modules->clear();
    // The clamp keeps a negative count from mattering and a count above 32 from reading past entry
    // 31.
    for (int i = 0; i < std::clamp(m_ModuleList.count, 0, 32); ++i) {
        const std::uint8_t m = static_cast<std::uint8_t>(m_ModuleList.modules[i] & 0xFF);
        // Keeps addresses 0x60-0x6F only, so 0x62 is listed as "F [62]" while 0x40 is passed over.
        // The address goes along as item data, from which Module() gets it back.
        if ((m & 0xF0) == 0x60) modules->addItem(QFormat(QStringLiteral("F [%02X]"), m), QVariant::fromValue(std::uint32_t{m}));
    }
    if (modules->count() > 0) modules->setCurrentIndex(0);
    UpdateControls();
}

void CSubDlgBarcode::UpdateControls() {
    // The combo is still null if this is called before OnInitDialog has run.
    if (m_pModuleCombo == nullptr) return;
    std::uint64_t status = 0;
    // A failed status query counts as no bits set, so it does not disable the controls by itself.
    if (Printer().GetStatus(Module(), &status) != 0) status = 0;
    // Bit 12 is taken as "no scanner" only together with bit 21: a status of 0x201000 disables the
    // controls, while 0x1000 alone leaves them enabled.
    const bool noScanner = (status & kBoardV2) && (status & kNoScanner);
    // The controls are also disabled while the main dialog records a macro.
    const bool enable = !noScanner && (m_pOwner == nullptr || m_pOwner->m_nMacroRecording == 0);
    for (int id : CommandControls()) EnableDlgItem(id, enable);
}

bool CSubDlgBarcode::OnCommand(int id, int code) {
    // Handled ahead of the BN_CLICKED test below, which would otherwise turn the combo's
    // notification away.
    if (id == IDC_BC_MODULE && code == CBN_SELCHANGE) {
        UpdateControls();
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
        case IDC_BC_SCAN: OnScanning(); return true;
        case IDC_BC_READ: OnReadBarcodeData(); return true;
        case IDC_BC_SAVE_IMAGE: OnSaveScannedImage(); return true;
        case IDC_BC_SET_AREA: OnSetScanningArea(); return true;
        case IDC_BC_GET_VERSION: OnGetVersion(); return true;
        case IDC_BC_RESET: OnResultWordOperation(kScanReset); return true;
        case IDC_BC_SAVE_IMAGE_CONFIG: OnResultWordOperation(kScanSaveImageConfig); return true;
        case IDC_BC_DO_SHADING: OnResultWordOperation(kScanDoShading); return true;
        case IDC_BC_RESTORE_DEFAULT: OnResultWordOperation(kScanRestoreDefault); return true;
        case IDC_BC_GET_IMAGE_CONFIG: OnGetImageConfig(); return true;
        case IDC_BC_SET_IMAGE_CONFIG: OnSetImageConfig(); return true;
        case IDC_BC_GET_CONFIG: OnGetConfig(); return true;
        // The arguments 12-15 are configuration blocks for SetEncConfig2, a separate numbering
        // from the kScan operations: 13 is the offset here but kScanReadTop in RunEncoder.
        case IDC_BC_SET_GAIN: OnSetSingleValue(12); return true;
        case IDC_BC_SET_OFFSET: OnSetSingleValue(13); return true;
        case IDC_BC_SET_SPEED: OnSetSingleValue(14); return true;
        case IDC_BC_SET_SHADING: OnSetSingleValue(15); return true;
        default: return false;
    }
}

std::int32_t CSubDlgBarcode::Number(int id) const { return brelo::LeadingInt(GetDlgItemText(id)); }

// `format` must hold exactly one 32-bit hex field. The code is passed unsigned, so -1 is shown as
// FFFFFFFF.
void CSubDlgBarcode::Failed(const char* format, std::int32_t code) {
    ShowBox(QFormat(QString::fromLatin1(format), static_cast<std::uint32_t>(code)), MB_ICONWARNING);
}

// Fetches no texts; reading them is a separate command, OnReadBarcodeData.
void CSubDlgBarcode::OnScanning() {
    const std::int32_t r = Printer().ReadEncoder(Module(), kScannerEncoder, std::uint8_t{0});
    if (r != 0) Failed("Error while BarcodeRead. error=%08X", r);
}

void CSubDlgBarcode::OnReadBarcodeData() {
    auto* texts = Item<QPlainTextEdit>(IDC_BC_TEXTS);
    if (texts) texts->clear();
    // Paints at once, since the library call below holds up this thread and the old texts would
    // stay visible until it returned.
    widget()->repaint();
    char16_t buffer[512] = {};
    // Counted in bytes, not characters: 512 two-byte units make 1024.
    std::int32_t length = sizeof buffer;
    const std::int32_t side = static_cast<std::int32_t>(SelectedData(Combo(IDC_BC_SIDE), kScanReadTop));
    const std::int32_t r = Printer().RunEncoder(Module(), kScannerEncoder, side, buffer, &length);
    if (r != 0) {
        Failed("Error while BarcodeGetData. error=%08X", r);
        return;
    }
    if (!texts) return;
    QTextCursor cursor = texts->textCursor();
    cursor.movePosition(QTextCursor::End);
    // Passes the full capacity in units and lets the first empty text end the list; the buffer
    // starts zeroed, so the part left unwritten reads as that end.
    cursor.insertText(BarcodeTextLines(buffer, std::size(buffer)));
    // textCursor() returned a copy, so the moved cursor has to be set back before the view can
    // scroll to it.
    texts->setTextCursor(cursor);
    texts->ensureCursorVisible();
}

void CSubDlgBarcode::OnSaveScannedImage() {
    FileDialogRequest request;
    request.kind = FileDialogKind::Folder;
    request.title = QStringLiteral("Please choose the Directory for Save Image...");
    const FileDialogResult chosen = ShowFileDialog(request);
    // A cancelled dialog or an empty path ends the command before the printer is called.
    if (!chosen.ok || chosen.path().isEmpty()) return;
    const std::u16string top = (chosen.path() + QStringLiteral("/scan_top.bmp")).toStdU16String();
    const std::u16string bottom = (chosen.path() + QStringLiteral("/scan_bottom.bmp")).toStdU16String();
    // The array holds pointers into `top` and `bottom`, so both strings must live until the call
    // returns. The order is top, then bottom.
    const char16_t* paths[2] = {top.c_str(), bottom.c_str()};
    // The size of the pointer array, not of the texts: 16 bytes with 64-bit pointers.
    std::int32_t length = sizeof paths;
    const std::int32_t r = Printer().RunEncoder(Module(), kScannerEncoder, std::int32_t{kScanSaveImages}, paths, &length);
    if (r != 0) Failed("Error while BarcodeGetImage. error=%08X", r);
}

void CSubDlgBarcode::OnSetScanningArea() {
    std::uint8_t area[16] = {};
    // Packs x0, y0, x1, y1 at offsets 0, 4, 8 and 12, relying on the edit ids 1100-1103 being in
    // that order.
    for (int i = 0; i < 4; ++i) PutInt(area + 4 * i, Number(IDC_BC_X0 + i));
    std::int32_t length = sizeof area;
    const std::int32_t r = Printer().RunEncoder(Module(), kScannerEncoder, std::int32_t{kScanSetArea}, area, &length);
    if (r != 0) Failed("Error while Barcode Set Scanning Area. error=%08X", r);
}

void CSubDlgBarcode::OnGetVersion() {
    char16_t buffer[64] = {};
    std::int32_t length = sizeof buffer;
    const std::int32_t r = Printer().RunEncoder(Module(), kScannerEncoder, std::int32_t{kScanGetVersion}, buffer, &length);
    if (r != 0) {
        // The version shares its failure text with the scanning area.
        Failed("Error while Barcode Set Scanning Area. error=%08X", r);
        return;
    }
    std::size_t n = 0;
    while (n < std::size(buffer) && buffer[n] != 0) ++n;
    SetDlgItemText(IDC_BC_VERSION, QString::fromUtf16(buffer, static_cast<qsizetype>(n)));
}

// Runs an operation that reports in two stages: the library call's own result and a 32-bit word it
// returns. The texts differ per operation, with the Reset text as the default.
void CSubDlgBarcode::OnResultWordOperation(std::int32_t operation) {
    const char* format = "Error while Barcode Reset. error=%08X";
    if (operation == kScanSaveImageConfig) format = "Error while Barcode Save Image Config. error=%08X";
    else if (operation == kScanDoShading) format = "Error while Barcode Do Shading. error=%08X";
    else if (operation == kScanRestoreDefault) format = "Error while Barcode Restore Dfeault. error=%08X";
    std::uint8_t word[4] = {};
    std::int32_t length = sizeof word;
    const std::int32_t r = Printer().RunEncoder(Module(), kScannerEncoder, operation, word, &length);
    // The word is looked at only after the call succeeded. With a result of 0 and the bytes 05 00
    // 00 00 the box shows error=00000005.
    if (r != 0) Failed(format, r);
    else if (GetInt(word) != 0) Failed(format, GetInt(word));
}

void CSubDlgBarcode::OnGetImageConfig() {
    std::uint8_t block[20] = {};
    std::int32_t length = sizeof block;
    // Block 10 is 20 bytes, five 32-bit values in the order of the edits 1113-1117. On failure the
    // edits keep their former contents.
    const std::int32_t r = Printer().GetEncConfig2(Module(), std::int32_t{10}, block, &length);
    if (r != 0) {
        Failed("Error while Barcode Get Image Config. error=%08X", r);
        return;
    }
    for (int i = 0; i < 5; ++i) SetDlgItemText(IDC_BC_IMG_DPI + i, QString::number(GetInt(block + 4 * i)));
}

void CSubDlgBarcode::OnSetImageConfig() {
    std::uint8_t block[20] = {};
    // Uses the same layout as OnGetImageConfig, so a block that was read can be edited and written
    // back value by value.
    for (int i = 0; i < 5; ++i) PutInt(block + 4 * i, Number(IDC_BC_IMG_DPI + i));
    const std::int32_t r = Printer().SetEncConfig2(Module(), std::int32_t{10}, block, std::int32_t{sizeof block});
    if (r != 0) Failed("Error while Barcode Set Image Config. error=%08X", r);
}

void CSubDlgBarcode::OnGetConfig() {
    std::uint8_t block[64] = {};
    std::int32_t length = sizeof block;
    const std::int32_t r = Printer().GetEncConfig2(Module(), std::int32_t{11}, block, &length);
    if (r != 0) {
        Failed("Error while Barcode Get Config. error=%08X", r);
        return;
    }
    // The values do not follow the id order, hence the table: value 7 goes to 1126 (gain), value
    // 10 to 1130 (state), and shading (1129) comes only as value 14.
    for (int i = 0; i < 16; ++i) SetDlgItemText(kFullConfigEdits[i], QString::number(GetInt(block + 4 * i)));
}

void CSubDlgBarcode::OnSetSingleValue(std::int32_t block) {
    // Set Shading shares its failure text with Set Speed.
    static const char* const kTexts[4] = {"Error while Barcode Set Gain. error=%08X",
                                          "Error while Barcode Set Offset. error=%08X",
                                          "Error while Barcode Set Speed. error=%08X",
                                          "Error while Barcode Set Speed. error=%08X"};
    std::uint8_t value[4] = {};
    // `block` must be 12-15, since it selects both the edit and the failure text: 12 reads edit
    // 1126 with text 0, 15 reads edit 1129 with text 3.
    PutInt(value, Number(IDC_BC_GAIN + (block - 12)));
    const std::int32_t r = Printer().SetEncConfig2(Module(), block, value, std::int32_t{sizeof value});
    if (r != 0) Failed(kTexts[block - 12], r);
}

}  // namespace travik
