// The check for cut texts: each kind of widget's text measured with its own
// font and style against the room its control gives it, mnemonics and
// wrapping counted, a pixel of slack allowed.
#include "testing/TextFit.h"

#include <functional>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>

namespace brelo::testing {
namespace {

// A pixel of rounding either way is not a cut.
constexpr int kSlack = 1;

// The text as drawn: "&&" shows one ampersand, a lone "&" marks the
// mnemonic and takes no room.
QString Shown(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // Skips the ampersand and takes the character after it whatever it is: "&File" gives
        // "File" and "A && B" gives "A & B". An ampersand at the very end has nothing to mark and
        // is kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        out += text[i];
    }
    return out;
}

// horizontalAdvance measures a string as one line, so the text is split at its line breaks first.
int WidestLine(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// The class name and the object name, if there is one, let the widget be found from the message,
// as in: QLabel title "Name": needs 80x16, has 60x16.
std::string Describe(const QWidget* w, const QString& text, const QSize& needs, const QSize& has) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) name += QLatin1Char(' ') + w->objectName();
    return QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
        .arg(name, text)
        .arg(needs.width())
        .arg(needs.height())
        .arg(has.width())
        .arg(has.height())
        .toStdString();
}

// One direction too small is enough for a report. With 100 pixels of width, a text of 101 passes
// and one of 102 is reported. Callers pass a need of 0 for a direction they do not want checked.
void Check(std::vector<std::string>& out, const QWidget* w, const QString& text, QSize needs, QSize has) {
    if (needs.width() > has.width() + kSlack || needs.height() > has.height() + kSlack)
        out.push_back(Describe(w, text, needs, has));
}

// Rich, wrapped and plain texts are laid out differently by the label, so each has its own way of
// measuring, against the same room.
void CheckLabel(std::vector<std::string>& out, const QLabel* l) {
    if (l->text().isEmpty()) return;
    const QFontMetrics fm = l->fontMetrics();
    int indent = l->indent();
    // A negative indent means that QLabel works it out: half the width of an "x" when the label
    // has a frame, otherwise none.
    if (indent < 0) indent = l->frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    const QRect cr = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    const QSize has(cr.width() - indent, cr.height());
    // With AutoText the label guesses the format from the text, so the same guess is made here.
    const bool rich = l->textFormat() == Qt::RichText ||
                      (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        // The document's default margin would otherwise be added to the size the text needs.
        doc.setDocumentMargin(0);
        doc.setHtml(l->text());
        if (l->wordWrap()) doc.setTextWidth(has.width());
        // Adding 0.999 before the cut to int rounds up: 50.2 becomes 51 while 50.0 stays 50.
        const QSize needs(int(doc.idealWidth() + 0.999), int(doc.size().height() + 0.999));
        Check(out, l, doc.toPlainText(), needs, has);
        return;
    }
    // A label treats "&" as a mnemonic only when it has a buddy; otherwise the sign is drawn and
    // takes room.
    const QString text = l->buddy() ? Shown(l->text()) : l->text();
    if (l->wordWrap()) {
        // The height is in effect unlimited, so the result shows how tall the wrapped text would
        // be. A single word wider than the label makes the rectangle wider and is found by its
        // width. The width is kept at 1 or more for labels with no room left.
        const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, has.width()), 100000),
                                        int(l->alignment()) | Qt::TextWordWrap, text);
        Check(out, l, text, r.size(), has);
        return;
    }
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    // Leading comes only between lines: two lines of height 15 with a leading of 1 need 31.
    Check(out, l, text, QSize(WidestLine(fm, text), lines * fm.height() + (lines - 1) * fm.leading()), has);
}

