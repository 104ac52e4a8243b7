// The backstage pages: the database page's modes and the paths of its
// buttons (messages, file dialogs, the import and export dialogs), the print
// page's layout and painting, the recent page's list, and the workspace
// hand-over when a page is shown and left.
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPainter>
#include <QTest>

#include "FrameFixture.h"
#include "platform/Profile.h"
#include "shell/BackstagePages.h"
#include "shell/DataDialogs.h"
#include "shell/RecentFiles.h"

using namespace backstage_ids;

namespace {

// Records what the page asks of the import and export dialogs.
struct FakeDataDialogs : IDataDialogs {
    // Holds one entry per recorded call, in order and with its argument. The tests compare the
    // whole list, so they clear it between steps.
    QStringList calls;
    // Set to 0 to play a source that cannot be used; the page must then stop before RunImportDB.
    int source_result = 1;
    int excel_result = 1;
    // Stays -1 until RunImportExcel runs, which tells "not run" from a depth of 0.
    int wait_depth_at_run = -1;
    int RunExportRecords(int target) override {
        calls << QStringLiteral("export %1").arg(target);
        return 1;
    }
    int ImportDBSetSourcePath(const QString& path) override {
        calls << QStringLiteral("db source ") + path;
        return source_result;
    }
    int RunImportDB() override {
        calls << QStringLiteral("db run");
        return 1;
    }
    int ImportExcelSetInfo(const QString& path) override {
        calls << QStringLiteral("excel info ") + path;
        return excel_result;
    }
    int RunImportExcel() override {
        // Read before the cursor is ended below, so it holds the depth the page had raised for the
        // dialog.
        wait_depth_at_run = FrameWaitCursorDepth();
        calls << QStringLiteral("excel run");
        EndFrameWaitCursor();  // the dialog ends it on import or cancel
        return 1;
    }
    void ImportTextSetFilePath(const QString& path) override { calls << QStringLiteral("text path ") + path; }
    int RunImportText() override {
        calls << QStringLiteral("text run");
        return 1;
    }
};

// The record dialogs the page's frame was made with.
struct InstalledDialogs {
    // Just a reference for the test body. The fake is installed by the fixture's SetUp, so making
    // this struct changes nothing.
    FakeDataDialogs& fake;
};

// isVisibleTo asks whether the item would show if the page did, so it works on a page that is
// itself hidden. An id without an item counts as not shown.
bool Shown(CBackStagePage* page, int id) { return page->Item(id) && page->Item(id)->isVisibleTo(page); }

}  // namespace

class BackstageTest : public FrameTest {
protected:
    std::unique_ptr<CMainFrame> frame_;
    FakeDataDialogs fake_;
    void SetUp() override {
        FrameTest::SetUp();
        // Set before MakeFrame, so the frame is built with the fake dialogs in place.
        stubs_.dataDialogs = &fake_;
        // Traced, so a test can see which commands reached no view.
        brelo::WritePrivateProfileString(u"LOG", u"SETLOG", u"YES", (Prog() + "BRELO_Plastora.ini").toStdString());
        frame_ = MakeFrame();
    }
    void TearDown() override {
        // The frame goes first, while fake_ and the base fixture that it was built on still exist.
        frame_.reset();
        FrameTest::TearDown();
    }
    CBackStageDatabase* Db() {
        CBackStageDatabase* p = frame_->DatabasePage();
        // Initialised by hand, so a test can use the buttons without showing the page in the
        // backstage first.
        p->OnInitDialog();
        return p;
    }
    // The demo project opened, with its card table.
    QString OpenDemo() {
        const QString cbp = CopyDemo();
        EXPECT_TRUE(frame_->OpenProject(cbp));
        // Stands for a project with a card table. Tests that want the M0059 refusal put this count
        // down to 2.
        g_BreloDB.m_dao_fieldcnt = 5;
        return cbp;
    }
};

