// The "Barcode" page: the bar-code scanner of a flipper (encoder 0x10):
// scan, read the decoded texts of a side, save the two side images, the
// scanning area, version, reset, and the scanner's configuration blocks.
#pragma once
#include "SubDlgBase.h"

namespace travik {

enum : int {
    IDC_BC_MODULE = 1041,
    IDC_BC_SIDE = 1042,
    IDC_BC_SCAN = 1095,
    IDC_BC_READ = 1096,
    IDC_BC_TEXTS = 1097,
    IDC_BC_SAVE_IMAGE = 1098,
    IDC_BC_SET_AREA = 1099,
    IDC_BC_X0 = 1100,
    IDC_BC_Y0 = 1101,
    IDC_BC_X1 = 1102,
    IDC_BC_Y1 = 1103,
    IDC_BC_GET_VERSION = 1104,
    IDC_BC_VERSION = 1105,
    IDC_BC_RESET = 1106,
    IDC_BC_GET_IMAGE_CONFIG = 1112,
    IDC_BC_IMG_DPI = 1113,  // 1113-1117: dpi, mode, side, face, drop
    IDC_BC_SET_IMAGE_CONFIG = 1118,
    IDC_BC_SAVE_IMAGE_CONFIG = 1119,
    IDC_BC_GET_CONFIG = 1120,
    IDC_BC_SET_GAIN = 1121,
    IDC_BC_SET_OFFSET = 1122,
    IDC_BC_SET_SPEED = 1123,
    IDC_BC_SET_SHADING = 1124,
    IDC_BC_RESTORE_DEFAULT = 1125,
    IDC_BC_GAIN = 1126,  // 1126-1134: gain, offset, speed, shading, state, cline, sline, trigger, monitoring
    IDC_BC_CFG_DPI = 1135,  // 1135-1141: dpi, mode, side, face, drop, width, height
    IDC_BC_DO_SHADING = 1142,
};

// The scanner's operations and blocks.
constexpr std::uint8_t kScannerEncoder = 0x10;
enum : std::int32_t {
    kScanGetVersion = 10,
    kScanSaveImageConfig = 11,
    kScanSaveImages = 12,
    kScanReadTop = 13,
    kScanReadBottom = 14,
    kScanSetArea = 15,
    kScanReset = 16,
    kScanDoShading = 17,
    kScanRestoreDefault = 18,
};

// The edits the sixteen values of configuration block 11 go to, in order.
extern const int kFullConfigEdits[16];

// The texts of a list of zero-ended wide texts that ends with an empty one
// (or with the buffer), each followed by a line feed.
QString BarcodeTextLines(const char16_t* buffer, std::size_t units);

class CSubDlgBarcode : public CSubDlgBase {
public:
    explicit CSubDlgBarcode(CTravikDlg* owner);
    ~CSubDlgBarcode() override;

    void OnDeviceOpened(const QString&) override {}
    void OnDeviceClosing() override {}
    void SetDeviceInfo(const BreloPModuleList& list) override;
    void UpdateControls() override;

    void OnScanning();
    void OnReadBarcodeData();
    void OnSaveScannedImage();
    void OnSetScanningArea();
    void OnGetVersion();
    // Reset, Save Image Config, Do Shading, Restore Default.
    void OnResultWordOperation(std::int32_t operation);
    void OnGetImageConfig();
    void OnSetImageConfig();
    void OnGetConfig();
    // Set Gain, Offset, Speed, Shading: block 12-15 from 1126-1129.
    void OnSetSingleValue(std::int32_t block);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    std::uint8_t Module() const { return GetSelectedModule(); }
    std::int32_t Number(int id) const;
    static void Failed(const char* format, std::int32_t code);
};

}  // namespace travik
