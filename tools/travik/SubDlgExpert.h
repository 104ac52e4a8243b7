// The "Expert" page: a card move endurance test with an iteration count,
// the printer's fan test and its test-mode switch.
#pragma once
#include "SubDlgBase.h"

namespace travik {

enum : int {
    IDC_EXPERT_MOVE_TEST = 1104,
    IDC_EXPERT_COUNT = 1105,
    IDC_EXPERT_TOTAL = 1106,
    IDC_EXPERT_MODULE = 1107,
    IDC_EXPERT_FAN = 1108,
    IDC_EXPERT_TEST_MODE = 1109,
};

// The printer unit's busy bits the test-mode switch waits out, and how
// long it waits for them at most.
constexpr std::uint64_t kPrinterBusyMask = 0x5FF;
constexpr std::uint32_t kIdleWaitMs = 60000;

// The module list's label of a module address.
QString ExpertModuleLabel(std::uint8_t module);

class CSubDlgExpert : public CSubDlgBase {
public:
    explicit CSubDlgExpert(CTravikDlg* owner);
    ~CSubDlgExpert() override;

    void OnDeviceOpened(const QString&) override { UpdateControls(); }
    void OnDeviceClosing() override { UpdateControls(); }
    void SetDeviceInfo(const BreloPModuleList& list) override;
    void UpdateControls() override;

    void OnModuleChanged();
    void OnCardMoveTest();
    void OnFanTest();
    void OnToggleTestMode();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
};

}  // namespace travik
