// The status balloon: its panels of printer name, display cells and detail
// line or the ribbon-low picture, placed at the work area's corner, and the
// slide up and down as it shows and hides.
#include "TBalloon.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace sentrel {
namespace {

// Shows the printers' state in a window that grows and shrinks at the bottom right corner. Show()
// starts a 20 ms timer, and OnTimer moves slide_ from idle through sliding up, shown and sliding
// down back to idle. A status read fills table_, ChooseLayout derives width_ and height_ from it,
// PlaceFullHeight or a slide step sets rect_, and MoveWindow applies that to the window, so a read
// must come before the layout. Painting uses the stored table and does not query the printers. The
// dialog shares the mode, alarm and pending error through references.
const QColor kBackground(32, 32, 255);
const QColor kBlue(0, 0, 255);
const QColor kOrange(255, 126, 0);
constexpr char16_t kWarnKey[] = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vantro";
constexpr char16_t kSection[] = u"Sentrel_Option";

// Sizes are in pixels, not points, so that the text keeps to the fixed 20-pixel rows whatever the
// screen's resolution. The style hint picks a similar font where Liberation is missing.
QFont NameFont() {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(14);
    f.setStyleHint(QFont::SansSerif, QFont::NoAntialias);
    return f;
}

QFont CellFont() {
    QFont f(QStringLiteral("Liberation Mono"));
    f.setPixelSize(12);
    f.setStyleHint(QFont::Monospace, QFont::NoAntialias);
    f.setFixedPitch(true);
    return f;
}

}  // namespace

// Example: work area 1920 by 1040, a 100 by 40 icon at (1800, 1000) and width 340. The icon meets
// the column from x 1580 and lies in the lower half, so the area ends above it and is 1000 high.
QRect AreaClearOf(const QRect& work, const QRect& keepClear, int width) {
    const QRect r = keepClear & work;
    // A panel away from the column the balloon slides in is no obstacle.
    const QRect column(work.right() + 1 - width, work.top(), width, work.height());
    if (r.isEmpty() || !r.intersects(column)) return work;
    QRect area = work;
    const bool lower = r.center().y() > work.center().y();
    const bool right = r.center().x() > work.center().x();
    // More than twice as high as wide counts as a column. One 40 wide and 400 high at x 1880
    // leaves an area whose last pixel column is 1879.
    if (r.height() > 2 * r.width()) {
        // A column along the right edge: the balloon goes left of it.
        if (right) area.setRight(r.left() - 1);
    } else if (lower) {
        // A band along the bottom (or only the icon near it): above it.
        area.setBottom(r.top() - 1);
    }
    // A band at the top or the left leaves the bottom-right corner free.
    return area.isValid() ? area : work;
}

std::string DriverSetupIniPath() { return brelo::JoinPath(brelo::BreloRoot(), "DrvOption/BreloDriverSetup.ini"); }

CTBalloon::CTBalloon() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::ArrowCursor);
    // Without a primary screen both areas stay empty.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        screenWork_ = s->availableGeometry();
        // Passing this as the context makes Qt drop the connection when the balloon is destroyed.
        QObject::connect(s, &QScreen::availableGeometryChanged, this,
                         [this](const QRect& work) { SetScreenWorkArea(work); });
    }
    work_ = screenWork_;
    CreateHandle();
}

CTBalloon::~CTBalloon() { DestroyHandle(); }

void CTBalloon::ReadPrinterStatus(PrinterStatusTable& table) {
    // The reader lives for one call and keeps its state through pointers to the balloon's members.
    // A read into the dialog's own table therefore also acts on this balloon's mode, alarm and
    // pending error.
    StatusReader reader{&mode_, &alarm_, &pendingError_, &pendingText_};
    reader.ReadPrinterStatus(table);
}

bool CTBalloon::Create() {
    created_ = true;
    alarm_.pictureMode = false;
    relayout_ = false;
    // The slide starts with the window already placed at full height, so the first tick overshoots
    // the top, is clamped and goes straight to shown.
    slide_ = kSlidingUp;
    elapsed_ = 0;
    sinceRefresh_ = 0;
    // The alarm settings must be in place before the first read, which is handed the same alarm
    // state.
    alarm_.enabled = LoadSettings();
    ReadPrinterStatus(table_);
    ChooseLayout();
    PlaceFullHeight();
    SetTimer(kBalloonTimer, 20);
    return true;
}

