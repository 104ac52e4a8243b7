/*
 * Runs ClippedTexts on small windows, each built by one entry of a table, and compares whether it
 * found anything with what the entry expects. Entries that must be reported stand beside similar
 * ones that must not, so both missed cuts and false alarms fail. The helpers size controls from
 * font metrics, size hints or the style where the limit matters, which keeps those entries
 * independent of the font in use. An entry's description also becomes the name of its test.
 */
#include "testing/TextFit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace {

using brelo::testing::ClippedTexts;

// Read by the table's functions when a test runs. Long enough to be far wider than the 20 to 60
// pixels some entries give it.
const QString kLong = QStringLiteral("The status of the laser unit could not be read");

struct Case {
    const char* what;
    // A function rather than a finished widget, because the table is filled before main runs and
    // widgets can only be made once the QApplication exists.
    std::function<void(QWidget*)> build;  // places one control in the window
    bool cut;
};

class TextFit : public ::testing::TestWithParam<Case> {};

TEST_P(TextFit, FindsTheCutTextsOnly) {
    // Owns what the entry builds: controls and models are created with this window as parent and
    // go when it goes.
    auto window = std::make_unique<QWidget>();
    window->resize(600, 400);
    GetParam().build(window.get());
    // Shown after building, so the children appear along with it. A child hidden explicitly by its
    // entry stays hidden.
    window->show();
    const auto found = ClippedTexts(window.get());
    // Only found or not found is compared, not the wording or the number of findings. On a false
    // alarm the first finding is printed.
    EXPECT_EQ(!found.empty(), GetParam().cut) << (found.empty() ? std::string("nothing found") : found.front());
}

// No layout is involved, so a control can be made smaller than its size hint, which is what the
// cut entries need.
QWidget* Place(QWidget* w, int width, int height) {
    w->setGeometry(10, 10, width, height);
    return w;
}

// The 40 pixels leave room for margins. For a text of 300 pixels this gives 340; half of that,
// 170, is clearly too narrow for one line.
int Wide(const QWidget* w, const QString& text) { return w->fontMetrics().horizontalAdvance(text) + 40; }

// A table cell "Background Colour" in a column as wide as `fits` plus
// `extra` pixels and `lines` lines high, wrapping its text.
void WrappedCell(QWidget* p, const QString& fits, int extra, int lines) {
    auto* model = new QStandardItemModel(1, 1, p);
    model->setItem(0, 0, new QStandardItem(QStringLiteral("Background Colour")));
    auto* t = new QTableView(p);
    t->setModel(model);
    t->setWordWrap(true);
    Place(t, 400, 200);
    // Lines break between words, so the widest word decides whether the column is wide enough.
    // Measured by "Background" plus 12 the word fits; measured by "Backgr" it cannot, however many
    // lines the row is high.
    t->horizontalHeader()->resizeSection(0, t->fontMetrics().horizontalAdvance(fits) + extra);
    t->verticalHeader()->resizeSection(0, lines * t->fontMetrics().height());
}

// A caption row with one property below it, shown expanded.
QTreeWidget* BorderTree(QWidget* p) {
    auto* t = new QTreeWidget(p);
    t->setColumnCount(2);
    auto* top = new QTreeWidgetItem(t, {QStringLiteral("Border"), QString()});
    new QTreeWidgetItem(top, {QStringLiteral("Border Colour"), QStringLiteral("0; 0; 0")});
    // Comes after the child is added, as it acts on the items already in the tree. Without it the
    // child row would not be shown, and its cells would not count.
    t->expandAll();
    Place(t, 400, 200);
    return t;
}

// A line edit showing "200", `width` x `height` pixels, read-only or not.
void ValueBox(QWidget* p, int width, int height, bool readOnly) {
    // Read-only decides whether a narrow box counts as cut: the user can move through the text of
    // an editable one. Too little height counts for both.
    auto* e = new QLineEdit(QStringLiteral("200"), p);
    e->setReadOnly(readOnly);
    Place(e, width, height);
}

