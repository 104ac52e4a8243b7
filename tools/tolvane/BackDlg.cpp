// The status panels' common frame: the white canvas under the group boxes,
// the status area drawn from the panel rules into an image and copied in
// one go, and the lamps of the sections.
#include "BackDlg.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace tolvane {

namespace {

using namespace brelo;

// The white canvas under the panel's group boxes: it shows the status image
// and paints the sections.
class PanelCanvas : public QWidget {
public:
    PanelCanvas(const CBackDlg* panel, QWidget* parent) : QWidget(parent), panel_(panel) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.scale(panel_->Scale(), panel_->Scale());
        panel_->PaintTo(p);
    }

private:
    const CBackDlg* panel_;
};

QFont StatusFont(bool bold) {
    QFont f = DialogFont(u"Arial", 8);
    f.setPixelSize(13);
    f.setBold(bold);
    return f;
}

}  // namespace

QRect Squared(const QRect& r) {
    QRect s = r;
    if (r.height() > r.width()) {
        const int d = (r.height() - r.width()) / 2;
        s.adjust(0, d, 0, -d);
    } else if (r.width() > r.height()) {
        const int d = (r.width() - r.height()) / 2;
        s.adjust(d, 0, -d, 0);
    }
    return s;
}

CBackDlg::CBackDlg(PanelKind kind, DialogTemplate t, HWND owner, WorkerPool* pool, QWidget* parent)
    : Dialog([&] {
          t.style |= DLG_CHILD;
          return std::move(t);
      }(),
             parent),
      kind_(kind), owner_(owner), pool_(pool) {}

CBackDlg::~CBackDlg() { DestroyHandle(); }

bool CBackDlg::OnInitDialog() {
    QDialog* d = widget();
    QPalette pal = d->palette();
    pal.setColor(QPalette::Window, Qt::white);
    d->setPalette(pal);
    d->setAutoFillBackground(true);
    canvas_ = new PanelCanvas(this, d);
    canvas_->setGeometry(0, 0, d->width(), d->height());
    canvas_->lower();
    canvas_->show();
    return true;
}

double PanelScale(const QWidget* panel) {
    const double scale = panel && panel->parentWidget() ? panel->window()->property("brelo_font_scale").toDouble() : 0;
    return scale > 0 && scale < 1 ? scale : 1.0;
}

void CBackDlg::Setup(int left, int top, int right, int bottom, ModuleType address, std::uint16_t placeholder) {
    QDialog* d = widget();
    // A main window made smaller for the screen gives its panels less room
    // than their drawing's fixed sizes need: the panel is laid out and drawn
    // at the size it would have had, and shown shrunk by the window's scale.
    scale_ = PanelScale(d);
    width_ = Design(right - left);
    height_ = Design(bottom - top);
    if (d != nullptr) {
        d->setFixedSize(right - left, bottom - top);
        if (canvas_) canvas_->setGeometry(0, 0, right - left, bottom - top);
    }
    labelFont_ = DialogFont(u"Consolas", 8);
    labelFont_.setPixelSize(LabelFontSize(width_));
    arrowFont_ = DialogFont(u"MS Shell Dlg", 8);
    arrowFont_.setPixelSize(15);
    for (int id : LabelIds()) {
        if (QWidget* w = GetDlgItem(id)) w->setFont(Shown(labelFont_));
        // One line, centred; a caption wider than its column is cut at both ends.
        if (auto* l = Item<QLabel>(id)) l->setWordWrap(false);
    }
    for (int id : ArrowIds())
        if (QWidget* w = GetDlgItem(id)) w->setFont(Shown(arrowFont_));
    Place(IDC_STATUS_BOX, kMargin, kMargin, width_ - 2 * kMargin, kStatusHeight);
    // Left 5, top 5, right w - 10, bottom 242, as the status painter uses it.
    statusRect_ = QRect(QPoint(kMargin, kMargin), QPoint(width_ - 2 * kMargin - 1, kStatusHeight - 1));
    statusImage_ = StatusCanvas();
    address_ = address;
    placeholder_ = placeholder;
    lines_.clear();
    lamps_.assign(LampsOf(kind_, 0).size(), false);
    LayoutSections();
    // Captions keep their place; one wider than its column gets the font it fits in.
    for (int id : LabelIds()) FitLabel(Item<QLabel>(id));
}

void CBackDlg::UpdateStatus(std::uint8_t state, ModuleStatusWord word) {
    lamps_ = LampsOf(kind_, word);
    DrawStatus(state, word);
    Redraw();
}