// Gives the style the button's own state, so that the contents rectangle it returns matches the
// one used for drawing.
QStyleOptionButton ButtonOption(const QAbstractButton* b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    if (const auto* p = qobject_cast<const QPushButton*>(b)) {
        if (p->isFlat()) opt.features |= QStyleOptionButton::Flat;
        if (p->menu()) opt.features |= QStyleOptionButton::HasMenu;
        if (p->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
        if (p->autoDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
    }
    return opt;
}

void CheckButton(std::vector<std::string>& out, const QAbstractButton* b) {
    if (b->text().isEmpty()) return;
    const QString text = Shown(b->text());
    const QFontMetrics fm = b->fontMetrics();
    const QStyleOptionButton opt = ButtonOption(b);
    // The icon counts with a gap of 4 pixels, so one 16 wide adds 20 to the text.
    const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    QRect room;
    if (qobject_cast<const QCheckBox*>(b))
        room = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
    else if (qobject_cast<const QRadioButton*>(b))
        room = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
    else if (const auto* t = qobject_cast<const QToolButton*>(b)) {
        // No text is drawn in this style, so there is nothing to cut.
        if (t->toolButtonStyle() == Qt::ToolButtonIconOnly) return;
        const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        room = b->rect().adjusted(frame, frame, -frame, -frame);
        // The icon sits above the text here, so it takes away height and not width. A tool button
        // with its text beside the icon runs on to the common check at the end, where the icon
        // counts in the width.
        if (t->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
            Check(out, b, text, QSize(WidestLine(fm, text), fm.height()),
                  QSize(room.width(), room.height() - (icon ? b->iconSize().height() : 0)));
            return;
        }
        if (t->toolButtonStyle() == Qt::ToolButtonTextOnly) {
            Check(out, b, text, QSize(WidestLine(fm, text), fm.height()), room.size());
            return;
        }
    } else {
        // Reached by push buttons and any other kind not named above. The arrow of a menu takes
        // its width from the text.
        room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        if (opt.features & QStyleOptionButton::HasMenu)
            room.setWidth(room.width() - b->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, b));
    }
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    Check(out, b, text, QSize(WidestLine(fm, text) + icon, lines * fm.height()), room.size());
}

void CheckGroupBox(std::vector<std::string>& out, const QGroupBox* g) {
    if (g->title().isEmpty()) return;
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = g->alignment();
    // The style places the title by the parts named here, so the check box has to be listed for
    // the title to start to the right of it.
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    const QFontMetrics fm = g->fontMetrics();
    const QString text = Shown(g->title());
    // The width needed runs from the left edge of the box to the end of the title. A title
    // starting at 9 and 60 wide needs 69.
    Check(out, g, text, QSize(label.x() + fm.horizontalAdvance(text), fm.height()), QSize(g->width(), g->height()));
}

void CheckTabs(std::vector<std::string>& out, const QTabBar* t) {
    const QFontMetrics fm = t->fontMetrics();
    for (int i = 0; i < t->count(); ++i) {
        // Hidden tabs and tabs without text are passed over.
        if (!t->isTabVisible(i) || t->tabText(i).isEmpty()) continue;
        const QString text = Shown(t->tabText(i));
        const int icon = t->tabIcon(i).isNull() ? 0 : t->iconSize().width() + 4;
        const QRect r = t->tabRect(i);
        // Four pixels of the tab's width are not counted as room for its text.
        Check(out, t, text, QSize(fm.horizontalAdvance(text) + icon, fm.height()), QSize(r.width() - 4, r.height()));
    }
}

void CheckHeader(std::vector<std::string>& out, const QHeaderView* h) {
    // Only horizontal headers are measured, and one without a model has no texts to ask for.
    if (h->orientation() != Qt::Horizontal || !h->model()) return;
    const QFontMetrics fm = h->fontMetrics();
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (int section = 0; section < h->count(); ++section) {
        if (h->isSectionHidden(section) || h->sectionSize(section) <= 0) continue;
        const QString text = h->model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        if (text.isEmpty()) continue;
        int needs = WidestLine(fm, text) + 2 * margin;
        // The sort mark shares the section with the text, so only the section that shows it needs
        // the extra width.
        if (h->isSortIndicatorShown() && h->sortIndicatorSection() == section)
            needs += h->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h) + margin;
        const int lines = int(text.count(QLatin1Char('\n'))) + 1;
        Check(out, h, text, QSize(needs, lines * fm.height()), QSize(h->sectionSize(section), h->height()));
    }
}

