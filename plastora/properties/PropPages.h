// The seven pages of the object property dialog. Each page's static
// compare clears its same-value bits where two elements differ and refills
// its common record; its change mask fills its apply record.
#pragma once
#include <memory>

#include "properties/PropPage.h"
#include "model/PropValues.h"

class CXTPColorPopupButton;
class CDlgGalleryColor;

// Runs a colour pop-up; IDOK when the user chose.
class IColorPopupRunner {
public:
    virtual ~IColorPopupRunner() = default;
    virtual int Run(CDlgGalleryColor& popup) = 0;
};

// Position, size, rotation and the scale coupling.
class CSizePropDlg : public CPropPage {
public:
    enum : int { IDC_LEFT = 1819, IDC_TOP = 1820, IDC_WIDTH = 1821, IDC_HEIGHT = 1818, IDC_ROTATION = 1828,
                 IDC_SCALE_W = 1860, IDC_SCALE_H = 1858, IDC_ASPECT = 1673 };
    explicit CSizePropDlg(CObjPropDlg* owner);
    static void CompareObjects(PropMask& same, const CWObj* ref, const CWObj* other);
    static SizePropValues& GetCommonValues() { return g_PropValues.size.common; }
    void GetChangeMask(PropMask& mask) override;
    void OnSyncValue(int property, int value) override;
    void RunChecks() override;

protected:
    void InitPage() override;
    bool OnCommand(int id, int code) override;

private:
    void CheckEdit(int id);
    void CheckLength(int id);
    void CheckScale(int id);
};

// Line, fill and transparency.
class CBasePropDlg : public CPropPage {
public:
    enum : int { IDC_FILL_COLOR = 1680, IDC_TRANSPARENCY_BAR = 1905, IDC_TRANSPARENCY = 1722,
                 IDC_LINE_COLOR = 1692, IDC_LINE_TYPE = 1694, IDC_LINE_WIDTH = 1796 };
    explicit CBasePropDlg(CObjPropDlg* owner);
    static void CompareObjects(PropMask& same, const CWObj* ref, const CWObj* other);
    static BasePropValues& GetCommonValues() { return g_PropValues.base.common; }
    static BasePropValues& GetApplyValues() { return g_PropValues.base.apply; }
    void GetChangeMask(PropMask& mask) override;
    void RunChecks() override;
    void OnLineColorDropDown();
    void OnFillColorDropDown();
    CXTPColorPopupButton* LineButton() const { return m_line; }
    CXTPColorPopupButton* FillButton() const { return m_fill; }
    // Who runs the page's colour pop-ups (null: the pop-up runs modal, as
    // the page starts with).
    void SetColorPopupRunner(std::unique_ptr<IColorPopupRunner> runner);

protected:
    void InitPage() override;
    bool OnCommand(int id, int code) override;

private:
    int RunPopup(CXTPColorPopupButton* button, uint32_t color, bool on, uint32_t* outColor, bool* outOn);
    CXTPColorPopupButton* m_line = nullptr;
    CXTPColorPopupButton* m_fill = nullptr;
    std::unique_ptr<IColorPopupRunner> popupRunner_;
};

// Inner spaces as seen, alignments and the frame option.
class CTxtPropDlg : public CPropPage {
public:
    enum : int { IDC_SPACE_LEFT = 1840, IDC_SPACE_TOP = 1842, IDC_SPACE_RIGHT = 1841, IDC_SPACE_BOTTOM = 1837,
                 IDC_HALIGN = 1678, IDC_VALIGN = 1679, IDC_ALL_IN_FRAME = 1644 };
    explicit CTxtPropDlg(CObjPropDlg* owner);
    static void CompareObjects(PropMask& same, const CWObj* ref, const CWObj* other);
    static TxtPropValues& GetCommonValues() { return g_PropValues.text.common; }
    void GetChangeMask(PropMask& mask) override;
    void RunChecks() override;

protected:
    void InitPage() override;
    bool OnCommand(int id, int code) override;
};

// The stored inner spaces (left, top, right, bottom) as seen at a rotation.
void SeenSpaces(int rotation, const int stored[4], int seen[4]);

// Laser power, speed/step and signed angle.
class CLaserPropDlg : public CPropPage {
public:
    enum : int { IDC_POWER = 1788, IDC_SPEED = 1789, IDC_ANGLE = 1786, IDC_ANGLE_SIGN = 1631 };
    explicit CLaserPropDlg(CObjPropDlg* owner);
    static void CompareObjects(PropMask& same, const CWObj* ref, const CWObj* other);
    static LaserPropValues& GetCommonValues() { return g_PropValues.laser.common; }
    void GetChangeMask(PropMask& mask) override;
    void RunChecks() override;

protected:
    void InitPage() override;
    bool OnCommand(int id, int code) override;
};

