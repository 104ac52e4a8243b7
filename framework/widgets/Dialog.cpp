// Dialog builder: template tables to Qt widgets.
#include "framework/Dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/Text.h"
#include "platform/MulDiv.h"

namespace brelo {

namespace {

struct FontStandIn {
    const char16_t* windowsName;
    const char* family;
};

// Windows dialog faces and the installed fonts that stand in for them.
const FontStandIn kStandIns[] = {
    {u"MS Shell Dlg", "Liberation Sans"}, {u"MS Shell Dlg 2", "Liberation Sans"},
    {u"MS Sans Serif", "Liberation Sans"}, {u"Microsoft Sans Serif", "Liberation Sans"},
    {u"Tahoma", "Liberation Sans"},        {u"Segoe UI", "Liberation Sans"},
    {u"Arial", "Liberation Sans"},         {u"Consolas", "Liberation Mono"},
    {u"Courier New", "Liberation Mono"},   {u"Times New Roman", "Liberation Serif"},
};

// A two-state check box that can still be shown grey: a click on a grey
// box checks it, as a click on an automatic check box does.
class AutoCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override {
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        setTristate(false);
    }
};

// A dialog's group frame: its line runs through the middle of the title,
// so a control placed just below the title stands inside the frame, clear
// of the line (a frame drawn below the whole title cuts through the first
// row of controls of a template laid out for such a frame).
class DialogGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFontMetrics fm(font());
        const int top = title().isEmpty() ? 0 : fm.height() / 2;
        const QRect frame = rect().adjusted(0, top, -1, -1);
        const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
        // Etched: a dark line with a light one beside it.
        p.setPen(palette().color(group, QPalette::Mid));
        p.drawRect(frame.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(group, QPalette::Light));
        p.drawRect(frame.adjusted(1, 1, 0, 0));
        if (title().isEmpty()) return;
        const int indent = fm.averageCharWidth();
        const QRect label(indent, 0, std::min(fm.horizontalAdvance(title()) + indent, width() - 2 * indent),
                          fm.height());
        p.fillRect(label, palette().color(group, QPalette::Window));
        p.setPen(palette().color(group, QPalette::WindowText));
        p.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic, title());
    }
};

// The style of a dialog's check boxes and radio buttons: their boxes are
// no higher than a line of the control's font, as a dialog's own are, so
// a control laid out for a small font shows its box whole.
class DialogIndicatorStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        const int base = QProxyStyle::pixelMetric(metric, option, widget);
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return widget ? std::max(6, std::min(base, widget->fontMetrics().height())) : base;
        default:
            return base;
        }
    }
};

QStyle* IndicatorStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new DialogIndicatorStyle;
        style->setParent(qApp);
    }
    return style;
}

// The height of a closed combo box in `font`: a line of text in a frame
// that grows with the font, as an edit field's does (a small font leaves
// the frame's least pixels).
int ClosedComboHeight(const QFont& font) {
    const int line = QFontMetrics(font).height();
    return line + std::max(4, line / 2);
}

}  // namespace

QFont DialogFont(std::u16string_view faceName, int points) {
    QString family = QString::fromStdU16String(std::u16string(faceName));
    for (const auto& s : kStandIns) {
        if (U16EqualsNoCase(faceName, s.windowsName)) {
            family = QString::fromLatin1(s.family);
            break;
        }
    }
    QFont f(family);
    f.setStyleHint(family.contains(QLatin1String("Mono")) ? QFont::Monospace : QFont::SansSerif);
    // Character height of `points` on a 96 dpi screen.
    f.setPixelSize(std::max(1, brelo::MulDiv(points, 96, 72)));
    return f;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    QFontMetrics fm(font);
    int width52 = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogBaseUnits u;
    u.x = (width52 / 26 + 1) / 2;  // average of the 52 letters, rounded
    u.y = fm.height();
    return u;
}

QRect MapDialogRect(const DialogBaseUnits& u, int x, int y, int cx, int cy) {
    return QRect(brelo::MulDiv(x, u.x, 4), brelo::MulDiv(y, u.y, 8), brelo::MulDiv(cx, u.x, 4), brelo::MulDiv(cy, u.y, 8));
}