TEST_F(BackstageTest, DatabaseModesSwitchTextsAndTheTextButton) {
    CBackStageDatabase* p = Db();
    auto* import = p->ItemAs<QPushButton>(kImportFrom);
    auto* exportTo = p->ItemAs<QPushButton>(kExportTo);
    struct Expect {
        int mode;
        bool importChecked;
        int dbText, excelText;
        bool textShown;
        const char* modeName;
    };
    auto check = [&](const Expect& e) {
        EXPECT_EQ(p->Mode(), e.mode);
        EXPECT_EQ(import->isChecked(), e.importChecked);
        // The two buttons must differ, which rules out both checked and both unchecked.
        EXPECT_NE(import->isChecked(), exportTo->isChecked()) << "exactly one mode is checked";
        EXPECT_EQ(p->ItemAs<QPushButton>(kDbButton)->text(), QStringLiteral("DB"));
        EXPECT_EQ(p->ItemAs<QPushButton>(kExcelButton)->text(), QStringLiteral("EXCEL"));
        EXPECT_EQ(p->ItemAs<QLabel>(kDbText)->text(), LookupResText(e.dbText));
        EXPECT_EQ(p->ItemAs<QLabel>(kExcelText)->text(), LookupResText(e.excelText));
        EXPECT_EQ(Shown(p, kTextButton), e.textShown);
        EXPECT_EQ(Shown(p, kTextText), e.textShown);
        EXPECT_EQ(p->ItemAs<QLabel>(kModeName)->text(), QString::fromLatin1(e.modeName));
    };
    // Import is the mode the page starts in, so this is checked before any click. It is also the
    // mode that offers the text button.
    const Expect importMode{0, true, 2284, 2283, true, "Import From"};
    const Expect exportMode{1, false, 2274, 2273, false, "Export To"};
    check(importMode);
    QTest::mouseClick(exportTo, Qt::LeftButton);
    check(exportMode);
    // A click on the checked mode keeps it checked.
    QTest::mouseClick(exportTo, Qt::LeftButton);
    check(exportMode);
    QTest::mouseClick(import, Qt::LeftButton);
    check(importMode);
    QTest::mouseClick(import, Qt::LeftButton);
    check(importMode);
}

TEST_F(BackstageTest, WithoutProjectOrCardTableEveryActionSaysM0059) {
    InstalledDialogs d{fake_};
    CBackStageDatabase* p = Db();
    const QString m0059 = LookupMsgText("M0059");
    ASSERT_FALSE(m0059.isEmpty());
    for (int mode : {0, 1})
        for (int button : {kDbButton, kExcelButton, kTextButton}) {
            // Export mode has no text button to click, so five pairs are tried: three for import
            // and two for export.
            if (mode == 1 && button == kTextButton) continue;
            mode == 0 ? p->OnImportFrom() : p->OnExportTo();
            // The answer is queued before the click because the box is shown and answered within
            // it. No pending answers afterwards proves that the box with this text did appear.
            dialogs_->AnswerMessageBox(brelo::IDOK, m0059.toStdU16String());
            p->ItemAs<QPushButton>(button)->click();
            EXPECT_EQ(dialogs_->PendingAnswers(), 0) << mode << " " << button;
        }
    // A project name alone is not enough for an import.
    g_BreloDB.m_project_name = QStringLiteral("Demo");
    // Now a project name is set but the field count is still too low, so the same message must
    // come, before a file dialog opens or an import call is made.
    g_BreloDB.m_dao_fieldcnt = 2;
    p->OnImportFrom();
    dialogs_->AnswerMessageBox(brelo::IDOK, m0059.toStdU16String());
    p->OnDatabaseButton();
    EXPECT_TRUE(dialogs_->FileDialogs().empty());
    EXPECT_TRUE(d.fake.calls.isEmpty());
}

