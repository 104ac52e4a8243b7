// Work is never lost and never reported changed when it was not: through
// the running program's frame, document and design view (the program's own
// links and dialogs), every save and exit question answered each way with
// the project's files compared byte by byte before and after, the modified
// flag after each dialog of the ribbon is opened and cancelled, an
// untouched project opened, closed and opened again, and the background
// picture command cancelled.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>
#include <map>

#include "FrameFixture.h"
#include "app/FrameParts.h"
#include "OneCardPrinter.h"
#include "DesignRecords.h"
#include "AddFieldAnswer.h"
#include "ProjectFiles.h"
#include "app/ProgramLinks.h"
#include "document/CDDoc.h"
#include "document/DocDevBlock.h"
#include "document/view/DesignView.h"
#include "driver/PrintSystem.h"
#include "dataviews/DataView.h"
#include "framework/ColorDialog.h"
#include "framework/Messages.h"
#include "shell/SpreadList.h"
#include "framework/PrintDialog.h"
#include "framework/PrintSetupDialog.h"
#include "framework/Ribbon.h"
#include "model/CGBase.h"
#include "model/CGFld.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"
#include "platform/Profile.h"
#include "shell/BackupDlg.h"
#include "shell/NewProjectDlg.h"
#include "vprinter/VirtualPrinter.h"

namespace {

// The three files of the open project and their backup copies.
struct Files {
    QByteArray cbd, cbp, db, backupCbd, backupCbp, backupDb;
    static Files Now() {
        return {Bytes(g_BreloDB.m_cbd_path), Bytes(g_BreloDB.m_cbp_path), Bytes(g_BreloDB.m_db_path),
                Bytes(g_BreloDB.m_backup_cbd), Bytes(g_BreloDB.m_backup_cbp), Bytes(g_BreloDB.m_backup_db)};
    }
    bool operator==(const Files&) const = default;
};

std::string Differs(const Files& a, const Files& b) {
    std::string out;
    if (a.cbd != b.cbd) out += " design";
    if (a.cbp != b.cbp) out += " project-file";
    if (a.db != b.db) out += " card-database";
    if (a.backupCbd != b.backupCbd) out += " backup-design";
    if (a.backupCbp != b.backupCbp) out += " backup-project-file";
    if (a.backupDb != b.backupDb) out += " backup-card-database";
    return out.empty() ? " nothing" : out;
}

// The print dialog answered OK on the printer it offers; the old handler back.
brelo::PrintDialogHandler AcceptPrintDialog(int* shown) {
    return brelo::SetPrintDialogHandler([shown](const brelo::PrintDialogRequest& r) {
        ++*shown;
        brelo::PrintDialogResult res;
        res.ok = true;
        res.printer = r.printer;
        return res;
    });
}

std::u16string Msg(const char* key) { return LookupMsgText(key).toStdU16String(); }

CDesignView* View() { return dynamic_cast<CDesignView*>(CDView::GetActiveViewOfFrame()); }
Selection& ActiveSelection() { return View()->Sel(); }

int LiveElements(int side = 0) {
    int n = 0;
    for (CWObj* e : ElementLists.sides[side].main) n += e->IsDeleted() ? 0 : 1;
    return n;
}

CWObj* FirstOfType(int type) {
    for (CWObj* e : ElementLists.sides[0].main)
        if (!e->IsDeleted() && e->GetType() == type) return e;
    return nullptr;
}

void SelectOnly(CWObj* e) {
    ActiveSelection().Clear();
    ActiveSelection().Select(e, 0);
    ActiveSelection().Refresh();
}

// While it lives, every modal dialog and popup menu that opens is rejected
// (or closed) from the event loop it runs, and counted.
class RejectModals {
public:
    RejectModals() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* p = QApplication::activePopupWidget()) {
                ++popups;
                p->close();
            }
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++dialogs;
                d->reject();
            }
        });
        timer_.start();
    }
    int popups = 0, dialogs = 0;

private:
    QTimer timer_;
};

// Cancels everything a command opens: the modal dialogs and menus, every
// message box (Cancel where the box has it, else No, else its only button)
// and every file dialog; what was cancelled is counted.
class CancelEverything : public RejectModals {
public:
    CancelEverything() {
        old_ = brelo::SetMessageBoxHandler([this](const brelo::MessageBoxRequest& r) {
            ++boxes;
            const int type = r.flags & brelo::MB_TYPEMASK;
            if (type == brelo::MB_OK) return int(brelo::IDOK);
            if (type == brelo::MB_YESNO) return int(brelo::IDNO);
            return int(brelo::IDCANCEL);
        });
        oldFiles_ = brelo::SetFileDialogHandler([this](const brelo::FileDialogRequest&) {
            ++fileDialogs;
            return brelo::FileDialogResult{};
        });
        oldColor_ = brelo::SetColorDialogHandler([this](const brelo::ColorDialogRequest&) {
            ++dialogs;
            return brelo::ColorDialogResult{};
        });
        oldSetup_ = brelo::SetPrintSetupHandler([this](const brelo::PrintSetupRequest&) {
            ++dialogs;
            return brelo::PrintSetupResult{};
        });
        oldPrint_ = brelo::SetPrintDialogHandler([this](const brelo::PrintDialogRequest&) {
            ++dialogs;
            return brelo::PrintDialogResult{};
        });
    }
    ~CancelEverything() {
        brelo::SetMessageBoxHandler(old_);
        brelo::SetFileDialogHandler(oldFiles_);
        brelo::SetColorDialogHandler(oldColor_);
        brelo::SetPrintSetupHandler(oldSetup_);
        brelo::SetPrintDialogHandler(oldPrint_);
    }
    int Seen() const { return boxes + fileDialogs + popups + dialogs; }
    int boxes = 0, fileDialogs = 0;

private:
    brelo::MessageBoxHandler old_;
    brelo::FileDialogHandler oldFiles_;
    brelo::ColorDialogHandler oldColor_;
    brelo::PrintSetupHandler oldSetup_;
    brelo::PrintDialogHandler oldPrint_;
};

class WorkTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The virtual printers and their queues as a user's first start writes them.
        UseFirstStartPrinters(root_.path());
        neighbours_ = &ProgramNeighbours;  // the program's own links
        programDialogs_ = true;
        frame_ = MakeFrame();
        frame_->show();
    }
    void TearDown() override {
        if (frame_) frame_->OnDestroy();
        frame_.reset();
        FrameTest::TearDown();
    }
    // A fresh copy of the demo project in a folder of its own.
    QString Demo(const QString& name) const { return CopyDemo(name); }
    IDesignDocument* Doc() const { return frame_->DesignView()->Document(); }
    int Boxes(const char* key) const {
        int n = 0;
        for (const auto& b : dialogs_->MessageBoxes()) n += b.text == Msg(key);
        return n;
    }
    // A real change of the design: the first element deleted with the
    // ribbon's delete command.
    void DeleteFirstElement() {
        ASSERT_GT(LiveElements(), 0);
        SelectOnly(ElementLists.sides[0].main.front());
        frame_->OnCommand(ID_EDIT_DELETE);
        ASSERT_TRUE(Doc()->IsModified());
    }
    std::unique_ptr<CMainFrame> frame_;
};

}  // namespace

// The save question of a project, from Home > Save and from File > Exit,
// answered each way: Yes writes the design and the backup copies, No takes
// the design back from its copy and keeps the card records, Cancel changes
// nothing anywhere and keeps the program open with the work.
TEST_F(WorkTest, ProjectSaveQuestionAnsweredEachWay) {
    struct Case {
        const char* what;
        int command;  // 1179 Save, 57665 Exit
        int answer;
    };
    const Case cases[] = {
        {"save yes", 1179, brelo::IDYES},   {"save no", 1179, brelo::IDNO},   {"save cancel", 1179, brelo::IDCANCEL},
        {"exit yes", 57665, brelo::IDYES},  {"exit no", 57665, brelo::IDNO},  {"exit cancel", 57665, brelo::IDCANCEL},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!frame_) {
            frame_ = MakeFrame();
            frame_->show();
        }
        ASSERT_TRUE(frame_->OpenProject(Demo(QStringLiteral("Save%1").arg(n++))));
        const Files opened = Files::Now();
        const int elements = LiveElements();
        DeleteFirstElement();
        // A card printed since the open: the database changes on its own.
        g_BreloDB.CloseDB();
        ASSERT_EQ(Sqlite3(g_BreloDB.m_db_path, "UPDATE Demo_tbl SET PRTMARK='*' WHERE INDEX_=1; SELECT changes();"), "1");
        const Files before = Files::Now();
        const QString db = g_BreloDB.m_db_path;
        const int asked = Boxes("M0160");
        dialogs_->AnswerMessageBox(c.answer, Msg("M0160"));
        frame_->OnCommand(c.command);
        EXPECT_EQ(Boxes("M0160"), asked + 1);
        EXPECT_EQ(dialogs_->PendingAnswers(), 0);
        const Files after = Files::Now();
        const bool exit = c.command == 57665;
        EXPECT_EQ(frame_->isVisible(), exit ? c.answer == brelo::IDCANCEL : true);
        switch (c.answer) {
        case brelo::IDYES:
            EXPECT_FALSE(Doc()->IsModified());
            EXPECT_NE(after.cbd, opened.cbd);
            EXPECT_EQ(after.backupCbd, after.cbd);
            EXPECT_EQ(after.backupCbp, after.cbp);
            EXPECT_EQ(after.backupDb, after.db);
            EXPECT_EQ(after.db, before.db);
            EXPECT_EQ(BackupKey(), "TRUE");
            break;
        case brelo::IDNO:
            // The design as last saved, the printed card kept, and what is
            // kept is the new last save.
            EXPECT_FALSE(Doc()->IsModified());
            EXPECT_EQ(after.cbd, opened.cbd);
            EXPECT_EQ(after.db, before.db);
            EXPECT_EQ(Sqlite3(db, "SELECT PRTMARK FROM Demo_tbl WHERE INDEX_=1;"), "*");
            EXPECT_EQ(after.backupCbd, after.cbd);
            EXPECT_EQ(after.backupDb, after.db);
            if (!exit) {
                EXPECT_EQ(LiveElements(), elements);
            }
            break;
        default:
            EXPECT_TRUE(after == before) << "changed:" << Differs(before, after);
            EXPECT_TRUE(Doc()->IsModified());
            EXPECT_EQ(LiveElements(), elements - 1);
            EXPECT_EQ(g_BreloDB.m_open_state, 2);
            break;
        }
        EXPECT_EQ(FrameWaitCursorDepth(), 0);
        if (exit && c.answer != brelo::IDCANCEL) {
            frame_->OnDestroy();
            frame_.reset();
            ResetDb();
        } else {
            // Leave the case without a question.
            Doc()->SetModifiedFlag(false);
            frame_->CloseProject();
        }
    }
}

