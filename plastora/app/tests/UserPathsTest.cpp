// What a user does first, through the real objects of the running program:
// the frame with the program's links, its design view, ribbon and property
// pane. Keys and mouse clicks go into the shown window, commands through
// the frame's command routing; the results are read from the design's
// element records, the ribbon model and the pane.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "ForwardingViewFrame.h"
#include "ProgramFrameFixture.h"
#include "app/FrameParts.h"
#include "database/CBreloDB.h"
#include "dataio/fields/FieldDlg.h"
#include "document/DocDevBlock.h"
#include "model/CGFld.h"
#include "dataviews/DataView.h"
#include "framework/Messages.h"
#include "document/CDDoc.h"
#include "document/DesignFile.h"
#include "document/view/DesignView.h"
#include "document/view/Undo.h"
#include "framework/Ribbon.h"
#include "model/CGBar.h"
#include "model/CGBase.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "properties/ObjPropertiesPane.h"
#include "shell/BackstagePages.h"
#include "core/Globals.h"
#include "shell/Neighbours.h"
#include "shell/RecentFiles.h"
#include "issuing/SelPrinterDlg.h"
#include "shell/SpreadList.h"

namespace {

// The demo design's elements on the front: band, picture, title, name,
// department, barcode (tests/data/SixElements.cbd, the first demo design).
constexpr int kDemoElements = 6;
// Ids of the property pane's X position item and of Fill Colour and Line.
constexpr int kPaneX = 1367;
constexpr int kFillColour = 1254;
constexpr int kLine = 1260;

struct Place {
    int type, x, y;
    bool operator==(const Place&) const = default;
};

class UserPathsTest : public ShownProgramFrameTest {
protected:
    CDesignView* View() const { return dynamic_cast<CDesignView*>(CDView::GetActiveViewOfFrame()); }
    CObjPropertiesPane* Pane() const { return FramePropertiesPane(*frame_); }
    brelo::ribbon::RibbonModel* Ribbon() const { return frame_->Ribbon(); }

    // A copy of the demo design alone in a folder (no project beside it),
    // opened as a user opens it; the design view shows it.
    QString OpenDemoDesign() {
        const QString dir = QString::fromStdString(root_.path()) + QStringLiteral("/Alone");
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/Card.cbd");
        QFile::remove(path);
        QFile::copy(QString::fromStdString(brelo::testing::SourceDir()) + QStringLiteral("/plastora/app/tests/data/SixElements.cbd"),
                    path);
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        dialogs_->AnswerMessageBox(brelo::IDOK);  // the design is opened alone
        EXPECT_TRUE(frame_->OpenProject(path));
        frame_->SetWorkspace(true);
        Idle();
        EXPECT_EQ(Live().size(), size_t(kDemoElements));
        View()->setFocus();
        Idle();
        return path;
    }

    // The front's elements that are not deleted, in list order.
    static std::vector<CWObj*> Live() {
        std::vector<CWObj*> out;
        for (CWObj* e : ElementLists.sides[0].main)
            if (!e->IsDeleted()) out.push_back(e);
        return out;
    }
    static std::vector<Place> Places(const std::vector<CWObj*>& list) {
        std::vector<Place> out;
        for (CWObj* e : list) out.push_back({e->GetType(), e->GetGraphic()->m_x, e->GetGraphic()->m_y});
        return out;
    }
    // Moved by d in x and y, in the same order: a paste adds the copies in
    // the order the originals are drawn, whatever order they were selected in.
    static std::vector<Place> Moved(std::vector<Place> p, int d) {
        for (Place& q : p) q.x += d, q.y += d;
        return p;
    }

