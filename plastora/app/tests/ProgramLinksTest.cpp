// The running program's links between views, dialogs and frame: after the
// program's start-up steps and the real frame's creation every link a view
// or a dialog reads is set, and commands reach the real dialogs.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "ProgramFrameFixture.h"
#include "app/FrameParts.h"
#include "app/ProgramDataDialogs.h"
#include "app/ProgramLinks.h"
#include "app/RecordCaptureHooks.h"
#include "app/ShellDesignView.h"
#include "database/MsgTexts.h"
#include "dataio/AddNewFieldDlg.h"
#include "dataio/ImportText.h"
#include "dataviews/DataView.h"
#include "dataviews/PaneDlg.h"
#include "dataviews/ViewHooks.h"
#include "document/CDDoc.h"
#include "document/CDView.h"
#include "document/DocDevBlock.h"
#include "document/DocDevManager.h"
#include "document/view/DesignView.h"
#include "issuing/PrintManager.h"
#include "model/ElementLists.h"
#include "properties/MagEditDlg.h"
#include "properties/ObjPropertiesPane.h"
#include "properties/SetPwdDlg.h"
#include "shell/DataDialogs.h"
#include "shell/Neighbours.h"

namespace {

struct LinkRow {
    const char* name;
    std::function<bool()> set;
};

// What the running frame's record views and dialogs ask of the program.
DbViewHooks& FrameHooks() { return dynamic_cast<ProgramFrameParts&>(CMainFrame::Instance()->Parts()).ViewHooks(); }

#define LINK(table, field) LinkRow{#table "." #field, [] { return bool(table.field); }}

std::vector<LinkRow> ProgramLinkTable() {
    return {
        // The program's design view sits in the program's frame services.
        LinkRow{"CDesignView::Frame()",
                [] {
                    CMainFrame* frame = CMainFrame::Instance();
                    auto* view = frame && frame->DesignView()
                                     ? dynamic_cast<CDesignView*>(frame->DesignView()->Widget())
                                     : nullptr;
                    return view && &view->Frame() != &NoDesignViewFrame();
                }},
        LINK(FrameHooks(), image_editor),
        LINK(FrameHooks(), select_printer_for_print),
        LINK(FrameHooks(), run_print_cont),
        LINK(FrameHooks(), frame_command),
        LINK(FrameHooks(), context_menu),
        LINK(FrameHooks(), update_preview_page),
        LINK(FrameHooks(), seq_dialog),
        LINK(FrameHooks(), show_capture),
        LINK(FrameHooks(), capture_plugin),
        LINK(FrameHooks(), plugin_ready),
        LINK(FrameHooks(), plugin_start),
        LINK(FrameHooks(), plugin_release),
        LinkRow{"CDDoc::Frame()",
                [] {
                    const CDDoc* doc = ActiveDesignDocument();
                    return doc && doc->Frame();
                }},
        LinkRow{"CMainFrame::DataDialogs()",
                [] { return CMainFrame::Instance() && CMainFrame::Instance()->DataDialogs() != nullptr; }},
        LinkRow{"g_BreloDB.User()", [] { return dynamic_cast<ProgramDatabaseUser*>(&g_BreloDB.User()) != nullptr; }},
    };
}

#undef LINK

class ProgramLinksTest : public ProgramFrameTest {};

// The window title and the control ids of the modal dialog a command opens,
// read and closed from the event loop the dialog runs.
struct SeenDialog {
    QString title;
    std::string type;  // the dialog's C++ type
    bool hasControl(int id) const { return ids.contains(id); }
    QList<int> ids;
};

// Kept as a picture when the run asks for artifacts.
void KeepPicture(QWidget* w, const QString& name) {
    const QByteArray dir = qgetenv("BRELO_ARTIFACT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void CloseNextModal(SeenDialog& seen, const QString& pictureName = {}) {
    QTimer::singleShot(0, [&seen, pictureName] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (!pictureName.isEmpty()) KeepPicture(modal, pictureName);
        seen.title = modal->windowTitle();
        seen.type = typeid(*modal).name();
        for (QWidget* w : modal->findChildren<QWidget*>())
            if (w->property("brelo_ctl_id").isValid()) seen.ids << w->property("brelo_ctl_id").toInt();
        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
    });
}

}  // namespace