// Does nothing unless idle, so a running slide is not restarted. The window starts with no height
// at the bottom edge and gains 5 pixels per tick: one 90-pixel panel is fully shown at tick 19,
// after about 380 ms.
void CTBalloon::Show() {
    if (slide_ != kIdle) return;
    if (isVisible()) raise();
    slide_ = kSlidingUp;
    elapsed_ = 0;
    sinceRefresh_ = 0;
    ReadPrinterStatus(table_);
    ChooseLayout();
    const int bottom = work_.y() + work_.height();
    rect_ = QRect(QPoint(work_.x() + work_.width() - width_, bottom), QSize(width_, 0));
    SetTimer(kBalloonTimer, 20);
}

// Unpinning only clears the flag. OnTimer holds the elapsed time at zero while pinned, so the stay
// time runs in full afterwards.
void CTBalloon::SetPinned(bool pinned) {
    if (pinned == pinned_) return;
    pinned_ = pinned;
    if (pinned_) {
        SetStayTime(2);
        Show();
    }
}

void CTBalloon::SetKeepClear(const QRect& keepClear) {
    // The dialog calls this at each half-second tick, mostly with an unchanged area.
    if (keepClear == keepClear_) return;
    keepClear_ = keepClear;
    UpdateArea();
}

void CTBalloon::SetScreenWorkArea(const QRect& work) {
    if (work == screenWork_) return;
    screenWork_ = work;
    UpdateArea();
}

void CTBalloon::UpdateArea() {
    // The wider of the two layouts is used, so the corner stays put when the balloon changes
    // between panels and picture.
    const QRect area = AreaClearOf(screenWork_, keepClear_, std::max(kPanelWidth, kPictureWidth));
    if (area == work_) return;
    // Whatever the slide is doing, it goes on from the new corner.
    rect_.translate(area.right() - work_.right(), area.bottom() - work_.bottom());
    // Replaced only after the shift above, which needs the old edges. The next tick computes its
    // limits from the new area.
    work_ = area;
    if (isVisible()) MoveWindow();
}

void CTBalloon::SetStayTime(int seconds) {
    // Setting a stay time also starts it afresh.
    elapsed_ = 0;
    stayMs_ = seconds * 1000;
}

// The result becomes alarm_.enabled: a missing path or link, an image that won't load or a
// percentage of 0 turns the alarm off.
bool CTBalloon::LoadSettings() {
    const std::string ini = DriverSetupIniPath();
    const std::u16string path = brelo::GetPrivateProfileString(kSection, u"Ribbon_Low_Bmp_Path", u"", ini).substr(0, 1024);
    if (path.empty()) return false;
    link_ = brelo::GetPrivateProfileString(kSection, u"Ribbon_Low_Bmp_Link", u"", ini).substr(0, 1024);
    if (link_.empty()) return false;
    QImage img(QString::fromStdU16String(path));
    if (img.isNull()) return false;
    // Stretched once to the exact window size, ignoring its proportions, so that painting can copy
    // it without scaling.
    picture_ = img.scaled(kPictureWidth, kPictureHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_RGB32);
    alarm_.percent = brelo::GetPrivateProfileInt(kSection, u"Ribbon_Low_Alarm_Percent", 0, ini);
    if (alarm_.percent == 0) return false;
    alarm_.period = brelo::GetPrivateProfileInt(kSection, u"Ribbon_Low_Alarm_Period", 0, ini);
    // Counting starts from a full period, not from zero.
    alarm_.printedSince = alarm_.period;
    alarm_.lastRemaining = 0;
    alarm_.maxCount = brelo::GetPrivateProfileInt(kSection, u"Ribbon_Low_Alarm_Count", 0, ini);
    alarm_.closedCount = 0;
    return true;
}

