// The design view's millimetre rulers: tick steps from dpi and zoom, the
// ticks and their labels, the selection band and the mouse mark.
#include "shell/RulerBar.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>
#include <cmath>

namespace {
constexpr double kDotsPerMmDivisor = 25.39;
}

SRulerBar::SRulerBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setCursor(Qt::ArrowCursor);
}

bool SRulerBar::Create(QWidget* parent, unsigned style, int id) {
    if (!parent) return false;
    style_ = style;
    id_ = id;
    m_create_rect = m_horizontal ? QRect(QPoint(21, 0), QPoint(1000, 21)) : QRect(QPoint(0, 21), QPoint(21, 1000));
    setParent(parent);
    setObjectName(QStringLiteral("ruler%1").arg(id));
    if (m_horizontal) {
        setFixedHeight(kThickness);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(kThickness);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    return true;
}

QSize SRulerBar::sizeHint() const { return m_horizontal ? QSize(1000, kThickness) : QSize(kThickness, 1000); }

double SRulerBar::TickStep() const {
    double step = static_cast<float>((m_horizontal ? m_dpi_x : m_dpi_y) / kDotsPerMmDivisor);
    if (m_zoom > 0) {
        const double device = 1000.0 * m_zoom / 100.0 - 2;
        const QFontMetrics fm(LabelFont());
        // Turned labels on the vertical ruler are as long as level ones.
        const int textLength = fm.horizontalAdvance(QStringLiteral("888"));
        if (device < textLength) step *= 5;
    }
    return step;
}

std::vector<RulerTick> SRulerBar::Ticks(double step, int first, int last, int t) {
    std::vector<RulerTick> out;
    if (step <= 0) return out;
    auto tick = [&](int n) {
        RulerTick k;
        k.n = n;
        k.pos = static_cast<int>(n * step + 0.5);  // truncated toward zero
        if (n % 10 == 0) {
            k.label = true;
            k.start = 2 * t / 3;
        } else if (n % 5 == 0) {
            k.start = 7 * t / 10;
        } else {
            k.start = 9 * t / 10;
        }
        return k;
    };
    for (int n = 0;; ++n) {
        const RulerTick k = tick(n);
        if (k.pos > last) break;
        if (k.pos >= first) out.push_back(k);
    }
    for (int n = -1;; --n) {
        const RulerTick k = tick(n);
        if (k.pos < first) break;
        if (k.pos <= last) out.push_back(k);
    }
    return out;
}

QFont SRulerBar::LabelFont() const {
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(LabelPixelHeight());
    f.setWeight(QFont::Normal);
    return f;
}

void SRulerBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    marks_drawn_ = 0;
    last_ticks_.clear();
    if (m_zoom <= 0) return;
    p.save();
    DrawRuler(p);
    p.restore();
    // The mouse mark is an overlay of every paint: three inverted dashes.
    if (m_mark != QPoint(-3000, -3000)) {
        const int L = m_horizontal ? height() : width();
        const int at = m_horizontal ? m_origin.x() + m_mark.x() : m_origin.y() + kThickness + m_mark.y();
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(Qt::NoPen);
        const int dashes[3][2] = {{L / 8 + 1, 2 * L / 8}, {4 * L / 8, L / 8}, {6 * L / 8, 2 * L / 8}};
        for (const auto& d : dashes) {
            const QRect r = m_horizontal ? QRect(at, d[0], 1, d[1]) : QRect(d[0], at, d[1], 1);
            p.fillRect(r, Qt::white);
        }
        marks_drawn_ = 1;
    }
}

void SRulerBar::DrawRuler(QPainter& p) {
    if (m_zoom <= 0) return;
    const double scale = m_zoom / 100.0;
    const QColor text = palette().color(QPalette::WindowText);
    QRect client = rect();
    // Device origin of logical 0 along the ruler.
    int originDevice = 0;
    if (m_horizontal) {
        originDevice = m_origin.x();
    } else {
        originDevice = m_origin.y() + kThickness;
        client.setTop(client.top() + kThickness);
    }
    const double step = TickStep();
    // Client range and thickness in logical units.
    const int along0 = m_horizontal ? client.left() : client.top();
    const int along1 = m_horizontal ? client.right() : client.bottom();
    const int first = static_cast<int>(std::floor((along0 - originDevice) / scale));
    const int last = static_cast<int>(std::ceil((along1 - originDevice) / scale));
    const int thicknessLogical = static_cast<int>((m_horizontal ? height() : width()) / scale);

    p.translate(m_horizontal ? originDevice : 0, m_horizontal ? 0 : originDevice);
    p.scale(scale, scale);
    // Selection band.
    if (m_sel_rect.right() != m_sel_rect.left() || m_sel_rect.bottom() != m_sel_rect.top()) {
        QPen band(palette().color(QPalette::Dark));
        band.setCosmetic(true);
        p.setPen(band);
        p.setBrush(Qt::white);
        const int c3 = static_cast<int>(3 / scale);
        const int c1 = static_cast<int>(1 / scale);
        if (m_horizontal)
            p.drawRect(QRect(QPoint(m_sel_rect.left(), c3), QPoint(m_sel_rect.right(), thicknessLogical - c1)));
        else
            p.drawRect(QRect(QPoint(c3, m_sel_rect.top()), QPoint(thicknessLogical - c1, m_sel_rect.bottom())));
    }
    QPen pen(text);
    pen.setCosmetic(true);
    pen.setWidth(0);
    p.setPen(pen);
    last_ticks_ = Ticks(step, first, last, thicknessLogical);
    for (const RulerTick& k : last_ticks_) {
        if (m_horizontal)
            p.drawLine(QPointF(k.pos, k.start), QPointF(k.pos, thicknessLogical));
        else
            p.drawLine(QPointF(k.start, k.pos), QPointF(thicknessLogical, k.pos));
    }
    // Labels in device pixels so they stay 9 pixels high at any zoom.
    p.resetTransform();
    p.setFont(LabelFont());
    const QFontMetrics fm(p.font());
    for (const RulerTick& k : last_ticks_) {
        if (!k.label) continue;
        const QString label = QString::number(k.n);
        const int at = originDevice + static_cast<int>(k.pos * scale);
        if (m_horizontal) {
            const int w = fm.horizontalAdvance(label);
            p.drawText(QRect(at - w / 2 - 1, 1, w + 2, LabelPixelHeight() + 2), Qt::AlignCenter, label);
        } else {
            // Turned a quarter clockwise, centred on the tick.
            p.save();
            p.translate(2, at);
            p.rotate(90);
            const int w = fm.horizontalAdvance(label);
            p.drawText(QRect(-w / 2 - 1, -LabelPixelHeight() - 2, w + 2, LabelPixelHeight() + 2), Qt::AlignCenter, label);
            p.restore();
        }
    }
}

void SRulerBar::MarkCursor(int x, int y) {
    if (!isVisible() || m_zoom <= 0 || QPoint(x, y) == m_mark) return;
    m_mark = QPoint(x, y);
    update();
}
