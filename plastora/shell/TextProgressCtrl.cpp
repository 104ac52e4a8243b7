// The self-painted progress bar: range, position and step answered as
// progress-bar messages, the caption and percentage drawn in two colours
// over the bar, and the marquee block's run to and fro.
#include "shell/TextProgressCtrl.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyleOptionFrame>
#include <algorithm>

using namespace brelo;

namespace {

QColor FromRef(COLORREF32 c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}
COLORREF32 ToRef(const QColor& c) {
    return static_cast<COLORREF32>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

}  // namespace

CTextProgressCtrl::CTextProgressCtrl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&marquee_, &QTimer::timeout, this, [this] { MarqueeStep(); });
}

// Unset colours are the system's (the application palette), not what a
// styled parent (the backstage's white text) hands down to the control.
QColor CTextProgressCtrl::Effective(COLORREF32 c, QPalette::ColorRole role) const {
    return c == kColorUnset ? QGuiApplication::palette().color(role) : FromRef(c);
}

int CTextProgressCtrl::MarqueeLimit() const {
    if (!(style_ & PBS_MARQUEE)) return m_high;
    return static_cast<int>(((m_marquee_width + 100.0) * m_high + 0.5) / 100.0);
}

LRESULT CTextProgressCtrl::Message(UINT msg, WPARAM wParam, LPARAM lParam) {
    auto swap = [this](COLORREF32& field, LPARAM value) {
        COLORREF32 old = field;
        field = static_cast<COLORREF32>(value);
        repaint();
        return static_cast<LRESULT>(old);
    };
    switch (msg) {
        case PBM_SETRANGE:
        case PBM_SETRANGE32: {
            LRESULT old = (m_low & 0xFFFF) | (static_cast<LRESULT>(m_high & 0xFFFF) << 16);
            if (msg == PBM_SETRANGE) {
                m_low = static_cast<std::int16_t>(lParam & 0xFFFF);
                m_high = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
            } else {
                m_low = static_cast<int>(static_cast<std::intptr_t>(wParam));
                m_high = static_cast<int>(lParam);
            }
            return old;
        }
        case PBM_GETRANGE: {
            if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) {
                r->iLow = m_low;
                r->iHigh = m_high;
            }
            return wParam ? m_low : m_high;
        }
        case PBM_SETPOS: {
            int old = m_pos;
            m_pos = std::max(static_cast<int>(static_cast<std::intptr_t>(wParam)), m_low);
            m_pos = std::min(m_pos, MarqueeLimit());
            repaint();
            return old;
        }
        case PBM_DELTAPOS: return Message(PBM_SETPOS, static_cast<WPARAM>(m_pos + static_cast<int>(wParam)));
        case PBM_SETSTEP: {
            int old = m_step;
            m_step = static_cast<int>(static_cast<std::intptr_t>(wParam));
            return old;
        }
        case PBM_STEPIT: {
            int a = m_pos + m_step;
            if (a < m_low)
                a = m_high - (m_low - a);
            else if (a > m_high)
                a = m_low + (a - m_high);
            return Message(PBM_SETPOS, static_cast<WPARAM>(a));
        }
        case PBM_GETPOS: return m_pos;
        case PBM_SETBARCOLOR: return swap(m_bar_color, lParam);
        case PBM_SETBKCOLOR: return swap(m_bk_color, lParam);
        case PBM_SETMARQUEE:
            m_show_percent = 0;
            if (wParam) {
                style_ |= PBS_MARQUEE;
                marquee_.start(std::max(1, static_cast<int>(lParam)));
            } else {
                marquee_.stop();
                style_ &= ~PBS_MARQUEE;
            }
            repaint();
            return static_cast<LRESULT>(wParam);
        case PBM_GETBARCOLOR_EFFECTIVE: return ToRef(Effective(m_bar_color, QPalette::Highlight));
        case PBM_GETBKCOLOR_EFFECTIVE: return ToRef(Effective(m_bk_color, QPalette::Button));
        case PBM_SETTEXTCOLOR: return swap(m_text_color, lParam);
        case PBM_GETTEXTCOLOR_EFFECTIVE: return ToRef(Effective(m_text_color, QPalette::WindowText));
        case PBM_SETTEXTBARCOLOR: return swap(m_text_bar_color, lParam);
        case PBM_GETTEXTBARCOLOR_EFFECTIVE: return ToRef(Effective(m_text_bar_color, QPalette::Base));
        case PBM_SETSHOWPERCENT: {
            int old = m_show_percent;
            m_show_percent = static_cast<int>(wParam);
            repaint();
            return old;
        }
        case PBM_SETTEXTALIGN: {
            int old = m_text_align;
            m_text_align = static_cast<int>(wParam);
            repaint();
            return old;
        }
        case PBM_SETMARQUEEWIDTH:
            m_marquee_width = static_cast<int>(wParam);
            repaint();
            return m_marquee_width;
        default: return 0;
    }
}

