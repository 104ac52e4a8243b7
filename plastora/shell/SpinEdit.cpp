// The numeric field with its spin button: parses and formats the scaled
// integer value with its decimals and unit, keeps the spin beside the edit
// as it moves, hides and shows, and steps the value on a click.
#include "shell/SpinEdit.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/Dialog.h"

using namespace brelo;

namespace {

constexpr std::int64_t kAccumulatorLimit = 100000000000000000LL;  // 1e17: no overflow on * 10 + d

double Pow10(int n) {
    double p = 1.0;
    for (int i = 0; i < n; ++i) p *= 10.0;
    return p;
}

}  // namespace

// ---------------------------------------------------------------------------

CSpinWnd::CSpinWnd(CSpinEdit* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setFocusPolicy(Qt::NoFocus);
}

void CSpinWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    int half = height() / 2;
    QRect up(0, 0, width(), half), down(0, half, width(), height() - half);
    for (auto [rect, arrow] : {std::pair{up, QStyle::PE_IndicatorArrowUp}, {down, QStyle::PE_IndicatorArrowDown}}) {
        QStyleOptionButton b;
        b.initFrom(this);
        b.rect = rect;
        b.state |= QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &b, &p, this);
        QStyleOption a;
        a.initFrom(this);
        a.rect = rect.adjusted(2, 1, -2, -1);
        style()->drawPrimitive(arrow, &a, &p, this);
    }
}

void CSpinWnd::mousePressEvent(QMouseEvent* e) {
    if (!isEnabled() || e->button() != Qt::LeftButton) return;
    owner_->setFocus(Qt::MouseFocusReason);
    if (e->position().y() < height() / 2.0)
        owner_->StepUp();
    else
        owner_->StepDown();
}

// ---------------------------------------------------------------------------

CSpinEdit::CSpinEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
}

CSpinEdit::~CSpinEdit() { delete m_spin.data(); }

bool CSpinEdit::Attach(Dialog& dialog, int id) {
    if (!dialog.ReplaceControl(id, this)) return false;
    SetNotify(dialog.GetSafeHwnd(), id);
    PreSubclassWindow();
    return true;
}

