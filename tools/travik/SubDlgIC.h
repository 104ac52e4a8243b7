// The "IC" page: the contact chip station of a flipper step by step (chip
// position, contact head, power with the answer to reset), and two hidden
// commands that chain the steps.
#pragma once
#include "SubDlgBase.h"

namespace travik {

enum : int {
    IDC_IC_HEAD_DOWN = 1077,
    IDC_IC_POWER_ON = 1078,
    IDC_IC_HEAD_UP = 1079,
    IDC_IC_ATR = 1080,
    IDC_IC_POWER_OFF = 1081,
    IDC_IC_MOVE_POSITION = 1082,
    IDC_IC_RESTORE_POSITION = 1083,
    IDC_IC_DISTANCE = 1084,
    IDC_IC_BATCH_POWER_ON = 1085,
    IDC_IC_BATCH_ITERATION = 1086,
    IDC_IC_FROM = 1087,
    IDC_IC_TO = 1088,
    IDC_IC_SLIDER = 1089,
    IDC_IC_MODULE = 1075,
    IDC_IC_READER = 1076,
};

// The module wait before a head or power command: at most this long.
constexpr std::uint32_t kIcModuleWaitMs = 5000;

class CSubDlgIC : public CSubDlgBase {
public:
    explicit CSubDlgIC(CTravikDlg* owner);
    ~CSubDlgIC() override;

    void OnDeviceOpened(const QString& deviceName) override;
    void OnDeviceClosing() override;
    void SetDeviceInfo(const BreloPModuleList& list) override;
    void UpdateControls() override {}

    void OnMovePosition(bool restore);
    void OnHead(bool down);
    void OnPowerOn();
    void OnPowerOff();
    void OnBatchPowerOn();
    void OnBatchIteration();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    std::uint8_t Module() const { return GetSelectedModule(); }
    // Waits until the module runs no command (or the wait times out).
    void WaitModule();
    void Failed(std::int32_t r);
};

}  // namespace travik