QWidget* CreateControl(const ControlTemplate& t, QWidget* parent, const DialogBaseUnits& units) {
    const QString text = QString::fromStdU16String(std::u16string(t.text ? t.text : u""));
    const std::uint32_t st = t.style;
    QWidget* w = nullptr;
    Qt::Alignment align = (st & CTL_CENTER) ? Qt::AlignHCenter : (st & CTL_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    switch (t.kind) {
    case Ctl::Static: {
        auto* l = new QLabel(text, parent);
        l->setAlignment(align | Qt::AlignTop);
        l->setWordWrap(true);
        if (st & CTL_BORDER) l->setFrameStyle(QFrame::Box | QFrame::Plain);
        w = l;
        break;
    }
    case Ctl::Edit:
        if (st & CTL_MULTILINE) {
            auto* e = new QPlainTextEdit(text, parent);
            e->setReadOnly(st & CTL_READONLY);
            w = e;
        } else {
            auto* e = new QLineEdit(text, parent);
            e->setReadOnly(st & CTL_READONLY);
            // A field the user cannot type in does not look like one: it
            // has the dialog's own background, not the white of an entry.
            if (st & CTL_READONLY) {
                QPalette look = e->palette();
                look.setColor(QPalette::Base, look.color(QPalette::Window));
                e->setPalette(look);
            }
            e->setAlignment(align | Qt::AlignVCenter);
            if (st & CTL_PASSWORD) e->setEchoMode(QLineEdit::Password);
            if (st & CTL_NUMBER)
                e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
            w = e;
        }
        break;
    case Ctl::Button: {
        auto* b = new QPushButton(text, parent);
        b->setDefault(st & CTL_DEFAULT);
        w = b;
        break;
    }
    case Ctl::CheckBox:
        w = new AutoCheckBox(text, parent);
        w->setStyle(IndicatorStyle());
        break;
    case Ctl::Radio:
        w = new QRadioButton(text, parent);
        w->setStyle(IndicatorStyle());
        break;
    case Ctl::GroupBox:
        w = new DialogGroupBox(text, parent);
        break;
    case Ctl::ComboBox:
    case Ctl::DropDownList: {
        auto* c = new QComboBox(parent);
        c->setEditable(t.kind == Ctl::ComboBox);
        if (st & CTL_SORT) c->setInsertPolicy(QComboBox::InsertAlphabetically);
        w = c;
        break;
    }
    case Ctl::ListBox: {
        auto* l = new QListWidget(parent);
        l->setSortingEnabled(st & CTL_SORT);
        w = l;
        break;
    }
    case Ctl::ListView: {
        auto* v = new QTreeWidget(parent);
        v->setRootIsDecorated(false);
        v->setUniformRowHeights(true);
        v->setAllColumnsShowFocus(true);
        w = v;
        break;
    }
    case Ctl::Progress: {
        auto* p = new QProgressBar(parent);
        p->setTextVisible(false);
        if (st & CTL_MARQUEE) p->setRange(0, 0);
        else p->setRange(0, 100);
        w = p;
        break;
    }
    case Ctl::Picture: {
        auto* l = new QLabel(parent);
        if (st & CTL_ETCHED) l->setFrameStyle(QFrame::Box | QFrame::Sunken);
        w = l;
        break;
    }
    case Ctl::HScrollBar:
        w = new QScrollBar(Qt::Horizontal, parent);
        break;
    case Ctl::VScrollBar:
        w = new QScrollBar(Qt::Vertical, parent);
        break;
    case Ctl::Slider:
        w = new QSlider(Qt::Horizontal, parent);
        break;
    case Ctl::Custom:
        w = new QWidget(parent);
        break;
    }
    QRect r = MapDialogRect(units, t.x, t.y, t.cx, t.cy);
    if (t.kind == Ctl::ComboBox || t.kind == Ctl::DropDownList) {
        // The template height includes the dropped list; the closed box is
        // as high as its font needs, whatever least height the style's
        // own size would give it.
        r.setHeight(std::min(r.height(), ClosedComboHeight(w->font())));
    }
    w->setGeometry(r);
    w->setEnabled(!(st & CTL_DISABLED));
    w->setVisible(!(st & CTL_HIDDEN));
    if (t.id != IDC_STATIC) w->setProperty("brelo_ctl_id", t.id);
    return w;
}

namespace {

// Room a window manager's title bar and borders take around the client area.
constexpr int kFrameCx = 16, kFrameCy = 40;

}  // namespace

void FitFontToScreen(QFont& font, int cx, int cy, const QSize& screen) {
    const QSize room(screen.width() - kFrameCx, screen.height() - kFrameCy);
    const int smallest = std::max(6, font.pixelSize() / 2);
    while (font.pixelSize() > smallest) {
        const QSize client = MapDialogRect(BaseUnitsOf(font), 0, 0, cx, cy).size();
        if (client.width() <= room.width() && client.height() <= room.height()) break;
        font.setPixelSize(font.pixelSize() - 1);
    }
}

namespace {

// Whether the control's text shows whole in its font: the room is the
// style's contents rectangle of the control.
bool TextShowsWhole(QWidget* w) {
    const QFontMetrics fm(w->font());
    auto fits = [&](const QString& text, const QRect& room, bool wrap) {
        const int flags = wrap ? int(Qt::TextWordWrap) : int(Qt::TextShowMnemonic);
        const QRect need = fm.boundingRect(QRect(0, 0, std::max(1, room.width()), 1 << 20), flags, text);
        return need.width() <= room.width() + 1 && need.height() <= room.height() + 1;
    };
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().isEmpty() || l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text())) return true;
        const int m = l->margin();
        return fits(l->text(), l->contentsRect().adjusted(m, m, -m, -m), l->wordWrap());
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->currentText().isEmpty() || c->isEditable()) return true;
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.currentText = c->currentText();
        const QRect room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        // The entry is drawn a pixel in from each side of the field and
        // clipped there.
        return fm.horizontalAdvance(c->currentText()) + 2 <= room.width() && fm.height() <= room.height() + 1;
    }
    auto* b = qobject_cast<QAbstractButton*>(w);
    if (!b || b->text().isEmpty()) return true;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(b)) element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton*>(b)) element = QStyle::SE_RadioButtonContents;
    else if (!qobject_cast<QPushButton*>(b)) return true;
    QRect room = b->style()->subElementRect(element, &opt, b);
    if (!b->icon().isNull()) room.setWidth(room.width() - b->iconSize().width() - 4);
    return fits(b->text(), room, false);
}

}  // namespace