// New Project with a project open turns the design in the view into the new
// project: a refused name leaves the open project open and untouched; an
// accepted one saves the open project, then keeps its design for the new one.
// The password of one project never reaches the next.
TEST_F(WorkTest, NewProjectFromAnOpenProjectKeepsItsDesign) {
    const QString loc = QString::fromStdString(root_.path()) + "/Projects/";
    QDir().mkpath(loc + "Taken");
    ASSERT_TRUE(frame_->OpenProject(Demo("Old")));
    const QString oldCbd = g_BreloDB.m_cbd_path;
    const int elements = LiveElements();
    DeleteFirstElement();
    g_BreloDB.m_password = QStringLiteral("old-secret");
    const Files before = Files::Now();
    CNewProjectDlg dlg(frame_.get(), frame_.get());
    ASSERT_TRUE(dlg.Create());
    dlg.SetDlgItemText(1824, loc);
    for (const char* refused : {"Taken", "<Enter_Name>"}) {
        SCOPED_TRACE(refused);
        dlg.SetDlgItemText(1825, refused);
        dlg.OnBnClickedBtnSetProject();
        EXPECT_EQ(Boxes("M0160"), 0);  // not even asked to save
        EXPECT_EQ(g_BreloDB.m_open_state, 2);
        EXPECT_EQ(g_BreloDB.m_cbd_path.str(), oldCbd);
        EXPECT_TRUE(Files::Now() == before) << "changed:" << Differs(before, Files::Now());
        EXPECT_EQ(LiveElements(), elements - 1);
        EXPECT_TRUE(Doc()->IsModified());
    }
    EXPECT_EQ(Boxes("M0028"), 1);
    EXPECT_EQ(Boxes("M0030"), 1);
    dialogs_->AnswerMessageBox(brelo::IDYES, Msg("M0160"));
    dlg.SetDlgItemText(1825, "Fresh");
    dlg.OnBnClickedBtnSetProject();
    ASSERT_EQ(dlg.Result(), brelo::IDOK);
    EXPECT_EQ(Boxes("M0160"), 1);
    EXPECT_NE(Bytes(oldCbd), before.cbd);  // the old project got its change
    EXPECT_EQ(QString(g_BreloDB.m_project_name), "Fresh");
    EXPECT_EQ(g_BreloDB.m_cbd_path.str(), loc + "Fresh/Fresh.cbd");
    EXPECT_EQ(Bytes(loc + "Fresh/Fresh.cbd"), Bytes(oldCbd));
    EXPECT_EQ(LiveElements(), elements - 1);
    EXPECT_TRUE(g_BreloDB.m_password.IsEmpty());
    // Reopened, the new project shows that design.
    frame_->CloseProject();
    ASSERT_TRUE(frame_->OpenProject(loc + "Fresh/Fresh.cbp"));
    EXPECT_EQ(LiveElements(), elements - 1);
    // Closing or opening another project drops the password.
    g_BreloDB.m_password = QStringLiteral("fresh-secret");
    ASSERT_TRUE(frame_->OpenProject(Demo("Other")));
    EXPECT_TRUE(g_BreloDB.m_password.IsEmpty());
    g_BreloDB.m_password = QStringLiteral("other-secret");
    frame_->CloseProject();
    EXPECT_TRUE(g_BreloDB.m_password.IsEmpty());
    EXPECT_EQ(FrameWaitCursorDepth(), 0);
}

// The database commands follow the project that is open: a new project
// without fields, made after the card database of another was closed, shows
// them as the same project made right after the start.
TEST_F(WorkTest, DatabaseCommandsFollowTheNewProjectNotTheOneBefore) {
    const QString loc = QString::fromStdString(root_.path()) + "/Projects/";
    QDir().mkpath(loc);
    const std::vector<int> ids = {1173, 1174, 1171, 1172, 1170, 1181, 1183, 1182, 1180, 1166, 1168, 1167,
                                  1070, 1072, 1415, 1414, 1077, 2211, 2208, 2209, 2379, 1176, 1179};
    auto states = [&] {
        std::map<int, bool> out;
        for (int id : ids) out[id] = frame_->Ribbon()->IsEnabled(id);
        return out;
    };
    auto newProject = [&](const char* name) {
        CNewProjectDlg dlg(frame_.get(), frame_.get());
        EXPECT_TRUE(dlg.Create());
        dlg.SetDlgItemText(1824, loc);
        dlg.SetDlgItemText(1825, name);
        dlg.OnBnClickedBtnSetProject();
        EXPECT_EQ(dlg.Result(), brelo::IDOK);
        EXPECT_EQ(g_BreloDB.m_binding_len, 0);
    };
    newProject("AtStart");
    QCoreApplication::processEvents();
    const auto atStart = states();
    EXPECT_FALSE(atStart.at(2379));
    frame_->CloseProject();
    ASSERT_TRUE(frame_->OpenProject(Demo("Fields")));
    frame_->SetWorkspace(false);
    ASSERT_TRUE(brelo::PumpMessagesUntil([] { return g_BreloDB.m_recordset_loaded == 1; }, 5000));
    EXPECT_TRUE(frame_->Ribbon()->IsEnabled(2379));
    dialogs_->AnswerMessageBox(brelo::IDOK, Msg("M0054"));
    frame_->OnCommand(1072);  // close the card database
    EXPECT_TRUE(frame_->Ribbon()->IsEnabled(1070));
    Doc()->SetModifiedFlag(false);
    frame_->CloseProject();  // the design goes with it
    ASSERT_EQ(LiveElements(), 0);
    newProject("Later");
    QCoreApplication::processEvents();
    EXPECT_EQ(states(), atStart);
}