void CTBalloon::ChooseLayout() {
    if (alarm_.enabled && alarm_.pictureMode) {
        width_ = kPictureWidth;
        height_ = kPictureHeight;
    } else {
        width_ = kPanelWidth;
        // Three printers give 270 pixels. With no printers the height is 0 and MoveWindow hides
        // the window.
        height_ = kPanelHeight * static_cast<int>(table_.count);
    }
}

void CTBalloon::PlaceFullHeight() {
    // Computed as x plus width because QRect::right() is one pixel less than the edge.
    const int right = work_.x() + work_.width();
    const int bottom = work_.y() + work_.height();
    rect_ = QRect(QPoint(right - width_, bottom - height_), QSize(width_, height_));
}

void CTBalloon::MoveWindow() {
    // A slide begins and ends with an empty rectangle, for which the window is hidden rather than
    // resized.
    if (rect_.height() <= 0 || rect_.width() <= 0) {
        hide();
        return;
    }
    setGeometry(rect_);
}

bool CTBalloon::AnyNeedsAttention() const {
    for (std::uint32_t i = 0; i < table_.count; ++i)
        if (table_.records[i].needsAttention) return true;
    return false;
}

// Returns whether the window needs to be moved and repainted. The old table is copied first, since
// the read overwrites it.
bool CTBalloon::RefreshStatus() {
    const PrinterStatusTable before = table_;
    ReadPrinterStatus(table_);
    // While the picture is up the rectangle is left alone, even if the number of printers changes.
    if (!alarm_.pictureMode) {
        ChooseLayout();
        PlaceFullHeight();
    }
    // Checked before the loop, so that both tables are compared over the same records.
    if (before.count != table_.count) return true;
    for (std::uint32_t i = 0; i < table_.count; ++i) {
        const PrinterStatusRecord& a = table_.records[i];
        const PrinterStatusRecord& b = before.records[i];
        if (a.online != b.online || a.statusWord != b.statusWord || a.remaining != b.remaining ||
            a.errorWord != b.errorWord || a.laminatorStatus != b.laminatorStatus)
            return true;
    }
    return false;
}

void CTBalloon::OnTimer(brelo::UINT_PTR id) {
    if (id != kBalloonTimer || slide_ == kIdle) return;
    // Changes between picture and panels wait until the slide up has ended, because that slide
    // works from width_ and height_.
    if (slide_ != kSlidingUp) {
        // A new alarm goes first and cancels a pending return to the panels, which would otherwise
        // replace the new picture at the next tick.
        if (alarm_.enabled && alarm_.pictureMode && alarm_.newAlarm) {
            relayout_ = false;
            alarm_.newAlarm = false;
            ChooseLayout();
            PlaceFullHeight();
            MoveWindow();
            update();
            return;
        }
        if (relayout_) {
            width_ = kPanelWidth;
            height_ = kPanelHeight * static_cast<int>(table_.count);
            PlaceFullHeight();
            MoveWindow();
            update();
            relayout_ = false;
            return;
        }
    }
    elapsed_ += 20;
    const int bottom = work_.y() + work_.height();
    const int fullTop = bottom - height_;
    if (slide_ == kSlidingUp) {
        int top = rect_.top() - 5;
        // The last step is clamped, so the window never rises above its full height.
        if (top < fullTop) {
            top = fullTop;
            slide_ = kShown;
        }
        rect_ = QRect(rect_.left(), top, width_, bottom - top);
        MoveWindow();
    } else if (slide_ == kShown) {
        // While pinned or while a printer needs attention the balloon stays
        // up and re-reads the status every half second.
        sinceRefresh_ += 20;
        if (pinned_ || AnyNeedsAttention()) elapsed_ = 0;
        // Only popup mode takes the balloon down, and not while the picture is shown. With a stay
        // of 2 seconds the slide starts at 2020 ms, as the comparison is strict.
        if (mode_.popup && elapsed_ > stayMs_ && !PictureShown()) slide_ = kSlidingDown;
        // Steps of 20 reach a multiple of 500 at every 25th tick. The counter must keep to a step
        // that divides 500, or refreshes would be missed.
        if (sinceRefresh_ % 500 == 0 && RefreshStatus()) {
            MoveWindow();
            update();
        }
    } else if (slide_ == kSlidingDown) {
        int top = rect_.top() + 5;
        // The final step leaves a height of 0, so MoveWindow hides the window. Going back to idle
        // is what allows Show() to start again.
        if (top > bottom) {
            top = bottom;
            slide_ = kIdle;
            KillTimer(kBalloonTimer);
        }
        rect_ = QRect(rect_.left(), top, rect_.width(), bottom - top);
        MoveWindow();
    }
    // Skipped for an empty rectangle, or the window just hidden would come back.
    if (rect_.height() > 0) {
        showNormal();
    }
}