// A combo box showing "Auto" whose edit field is `extra` pixels wider
// than the text.
void AutoCombo(QWidget* p, int extra) {
    // With a text of 28 pixels, an `extra` of 1 asks for a field of 29, which leaves 27 after a
    // pixel on each side: cut. An `extra` of 2 leaves 28, which just fits.
    auto* c = new QComboBox(p);
    c->addItem(QStringLiteral("Auto"));
    const int text = c->fontMetrics().horizontalAdvance(QStringLiteral("Auto"));
    // The frame and arrow take a width that only the style knows, so the combo grows pixel by
    // pixel until its field is wide enough. A larger step could overshoot and blur the one-pixel
    // difference between the two entries.
    for (int width = 10; width < 400; ++width) {
        Place(c, width, c->sizeHint().height());
        QStyleOptionComboBox opt;
        // Copies the combo's current rectangle, so it has to follow Place in every round.
        opt.initFrom(c);
        opt.currentText = c->currentText();
        if (c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width() >= text + extra)
            return;
    }
}

const Case kCases[] = {
    {"value box at its own size", [](QWidget* p) { ValueBox(p, 80, QLineEdit().sizeHint().height(), true); }, false},
    {"read-only value box too narrow for its value", [](QWidget* p) { ValueBox(p, 8, 30, true); }, true},
    {"edit too narrow scrolls its text", [](QWidget* p) { ValueBox(p, 8, 30, false); }, false},
    {"value box too low for its text", [](QWidget* p) { ValueBox(p, 80, 8, false); }, true},
    {"label that fits", [](QWidget* p) { auto* l = new QLabel(kLong, p); Place(l, Wide(l, kLong), 30); }, false},
    {"label too narrow", [](QWidget* p) { auto* l = new QLabel(kLong, p); Place(l, Wide(l, kLong) / 2, 30); }, true},
    {"label too low", [](QWidget* p) { auto* l = new QLabel(kLong, p); Place(l, Wide(l, kLong), 4); }, true},
    {"wrapped label with room for its lines",
     [](QWidget* p) { auto* l = new QLabel(kLong, p); l->setWordWrap(true); Place(l, Wide(l, kLong) / 2, 80); },
     false},
    {"wrapped label one line high",
     [](QWidget* p) {
         // For a text of 300 pixels the label is 113 wide, so it needs at least three lines and
         // has the height of one.
         auto* l = new QLabel(kLong, p);
         l->setWordWrap(true);
         Place(l, Wide(l, kLong) / 3, l->fontMetrics().height());
     },
     true},
    {"hidden label", [](QWidget* p) { auto* l = new QLabel(kLong, p); Place(l, 20, 30); l->hide(); }, false},
    {"label elided on purpose",
     [](QWidget* p) { auto* l = new QLabel(kLong, p); Place(l, 20, 30); l->setProperty("textMayClip", true); },
     false},
    {"mnemonic takes no room",
     [](QWidget* p) {
         // The size hint leaves no room to spare for the "&", which is not drawn; counting it as a
         // letter could report a button that is fine.
         auto* b = new QPushButton(QStringLiteral("&Print Records"), p);
         Place(b, b->sizeHint().width(), b->sizeHint().height());
     },
     false},
    {"button too narrow",
     [](QWidget* p) { auto* b = new QPushButton(QStringLiteral("Print Records"), p); Place(b, 40, 30); }, true},
    {"check box too narrow",
     [](QWidget* p) { auto* b = new QCheckBox(QStringLiteral("Encode the magnetic stripe"), p); Place(b, 60, 24); },
     true},
    {"check box that fits",
     [](QWidget* p) {
         auto* b = new QCheckBox(QStringLiteral("Encode the magnetic stripe"), p);
         Place(b, b->sizeHint().width(), b->sizeHint().height());
     },
     false},
    {"group title too wide",
     [](QWidget* p) { auto* g = new QGroupBox(QStringLiteral("Contactless encoding settings"), p); Place(g, 50, 60); },
     true},
    // The entry is drawn a pixel in from each side of its field.
    {"combo entry filling its field", [](QWidget* p) { AutoCombo(p, 1); }, true},
    {"combo entry with a pixel beside it", [](QWidget* p) { AutoCombo(p, 2); }, false},
    {"combo entry too wide",
     [](QWidget* p) {
         // The height is the combo's own, so only the width can be at fault.
         auto* c = new QComboBox(p);
         c->addItem(kLong);
         Place(c, 60, c->sizeHint().height());
     },
     true},
    {"column caption too wide",
     [](QWidget* p) {
         // The row has no items, so there is no cell text to report, and only the second caption
         // is squeezed.
         auto* model = new QStandardItemModel(1, 2, p);
         model->setHorizontalHeaderLabels({QStringLiteral("OWNER"), QStringLiteral("PRINT STATUS")});
         auto* t = new QTableView(p);
         t->setModel(model);
         Place(t, 400, 200);
         t->horizontalHeader()->resizeSection(1, 20);
     },
     true},
    {"cells that fit their columns", [](QWidget* p) { BorderTree(p)->resizeColumnToContents(0); }, false},
    {"cell of a child row too narrow",
     [](QWidget* p) {
         // A top row keeps 30 pixels for its text, but a child stands one indentation further in.
         // With an indentation of 20 the column is 50 wide and "Border Colour" gets 10.
         QTreeWidget* t = BorderTree(p);
         t->header()->resizeSection(0, t->indentation() + 30);
     },
     true},
    {"cell of a collapsed row is not shown",
     [](QWidget* p) {
         // Never expanded, so the long child text is not on show. The top caption is a single
         // letter that fits in 30 pixels, leaving nothing else to report.
         auto* t = new QTreeWidget(p);
         t->setColumnCount(2);
         auto* top = new QTreeWidgetItem(t, {QStringLiteral("B"), QString()});
         new QTreeWidgetItem(top, {kLong, QString()});
         Place(t, 400, 200);
         t->header()->resizeSection(0, t->indentation() + 30);
     },
     false},
    {"wrapped cell with room for its lines",
     [](QWidget* p) { WrappedCell(p, QStringLiteral("Background"), 12, 4); }, false},
    {"wrapped cell whose word is too wide", [](QWidget* p) { WrappedCell(p, QStringLiteral("Backgr"), 0, 6); }, true},
    {"tree scrolled sideways without a scroll bar",
     [](QWidget* p) {
         // Two columns of 150 make 300 in a tree 200 wide. Scrolled by 60, the first column starts
         // left of the view and its "X" is out of sight, with no scroll bar to bring it back.
         // Stretching is off so that the last column keeps its 150.
         auto* t = new QTreeWidget(p);
         t->setColumnCount(2);
         t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
         t->header()->setStretchLastSection(false);
         new QTreeWidgetItem(t, {QStringLiteral("X"), QStringLiteral("190 dots")});
         Place(t, 200, 100);
         t->header()->resizeSection(0, 150);
         t->header()->resizeSection(1, 150);
         // The range must be set before the value, which is held within it.
         t->horizontalScrollBar()->setRange(0, 100);
         t->horizontalScrollBar()->setValue(60);
     },
     true},
    {"table cell too narrow",
     [](QWidget* p) {
         auto* model = new QStandardItemModel(1, 1, p);
         model->setItem(0, 0, new QStandardItem(kLong));
         auto* t = new QTableView(p);
         t->setModel(model);
         // Without wrapping the whole text has to fit on one line of 60 pixels, whatever the row's
         // height.
         t->setWordWrap(false);
         Place(t, 400, 200);
         t->horizontalHeader()->resizeSection(0, 60);
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Controls, TextFit, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // rest is dropped: "label too low" becomes "labeltoolow".
                             // Descriptions must still differ after that, since gtest refuses
                             // duplicate names.
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