// A design opened alone: Yes writes it, No takes it back from its copy,
// Cancel leaves file and view as they are.
TEST_F(WorkTest, DesignAloneSaveQuestionAnsweredEachWay) {
    int n = 0;
    for (int answer : {brelo::IDYES, brelo::IDNO, brelo::IDCANCEL}) {
        SCOPED_TRACE(answer);
        const QString dir = QFileInfo(Demo(QStringLiteral("Alone%1").arg(n++))).absolutePath();
        QFile::remove(dir + "/Demo.cbp");
        QFile::remove(dir + "/Demo.db");
        dialogs_->AnswerMessageBox(brelo::IDOK, Msg("M0116"));
        ASSERT_TRUE(frame_->OpenProject(dir + "/Demo.cbd"));
        ASSERT_EQ(g_BreloDB.m_open_type, 1);
        const QByteArray opened = Bytes(dir + "/Demo.cbd");
        const int elements = LiveElements();
        DeleteFirstElement();
        dialogs_->AnswerMessageBox(answer, Msg("M0161"));
        frame_->OnCommand(1179);
        EXPECT_EQ(Boxes("M0161"), n);
        const QByteArray now = Bytes(dir + "/Demo.cbd");
        EXPECT_EQ(now == opened, answer != brelo::IDYES);
        EXPECT_EQ(Bytes(g_BreloDB.m_backup_cbd), answer == brelo::IDCANCEL ? opened : now);
        EXPECT_EQ(Doc()->IsModified(), answer == brelo::IDCANCEL);
        EXPECT_EQ(LiveElements(), answer == brelo::IDNO ? elements : elements - 1);
        Doc()->SetModifiedFlag(false);
        frame_->CloseProject();
    }
}

// A free design on exit: Cancel keeps it and the program; Yes offers the New
// Project dialog, and a cancelled dialog keeps both too; No drops it and
// the program ends.
TEST_F(WorkTest, FreeDesignExitQuestionAnsweredEachWay) {
    ASSERT_EQ(g_BreloDB.m_open_state, 1);
    frame_->OnCommand(ID_INVERT_BLACK);  // invert the black panel: a change of the design
    ASSERT_TRUE(frame_->IsDesignModified());

    dialogs_->AnswerMessageBox(brelo::IDCANCEL, Msg("M0162"));
    frame_->OnCommand(57665);
    EXPECT_TRUE(frame_->isVisible());
    EXPECT_TRUE(frame_->IsDesignModified());

    {
        RejectModals reject;  // the New Project dialog, cancelled
        dialogs_->AnswerMessageBox(brelo::IDYES, Msg("M0162"));
        frame_->OnCommand(57665);
        EXPECT_EQ(reject.dialogs, 1);
    }
    EXPECT_TRUE(frame_->isVisible());
    EXPECT_TRUE(frame_->IsDesignModified());

    dialogs_->AnswerMessageBox(brelo::IDNO, Msg("M0162"));
    frame_->OnCommand(57665);
    EXPECT_FALSE(frame_->isVisible());
    EXPECT_EQ(dialogs_->PendingAnswers(), 0);
}

// Opening a file over a modified free design: Cancel keeps the design and
// opens nothing, from the open command and from a recent file alike.
TEST_F(WorkTest, OpeningOverAModifiedFreeDesignAsksFirst) {
    const QString cbp = Demo(QStringLiteral("Open"));
    frame_->OnCommand(ID_INVERT_BLACK);
    ASSERT_TRUE(frame_->IsDesignModified());
    dialogs_->AnswerMessageBox(brelo::IDCANCEL, Msg("M0045"));
    frame_->OnCommand(1178);
    EXPECT_TRUE(dialogs_->FileDialogs().empty());
    EXPECT_TRUE(frame_->IsDesignModified());
    dialogs_->AnswerMessageBox(brelo::IDCANCEL, Msg("M0045"));
    EXPECT_FALSE(frame_->OpenProject(cbp));
    EXPECT_TRUE(frame_->IsDesignModified());
    EXPECT_EQ(g_BreloDB.m_open_state, 1);
    // OK drops the design and the project opens.
    dialogs_->AnswerMessageBox(brelo::IDOK, Msg("M0045"));
    EXPECT_TRUE(frame_->OpenProject(cbp));
    EXPECT_EQ(g_BreloDB.m_open_state, 2);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(Boxes("M0045"), 3);
    EXPECT_EQ(dialogs_->PendingAnswers(), 0);
}