TEST_F(ProgramLinksTest, EveryLinkIsSetInTheRunningProgram) {
    ASSERT_TRUE(frame_->IsCreated());
    for (const LinkRow& row : ProgramLinkTable()) EXPECT_TRUE(row.set()) << row.name << " is not installed";
}

// Commands of the ribbon reach the real dialogs through the links: each
// row a command, whether a project is open, and how its dialog is known.
TEST_F(ProgramLinksTest, CommandsOpenTheirRealDialogs) {
    struct Case {
        const char* what;
        int command;
        int openState;  // 1 no project, 2 a project open
        std::function<bool(const SeenDialog&)> isIt;
        int laserOn = 0;
    };
    const Case cases[] = {
        {"add new field", 1146, 2, [](const SeenDialog& d) { return d.hasControl(CAddNewFieldDlg::IDC_NAME); }},
        // Without a project the field command says so and offers a new one.
        {"new project", 1146, 1, [](const SeenDialog& d) { return d.title == QLatin1String("New Project"); }},
        {"magnetic set-up", 1318, 2, [](const SeenDialog& d) { return d.type == typeid(CDlgMagEdit).name(); }},
        // Print in laser mode: Print & Continue on the laser printer.
        {"laser print", 57607, 1, [](const SeenDialog& d) { return d.hasControl(1624); }, 1},
        {"password", 1077, 2, [](const SeenDialog& d) { return d.hasControl(CSetPwdDlg::IDC_NEW_PWD); }},
    };
    for (const Case& c : cases) {
        g_BreloDB.m_open_state = c.openState;
        g_BreloDB.m_laser_on = c.laserOn;
        SeenDialog seen;
        CloseNextModal(seen, QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('_')));
        frame_->OnCommand(c.command);
        QCoreApplication::processEvents();  // no modal ran: the probe finds none
        EXPECT_TRUE(c.isIt(seen)) << c.what << ": saw \"" << seen.title.toStdString() << "\" " << seen.type;
    }
}

TEST_F(ProgramLinksTest, ToolGalleryFollowsTheViewsTool) {
    auto* view = dynamic_cast<CDesignView*>(CDView::GetActiveViewOfFrame());
    ASSERT_NE(view, nullptr);
    // The gallery's chosen drawing tool becomes the view's tool, and the
    // gallery shows it checked; choosing it again returns to selection.
    frame_->UpdateToolButtons(1, 2);
    frame_->OnCommand(ID_TOOL_GALLERY);
    EXPECT_EQ(view->CurrentToolCommand(), ID_TOOL_ELLIPSE);
    EXPECT_EQ(frame_->GetDrawToolCommand(), 1429);
    frame_->OnCommand(ID_TOOL_GALLERY);
    EXPECT_EQ(view->CurrentToolCommand(), ID_TOOL_SELECT);
    EXPECT_EQ(frame_->GetDrawToolCommand(), 1440);
}

