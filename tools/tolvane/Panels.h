// The six status panels, one per module kind.
#pragma once
#include <memory>

#include "BackDlg.h"

namespace tolvane {

// Template ids of the panels.
enum : int {
    IDD_PRINT = 130, IDD_INPUT = 131, IDD_LAMINATOR = 132, IDD_FLIPPER = 133, IDD_STACKER = 134,
    IDD_MULTIINPUT = 135,
};

// Input hopper: display only.
class CInputDlg : public CBackDlg {
public:
    CInputDlg(brelo::HWND owner, WorkerPool* pool, QWidget* parent);

protected:
    void LayoutSections() override;
    void PaintSections(QPainter& p) const override;
    std::vector<int> LabelIds() const override { return {1011, 1012, 1013, 1014}; }
};

// Multi-input hopper: display only, four connection boxes.
class CMultiInputDlg : public CBackDlg {
public:
    CMultiInputDlg(brelo::HWND owner, WorkerPool* pool, QWidget* parent);

protected:
    void LayoutSections() override;
    void PaintSections(QPainter& p) const override;
    std::vector<int> LabelIds() const override;
};

// Output hopper: display only.
class CStackerDlg : public CBackDlg {
public:
    CStackerDlg(brelo::HWND owner, WorkerPool* pool, QWidget* parent);

protected:
    void LayoutSections() override;
    void PaintSections(QPainter& p) const override;
    std::vector<int> LabelIds() const override { return {1011, 1012, 1017, 1013}; }
};

// Flipper: turns, conveyor and the scanner sequences.
class CFlipperDlg : public CBackDlg {
public:
    enum : int { IDC_UP = 1021, IDC_DOWN = 1022, IDC_VERTICAL = 1018, IDC_HORIZONTAL = 1019, IDC_LEFT = 1016,
                 IDC_STOP = 1025, IDC_RIGHT = 1017, IDC_SCANNER_BOX = 1020 };
    CFlipperDlg(brelo::HWND owner, WorkerPool* pool, QWidget* parent);

    void Setup(int left, int top, int right, int bottom, ModuleType address, std::uint16_t placeholder) override;
    void UpdateStatus(std::uint8_t state, ModuleStatusWord word) override;
    void EnableControls(bool enable) override;

    bool ScannerIsFitted() const { return fitted_; }
    bool RunningBackward() const { return backward_; }
    bool RunningForward() const { return forward_; }

    void OnBnClickedScannerUp();
    void OnBnClickedScannerDown();
    void OnBnClickedVertical();
    void OnBnClickedHorizontal();
    void SendConveyerCommand(std::uint8_t sub);

protected:
    bool OnCommand(int id, int code) override;
    void LayoutSections() override;
    void PaintSections(QPainter& p) const override;
    std::vector<int> LabelIds() const override { return {1014, 1011, 1013}; }
    std::vector<int> ArrowIds() const override { return {1018, 1019, 1016, 1017, 1021, 1022, 1025}; }

private:
    void UpdateConveyerButtons();
    void RunSequence(std::vector<PanelCommand> steps, bool report);

    bool fitted_ = false;
    bool backward_ = false, forward_ = false;
    bool suspended_ = false;
};

// The panels of the units with a ribbon winder (laminator, printer unit):
// the ETC row, the head position, the winder and the conveyor, laid out and
// drawn alike.
class CRibbonUnitDlg : public CBackDlg {
public:
    using CBackDlg::CBackDlg;

protected:
    struct UnitButtons {
        int pan, headUp, headDown, winderLeft, winderStop, winderRight, left, stop, right;
    };
    // The four section boxes, the motor buttons, the ETC captions, the PAN
    // button under its picture and the head buttons.
    void LayoutUnit(const UnitButtons& b);
    // The PAN picture in the first ETC column.
    static void PaintPan(QPainter& p, const QRect& etcInterior);
    // The head's wheel with its black hub at the left of `in`.
    struct Wheel {
        QRect wheel, hub;
    };
    static Wheel PaintHeadWheel(QPainter& p, const QRect& in);
    // The winder's two reels and their ribbon in the winder's area `wa`;
    // the room between them for the encoder bars is returned.
    static QRect PaintReels(QPainter& p, const QRect& wa);
    // Cell k (0-3) of the winder's area: reel, encoder, mark, reel.
    static QRect WinderCell(const QRect& wa, int k);
};

// Laminator: PAN, head, winder and conveyor.
class CLaminatorDlg : public CRibbonUnitDlg {
public:
    enum : int { IDC_PAN = 1021, IDC_HEAD_UP = 1022, IDC_HEAD_DOWN = 1023, IDC_WINDER_LEFT = 1028,
                 IDC_WINDER_STOP = 1029, IDC_WINDER_RIGHT = 1025, IDC_LEFT = 1016, IDC_STOP = 1026,
                 IDC_RIGHT = 1017 };
    CLaminatorDlg(brelo::HWND owner, WorkerPool* pool, QWidget* parent);

