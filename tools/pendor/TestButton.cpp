// The test pages' indicator button: bold font as the set state, painted
// green with dark green text when set, grey with red text when not.
#include "TestButton.h"

#include <QPainter>

namespace pendor {

bool CTestButton::IsActive() const { return font().weight() == QFont::Bold; }

void CTestButton::SetActive(bool on) {
    QFont f = parentWidget() ? parentWidget()->font() : font();
    if (on) {
        f.setItalic(true);
        f.setUnderline(true);
        f.setWeight(QFont::Bold);
    }
    setFont(f);
    update();
}

void CTestButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect().adjusted(0, 1, 0, -1);
    const bool active = IsActive();
    p.fillRect(r, active ? kActiveFill : kIdleFill);
    p.setPen(QPen(kFrame, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    QRect t = r.adjusted(4, 0, -4, 0);
    if (isDown()) t.translate(1, 1);
    p.setPen(active ? kActiveText : kIdleText);
    p.setFont(font());
    p.drawText(t, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

}  // namespace pendor