TEST_F(BackstageTest, ImportFromADatabaseFile) {
    InstalledDialogs d{fake_};
    OpenDemo();
    CBackStageDatabase* p = Db();
    // The tests below compare paths with this one, so it has to be a real file on disk.
    const QString own = g_BreloDB.m_db_path.str();
    ASSERT_TRUE(QFileInfo(own).isFile());
    // The project's own file, also spelled another way: refused.
    const QString m0060 = LookupMsgText("M0060");
    // The second spelling goes up a folder and back: /a/demo/Demo.db becomes
    // /a/demo/../demo/Demo.db. Comparing the plain strings would miss that both name one file.
    for (const QString& path : {own, QFileInfo(own).absolutePath() + QStringLiteral("/../") +
                                         QFileInfo(own).dir().dirName() + QStringLiteral("/") + QFileInfo(own).fileName()}) {
        dialogs_->AnswerFileDialog({path});
        dialogs_->AnswerMessageBox(brelo::IDOK, m0060.toStdU16String());
        p->OnDatabaseButton();
        EXPECT_EQ(dialogs_->PendingAnswers(), 0) << path.toStdString();
    }
    // Both refusals came before the import dialog was given a path.
    EXPECT_TRUE(d.fake.calls.isEmpty());
    const brelo::FileDialogRequest req = dialogs_->FileDialogs().back();
    EXPECT_EQ(req.defaultExt, QStringLiteral("db"));
    // The dialog starts in the project's folder, whatever folder the
    // program runs in.
    EXPECT_EQ(req.initialPath, QFileInfo(own).absolutePath() + QStringLiteral("/*.db"));
    EXPECT_EQ(req.filter, QStringLiteral("Microsoft Access(*.db)|*.db|"));
    EXPECT_TRUE(req.flags & brelo::OFN_FILEMUSTEXIST);
    EXPECT_TRUE(req.flags & brelo::OFN_HIDEREADONLY);
    // Another file (here the same name in another letter case) goes to the
    // import dialog; a source it cannot use stops before the dialog runs.
    const QString other = QFileInfo(own).absolutePath() + QStringLiteral("/") + QFileInfo(own).fileName().toUpper();
    // QFile::copy does not overwrite, so this step needs a file system that tells Demo.db from
    // DEMO.DB; on another one the test stops here.
    ASSERT_TRUE(QFile::copy(own, other));
    dialogs_->AnswerFileDialog({other});
    p->OnDatabaseButton();
    // The source path is handed over first, then the dialog runs; the order in the list matters.
    EXPECT_EQ(d.fake.calls, (QStringList{QStringLiteral("db source ") + other, QStringLiteral("db run")}));
    d.fake.calls.clear();
    // With 0 returned for the source, the list below has the path call but no "db run".
    d.fake.source_result = 0;
    dialogs_->AnswerFileDialog({other});
    p->OnDatabaseButton();
    EXPECT_EQ(d.fake.calls, (QStringList{QStringLiteral("db source ") + other}));
    // A cancelled file dialog ends the click quietly.
    d.fake.calls.clear();
    dialogs_->CancelFileDialog();
    p->OnDatabaseButton();
    EXPECT_TRUE(d.fake.calls.isEmpty());
    // The two boxes are the M0060 refusals from the loop. The good import, the unusable source and
    // the cancel added none from the page.
    EXPECT_TRUE(dialogs_->MessageBoxes().size() == 2u);
}