    QPoint Win(int x, int y) const {
        View()->grab();  // paints once, so the card origin is current
        return View()->DesignToWindow({x, y});
    }
    void Click(int x, int y, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, mods, Win(x, y));
        Idle();
    }
    void Drag(QPoint from, QPoint to) {
        QWidget* vp = View()->viewport();
        const QPoint a = Win(from.x(), from.y()), b = Win(to.x(), to.y());
        QTest::mousePress(vp, Qt::LeftButton, {}, a);
        QTest::mouseMove(vp, a + (b - a) / 2);
        QTest::mouseMove(vp, b);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, b);
        Idle();
    }
    static void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(target, key, mods);
        Idle();
    }
    // The button that shows a ribbon control: a control of a tab (its tab
    // chosen first) or of the quick-access bar.
    QToolButton* Button(int id, bool quickAccess) {
        brelo::ribbon::Control* control = nullptr;
        for (const auto& c : Ribbon()->QuickAccess())
            if (quickAccess && c->id == id) control = c.get();
        if (!quickAccess) {
            for (int t = 0; t < Ribbon()->TabCount() && !control; ++t)
                for (brelo::ribbon::Group* g : Ribbon()->TabAt(t)->groups)
                    for (brelo::ribbon::Control* c : g->controls)
                        if (c->id == id && !control) {
                            control = c;
                            Ribbon()->SelectTab(t);
                        }
        }
        if (!control) return nullptr;
        frame_->RibbonWidget()->EnsureBuilt();
        return qobject_cast<QToolButton*>(frame_->RibbonWidget()->WidgetOf(control));
    }
    void Press(int id, bool quickAccess) {
        QToolButton* b = Button(id, quickAccess);
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->isEnabled()) << id << " is greyed";
        QTest::mouseClick(b, Qt::LeftButton);
        Idle();
    }
    // Every control of a command shows the same state, the quick-access
    // bar's too.
    bool Enabled(int id) const {
        const auto all = Ribbon()->FindControls(id);
        const bool first = !all.empty() && all.front()->enabled;
        for (const auto* c : all) EXPECT_EQ(c->enabled, first) << "controls of " << id << " disagree";
        return first;
    }

    // Reads a saved design file with the design-file reader into the
    // model's content (the view's history and selection are dropped first).
    static std::vector<Place> ReadBack(const QString& path) {
        ClearContentForReading();
        std::string bytes;
        EXPECT_TRUE(brelo::ReadFile(path.toStdString(), bytes));
        brelo::Archive ar(bytes.data(), bytes.size());
        DesignFileHeader header;
        EXPECT_EQ(ReadSignatureFrame(ar), HeaderResult::Ok);
        EXPECT_EQ(ReadVersionAndPrinterFrames(ar, header), HeaderResult::Ok);
        DesignFileExtras extras;
        EXPECT_TRUE(ReadDesignBody(ar, extras));
        return Places(ElementLists.sides[0].main);
    }

    void RunEditKeys(QWidget* target);
};

// Every editing key reaches the design view, from the view itself and from
// elsewhere in the window (the frame's shortcuts): the element records show
// each step.
void UserPathsTest::RunEditKeys(QWidget* target) {
    struct Step {
        const char* keys;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int live;     // elements on the card afterwards
        int pasted;   // offset of the elements after the first six, or -1
    };
    const Step steps[] = {
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, 6, -1},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, 6, -1},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, 12, 8},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, 6, -1},
        {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier, 12, 8},
        {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, 6, -1},
        {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, 12, 16},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, 6, -1},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, 6, -1},
        {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier, 6, -1},
        {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, 0, -1},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, 6, -1},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, 12, 8},
    };
    const std::vector<Place> demo = Places(Live());
    for (const Step& s : steps) {
        Key(target, s.key, s.mods);
        const std::vector<CWObj*> live = Live();
        ASSERT_EQ(int(live.size()), s.live) << s.keys;
        if (s.pasted >= 0) {
            EXPECT_EQ(Places({live.begin() + kDemoElements, live.end()}), Moved(demo, s.pasted)) << s.keys;
        }
    }
    EXPECT_FALSE(frame_->RibbonWidget()->KeyTipsShown()) << "Alt+Backspace showed the key tips";
}

TEST_F(UserPathsTest, EditKeysInTheDesignView) {
    OpenDemoDesign();
    RunEditKeys(View());
}

TEST_F(UserPathsTest, EditKeysElsewhereInTheWindow) {
    OpenDemoDesign();
    RunEditKeys(frame_->RibbonWidget());
}