// Open, look at the records, close; open again in a new frame: nothing is
// asked and every file stays as the first open left it. A run that ended
// without closing, with a card printed, is offered the backup copies with a
// statement and the dialog that holds both answers.
TEST_F(WorkTest, UntouchedProjectIsNeverReportedChanged) {
    const QString cbp = Demo(QStringLiteral("Untouched"));
    ASSERT_TRUE(frame_->OpenProject(cbp));
    const Files opened = Files::Now();
    EXPECT_EQ(opened.backupCbp, opened.cbp);
    EXPECT_EQ(opened.backupCbd, opened.cbd);
    EXPECT_EQ(opened.backupDb, opened.db);
    frame_->SelectRibbonTab(5);  // the database tab with its records, then back
    QTest::qWait(300);
    frame_->SelectRibbonTab(0);
    frame_->OnCommand(1179);
    frame_->OnCommand(57665);
    EXPECT_FALSE(frame_->isVisible());
    EXPECT_TRUE(Files::Now() == opened) << "changed:" << Differs(opened, Files::Now());
    frame_->OnDestroy();
    frame_.reset();
    ResetDb();

    frame_ = MakeFrame();
    ASSERT_TRUE(frame_->OpenProject(cbp));
    EXPECT_TRUE(Files::Now() == opened) << "changed:" << Differs(opened, Files::Now());
    frame_->OnCommand(57665);
    EXPECT_TRUE(Files::Now() == opened) << "changed:" << Differs(opened, Files::Now());
    EXPECT_TRUE(dialogs_->MessageBoxes().empty());
    for (const auto& b : dialogs_->MessageBoxes()) ADD_FAILURE() << QString::fromStdU16String(b.text).toStdString();
    frame_->OnDestroy();
    frame_.reset();
    ResetDb();

    // Killed after printing a card: the next open offers the backup.
    frame_ = MakeFrame();
    ASSERT_TRUE(frame_->OpenProject(cbp));
    g_BreloDB.CloseDB();
    ASSERT_EQ(Sqlite3(g_BreloDB.m_db_path, "UPDATE Demo_tbl SET PRTMARK='*' WHERE INDEX_=1; SELECT changes();"), "1");
    frame_.reset();  // no close, no save
    ResetDb();
    frame_ = MakeFrame();
    {
        CancelEverything cancel;
        ASSERT_TRUE(frame_->OpenProject(cbp));
        EXPECT_EQ(cancel.boxes, 1);
        EXPECT_EQ(cancel.dialogs, 1);  // the backup dialog, left with its Keep answers
    }
    EXPECT_EQ(Sqlite3(g_BreloDB.m_db_path, "SELECT PRTMARK FROM Demo_tbl WHERE INDEX_=1;"), "*");
    // The statement asks nothing its single button cannot answer.
    EXPECT_FALSE(LookupMsgText("M0120").contains(QLatin1Char('?')));
}

// Each dialog of the ribbon opened and cancelled, with an element selected
// where the command works on one: the design stays unmodified and no file
// changes.
TEST_F(WorkTest, CancelledRibbonDialogsChangeNothing) {
    ASSERT_TRUE(frame_->OpenProject(Demo(QStringLiteral("Dialogs"))));
    struct Case {
        const char* what;
        int command;
        int select;  // element type to select first, -1 none
    };
    const Case cases[] = {
        {"object properties", 1100, ET_TEXT},
        {"edit text", 1097, ET_TEXT},
        {"text colour", 1273, ET_TEXT},
        {"fill colour", 1256, ET_TEXT},
        {"line colour", 1263, ET_TEXT},
        {"replace picture", 1089, ET_IMAGE},
        {"picture steps", 1212, -1},
        {"side colour", 1311, -1},
        {"background picture", 1313, -1},
        {"print set-up", 57606, -1},
        {"print set-up (backstage)", 1330, -1},
        {"save design as", 1336, -1},
        {"print", 57607, -1},
        {"magnetic set-up", 1318, -1},
        {"field manager", 1415, -1},
        {"add field", 1146, -1},
        {"password", 1077, -1},
        {"print history", 1052, -1},
        {"add card", 1166, -1},
        {"edit card", 1168, -1},
        {"find text", 1182, -1},
        {"go to record", 1180, -1},
        {"about", 57664, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.select >= 0) {
            CWObj* e = FirstOfType(c.select);
            ASSERT_NE(e, nullptr);
            SelectOnly(e);
        } else {
            ActiveSelection().Clear();
        }
        Doc()->SetModifiedFlag(false);
        const Files before = Files::Now();
        const int elements = LiveElements();
        {
            CancelEverything cancel;
            frame_->OnCommand(c.command);
            QCoreApplication::processEvents();
            EXPECT_GT(cancel.Seen(), 0) << "nothing was opened";
        }
        EXPECT_FALSE(Doc()->IsModified());
        EXPECT_TRUE(Files::Now() == before) << "changed:" << Differs(before, Files::Now());
        EXPECT_EQ(LiveElements(), elements);
        EXPECT_FALSE(View()->IsBackgroundEditMode());
    }
    // Print Records with a record chosen: the printer choice cancelled.
    frame_->SetWorkspace(false);
    ASSERT_TRUE(brelo::PumpMessagesUntil([] { return g_BreloDB.m_recordset_loaded == 1; }, 5000));
    FrameDataView(*frame_)->MainView()->Grid()->SelectSingleRow(3);
    const Files before = Files::Now();
    {
        CancelEverything cancel;
        frame_->OnCommand(2379);
        EXPECT_EQ(cancel.dialogs, 1);
    }
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_TRUE(Files::Now() == before) << "changed:" << Differs(before, Files::Now());
    frame_->SetWorkspace(true);
    // Nothing was changed, so closing asks nothing.
    frame_->OnCommand(57665);
    EXPECT_FALSE(frame_->isVisible());
}

