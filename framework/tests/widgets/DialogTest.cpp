#include "framework/Dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTimer>
#include <cmath>
#include "platform/MulDiv.h"

using namespace brelo;

namespace {

// A dialog laid out like a small project dialog: labels, edits, buttons,
// a check box and a drop-down list.
DialogTemplate SampleTemplate() {
    DialogTemplate t;
    t.id = 2152;
    t.caption = u"New Project";
    t.cx = 328;
    t.cy = 76;
    t.controls = {
        {Ctl::Static, IDC_STATIC, u"Name : ", 10, 11, 26, 8},
        {Ctl::Edit, 1825, u"", 57, 8, 218, 14},
        {Ctl::Edit, 1824, u"", 57, 24, 218, 14, CTL_READONLY},
        {Ctl::Button, 1558, u"...", 276, 24, 45, 14, CTL_DISABLED},
        {Ctl::CheckBox, 1653, u"Import CBD File", 58, 58, 65, 10},
        {Ctl::DropDownList, 1001, u"", 130, 58, 60, 120},
        {Ctl::Radio, 1700, u"A", 200, 58, 20, 10, CTL_GROUP},
        {Ctl::Radio, 1701, u"B", 220, 58, 20, 10},
        {Ctl::Static, 1702, u"", 240, 58, 4, 8, CTL_HIDDEN},
        {Ctl::Radio, 1703, u"C", 250, 58, 20, 10},
        {Ctl::Button, IDCANCEL, u"Cancel", 276, 55, 45, 14},
        {Ctl::Button, IDOK, u"OK", 230, 55, 45, 14, CTL_DEFAULT},
    };
    return t;
}

// Expected pixels, computed here from the font's metrics: average width of
// the 52 letters, rounded; the font height; x * base / 4 and y * base / 8.
struct Expect {
    double baseX, baseY;
    int X(int dlu) const { return static_cast<int>(std::floor(dlu * baseX / 4.0 + 0.5)); }
    int Y(int dlu) const { return static_cast<int>(std::floor(dlu * baseY / 8.0 + 0.5)); }
};

Expect ExpectFor(const QFont& f) {
    QFontMetrics fm(f);
    double avg = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    return {std::floor(avg + 0.5), static_cast<double>(fm.ascent() + fm.descent())};
}

class ProjectDialog : public Dialog {
public:
    ProjectDialog() : Dialog(SampleTemplate()) {}
    std::vector<std::pair<int, int>> commands;
    bool initialised = false;
    bool endInInit = false;
    bool refuseCancel = false;

protected:
    bool OnInitDialog() override {
        initialised = true;
        SetDlgItemText(1825, QStringLiteral("<Enter_Name>"));
        if (endInInit) EndDialog(77);
        return true;
    }
    bool OnCommand(int id, int code) override {
        commands.emplace_back(id, code);
        if (id == 1653 && code == BN_CLICKED) EnableDlgItem(1558, IsDlgButtonChecked(1653) == BST_CHECKED);
        return false;
    }
    void OnCancel() override {
        if (!refuseCancel) Dialog::OnCancel();
    }
};

}  // namespace

