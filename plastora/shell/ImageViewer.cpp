// The thumbnail strip: lays its image buttons out in rows, scrolls them by
// bar and wheel, and keeps a single item checked when one is clicked.
#include "shell/ImageViewer.h"

#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

using namespace brelo;

CImageViewer::CImageViewer(QWidget* parent) : QWidget(parent) {
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    hbar_->hide();
    vbar_->hide();
    connect(hbar_, &QScrollBar::actionTriggered, this, [this](int action) {
        int code = action == QAbstractSlider::SliderSingleStepSub   ? SB_LINEUP
                   : action == QAbstractSlider::SliderSingleStepAdd ? SB_LINEDOWN
                   : action == QAbstractSlider::SliderPageStepSub   ? SB_PAGEUP
                   : action == QAbstractSlider::SliderPageStepAdd   ? SB_PAGEDOWN
                                                                    : SB_THUMBTRACK;
        // Qt emits actionTriggered before the bar's value follows its slider, so the work is
        // posted to run after the bar has finished. With this as context, nothing runs once the
        // viewer is gone.
        QTimer::singleShot(0, this, [this, code] { OnHScroll(code, hbar_->sliderPosition()); });
    });
    connect(vbar_, &QScrollBar::actionTriggered, this, [this](int action) {
        int code = action == QAbstractSlider::SliderSingleStepSub   ? SB_LINEUP
                   : action == QAbstractSlider::SliderSingleStepAdd ? SB_LINEDOWN
                   : action == QAbstractSlider::SliderPageStepSub   ? SB_PAGEUP
                   : action == QAbstractSlider::SliderPageStepAdd   ? SB_PAGEDOWN
                                                                    : SB_THUMBTRACK;
        QTimer::singleShot(0, this, [this, code] { OnVScroll(code, vbar_->sliderPosition()); });
    });
}

// Deleting a child widget also removes it from its parent, so QWidget's own clean-up does not meet
// these buttons again.
CImageViewer::~CImageViewer() { RemoveAll(); }

// The area left beside the visible bars: 400 pixels wide with a 16 pixel vertical bar gives 384.
QRect CImageViewer::ClientRect() const {
    QRect r = rect();
    if (vbar_->isVisible()) r.setRight(r.right() - vbar_->sizeHint().width());
    if (hbar_->isVisible()) r.setBottom(r.bottom() - hbar_->sizeHint().height());
    return r;
}

// Call this before AddImage, which sizes its buttons from these values. Each cell includes a 4
// pixel gap: width 100 in a 420 pixel area gives 420 / 104 = 4 per row. The count is taken from
// the area as it is now and does not follow later resizes.
void CImageViewer::SetItemSize(int width, int height) {
    m_item_width = width;
    m_item_height = height;
    int cell = width + 4;
    m_per_row = cell > 0 ? ClientRect().width() / cell : 0;
}

bool CImageViewer::AddImage(const QString& folder, const QString& file, const QString& checkedFile, int id,
                            HWND notify, const QString* tooltip) {
    update();
    // The picture box is 95 percent of the cell, for example 95 of 100 pixels, and the button
    // centres the picture in the full cell.
    auto* b = new CImageButton(folder, file, checkedFile, static_cast<int>(m_item_width * 0.95),
                               static_cast<int>(m_item_height * 0.95), this);
    b->setGeometry(0, 0, m_item_width, m_item_height);
    if (!b->HasImage()) {
        delete b;
        return false;
    }
    // A child created after its parent was shown stays hidden until it is shown itself.
    b->show();
    b->SetText(tooltip ? *tooltip : QString());
    b->SetId(id);
    b->SetNotifyWindow(notify);
    m_items.push_back(b);
    // The layout must come first, because it counts the rows from which UpdateScrollBars works out
    // the height.
    LayoutItems();
    UpdateScrollBars();
    return true;
}

void CImageViewer::RemoveAll() {
    while (!m_items.empty()) {
        delete m_items.back();
        m_items.pop_back();
    }
}

// Clears the others but does not check the named item; a click has already done that in PressLeft.
void CImageViewer::ClearCheckExcept(int id) {
    for (CImageButton* b : m_items)
        if (b->GetId() != id) b->SetChecked(false);
}

void CImageViewer::ClickItem(int index) {
    if (index < 0 || index >= static_cast<int>(m_items.size())) return;
    // The click runs later from the event loop, and the item may be deleted by then; the QPointer
    // turns null in that case.
    QPointer<CImageButton> b = m_items[index];
    QTimer::singleShot(0, this, [b] {
        if (b) b->PressLeft();
    });
}