// Background picture editing: a cancelled chooser leaves the view, the
// design and its picture as they were; a chosen picture becomes the side's
// background without a frame line over the card's edge.
TEST_F(WorkTest, BackgroundPictureChooserCancelledLeavesEverything) {
    ASSERT_TRUE(frame_->OpenProject(Demo(QStringLiteral("Background"))));
    CDesignView* view = View();
    ASSERT_NE(view, nullptr);
    view->resize(900, 700);
    Doc()->SetModifiedFlag(false);
    QCoreApplication::processEvents();  // the ribbon's update after the open, and the layout it asks
    const QImage shown = view->viewport()->grab().toImage();
    const Files before = Files::Now();
    dialogs_->CancelFileDialog();
    frame_->OnCommand(ID_EDIT_BACKGROUND_PICTURE);
    EXPECT_EQ(dialogs_->FileDialogs().size(), 1u);
    EXPECT_FALSE(view->IsBackgroundEditMode());
    EXPECT_TRUE(ElementLists.sides[0].background.empty());
    EXPECT_FALSE(Doc()->IsModified());
    bool enabled = false, checked = false;
    ASSERT_TRUE(view->OnUpdateCommand(ID_MAGNETIC_SETUP, enabled, checked));
    EXPECT_TRUE(enabled);  // the magnetic set-up is not greyed
    EXPECT_EQ(view->viewport()->grab().toImage(), shown);
    frame_->OnCommand(1179);  // nothing to save
    EXPECT_TRUE(Files::Now() == before) << "changed:" << Differs(before, Files::Now());

    // A picture chosen: it covers the card and draws no line.
    const QString png = QString::fromStdString(root_.path()) + "/back.png";
    QImage pic(64, 40, QImage::Format_RGB32);
    pic.fill(QColor(200, 230, 255));
    ASSERT_TRUE(pic.save(png));
    dialogs_->AnswerFileDialog({png});
    frame_->OnCommand(ID_EDIT_BACKGROUND_PICTURE);
    EXPECT_TRUE(view->IsBackgroundEditMode());
    ASSERT_EQ(ElementLists.sides[0].background.size(), 1u);
    EXPECT_EQ(ElementLists.sides[0].background.front()->GetGraphic()->m_penStyle, 255);
    EXPECT_TRUE(Doc()->IsModified());
    // Leaving the mode changes nothing more.
    Doc()->SetModifiedFlag(false);
    frame_->OnCommand(ID_EDIT_BACKGROUND_PICTURE);
    EXPECT_FALSE(view->IsBackgroundEditMode());
    EXPECT_FALSE(Doc()->IsModified());
    // Entering again with the picture loaded asks for nothing.
    frame_->OnCommand(ID_EDIT_BACKGROUND_PICTURE);
    EXPECT_EQ(dialogs_->FileDialogs().size(), 2u);
    EXPECT_FALSE(Doc()->IsModified());
    frame_->OnCommand(ID_EDIT_BACKGROUND_PICTURE);
}

// The print queue window open at exit: the frame closes and the program's
// event loop is told to end (the process itself is seen ending in the
// program test under Xvfb).
TEST_F(WorkTest, ExitWithTheQueueWindowOpen) {
    ASSERT_TRUE(frame_->OpenProject(Demo(QStringLiteral("Queue"))));
    frame_->OnCommand(1176);
    QWidget* queue = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != frame_.get() && w->isVisible() && w->findChild<QWidget*>(QStringLiteral("queueGrid"))) queue = w;
    ASSERT_NE(queue, nullptr);
    bool ended = false;
    QTimer::singleShot(0, [&] { frame_->OnCommand(57665); });
    // The ceiling ends with the wait: left running, it would end the event
    // loop of whatever a later test waits in.
    QTimer ceiling;
    ceiling.setSingleShot(true);
    QObject::connect(&ceiling, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    ceiling.start(60000);
    ended = QCoreApplication::exec() == 0;
    EXPECT_TRUE(ended);
    EXPECT_FALSE(frame_->isVisible());
}

// Printing the design is no change of it.
TEST_F(WorkTest, PrintingLeavesTheDesignUnmodified) {
    ASSERT_TRUE(frame_->OpenProject(Demo(QStringLiteral("Print"))));
    Doc()->SetModifiedFlag(false);
    const Files before = Files::Now();
    int printed = 0;
    auto old = AcceptPrintDialog(&printed);
    frame_->OnCommand(ID_FILE_PRINT);
    brelo::SetPrintDialogHandler(old);
    EXPECT_EQ(printed, 1);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_TRUE(Files::Now() == before) << "changed:" << Differs(before, Files::Now());
    for (const auto& b : dialogs_->MessageBoxes()) ADD_FAILURE() << QString::fromStdU16String(b.text).toStdString();
}

// Print set-up cancelled while the design's printer is not installed (the
// printers of run.sh have no spooler queue): the design keeps its printer
// and its set-up.
TEST_F(WorkTest, CancelledPrintSetupOfAMissingPrinterChangesNothing) {
    UsePrinters(root_.path(), "[Printers]\nCount=1\n[Printer1]\nLibrary=P\nName=BRELO-P Virtual\n"
                              "Id=BRELO-P_VIRTUAL01\nDeviceName=BRELO-P Virtual USB\n");
    ASSERT_TRUE(frame_->OpenProject(Demo(QStringLiteral("Setup"))));
    Doc()->SetModifiedFlag(false);
    const QByteArray setup = Doc()->GetDocDev();
    const QString printer = g_BreloDB.m_printer.device;
    const Files before = Files::Now();
    {
        CancelEverything cancel;
        frame_->OnCommand(1330);
        EXPECT_EQ(cancel.dialogs, 1);
    }
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(Doc()->GetDocDev(), setup);
    EXPECT_EQ(g_BreloDB.m_printer.device.str(), printer);
    // Nothing to save: the design file keeps its printer.
    frame_->OnCommand(1179);
    EXPECT_TRUE(Files::Now() == before) << "changed:" << Differs(before, Files::Now());
}

