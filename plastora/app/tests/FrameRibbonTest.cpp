// The running program's frame as a user meets it: its ribbon at the usual
// 1280 pixels (every group on the page, every text inside its control,
// every control named by its caption), the side masks of an opened
// project and the Add Card command, all through the real frame, ribbon
// and dialogs.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <string>

#include "ProgramFrameFixture.h"
#include "app/FrameParts.h"
#include "dataviews/DataView.h"
#include "database/SQLiteWrapper.h"
#include "document/view/DesignView.h"
#include "framework/Messages.h"
#include "framework/Ribbon.h"
#include "shell/Neighbours.h"
#include "shell/SpreadList.h"

using namespace brelo::ribbon;

namespace {

// The demo project open in a frame of the usual 1280 x 1024.
class FrameRibbonTest : public ProgramFrameTest {
protected:
    void SetUp() override {
        ProgramFrameTest::SetUp();
        ASSERT_TRUE(frame_->OpenProject(CopyDemo()));
        frame_->resize(1280, 1024);
        frame_->show();
        Pump();
    }
    static void Pump() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
};

QRect RectIn(const QWidget* w, const QWidget* in) { return QRect(w->mapTo(in, QPoint(0, 0)), w->size()); }

// What a text needs beside its widget's frame, by the widget's own font:
// empty when it fits, else what is cut.
std::string TextOverflow(const QWidget* w) {
    const QFontMetrics fm(w->font());
    auto wide = [&](const QString& text) {
        int widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line));
        return widest;
    };
    auto report = [&](const QString& text, int need, int room) -> std::string {
        if (need <= room) return {};
        return "\"" + text.toStdString() + "\" needs " + std::to_string(need) + " px, has " + std::to_string(room);
    };
    if (auto* b = qobject_cast<const QToolButton*>(w)) {
        if (b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly) return {};
        const int frame = 4;  // border and padding of the ribbon's buttons
        int need = wide(b->text()) + frame;
        if (b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !b->icon().isNull())
            need += b->iconSize().width() + 2;
        return report(b->text(), need, b->width());
    }
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().isEmpty() || l->wordWrap()) return {};
        return report(l->text(), wide(l->text()), l->contentsRect().width());
    }
    if (auto* c = qobject_cast<const QCheckBox*>(w)) return report(c->text(), c->sizeHint().width(), c->width());
    if (auto* t = qobject_cast<const QTabBar*>(w)) {
        for (int i = 0; i < t->count(); ++i)
            if (t->isTabVisible(i))
                if (std::string cut = report(t->tabText(i), wide(t->tabText(i)), t->tabRect(i).width()); !cut.empty())
                    return cut;
    }
    return {};
}

}  // namespace

// Every group of every tab stands whole inside the ribbon's page at 1280
// pixels (groups give way to smaller forms, none is scrolled away), and
// every text shown on the ribbon fits the control that shows it.
TEST_F(FrameRibbonTest, EveryGroupAndTextFitsTheRibbonAt1280) {
    RibbonBar* bar = frame_->RibbonWidget();
    RibbonModel* m = frame_->Ribbon();
    ASSERT_EQ(bar->width(), 1280);
    auto* pages = bar->findChild<QStackedWidget*>(QStringLiteral("ribbonPages"));
    ASSERT_NE(pages, nullptr);
    const QRect visible = RectIn(pages, bar);
    for (int tab = 0; tab < m->TabCount(); ++tab) {
        frame_->SelectRibbonTab(tab);
        Pump();
        const Tab* t = m->TabAt(tab);
        QWidget* page = pages->currentWidget();
        for (const Group* g : t->groups) {
            QWidget* slot = nullptr;
            for (QWidget* w : page->findChildren<QWidget*>(QStringLiteral("ribbonGroupSlot")))
                if (w->property("ribbonGroupId").toInt() == g->id) slot = w;
            ASSERT_NE(slot, nullptr) << "group " << g->id << " of tab " << t->id;
            EXPECT_TRUE(slot->isVisibleTo(bar)) << "group " << g->id;
            EXPECT_TRUE(visible.contains(RectIn(slot, bar)))
                << "group " << g->id << " (" << g->caption.toStdString() << ") of tab " << t->id << " at x "
                << RectIn(slot, bar).x() << ".." << RectIn(slot, bar).right() << " outside the page";
        }
        for (QToolButton* arrow : page->findChildren<QToolButton*>())
            if (arrow->objectName().startsWith(QLatin1String("ribbonScroll"))) {
                EXPECT_FALSE(arrow->isVisibleTo(bar)) << "tab " << t->id << " scrolls";
            }
        for (QWidget* w : bar->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(bar) || w->window() != bar->window()) continue;
            const std::string cut = TextOverflow(w);
            EXPECT_TRUE(cut.empty()) << "tab " << t->id << ": " << w->objectName().toStdString() << " " << cut;
        }
    }
}