// Ctrl+B, I and U in the view switch the selected text's styles (the
// view's own accelerators come before the frame's shortcuts).
TEST_F(UserPathsTest, TextStyleKeysInTheView) {
    OpenDemoDesign();
    auto* title = dynamic_cast<CGTxt*>(Live()[2]->GetGraphic());
    ASSERT_NE(title, nullptr);
    const uint32_t style = title->m_style;
    Click(585, 75);
    Key(View(), Qt::Key_B, Qt::ControlModifier);
    Key(View(), Qt::Key_I, Qt::ControlModifier);
    Key(View(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(title->m_style & 7u, (style ^ 7u) & 7u);
    Key(View(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(title->m_style & 7u, (style ^ 3u) & 7u);
}

// The Edit tab and the quick-access bar: select all, copy, paste, undo,
// redo and cut through their buttons; Redo lights up after an undo.
TEST_F(UserPathsTest, EditTabAndQuickAccessReachTheDesignView) {
    OpenDemoDesign();
    const std::vector<Place> demo = Places(Live());
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    Press(ID_EDIT_SELECT_ALL, false);
    EXPECT_EQ(ActiveSelection().List().size(), size_t(kDemoElements));
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    Press(ID_EDIT_COPY, false);
    Press(ID_EDIT_PASTE, false);
    ASSERT_EQ(Live().size(), 12u);
    Press(ID_EDIT_UNDO, true);
    EXPECT_EQ(Live().size(), 6u);
    EXPECT_TRUE(Enabled(ID_EDIT_REDO)) << "Redo stays greyed after an undo";
    Press(ID_EDIT_REDO, true);
    EXPECT_EQ(Live().size(), 12u);
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    Press(ID_EDIT_UNDO, false);
    EXPECT_EQ(Live().size(), 6u);
    Press(ID_EDIT_REDO, false);
    const std::vector<CWObj*> live = Live();
    ASSERT_EQ(live.size(), 12u);
    EXPECT_EQ(Places({live.begin() + kDemoElements, live.end()}), Moved(demo, 8));
    // The pasted group is selected: Cut takes it away again.
    Press(ID_EDIT_CUT, false);
    EXPECT_EQ(Places(Live()), demo);
}

// The road: a drag and Ctrl+Z puts the text back; Redo is offered
// and moves it again.
TEST_F(UserPathsTest, DragThenUndoAndRedo) {
    OpenDemoDesign();
    View()->SetSnap(false);
    CWObj* name = Live()[3];
    const Place before = Places({name})[0];
    Drag({520, 250}, {680, 310});
    const Place moved = Places({name})[0];
    ASSERT_NE(moved, before);
    for (int i = 0; i < 5; ++i) Key(View(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Places({name})[0], before);
    EXPECT_TRUE(Enabled(ID_EDIT_REDO));
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    Press(ID_EDIT_REDO, true);
    EXPECT_EQ(Places({name})[0], moved);
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
}

// The ribbon's states and the property pane follow the selection and the
// selected elements whatever changed them: a click, a key, a drag, a tool,
// an undo.
TEST_F(UserPathsTest, RibbonAndPaneFollowTheSelection) {
    OpenDemoDesign();
    View()->SetSnap(false);
    const std::vector<CWObj*> demo = Live();
    // A click on the barcode.
    Click(300, 520);
    ASSERT_EQ(ActiveSelection().First(), demo[5]);
    EXPECT_TRUE(Enabled(kFillColour));
    EXPECT_TRUE(Enabled(kLine));
    const QString barcodeX = Pane()->GetItemValue(kPaneX);
    EXPECT_FALSE(barcodeX.isEmpty());
    // A click on empty card: nothing selected, nothing to fill.
    Click(900, 520);
    EXPECT_TRUE(ActiveSelection().List().empty());
    EXPECT_FALSE(Enabled(kFillColour));
    EXPECT_FALSE(Enabled(kLine));
    // The title shows its own position.
    Click(585, 75);
    ASSERT_EQ(ActiveSelection().First(), demo[2]);
    const QString titleX = Pane()->GetItemValue(kPaneX);
    EXPECT_NE(titleX, barcodeX);
    EXPECT_TRUE(Enabled(kFillColour));
    // An arrow key moves it; the pane follows, and back with the undo.
    Key(View(), Qt::Key_Right);
    ASSERT_NE(Places({demo[2]})[0].x, 190);
    const QString nudgedX = Pane()->GetItemValue(kPaneX);
    EXPECT_NE(nudgedX, titleX);
    frame_->OnCommand(ID_EDIT_UNDO);
    Idle();
    EXPECT_EQ(Pane()->GetItemValue(kPaneX), titleX);
    // A drag: the pane shows where the text went.
    Drag({585, 75}, {700, 75});
    EXPECT_NE(Pane()->GetItemValue(kPaneX), titleX);
    const QString draggedX = Pane()->GetItemValue(kPaneX);
    Key(View(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Pane()->GetItemValue(kPaneX), titleX);
    Key(View(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Pane()->GetItemValue(kPaneX), draggedX);
    // The rectangle tool: the new element is selected and shown.
    Click(900, 520);
    EXPECT_FALSE(Enabled(kFillColour));
    frame_->OnCommand(ID_TOOL_RECTANGLE);
    Drag({780, 430}, {960, 560});
    ASSERT_EQ(Live().size(), size_t(kDemoElements + 1));
    EXPECT_EQ(ActiveSelection().First(), Live().back());
    EXPECT_TRUE(Enabled(kFillColour));
    EXPECT_NE(Pane()->GetItemValue(kPaneX), draggedX);
    // Undoing the new element leaves nothing selected.
    Key(View(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(ActiveSelection().List().empty());
    EXPECT_FALSE(Enabled(kFillColour));
}

// A new element drawn with each tool: once the mouse is let go, the pane
// shows the element's own size, and for a text or barcode its content,
// without another click.
TEST_F(UserPathsTest, ThePaneShowsANewElementOnceItIsDrawn) {
    OpenDemoDesign();
    View()->SetSnap(false);
    struct Case {
        const char* what;
        int tool;
        int contentItem;  // 0: none to check
    };
    const Case cases[] = {{"rectangle", 1438, 0}, {"ellipse", 1429, 0}, {"text", 1441, 1404}, {"barcode", 1425, 0}};
    // The text and data dialog the text and barcode tools open: typed into
    // and OK.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        QWidget* edit = nullptr;
        QPushButton* ok = nullptr;
        for (QWidget* w : modal->findChildren<QWidget*>()) {
            const int id = w->property("brelo_ctl_id").toInt();
            if (id == 1783) edit = w;
            if (id == 1606) ok = qobject_cast<QPushButton*>(w);
        }
        if (auto* line = qobject_cast<QLineEdit*>(edit)) line->setText(QStringLiteral("12345"));
        else if (edit) edit->setProperty("plainText", QStringLiteral("12345"));
        if (ok) ok->click();
        else if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
    });
    answer.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click(900, 520);
        frame_->OnCommand(c.tool);
        // Each mouse event comes on its own, with the event loop running in
        // between, as they come from the window system.
        QWidget* vp = View()->viewport();
        const QPoint a = Win(780, 430), b = Win(960, 560);
        QTest::mousePress(vp, Qt::LeftButton, {}, a);
        Idle();
        QTest::mouseMove(vp, a + (b - a) / 2);
        Idle();
        QTest::mouseMove(vp, b);
        Idle();
        QTest::mouseRelease(vp, Qt::LeftButton, {}, b);
        Idle();
        CWObj* drawn = ActiveSelection().First();
        ASSERT_NE(drawn, nullptr);
        ASSERT_EQ(drawn, Live().back());
        const CGBase* g = drawn->GetGraphic();
        EXPECT_GT(g->m_width, 1);
        EXPECT_EQ(Pane()->GetItemValue(1372), QString::number(g->m_width));
        EXPECT_EQ(Pane()->GetItemValue(1362), QString::number(g->m_height));
        EXPECT_EQ(Pane()->GetItemValue(kPaneX), QString::number(g->m_x));
        if (c.contentItem) {
            const auto* t = dynamic_cast<const CGTxt*>(g);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->GetText(), QStringLiteral("12345"));
            EXPECT_EQ(Pane()->GetItemValue(c.contentItem), t->GetText());
        }
    }
}

// The property dialog opened by a double click: a new position typed in
// and OK; the pane shows it.
TEST_F(UserPathsTest, PaneFollowsThePropertyDialog) {
    OpenDemoDesign();
    Click(585, 75);
    CWObj* title = ActiveSelection().First();
    ASSERT_NE(title, nullptr);
    const QString before = Pane()->GetItemValue(kPaneX);
    bool typed = false;
    QTimer::singleShot(0, [&typed] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        for (QLineEdit* e : modal->findChildren<QLineEdit*>())
            if (e->property("brelo_ctl_id").toInt() == 1819) {
                // Its page first, as a click on the page's tab shows it.
                for (QTabWidget* tabs : modal->findChildren<QTabWidget*>())
                    for (int i = 0; i < tabs->count(); ++i)
                        if (tabs->widget(i)->isAncestorOf(e)) tabs->setCurrentIndex(i);
                QCoreApplication::processEvents();
                e->setFocus();
                e->selectAll();
                QTest::keyClicks(e, QStringLiteral("30"));
                typed = true;
            }
        for (QPushButton* b : modal->findChildren<QPushButton*>())
            if (b->property("brelo_ctl_id").toInt() == brelo::IDOK) QTest::mouseClick(b, Qt::LeftButton);
        if (QApplication::activeModalWidget() == modal)
            if (auto* d = qobject_cast<QDialog*>(modal)) d->accept();
    });
    // A double click on the title opens the dialog (not through the frame).
    QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, Win(585, 75));
    Idle();
    ASSERT_TRUE(typed) << "no property dialog with a position";
    ASSERT_NE(title->GetGraphic()->m_x, 190) << "the dialog changed nothing";
    EXPECT_NE(Pane()->GetItemValue(kPaneX), before);
    EXPECT_EQ(ActiveSelection().First(), title);
}

// The font-face and font-size boxes show what is selected: a text's face
// and size, a barcode's symbology, the defaults when nothing is selected.
TEST_F(UserPathsTest, FontBoxesFollowTheSelection) {
    OpenDemoDesign();
    Click(500, 345);  // the department text, size 14
    ASSERT_EQ(ActiveSelection().First(), Live()[4]);
    EXPECT_TRUE(Ribbon()->IsEnabled(ID_FONT_FACE));
    EXPECT_EQ(Ribbon()->Text(1274), QStringLiteral("14"));
    // A face chosen in the box goes to the text and stays shown.
    Ribbon()->SetText(1271, QStringLiteral("DejaVu Serif"));
    frame_->OnCommand(ID_FONT_FACE);
    Idle();
    EXPECT_EQ(dynamic_cast<CGTxt*>(Live()[4]->GetGraphic())->GetFace(), QStringLiteral("DejaVu Serif"));
    Click(585, 75);  // the title, size 22
    EXPECT_EQ(Ribbon()->Text(1274), QStringLiteral("22"));
    EXPECT_NE(Ribbon()->Text(1271), QStringLiteral("DejaVu Serif"));
    Click(500, 345);
    EXPECT_EQ(Ribbon()->Text(1271), QStringLiteral("DejaVu Serif"));
    // The barcode: its symbology.
    Click(300, 520);
    const auto* bar = dynamic_cast<CGBar*>(Live()[5]->GetGraphic());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Ribbon()->Text(1271), QString::fromUtf16(bar->GetSymbologyName()));
    // Nothing selected: the boxes are greyed and show the defaults.
    Click(900, 520);
    EXPECT_FALSE(Ribbon()->IsEnabled(ID_FONT_FACE));
    EXPECT_FALSE(Ribbon()->IsEnabled(ID_FONT_SIZE));
    EXPECT_EQ(Ribbon()->Text(1274), QStringLiteral("12"));
    // The text tool: the boxes open for the next text.
    frame_->OnCommand(ID_TOOL_TEXT);
    Idle();
    EXPECT_TRUE(Ribbon()->IsEnabled(ID_FONT_FACE));
    EXPECT_TRUE(Ribbon()->IsEnabled(ID_FONT_SIZE));
}

// "Paste Here" pastes at the right-click point; Ctrl+V later pastes where
// the copy's cascade goes, not at the click.
TEST_F(UserPathsTest, PasteHereAtTheClickPoint) {
    OpenDemoDesign();
    CWObj* dept = Live()[4];
    const Place source = Places({dept})[0];
    Click(500, 345);
    Key(View(), Qt::Key_C, Qt::ControlModifier);
    QTest::mouseClick(View()->viewport(), Qt::RightButton, {}, Win(820, 470));
    Idle();
    QMenu* menu = View()->LastContextMenu();
    ASSERT_NE(menu, nullptr);
    QAction* here = nullptr;
    for (QAction* a : menu->actions())
        if (a->data().toInt() == 1099) here = a;
    ASSERT_NE(here, nullptr);
    ASSERT_TRUE(here->isEnabled());
    here->trigger();
    menu->close();
    Idle();
    ASSERT_EQ(Live().size(), size_t(kDemoElements + 1));
    EXPECT_EQ(Places({Live().back()})[0], (Place{source.type, 820, 470}));
    Key(View(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Places({Live().back()})[0], (Place{source.type, source.x + 8, source.y + 8}));
    Key(View(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Places({Live().back()})[0], (Place{source.type, source.x + 16, source.y + 16}));
}

// Delete five elements, save with Ctrl+S, undo: they come back drawn, and
// the next save writes them where they stood.
TEST_F(UserPathsTest, UndoOfADeleteAfterASaveBringsTheElementsBackWhole) {
    const QString path = OpenDemoDesign();
    const std::vector<Place> demo = Places(Live());
    View()->RenderSideImage(0);  // the first drawing warms the text caches
    const QImage drawn = View()->RenderSideImage(0);
    Key(View(), Qt::Key_A, Qt::ControlModifier);
    Click(300, 520, Qt::ControlModifier);  // the barcode stays
    ASSERT_EQ(ActiveSelection().List().size(), 5u);
    Key(View(), Qt::Key_Delete);
    ASSERT_EQ(Live().size(), 1u);
    dialogs_->AnswerMessageBox(brelo::IDYES);  // save the design
    Key(View(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs_->PendingAnswers(), 0) << "Ctrl+S did not save";
    EXPECT_EQ(ElementLists.sides[0].main.size(), 1u);  // the save purged the deleted ones
    Key(View(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Places(Live()), demo);
    EXPECT_EQ(ActiveSelection().List().size(), 5u);
    EXPECT_EQ(View()->RenderSideImage(0), drawn) << "the elements came back undrawn";
    dialogs_->AnswerMessageBox(brelo::IDYES);  // save again
    Key(View(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs_->PendingAnswers(), 0);
    EXPECT_EQ(ReadBack(path), demo);
}

// Ctrl+S saves the design, Ctrl+O asks for a project to open and Ctrl+N
// offers a new one; the recent-file commands still open their entries.
TEST_F(UserPathsTest, SaveOpenAndRecentFileCommands) {
    const QString path = OpenDemoDesign();
    Click(500, 345);
    Key(View(), Qt::Key_Right);
    const std::vector<Place> nudged = Places(Live());
    dialogs_->AnswerMessageBox(brelo::IDYES);  // save the design
    Key(frame_->RibbonWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs_->PendingAnswers(), 0) << "Ctrl+S asked nothing";
    const size_t filesBefore = dialogs_->FileDialogs().size();
    dialogs_->CancelFileDialog();
    Key(View(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(dialogs_->FileDialogs().size(), filesBefore + 1) << "Ctrl+O showed no open dialog";
    EXPECT_EQ(dialogs_->FileDialogs().back().defaultExt, QStringLiteral("cbp"));
    int newProjects = 0;
    stubs_.newProject = [&newProjects] {
        ++newProjects;
        return brelo::IDCANCEL;
    };
    Key(View(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(newProjects, 1) << "Ctrl+N did not offer a new project";
    EXPECT_EQ(ReadBack(path), nudged);
    // The first recent-file command opens the list's first entry.
    const QString project = CopyDemo();
    RecentFiles().Add(project);
    frame_->OnCommand(kFirstRecentFileCommand);
    EXPECT_EQ(g_BreloDB.m_cbp_path.str(), project);
    EXPECT_EQ(g_BreloDB.m_open_type, 2);
}

// The design view's commands belong to the design workspace: in the data
// workspace Undo is greyed and Ctrl+Z leaves the unseen design alone.
TEST_F(UserPathsTest, EditCommandsBelongToTheDesignWorkspace) {
    ASSERT_TRUE(frame_->OpenProject(CopyDemo()));
    frame_->SetWorkspace(true);
    Idle();
    const size_t elements = Live().size();
    ASSERT_GT(elements, 0u);
    View()->setFocus();
    Key(View(), Qt::Key_A, Qt::ControlModifier);
    Key(View(), Qt::Key_Delete);
    ASSERT_TRUE(Live().empty());
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
    frame_->SetWorkspace(false);
    Idle();
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    SpreadList* grid = FrameDataView(*frame_)->MainView()->Grid();
    grid->setFocus();
    Key(grid, Qt::Key_Z, Qt::ControlModifier);
    frame_->OnCommand(ID_EDIT_UNDO);
    Idle();
    EXPECT_TRUE(Live().empty()) << "an undo in the data workspace changed the design";
    frame_->SetWorkspace(true);
    Idle();
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
    View()->setFocus();
    Key(View(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Live().size(), elements);
}

// Print Records right after a project opens prints the record the record
// view shows; a click on another row prints that one.
TEST_F(UserPathsTest, PrintRecordsRightAfterAProjectOpens) {
    ASSERT_TRUE(frame_->OpenProject(CopyDemo()));
    frame_->SetWorkspace(false);
    ASSERT_TRUE(brelo::PumpMessagesUntil([] { return g_BreloDB.m_recordset_loaded == 1; }, 5000));
    Idle();
    EXPECT_EQ(g_BreloDB.m_cur_row, 1);
    // The print command gets as far as the printer choice, which is
    // cancelled.
    QString chooser;
    QTimer::singleShot(0, [&chooser] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            chooser = QString::fromLatin1(d->metaObject()->className());
            d->reject();
        }
    });
    const size_t boxes = dialogs_->MessageBoxes().size();
    frame_->OnCommand(2379);
    EXPECT_EQ(dialogs_->MessageBoxes().size(), boxes) << "the print command refused with a message";
    EXPECT_FALSE(chooser.isEmpty()) << "no printer choice";
    SpreadList* grid = FrameDataView(*frame_)->MainView()->Grid();
    auto rows = [grid] {
        issuing::CSelPrinterDlg dlg;
        EXPECT_EQ(dlg.InitCheck(grid), 0);
        return std::vector<int>(dlg.m_pRows.begin(), dlg.m_pRows.begin() + dlg.m_nRowCnt);
    };
    EXPECT_EQ(rows(), std::vector<int>{1});
    // A click on the third record: the record view and the print agree.
    const QModelIndex third = grid->model()->index(2, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(third).center());
    Idle();
    grid->clearSelection();  // the current record without a selection
    EXPECT_EQ(g_BreloDB.m_cur_row, 3);
    EXPECT_EQ(rows(), std::vector<int>{3});
}

}  // namespace

// The panel captions follow the page shown and the design opened: a side
// switch and every first update of the view set them; the first update runs
// once per opened design and leaves the frame with its card-data view.
TEST_F(UserPathsTest, PanelCaptionsFollowThePageAndTheOpenedDesign) {
    g_BreloDB.m_res_maps[0][2317] = QStringLiteral("Black");
    g_BreloDB.m_res_maps[0][2320] = QStringLiteral("UV");
    g_BreloDB.m_res_maps[0][1458] = QStringLiteral("Invert black panel,Invert Black,B");
    frame_->RefreshRibbonCaptions();
    const QString path = OpenDemoDesign();
    EXPECT_TRUE(frame_->DataView());
    auto caption = [&] { return Ribbon()->FindControl(ID_INVERT_BLACK)->caption; };
    EXPECT_EQ(caption(), "Invert Black");
    // Page 1 set to print on a UV panel: the next side switch shows it, and
    // the switch after the setting went back shows that too.
    QByteArray block = frame_->DesignView()->Document()->GetDocDev();
    ASSERT_GE(block.size(), 4524);
    block[368] = 9;
    frame_->DesignView()->Document()->SetDocDev(block);
    EXPECT_EQ(caption(), "Invert Black");
    View()->Doc().SetPrintedSides(1, 1, 0, 0);  // the card has a back
    frame_->DesignView()->OnCommand(ID_SHOW_SIDE_1);
    EXPECT_EQ(View()->m_currentSide, 1);
    EXPECT_EQ(caption(), "Invert UV");
    block[368] = 0;
    frame_->DesignView()->Document()->SetDocDev(block);
    frame_->DesignView()->OnCommand(ID_SHOW_SIDE_0);
    EXPECT_EQ(View()->m_currentSide, 0);
    EXPECT_EQ(caption(), "Invert Black");
    // A design saved with a UV page 1 reads so as soon as it is open, after one first update.
    block[368] = 9;
    frame_->DesignView()->Document()->SetDocDev(block);
    ASSERT_TRUE(frame_->DesignView()->Document()->OnSaveDocument(path));
    block[368] = 0;
    frame_->DesignView()->Document()->SetDocDev(block);
    frame_->UpdatePrinterCaptions();
    ASSERT_EQ(caption(), "Invert Black");
    // The program's frame of the view, counting the caption updates.
    struct CountingFrame : ForwardingViewFrame {
        using ForwardingViewFrame::ForwardingViewFrame;
        int updates = 0;
        void UpdatePrinterCaptions() override {
            ++updates;
            ForwardingViewFrame::UpdatePrinterCaptions();
        }
    } counting(View()->Frame());
    View()->SetFrame(&counting);
    ASSERT_TRUE(frame_->DesignView()->Document()->OnOpenDocument(path));
    View()->SetFrame(&counting.inner);
    EXPECT_EQ(counting.updates, 1);
    EXPECT_EQ(caption(), "Invert UV");
}

// An open Field Manager follows what changes the design's use of its fields:
// undo and redo of a delete, a move to another panel, and another design.
TEST_F(UserPathsTest, FieldManagerFollowsUndoRedoAndAnotherDesign) {
    ASSERT_TRUE(frame_->OpenProject(CopyDemo()));
    frame_->SetWorkspace(true);
    Idle();
    frame_->OnCommand(ID_FIELD_MANAGER);
    Idle();
    QList<CFieldDlg*> dialogs;
    for (CFieldDlg* d : frame_->findChildren<CFieldDlg*>())
        if (d->isVisible()) dialogs << d;
    ASSERT_EQ(dialogs.size(), 1);
    QPointer<CFieldDlg> dlg = dialogs.front();
    auto usages = [&] {
        std::vector<int> out;
        for (int i = 0; i < dlg->List()->topLevelItemCount(); ++i) out.push_back(CFieldTree::Usage(dlg->List()->topLevelItem(i)));
        return out;
    };
    auto names = [&] {
        QStringList out;
        for (int i = 0; i < dlg->List()->topLevelItemCount(); ++i) out << dlg->List()->topLevelItem(i)->text(0);
        return out;
    };
    const std::vector<int> used = usages();
    ASSERT_NE(std::count(used.begin(), used.end(), 0), long(used.size()));
    auto fresh = [&] {
        std::vector<int> out;
        for (const CGFld* f : GetFieldList()) out.push_back(CFieldDlg::GetFieldUsage(f));
        out.push_back(0);  // the blank row for a new field
        return out;
    };
    // Every element of the front deleted, undone, redone.
    ActiveSelection().Clear();
    for (CWObj* e : ElementLists.sides[0].main) ActiveSelection().Select(e, 0);
    ActiveSelection().Refresh();
    frame_->OnCommand(ID_EDIT_DELETE);
    const std::vector<int> deleted = usages();
    ASSERT_NE(deleted, used);
    EXPECT_EQ(deleted, fresh());
    frame_->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(usages(), used);
    EXPECT_EQ(usages(), fresh());
    frame_->OnCommand(ID_EDIT_REDO);
    EXPECT_EQ(usages(), deleted);
    frame_->OnCommand(ID_EDIT_UNDO);
    // The bound elements of the front moved to the black panel.
    ActiveSelection().Clear();
    for (CWObj* e : ElementLists.sides[0].main) ActiveSelection().Select(e, 0);
    ActiveSelection().Refresh();
    frame_->OnCommand(ID_MOVE_TO_COLOR);
    EXPECT_EQ(usages(), fresh());
    // Another design: the manager lists its fields.
    dialogs_->AnswerMessageBox(brelo::IDNO);  // the changed demo design is not saved
    OpenDemoDesign();
    ASSERT_TRUE(dlg);
    QStringList expected;
    for (const CGFld* f : GetFieldList())
        expected << (f->GetName().startsWith(u'~') ? f->GetName() : QStringLiteral("~") + f->GetName());
    EXPECT_EQ(names().mid(0, expected.size()), expected);
    EXPECT_EQ(names().size(), expected.size() + 1);
    EXPECT_EQ(usages(), fresh());
}