void CImageViewer::LayoutItems() {
    int x = 0, y = 0;
    m_rows = 0;
    int client = ClientRect().width();
    for (CImageButton* b : m_items) {
        if (x == 0) ++m_rows;
        b->move(m_scroll_x + x + 4, m_scroll_y + y + 4);
        x += m_item_width + 4;
        // Starts a new row when less than 80 percent of the next cell would fit. With 104 pixel
        // cells in 400 pixels, 88 remain after three items, more than 83.2, so a fourth is placed
        // there partly cut off; m_per_row would be 3.
        if ((m_item_width + 4) * 0.8 > client - x) {
            x = 0;
            y += m_item_height + 4;
        }
    }
}

// Pads the overflow before deriving the range: 60 gives max = 92, page = 18 and bar positions 0 to
// 75, so the content can scroll 15 pixels beyond the overflow.
void CImageViewer::SetBar(QScrollBar* bar, BarSetting* set, int overflow) {
    set->max = static_cast<int>((overflow + 14) * 1.25);
    set->page = static_cast<int>((overflow + 14) * 0.25);
    // The bar's last position is its maximum less the page, as with window scroll bars.
    bar->setRange(0, std::max(0, set->max - set->page + 1));
    bar->setPageStep(set->page);
    bar->setSingleStep(1);
    bar->setEnabled(true);
    bar->show();
    PlaceBars();
}

void CImageViewer::UpdateScrollBars() {
    // Measured once, before either bar is shown, so showing the horizontal bar does not influence
    // the vertical decision.
    QRect client = ClientRect();
    int w = m_per_row * (m_item_width + 4) + 4;
    // Three rows of 80 pixel items need 3 * 84 + 8 = 260 pixels; in a 200 pixel area the overflow
    // is 60. Up to 4 pixels of overflow are tolerated without a bar.
    int h = m_rows * (m_item_height + 4) + 8;
    int ox = w - client.width(), oy = h - client.height();
    if (ox > 4 && static_cast<int>(m_items.size()) >= m_per_row) SetBar(hbar_, &hset_, ox);
    if (oy > 4) SetBar(vbar_, &vset_, oy);
}

// Each bar stops short of the other, leaving the corner free when both are visible.
void CImageViewer::PlaceBars() {
    int vw = vbar_->isVisible() ? vbar_->sizeHint().width() : 0;
    int hh = hbar_->isVisible() ? hbar_->sizeHint().height() : 0;
    vbar_->setGeometry(width() - vw, 0, vw, height() - hh);
    hbar_->setGeometry(0, height() - hh, width() - vw, hh);
}

void CImageViewer::resizeEvent(QResizeEvent*) { PlaceBars(); }

void CImageViewer::Scroll(QScrollBar* bar, int code, int thumb, int* offset) {
    int p = bar->value();
    switch (code) {
        case SB_LINEUP: p -= 1; break;
        case SB_LINEDOWN: p += 1; break;
        case SB_PAGEUP: p -= 20; break;
        case SB_PAGEDOWN: p += 20; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: p = thumb; break;
        case SB_ENDSCROLL: repaint(); break;
        default: break;
    }
    // The bar clamps the value to its range, so the offset is read back from it rather than taken
    // from p. Offsets are zero or negative and are added to each item's position.
    bar->setValue(p);
    *offset = -bar->value();
    LayoutItems();
}

void CImageViewer::OnHScroll(int code, int thumb) { Scroll(hbar_, code, thumb, &m_scroll_x); }

void CImageViewer::OnVScroll(int code, int thumb) {
    if (parentWidget()) parentWidget()->update();
    Scroll(vbar_, code, thumb, &m_scroll_y);
}

// A wheel notch is 120 units and scrolls 5 pixels; a delta of 240 lowers the value by 10 and moves
// the content down. The division is by whole notches.
void CImageViewer::OnMouseWheel(int delta) {
    vbar_->setValue(vbar_->value() - (delta / 120) * 5);
    m_scroll_y = -vbar_->value();
    LayoutItems();
    if (parentWidget()) parentWidget()->update();
}

void CImageViewer::wheelEvent(QWheelEvent* e) {
    OnMouseWheel(e->angleDelta().y());
    // Accepting the event keeps the wheel from also scrolling a parent.
    e->accept();
}

void CImageViewer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}
