// The "Print" page: a design file opened in the printer library, its page
// previews, print data made (or a built-in test card), handed to a printer
// module, its current job read back, printing or laminating started.
#pragma once
#include <QString>
#include <cstdint>
#include <vector>

#include "SubDlgBase.h"

namespace travik {

enum : int {
    IDC_PRINT_START = 1085,
    IDC_PRINT_MAKE = 1066,
    IDC_PRINT_OPEN = 1067,
    IDC_PRINT_BROWSE = 1068,
    IDC_PRINT_CLEAR = 1069,
    IDC_PRINT_MY_ID = 1073,
    IDC_PRINT_PATH = 1074,
    IDC_PRINT_TRANSFER = 1084,
    IDC_PRINT_DELETE = 1088,
    IDC_PRINT_GET_ID = 1089,
    IDC_PRINT_CURR_ID = 1090,
    IDC_PRINT_MODULE = 1091,
    IDC_PRINT_P1_FRONT = 1093,
    IDC_PRINT_P1_BACK = 1094,
    IDC_PRINT_P2_FRONT = 1095,
    IDC_PRINT_P2_BACK = 1096,
    IDC_PRINT_PREVIEW = 1097,
    IDC_PRINT_RIBBON = 1098,
    IDC_PRINT_CARD_IN = 1016,
    IDC_PRINT_SIDE = 1017,
};

// The name of a ribbon type; "Unknown" for 10 and numbers not in the table.
QString RibbonName(std::int32_t type);
// The ribbon type named in a ribbon line ("Ribbon : KO (1/2)"): the text
// between the first ':' and the next '(' trimmed, matched without regard
// to case; 0 when there is none or it names no type.
std::int32_t RibbonTypeFromLine(const QString& line);
// The design path rule: not empty, and its first ".cbd" ends it.
bool IsDesignPath(const QString& path);
// A copy of a packed bitmap sized from its header (width, height, bit
// count, colour table), whatever its image-size field says; empty when the
// header cannot describe a bitmap.
std::vector<std::uint8_t> CopyPackedBitmap(const BreloBitmapInfoHeader* bitmap);

class CSubDlgPrint : public CSubDlgBase {
public:
    explicit CSubDlgPrint(CTravikDlg* owner);
    ~CSubDlgPrint() override;

    void OnDeviceOpened(const QString&) override {}
    void OnDeviceClosing() override;
    void SetDeviceInfo(const BreloPModuleList& list) override;
    void UpdateControls() override {}

    void OnModuleChanged();
    void OnBrowse();
    void OnOpen();
    void OnPage(int page);
    void OnMake();
    void OnDelete();
    void OnTransfer();
    void OnGetId();
    void OnStart();
    void OnClear();

    const std::vector<std::uint8_t>& PreviewCopy() const { return m_Preview; }
    std::int32_t JobId() const { return m_nJobId; }
    const QString& LastFolder() const { return m_strLastFolder; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    int CheckedPage() const;  // 0-3, -1 for none
    void TakePreview(std::int32_t page);
    void Error(const char* what, std::int32_t r);

    QString m_strLastFolder;
    std::int32_t m_nJobId = -1;
    std::vector<std::uint8_t> m_Preview;
    QWidget* m_pPreview = nullptr;
};

}  // namespace travik