// The ribbon's ruler switch (1461) hides and shows the frame's rulers and is
// checked while they show; the design's context menu gives its entry of the
// same command to the side panes, checked while the pane shows.
TEST_F(ProgramLinksTest, RulerSwitchAndSidePanesEntry) {
    auto* view = dynamic_cast<CDesignView*>(CDView::GetActiveViewOfFrame());
    ASSERT_NE(view, nullptr);
    frame_->show();
    const bool panes = frame_->IsPaneVisible();
    ASSERT_TRUE(frame_->AreRulersVisible());
    for (int round = 0; round < 2; ++round) {
        bool enabled = false, checked = false;
        ASSERT_TRUE(view->OnUpdateSideCommand(1461, enabled, checked));
        EXPECT_EQ(checked, round == 0) << "round " << round;
        frame_->OnCommand(ID_SIDE_PANES);
        EXPECT_EQ(frame_->AreRulersVisible(), round == 1) << "round " << round;
        EXPECT_EQ(frame_->IsPaneVisible(), panes);
    }
    for (int round = 0; round < 2; ++round) {
        QMenu* menu = view->TrimContextMenu({0, 0}, false);  // the view keeps it
        ASSERT_TRUE(menu);
        QAction* entry = nullptr;
        for (QAction* a : menu->actions())
            if (a->data().toInt() == 1461) entry = a;
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->text(), LookupResText(1462));
        EXPECT_EQ(entry->isChecked(), round == 0 ? panes : !panes);
        entry->trigger();
        EXPECT_EQ(frame_->IsPaneVisible(), round == 0 ? !panes : panes);
        EXPECT_TRUE(frame_->AreRulersVisible());
    }
}

TEST_F(ProgramLinksTest, ImportWindowsGetTheFrameServices) {
    CImportTextDlg dlg(frame_.get());
    LinkImportDialog(dlg, *frame_);
    EXPECT_TRUE(dlg.m_checkCBDInfo);
    ASSERT_TRUE(dlg.m_browseImageFolder);
    dialogs_->AnswerFileDialog({QStringLiteral("/tmp/pictures")});
    EXPECT_EQ(dlg.m_browseImageFolder(), QStringLiteral("/tmp/pictures"));
    dialogs_->CancelFileDialog();
    EXPECT_EQ(dlg.m_browseImageFolder(), QString());
    ASSERT_EQ(dialogs_->FileDialogs().size(), 2u);
    EXPECT_EQ(dialogs_->FileDialogs()[0].kind, brelo::FileDialogKind::Folder);
}

// The frame's parts made by the rooms above it: the card-data view and its
// pane, the property pane and the print manager, joined to the frame while
// it lives and gone with it.
TEST_F(ProgramLinksTest, FramePartsComeFromTheirRoomsAndGoWithTheFrame) {
    ASSERT_TRUE(frame_->IsCreated());
    frame_->SwitchView(1);
    CBreloDBView* data = FrameDataView(*frame_);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(static_cast<RecordGrid*>(data->MainView()->Grid()), g_BreloDB.m_grid);
    ASSERT_NE(FramePreviewPane(*frame_), nullptr);
    EXPECT_NE(FramePreviewPane(*frame_)->PreviewArea(), nullptr);
    ASSERT_NE(FramePropertiesPane(*frame_), nullptr);
    EXPECT_EQ(FramePropertiesPane(*frame_), CObjPropertiesPane::Instance());
    EXPECT_NE(g_pPrintManager, nullptr);
    EXPECT_TRUE(FrameHooks().frame_command);
    EXPECT_TRUE(FrameHooks().select_printer_for_print);
    // The record view's refresh reaches the data view's grid.
    const int inits = data->MainView()->InitCount();
    frame_->ResetDataGrids();
    EXPECT_EQ(data->MainView()->InitCount(), inits + 1);

    frame_->OnDestroy();
    EXPECT_EQ(g_pPrintManager, nullptr);
    EXPECT_FALSE(FrameHooks().frame_command);
    EXPECT_FALSE(FrameHooks().select_printer_for_print);
}