TEST_F(BackstageTest, ImportFromWorkbookAndTextFile) {
    InstalledDialogs d{fake_};
    OpenDemo();
    CBackStageDatabase* p = Db();
    // Later checks are relative to this depth, so they hold whatever it was at the start.
    const int depth = FrameWaitCursorDepth();
    // A workbook the dialog cannot open: the wait cursor ends, no dialog.
    d.fake.excel_result = 0;
    dialogs_->AnswerFileDialog({QStringLiteral("/tmp/book.xlsx")});
    p->OnExcelButton();
    EXPECT_EQ(d.fake.calls, (QStringList{QStringLiteral("excel info /tmp/book.xlsx")}));
    // The dialog did not run here, so the page itself has to end the cursor it began.
    EXPECT_EQ(FrameWaitCursorDepth(), depth);
    EXPECT_EQ(dialogs_->FileDialogs().back().filter,
              QStringLiteral("Microsoft Excel Files (*.xlsx;*.xls)|*.xlsx;*.xls||"));
    EXPECT_EQ(dialogs_->FileDialogs().back().defaultExt, QStringLiteral("xlsx;xls"));
    // One it can: the dialog runs under the wait cursor and ends it.
    d.fake.calls.clear();
    d.fake.excel_result = 1;
    dialogs_->AnswerFileDialog({QStringLiteral("/tmp/book.xls")});
    p->OnExcelButton();
    EXPECT_EQ(d.fake.calls, (QStringList{QStringLiteral("excel info /tmp/book.xls"), QStringLiteral("excel run")}));
    // One above the start: the page begins the cursor once and leaves it on when the dialog runs.
    // A page that also ended it afterwards would end it twice.
    EXPECT_EQ(d.fake.wait_depth_at_run, depth + 1);
    EXPECT_EQ(FrameWaitCursorDepth(), depth);
    // Text files.
    d.fake.calls.clear();
    dialogs_->AnswerFileDialog({QStringLiteral("/tmp/list.csv")});
    p->OnTextButton();
    EXPECT_EQ(d.fake.calls, (QStringList{QStringLiteral("text path /tmp/list.csv"), QStringLiteral("text run")}));
    EXPECT_EQ(dialogs_->FileDialogs().back().filter, QStringLiteral("CSV, sTXT Files (*.csv;*.txt)|*.csv;*.txt|"));
    EXPECT_EQ(dialogs_->FileDialogs().back().initialPath,
              g_BreloDB.m_project_dir.str() + QStringLiteral("*.csv;*.txt"));
}

TEST_F(BackstageTest, ExportNeedsRecords) {
    InstalledDialogs d{fake_};
    OpenDemo();
    CBackStageDatabase* p = Db();
    p->OnExportTo();
    ASSERT_TRUE(g_BreloDB.OpenDB());
    // The export steps below are meant for a table that holds records, so an empty demo stops the
    // test here.
    ASSERT_GT(g_BreloDB.m_card_db->GetRecordCount(g_BreloDB.m_tbl_name), 0);
    p->OnDatabaseButton();
    p->OnExcelButton();
    // The target number tells the two buttons apart: 0 from the database button, 1 from the Excel
    // button.
    EXPECT_EQ(d.fake.calls, (QStringList{QStringLiteral("export 0"), QStringLiteral("export 1")}));
    // Exporting goes straight to the export dialog, without the page asking for a file.
    EXPECT_TRUE(dialogs_->FileDialogs().empty());
    // No card table: M0059 before the database is touched.
    d.fake.calls.clear();
    g_BreloDB.m_dao_fieldcnt = 2;
    dialogs_->AnswerMessageBox(brelo::IDOK, LookupMsgText("M0059").toStdU16String());
    p->OnExcelButton();
    EXPECT_TRUE(d.fake.calls.isEmpty());
}

TEST_F(BackstageTest, PrintPageLayoutMath) {
    CBackStagePrint* p = frame_->PrintPage();
    p->OnInitDialog();
    // The sizes include an odd width, where the whole-number divisions below drop a remainder. The
    // layout has to round in the same way.
    for (const QSize size : {QSize(1000, 700), QSize(1281, 900), QSize(700, 500)}) {
        p->resize(size);
        p->LayoutPreviews();
        QWidget* cap0 = p->Item(kCaptions[0]);
        const int x = cap0->x();
        // Two columns share the room to the right of x, less 10 each. With x at 20 and a width of
        // 1000, w is 980 / 2 - 10 = 480 and h is 480 * 636 / 1012 = 301, rounded down.
        const int w = (size.width() - x) / 2 - 10;
        const int h = w * 636 / 1012;
        const QRect line0 = p->Item(kCaptionLines[0])->geometry();
        // QRect::bottom() is the last row inside the rectangle, so the first row below it is
        // bottom() + 1. The same + 1 appears in the checks that follow, and for right() too.
        EXPECT_EQ(line0.topLeft(), QPoint(x, cap0->geometry().bottom() + 1));
        EXPECT_EQ(line0.width(), w);
        const QRect b0 = p->PreviewRect(0), b1 = p->PreviewRect(1), b2 = p->PreviewRect(2), b3 = p->PreviewRect(3);
        // A preview starts 5 pixels below its caption line, and the next caption 10 pixels below
        // the preview.
        EXPECT_EQ(b0, QRect(x, line0.bottom() + 1 + 5, w, h));
        const QRect cap1 = p->Item(kCaptions[1])->geometry();
        EXPECT_EQ(cap1.topLeft(), QPoint(x, b0.bottom() + 1 + 10));
        EXPECT_EQ(b1, QRect(x, p->Item(kCaptionLines[1])->geometry().bottom() + 1 + 5, w, h));
        const QRect cap2 = p->Item(kCaptions[2])->geometry();
        // The second column starts level with the first: its caption ends just above the row where
        // the first caption line begins.
        EXPECT_EQ(cap2.bottom() + 1, line0.top());
        EXPECT_EQ(cap2.left(), b1.right() + 1 + 10);
        EXPECT_EQ(b2, QRect(cap2.left(), p->Item(kCaptionLines[2])->geometry().bottom() + 1 + 5, w, h));
        EXPECT_EQ(b3.left(), cap2.left());
        EXPECT_EQ(b3.top(), p->Item(kCaptionLines[3])->geometry().bottom() + 1 + 5);
        EXPECT_EQ(p->Item(kVerticalLine)->height(), size.height());
    }
}

