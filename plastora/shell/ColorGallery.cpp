// The colour tables the ribbon and the property pages share (theme columns,
// tints, standard colours), the conversions between RGB and HSL that make
// the tints and their names, and the colour gallery popup with its buttons.
#include "shell/ColorGallery.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "core/CommandIds.h"
#include "framework/ColorDialog.h"
#include "platform/MessageBox.h"
#include "database/MsgTexts.h"

using namespace brelo;

// Colours hold red in the low byte, then green, then blue: 0x7D491F is red 0x1F, green 0x49, blue
// 0x7D. The position of an entry is also its column in ThemeTintTable, so the two tables must be
// reordered together.
const std::array<ThemeColumn, 10> ThemeColorTable = {{
    {0xFFFFFF, "White", "Background 1"},
    {0x000000, "Black", "Text 1"},
    {0xE1ECEE, "Tan", "Background 2"},
    {0x7D491F, "Dark Blue", "Text 2"},
    {0xBD814F, "Blue", "Accent 1"},
    {0x4D50C0, "Red", "Accent 2"},
    {0x59BB9B, "Olive Green", "Accent 3"},
    {0xA26480, "Purple", "Accent 4"},
    {0xC6AC4B, "Aqua", "Accent 5"},
    {0x4696F7, "Orange", "Accent 6"},
}};

// Rows are the gallery's rows from top to bottom, columns the entries of ThemeColorTable. A
// negative percentage darkens, a positive one lightens, and 0 keeps the base colour. White has
// only darker tints and black only lighter ones, as neither can go further the other way.
const std::array<std::array<int, 10>, 6> ThemeTintTable = {{
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {-5, 50, -10, 80, 80, 80, 80, 80, 80, 80},
    {-15, 35, -25, 60, 60, 60, 60, 60, 60, 60},
    {-25, 25, -50, 40, 40, 40, 40, 40, 40, 40},
    {-35, 15, -75, -25, -25, -25, -25, -25, -25, -25},
    {-50, 5, -90, -50, -50, -50, -50, -50, -50, -50},
}};

// The macro keeps the nine common colours of both tables in one place; only the light green is
// passed in.
#define BRELO_STANDARD_COLORS(LIGHT_GREEN)                                                              \
    {{{0x0000C0, "Dark Red"}, {0x0000FF, "Red"}, {0x00C0FF, "Orange"}, {0x00FFFF, "Yellow"},            \
      {LIGHT_GREEN, "Light Green"}, {0x50B000, "Green"}, {0xF0B000, "Light Blue"}, {0xC07000, "Blue"}, \
      {0x602000, "Dark Blue"}, {0xA03070, "Purple"}}}
const std::array<NamedColor, 10> StandardColorTable = BRELO_STANDARD_COLORS(0x50D082);
// Differs from StandardColorTable in the red byte of the light green, 0x92 against 0x82. The
// gallery marks a swatch only on an exact match, so this green does not mark the gallery's own
// Light Green.
const std::array<NamedColor, 10> RibbonStandardColorTable = BRELO_STANDARD_COLORS(0x50D092);
#undef BRELO_STANDARD_COLORS

