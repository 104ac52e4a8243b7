// The "Move" page: moves one card through the printer's module chain by
// hand and keeps track of where it is in the current-module combo.
#pragma once
#include "SubDlgBase.h"

namespace travik {

enum : int {
    IDC_MOVE_FLIPPER = 1021,
    IDC_MOVE_FLIP_FLIPPER = 1022,
    IDC_MOVE_SENSOR = 1023,
    IDC_MOVE_TO = 1025,
    IDC_MOVE_CARDIN_SIDE = 1026,
    IDC_MOVE_EJECT_LINE = 1027,
    IDC_MOVE_GIVE_TO = 1028,
    IDC_MOVE_EJECT_SIDE = 1029,
    IDC_MOVE_OPT_ROTATE = 1030,
    IDC_MOVE_CARDOUT_SIDE = 1031,
    IDC_MOVE_EJECT_TO = 1032,
    IDC_MOVE_OPT_SCANMOVE = 1034,
    IDC_MOVE_OPT_VERT = 1035,
    IDC_MOVE_OPT_HORZ = 1036,
    IDC_MOVE_OPT_FIXED = 1037,
    IDC_MOVE_OPT_SCANSENSOR = 1038,
    IDC_MOVE_OPT_CENTERSENSOR = 1039,
    IDC_MOVE_ERROR_BIN = 1043,
    IDC_MOVE_CURRENT = 1046,
    IDC_MOVE_SENSOR_LABEL = 1047,
    IDC_MOVE_OPTION_LABEL = 1048,
    IDC_MOVE_SOURCE_LINE = 1049,
    IDC_MOVE_LINE_LABEL = 1065,
    IDC_MOVE_SIDE_LABEL = 1066,
    IDC_MOVE_CARD_IN = 1073,
    IDC_MOVE_CARD_OUT = 1074,
    IDC_MOVE_CARD_MOVE = 1084,
    IDC_MOVE_CARD_EJECT = 1085,
    IDC_MOVE_DISTANCE = 1088,
    IDC_MOVE_SPEED = 1089,
    IDC_MOVE_POS_DISTANCE = 1090,
    IDC_MOVE_CARD_FLIP = 1092,
    IDC_MOVE_ACTION = 1093,
    IDC_MOVE_FLIP_MOVE = 1094,
    IDC_MOVE_LOCK = 1095,
    IDC_MOVE_UNLOCK = 1096,
    IDC_MOVE_TO_BIN = 1104,
    IDC_MOVE_POS_TEST = 1106,
};

// Polls of the Card Flip Move watch (20 ms apart): a one-minute bound.
constexpr int kFlipMoveWatchPolls = 3000;

class CSubDlgMove : public CSubDlgBase {
public:
    explicit CSubDlgMove(CTravikDlg* owner);
    ~CSubDlgMove() override;

    void OnDeviceOpened(const QString& deviceName) override;
    void OnDeviceClosing() override;
    void SetDeviceInfo(const BreloPModuleList& list) override;
    void UpdateControls() override;

    // The module that holds the card after an eject.
    std::uint8_t RestingModule() const;
    // The listed module whose state says it holds a card; 0xFF for none.
    std::uint8_t CardHolder();
    std::uint8_t CurrentModule() const { return GetSelectedModule(); }
    bool PositioningTestRunning() const { return m_PositionTest.Running(); }
    void StopPositioningTest();

    void OnCardMove();
    void OnCardEject();
    void OnCardIn();
    void OnCardOut();
    void OnCardFlip();
    void OnCardFlipMove();
    void OnModuleAction();
    void OnMoveToErrorBin();
    void OnLock(bool lock);
    void OnPositioningTest();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    void SetCurrentModule(std::uint8_t module);
    void FollowCard();
    void OnEjectDestinationChanged();
    void OnOptionClicked(int id);
    bool HavePreemption();
    std::uint8_t OptionBits() const;
    void Fail(const QString& text);

    WorkerThread m_PositionTest;
};

}  // namespace travik