TEST_F(BackstageTest, PrintPagePaintsTheSidePictures) {
    CBackStagePrint* p = frame_->PrintPage();
    p->OnInitDialog();
    p->resize(1000, 700);
    p->LayoutPreviews();
    // Side 0 landscape, side 1 portrait, side 2 a picture smaller than the
    // card, side 3 none.
    QImage landscape(1012, 636, QImage::Format_RGB888);
    landscape.fill(QColor(0, 0, 200));
    QImage portrait(636, 1012, QImage::Format_RGB888);
    portrait.fill(QColor(200, 0, 0));
    QImage small(100, 60, QImage::Format_RGB888);
    small.fill(QColor(0, 200, 0));
    frame_->SetPreviewBitmap(0, landscape);
    frame_->SetPreviewBitmap(1, portrait);
    frame_->SetPreviewBitmap(2, small);
    frame_->SetPreviewBitmap(3, QImage());
    // The page is painted into an image, so the colours can be read without a screen.
    const QImage img = p->RenderPage();
    const QRgb lightBlue = qRgb(222, 236, 255), grey = qRgb(0xC0, 0xC0, 0xC0);
    const QRect r0 = p->PreviewRect(0), r1 = p->PreviewRect(1), r2 = p->PreviewRect(2), r3 = p->PreviewRect(3);
    // A side with a picture has a light blue corner, a side without one a grey corner, so the
    // corner pixel shows which case was painted.
    EXPECT_EQ(img.pixel(r0.topLeft()), lightBlue);
    EXPECT_EQ(img.pixel(r0.center()), qRgb(0, 0, 200));
    // Portrait: centred at the box's height, white beside it, a dotted frame.
    EXPECT_EQ(img.pixel(r1.topLeft()), lightBlue);
    EXPECT_EQ(img.pixel(r1.center()), qRgb(200, 0, 0));
    EXPECT_EQ(img.pixel(r1.left() + 3, r1.center().y()), qRgb(255, 255, 255));
    // The picture keeps its shape at the full height of the box. For a height of 301 it is 636 *
    // 301 / 1012 = 189 pixels wide, and its left edge lies 94 pixels left of the middle.
    const int drawn = static_cast<int>(636 * (static_cast<double>(r1.height()) / 1012));
    const int left = r1.left() + r1.width() / 2 - drawn / 2;
    int dotted = 0;
    // Counts the frame-coloured pixels in the column just outside the picture's left edge. The
    // gaps between dots do not count, so the check below asks for a share of the height, not all
    // of it.
    for (int y = r1.top() + 2; y < r1.bottom() - 2; ++y) dotted += img.pixel(left - 1, y) == qRgb(192, 192, 232);
    EXPECT_GT(dotted, r1.height() / 4);
    EXPECT_LT(dotted, r1.height());
    // Just inside the computed edge the picture's own colour must already show, which confirms the
    // width worked out above.
    EXPECT_EQ(img.pixel(left + 2, r1.center().y()), qRgb(200, 0, 0));
    // A smaller picture is stretched over the box, never read past.
    EXPECT_EQ(img.pixel(r2.center()), qRgb(0, 200, 0));
    // Sampled near the far corner, which a picture painted at its own 100 by 60 size would not
    // reach.
    EXPECT_EQ(img.pixel(r2.right() - 2, r2.bottom() - 2), qRgb(0, 200, 0));
    // No picture: white with a grey frame.
    EXPECT_EQ(img.pixel(r3.topLeft()), grey);
    EXPECT_EQ(img.pixel(r3.center()), qRgb(255, 255, 255));
}