// Bits above the lowest 24 are ignored.
QColor ColorOf(GalleryColor c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}
// Inverse of ColorOf for opaque colours; the alpha value is dropped.
GalleryColor RefOf(const QColor& c) {
    return static_cast<GalleryColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// All three results lie in 0 to 1, the hue being a fraction of a full turn. Pure red, 0x0000FF,
// gives lightness 0.5, saturation 1 and hue 0.
void RGBtoHSL(GalleryColor c, double* h, double* s, double* l) {
    double r = (c & 0xFF) / 255.0, g = ((c >> 8) & 0xFF) / 255.0, b = ((c >> 16) & 0xFF) / 255.0;
    double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    *l = (mx + mn) / 2;
    // A grey has no hue, and leaving here also avoids dividing by a zero difference below.
    if (mx == mn) {
        *h = 0;
        *s = 0;
        return;
    }
    double d = mx - mn;
    *s = *l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    // The hue is first counted in sixths of a turn from the strongest channel. Adding 6 when green
    // is below blue keeps it from going negative: red 1, green 0, blue 0.5 gives -0.5 + 6 = 5.5,
    // so a hue of about 0.917.
    double hue;
    if (mx == r)
        hue = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        hue = (b - r) / d + 2;
    else
        hue = (r - g) / d + 4;
    *h = hue / 6;
}

namespace {

// Gives one channel at position t on the colour circle: it rises from p to q in the first sixth,
// stays at q up to one half, falls back to p at two thirds and stays there. A single wrap is
// enough because HSLtoRGB passes a hue of 0 to 1 shifted by at most a third.
double HueToRgb(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

// Rounds to the nearest value instead of cutting off, so 0.5 becomes 128, and clamps so that a
// channel cannot spill into its neighbour's byte.
int Byte(double v) { return std::clamp(static_cast<int>(std::lround(v * 255.0)), 0, 255); }

}  // namespace

// Expects the 0 to 1 ranges that RGBtoHSL delivers.
GalleryColor HSLtoRGB(double h, double s, double l) {
    double r, g, b;
    if (s == 0) {
        r = g = b = l;
    } else {
        // q is the highest and p the lowest channel value. For lightness 0.5 and saturation 1 they
        // are 1 and 0; with hue 0, red then reads q while green and blue come out at p.
        double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        double p = 2 * l - q;
        r = HueToRgb(p, q, h + 1.0 / 3);
        g = HueToRgb(p, q, h);
        b = HueToRgb(p, q, h - 1.0 / 3);
    }
    return static_cast<GalleryColor>(Byte(r) | (Byte(g) << 8) | (Byte(b) << 16));
}

// Changes the lightness only; hue and saturation go back in as they came out. White at -5 has
// lightness 0.95 and becomes 242 in each channel; black at 50 has lightness 0.5 and becomes 128.
GalleryColor TintColor(GalleryColor color, int percent) {
    // Returns the base colour as it is, without a trip through floating point and rounding.
    if (percent == 0) return color;
    double h, s, l;
    RGBtoHSL(color, &h, &s, &l);
    // Darkening scales the lightness towards 0, while lightening covers the given share of what is
    // left up to 1. Thus -100 would give black and 100 white.
    if (percent < 0)
        l = l * (percent / 100.0 + 1);
    else
        l = l + (1 - l) * percent / 100.0;
    return HSLtoRGB(h, s, l);
}

// White with -5 gives "White, Background 1, Darker 5%". The word carries the sign, so the number
// is written without it, and 0 adds nothing.
QString BuildTintName(const QString& colorName, const QString& slotName, int percent) {
    QString s = colorName + QStringLiteral(", ") + slotName;
    if (percent != 0)
        s += QStringLiteral(", %1 %2%").arg(percent < 0 ? QStringLiteral("Darker") : QStringLiteral("Lighter"))
                 .arg(std::abs(percent));
    return s;
}

// ---------------------------------------------------------------------------

CXTPColorButton::CXTPColorButton(GalleryColor color, const QString& name, bool trimTop, bool trimBottom,
                                 QWidget* parent)
    : QAbstractButton(parent), color_(color), name_(name), trimTop_(trimTop), trimBottom_(trimBottom) {
    // Mouse events pass through to the popup, which tracks the pointer itself and sets the down
    // state in HoverAt. The button's own click handling therefore takes no part in choosing a
    // colour.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setToolTip(name);
}

void CXTPColorButton::SetSelected(bool selected) {
    selected_ = selected;
    update();
}

void CXTPColorButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect r = rect();
    p.fillRect(r, Qt::white);
    // The colour is always inset by 2 pixels left and right, but at the top and bottom only where
    // trimmed. Untrimmed neighbours in a column therefore touch and look like one strip.
    r.adjust(2, trimTop_ ? 2 : 0, -2, trimBottom_ ? -2 : 0);
    p.fillRect(r, ColorOf(color_));
    // drawRect with a one-pixel pen reaches one pixel beyond the width and height of its
    // rectangle, hence the -1 to stay inside f.
    auto frame = [&](const QRect& f, QColor c) {
        p.setPen(c);
        p.setBrush(Qt::NoBrush);
        p.drawRect(f.adjusted(0, 0, -1, -1));
    };
    // Selection is tested before the down state, so the current colour keeps its look while the
    // pointer is over it.
    if (selected_) {
        frame(r, QColor(242, 148, 54));
        frame(r.adjusted(1, 1, -1, -1), QColor(255, 226, 148));
    } else if (isDown()) {
        frame(r, QColor(239, 72, 16));
        frame(r.adjusted(1, 1, -1, -1), QColor(255, 226, 148));
    } else {
        // At rest the horizontal lines appear only at trimmed ends, so no line cuts through a
        // joined strip.
        p.setPen(QColor(197, 197, 197));
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.drawLine(r.topRight(), r.bottomRight());
        if (trimTop_) p.drawLine(r.topLeft(), r.topRight());
        if (trimBottom_) p.drawLine(r.bottomLeft(), r.bottomRight());
    }
}

CXTPMenuButton::CXTPMenuButton(int commandId, QWidget* parent) : QAbstractButton(parent), id_(commandId) {
    // As with the swatches, the popup receives the mouse and sets the down state.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    font_ = QFont(QStringLiteral("Tahoma"));
    font_.setPixelSize(13);
    font_.setStyleStrategy(QFont::PreferAntialias);
}

void CXTPMenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(font_);
    QRect r = rect();
    p.fillRect(r, Qt::white);
    bool pushed = isDown();
    if (pushed) {
        // The highlight has two gradients that meet at a third of the height: in a row 22 pixels
        // high, the first covers 7 pixels and the second the other 15.
        int third = (r.top() + r.bottom() + 1) / 3;
        QLinearGradient g1(0, r.top(), 0, third);
        g1.setColorAt(0, QColor(255, 242, 188));
        g1.setColorAt(1, QColor(255, 229, 136));
        p.fillRect(QRect(r.left(), r.top(), r.width(), third - r.top()), g1);
        QLinearGradient g2(0, third, 0, r.bottom());
        g2.setColorAt(0, QColor(255, 229, 136));
        g2.setColorAt(1, QColor(255, 255, 255));
        p.fillRect(QRect(r.left(), third, r.width(), r.bottom() + 1 - third), g2);
        p.setBrush(Qt::NoBrush);
        p.setPen(Qt::white);
        p.drawRoundedRect(r.adjusted(1, 1, -2, -2), 3, 3);
        p.setPen(QColor(249, 218, 77));
        p.drawRoundedRect(r.adjusted(0, 0, -1, -1), 3, 3);
    }
    QRect inner = r.adjusted(2, 0, -2, 0);
    // Centres a 20-pixel icon box in the row. At 22 pixels high the padding is 1, the box spans x
    // 3 to 22, the separator falls on 25 and the text starts at 34.
    int pad = (r.height() - 20) / 2;
    QRect icon(inner.left() + pad, inner.top() + (inner.height() - 20) / 2, 20, 20);
    if (checked_) {
        p.setPen(QColor(242, 132, 54));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(icon.adjusted(0, 0, -1, -1), 1, 1);
    }
    // Both the icon callback and the picture it returns may be empty; the row then keeps the blank
    // box, so captions stay aligned. The 2-pixel offset centres the 16-pixel picture.
    if (icons_) {
        QPixmap pm = icons_(id_);
        if (!pm.isNull()) p.drawPixmap(icon.topLeft() + QPoint(2, 2), pm.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    int sep = icon.right() + 1 + pad + 1;
    if (!pushed) {
        p.setPen(QColor(226, 228, 231));
        p.drawLine(sep, r.top(), sep, r.bottom());
        p.setPen(QColor(245, 245, 245));
        p.drawLine(sep + 1, r.top(), sep + 1, r.bottom());
    }
    p.setPen(QColor(30, 57, 91));
    QRect text(sep + 9, r.top(), inner.right() - sep - 9, r.height());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, LookupResText(id_));
}

// ---------------------------------------------------------------------------

CDlgGalleryColor::CDlgGalleryColor(QWidget* parent) : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint) {
    // Without tracking, move events would arrive only while a button is held, and hovering would
    // highlight nothing.
    setMouseTracking(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
}

CDlgGalleryColor::~CDlgGalleryColor() = default;

QWidget* CDlgGalleryColor::AddLabel(const QString& text, int y) {
    auto* label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    label->setFont(bold_);
    label->setGeometry(2, y, 170, 16);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, QColor(240, 242, 245));
    pal.setColor(QPalette::WindowText, QColor(30, 57, 91));
    label->setPalette(pal);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    statics_.push_back(label);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(2, y + 17, 170, 1);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    statics_.push_back(line);
    return label;
}

