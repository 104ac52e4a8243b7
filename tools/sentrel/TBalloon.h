// The status balloon: a frameless, topmost tool window at the bottom-right
// corner of the screen's work area, one panel per printer (name, two lines
// of 16 character cells like the printer's display, a detail line) or the
// ribbon-low picture. It slides up when shown and down when it hides.
#pragma once
#include <QImage>
#include <QRect>
#include <QWidget>

#include "PrinterStatus.h"
#include "framework/Messages.h"

namespace sentrel {

inline constexpr brelo::UINT_PTR kBalloonTimer = 16;
inline constexpr int kPanelWidth = 246;
inline constexpr int kPanelHeight = 90;
inline constexpr int kPictureWidth = 340;
inline constexpr int kPictureHeight = 100;

enum SlideState : int { kIdle = 0, kSlidingUp = 1, kShown = 2, kSlidingDown = 3 };

// The settings file of the ribbon-low alarm.
std::string DriverSetupIniPath();

// The part of the work area left when the balloon, at most `width` wide,
// keeps clear of a band of the screen (the notification area): above a band
// along the bottom, left of a column along the right edge, the whole work
// area when the band is elsewhere.
QRect AreaClearOf(const QRect& work, const QRect& keepClear, int width);

class CTBalloon : public QWidget, public brelo::MessageWindow {
public:
    CTBalloon();
    ~CTBalloon() override;

    bool Create();
    void Show();
    void SetPinned(bool pinned);
    void SetStayTime(int seconds);
    bool LoadSettings();
    bool RefreshStatus();
    bool AnyNeedsAttention() const;
    void ReadPrinterStatus(PrinterStatusTable& table);
    static void BuildPanelText(PrinterStatusRecord& r) { StatusReader::BuildPanelText(r); }

    // Timer 16.
    void OnTimer(brelo::UINT_PTR id);

    // The part of the screen the balloon keeps clear of: the notification
    // area with the tray icon (empty: none). The balloon's corner is that
    // of the work area less this band; it moves when either changes.
    void SetKeepClear(const QRect& keepClear);
    QRect KeepClear() const { return keepClear_; }
    // The screen's work area changed (a panel that reserves room came or went).
    void SetScreenWorkArea(const QRect& work);

    // The watcher's view of the balloon.
    int SlideStateValue() const { return slide_; }
    QRect WindowRect() const { return rect_; }
    // The area whose bottom-right corner the balloon sits in.
    QRect WorkArea() const { return work_; }
    bool Pinned() const { return pinned_; }
    int StayTime() const { return stayMs_; }
    int Elapsed() const { return elapsed_; }
    const PrinterStatusTable& Table() const { return table_; }
    DisplayMode& Mode() { return mode_; }
    RibbonAlarmState& Alarm() { return alarm_; }
    bool& PendingError() { return pendingError_; }
    std::u16string& PendingText() { return pendingText_; }
    const std::u16string& Link() const { return link_; }
    void RequestRelayout() { relayout_ = true; }
    bool PictureShown() const { return alarm_.enabled && alarm_.pictureMode; }
    // The warning count (read from the machine settings, created as 0 when missing).
    static std::uint32_t WarningCount();
    // The window's picture as painted now.
    QImage Render();

protected:
    void paintEvent(QPaintEvent*) override;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam) override;

private:
    void ChooseLayout();
    void PlaceFullHeight();
    void MoveWindow();
    void PaintTo(QPainter& p);
    void UpdateArea();

    QRect screenWork_;
    QRect keepClear_;
    QRect work_;
    QRect rect_;
    int width_ = 0, height_ = 0;
    int elapsed_ = 0;
    int sinceRefresh_ = 0;
    int stayMs_ = 3000;
    PrinterStatusTable table_;
    int slide_ = kIdle;
    bool pinned_ = false;
    DisplayMode mode_;
    bool pendingError_ = false;
    std::u16string pendingText_;
    RibbonAlarmState alarm_;
    QImage picture_;
    std::u16string link_;
    bool relayout_ = false;
    bool created_ = false;
};

}  // namespace sentrel
