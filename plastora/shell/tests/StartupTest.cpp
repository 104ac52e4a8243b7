// Start-up and shut-down of Plastora: the order of the start-up steps, the
// printer libraries, the wizard and record timers, the close refusal while
// printing, open requests and dropped files.
#include <QApplication>
#include <QFileInfo>
#include <QTableWidget>

#include "shell/SpreadList.h"
#include "app/FrameParts.h"
#include "dataviews/DataView.h"
#include "issuing/BreloPrintDlg.h"
#include "issuing/PrintManager.h"

#include "FrameFixture.h"
#include "framework/Messages.h"
#include "platform/Profile.h"
#include "shell/Application.h"
#include "core/Globals.h"
#include "shell/Neighbours.h"
#include "shell/RecentFiles.h"
#include "vprinter/VirtualPrinter.h"

namespace {

int IndexOf(const QStringList& lines, const QString& text) {
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(text)) return i;
    return -1;
}

std::vector<std::string> PrinterLibraryEvents() {
    std::vector<std::string> out;
    for (const auto& e : brelo::vprinter::VirtualPrinter::Instance().LibraryEvents())
        if (e.rfind("BreloComm", 0) == 0) out.push_back(e);
    return out;
}

}  // namespace

TEST_F(FrameTest, StartUpRunsItsStepsInOrderAndLoadsBothLibraries) {
    brelo::WritePrivateProfileString(u"LOG", u"SETLOG", u"YES", (Prog() + "BRELO_Plastora.ini").toStdString());
    brelo::vprinter::VirtualPrinter::Instance().ClearLibraryEvents();
    {
        CDApp app(TestNeighbours());
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_TRUE(app.LoadingClosedBeforeShow());
        EXPECT_EQ(app.Steps(), QStringList({"loading shown", "frame created", "loading closed", "frame shown"}));
        EXPECT_EQ(app.MainFrame()->windowTitle(), GetProductNameText());
        // BreloComm2 first, then BreloCommP; both stay loaded while the frame lives.
        EXPECT_EQ(PrinterLibraryEvents(), (std::vector<std::string>{"BreloComm2 (load)", "BreloCommP (load)"}));
        EXPECT_TRUE(g_BreloComm2Commander.IsLoaded());
        EXPECT_TRUE(g_BreloCommander.IsLoaded());
        const QStringList lines = TraceLines();
        const int close = IndexOf(lines, "[CDApp::InitInstance] Close Loading");
        const int update = IndexOf(lines, "[CDApp::InitInstance] UpdateWindow");
        const int wizard = IndexOf(lines, "[CMainFrame::CreateWizard] CreateWizard");
        const int icon = IndexOf(lines, "[CDApp::InitInstance] Set Icon");
        ASSERT_GE(close, 0);
        EXPECT_LT(close, update);
        EXPECT_LT(update, wizard);
        EXPECT_LT(wizard, icon);
        app.ExitInstance();
    }
    // Destroying the frame unloads BreloComm2, then BreloCommP.
    EXPECT_EQ(PrinterLibraryEvents(), (std::vector<std::string>{"BreloComm2 (load)", "BreloCommP (load)",
                                                                 "BreloComm2 (unload)", "BreloCommP (unload)"}));
    EXPECT_FALSE(g_BreloCommander.IsLoaded());
}

TEST_F(FrameTest, WithoutBreloComm2TheOtherLibraryIsNotTried) {
    Unlink("BreloComm2.so");
    brelo::vprinter::VirtualPrinter::Instance().ClearLibraryEvents();
    auto frame = MakeFrame();
    EXPECT_TRUE(frame->IsCreated());
    EXPECT_FALSE(g_BreloComm2Commander.IsLoaded());
    EXPECT_FALSE(g_BreloCommander.IsLoaded());
    EXPECT_TRUE(PrinterLibraryEvents().empty());
}