// Symbology, digits, fit and the two options.
class CBarPropDlg : public CPropPage {
public:
    enum : int { IDC_TYPE_1D = 1681, IDC_SHOW_DIGIT = 1641, IDC_FIT_WIDTH = 1640, IDC_OPTION1_1D = 1675,
                 IDC_OPTION2_1D = 1676, IDC_CAPTION1 = 1959, IDC_CAPTION2 = 1960, IDC_TYPE_2D = 1677,
                 IDC_OPTION1_2D = 1719, IDC_OPTION2_2D = 1720, IDC_HELP1 = 1961, IDC_HELP2 = 1962 };
    explicit CBarPropDlg(CObjPropDlg* owner);
    static void CompareObjects(PropMask& same, const CWObj* ref, const CWObj* other);
    static BarPropValues& GetCommonValues() { return g_PropValues.barcode.common; }
    static BarPropValues& GetApplyValues() { return g_PropValues.barcode.apply; }
    void GetChangeMask(PropMask& mask) override;
    void RunChecks() override;
    void ShowOptionHelp();
    void OnLinearTypeChange();

protected:
    void InitPage() override;
    bool OnCommand(int id, int code) override;

private:
    void CheckOption(int which);
};

// Whether a two-dimensional option value is allowed for a symbology
// (option 1 or 2); any value without a symbology.
bool IsAllowed2DOption(uint64_t code, int option, int value);

// Zoom, arrangement, rotation, flips and effects of pictures.
class CImgPropDlg : public CPropPage {
public:
    enum : int { IDC_ZOOM = 1698, IDC_ASPECT = 1673, IDC_RATIO_H = 1860, IDC_RATIO_V = 1858,
                 IDC_ORIG_W = 1835, IDC_ORIG_H = 1834, IDC_ROTATE = 1770, IDC_FLIP_H = 1661, IDC_FLIP_V = 1662,
                 IDC_ARRANGE_H = 1678, IDC_ARRANGE_V = 1679, IDC_START_X = 1811, IDC_START_Y = 1812,
                 IDC_COLOR_EFFECT = 1687, IDC_CONTRAST_BAR = 1909, IDC_CONTRAST = 1742,
                 IDC_BRIGHTNESS_BAR = 1908, IDC_BRIGHTNESS = 1740, IDC_OPACITY_BAR = 1910, IDC_OPACITY = 1743,
                 IDC_FIND_PORTRAIT = 1658, IDC_AUTO_EFFECT = 1642 };
    explicit CImgPropDlg(CObjPropDlg* owner);
    static void CompareObjects(PropMask& same, const CWObj* ref, const CWObj* other);
    static ImgPropValues& GetValues() { return g_PropValues.image.common; }
    void GetChangeMask(PropMask& mask) override;
    void OnSyncValue(int property, int value) override;
    void RunChecks() override;
    // The read-only original sizes have no spin buttons.
    void OnShown() override;
    // A scroll bar event: SB_* code and the track position.
    void OnHScroll(int barId, int code, int trackPos);

protected:
    void InitPage() override;
    bool OnCommand(int id, int code) override;

private:
    void CheckRatio(int id);
    void CheckEffect(int id);
    void OnArrangeChange(int id);
    void EnableFreeControls();
};

// Scroll codes of OnHScroll.
enum : int { SB_LINELEFT = 0, SB_LINERIGHT = 1, SB_PAGELEFT = 2, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4,
             SB_THUMBTRACK = 5, SB_ENDSCROLL = 8 };
// Scroll position and field value of the picture effects.
int ContrastFromPos(int p);
int ContrastToPos(int v);
int BrightnessFromPos(int p);
int BrightnessToPos(int v);

// Content of one text or barcode, and the MaxiCode postal code.
class CDataPropDlg : public CPropPage {
public:
    enum : int { IDC_CONTENT_LABEL = 2096, IDC_CONTENT = 1851, IDC_ZIP_LABEL = 1994, IDC_ZIP = 1844,
                 IDC_ZIP_NOTE1 = 2090, IDC_ZIP_NOTE2 = 2091, IDC_IMAGE_LABEL = 1991, IDC_IMAGE_PATH = 1776,
                 IDC_IMAGE_BROWSE = 1605, IDC_FRAME = 2070 };
    static constexpr int kZipLimit = 15;
    explicit CDataPropDlg(CObjPropDlg* owner);
    static void CompareObjects(PropMask& same, const CWObj* ref, const CWObj* other);
    static DataPropValues& GetCommonValues() { return g_PropValues.data.common; }
    static DataPropValues& GetApplyValues() { return g_PropValues.data.apply; }
    void GetChangeMask(PropMask& mask) override;
    void RunChecks() override;
    // What showing the page does: the zip controls follow the barcode
    // page's two-dimensional type.
    void UpdateZipControls();
    void OnShown() override { UpdateZipControls(); }

protected:
    void InitPage() override;
    bool OnCommand(int id, int code) override;
};