namespace {

// The print set-up dialog answered OK with another printer chosen by its
// name, as the real dialog answers (no settings record of its own: the
// chosen printer's).
brelo::PrintSetupHandler ChoosePrinter(const QString& name, int* shown) {
    return brelo::SetPrintSetupHandler([name, shown](const brelo::PrintSetupRequest& r) {
        ++*shown;
        brelo::PrintSetupResult a;
        a.ok = true;
        a.printer = name;
        if (name == r.printer) a.devMode = r.devMode;
        a.orientation = r.orientation;
        return a;
    });
}

QStringList CardsPrinted(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

}  // namespace

// Choosing the other family's printer in Print Setup and back again: the
// design keeps every element and draws, nothing is written before Save,
// the way back gives back the set-up, and a print after it prints a card.
TEST_F(WorkTest, PrintSetupToTheOtherPrinterAndBackKeepsTheDesign) {
    ASSERT_TRUE(frame_->OpenProject(Demo(QStringLiteral("Switch"))));
    QCoreApplication::processEvents();
    Doc()->SetModifiedFlag(false);
    const QString printer = g_BreloDB.m_printer.device;
    ASSERT_EQ(printer, QStringLiteral("BRELO-P Virtual"));
    const QByteArray setup = Doc()->GetDocDev();
    const std::vector<ElementRow> design = DesignRows();
    ASSERT_FALSE(design.empty());
    const Files before = Files::Now();
    const int frontBefore = View()->GetDocument()->GetDocInt(0);

    int shown = 0;
    auto old = ChoosePrinter(QStringLiteral("BRELO-S Virtual"), &shown);
    frame_->OnCommand(1330);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(g_BreloDB.m_printer.device.str(), QStringLiteral("BRELO-S Virtual"));
    EXPECT_TRUE(Files::Now() == before) << "written before Save:" << Differs(before, Files::Now());
    EXPECT_EQ(DesignRows(), design) << RowDiff(design, DesignRows());
    EXPECT_EQ(View()->GetDocument()->GetDocInt(0), frontBefore) << "page 1 front is no longer printed";
    EXPECT_TRUE(Doc()->IsModified());

    brelo::SetPrintSetupHandler(old);
    old = ChoosePrinter(printer, &shown);
    frame_->OnCommand(1330);
    brelo::SetPrintSetupHandler(old);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(g_BreloDB.m_printer.device.str(), printer);
    EXPECT_TRUE(Files::Now() == before) << "written before Save:" << Differs(before, Files::Now());
    EXPECT_EQ(DesignRows(), design) << RowDiff(design, DesignRows());
    // The set-up comes back, but for what the other family's driver has no
    // place for: the page-2 print values of a page that is not printed,
    // and the fields of the public part the set-up takes from the device
    // (its colour management among them).
    DocDevBlock was{}, now{};
    const QByteArray back = Doc()->GetDocDev();
    ASSERT_EQ(back.size(), qsizetype(sizeof was));
    std::memcpy(&was, setup.constData(), sizeof was);
    std::memcpy(&now, back.constData(), sizeof now);
    EXPECT_EQ(was.settings.dwPrtUse2, 0u);
    for (DocDevBlock* b : {&was, &now}) {
        b->settings.dwPrtQuality2 = b->settings.dwPrtHeatControl2 = b->settings.dwPrtDither2 = 0;
        for (int at : {DevModeOffsets::kFields, DevModeOffsets::kICMMethod, DevModeOffsets::kICMIntent,
                       DevModeOffsets::kMediaType, DevModeOffsets::kDitherType, DevModeOffsets::kNup})
            std::memset(b->devmode + at, 0, 4);
        for (int at : {DevModeOffsets::kDefaultSource, DevModeOffsets::kDuplex, DevModeOffsets::kTTOption,
                       DevModeOffsets::kCollate})
            std::memset(b->devmode + at, 0, 2);
    }
    EXPECT_EQ(std::memcmp(&was, &now, sizeof was), 0) << "the set-up did not come back";

    // Home > Print prints a card on the printer chosen again.
    const QString cards = QString::fromStdString(root_.path()) + QStringLiteral("/home/Documents/Brelo/Cards");
    const QStringList cardsBefore = CardsPrinted(cards);
    int printed = 0;
    auto oldPrint = AcceptPrintDialog(&printed);
    frame_->OnCommand(ID_FILE_PRINT);
    brelo::SetPrintDialogHandler(oldPrint);
    EXPECT_TRUE(brelo::PumpMessagesUntil([&] { return CardsPrinted(cards) != cardsBefore; }, 20000))
        << "no card printed";
    EXPECT_TRUE(Files::Now() == before) << "written by the print:" << Differs(before, Files::Now());
    for (const auto& b : dialogs_->MessageBoxes()) ADD_FAILURE() << QString::fromStdU16String(b.text).toStdString();

    // Saved: the file holds every element and the printed sides.
    frame_->OnCommand(1179);
    const QString path = g_BreloDB.m_cbd_path;
    frame_->OnDestroy();
    frame_.reset();
    QByteArray printerFrame;
    EXPECT_EQ(SavedDesignRows(path, &printerFrame), design);
    ASSERT_GE(printerFrame.size(), qsizetype(sizeof(DocDevBlock)));
    DocDevBlock saved{};
    std::memcpy(&saved, printerFrame.constData(), sizeof saved);
    EXPECT_EQ(saved.settings.dwPrtUse, was.settings.dwPrtUse);
    EXPECT_EQ(saved.settings.dwPrtSide, was.settings.dwPrtSide);
    EXPECT_EQ(saved.settings.dwPrtRibbon, was.settings.dwPrtRibbon);
}

// Add New Field on one text of the demo (command 1146, the dialog typed
// into and OK clicked): that text is bound to the new field, and every
// other element, bound or not, stays as it was on screen and in the saved
// design.
TEST_F(WorkTest, AddNewFieldBindsTheSelectionAndKeepsEveryOtherElement) {
    ASSERT_TRUE(frame_->OpenProject(Demo(QStringLiteral("AddField"))));
    QCoreApplication::processEvents();
    std::vector<CWObj*> texts;
    int bound = 0;
    for (CWObj* e : ElementLists.sides[0].main)
        if (e->GetType() == ET_TEXT) texts.push_back(e);
    for (int s = 0; s < 4; ++s)
        for (CWObj* e : ElementLists.sides[s].main) bound += e->GetGraphic()->GetFieldIndex() >= 0;
    ASSERT_GE(texts.size(), 2u);
    ASSERT_GE(bound, 2) << "the demo binds fields";
    CWObj* chosen = texts.back();
    SelectOnly(chosen);
    std::vector<ElementRow> before = DesignRows();
    const std::size_t chosenRow = [&] {
        const std::vector<CWObj*>& m = ElementLists.sides[0].main;
        return std::size_t(std::find(m.begin(), m.end(), chosen) - m.begin());
    }();

    bool typed = false;
    AnswerAddNewField(QStringLiteral("Title"), &typed);
    frame_->OnCommand(ID_ADD_FIELD);
    ASSERT_TRUE(typed) << "no Add New Field dialog";
    const CGFld* field = FindFieldByName(u"Title");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(chosen->GetGraphic()->GetFieldIndex(), field->m_index);

    const std::vector<ElementRow> after = DesignRows();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i == chosenRow) continue;  // the side 0 colour list comes first
        EXPECT_EQ(after[i], before[i]) << "element " << i << " (type " << after[i].type << ") changed";
    }
    const QString path = g_BreloDB.m_cbd_path;
    std::vector<ElementRow> shown = after;
    frame_->OnDestroy();
    frame_.reset();
    EXPECT_EQ(SavedDesignRows(path), shown) << RowDiff(shown, SavedDesignRows(path));
}