void FitControlText(QWidget* w) {
    if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w)) return;
    // Each fit starts again from the control's own size of font.
    QVariant own = w->property("brelo_font_px");
    if (!own.isValid()) {
        if (w->font().pixelSize() <= 0) return;
        own = w->font().pixelSize();
        w->setProperty("brelo_font_px", own);
    }
    QFont f = w->font();
    f.setPixelSize(own.toInt());
    w->setFont(f);
    const int smallest = std::max(6, own.toInt() * 2 / 3);
    while (!TextShowsWhole(w) && f.pixelSize() > smallest) {
        f.setPixelSize(f.pixelSize() - 1);
        w->setFont(f);
    }
    // A label exactly one line high loses the lowest row of its descenders
    // on a screen scaled by a fraction (the line is rounded to the screen's
    // pixels there): it gets one pixel more below, once.
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->property("brelo_label_room").isValid()) {
        l->setProperty("brelo_label_room", true);
        const qreal ratio = l->devicePixelRatioF();
        if (ratio != std::floor(ratio) && l->height() <= QFontMetrics(l->font()).height() && !l->text().isEmpty())
            l->resize(l->width(), l->height() + 1);
    }
}

// The dialog's widget: Escape and the close button go to OnCancel, Enter
// without a default button to OnOK, as the dialog's own rules decide.
class DialogWidget : public QDialog {
public:
    DialogWidget(Dialog* owner, QWidget* parent) : QDialog(parent), owner_(owner) {}
    void Finish(int r) { QDialog::done(r); }
    void Detach() { owner_ = nullptr; }

protected:
    void reject() override {
        if (owner_) owner_->SendMessage(WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED));
    }
    void accept() override {
        if (owner_) owner_->SendMessage(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED));
    }
    void closeEvent(QCloseEvent* ev) override {
        ev->ignore();
        if (owner_) owner_->SendMessage(WM_CLOSE);
    }
    // The controls are laid out at the template's places: a text too large
    // for its control gets a smaller font as the dialog shows.
    void showEvent(QShowEvent* ev) override {
        QDialog::showEvent(ev);
        for (QWidget* w : findChildren<QWidget*>())
            if (w->isVisibleTo(this)) FitControlText(w);
    }

private:
    Dialog* owner_;
};

Dialog::Dialog(DialogTemplate t, QWidget* parent) : tmpl_(std::move(t)), parent_(parent) {}

Dialog::~Dialog() {
    DestroyHandle();
    if (widget_) {
        static_cast<DialogWidget*>(widget_.data())->Detach();
        delete widget_.data();
    }
}