TEST_F(FrameTest, MissingMessageDatabaseGivesUpTheFrame) {
    Unlink("BRELO.db");
    CMainFrame frame;
    EXPECT_FALSE(frame.OnCreate());
}

// A frame given nothing of the rooms above goes on without them: no data
// view or pane contents, no print manager, every dialog unavailable.
TEST_F(FrameTest, FrameGivenNothingGoesOnWithoutTheParts) {
    CMainFrame frame;
    ASSERT_TRUE(frame.OnCreate());
    frame.SwitchView(1);
    EXPECT_EQ(frame.DataView(), nullptr);
    EXPECT_EQ(frame.PropertiesPaneWindow(), nullptr);
    EXPECT_EQ(frame.PreviewFieldsDialog(), nullptr);
    EXPECT_EQ(frame.RunNewProjectDialog(), -1);
    EXPECT_EQ(frame.SelectPrinterForPrint(), 2);
    EXPECT_EQ(g_BreloDB.User().DriverModelType(), 0);
    for (int id : {1077, 1176, 2379, 1168}) frame.OnCommand(id);
    frame.RunTemplateWizard();
    frame.OnDestroy();
}

TEST_F(FrameTest, WizardStartsOnlyWhenTheSettingsFileAsks) {
    const std::string ini = (Prog() + "BRELO_Plastora.ini").toStdString();
    int runs = 0;
    stubs_.templateWizard = [&] {
        ++runs;
        return brelo::IDCANCEL;
    };
    {
        // No settings file: it is created with AUTO_START=YES and the wizard
        // runs once, 500 ms later.
        auto frame = MakeFrame();
        frame->CreateWizard();
        EXPECT_EQ(brelo::GetPrivateProfileString(u"Template", u"AUTO_START", u"", ini), u"YES");
        EXPECT_TRUE(frame->IsTimerArmed(kWizardTimer));
        EXPECT_TRUE(brelo::PumpMessagesUntil([&] { return runs == 1; }, 5000));
        EXPECT_FALSE(frame->IsTimerArmed(kWizardTimer));
        brelo::PumpMessagesUntil([] { return false; }, 700);
        EXPECT_EQ(runs, 1);
    }
    {
        // A settings file without the value leaves the wizard off.
        brelo::WritePrivateProfileString(u"Template", u"AUTO_START", u"", ini);
        auto frame = MakeFrame();
        frame->CreateWizard();
        EXPECT_FALSE(frame->IsTimerArmed(kWizardTimer));
    }
    {
        // A file named on the command line: no wizard.
        brelo::WritePrivateProfileString(u"Template", u"AUTO_START", u"YES", ini);
        CDApp app(TestNeighbours());
        ASSERT_TRUE(app.InitInstance({CopyDemo()}));
        EXPECT_FALSE(app.MainFrame()->WizardRequested());
        EXPECT_EQ(g_BreloDB.m_open_state, 2);
        app.ExitInstance();
    }
}

TEST_F(FrameTest, RecordTimerLoadsTheProjectRecordsOnce) {
    auto frame = MakeFrame();
    g_bTraceLog = true;
    ASSERT_TRUE(frame->OpenProject(CopyDemo()));
    EXPECT_EQ(g_BreloDB.m_open_type, 2);
    frame->SetWorkspace(false);
    frame->SetWorkspace(false);
    EXPECT_EQ(frame->RecordLoadArmCount(), 1);
    EXPECT_TRUE(frame->IsTimerArmed(kRecordLoadTimer));
    EXPECT_TRUE(brelo::PumpMessagesUntil([] { return g_BreloDB.m_recordset_loaded == 1; }, 5000));
    // The record set of all rows was asked for, into the data view's grid.
    EXPECT_GE(IndexOf(TraceLines(), "[CBreloDB::SQLite_GetRecordSetThroughScope] START"), 0);
    EXPECT_EQ(g_BreloDB.m_grid, static_cast<RecordGrid*>(FrameDataView(*frame)->MainView()->Grid()));
    // Back and forth again: the records are loaded, no second timer.
    frame->SetWorkspace(true);
    frame->SetWorkspace(false);
    EXPECT_EQ(frame->RecordLoadArmCount(), 1);
}

