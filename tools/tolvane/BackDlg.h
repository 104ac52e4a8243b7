// The frame every status panel shares: a child dialog of the main dialog
// with the STATUS area at the top and drawn sections with lamps below. The
// status area's lines come from the panel rules (PanelRules.h) and are drawn
// into an image of the panel's size, then copied in one go; the sections are
// painted over a white canvas beneath the panel's group boxes.
#pragma once
#include <QFont>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "PanelRules.h"
#include "Workers.h"
#include "framework/Dialog.h"

class QPainter;

class QLabel;

namespace tolvane {

// Messages of the panels to the main dialog.
enum : brelo::UINT {
    WM_PANEL_COMMAND = brelo::WM_USER + 1,         // relay with preemption and a wait on the module
    WM_PANEL_COMMAND_DIRECT = brelo::WM_USER + 2,  // direct relay
    WM_PANELS_RESUME = brelo::WM_USER + 11,        // every panel's controls enabled again
    WM_PANELS_SUSPEND = brelo::WM_USER + 12,       // every panel's controls disabled
};

// Shared ids of the panel templates.
enum : int { IDC_STATUS_BOX = 1004 };

// Geometry every panel shares.
constexpr int kStatusHeight = 242;
constexpr int kMargin = 5;

// A rectangle made square about its centre, the longer side shrunk.
QRect Squared(const QRect& r);

// Drawing helpers of the sections.
inline QColor LampColour(bool on) { return on ? kLampOn : kLampOff; }
void FillLamp(QPainter& p, const QRect& r, bool on, bool ellipse = false, bool greyOutline = false);
// A grey sensor housing with lamps in its two 15-pixel ends (top and bottom
// when upright, else left and right).
void SensorBlock(QPainter& p, const QRect& r, bool on, bool upright);
// White circle, inner circle inset by an eighth, a bar in the lamp colour.
void LockPictogram(QPainter& p, const QRect& cell, bool on);

// One drawn line of the status area: a status line wider than the area goes
// on over more lines, broken at blanks; a word wider than the area on its
// own (a status word in hexadecimal) is drawn in a smaller font that fits;
// lines that run below `height` (when given) get fonts up to 6 pixels
// smaller.
struct DrawnStatusLine {
    QString text;
    QFont font;
    int indent = 0;
    int level = 0;
    bool halfLineBefore = false;
};
std::vector<DrawnStatusLine> FitStatusLines(const std::vector<StatusLine>& lines, int width, int height = 0);
// Gives every caption label the font it fits in: its own, or a smaller one
// (down to 5 pixels), else it wraps and grows to take the lines it needs.
void FitLabel(QLabel* label);

class CBackDlg : public brelo::Dialog {
public:
    CBackDlg(PanelKind kind, brelo::DialogTemplate t, brelo::HWND owner, WorkerPool* pool, QWidget* parent);
    ~CBackDlg() override;

    // Lays the panel out for its rectangle in the main dialog's client
    // coordinates; `placeholder` goes into bytes 3-4 of class 0x60 commands.
    virtual void Setup(int left, int top, int right, int bottom, ModuleType address, std::uint16_t placeholder);
    virtual void UpdateStatus(std::uint8_t state, ModuleStatusWord word);
    virtual void UpdatePrinterStatus(const std::uint8_t* buffer, std::int32_t length, std::uint8_t state,
                                     ModuleStatusWord word, std::int32_t ribbonType, std::int32_t ribbonRemain);
    virtual void EnableControls(bool enable) { (void)enable; }

    // What the panel shows, for tests.
    PanelKind Kind() const { return kind_; }
    ModuleType Address() const { return address_; }
    const std::vector<StatusLine>& Lines() const { return lines_; }
    const std::vector<bool>& Lamps() const { return lamps_; }
    int LabelFontPixels() const { return labelFont_.pixelSize(); }
    // The panel's drawing and places are in the pixels of a window at its
    // own size; the panel shows them multiplied by this (1 unless the window
    // was made smaller for the screen).
    double Scale() const { return scale_; }
    QRect StatusRect() const { return statusRect_; }
    // The status lines as drawn (wrapped and fitted to the area).
    std::vector<DrawnStatusLine> DrawnLines() const;
    int StatusTextLeft() const { return statusRect_.left() + 20; }
    QRect FillRect() const;
    // The panel's own drawing (status area and sections, no widgets) in an
    // image of the panel's size.
    QImage Render() const;
    // The whole panel as shown (with its widgets).
    QImage Grab() const;
    // Paints the status image and the sections (the canvas's paint).
    void PaintTo(QPainter& p) const;

protected:
    bool OnInitDialog() override;
    // Enter and Escape never close a panel.
    void OnOK() override {}
    void OnCancel() override {}

    // The drawing of the sections below the status area, and their layout.
    virtual void LayoutSections() {}
    virtual void PaintSections(QPainter& p) const = 0;
    // Ids of the labels that take the label font, of the buttons that take
    // the arrow font.
    virtual std::vector<int> LabelIds() const { return {}; }
    virtual std::vector<int> ArrowIds() const { return {}; }

    // Draws the status area from the panel rules.
    void DrawStatus(std::uint8_t state, ModuleStatusWord word, const std::optional<RibbonInfo>& ribbon = {});
    void Redraw();
    // Sends a command to the main dialog; the result from bytes 0-3.
    std::int32_t SendRelay(brelo::UINT msg, const PanelCommand& c);
    std::int32_t SendRelay(brelo::UINT msg, ModuleCommand& cmd, const PanelCommandDesc& desc);

    // Places are in the panel's own pixels (see Scale).
    void Place(int id, int x, int y, int w, int h);
    // A length on the screen in the panel's own pixels, and a font of the
    // panel's own pixels as the screen shows it.
    int Design(int shown) const { return static_cast<int>(shown / scale_ + 0.5); }
    QFont Shown(QFont f) const;
    QRect ItemRect(int id) const;
    // A box's interior: its rectangle shrunk by 5 at the sides and 15 at top and bottom.
    QRect Interior(int boxId) const;
    bool Lamp(int index) const { return index >= 0 && index < static_cast<int>(lamps_.size()) && lamps_[index]; }

    PanelKind kind_;
    brelo::HWND owner_;
    WorkerPool* pool_;
    int width_ = 0, height_ = 0;
    ModuleType address_ = 0;
    std::uint16_t placeholder_ = 0;
    std::vector<bool> lamps_;
    std::vector<StatusLine> lines_;
    QRect statusRect_;
    QImage StatusCanvas() const;
    double scale_ = 1.0;
    QImage statusImage_;
    QFont labelFont_, arrowFont_;
    QWidget* canvas_ = nullptr;
};

}  // namespace tolvane