// Each frame is served by the adapters made for it: a second frame's design
// view, record dialogs, record-view requests and database user are its own
// and reach that frame, and the first frame's user serves the database again
// once the second has gone.
TEST_F(ProgramLinksTest, EachFrameIsServedByTheAdaptersMadeForIt) {
    IDatabaseUser* first = &g_BreloDB.User();
    ASSERT_NE(dynamic_cast<ProgramDatabaseUser*>(first), nullptr);
    auto* firstView = dynamic_cast<CDesignView*>(frame_->DesignView()->Widget());
    ASSERT_NE(firstView, nullptr);
    DbViewHooks& firstHooks = dynamic_cast<ProgramFrameParts&>(frame_->Parts()).ViewHooks();
    const int firstZoom = frame_->GetZoomValue();
    {
        std::unique_ptr<CMainFrame> second = MakeFrame();
        ASSERT_TRUE(second->IsCreated());
        EXPECT_NE(&g_BreloDB.User(), first);
        EXPECT_NE(dynamic_cast<ProgramDatabaseUser*>(&g_BreloDB.User()), nullptr);
        ASSERT_NE(second->DataDialogs(), nullptr);
        EXPECT_NE(second->DataDialogs(), frame_->DataDialogs());
        DbViewHooks& secondHooks = dynamic_cast<ProgramFrameParts&>(second->Parts()).ViewHooks();
        EXPECT_NE(&secondHooks, &firstHooks);
        EXPECT_TRUE(secondHooks.frame_command && secondHooks.seq_dialog && secondHooks.image_editor);
        auto* secondView = dynamic_cast<CDesignView*>(second->DesignView()->Widget());
        ASSERT_NE(secondView, nullptr);
        ASSERT_NE(&secondView->Frame(), &firstView->Frame());
        const int other = firstZoom == 250 ? 260 : 250;
        secondView->Frame().SetZoomText(other);
        EXPECT_EQ(second->GetZoomValue(), other);
        EXPECT_EQ(frame_->GetZoomValue(), firstZoom);
        second->OnDestroy();
    }
    EXPECT_EQ(&g_BreloDB.User(), first);
    EXPECT_TRUE(firstHooks.frame_command);
}

// The frame's end takes the design it showed with it: no element is left in
// the model's lists (a program that ends with them there loses them).
TEST_F(ProgramLinksTest, TheFramesEndFreesTheDesign) {
    const auto elements = [] {
        std::size_t n = 0;
        for (const SideElementLists& side : ElementLists.sides)
            n += side.main.size() + side.overlay.size() + side.fluorescent.size() + side.background.size();
        return n;
    };
    ASSERT_TRUE(frame_->OpenProject(CopyDemo()));
    ASSERT_GT(elements(), 0u);
    frame_->OnDestroy();
    frame_.reset();
    EXPECT_EQ(elements(), 0u);
    EXPECT_EQ(ActiveDesignDocument(), nullptr);
}

// The printer facts of the design's set-up block: the wizard's printer goes
// into the block (cut to its 32-character field with the terminating zero)
// and becomes the current device;
// a plug-in choice marks the chips of a BRELO-P design only.
TEST_F(ProgramLinksTest, DesignPrinterLinksWriteTheSetUpBlock) {
    ASSERT_NE(frame_->DesignView(), nullptr);
    IDesignDocument* doc = frame_->DesignView()->Document();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetDocDev().size(), static_cast<int>(sizeof(DocDevBlock)));
    IFrameParts& parts = frame_->Parts();
    auto block = [doc] {
        DocDevBlock b;
        std::memcpy(&b, doc->GetDocDev().constData(), sizeof b);
        return b;
    };
    const QString longName = QStringLiteral("BRELO-P Virtual USB with a name past the field");
    parts.BindDesignPrinter(*doc, longName);
    EXPECT_EQ(g_DeviceName, longName.toStdU16String());
    EXPECT_EQ(block().DeviceName(), longName.left(31).toStdU16String());

    struct Case { const char* printer; bool chips; uint32_t expected; };
    const Case cases[] = {
        {"BRELO-P Virtual USB", true, 15u}, {"BRELO-P Virtual USB", false, 0u},
        // Another printer's block keeps the word as it was.
        {"Office Laser", true, 0u},
    };
    for (const Case& c : cases) {
        parts.BindDesignPrinter(*doc, QString::fromLatin1(c.printer));
        parts.MarkChipEncoding(*doc, c.chips);
        EXPECT_EQ(block().Dword(300), c.expected) << c.printer << " chips " << c.chips;
    }
}