// Builds the popup from top to bottom with a running y. The theme grid starts at 19 and its rows
// add up to 86, the standard heading follows at 106, its swatches at 124 and the two command rows
// at 142 and 165. The values of icons_, colorOn_, color_ and pos_ are taken up here.
void CDlgGalleryColor::OnInitDialog() {
    // DoModal calls this too, so a popup that is already built must not get a second set of
    // widgets.
    if (built_) return;
    built_ = true;
    bold_ = QFont(QStringLiteral("Tahoma"));
    bold_.setPixelSize(13);
    bold_.setWeight(QFont::Bold);
    bold_.setStyleStrategy(QFont::PreferAntialias);

    AddLabel(QStringLiteral("Theme Colors"), 1);
    const int gridTop = 19;
    // Heights and trims belong together: a trimmed edge costs 2 pixels, so 17 with two trims, 15
    // with one and 13 with none all show 13 pixels of colour. The first row stands apart; the
    // other five join into a strip.
    const int heights[6] = {17, 15, 13, 13, 13, 15};
    const bool trimTop[6] = {true, true, false, false, false, false};
    const bool trimBottom[6] = {true, false, false, false, false, true};
    int bottom = gridTop;
    for (int c = 0; c < 10; ++c) {
        int y = gridTop;
        for (int r = 0; r < 6; ++r) {
            // The tint table is indexed row first, although the loop runs column by column. theme_
            // thus holds the six tints of one theme colour in succession.
            int pct = ThemeTintTable[r][c];
            const ThemeColumn& col = ThemeColorTable[c];
            auto* b = new CXTPColorButton(TintColor(col.color, pct),
                                          BuildTintName(QString::fromLatin1(col.name), QString::fromLatin1(col.slot), pct),
                                          trimTop[r], trimBottom[r], this);
            b->setGeometry(2 + 17 * c, y, 17, heights[r]);
            theme_.push_back(b);
            y += heights[r];
        }
        bottom = y;
    }
    int y = bottom + 1;
    AddLabel(QStringLiteral("Standard Colors"), y);
    y += 18;
    for (int i = 0; i < 10; ++i) {
        auto* b = new CXTPColorButton(StandardColorTable[i].color, QString::fromLatin1(StandardColorTable[i].name),
                                      true, true, this);
        b->setGeometry(2 + 17 * i, y, 17, 17);
        standard_.push_back(b);
    }
    y += 17 + 1;
    noColor_ = new CXTPMenuButton(ID_NO_COLOR, this);
    noColor_->SetCommandBars(icons_);
    noColor_->setGeometry(2, y, 170, 22);
    noColor_->SetChecked(!colorOn_);
    y += 22 + 1;
    moreColors_ = new CXTPMenuButton(ID_MORE_COLORS, this);
    moreColors_->SetCommandBars(icons_);
    moreColors_->setGeometry(2, y, 170, 22);

    // Each swatch whose value equals the current colour is marked, so equal colours in both groups
    // would both show it. With no colour set, the No Color row is checked instead.
    if (colorOn_) {
        for (auto* b : theme_) b->SetSelected(b->GetColor() == color_);
        for (auto* b : standard_) b->SetSelected(b->GetColor() == color_);
    }
    QRect last = moreColors_->geometry();
    // The size follows from the last row: 2 + 170 + 3 gives a width of 175, and 165 + 22 + 2 a
    // height of 189.
    setFixedSize(last.left() + last.width() + 3, last.top() + last.height() + 2);
    move(pos_);
}

