// The "RF" page: the contactless reader of the printer or the flipper step
// by step (reader position, field, identifier, key, one block).
#pragma once
#include "RfFrames.h"
#include "SubDlgBase.h"

namespace travik {

enum : int {
    IDC_RF_MOVE = 1059,
    IDC_RF_POWER_ON = 1060,
    IDC_RF_READER = 1061,
    IDC_RF_POWER_OFF = 1062,
    IDC_RF_ATR = 1063,
    IDC_RF_MODULE = 1064,
    IDC_RF_GET_UID = 1065,
    IDC_RF_UID = 1066,
    IDC_RF_AUTH = 1067,
    IDC_RF_KEY = 1068,
    IDC_RF_SIDE = 1069,
    IDC_RF_BLOCK = 1070,
    IDC_RF_WRITE = 1071,
    IDC_RF_WRITE_DATA = 1072,
    IDC_RF_READ = 1073,
    IDC_RF_READ_DATA = 1074,
    IDC_RF_RESTORE = 1075,
    IDC_RF_DISTANCE = 1090,
};

class CSubDlgRF : public CSubDlgBase {
public:
    explicit CSubDlgRF(CTravikDlg* owner);
    ~CSubDlgRF() override;

    void OnDeviceOpened(const QString& deviceName) override;
    void OnDeviceClosing() override;
    void SetDeviceInfo(const BreloPModuleList& list) override;
    void UpdateControls() override {}

    void OnModuleChanged();
    void OnReaderChanged();
    void OnMoveToRf();
    void OnRestore();
    void OnPowerOn();
    void OnPowerOff();
    void OnGetUid();
    void OnAuth();
    void OnWriteBlock();
    void OnReadBlock();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    // Logs `title`, sends the frame and logs the outcome: the result, the
    // answer in `answer` with its length; a box on failure and the answer's
    // line on success when asked.
    std::int32_t Exchange(const QString& title, const Frame& frame, std::uint8_t* answer, std::int32_t& length,
                          bool failureBox, bool showAnswer);
    bool ReadBlockAddress(std::int32_t& block);
    void Failed(std::int32_t r);

    int m_bSelecting = 0;  // one combo handler is selecting in the other
};

}  // namespace travik