void CBackDlg::UpdatePrinterStatus(const std::uint8_t*, std::int32_t, std::uint8_t, ModuleStatusWord, std::int32_t,
                                   std::int32_t) {}

QRect CBackDlg::FillRect() const {
    return QRect(QPoint(statusRect_.left() + 4, statusRect_.top() + 16),
                 QPoint(statusRect_.right() - 4, statusRect_.bottom() - 4));
}

void CBackDlg::DrawStatus(std::uint8_t state, ModuleStatusWord word, const std::optional<RibbonInfo>& ribbon) {
    lines_ = StatusAreaLines(kind_, address_, state, word, ribbon);
    if (statusImage_.isNull()) return;
    // Built off screen in an image of the area's size and copied at once.
    QImage image = StatusCanvas();
    QPainter p(&image);
    const QRect fill = FillRect();
    p.translate(-fill.topLeft());
    p.setClipRect(fill);
    const int left = StatusTextLeft();
    int y = statusRect_.top() + 16;
    for (const DrawnStatusLine& line : DrawnLines()) {
        const QFontMetrics fm(line.font);
        if (line.halfLineBefore) y += fm.height() / 2;
        p.setFont(line.font);
        p.setPen(LevelColour(line.level));
        p.drawText(QPoint(left + line.indent, y + fm.ascent()), line.text);
        y += fm.height();
    }
    p.end();
    statusImage_ = std::move(image);
}

std::vector<DrawnStatusLine> CBackDlg::DrawnLines() const {
    return FitStatusLines(lines_, FillRect().right() - StatusTextLeft(), FillRect().bottom() - (statusRect_.top() + 16));
}

namespace {

// The height the lines take as DrawStatus draws them.
int LinesHeight(const std::vector<DrawnStatusLine>& lines) {
    int h = 0;
    for (const DrawnStatusLine& line : lines) {
        const QFontMetrics fm(line.font);
        if (line.halfLineBefore) h += fm.height() / 2;
        h += fm.height();
    }
    return h;
}

std::vector<DrawnStatusLine> WrapStatusLines(const std::vector<StatusLine>& lines, int width, int smaller);

}  // namespace

std::vector<DrawnStatusLine> FitStatusLines(const std::vector<StatusLine>& lines, int width, int height) {
    // Lines that run below the area get a smaller font, a pixel at a time.
    std::vector<DrawnStatusLine> out = WrapStatusLines(lines, width, 0);
    for (int smaller = 1; height > 0 && LinesHeight(out) > height && smaller <= 6; ++smaller)
        out = WrapStatusLines(lines, width, smaller);
    return out;
}

namespace {

std::vector<DrawnStatusLine> WrapStatusLines(const std::vector<StatusLine>& lines, int width, int smaller) {
    std::vector<DrawnStatusLine> out;
    for (const StatusLine& line : lines) {
        QFont base = StatusFont(line.bold);
        base.setPixelSize(std::max(6, base.pixelSize() - smaller));
        const int room = std::max(1, width - line.indent);
        const QStringList words = line.text.split(QLatin1Char(' '));
        QString current;
        bool first = true;
        auto push = [&](const QString& text) {
            DrawnStatusLine d{text, base, line.indent, line.level, first && line.halfLineBefore};
            // A single word wider than the room: a smaller font.
            while (QFontMetrics(d.font).horizontalAdvance(d.text) > room && d.font.pixelSize() > 6)
                d.font.setPixelSize(d.font.pixelSize() - 1);
            out.push_back(d);
            first = false;
        };
        const QFontMetrics fm(base);
        for (const QString& w : words) {
            const QString candidate = current.isEmpty() ? w : current + QLatin1Char(' ') + w;
            if (!current.isEmpty() && fm.horizontalAdvance(candidate) > room) {
                push(current);
                current = w;
            } else {
                current = candidate;
            }
        }
        push(current);
    }
    return out;
}

}  // namespace

void FitLabel(QLabel* label) {
    if (label == nullptr) return;
    const QString text = label->text();
    QFont f = label->font();
    if (f.pixelSize() <= 0) return;
    while (QFontMetrics(f).horizontalAdvance(text) > label->width() && f.pixelSize() > 5) f.setPixelSize(f.pixelSize() - 1);
    label->setFont(f);
    if (QFontMetrics(f).horizontalAdvance(text) <= label->width()) return;
    label->setWordWrap(true);
    const int needed = QFontMetrics(f).boundingRect(QRect(0, 0, label->width(), 1000), Qt::TextWordWrap, text).height();
    if (needed > label->height()) label->resize(label->width(), needed);
}