TEST_F(BackstageTest, PrintPageMakesAndFreesTheFramesPreviews) {
    OpenDemo();
    // Showing the print page is what makes the previews; no print or preview command is sent
    // first.
    frame_->ShowBackstagePage(57607);
    // A one-page design: only the first side has a picture.
    EXPECT_FALSE(frame_->GetPreviewBitmap(0).isNull());
    for (int side : {1, 2, 3}) EXPECT_TRUE(frame_->GetPreviewBitmap(side).isNull());
    const QImage img = frame_->PrintPage()->RenderPage();
    // A side without a preview gets the grey frame, so the page and the frame's bitmaps agree.
    EXPECT_EQ(img.pixel(frame_->PrintPage()->PreviewRect(2).topLeft()), qRgb(0xC0, 0xC0, 0xC0));
    // Moving on to another page frees the previews, and coming back makes them again.
    frame_->ShowBackstagePage(ID_BACKSTAGE_RECENT);
    EXPECT_TRUE(frame_->GetPreviewBitmap(0).isNull());
    frame_->ShowBackstagePage(57607);
    EXPECT_FALSE(frame_->GetPreviewBitmap(0).isNull());
    // Closing the backstage is the other way off the page, and it must free them as well.
    frame_->Ribbon()->ShowBackstage(false);
    EXPECT_TRUE(frame_->GetPreviewBitmap(0).isNull());
}

TEST_F(BackstageTest, PagesHandTheWorkspaceOverAndPrintReturnsToTheDesign) {
    OpenDemo();
    frame_->SelectRibbonTab(5);
    // The hand-over shows only when starting from the data workspace, so the test stops if the tab
    // did not switch to it.
    ASSERT_EQ(frame_->m_iWorkspace, kDataWorkspace);
    ASSERT_EQ(frame_->DataViewId(), kFirstPaneId);
    for (int page : {57607, 1050, 1155}) {
        frame_->ShowBackstagePage(page);
        // While a page is up the design view holds the first pane but stays hidden. Closing the
        // backstage gives the pane back to the data view, and m_iWorkspace is the data workspace
        // again.
        EXPECT_EQ(frame_->DesignViewId(), kFirstPaneId) << page;
        EXPECT_FALSE(frame_->DesignView()->Widget()->isVisibleTo(frame_.get())) << page;
        frame_->Ribbon()->ShowBackstage(false);
        EXPECT_EQ(frame_->DataViewId(), kFirstPaneId) << page;
        EXPECT_EQ(frame_->m_iWorkspace, kDataWorkspace);
    }
    // "Print" from the data workspace ends in the design workspace, tab 0,
    // and the command goes to the design view.
    frame_->ShowBackstagePage(57607);
    // Unlike a plain close, this button must not return to the data workspace the page was opened
    // from.
    frame_->PrintPage()->ItemAs<QPushButton>(kPrint)->click();
    EXPECT_FALSE(frame_->Ribbon()->IsBackstageShown());
    EXPECT_EQ(frame_->m_iWorkspace, kDesignWorkspace);
    EXPECT_EQ(frame_->Ribbon()->SelectedTab(), 0);
    EXPECT_EQ(frame_->DesignViewId(), kFirstPaneId);
    EXPECT_TRUE(frame_->DesignView()->Widget()->isVisibleTo(frame_.get()));
    EXPECT_TRUE(frame_->AreRulersVisible());
    // No handler for the command exists in the view here, so the trace line is the proof that it
    // got there. Exactly one line means it was sent once. This needs the logging that SetUp
    // switches on.
    EXPECT_TRUE(TraceLines().filter(QStringLiteral("command 57607 has no handler in the active view")).size() == 1);
    // "Save Preview" likewise.
    frame_->SelectRibbonTab(5);
    // The page is opened from the data workspace again, since the print step left the frame in the
    // design one.
    frame_->ShowBackstagePage(57607);
    frame_->PrintPage()->OnSavePreview();
    EXPECT_EQ(frame_->m_iWorkspace, kDesignWorkspace);
    EXPECT_EQ(frame_->DesignViewId(), kFirstPaneId);
    EXPECT_TRUE(TraceLines().filter(QStringLiteral("command 1157 has no handler in the active view")).size() == 1);
    // In the design workspace a page changes nothing.
    frame_->ShowBackstagePage(ID_BACKSTAGE_DATABASE);
    EXPECT_EQ(frame_->DesignViewId(), kFirstPaneId);
    frame_->Ribbon()->ShowBackstage(false);
    EXPECT_TRUE(frame_->DesignView()->Widget()->isVisibleTo(frame_.get()));
}

