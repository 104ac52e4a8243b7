// The ribbon kit: state by command id, the widgets that follow it, clicks
// as commands, keyboard tips, the quick-access reset and the backstage.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "framework/Ribbon.h"

using namespace brelo::ribbon;

namespace {

// The model most of these tests share. Command 100 sits on both tabs, so a change by id has two
// controls to reach, and the gallery's items 201 and 202 have ids apart from the gallery's own
// 102. The tips H and DA start with different letters, so "d" alone is the start of a tip but not
// a whole one. The tab ids 1 and 2 stand at indexes 0 and 1, which keeps the two kinds of number
// apart in the checks.
struct Built {
    RibbonModel model;
    Tab* home = nullptr;
    Tab* data = nullptr;
    Built() {
        home = model.AddTab(1);
        model.SetTabCaptions(home, QStringLiteral("Home"), {}, QStringLiteral("H"));
        Group* g = model.AddGroup(home, 10);
        model.AddControl(g, 100, ControlType::Button, StyleIconCaptionBelow);
        model.AddControl(g, 101, ControlType::Edit);
        Control* gallery = model.AddControl(g, 102, ControlType::Gallery);
        // The items are written straight into the control, before any test builds a bar on the
        // model, so they are there when the bar makes its widgets.
        gallery->gallery = {{201, QStringLiteral("a"), 201}, {202, QStringLiteral("b"), 202}};
        data = model.AddTab(2);
        model.SetTabCaptions(data, QStringLiteral("Data"), {}, QStringLiteral("DA"));
        Group* d = model.AddGroup(data, 20);
        model.AddControl(d, 100, ControlType::Button);  // the same command on two tabs
    }
};

}  // namespace

TEST(RibbonModel, StateIsKeptByCommandId) {
    Built b;
    EXPECT_EQ(b.model.FindControls(100).size(), 2u);
    // Id 100 exists, but only as buttons: a lookup that names a type must match both the id and
    // the type.
    EXPECT_EQ(b.model.FindControl(100, ControlType::Edit), nullptr);
    b.model.SetEnabled(100, false);
    for (const Control* c : b.model.FindControls(100)) EXPECT_FALSE(c->enabled);
    b.model.SetChecked(100, true);
    EXPECT_TRUE(b.model.IsChecked(100));
    b.model.SetText(101, QStringLiteral("75 %"));
    EXPECT_EQ(b.model.Text(101), QStringLiteral("75 %"));
    // Unknown ids answer off and empty.
    EXPECT_FALSE(b.model.IsEnabled(999));
    EXPECT_TRUE(b.model.Text(999).isEmpty());
    // The update cycle leaves manual-update controls alone.
    b.model.SetFlags(100, FlagManualUpdate);
    // The callback answers "on" for whatever id it is given, so only the flag can explain why 100
    // stays disabled.
    b.model.Update([](int, bool& on) {
        on = true;
        return true;
    });
    EXPECT_FALSE(b.model.IsEnabled(100));
    b.model.SetFlags(100, 0);
    // The same callback with the flag cleared now enables 100, which shows that the flag and
    // nothing else held it back before.
    b.model.Update([](int, bool& on) {
        on = true;
        return true;
    });
    EXPECT_TRUE(b.model.IsEnabled(100));
}

TEST(RibbonModel, QuickAccessResetRestoresTheRecordedSet) {
    RibbonModel m;
    // The caption is set before the defaults are recorded, because the reset has to bring back
    // captions as well as ids.
    m.AddQuickAccess(7)->caption = QStringLiteral("Undo");
    m.AddQuickAccess(8);
    // The recorded set is 7 and 8 in that order. Command 9 is added afterwards, so the reset must
    // drop it.
    m.RecordQuickAccessDefaults();
    m.AddQuickAccess(9);
    m.ResetQuickAccess();
    // A fatal check, since the lines below index into the list and would read past the end of a
    // shorter one.
    ASSERT_EQ(m.QuickAccess().size(), 2u);
    EXPECT_EQ(m.QuickAccess()[0]->id, 7);
    EXPECT_EQ(m.QuickAccess()[0]->caption, QStringLiteral("Undo"));
    EXPECT_EQ(m.QuickAccess()[1]->id, 8);
}

