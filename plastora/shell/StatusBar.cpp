// The main frame's status bar: panes by id with their text, width and icon,
// and the flat outline painted around them.
#include "shell/StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

SStatusBar::SStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    // Qt's own item borders are switched off because paintEvent draws the outlines.
    setStyleSheet(QStringLiteral("QStatusBar { background: #f3f4f6; } QStatusBar::item { border: none; }"));
}

// Can be called again to replace the panes. removeWidget only takes a box out of the bar, so the
// box is deleted as well, and its labels and layout go with it. Texts, widths and icons must then
// be set anew.
bool SStatusBar::SetIndicators(const std::vector<int>& ids) {
    for (Pane& p : panes_) {
        removeWidget(p.box);
        delete p.box;
    }
    panes_.clear();
    for (int id : ids) {
        Pane p;
        p.id = id;
        p.box = new QWidget(this);
        auto* h = new QHBoxLayout(p.box);
        h->setContentsMargins(4, 1, 4, 1);
        // The box follows its contents, so a new text width or a shown icon resizes the pane. The
        // id 0 pane must stretch and is left out.
        if (id != 0) h->setSizeConstraint(QLayout::SetFixedSize);
        h->setSpacing(4);
        p.icon = new QLabel(p.box);
        p.icon->hide();
        p.text = new QLabel(p.box);
        p.text->setObjectName(QStringLiteral("pane%1").arg(id));
        h->addWidget(p.icon);
        h->addWidget(p.text, 1);
        if (id == 0)
            addWidget(p.box, 1);
        else
            addPermanentWidget(p.box);
        panes_.push_back(p);
    }
    return true;
}

int SStatusBar::PaneId(int index) const {
    return index >= 0 && index < PaneCount() ? panes_[static_cast<size_t>(index)].id : -1;
}

int SStatusBar::CommandToIndex(int id) const {
    for (int i = 0; i < PaneCount(); ++i)
        if (panes_[static_cast<size_t>(i)].id == id) return i;
    // The calls taking an index ignore -1 or return an empty result, so this value can be passed
    // on without a check.
    return -1;
}

void SStatusBar::SetPaneText(int index, const QString& text) {
    if (index < 0 || index >= PaneCount()) return;
    panes_[static_cast<size_t>(index)].text->setText(text);
    update();
}

QString SStatusBar::PaneText(int index) const {
    return index >= 0 && index < PaneCount() ? panes_[static_cast<size_t>(index)].text->text() : QString();
}

void SStatusBar::SetPaneWidth(int index, int width) {
    if (index < 0 || index >= PaneCount()) return;
    Pane& p = panes_[static_cast<size_t>(index)];
    // The number is kept even when it is 0 or negative, but the label then keeps its earlier
    // width.
    p.width = width;
    // The width is the text's; the icon stands beside it.
    if (width > 0) p.text->setFixedWidth(width);
}

int SStatusBar::PaneWidth(int index) const {
    return index >= 0 && index < PaneCount() ? panes_[static_cast<size_t>(index)].width : 0;
}

void SStatusBar::SetPaneIcon(int index, const QIcon& icon, const QSize& size) {
    if (index < 0 || index >= PaneCount()) return;
    Pane& p = panes_[static_cast<size_t>(index)];
    p.icon->setPixmap(icon.pixmap(size));
    p.icon->setFixedSize(size);
    // A null icon hides its label, and the layout closes the gap in front of the text.
    p.icon->setVisible(!icon.isNull());
}

QRect SStatusBar::ItemRect(int index) const {
    if (index < 0 || index >= PaneCount()) return {};
    return panes_[static_cast<size_t>(index)].box->geometry();
}

void SStatusBar::paintEvent(QPaintEvent* event) {
    QStatusBar::paintEvent(event);
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::Dark), 1));
    p.setBrush(Qt::NoBrush);
    outlines_ = 0;
    for (int i = 0; i < PaneCount(); ++i) {
        const QRect r = ItemRect(i);
        // Qt hides ordinary status bar widgets while a temporary message shows, so the id 0 pane
        // then gets no outline and isn't counted.
        if (r.isEmpty() || !panes_[static_cast<size_t>(i)].box->isVisible()) continue;
        // A one-pixel pen draws a rectangle one pixel larger than its size, so a 100 by 20 pane is
        // drawn as 99 by 19 to stay inside its box.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        ++outlines_;
    }
}