TEST_F(BackstageTest, DatabasePageSavesTheProjectsOwnModifiedDesign) {
    OpenDemo();
    IDesignDocument* doc = frame_->DesignView()->Document();
    struct Case {
        QString title;
        bool modified, saved;
    };
    // The page takes a design for the project's own by its title, the project name with .cbd
    // added.
    const QString own = g_BreloDB.m_project_name.str() + QStringLiteral(".cbd");
    // Saved if own and modified; left alone if it has another title; nothing to do if own but
    // unmodified.
    for (const Case& c : {Case{own, true, true}, Case{QStringLiteral("Other.cbd"), true, false}, Case{own, false, false}}) {
        doc->SetTitle(c.title);
        doc->SetModifiedFlag(c.modified);
        frame_->ShowBackstagePage(ID_BACKSTAGE_DATABASE);
        // A save clears the modified flag. The three cases expect false, true and false, so a page
        // that saved every design would fail on the second.
        EXPECT_EQ(doc->IsModified(), c.modified && !c.saved) << c.title.toStdString();
        frame_->Ribbon()->ShowBackstage(false);
    }
}

TEST_F(BackstageTest, RecentPageListsAndOpensRecentProjects) {
    const QString cbp = CopyDemo();
    // Added first, so it ends up second: the list puts the latest project on top. This path does
    // not exist, and the entry is listed all the same.
    RecentFiles().Add(QStringLiteral("/nowhere/Old.cbp"));
    RecentFiles().Add(cbp);
    frame_->ShowBackstagePage(ID_BACKSTAGE_RECENT);
    QListWidget* list = frame_->RecentPage()->List();
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(list->item(0)->text().startsWith(QStringLiteral("Demo.cbp")));
    // Each row carries its command id, the first recent-file command plus its position, and not
    // the path.
    EXPECT_EQ(list->item(0)->data(Qt::UserRole).toInt(), kFirstRecentFileCommand);
    EXPECT_EQ(list->item(1)->data(Qt::UserRole).toInt(), kFirstRecentFileCommand + 1);
    // A click closes the backstage and opens the entry as a project.
    list->setCurrentRow(0);
    frame_->RecentPage()->OnRecentItem();
    EXPECT_FALSE(frame_->Ribbon()->IsBackstageShown());
    // Compared in canonical form, since the same file may be reached through a link, as with some
    // temporary folders.
    EXPECT_EQ(QFileInfo(g_BreloDB.m_cbp_path.str()).canonicalFilePath(), QFileInfo(cbp).canonicalFilePath());
    // An empty list shows its placeholder, which opens nothing.
    while (RecentFiles().GetSize() > 0) RecentFiles().Remove(0);
    // The page is shown again so that its list is filled from the emptied store.
    frame_->ShowBackstagePage(ID_BACKSTAGE_RECENT);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("No Recent Document"));
    list->setCurrentRow(0);
    // The placeholder is the current row, so this call has to cope with a row that stands for no
    // project.
    frame_->RecentPage()->OnRecentItem();
}