void CheckCombo(std::vector<std::string>& out, const QComboBox* c) {
    // An editable box shows its text in an edit that scrolls, so only fixed entries are measured.
    if (c->isEditable() || c->currentText().isEmpty()) return;
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = false;
    opt.frame = c->hasFrame();
    opt.currentText = c->currentText();
    opt.subControls = QStyle::SC_All;
    // The style gives the field without the frame and the arrow, which is the part left for the
    // entry.
    const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    const int icon = c->itemIcon(c->currentIndex()).isNull() ? 0 : c->iconSize().width() + 4;
    const QFontMetrics fm = c->fontMetrics();
    // The entry is drawn a pixel in from each side of the edit field and
    // clipped there: a text that fills the field loses its last letter's
    // right side, so here no pixel of rounding is forgiven.
    const QSize needs(fm.horizontalAdvance(c->currentText()) + icon + 2, fm.height());
    // The two pixels are already in the need: in a field 100 wide a text of 98 fits and one of 99
    // is reported. The height keeps the usual slack.
    if (needs.width() > field.width() || needs.height() > field.height() + kSlack)
        out.push_back(Describe(c, c->currentText(), needs, field.size()));
}

// An edit the user types in scrolls a long text sideways; a read-only one
// shows a value and must show all of it. A text taller than the room inside
// the frame is cut at the top and bottom of every letter.
void CheckLineEdit(std::vector<std::string>& out, const QLineEdit* e) {
    // In the other echo modes the text itself is not what is drawn, so its width would say
    // nothing.
    if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal) return;
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    if (e->isReadOnly()) opt.state |= QStyle::State_ReadOnly;
    const QMargins tm = e->textMargins();
    QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    // The edit keeps one pixel above and below its text.
    r = r.marginsRemoved(tm).adjusted(0, 1, 0, -1);
    const QFontMetrics fm = e->fontMetrics();
    // The edit keeps two pixels left and right of its text.
    const int wide = e->isReadOnly() ? fm.horizontalAdvance(e->text()) + 4 : 0;
    // For an edit that can be typed in the width is 0, which leaves only the height to be checked.
    Check(out, e, e->text(), QSize(wide, fm.height()), QSize(r.width(), r.height()));
}