namespace {

bool RibbonEnabled(CMainFrame& frame, int id) {
    const auto all = frame.Ribbon()->FindControls(id);
    return !all.empty() && all.front()->enabled;
}

}  // namespace

// A design begun without a file (no file named, no wizard): it prints
// page 1 (front and back), the page's side buttons work, and what is drawn
// on it is drawn.
TEST_F(WorkTest, ADesignBegunWithoutAFilePrintsPageOneAndDraws) {
    QCoreApplication::processEvents();
    ASSERT_NE(View(), nullptr);
    DocDevBlock block{};
    std::memcpy(&block, Doc()->GetDocDev().constData(), sizeof block);
    EXPECT_EQ(block.settings.dwPrtUse, 1u);
    EXPECT_EQ(View()->GetDocument()->GetDocInt(0), 1);
    EXPECT_TRUE(RibbonEnabled(*frame_, 1449)) << "Page 1 Front";
    EXPECT_TRUE(RibbonEnabled(*frame_, 1444)) << "Page 1 Back";

    frame_->SetWorkspace(true);
    QCoreApplication::processEvents();
    const QImage blank = View()->RenderSideImage(0);
    frame_->OnCommand(ID_TOOL_RECTANGLE);
    QWidget* vp = View()->viewport();
    View()->grab();
    const QPoint a = View()->DesignToWindow({300, 200}), b = View()->DesignToWindow({600, 400});
    QTest::mousePress(vp, Qt::LeftButton, {}, a);
    QTest::mouseMove(vp, b);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, b);
    QCoreApplication::processEvents();
    ASSERT_EQ(LiveElements(), 1);
    EXPECT_NE(View()->RenderSideImage(0), blank) << "the rectangle is not drawn";
    // Page 1 Back shows the back; Front brings the rectangle back.
    frame_->OnCommand(ID_SHOW_SIDE_1);
    EXPECT_EQ(View()->GetCurrentSide(), 1);
    frame_->OnCommand(ID_SHOW_SIDE_0);
    EXPECT_EQ(View()->GetCurrentSide(), 0);
}

// Right after a project opens, with nothing selected, the side buttons
// are live; the first selection does not move the design view.
TEST_F(WorkTest, SideButtonsWorkRightAfterAnOpen) {
    ASSERT_TRUE(frame_->OpenProject(Demo(QStringLiteral("Sides"))));
    frame_->SetWorkspace(true);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(ActiveSelection().List().empty());
    EXPECT_TRUE(RibbonEnabled(*frame_, 1449)) << "Page 1 Front";
    EXPECT_TRUE(RibbonEnabled(*frame_, 1444)) << "Page 1 Back";
    const QRect placed = View()->geometry();
    SelectOnly(ElementLists.sides[0].main.front());
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(View()->geometry(), placed) << "the layout moved at the first selection";
    ActiveSelection().Clear();
    ActiveSelection().Refresh();
    frame_->OnCommand(ID_SHOW_SIDE_1);
    EXPECT_EQ(View()->GetCurrentSide(), 1);
}