bool Dialog::Build() {
    if (widget_) return true;
    items_.clear();
    radioGroups_.clear();
    auto* d = new DialogWidget(this, parent_);
    widget_ = d;
    if (tmpl_.style & DLG_CHILD) d->setWindowFlags(Qt::Widget);
    else if (tmpl_.style & DLG_NOCAPTION) d->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    QFont font = DialogFont(tmpl_.fontName ? tmpl_.fontName : u"MS Shell Dlg", tmpl_.fontPoints);
    if (!(tmpl_.style & DLG_CHILD)) {
        const QScreen* screen = parent_ ? parent_->screen() : QGuiApplication::primaryScreen();
        const int own = font.pixelSize();
        // Drawn off any screen (pictures, tests), there is no screen to fit.
        if (screen && QGuiApplication::platformName() != QLatin1String("offscreen"))
            FitFontToScreen(font, std::max(tmpl_.cx, largest_.first), std::max(tmpl_.cy, largest_.second),
                            screen->availableGeometry().size());
        d->setProperty("brelo_font_scale", double(font.pixelSize()) / own);
    } else if (parent_) {
        // A page inside a window made smaller for the screen shrinks with it.
        const double scale = parent_->window()->property("brelo_font_scale").toDouble();
        if (scale > 0 && scale < 1) font.setPixelSize(std::max(1, int(font.pixelSize() * scale + 0.5)));
    }
    d->setFont(font);
    units_ = BaseUnitsOf(font);
    d->setWindowTitle(QString::fromStdU16String(std::u16string(tmpl_.caption ? tmpl_.caption : u"")));
    QRect client = MapDialogRect(units_, 0, 0, tmpl_.cx, tmpl_.cy);
    d->setFixedSize(client.size());
    CreateHandle();

    QButtonGroup* radios = nullptr;
    for (const auto& c : tmpl_.controls) {
        QWidget* w = CreateControl(c, d, units_);
        if (c.kind == Ctl::Radio) {
            // Radio buttons form one group from a CTL_GROUP radio (or the
            // first after another kind of control) to the next.
            if (!radios || (c.style & CTL_GROUP)) {
                radios = new QButtonGroup(d);
                radios->setExclusive(true);
                radioGroups_.push_back(radios);
            }
            radios->addButton(static_cast<QRadioButton*>(w));
        } else {
            radios = nullptr;
        }
        if (c.id != IDC_STATIC && !items_.count(c.id)) {
            items_[c.id] = w;
            Wire(c.id, w);
        }
    }
    return true;
}

void Dialog::Wire(int id, QWidget* w) {
    auto notify = [this, id](UINT code) { SendMessage(WM_COMMAND, MakeWParam(static_cast<std::uint16_t>(id), code)); };
    if (auto* b = dynamic_cast<QAbstractButton*>(w)) {
        QObject::connect(b, &QAbstractButton::clicked, widget_, [notify] { notify(BN_CLICKED); });
    } else if (auto* e = dynamic_cast<QLineEdit*>(w)) {
        QObject::connect(e, &QLineEdit::textChanged, widget_, [notify] { notify(EN_CHANGE); });
    } else if (auto* p = dynamic_cast<QPlainTextEdit*>(w)) {
        QObject::connect(p, &QPlainTextEdit::textChanged, widget_, [notify] { notify(EN_CHANGE); });
    } else if (auto* c = dynamic_cast<QComboBox*>(w)) {
        QObject::connect(c, qOverload<int>(&QComboBox::activated), widget_, [notify] { notify(CBN_SELCHANGE); });
    }
}

int Dialog::DoModal() {
    result_ = IDCANCEL;
    ended_ = false;
    if (!Build()) return -1;
    OnInitDialog();
    if (ended_) return result_;  // it ended itself while starting
    widget_->exec();
    return result_;
}

bool Dialog::Create() {
    ended_ = false;
    if (!Build()) return false;
    OnInitDialog();
    if (!ended_) widget_->show();
    return true;
}

void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    if (widget_) static_cast<DialogWidget*>(widget_.data())->Finish(result);
}

LRESULT Dialog::WindowProc(UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_COMMAND: {
        int id = LoWord(wParam);
        int code = HiWord(wParam);
        if (OnCommand(id, code)) return 0;
        if (code == BN_CLICKED && id == IDOK) OnOK();
        else if (code == BN_CLICKED && id == IDCANCEL) OnCancel();
        return 0;
    }
    case WM_CLOSE:
        OnCancel();
        return 0;
    default:
        return 0;
    }
}