// Screen readers name every ribbon control by its caption, on every tab
// and in every form its group takes; the quick-access bar, the tab row and
// the tool gallery's items too.
TEST_F(FrameRibbonTest, EveryRibbonControlIsNamedByItsCaption) {
    RibbonBar* bar = frame_->RibbonWidget();
    RibbonModel* m = frame_->Ribbon();
    auto expectNamed = [&](const Control* c) {
        const QString name = c->caption.isEmpty() ? c->tooltip : c->caption;
        EXPECT_FALSE(name.isEmpty()) << "control " << c->id << " has no caption";
        const auto widgets = bar->WidgetsOf(c);
        EXPECT_FALSE(widgets.empty()) << "control " << c->id;
        for (QWidget* w : widgets) EXPECT_EQ(w->accessibleName(), name) << "control " << c->id;
        if (c->type == ControlType::Gallery)
            for (QWidget* w : widgets)
                for (const GalleryItem& item : c->gallery)
                    if (auto* b = w->findChild<QToolButton*>(QStringLiteral("item%1").arg(item.id))) {
                        EXPECT_EQ(b->accessibleName(), item.caption) << "gallery item " << item.id;
                    }
    };
    int controls = 0;
    for (const auto& t : m->Tabs())
        for (const Group* g : t->groups)
            for (const Control* c : g->controls) {
                expectNamed(c);
                ++controls;
            }
    for (const auto& c : m->QuickAccess()) expectNamed(c.get());
    for (const auto& c : m->TabRow()) expectNamed(c.get());
    EXPECT_GT(controls, 150);
    // A group shown as one button is named by the group's caption.
    for (QToolButton* b : bar->findChildren<QToolButton*>())
        if (b->objectName().startsWith(QLatin1String("ribbonCollapsedGroup"))) {
            EXPECT_FALSE(b->accessibleName().isEmpty()) << b->objectName().toStdString();
        }
}