    void Setup(int left, int top, int right, int bottom, ModuleType address, std::uint16_t placeholder) override;
    void EnableControls(bool enable) override;

    bool PanRunning() const { return pan_; }
    bool WinderRunning() const { return winder_; }
    bool RunningBackward() const { return backward_; }
    bool RunningForward() const { return forward_; }

    void OnBnClickedPan();
    void OnBnClickedHead(bool up);
    void ToggleWinder();
    void SendConveyerCommand(std::uint8_t sub);

protected:
    bool OnCommand(int id, int code) override;
    void LayoutSections() override;
    void PaintSections(QPainter& p) const override;
    std::vector<int> LabelIds() const override { return {1019, 1011, 1020}; }
    std::vector<int> ArrowIds() const override { return {1021, 1016, 1017, 1022, 1023, 1026, 1028, 1029, 1025}; }

private:
    void UpdateButtons();

    bool pan_ = false, winder_ = false, backward_ = false, forward_ = false;
};

// Printer unit: fan, head, winder and conveyer through the direct relay.
class CPrintDlg : public CRibbonUnitDlg {
public:
    enum : int { IDC_FAN = 1021, IDC_HEAD_UP = 1022, IDC_HEAD_DOWN = 1023, IDC_B = 1027, IDC_G = 1028,
                 IDC_WINDER_LEFT = 1026, IDC_WINDER_STOP = 1029, IDC_WINDER_RIGHT = 1034, IDC_LEFT = 1016,
                 IDC_STOP = 1025, IDC_RIGHT = 1017 };
    CPrintDlg(brelo::HWND owner, WorkerPool* pool, QWidget* parent);

    void Setup(int left, int top, int right, int bottom, ModuleType address, std::uint16_t placeholder) override;
    void UpdateStatus(std::uint8_t, ModuleStatusWord) override {}
    void UpdatePrinterStatus(const std::uint8_t* buffer, std::int32_t length, std::uint8_t state,
                             ModuleStatusWord word, std::int32_t ribbonType, std::int32_t ribbonRemain) override;
    void EnableControls(bool enable) override;

    bool WinderRunning() const { return winder_; }
    bool ConveyerRunning() const { return conveyer_; }
    std::uint32_t ValueB() const { return b_; }
    std::uint32_t ValueG() const { return g_; }
    int ValueFontPixels() const { return valueFont_.pixelSize(); }

    void Press(PrinterControl control);

protected:
    bool OnCommand(int id, int code) override;
    void LayoutSections() override;
    void PaintSections(QPainter& p) const override;
    std::vector<int> LabelIds() const override { return {1019, 1011, 1020}; }
    std::vector<int> ArrowIds() const override { return {1021, 1022, 1016, 1017, 1034, 1026, 1029, 1025, 1023}; }

private:
    void UpdateMotorButtons();

    std::int32_t ribbonType_ = 0, ribbonRemain_ = 0;
    bool winder_ = false, conveyer_ = false;
    std::uint32_t b_ = 0, g_ = 0;
    QFont valueFont_;
};

// The panel of a module address, or null for kinds without one.
std::unique_ptr<CBackDlg> MakePanel(ModuleType address, brelo::HWND owner, WorkerPool* pool, QWidget* parent);

}  // namespace tolvane