void CTextProgressCtrl::MarqueeStep() {
    int p = m_pos;
    if (s_direction == 1 && p >= MarqueeLimit())
        s_direction = -1;
    else if (s_direction == -1 && m_low >= p)
        s_direction = 1;
    Message(PBM_SETPOS, static_cast<WPARAM>(p + s_direction));
}

QRect CTextProgressCtrl::BarRect() const { return rect().adjusted(1, 1, -1, -1); }

QString CTextProgressCtrl::CaptionText() const {
    QString s = caption_;
    if (m_show_percent && m_high > m_low) {
        double f = static_cast<double>(m_pos - m_low) / (m_high - m_low);
        s += QString::number(static_cast<int>(f * 100 + 0.5)) + QLatin1Char('%');
    }
    return s;
}

QRect CTextProgressCtrl::FilledRect() const {
    QRect r = BarRect();
    if (m_low >= m_high) return {};
    double f = static_cast<double>(m_pos - m_low) / (m_high - m_low);
    bool vertical = style_ & PBS_VERTICAL;
    QRect filled = r;
    if (!vertical) {
        int edge = r.left() + static_cast<int>(r.width() * f);
        filled.setRight(edge - 1);
        if (style_ & PBS_MARQUEE) {
            int block = (r.width() * m_marquee_width + 50) / 100;
            filled.setLeft(edge - block);
            filled = filled.intersected(r);
        }
    } else {
        int edge = r.bottom() + 1 - static_cast<int>(r.height() * f);
        filled.setTop(edge);
        if (style_ & PBS_MARQUEE) {
            int block = (r.height() * m_marquee_width + 50) / 100;
            filled.setBottom(edge + block - 1);
            filled = filled.intersected(r);
        }
    }
    return filled;
}

void CTextProgressCtrl::paintEvent(QPaintEvent*) {
    if (m_low >= m_high) return;
    QPainter p(this);  // Qt paints through a back buffer already
    QColor bar = Effective(m_bar_color, QPalette::Highlight);
    QColor back = Effective(m_bk_color, QPalette::Button);
    QColor text = Effective(m_text_color, QPalette::WindowText);
    // Over the bar the text keeps to a colour it can be read on: dark on a
    // light bar (a pale pink), light on a dark one, unless one was set.
    QColor textBar = m_text_bar_color != kColorUnset ? FromRef(m_text_bar_color)
                     : bar.lightnessF() > 0.6        ? QGuiApplication::palette().color(QPalette::WindowText)
                                                     : QGuiApplication::palette().color(QPalette::Base);
    // Flat sunken edge.
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QRect r = BarRect();
    QRect filled = FilledRect();
    QRegion empty = QRegion(r).subtracted(filled);
    for (const QRect& part : empty) p.fillRect(part, back);
    if (!filled.isEmpty()) p.fillRect(filled, bar);

    QString caption = CaptionText();
    if (caption.isEmpty()) return;
    bool vertical = style_ & PBS_VERTICAL;
    QFont f = font();
    p.setFont(f);
    QFontMetrics fm(f);
    int w = fm.horizontalAdvance(caption), h = fm.height();
    auto drawCaption = [&](const QColor& colour, const QRegion& clip) {
        p.save();
        p.setClipRegion(clip.intersected(QRegion(r)));
        p.setPen(colour);
        if (!vertical) {
            int x = m_text_align == 0 ? r.left() + 2 : m_text_align == 2 ? r.right() + 1 - w - 3 : r.left() + (r.width() - w) / 2;
            int y = r.top() + (r.height() - h) / 2;
            p.drawText(QRect(x, y, w, h), Qt::AlignLeft | Qt::AlignVCenter, caption);
        } else {
            int y = m_text_align == 0 ? r.bottom() + 1 - 3 : m_text_align == 2 ? r.top() + w + 2 : r.top() + w + (r.height() - w) / 2;
            int x = r.left() + (r.width() - h) / 2;
            p.translate(x, y);
            p.rotate(-90);
            p.drawText(QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignVCenter, caption);
        }
        p.restore();
    };
    if (!filled.isEmpty()) drawCaption(textBar, QRegion(filled));
    drawCaption(text, empty);
}