QWidget* Dialog::GetDlgItem(int id) const {
    if (!widget_) return nullptr;
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

bool Dialog::SetDlgItemText(int id, const QString& text) {
    QWidget* w = GetDlgItem(id);
    if (auto* l = dynamic_cast<QLabel*>(w)) l->setText(text);
    else if (auto* e = dynamic_cast<QLineEdit*>(w)) e->setText(text);
    else if (auto* p = dynamic_cast<QPlainTextEdit*>(w)) p->setPlainText(text);
    else if (auto* b = dynamic_cast<QAbstractButton*>(w)) b->setText(text);
    else if (auto* g = dynamic_cast<QGroupBox*>(w)) g->setTitle(text);
    else if (auto* c = dynamic_cast<QComboBox*>(w); c && c->isEditable()) c->setEditText(text);
    else return false;
    if (w->isVisible()) FitControlText(w);
    return true;
}

QString Dialog::GetDlgItemText(int id) const {
    QWidget* w = GetDlgItem(id);
    if (auto* l = dynamic_cast<QLabel*>(w)) return l->text();
    if (auto* e = dynamic_cast<QLineEdit*>(w)) return e->text();
    if (auto* p = dynamic_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    if (auto* b = dynamic_cast<QAbstractButton*>(w)) return b->text();
    if (auto* g = dynamic_cast<QGroupBox*>(w)) return g->title();
    if (auto* c = dynamic_cast<QComboBox*>(w)) return c->currentText();
    return QString();
}

bool Dialog::SetDlgItemInt(int id, int value) { return SetDlgItemText(id, QString::number(value)); }

int Dialog::GetDlgItemInt(int id, bool* ok) const {
    bool good = false;
    int v = GetDlgItemText(id).trimmed().toInt(&good);
    if (ok) *ok = good;
    return good ? v : 0;
}

bool Dialog::CheckDlgButton(int id, int state) {
    auto* b = dynamic_cast<QAbstractButton*>(GetDlgItem(id));
    if (!b || !b->isCheckable()) return false;
    if (auto* c = dynamic_cast<QCheckBox*>(b); c && state == BST_INDETERMINATE) {
        c->setTristate(true);
        c->setCheckState(Qt::PartiallyChecked);
        return true;
    }
    if (auto* c = dynamic_cast<QCheckBox*>(b)) c->setTristate(false);
    b->setChecked(state == BST_CHECKED);
    return true;
}

int Dialog::IsDlgButtonChecked(int id) const {
    auto* b = dynamic_cast<QAbstractButton*>(GetDlgItem(id));
    if (!b) return BST_UNCHECKED;
    if (auto* c = dynamic_cast<QCheckBox*>(b); c && c->checkState() == Qt::PartiallyChecked) return BST_INDETERMINATE;
    return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

bool Dialog::CheckRadioButton(int first, int last, int check) {
    if (check < first || check > last || !dynamic_cast<QAbstractButton*>(GetDlgItem(check))) return false;
    for (auto it = items_.lower_bound(first); it != items_.end() && it->first <= last; ++it) {
        auto* b = dynamic_cast<QAbstractButton*>(it->second);
        if (!b || !b->isCheckable()) continue;
        // Outside an exclusive group's own switching, so each is set alone.
        QButtonGroup* g = b->group();
        bool exclusive = g && g->exclusive();
        if (exclusive) g->setExclusive(false);
        b->setChecked(it->first == check);
        if (exclusive) g->setExclusive(true);
    }
    return true;
}

int Dialog::GetCheckedRadioButton(int first, int last) const {
    for (auto it = items_.lower_bound(first); it != items_.end() && it->first <= last; ++it)
        if (auto* b = dynamic_cast<QAbstractButton*>(it->second); b && b->isChecked()) return it->first;
    return 0;
}

bool EnableWindow(QWidget* w, bool enable) {
    if (!w) return false;
    bool wasDisabled = !w->isEnabled();
    w->setEnabled(enable);
    return wasDisabled;
}

bool Dialog::EnableDlgItem(int id, bool enable) {
    QWidget* w = GetDlgItem(id);
    if (!w) return false;
    w->setEnabled(enable);
    return true;
}

bool Dialog::ShowDlgItem(int id, bool show) {
    QWidget* w = GetDlgItem(id);
    if (!w) return false;
    w->setVisible(show);
    return true;
}

void Dialog::SetWindowText(const QString& caption) {
    if (widget_) widget_->setWindowTitle(caption);
}

QString Dialog::GetWindowText() const { return widget_ ? widget_->windowTitle() : QString(); }

bool Dialog::ReplaceControl(int id, QWidget* w) {
    QWidget* old = GetDlgItem(id);
    if (!old || !w || !widget_) return false;
    w->setParent(widget_);
    w->setGeometry(old->geometry());
    w->setEnabled(old->isEnabled());
    w->setVisible(!old->isHidden());
    w->setProperty("brelo_ctl_id", id);
    w->stackUnder(old);
    items_[id] = w;
    delete old;
    return true;
}

}  // namespace brelo