void CSpinEdit::PreSubclassWindow() {
    if (!m_spin && parentWidget()) {
        m_spin = new CSpinWnd(this, parentWidget());
        m_spin->setEnabled(isEnabled());
        PlaceSpin();
        m_spin->setVisible(!isHidden());
    }
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void CSpinEdit::PlaceSpin() {
    if (!m_spin) return;
    QRect r = geometry();
    m_spin->setGeometry(r.right() + 1, r.top(), 12, r.height());
}

void CSpinEdit::moveEvent(QMoveEvent* e) {
    QLineEdit::moveEvent(e);
    PlaceSpin();
}
void CSpinEdit::resizeEvent(QResizeEvent* e) {
    QLineEdit::resizeEvent(e);
    PlaceSpin();
}
void CSpinEdit::showEvent(QShowEvent* e) {
    QLineEdit::showEvent(e);
    if (m_spin) m_spin->show();
}
void CSpinEdit::hideEvent(QHideEvent* e) {
    QLineEdit::hideEvent(e);
    if (m_spin) m_spin->hide();
}

QString CSpinEdit::GetUnitText() const {
    switch (m_nUnitKind) {
        case 1: return QStringLiteral("mm");
        case 2: return QStringLiteral("%");
        case 3: return QString(QChar(0x00B0));
        case 4: return QStringLiteral("mm/s");
        case 5: return QStringLiteral("khz");
        default: return QString();
    }
}

double CSpinEdit::Scale() const { return Pow10(m_nDecimals); }

void CSpinEdit::SetValue(int value) {
    SetDisplayValue(value / Scale());
    m_nValue = value;
    m_bEdited = false;
}

void CSpinEdit::SetDisplayValue(double number) {
    QString t = m_nShowDecimals <= 0 ? QString::asprintf("%1.0f", number)
                                     : QString::asprintf("%.*f", m_nShowDecimals, number);
    t += QLatin1Char(' ') + GetUnitText();
    m_bEdited = true;
    m_bHasValue = true;
    if (t == text())
        OnTextChanged();  // the field is written again: its owner hears of it as of any write
    else
        setText(t);
}

std::int64_t CSpinEdit::ParseScaled() const {
    enum { Before, Integer, Fraction, Done } state = Before;
    std::int64_t n = 0;
    int f = 0;
    bool negative = false;
    auto push = [&](int d) { n = n < kAccumulatorLimit ? n * 10 + d : n; };
    const QString t = text();
    for (QChar ch : t) {
        if (state == Done) break;
        char16_t c = ch.unicode();
        bool digit = c >= u'0' && c <= u'9';
        switch (state) {
            case Before:
                if (digit) {
                    n = c - u'0';
                    state = Integer;
                } else if (c == u'-') {
                    negative = true;
                    state = Integer;
                } else if (c == u'+') {
                    state = Integer;
                }
                break;
            case Integer:
                if (digit)
                    push(c - u'0');
                else if (c == u'.')
                    state = Fraction;
                else
                    state = Done;
                break;
            case Fraction:
                if (digit) {
                    ++f;
                    if (f <= m_nDecimals)
                        push(c - u'0');
                    else
                        state = Done;
                } else {
                    state = Done;
                }
                break;
            case Done: break;
        }
    }
    for (; f < m_nDecimals; ++f) push(0);
    return negative ? -n : n;
}

float CSpinEdit::ParseText() const {
    if (!m_bEdited) return static_cast<float>(m_nValue / Scale());
    if (text().isEmpty()) return 0.0f;
    double number = static_cast<double>(ParseScaled()) / Scale();
    if (number <= m_fMin) number = m_fMin;
    if (number >= m_fMax) number = m_fMax;
    return static_cast<float>(number);
}

int CSpinEdit::GetValue() const {
    if (!m_bEdited) return m_nValue;
    if (text().isEmpty()) return 0;
    // The typed digits are the scaled value itself: no binary fraction
    // comes between what the user typed and what is stored.
    double scaled = static_cast<double>(ParseScaled());
    double lo = static_cast<double>(m_fMin) * Scale(), hi = static_cast<double>(m_fMax) * Scale();
    if (scaled <= lo) scaled = std::trunc(lo);
    if (scaled >= hi) scaled = std::trunc(hi);
    scaled = std::clamp(scaled, static_cast<double>(std::numeric_limits<int>::min()),
                        static_cast<double>(std::numeric_limits<int>::max()));
    return static_cast<int>(scaled);
}

double CSpinEdit::SnapToStep(double x) const {
    double a = m_fMin < 0 ? 0.0 : static_cast<double>(m_fMin);
    double step = m_fStep;
    if (!(step > 0) || !std::isfinite(x) || !std::isfinite(step)) return x;
    if (x >= 0) {
        // The grid point at or below x, counted directly so the walk ends
        // whatever the step.
        double k = std::floor((x - a) / step);
        if (k > 0) a += k * step;
        while (a + step <= x) a += step;
        return x - a > step / 2 ? a + step : a;
    }
    double k = std::floor((a - x) / step);
    if (k > 0) a -= k * step;
    while (a - step >= x) a -= step;
    return a;
}

void CSpinEdit::SelectNumber() {
    QString unit = GetUnitText();
    QString t = text();
    if (!unit.isEmpty() && unit.size() < t.size()) setSelection(0, static_cast<int>(t.size() - unit.size() - 1));
}

void CSpinEdit::StepUp() {
    m_bStepping = true;
    double v = SnapToStep(ParseText()) + m_fStep;
    if (m_bWrap) {
        if (v > m_fMax) v = m_fMin;
    } else if (v >= m_fMax) {
        v = m_fMax;
    }
    SetDisplayValue(v);
    SelectNumber();
}

void CSpinEdit::StepDown() {
    m_bStepping = true;
    double v = SnapToStep(ParseText()) - m_fStep;
    if (m_bWrap) {
        if (v < m_fMin) v = m_fMax;
    } else if (v <= m_fMin) {
        v = m_fMin;
    }
    SetDisplayValue(v);
    SelectNumber();
}

void CSpinEdit::CommitText() {
    const QString t = text();
    bool hasDigit = std::any_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
    if (t.isEmpty() || !hasDigit) {
        // A field left without a number stays without one (a page editing
        // objects that disagree keeps them as they are).
        bool edited = m_bEdited;
        QString blank = QLatin1Char(' ') + GetUnitText();
        if (blank != t) setText(blank);
        m_bEdited = edited;
        return;
    }
    SetDisplayValue(SnapToStep(ParseText()));
}

void CSpinEdit::OnTextChanged() {
    m_bEdited = true;
    if (m_bCommit) {
        m_bCommit = false;
        m_bStepping = false;
        Notify();
        return;
    }
    if (!m_bStepping && hasFocus()) return;  // the user is typing
    m_bCommit = false;
    m_bStepping = false;
    Notify();
}

void CSpinEdit::Notify() {
    if (onChange_) onChange_();
    if (owner_) brelo::SendMessage(owner_, WM_COMMAND, MakeWParam(static_cast<std::uint16_t>(id_), EN_CHANGE), 0);
}

bool CSpinEdit::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            m_bCommit = true;
            OnTextChanged();  // the text written back unchanged
        }
    }
    return QLineEdit::event(e);
}

void CSpinEdit::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Up) {
        StepUp();
        return;
    }
    if (e->key() == Qt::Key_Down) {
        StepDown();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void CSpinEdit::focusOutEvent(QFocusEvent* e) {
    CommitText();
    QLineEdit::focusOutEvent(e);
}

void CSpinEdit::EnableControl(bool enable) {
    if (m_spin) m_spin->setEnabled(enable);
    setEnabled(enable);
}

void CSpinEdit::ShowSpin(bool show) {
    m_bShowSpin = show;
    if (m_spin) m_spin->setVisible(show);
}
