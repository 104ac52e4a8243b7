// The "Magnetic" page: drives the magnetic stripe encoder step by step,
// plain or encrypted, with Auto Write and Auto Read retrying on failure.
#pragma once
#include <atomic>

#include "KeyText.h"
#include "SubDlgBase.h"

namespace travik {

enum : int {
    IDC_MAG_READ = 1023,
    IDC_MAG_GET_DATA = 1024,
    IDC_MAG_MOVE = 1025,
    IDC_MAG_RANDOM_FILL = 1026,
    IDC_MAG_READ_T1 = 1027,
    IDC_MAG_READ_T2 = 1028,
    IDC_MAG_READ_T3 = 1029,
    IDC_MAG_READ_JIS = 1030,
    IDC_MAG_FETCH = 1031,
    IDC_MAG_READ_DATA1 = 1032,
    IDC_MAG_READ_LEN1 = 1033,
    IDC_MAG_WRITE = 1042,
    IDC_MAG_MODE = 1043,
    IDC_MAG_WRITE_T1 = 1044,
    IDC_MAG_WRITE_T2 = 1045,
    IDC_MAG_WRITE_T3 = 1046,
    IDC_MAG_WRITE_JIS = 1047,
    IDC_MAG_MODULE = 1048,
    IDC_MAG_WRITE_DATA1 = 1049,
    IDC_MAG_WRITE_LEN1 = 1050,
    IDC_MAG_FORMAT = 1057,
    IDC_MAG_COERCIVITY = 1058,
    IDC_MAG_USER_CURRENT = 1059,
    IDC_MAG_ORDER = 1060,
    IDC_MAG_ENCRYPTED = 1061,
    IDC_MAG_RETRY_COUNT = 1062,
    IDC_MAG_RETRY_LIMIT = 1063,
    IDC_MAG_KEY = 1064,
    IDC_MAG_HEX_KEY = 1065,
    IDC_MAG_SET_DATA = 1068,
    IDC_MAG_SET_COERCIVITY = 1069,
    IDC_MAG_AUTO_READ = 1070,
    IDC_MAG_AUTO_WRITE = 1071,
    IDC_MAG_KEY_PREVIEW = 1143,
};

// Per track (ISO 1, 2, 3, JIS): its bit, length limit and controls.
struct MagTrack {
    std::uint8_t bit;
    int limit;
    int readBox, readData, readLength, writeBox, writeData, writeLength;
    const char16_t* name;
};
extern const MagTrack kMagTracks[4];

constexpr int kMinCurrent = 150, kMaxCurrent = 800;

class CSubDlgMagnetic : public CSubDlgBase {
public:
    explicit CSubDlgMagnetic(CTravikDlg* owner);
    ~CSubDlgMagnetic() override;

    void OnDeviceOpened(const QString&) override {}
    void OnDeviceClosing() override {}
    void SetDeviceInfo(const BreloPModuleList& list) override;
    void UpdateControls() override;

    std::uint8_t ReadMask() const;
    std::uint8_t WriteMask() const;
    KeyBlock Key() const;

    void OnMoveToMagPosition();
    void OnSetCoercivity();
    void OnUserCurrentLeft();
    void OnRandomFill();
    void OnSetData();
    void OnMagWrite();
    void OnMagRead();
    void OnFetchData();
    void OnGetData();
    void OnAuto(bool write);
    void OnHexKeyClicked();
    static QString KeyPreview(const QString& chars);
    void OnKeyChanged();
    void OnKeyLeft();

    std::atomic<bool> m_bReadRetried{false};
    std::atomic<bool> m_bWriteRetried{false};

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    std::uint8_t Module() const { return GetSelectedModule(); }
    void OnTrackBox(int id);
};

}  // namespace travik
