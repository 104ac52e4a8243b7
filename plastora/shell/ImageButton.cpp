// The two-picture button: loads its normal and checked pictures, lifts
// itself while hovered and posts its left- and right-click messages to the
// window its owner named.
#include "shell/ImageButton.h"

#include <QMouseEvent>
#include <QPainter>

using namespace brelo;

// Just the normal picture is loaded here, so HasImage right after construction tells whether that
// file could be read. The checked file is first read when a checked button is painted.
CImageButton::CImageButton(const QString& folder, const QString& normalFile, const QString& checkedFile, int width,
                           int height, QWidget* parent)
    : QWidget(parent), width_(width), height_(height), folder_(folder), normal_(normalFile), checkedName_(checkedFile) {
    setMouseTracking(true);
    Load(normal_);
}

// Registering the same name gives the same number wherever it is done; the static keeps it after
// the first call.
UINT CImageButton::LeftClickMessage() {
    static UINT m = RegisterWindowMessage(u"WM_ON_TNB_LCLICKED_{D190C85B-217C-4a91-8684-0C523559C67D}");
    return m;
}
UINT CImageButton::RightClickMessage() {
    static UINT m = RegisterWindowMessage(u"WM_ON_TNB_RCLICKED_{0BBF61D0-8379-4470-B30A-C11854B9938C}");
    return m;
}

// The path is recorded even when loading fails. The aspect ratio is kept, so a 200 x 100 picture
// in a 95 x 95 box becomes 95 x 47.
void CImageButton::Load(const QString& file) {
    loaded_ = folder_ + file;
    QImage image;
    if (!file.isEmpty() && image.load(loaded_)) {
        // The picture fills the size the owner asked for.
        picture_ = image.scaled(width_, height_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        picture_ = QImage();
    }
}

void CImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (picture_.isNull()) return;
    // SetChecked and PressLeft merely set the flag and ask for a repaint; the file is swapped
    // here, once per change of state rather than on each paint.
    if (checked_ != drawnChecked_) {
        drawnChecked_ = checked_;
        Load(checked_ ? checkedName_ : normal_);
        if (picture_.isNull()) return;
    }
    int x = (width() - picture_.width()) / 2, y = (height() - picture_.height()) / 2;
    QString lower = loaded_.toLower();
    if (lower.contains(QLatin1String(".bmp")) || lower.contains(QLatin1String(".png")) ||
        lower.contains(QLatin1String(".jpg")))
        p.drawImage(x, y, picture_);
}

// Moves up and left for positive d. Lifts and drops must pair up, or the button creeps across its
// parent.
void CImageButton::Lift(int d) { move(pos() + QPoint(-d, -d)); }

void CImageButton::enterEvent(QEnterEvent*) {
    if (tracking_) return;
    pressed_ = false;
    tracking_ = true;
    Lift(2);
    update();
}

// Does the same as entering, for a move that arrives while hover is not being tracked; tracking_
// prevents a second lift.
void CImageButton::mouseMoveEvent(QMouseEvent*) {
    if (tracking_) return;
    pressed_ = false;
    tracking_ = true;
    Lift(2);
    update();
}

void CImageButton::Send(UINT msg) {
    if (!notify_) return;
    LRESULT r = 0;
    // Waits for the receiver, but for 2000 ms at most; the outcome is ignored.
    SendMessageTimeout(notify_, msg, reinterpret_cast<WPARAM>(this), 0, SMTO_ABORTIFHUNG, 2000, &r);
}

// Called without the mouse over the button, it skips the drop but still checks and reports. The
// flag is set before sending, so the receiver already sees IsChecked() as true. A button without a
// parent does neither.
void CImageButton::PressLeft() {
    if (!pressed_ && tracking_) {
        pressed_ = true;
        Lift(-2);
    }
    if (!parentWidget()) return;
    checked_ = true;
    update();
    Send(LeftClickMessage());
}

void CImageButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        PressLeft();
    } else if (e->button() == Qt::RightButton) {
        // Drops the button like a left press but leaves the checked state alone.
        if (!pressed_ && tracking_) {
            pressed_ = true;
            Lift(-2);
        }
        if (parentWidget()) Send(RightClickMessage());
    }
}

void CImageButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && pressed_ && tracking_) {
        pressed_ = false;
        Lift(2);
    }
}

// A pressed button has already dropped back, so it must not drop again. From (4, 4): hover moves
// it to (2, 2), press to (4, 4), release to (2, 2), leave to (4, 4).
void CImageButton::leaveEvent(QEvent*) {
    if (!pressed_ && tracking_) {
        Lift(-2);
        update();
    }
    pressed_ = false;
    tracking_ = false;
}

void CImageButton::StopHoverTracking() {
    tracking_ = false;
    update();
}