TEST(RibbonModel, ImagesAreCutFromStrips) {
    ImageManager images;
    // 48 by 16 pixels hold three images of 16 by 16. Three ids fit, while four would need a strip
    // 64 pixels wide.
    QPixmap strip(48, 16);
    strip.fill(Qt::red);
    EXPECT_TRUE(images.SetIcons(strip, {1, 2, 3}, 16));
    EXPECT_FALSE(images.SetIcons(strip, {1, 2, 3, 4}, 16));  // fewer images than ids
    EXPECT_TRUE(images.Has(3, 16));
    EXPECT_EQ(images.Image(3, 16).size(), QSize(16, 16));
    // Another size is scaled from the one there is.
    EXPECT_EQ(images.Image(3, 32).size(), QSize(32, 32));
    // Id 4 was only in the call that was refused, so a refused strip must leave no image behind.
    EXPECT_TRUE(images.Image(4, 16).isNull());
    // A strip drawn at twice the size gives the sharper form of the same
    // icons: a scaled screen draws from it, an unscaled one from the first.
    QPixmap sharp(96, 32);
    // The two strips differ in colour, so one pixel tells which of them an image was drawn from.
    sharp.fill(Qt::blue);
    // At ratio 2 the 96 by 32 device pixels count as 48 by 16, so the strip still holds three
    // icons of nominal size 16 and is registered under that size.
    sharp.setDevicePixelRatio(2);
    EXPECT_TRUE(images.SetIcons(sharp, {1, 2, 3}, 16));
    // The second strip has the same ids and nominal size, yet red is still returned: it is kept
    // beside the first and does not replace it.
    EXPECT_EQ(images.Image(2, 16).toImage().pixelColor(0, 0), QColor(Qt::red));
    const QIcon icon = images.Icon(2, 16);
    EXPECT_EQ(icon.pixmap(QSize(16, 16), 1.0).toImage().pixelColor(0, 0), QColor(Qt::red));
    // An icon of 16 by 16 at ratio 2 needs 32 by 32 device pixels. Blue shows that they come from
    // the sharp strip and are not the red one enlarged.
    const QPixmap scaled = icon.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(scaled.toImage().size(), QSize(32, 32));
    EXPECT_EQ(scaled.toImage().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_TRUE(images.Icon(4, 16).isNull());
}

TEST(RibbonBar, WidgetsFollowTheModelAndReportCommands) {
    Built b;
    // The bar is built before the captions and states are set, so the checks below see live
    // updates and not just what the bar read when it was made.
    RibbonBar bar(&b.model);
    bar.resize(800, 140);
    bar.show();
    QSignalSpy commands(&b.model, &RibbonModel::commandTriggered);
    auto* button = qobject_cast<QToolButton*>(bar.WidgetOf(b.model.FindControl(100)));
    ASSERT_NE(button, nullptr);
    b.model.SetCaptions(b.model.FindControl(100), QStringLiteral("Save Project"), QStringLiteral("Saves"), {});
    // A button with its caption under the icon breaks the caption over two lines, so the space in
    // "Save Project" becomes a newline.
    EXPECT_EQ(button->text(), QStringLiteral("Save\nProject"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Saves"));
    b.model.SetEnabled(100, false);
    EXPECT_FALSE(button->isEnabled());
    b.model.SetEnabled(100, true);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(commands.count(), 1);
    // takeFirst also removes the entry, so each later takeFirst in this test reads the command of
    // its own step.
    EXPECT_EQ(commands.takeFirst().at(0).toInt(), 100);
    // The edit box reports its new text under its id.
    auto* edit = bar.WidgetOf(b.model.FindControl(101))->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("150"));
    // setText does not emit editingFinished, which normally follows Enter or the loss of focus, so
    // the test emits it by hand. The bar must then store the text in the model and report the
    // command.
    emit edit->editingFinished();
    EXPECT_EQ(b.model.Text(101), QStringLiteral("150"));
    EXPECT_EQ(commands.takeFirst().at(0).toInt(), 101);
    // A gallery item reports the item's id and shows the checked one.
    Control* gallery = b.model.FindControl(102);
    auto* item = bar.WidgetOf(gallery)->findChild<QToolButton*>(QStringLiteral("item202"));
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(item, Qt::LeftButton);
    EXPECT_EQ(commands.takeFirst().at(0).toInt(), 202);
    // The check mark is set through the model, by gallery and item id, and the item's button has
    // to follow.
    b.model.SetGalleryChecked(gallery, 202);
    EXPECT_TRUE(item->isChecked());
}

TEST(RibbonBar, KeyTipsChooseATab) {
    Built b;
    RibbonBar bar(&b.model);
    bar.show();
    QSignalSpy tabs(&b.model, &RibbonModel::tabChanged);
    bar.ShowKeyTips(true);
    // The tips stay up until one is completed or ruled out, so this flag is checked along with
    // each result of HandleKeyTip below.
    EXPECT_TRUE(bar.KeyTipsShown());
    // A two-letter tip waits for its second letter.
    EXPECT_FALSE(bar.HandleKeyTip(QStringLiteral("d")));
    // HandleKeyTip returns false both for a tip still incomplete and for a letter that matches
    // nothing. Whether the tips are still shown tells the two apart: here they are, after "z" they
    // are not.
    EXPECT_TRUE(bar.KeyTipsShown());
    EXPECT_TRUE(bar.HandleKeyTip(QStringLiteral("a")));
    EXPECT_FALSE(bar.KeyTipsShown());
    // SelectedTab is an index, while the second argument of tabChanged is the tab's id. For the
    // Data tab these are 1 and 2.
    EXPECT_EQ(b.model.SelectedTab(), 1);
    ASSERT_EQ(tabs.count(), 1);
    EXPECT_EQ(tabs.takeFirst().at(1).toInt(), 2);
    // A letter no tip starts with closes the tips and chooses nothing.
    bar.ShowKeyTips(true);
    EXPECT_FALSE(bar.HandleKeyTip(QStringLiteral("z")));
    EXPECT_FALSE(bar.KeyTipsShown());
    EXPECT_EQ(b.model.SelectedTab(), 1);
}

// Only Alt pressed and released alone shows the tips: Alt held for a
// shortcut (Alt+Backspace is undo) leaves them hidden.
TEST(RibbonBar, OnlyALoneAltShowsTheTips) {
    Built b;
    QWidget window;
    auto* bar = new RibbonBar(&b.model, &window);
    // The keys go to a sibling of the bar, so the bar has to notice Alt while the focus is
    // elsewhere in its window.
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    window.show();
    // With a modifier, QTest sends the press of Alt before the key and its release after it. The
    // bar thus sees Alt go down and up with another key in between, and must not take that for Alt
    // alone.
    QTest::keyClick(other, Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_FALSE(bar->KeyTipsShown());
    QTest::keyClick(other, Qt::Key_Return, Qt::AltModifier);
    EXPECT_FALSE(bar->KeyTipsShown());
    // Also when a shortcut of the window takes the key.
    int undone = 0;
    auto* undo = new QAction(&window);
    undo->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Backspace));
    QObject::connect(undo, &QAction::triggered, [&undone] { ++undone; });
    window.addAction(undo);
    // A window shortcut matches only while its window is the active one. Without this call the
    // action might not fire, and the count below would stay at 0.
    QApplication::setActiveWindow(&window);
    // The shortcut takes the Backspace press, so it does not arrive as an ordinary key press. A
    // bar that watched for those alone would take this for a lone Alt.
    QTest::keyClick(other, Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(bar->KeyTipsShown());
    // Alt alone works as a toggle: the first press and release shows the tips, the second hides
    // them.
    QTest::keyClick(other, Qt::Key_Alt);
    EXPECT_TRUE(bar->KeyTipsShown());
    QTest::keyClick(other, Qt::Key_Alt);
    EXPECT_FALSE(bar->KeyTipsShown());
}

// Home and Help both start with H, so each takes a second letter and they become HO and HE. Layout
// has L to itself. A tip set by hand is kept, in upper case.
TEST(RibbonBar, TabsWithoutATipTakeTheirFirstFreeLetters) {
    RibbonModel m;
    for (const char* caption : {"Home", "Layout", "Help", "Database"}) {
        // The id is the number of tabs so far plus one, which gives ids 1 to 4 for the indexes 0
        // to 3.
        Tab* t = m.AddTab(static_cast<int>(m.Tabs().size()) + 1);
        m.SetTabCaptions(t, QString::fromLatin1(caption), {}, {});
    }
    m.SetTabCaptions(m.TabAt(3), QStringLiteral("Database"), {}, QStringLiteral("d"));
    RibbonBar bar(&m);
    EXPECT_EQ(bar.TabKeyTips(), QStringList({"HO", "L", "HE", "D"}));
    bar.ShowKeyTips(true);
    // "h" starts both HO and HE, so nothing is chosen yet. The "e" completes HE, which belongs to
    // Help at index 2.
    EXPECT_FALSE(bar.HandleKeyTip(QStringLiteral("h")));
    EXPECT_TRUE(bar.HandleKeyTip(QStringLiteral("e")));
    EXPECT_EQ(m.SelectedTab(), 2);
}

TEST(RibbonBar, GroupsThatDoNotFitScrollIntoView) {
    RibbonModel m;
    Tab* t = m.AddTab(1);
    m.SetTabCaptions(t, QStringLiteral("Home"), {}, {});
    std::vector<Control*> controls;
    for (int i = 0; i < 8; ++i) {
        // Each button gets a group of its own, because it is groups that scroll: eight of them are
        // far wider than the 300 pixels given below.
        Control* c = m.AddControl(m.AddGroup(t, 10 + i), 100 + i, ControlType::Button, StyleIconCaptionBelow);
        m.SetCaptions(c, QStringLiteral("Command %1").arg(i), {}, {});
        controls.push_back(c);
    }
    RibbonBar bar(&m);
    bar.resize(300, 140);
    bar.show();
    // Layout requests are posted events. They have to run before positions and arrows are read,
    // here and after each resize.
    QApplication::processEvents();
    // Returns the arrow of that name which is not hidden within the bar, or null. Null therefore
    // means that there is nothing more to scroll to on that side.
    auto arrow = [&](const char* name) -> QToolButton* {
        for (auto* b : bar.findChildren<QToolButton*>(QString::fromLatin1(name)))
            if (b->isVisibleTo(&bar)) return b;
        return nullptr;
    };
    // The rectangle is in the bar's own coordinates, so a left edge below 0 or a right edge beyond
    // the bar's width means out of view.
    auto rectOf = [&](const Control* c) {
        QWidget* w = bar.WidgetOf(c);
        return QRect(w->mapTo(&bar, QPoint(0, 0)), w->size());
    };
    ASSERT_NE(arrow("ribbonScrollRight"), nullptr);
    EXPECT_EQ(arrow("ribbonScrollLeft"), nullptr);
    EXPECT_GT(rectOf(controls.back()).right(), bar.width());
    // Scrolling on ends with the last group whole and clear of the arrows.
    for (int i = 0; i < 100 && arrow("ribbonScrollRight"); ++i) arrow("ribbonScrollRight")->click();
    // The loop above gives up after 100 clicks, so an arrow that never goes away fails here and
    // does not hang the run.
    EXPECT_EQ(arrow("ribbonScrollRight"), nullptr);
    ASSERT_NE(arrow("ribbonScrollLeft"), nullptr);
    EXPECT_LE(rectOf(controls.back()).right(), bar.width());
    // At the far right the first group has left the view, which proves that the content moved and
    // was not squeezed to fit.
    EXPECT_LT(rectOf(controls.front()).left(), 0);
    for (int i = 0; i < 100 && arrow("ribbonScrollLeft"); ++i) arrow("ribbonScrollLeft")->click();
    EXPECT_EQ(arrow("ribbonScrollLeft"), nullptr);
    EXPECT_GE(rectOf(controls.front()).left(), 0);
    // With room for every group there is nothing to scroll.
    bar.resize(2000, 140);
    QApplication::processEvents();
    EXPECT_EQ(arrow("ribbonScrollRight"), nullptr);
    EXPECT_EQ(arrow("ribbonScrollLeft"), nullptr);
}

// The level a control's group shows it at, read from its widget.
int LevelOf(QWidget* w) {
    // Walks up from the control's widget and takes the nearest ancestor, or the widget itself,
    // that carries the property.
    for (QWidget* p = w; p; p = p->parentWidget())
        if (p->property("ribbonLevel").isValid()) return p->property("ribbonLevel").toInt();
    // No level was found, which is also the answer for a null widget. Callers that compare levels
    // have to allow for -1.
    return -1;
}

TEST(RibbonBar, GroupsGiveWayFromTheRightWhenSpaceRunsShort) {
    RibbonModel m;
    Tab* t = m.AddTab(1);
    m.SetTabCaptions(t, QStringLiteral("Home"), {}, {});
    // Twelve images of 32 pixels side by side, one for each of the ids 100 to 111.
    QPixmap strip(32 * 12, 32);
    strip.fill(Qt::darkCyan);
    std::vector<int> ids;
    for (int i = 0; i < 12; ++i) ids.push_back(100 + i);
    m.Images().SetIcons(strip, ids, 32);
    // Four large buttons, three small captioned ones, five in a row.
    Group* big = m.AddGroup(t, 10);
    m.SetGroupCaption(big, QStringLiteral("Project"));
    Group* small = m.AddGroup(t, 11);
    m.SetGroupCaption(small, QStringLiteral("Objects"));
    Group* row = m.AddGroup(t, 12);
    m.SetGroupCaption(row, QStringLiteral("Arrange"));
    row->grouped = true;
    for (int i = 0; i < 12; ++i) {
        // Ids 100 to 103 go to the first group, 104 to 106 to the second and 107 to 111 to the
        // third. The checks below use 100, 104 and 107 as samples of the three.
        Group* g = i < 4 ? big : i < 7 ? small : row;
        Control* c = m.AddControl(g, 100 + i, ControlType::Button, i < 4 ? StyleIconCaptionBelow : StyleAutomatic);
        m.SetCaptions(c, QStringLiteral("Command number %1").arg(i), {}, {});
    }
    RibbonBar bar(&m);
    bar.resize(2000, 140);
    bar.show();
    QApplication::processEvents();
    auto look = [&](int id) { return qobject_cast<QToolButton*>(bar.WidgetOf(m.FindControl(id)))->toolButtonStyle(); };
    auto level = [&](int id) { return LevelOf(bar.WidgetOf(m.FindControl(id))); };
    auto onPage = [&](int id) {
        QWidget* w = bar.WidgetOf(m.FindControl(id));
        // On the page means not hidden within the bar and with the whole rectangle inside it: a
        // button cut off at the edge does not count.
        return w->isVisibleTo(&bar) && QRect(0, 0, bar.width(), bar.height()).contains(QRect(w->mapTo(&bar, QPoint(0, 0)), w->size()));
    };
    // Room for everything: the groups as built.
    EXPECT_EQ(look(100), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(look(104), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(look(107), Qt::ToolButtonIconOnly);
    // The slots' parent holds all the groups, and its size hint with every group at full size is
    // the width they need. The narrowing below starts from it, so it does not depend on the fonts
    // of the machine.
    const int full = bar.findChild<QWidget*>(QStringLiteral("ribbonGroupSlot"))->parentWidget()->sizeHint().width();
    // Narrower and narrower: every group stays on the page, the ones on
    // the right give way first, and no group is ever scrolled out of view.
    int lastLevels = 0;
    for (int width = full; width >= 200; width -= 20) {
        bar.resize(width, 140);
        QApplication::processEvents();
        for (int id = 100; id < 112; ++id) {
            QWidget* w = bar.WidgetOf(m.FindControl(id));
            if (!w->isVisibleTo(&bar)) continue;  // its group dropped to one button
            EXPECT_TRUE(onPage(id)) << "command " << id << " at width " << width;
        }
        for (auto* slot : bar.findChildren<QWidget*>(QStringLiteral("ribbonGroupSlot"))) {
            const QRect r(slot->mapTo(&bar, QPoint(0, 0)), slot->size());
            EXPECT_TRUE(bar.rect().contains(r)) << "group at width " << width;
        }
        // The large buttons may be at most three levels ahead of the small ones. A level of -1
        // counts as 0 here.
        EXPECT_LE(level(100), std::max(level(104), 0) + 3);
        const int levels = level(100) + level(104) + level(107);
        // The sum of the three levels may stay or rise as the bar narrows but never fall, so a
        // group may not grow back if that brings the total down.
        EXPECT_GE(levels, lastLevels) << width;
        lastLevels = levels;
    }
    // Short of room the small captions went before the large buttons did.
    bar.resize(full - 60, 140);
    QApplication::processEvents();
    EXPECT_EQ(look(100), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(look(104), Qt::ToolButtonIconOnly);
    // Very short of room a group is one button; its controls drop down
    // from it and a command chosen there closes it again.
    bar.resize(200, 140);
    QApplication::processEvents();
    // The button's object name ends in the group id, 12 for the rightmost group.
    auto* collapsed = bar.findChild<QToolButton*>(QStringLiteral("ribbonCollapsedGroup12"));
    ASSERT_NE(collapsed, nullptr);
    ASSERT_TRUE(collapsed->isVisibleTo(&bar));
    EXPECT_EQ(collapsed->accessibleName(), QStringLiteral("Arrange"));
    EXPECT_FALSE(bar.WidgetOf(m.FindControl(109))->isVisible());
    QSignalSpy commands(&m, &RibbonModel::commandTriggered);
    collapsed->click();
    QApplication::processEvents();
    // The widget is asked for again after the click, so the test does not rely on the drop-down
    // using the same button as the page.
    auto* dropped = qobject_cast<QToolButton*>(bar.WidgetOf(m.FindControl(109)));
    ASSERT_TRUE(dropped && dropped->isVisible());
    dropped->click();
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.takeFirst().at(0).toInt(), 109);
    EXPECT_FALSE(dropped->isVisible());
    // Room again: the whole groups come back.
    bar.resize(2000, 140);
    QApplication::processEvents();
    EXPECT_EQ(look(100), Qt::ToolButtonTextUnderIcon);
    EXPECT_TRUE(onPage(109));
    EXPECT_EQ(look(104), Qt::ToolButtonTextBesideIcon);
}

TEST(RibbonBar, EveryControlIsNamedByItsCaption) {
    Built b;
    b.model.SetCaptions(b.model.FindControl(100), QStringLiteral("Save Project"), QStringLiteral("Saves"), {});
    b.model.SetCaptions(b.model.FindControl(101), QStringLiteral("Zoom"), {}, {});
    b.model.AddQuickAccess(300);
    b.model.SetCaptions(b.model.QuickAccess().front().get(), QStringLiteral("Undo"), {}, {});
    RibbonBar bar(&b.model);
    bar.show();
    QApplication::processEvents();
    // Id 300 exists only in the quick access, so FindControl has to search there as well as on the
    // tabs.
    for (int id : {100, 101, 300})
        for (QWidget* w : bar.WidgetsOf(b.model.FindControl(id)))
            EXPECT_EQ(w->accessibleName(), b.model.FindControl(id)->caption) << id;
    auto* edit = bar.WidgetOf(b.model.FindControl(101))->findChild<QLineEdit*>();
    // The line edit inside the control needs the name too, since it is the part that takes the
    // text.
    EXPECT_EQ(edit->accessibleName(), QStringLiteral("Zoom"));
    auto* item = bar.WidgetOf(b.model.FindControl(102))->findChild<QToolButton*>(QStringLiteral("item201"));
    EXPECT_EQ(item->accessibleName(), QStringLiteral("a"));
}

TEST(Backstage, CommandsAndPagesOfOneBackstage) {
    RibbonModel m;
    Backstage* b = m.CreateBackstage(17);
    auto* page = new QWidget();
    // The QPointer turns null when the page is deleted, so the last check can ask about the page
    // without touching freed memory.
    QPointer<QWidget> watch = page;
    // The second field tells a page from a plain command: 5 is a command without a page, 6 a tab
    // with one.
    b->items.push_back({5, false, QStringLiteral("Open"), 0, {}});
    b->items.push_back({6, true, QStringLiteral("Print"), 0, page});
    b->default_tab = 6;
    BackstageView view(&m);
    QSignalSpy commands(&m, &RibbonModel::commandTriggered);
    m.ShowBackstage(true);
    // The view is never shown here, and it rebuilds by itself only while visible, so the test
    // calls Rebuild itself.
    view.Rebuild();
    EXPECT_EQ(view.CurrentPage(), 6);
    auto* open = view.findChild<QPushButton*>(QStringLiteral("backstage5"));
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(commands.count(), 1);
    EXPECT_FALSE(m.IsBackstageShown());
    // A new backstage replaces the old one and its pages.
    m.CreateBackstage(17);
    EXPECT_TRUE(watch.isNull());
}

namespace {
// Writes each call as the page's name with "on" or "off" into a list that the pages share, so the
// order of calls across pages can be checked.
struct CountingPage : BackstagePage {
    QStringList* log;
    QString name;
    CountingPage(QStringList* l, QString n) : log(l), name(std::move(n)) {}
    void OnSetActive() override { *log << name + QStringLiteral(" on"); }
    void OnKillActive() override { *log << name + QStringLiteral(" off"); }
};
}  // namespace

TEST(Backstage, PagesAreToldWhenShownAndLeft) {
    RibbonModel m;
    QStringList log;
    Backstage* b = m.CreateBackstage(17);
    b->items.push_back({6, true, QStringLiteral("Print"), 0, new CountingPage(&log, QStringLiteral("print"))});
    b->items.push_back({7, true, QStringLiteral("Recent"), 0, new CountingPage(&log, QStringLiteral("recent"))});
    b->default_tab = 6;
    BackstageView view(&m);
    m.ShowBackstage(true);
    // Rebuild ends by showing the default page, which is where "print on" comes from.
    view.Rebuild();
    view.ShowPage(6);  // already active: not told again
    view.ShowPage(7);
    m.ShowBackstage(false);
    EXPECT_EQ(view.ActivePage(), nullptr);
    EXPECT_EQ(log, (QStringList{"print on", "print off", "recent on", "recent off"}));
    // Pages of a closed backstage are not activated.
    view.ShowPage(6);
    // The backstage is closed, so ShowPage may still switch the page but must not call
    // OnSetActive: the log stays at four entries.
    EXPECT_EQ(log.size(), 4);
}

TEST(RibbonBar, PopupsAndCombosDropTheirPopupBars) {
    RibbonModel m;
    Group* g = m.AddGroup(m.AddTab(1), 10);
    Control* popup = m.AddControl(g, 300, ControlType::Popup, StyleIconCaptionBelow);
    Control* combo = m.AddControl(g, 301, ControlType::ComboBox);
    // Declared before the RibbonBar that opens them, so they are destroyed after it.
    PopupBar popupBar(&m), comboBar(&m);
    // A bar loaded from a menu: buttons, separators and a sub-bar.
    QMenu menu;
    menu.addAction(QStringLiteral("One"))->setData(11);
    menu.addSeparator();
    QMenu* sub = menu.addMenu(QStringLiteral("More"));
    sub->addAction(QStringLiteral("Two"))->setData(12);
    menu.menuAction()->setData(0);
    popupBar.LoadMenu(&menu);
    // The ids come from the data of the menu's actions. A separator is listed as -1, and the
    // sub-menu, whose own action has no data, as 0.
    EXPECT_EQ(popupBar.ControlIds(), (std::vector<int>{11, -1, 0}));
    ASSERT_NE(popupBar.SubBar(0), nullptr);
    EXPECT_EQ(popupBar.SubBar(0)->ControlIds(), (std::vector<int>{12}));
    m.SetDropdown(popup, &popupBar);
    m.SetDropdown(combo, &comboBar);
    RibbonBar bar(&m);
    bar.show();
    auto* button = qobject_cast<QToolButton*>(bar.WidgetOf(popup));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(popupBar.isVisible());
    // A button of the bar (and of its sub-bar) sends its command and closes.
    QSignalSpy commands(&m, &RibbonModel::commandTriggered);
    qobject_cast<QAbstractButton*>(popupBar.ControlOf(11))->click();
    EXPECT_FALSE(popupBar.isVisible());
    // The click above closed the bar, so it is opened again with its sub-bar beside it. A command
    // in the sub-bar has to close both.
    popupBar.Popup(QPoint(0, 0));
    popupBar.SubBar(0)->Popup(QPoint(50, 0));
    qobject_cast<QAbstractButton*>(popupBar.SubBar(0)->ControlOf(12))->click();
    EXPECT_FALSE(popupBar.isVisible());
    EXPECT_FALSE(popupBar.SubBar(0)->isVisible());
    // Two in all: opening a bar with Popup sends no command of its own.
    ASSERT_EQ(commands.count(), 2);
    EXPECT_EQ(commands.at(0).at(0).toInt(), 11);
    EXPECT_EQ(commands.at(1).at(0).toInt(), 12);
    // The combo opens its bar instead of its own list.
    auto* box = qobject_cast<QComboBox*>(bar.WidgetOf(combo));
    ASSERT_NE(box, nullptr);
    // showPopup is what QComboBox calls to open its list, so calling it takes the same path as a
    // click on the arrow.
    box->showPopup();
    EXPECT_TRUE(comboBar.isVisible());
    box->hidePopup();
    EXPECT_FALSE(comboBar.isVisible());
}