// Opening a project reloads the design view's printer side masks, and Add
// Card leaves the grid on the last record the dialog wrote and the card
// database closed, however the dialog was left.
TEST_F(FrameRibbonTest, OpenedProjectReloadsMasksAndAddCardShowsTheLastRecord) {
    auto* view = dynamic_cast<CDesignView*>(CDView::GetActiveViewOfFrame());
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->SideMask(0, 0).isNull()) << "the demo design prints page 1 front";
    view->DeleteSideMasks();
    frame_->OnProjectOpened();
    EXPECT_FALSE(view->SideMask(0, 0).isNull());

    frame_->SetWorkspace(false);
    ASSERT_TRUE(brelo::PumpMessagesUntil([] { return g_BreloDB.m_recordset_loaded == 1; }, 5000));
    SpreadList* grid = FrameDataView(*frame_)->MainView()->Grid();
    const int before = grid->GetMaxRows();
    ASSERT_GE(before, 1);
    // In the dialog: Add & Continue once, then Close.
    bool ran = false;
    QTimer::singleShot(0, [&ran] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        ran = true;
        auto click = [&](int id) {
            for (QPushButton* b : modal->findChildren<QPushButton*>())
                if (b->property("brelo_ctl_id").toInt() == id) return b->click(), true;
            return false;
        };
        // A name for the new record, in the value column of the first row.
        SpreadList* values = modal->findChild<SpreadList*>();
        EXPECT_NE(values, nullptr);
        if (values) values->brelo::TSpread::SetText(3, 1, QStringLiteral("Ines Varga"));
        EXPECT_TRUE(click(1516));
        EXPECT_TRUE(click(1508));
    });
    frame_->OnCommand(1166);
    ASSERT_TRUE(ran);
    EXPECT_EQ(grid->GetMaxRows(), before + 1);
    // The new record is the one selected and shown.
    EXPECT_EQ(grid->GetNextSelRow(0), before + 1);
    EXPECT_EQ(grid->GetNextSelRow(before + 1), -1);
    EXPECT_EQ(g_BreloDB.m_requested_row, before + 1);
    EXPECT_FALSE(g_BreloDB.m_card_db && g_BreloDB.m_card_db->IsOpen());
}

// Edit Card without a selection edits the record the record view shows;
// with two selected rows it refuses (M0047).
TEST_F(FrameRibbonTest, EditCardEditsTheRecordShown) {
    frame_->SetWorkspace(false);
    ASSERT_TRUE(brelo::PumpMessagesUntil([] { return g_BreloDB.m_recordset_loaded == 1; }, 5000));
    SpreadList* grid = FrameDataView(*frame_)->MainView()->Grid();
    int edited = -1, runs = 0;
    stubs_.editRecord = [&] {
        ++runs;
        edited = g_BreloDB.m_cur_row;
        return brelo::IDCANCEL;
    };
    for (const int shown : {1, 3}) {
        g_BreloDB.LoadRecordPage(shown);
        grid->SelModeSendMessage(1, 0, 0, 0);  // no selection
        ASSERT_EQ(g_BreloDB.m_cur_row, shown);
        frame_->OnCommand(1168);
        EXPECT_EQ(edited, shown);
    }
    grid->SelModeSendMessage(6, 1, 2, 3);
    frame_->OnCommand(1168);
    EXPECT_EQ(runs, 2);
}

// Right to left (Arabic) the frame mirrors: the vertical ruler stands on
// the card's right, the status bar's panes run from the right, the panes
// dock on the left, and the card itself is drawn as it prints. Back in
// English all returns.
TEST_F(FrameRibbonTest, ArabicMirrorsRulersStatusBarAndPanes) {
    QWidget* view = dynamic_cast<CDesignView*>(CDView::GetActiveViewOfFrame());
    ASSERT_NE(view, nullptr);
    for (const int language : {ID_LANGUAGE_ARABIC, ID_LANGUAGE_ENGLISH}) {
        const bool rtl = language == 1222;
        ASSERT_TRUE(frame_->SetLanguage(language));
        Pump();
        const QRect ruler = RectIn(&frame_->LeftRuler(), frame_.get());
        const QRect card = RectIn(view, frame_.get());
        EXPECT_EQ(rtl, ruler.left() >= card.right()) << language;
        EXPECT_EQ(frame_->StatusBar()->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(frame_->dockWidgetArea(frame_->PropertiesPane()), rtl ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea);
        EXPECT_EQ(frame_->dockWidgetArea(frame_->PreviewFieldsPane()), rtl ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea);
        const QRect pane = RectIn(frame_->PropertiesPane(), frame_.get());
        EXPECT_EQ(rtl, pane.right() < card.left()) << language;
        EXPECT_EQ(view->layoutDirection(), Qt::LeftToRight);
        EXPECT_EQ(frame_->RibbonWidget()->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
    }
}