TEST(DialogUnits, RoundingAndStandInFonts) {
    struct Case { int a, b, c, want; } cases[] = {
        {10, 6, 4, 15}, {11, 6, 4, 17}, {1, 3, 8, 0}, {3, 13, 8, 5}, {-10, 6, 4, -15}, {7, 1, 0, -1}};
    for (auto& c : cases) EXPECT_EQ(brelo::MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
    QFont f = DialogFont(u"ms shell dlg", 8);
    EXPECT_EQ(f.family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(f.pixelSize(), 11);
    EXPECT_EQ(DialogFont(u"Consolas", 9).family(), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(DialogFont(u"Consolas", 9).pixelSize(), 12);
    EXPECT_EQ(DialogFont(u"DejaVu Sans", 8).family(), QStringLiteral("DejaVu Sans"));
}

TEST(Dialog, ControlsStandAtTheirPixelPlaces) {
    ProjectDialog dlg;
    ASSERT_TRUE(dlg.Create());
    QDialog* w = dlg.widget();
    Expect e = ExpectFor(w->font());
    EXPECT_EQ(dlg.BaseUnits().x, static_cast<int>(e.baseX));
    EXPECT_EQ(dlg.BaseUnits().y, static_cast<int>(e.baseY));
    EXPECT_EQ(w->width(), e.X(328));
    EXPECT_EQ(w->height(), e.Y(76));
    EXPECT_EQ(dlg.GetWindowText(), QStringLiteral("New Project"));

    for (const auto& c : dlg.Template().controls) {
        if (c.id == IDC_STATIC) continue;
        SCOPED_TRACE(c.id);
        QWidget* item = dlg.GetDlgItem(c.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->parentWidget(), w);
        EXPECT_EQ(item->x(), e.X(c.x));
        EXPECT_EQ(item->y(), e.Y(c.y));
        EXPECT_EQ(item->width(), e.X(c.cx));
        if (c.kind == Ctl::DropDownList)
            EXPECT_LT(item->height(), e.Y(c.cy));  // the closed box, not its list
        else
            EXPECT_EQ(item->height(), e.Y(c.cy));
    }
    // The label without an id is there too, at its place.
    auto labels = w->findChildren<QLabel*>();
    auto it = std::find_if(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "Name : "; });
    ASSERT_NE(it, labels.end());
    EXPECT_EQ((*it)->geometry(), QRect(e.X(10), e.Y(11), e.X(26), e.Y(8)));
    EXPECT_EQ(dlg.GetDlgItem(IDC_STATIC), nullptr);
    EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);
}

TEST(Dialog, ItemsByIdAndTheirHelpers) {
    ProjectDialog dlg;
    ASSERT_TRUE(dlg.Create());
    EXPECT_TRUE(dlg.initialised);
    EXPECT_EQ(dlg.GetDlgItemText(1825), QStringLiteral("<Enter_Name>"));
    EXPECT_TRUE(dlg.Item<QLineEdit>(1824)->isReadOnly());
    // The read-only field has the dialog's background, the entry field the
    // entry's own.
    const QPalette readOnly = dlg.Item<QLineEdit>(1824)->palette();
    EXPECT_EQ(readOnly.color(QPalette::Base), readOnly.color(QPalette::Window));
    const QPalette entry = dlg.Item<QLineEdit>(1825)->palette();
    EXPECT_NE(entry.color(QPalette::Base), entry.color(QPalette::Window));
    EXPECT_FALSE(dlg.GetDlgItem(1558)->isEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(1702)->isHidden());
    EXPECT_TRUE(dlg.Item<QPushButton>(IDOK)->isDefault());

    EXPECT_TRUE(dlg.SetDlgItemInt(1825, -42));
    bool ok = false;
    EXPECT_EQ(dlg.GetDlgItemInt(1825, &ok), -42);
    EXPECT_TRUE(ok);
    dlg.SetDlgItemText(1825, QStringLiteral("x1"));
    EXPECT_EQ(dlg.GetDlgItemInt(1825, &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(dlg.SetDlgItemText(4242, QStringLiteral("nowhere")));
    EXPECT_FALSE(dlg.CheckDlgButton(1825, BST_CHECKED));  // not a button

    EXPECT_TRUE(dlg.CheckDlgButton(1653, BST_CHECKED));
    EXPECT_EQ(dlg.IsDlgButtonChecked(1653), BST_CHECKED);
    EXPECT_TRUE(dlg.CheckDlgButton(1653, BST_INDETERMINATE));
    EXPECT_EQ(dlg.IsDlgButtonChecked(1653), BST_INDETERMINATE);
    EXPECT_TRUE(dlg.ShowDlgItem(1702, true));
    EXPECT_FALSE(dlg.GetDlgItem(1702)->isHidden());

    // A user click arrives as WM_COMMAND at OnCommand; a grey box checks.
    dlg.Item<QCheckBox>(1653)->click();
    EXPECT_EQ(dlg.IsDlgButtonChecked(1653), BST_CHECKED);
    EXPECT_TRUE(dlg.GetDlgItem(1558)->isEnabled());
    dlg.Item<QCheckBox>(1653)->click();
    EXPECT_EQ(dlg.IsDlgButtonChecked(1653), BST_UNCHECKED);
    dlg.Item<QCheckBox>(1653)->click();
    EXPECT_EQ(dlg.IsDlgButtonChecked(1653), BST_CHECKED);
    ASSERT_FALSE(dlg.commands.empty());
    EXPECT_EQ(dlg.commands.back(), std::make_pair(1653, static_cast<int>(BN_CLICKED)));
    dlg.commands.clear();
    dlg.Item<QLineEdit>(1825)->setText(QStringLiteral("Card"));
    ASSERT_EQ(dlg.commands.size(), 1u);
    EXPECT_EQ(dlg.commands[0], std::make_pair(1825, static_cast<int>(EN_CHANGE)));

    // A custom control takes the place of its template entry.
    auto* custom = new QLabel(QStringLiteral("grid"));
    QRect place = dlg.GetDlgItem(1001)->geometry();
    EXPECT_TRUE(dlg.ReplaceControl(1001, custom));
    EXPECT_EQ(dlg.GetDlgItem(1001), custom);
    EXPECT_EQ(custom->geometry(), place);
}

TEST(Dialog, RadioGroupsAreExclusiveWithinTheirGroupOnly) {
    ProjectDialog dlg;
    ASSERT_TRUE(dlg.Create());
    auto* a = dlg.Item<QRadioButton>(1700);
    auto* b = dlg.Item<QRadioButton>(1701);
    auto* c = dlg.Item<QRadioButton>(1703);
    a->click();
    c->click();  // after a label: a group of its own
    EXPECT_TRUE(a->isChecked());
    EXPECT_TRUE(c->isChecked());
    b->click();
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(b->isChecked());
    EXPECT_TRUE(c->isChecked());
    EXPECT_EQ(dlg.GetCheckedRadioButton(1700, 1701), 1701);

    EXPECT_TRUE(dlg.CheckRadioButton(1700, 1703, 1700));
    EXPECT_TRUE(a->isChecked());
    EXPECT_FALSE(b->isChecked());
    EXPECT_FALSE(c->isChecked());  // in the range, so unchecked too
    EXPECT_EQ(dlg.GetCheckedRadioButton(1700, 1703), 1700);
    EXPECT_FALSE(dlg.CheckRadioButton(1700, 1701, 1703));  // outside the range
    dlg.CheckRadioButton(1701, 1703, 1701);
    EXPECT_EQ(dlg.GetCheckedRadioButton(1703, 1703), 0);

    EXPECT_FALSE(EnableWindow(a, false));
    EXPECT_TRUE(EnableWindow(a, true));
    EXPECT_FALSE(EnableWindow(nullptr, true));
}

TEST(Dialog, ModalRunEndsWithTheButtonsResult) {
    {
        ProjectDialog dlg;
        QTimer::singleShot(0, [&] { dlg.Item<QPushButton>(IDOK)->click(); });
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    {
        // Escape goes to OnCancel, which may refuse; the Cancel button then
        // does not end the dialog either, EndDialog does.
        ProjectDialog dlg;
        dlg.refuseCancel = true;
        QTimer::singleShot(0, [&] {
            dlg.widget()->reject();
            dlg.Item<QPushButton>(IDCANCEL)->click();
            dlg.widget()->close();
            EXPECT_TRUE(dlg.widget()->isVisible());
            dlg.EndDialog(5);
        });
        EXPECT_EQ(dlg.DoModal(), 5);
    }
    {
        ProjectDialog dlg;
        QTimer::singleShot(0, [&] { dlg.widget()->close(); });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    {
        ProjectDialog dlg;
        dlg.endInInit = true;
        EXPECT_EQ(dlg.DoModal(), 77);
        EXPECT_FALSE(dlg.widget()->isVisible());
    }
}

TEST(Dialog, ParentWidgetDeletedFirst) {
    auto* parent = new QWidget;
    Dialog dlg(SampleTemplate(), parent);
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.widget()->parentWidget(), parent);
    delete parent;  // takes the dialog's widget with it
    EXPECT_EQ(dlg.widget(), nullptr);
    EXPECT_EQ(dlg.GetDlgItem(IDOK), nullptr);
    EXPECT_FALSE(dlg.SetDlgItemText(1825, QStringLiteral("gone")));
    dlg.EndDialog(IDOK);
}

namespace {

// A window too large for the screen is given a font in which all of it
// fits; one that fits keeps its font.
TEST(DialogFit, FontShrinksUntilTheWindowFitsTheScreen) {
    const QFont own = DialogFont(u"MS Shell Dlg", 8);
    struct Case {
        int cx, cy;
        QSize screen;
        bool smaller;
    } cases[] = {
        {662, 473, {1280, 1024}, false},  // fits as it is
        {662, 473, {853, 683}, true},     // 1280 x 1024 at a scale of 1.5
        {500, 380, {853, 683}, false},
        {740, 600, {640, 480}, true},     // too small even so: the font stops at 6 pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.width());
        QFont f = own;
        FitFontToScreen(f, c.cx, c.cy, c.screen);
        EXPECT_EQ(f.pixelSize() < own.pixelSize(), c.smaller);
        const QSize client = MapDialogRect(BaseUnitsOf(f), 0, 0, c.cx, c.cy).size();
        EXPECT_GE(f.pixelSize(), 6);
        if (f.pixelSize() > 6) {
            EXPECT_LE(client.width(), c.screen.width());
            EXPECT_LE(client.height(), c.screen.height());
        }
    }
}

// A caption wider than its button or label gets a smaller font that shows
// it whole; given a shorter text again, the control has its own font back.
TEST(DialogFit, ControlTextGetsAFontItFitsIn) {
    DialogTemplate t;
    t.cx = 200;
    t.cy = 60;
    t.controls = {
        {Ctl::Button, 1001, u"Get a Card to\nEncoding Position", 4, 4, 74, 14},
        {Ctl::Static, 1002, u"Card Lower Laminating Start Pos :", 4, 24, 80, 8},
        {Ctl::Button, 1003, u"OK", 100, 4, 50, 14},
    };
    Dialog dlg(t);
    ASSERT_TRUE(dlg.Create());
    const int own = dlg.widget()->font().pixelSize();
    auto* two = dlg.Item<QPushButton>(1001);
    auto* label = dlg.Item<QLabel>(1002);
    EXPECT_LT(two->font().pixelSize(), own);
    EXPECT_LE(2 * QFontMetrics(two->font()).height(), two->height());
    const QFontMetrics lm(label->font());
    EXPECT_LE(lm.boundingRect(QRect(0, 0, label->width(), 1000), Qt::TextWordWrap, label->text()).height(),
              label->height());
    EXPECT_EQ(dlg.Item<QPushButton>(1003)->font().pixelSize(), own);
    dlg.SetDlgItemText(1002, QStringLiteral("Pos :"));
    EXPECT_EQ(label->font().pixelSize(), own);
    dlg.EndDialog(IDOK);
}

// A label one line high keeps a pixel below its line for the descenders,
// which a screen scaled by a fraction rounds away; later texts do not make
// it grow again.
TEST(DialogFit, ALabelOneLineHighHasRoomForItsDescenders) {
    DialogTemplate t;
    t.cx = 200;
    t.cy = 40;
    t.controls = {{Ctl::Static, 1002, u"Tag Reader Type :", 4, 4, 120, 8}};
    Dialog dlg(t);
    ASSERT_TRUE(dlg.Create());
    auto* label = dlg.Item<QLabel>(1002);
    const int line = QFontMetrics(label->font()).height();
    // Whole pixels round nothing away: the label keeps its place exactly.
    const qreal ratio = label->devicePixelRatioF();
    const int room = ratio != std::floor(ratio) ? 1 : 0;
    EXPECT_EQ(label->height(), line + room) << "scale " << ratio;
    dlg.SetDlgItemText(1002, QStringLiteral("Head Motor Torque :"));
    EXPECT_EQ(label->height(), line + room);
    dlg.EndDialog(IDOK);
}

}  // namespace

namespace brelo {
namespace {

// A closed combo box keeps to its row of 14 dialog units and a check box or
// radio button's box to its 10 units, whatever the dialog's font: the style's
// own least sizes do not make them taller than a small font's rows.
TEST(DialogControls, CombosAndIndicatorsKeepToTheirRowsAtAnyFont) {
    for (int px : {6, 8, 11, 16}) {
        SCOPED_TRACE(px);
        QWidget parent;
        QFont f = DialogFont(u"MS Shell Dlg", 8);
        f.setPixelSize(px);
        parent.setFont(f);
        const DialogBaseUnits u = BaseUnitsOf(f);
        const int line = QFontMetrics(f).height();
        QWidget* combo = CreateControl({Ctl::DropDownList, 1001, u"", 10, 10, 78, 60}, &parent, u);
        EXPECT_LE(combo->height(), MapDialogRect(u, 0, 0, 0, 14).height());
        EXPECT_GE(combo->height(), line + 4);  // a line of text in the frame
        for (Ctl kind : {Ctl::CheckBox, Ctl::Radio}) {
            auto* b = static_cast<QAbstractButton*>(CreateControl({kind, 1002, u"Retry", 10, 30, 60, 10}, &parent, u));
            QStyleOptionButton opt;
            opt.initFrom(b);
            const QStyle::SubElement e = kind == Ctl::CheckBox ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator;
            const QRect box = b->style()->subElementRect(e, &opt, b);
            EXPECT_LE(box.height(), std::max(6, line));
            EXPECT_TRUE(b->rect().contains(box)) << box.y() << " " << box.height() << " in " << b->height();
        }
    }
}

}  // namespace
}  // namespace brelo