QImage CBackDlg::StatusCanvas() const {
    // As many pixels as the screen shows of the area, so its text is drawn
    // sharp at any scale.
    const QRect fill = FillRect();
    const double ratio = scale_ * (widget() ? widget()->devicePixelRatioF() : 1.0);
    QImage image(std::max(1, int(fill.width() * ratio + 0.999)), std::max(1, int(fill.height() * ratio + 0.999)),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    return image;
}

QFont CBackDlg::Shown(QFont f) const {
    if (f.pixelSize() > 0) f.setPixelSize(std::max(1, int(f.pixelSize() * scale_ + 0.5)));
    return f;
}

void CBackDlg::Redraw() {
    if (canvas_) canvas_->update();
    if (widget()) widget()->update();
}

void CBackDlg::PaintTo(QPainter& p) const {
    p.fillRect(QRect(0, 0, width_, height_), Qt::white);
    const QRect fill = FillRect();
    if (!statusImage_.isNull()) p.drawImage(fill.topLeft(), statusImage_);
    p.save();
    PaintSections(p);
    p.restore();
}

QImage CBackDlg::Render() const {
    QImage image(std::max(1, width_), std::max(1, height_), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    PaintTo(p);
    return image;
}

QImage CBackDlg::Grab() const { return widget() ? widget()->grab().toImage() : QImage(); }

std::int32_t CBackDlg::SendRelay(UINT msg, const PanelCommand& c) {
    ModuleCommand cmd = c.cmd;
    return SendRelay(msg, cmd, c.desc);
}

std::int32_t CBackDlg::SendRelay(UINT msg, ModuleCommand& cmd, const PanelCommandDesc& desc) {
    brelo::SendMessage(owner_, msg, reinterpret_cast<WPARAM>(cmd.data()), reinterpret_cast<LPARAM>(&desc));
    return cmd.GetInt32(0);
}

void CBackDlg::Place(int id, int x, int y, int w, int h) {
    const auto shown = [this](int v) { return static_cast<int>(v * scale_ + 0.5); };
    if (QWidget* item = GetDlgItem(id))
        item->setGeometry(QRect(QPoint(shown(x), shown(y)), QPoint(shown(x + std::max(0, w)), shown(y + std::max(0, h))) -
                                                                 QPoint(1, 1)));
}

QRect CBackDlg::ItemRect(int id) const {
    QWidget* item = GetDlgItem(id);
    if (item == nullptr) return QRect();
    const QRect g = item->geometry();
    return QRect(QPoint(Design(g.left()), Design(g.top())), QPoint(Design(g.right() + 1), Design(g.bottom() + 1)) -
                                                                QPoint(1, 1));
}

QRect CBackDlg::Interior(int boxId) const { return ItemRect(boxId).adjusted(5, 15, -5, -15); }

void FillLamp(QPainter& p, const QRect& r, bool on, bool ellipse, bool greyOutline) {
    p.setPen(greyOutline ? kGrey : LampColour(on));
    p.setBrush(LampColour(on));
    if (ellipse) p.drawEllipse(r);
    else p.drawRect(r);
}

void SensorBlock(QPainter& p, const QRect& r, bool on, bool upright) {
    p.setPen(kGrey);
    p.setBrush(kGrey);
    p.drawRect(r);
    // Two lamps of 15 pixels at the ends; a block too short for them gets
    // lamps of a third of its length.
    if (upright) {
        const int lamp = std::min(15, r.height() / 3);
        FillLamp(p, QRect(r.left(), r.top(), r.width(), lamp), on, false, true);
        FillLamp(p, QRect(r.left(), r.bottom() + 1 - lamp, r.width(), lamp), on, false, true);
    } else {
        const int lamp = std::min(15, r.width() / 3);
        FillLamp(p, QRect(r.left(), r.top(), lamp, r.height()), on, false, true);
        FillLamp(p, QRect(r.right() + 1 - lamp, r.top(), lamp, r.height()), on, false, true);
    }
}

void LockPictogram(QPainter& p, const QRect& cell, bool on) {
    const QRect a = Squared(cell);
    p.setPen(kGrey);
    p.setBrush(Qt::white);
    p.drawEllipse(a);
    const int inset = a.width() / 8;
    const QRect inner = a.adjusted(inset, inset, -inset, -inset);
    p.drawEllipse(inner);
    const int dv = static_cast<int>(inner.width() / 2.5);
    FillLamp(p, inner.adjusted(3, dv, -3, -dv), on, false, true);
}

}  // namespace tolvane