// A print run dialog whose engine is busy or idle as the test says.
struct RunDialog : CBreloPrintDlg {
    bool busy = false;
    bool HasJobs() const override { return busy; }
};

TEST_F(FrameTest, CloseIsRefusedWhilePrintRunsHaveJobs) {
    auto frame = MakeFrame();
    ASSERT_NE(g_pPrintManager, nullptr);
    auto* idle = new RunDialog;
    auto* busy = new RunDialog;
    busy->busy = true;
    g_pPrintManager->AddPrintDlg(idle);
    g_pPrintManager->AddPrintDlg(busy);
    frame->SelectRibbonTab(5);
    dialogs_ = nullptr;
    {
        brelo::testing::ScriptedDialogs boxes;
        boxes.AnswerMessageBox(brelo::IDOK, LookupMsgText("M0046").toStdU16String());
        EXPECT_FALSE(frame->OnClose());
        EXPECT_EQ(boxes.UnexpectedCount(), 0);
    }
    // Nothing else happened: the database tab is still selected.
    EXPECT_EQ(frame->Ribbon()->SelectedTab(), 5);
    busy->busy = false;
    EXPECT_TRUE(frame->OnClose());
    EXPECT_EQ(frame->Ribbon()->SelectedTab(), 0);
    // The manager owns its dialogs and frees them with itself.
    frame->OnDestroy();
    EXPECT_EQ(g_pPrintManager, nullptr);
}

TEST_F(FrameTest, ClosingWithAnOpenProjectSavesItsProjectFile) {
    auto frame = MakeFrame();
    const QString cbp = CopyDemo();
    ASSERT_TRUE(frame->OpenProject(cbp));
    QFile::remove(cbp);
    EXPECT_TRUE(frame->OnClose());
    EXPECT_TRUE(QFileInfo::exists(cbp));
}

TEST_F(FrameTest, CancelOnAModifiedFreeDesignKeepsTheFrameOpen) {
    auto frame = MakeFrame();
    frame->DesignView()->Document()->SetModifiedFlag(true);
    dialogs_ = nullptr;
    brelo::testing::ScriptedDialogs boxes;
    boxes.AnswerMessageBox(brelo::IDCANCEL);
    EXPECT_FALSE(frame->OnClose());
    EXPECT_TRUE(frame->DesignView()->Document()->IsModified());
    boxes.AnswerMessageBox(brelo::IDOK);
    EXPECT_TRUE(frame->OnClose());
}

TEST_F(FrameTest, OpenRequestsCarryTheirPathAsCopiedData) {
    auto frame = MakeFrame();
    const std::u16string path = CopyDemo().toStdU16String();
    std::u16string block = path + u'\0';
    brelo::COPYDATASTRUCT cds;
    cds.dwData = kOpenRequestData;
    cds.cbData = static_cast<std::uint32_t>(block.size() * 2);
    cds.lpData = block.data();
    EXPECT_EQ(brelo::SendMessage(frame->Handle(), brelo::WM_COPYDATA, 0, reinterpret_cast<brelo::LPARAM>(&cds)), 1);
    EXPECT_EQ(g_BreloDB.m_open_state, 2);
    EXPECT_EQ(RecentFiles()[0].toStdU16String(), path);
    // A command's lParam is a control, never a path: it is not read.
    EXPECT_EQ(brelo::SendMessage(frame->Handle(), brelo::WM_COMMAND, 1179, 0x1234), 0);
    // A block of another kind, or an odd size, opens nothing.
    ResetDb();
    cds.dwData = 7;
    EXPECT_EQ(brelo::SendMessage(frame->Handle(), brelo::WM_COPYDATA, 0, reinterpret_cast<brelo::LPARAM>(&cds)), 0);
    cds.dwData = kOpenRequestData;
    cds.cbData = 3;
    EXPECT_EQ(brelo::SendMessage(frame->Handle(), brelo::WM_COPYDATA, 0, reinterpret_cast<brelo::LPARAM>(&cds)), 0);
    EXPECT_EQ(g_BreloDB.m_open_state, 1);
}