brelo::LRESULT CTBalloon::WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM) {
    if (msg == brelo::WM_TIMER) OnTimer(wParam);
    return 0;
}

// Creating the missing value leaves an entry in the settings that can be edited. A count of 0
// never colours a panel.
std::uint32_t CTBalloon::WarningCount() {
    std::uint32_t count = 0;
    if (brelo::reg::GetDword(kWarnKey, u"SentrelRibbonWarnCnt", count)) return count;
    brelo::reg::SetDword(kWarnKey, u"SentrelRibbonWarnCnt", 0);
    return 0;
}

void CTBalloon::PaintTo(QPainter& p) {
    if (alarm_.pictureMode) {
        p.drawImage(0, 0, picture_);
        return;
    }
    const int w = rect_.width();
    // Filled to the full height even during a slide, when the window shows only the upper part of
    // the panels.
    p.fillRect(QRect(0, 0, w, std::max(rect_.height(), height_)), kBackground);
    p.setPen(Qt::white);
    const QFont nameFont = NameFont();
    const QFont cellFont = CellFont();
    // Read once per paint and used for all printers, and not read at all when there are none.
    const std::uint32_t warnCount = table_.count > 0 ? WarningCount() : 0;
    for (std::uint32_t i = 0; i < table_.count; ++i) {
        const PrinterStatusRecord& r = table_.records[i];
        const int y = kPanelHeight * static_cast<int>(i);
        // Strictly below: with a count of 50, a printer with 50 left stays blue and one with 49
        // turns orange.
        const QColor panel = r.remaining < warnCount ? kOrange : kBlue;
        p.fillRect(QRect(QPoint(0, y), QPoint(w - 1, y + 19)), panel);
        p.setFont(nameFont);
        p.drawText(QRect(QPoint(12, y), QPoint(w - 13, y + 19)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   QString::fromStdU16String(r.printerName));
        p.setFont(cellFont);
        for (int row = 0; row < 2; ++row) {
            const std::u16string& line = row == 0 ? r.line1 : r.line2;
            for (int c = 0; c < 16; ++c) {
                // Cells are 12 by 18 pixels, 14 apart across and 20 down. The sixteenth spans x
                // 222 to 233, which leaves the same 12-pixel margin as on the left.
                const QRect cell(QPoint(12 + 14 * c, y + 26 + 20 * row), QPoint(23 + 14 * c, y + 43 + 20 * row));
                p.fillRect(cell, panel);
                // A shorter line leaves its remaining cells blank, and characters after the
                // sixteenth are not drawn.
                if (c < static_cast<int>(line.size()))
                    p.drawText(cell, Qt::AlignCenter, QString(QChar(line[static_cast<std::size_t>(c)])));
            }
        }
        p.setFont(nameFont);
        p.drawText(QRect(QPoint(12, y + 70), QPoint(w - 13, y + 89)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   QString::fromStdU16String(r.line3));
        p.fillRect(QRect(QPoint(0, y + 90), QPoint(w - 1, y + 91)), panel);
    }
}

void CTBalloon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintTo(p);
}

QImage CTBalloon::Render() {
    // At least one pixel each way, because QPainter can't paint on an image without a size, and a
    // hidden balloon has no height.
    const QSize size(std::max(1, rect_.width()), std::max(1, rect_.height()));
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    PaintTo(p);
    return img;
}

}  // namespace sentrel