// The cells of a list, table or tree that show text: each needs what its
// delegate asks for (text, icon, check box and margins) within its column.
// Only rows in view count; a view that wraps its cells is measured by
// height.
void CheckCells(std::vector<std::string>& out, const QAbstractItemView* v) {
    const QAbstractItemModel* model = v->model();
    if (!model || !v->itemDelegate()) return;
    // Scrolled sideways with no scroll bar to scroll back: the first
    // letters of every row are gone.
    const QScrollBar* across = v->horizontalScrollBar();
    // This reports the view as a whole, with the scrolled distance as the missing width; the cells
    // are still checked afterwards.
    if (across && across->value() > across->minimum() && !across->isVisible()) {
        out.push_back(Describe(v, QStringLiteral("(scrolled sideways by %1 px with no scroll bar)").arg(across->value()),
                               QSize(across->value(), 0), QSize(0, 0)));
    }
    const QRect port = v->viewport()->rect();
    const auto* tree = qobject_cast<const QTreeView*>(v);
    // Read as a property because the common base class has no such method. A view without the
    // property gives false and is measured by width.
    const bool wraps = v->property("wordWrap").toBool();
    // A std::function, since the lambda has to call itself for the child rows of a tree.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            for (int col = 0; col < model->columnCount(parent); ++col) {
                const QModelIndex index = model->index(row, col, parent);
                const QString text = index.data(Qt::DisplayRole).toString();
                // The rectangle is empty for a cell that is not laid out, such as one in a hidden
                // column. A cell only partly inside the viewport is still measured, against its
                // full rectangle.
                const QRect r = v->visualRect(index);
                if (text.isEmpty() || r.isEmpty() || !port.intersects(r)) continue;
                QStyleOptionViewItem opt;
                opt.initFrom(v->viewport());
                opt.font = v->font();
                opt.rect = r;
                opt.features |= wraps ? QStyleOptionViewItem::WrapText : QStyleOptionViewItem::None;
                // The delegate gets the cell's rectangle and the wrap flag, so for a wrapped text
                // it can work out the height from the column's width.
                const QSize needs = v->itemDelegate()->sizeHint(opt, index);
                // Without wrapping only the width is checked; the need of 0 leaves the row height
                // out.
                if (!wraps) {
                    Check(out, v, text, QSize(needs.width(), 0), r.size());
                    continue;
                }
                // Wrapped: its lines in the cell's height, its widest word
                // (with the cell's margins and icon) in its width.
                const QFontMetrics fm(index.data(Qt::FontRole).isValid() ? index.data(Qt::FontRole).value<QFont>()
                                                                          : v->font());
                // The focus frame margin and one more pixel, on the left and on the right: a style
                // margin of 2 gives 6.
                const int margin = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
                const int iconWidth = v->iconSize().isValid() ? v->iconSize().width()
                                                              : v->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, v);
                const int icon = index.data(Qt::DecorationRole).isNull() ? 0 : iconWidth + margin;
                // Wrapping happens between words, so the widest single word sets the least width
                // the column must have.
                int word = 0;
                for (const QString& w : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    word = std::max(word, fm.horizontalAdvance(w));
                Check(out, v, text, QSize(word + margin + icon, needs.height()), r.size());
            }
            // Child rows hang from the first column. They are walked only under an expanded row of
            // a tree, as the others are not shown; lists and tables stop at their top level.
            const QModelIndex first = model->index(row, 0, parent);
            if (tree && model->hasChildren(first) && tree->isExpanded(first)) walk(first);
        }
    };
    walk(v->rootIndex());
}

void CheckOne(std::vector<std::string>& out, const QWidget* w) {
    // A widget can be left out by setting its textMayClip property to true. One with no size yet
    // has no room to compare with.
    if (w->property("textMayClip").toBool() || w->width() <= 0 || w->height() <= 0) return;
    // The order matters for headers: QHeaderView is itself an item view, so it has to be tested
    // before QAbstractItemView or its sections would be treated as cells.
    if (const auto* l = qobject_cast<const QLabel*>(w))
        CheckLabel(out, l);
    else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        CheckButton(out, b);
    else if (const auto* g = qobject_cast<const QGroupBox*>(w))
        CheckGroupBox(out, g);
    else if (const auto* t = qobject_cast<const QTabBar*>(w))
        CheckTabs(out, t);
    else if (const auto* h = qobject_cast<const QHeaderView*>(w))
        CheckHeader(out, h);
    else if (const auto* c = qobject_cast<const QComboBox*>(w))
        CheckCombo(out, c);
    else if (const auto* v = qobject_cast<const QAbstractItemView*>(w))
        CheckCells(out, v);
    else if (const auto* e = qobject_cast<const QLineEdit*>(w))
        CheckLineEdit(out, e);
}

}  // namespace

// Measures root and then its descendants at any depth, one message for each text that does not
// fit. A null root gives an empty list.
std::vector<std::string> ClippedTexts(const QWidget* root) {
    std::vector<std::string> out;
    if (!root) return out;
    CheckOne(out, root);
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        // A child window is measured on its own, as a window of the program.
        if (w->isWindow() || !w->isVisibleTo(root)) continue;
        CheckOne(out, w);
    }
    return out;
}

// Child windows that ClippedTexts passes over are top-level widgets themselves and get their turn
// here.
std::vector<std::string> ClippedTextsOfAllWindows() {
    std::vector<std::string> out;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        // Menus and tool tips are left out. The tool tip's class is private to Qt, so it can only
        // be recognised by its name.
        if (!w->isVisible() || qobject_cast<const QMenu*>(w) || w->inherits("QTipLabel")) continue;
        for (std::string& line : ClippedTexts(w)) out.push_back(std::move(line));
    }
    return out;
}

}  // namespace brelo::testing