// Any result other than IDOK counts as cancel, including the 0 that exec returns for a rejected
// dialog.
int CDlgGalleryColor::DoModal() {
    OnInitDialog();
    int r = exec();
    return r == IDOK ? IDOK : IDCANCEL;
}

// Empty until OnInitDialog has run, so mouse handling before that finds nothing to highlight.
std::vector<QAbstractButton*> CDlgGalleryColor::Hoverables() const {
    std::vector<QAbstractButton*> v(theme_.begin(), theme_.end());
    v.insert(v.end(), standard_.begin(), standard_.end());
    if (noColor_) v.push_back(noColor_);
    if (moreColors_) v.push_back(moreColors_);
    return v;
}

// The down state serves as the hover mark. The buttons do not overlap, so at most one is down
// afterwards, and a point outside them all clears the mark.
void CDlgGalleryColor::HoverAt(const QPoint& p) {
    for (QAbstractButton* b : Hoverables()) {
        bool hit = b->geometry().contains(p);
        if (b->isDown() != hit) b->setDown(hit);
    }
}

// Acts on the button that HoverAt left down, so HoverAt has to run first. With none down, as over
// a heading, nothing happens and the popup stays open.
void CDlgGalleryColor::ReleaseLeft() {
    CXTPColorButton* swatch = nullptr;
    for (auto* b : theme_)
        if (b->isDown()) swatch = b;
    for (auto* b : standard_)
        if (b->isDown()) swatch = b;
    for (CXTPMenuButton* row : {noColor_, moreColors_}) {
        if (row && row->isDown()) {
            OnCommand(row->GetCommandId());
            return;
        }
    }
    if (swatch) {
        color_ = swatch->GetColor();
        // Needed when the popup was opened with no colour set; otherwise the new choice would
        // still count as none.
        colorOn_ = true;
        done(IDOK);
    }
}