TEST_F(FrameTest, DropOpensTheFirstNamedFileOnly) {
    auto frame = MakeFrame();
    const QString demo = CopyDemo();
    frame->OnDropFiles({QString(), demo, Prog() + "other.cbp"});
    EXPECT_EQ(g_BreloDB.m_open_state, 2);
    EXPECT_EQ(RecentFiles().GetSize(), 1);
}

TEST_F(FrameTest, WaitCursorMessagesNestAndBalance) {
    auto frame = MakeFrame();
    BeginFrameWaitCursor();
    BeginFrameWaitCursor();
    EXPECT_EQ(FrameWaitCursorDepth(), 2);
    EndFrameWaitCursor();
    EndFrameWaitCursor();
    EndFrameWaitCursor();
    EXPECT_EQ(FrameWaitCursorDepth(), 0);
}

TEST(RecentFileList, LastProjectKeepsAtMost32AndShortensNames) {
    brelo::testing::ScopedBreloRoot root;
    CRecentFileList list;
    list.Add(QStringLiteral("/p/b.cbp.old"));
    list.Add(QStringLiteral("/p/a.cbd"));
    // The most recent entry is a design; the next one holds ".cbp" inside a
    // longer extension and counts.
    EXPECT_EQ(list.FindLastProject(), QStringLiteral("/p/b.cbp.old"));
    CRecentFileList none;
    none.Add(QStringLiteral("/p/a.cbd"));
    EXPECT_TRUE(none.FindLastProject().isEmpty());
    for (int i = 0; i < 40; ++i) list.Add(QStringLiteral("/some/rather/long/folder/name/card%1.cbp").arg(i));
    EXPECT_EQ(list.GetSize(), 32);
    EXPECT_EQ(list[0], QStringLiteral("/some/rather/long/folder/name/card39.cbp"));
    EXPECT_LE(list.GetDisplayName(0).size(), 30);
    EXPECT_TRUE(list.GetDisplayName(0).endsWith(QStringLiteral("card39.cbp")));
    // Projects of one name in different folders show the folders nearest
    // them, each within the length.
    CRecentFileList demos;
    const QStringList paths = {QStringLiteral("/home/someone/Documents/Brelo/Demo/Demo.cbp"),
                               QStringLiteral("/home/someone/Documents/Brelo/Demo2/Demo.cbp"),
                               QStringLiteral("/home/someone/Documents/Old/Demo/Demo.cbp"),
                               QStringLiteral("/home/someone/Documents/Brelo/Copies/Demo/Demo.cbp")};
    for (const QString& p : paths) demos.Add(p);
    QStringList shown;
    for (int i = 0; i < demos.GetSize(); ++i) shown << demos.GetDisplayName(i);
    EXPECT_EQ(shown, (QStringList{"/home/.../Copies/Demo/Demo.cbp", "/home/.../Old/Demo/Demo.cbp",
                                  "/home/.../Brelo/Demo2/Demo.cbp", "/home/.../Brelo/Demo/Demo.cbp"}));
    CRecentFileList deep;
    deep.Add(QStringLiteral("/a-very-long-first-folder/x/Demo.cbp"));
    deep.Add(QStringLiteral("/r/a-folder-name-too-long-to-keep/Demo.cbp"));
    EXPECT_EQ(deep.GetDisplayName(0), QStringLiteral("/r/.../Demo.cbp"));
    EXPECT_EQ(deep.GetDisplayName(1), QStringLiteral(".../x/Demo.cbp"));
    list.WriteList();
    CRecentFileList again;
    again.ReadList();
    EXPECT_EQ(again.Entries(), list.Entries());
}