void CDlgGalleryColor::OnCommand(int id) {
    if (id == ID_NO_COLOR) {
        // color_ keeps its former value, so only colorOn_ tells that no colour was chosen.
        colorOn_ = false;
        done(IDOK);
    } else if (id == ID_MORE_COLORS) {
        ColorDialogRequest req;
        req.initial = ColorOf(color_);
        req.owner = this;
        ColorDialogResult res = ShowColorDialog(req);
        if (res.ok) {
            color_ = RefOf(res.color);
            colorOn_ = true;
            done(IDOK);
        } else {
            // Cancelling the colour dialog closes the gallery as well, with color_ and colorOn_
            // unchanged.
            done(IDCANCEL);
        }
    }
}

bool CDlgGalleryColor::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(e);
        // The swatches let the mouse through, so the help event reaches the popup, which looks up
        // the swatch under the pointer. The cast leaves out the two command rows, which get no
        // tip.
        for (QAbstractButton* b : Hoverables())
            if (auto* swatch = dynamic_cast<CXTPColorButton*>(b); swatch && b->geometry().contains(h->pos())) {
                QToolTip::showText(h->globalPos(), swatch->Name(), this, b->geometry());
                return true;
            }
        QToolTip::hideText();
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter confirms the colour the popup already holds; a swatch that is merely highlighted
        // is not taken.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            done(IDOK);
            return true;
        }
        if (k->key() == Qt::Key_Escape || (k->modifiers() & Qt::AltModifier)) {
            done(IDCANCEL);
            return true;
        }
    }
    return QDialog::event(e);
}

void CDlgGalleryColor::mouseMoveEvent(QMouseEvent* e) { HoverAt(e->position().toPoint()); }
// The point lies outside every button, so the highlight goes when the pointer leaves.
void CDlgGalleryColor::leaveEvent(QEvent*) { HoverAt(QPoint(-1, -1)); }

void CDlgGalleryColor::mousePressEvent(QMouseEvent* e) {
    // A Qt popup also receives presses outside its own area; such a press closes it without a
    // choice.
    if (!rect().contains(e->position().toPoint())) {
        done(IDCANCEL);
        return;
    }
    HoverAt(e->position().toPoint());
}

void CDlgGalleryColor::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // Updates the mark to the release position, so pressing on one swatch and releasing on another
    // picks the second.
    HoverAt(e->position().toPoint());
    ReleaseLeft();
}

void CDlgGalleryColor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------------------

CXTPColorPopupButton::CXTPColorPopupButton(QWidget* parent) : QPushButton(parent) {
    // The callback runs before the owner gets its WM_COMMAND, so the owner sees whatever state the
    // callback left behind. The button id travels in the low word. Callback and owner are both
    // optional.
    connect(this, &QPushButton::clicked, this, [this] {
        if (onDropDown_) onDropDown_();
        if (owner_) brelo::SendMessage(owner_, WM_COMMAND, MakeWParam(static_cast<std::uint16_t>(id_), 7), 0);
    });
}

void CXTPColorPopupButton::paintEvent(QPaintEvent* e) {
    // The standard button is painted first, because the colour bar and the arrow go on top of it.
    QPushButton::paintEvent(e);
    QPainter p(this);
    QRect bar = ColorBar();
    if (colorOn_) {
        p.fillRect(bar, ColorOf(color_));
    } else {
        p.save();
        p.setClipRect(bar);
        // Rounds up to whole 8-pixel cells, so a bar 20 pixels wide gets 3 columns and the clip
        // cuts the excess. The cells start 2 pixels in; the black and white frames drawn later
        // cover that margin.
        int cols = (bar.width() + 7) / 8, rows = (bar.height() + 7) / 8;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                p.fillRect(bar.left() + 2 + 8 * j, bar.top() + 2 + 8 * i, 8, 8,
                           (i % 2) != (j % 2) ? QColor(242, 242, 242) : QColor(192, 192, 192));
        // Lifts the clip to the bar before the frames and the arrow are drawn.
        p.restore();
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(bar.adjusted(0, 0, -1, -1));
    p.setPen(Qt::white);
    p.drawRect(bar.adjusted(1, 1, -2, -2));
    // The drop-down arrow of the button's right part.
    QStyleOption arrow;
    // Takes over the button's palette and state, so the arrow of a disabled button is drawn as
    // disabled too.
    arrow.initFrom(this);
    arrow.rect = QRect(rect().right() - 18, rect().center().y() - 4, 10, 8);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
}
