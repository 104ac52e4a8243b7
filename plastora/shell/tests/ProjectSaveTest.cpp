// Saving a project with its backup copies, the backup dialog of a project
// whose files differ from them, the open dialog, the "New Project" dialog,
// the printer check and the frame's card-database and record commands.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTimer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QDate>
#include <QUrl>
#include <cstring>

#include "FrameFixture.h"
#include "app/FrameParts.h"
#include "dataviews/DataView.h"
#include "document/DocDevBlock.h"
#include "framework/Messages.h"
#include "platform/Profile.h"
#include "shell/BackupDlg.h"
#include "core/Globals.h"
#include "shell/Neighbours.h"
#include "shell/NewProjectDlg.h"
#include "shell/SelPrinterDlg.h"
#include "vprinter/VirtualPrinter.h"
#include "shell/SpreadList.h"

using brelo::vprinter::VirtualPrinter;

namespace {

int BoxesSaying(const brelo::testing::ScriptedDialogs& d, const char* key) {
    const std::u16string text = LookupMsgText(key).toStdU16String();
    int n = 0;
    for (const auto& b : d.MessageBoxes()) n += b.text == text;
    return n;
}

QString Sqlite3(const QString& db, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db, sql});
    if (!p.waitForFinished(30000)) return QStringLiteral("<timeout>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QByteArray Md5(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5);
}

// The user's home in the test's own folder, so the dialogs' documents
// folder is made there.
struct ScopedHome {
    explicit ScopedHome(const std::string& dir) : old_(qgetenv("HOME")) { qputenv("HOME", QByteArray::fromStdString(dir)); }
    ~ScopedHome() { qputenv("HOME", old_); }
    QByteArray old_;
};

QString BackupKey(const QString& cbp) {
    return QString::fromStdU16String(
        brelo::GetPrivateProfileString(u"BACKUP", u"Backup", u"", QFile::encodeName(cbp).toStdString()));
}

}  // namespace

TEST_F(FrameTest, SaveAsksOnlyWhenSomethingChangedAndCancelKeepsThePrintMarks) {
    auto frame = MakeFrame();
    const QString cbp = CopyDemo();
    ASSERT_TRUE(frame->OpenProject(cbp));
    const QString db = g_BreloDB.m_db_path, cbd = g_BreloDB.m_cbd_path;
    const QString backupDb = g_BreloDB.m_backup_db;
    // Opening marks the project file as not properly closed, and its backup
    // copy holds what the open wrote: an untouched project asks nothing.
    EXPECT_EQ(BackupKey(cbp), "FALSE");
    EXPECT_EQ(Md5(cbp), Md5(g_BreloDB.m_backup_cbp.str()));
    EXPECT_EQ(frame->SaveProject(), 1);
    EXPECT_EQ(BoxesSaying(*dialogs_, "M0160"), 0);
    // Yes saves and refreshes every backup copy, after which saving asks
    // nothing.
    frame->DesignView()->Document()->SetModifiedFlag(true);
    dialogs_->AnswerMessageBox(brelo::IDYES, LookupMsgText("M0160").toStdU16String());
    EXPECT_EQ(frame->SaveProject(), 1);
    EXPECT_EQ(BackupKey(cbp), "TRUE");
    EXPECT_EQ(Md5(cbp), Md5(g_BreloDB.m_backup_cbp.str()));
    frame->SaveProject();
    EXPECT_EQ(BoxesSaying(*dialogs_, "M0160"), 1);

    // A card printed since: No takes back design and project file but
    // never the card database, so the mark stays.
    g_BreloDB.CloseDB();
    ASSERT_EQ(Sqlite3(db, "UPDATE Demo_tbl SET PRTMARK='*' WHERE INDEX_=1; SELECT changes();"), "1");
    QFile::remove(cbd);
    ASSERT_TRUE(QFile::copy(g_BreloDB.m_backup_cbd.str(), cbd));
    frame->DesignView()->Document()->SetModifiedFlag(true);
    dialogs_->AnswerMessageBox(brelo::IDNO, LookupMsgText("M0160").toStdU16String());
    EXPECT_EQ(frame->SaveProject(), 1);
    EXPECT_EQ(BoxesSaying(*dialogs_, "M0160"), 2);
    EXPECT_FALSE(frame->DesignView()->Document()->IsModified());
    EXPECT_EQ(Sqlite3(db, "SELECT PRTMARK FROM Demo_tbl WHERE INDEX_=1;"), "*");
    EXPECT_EQ(Md5(cbd), Md5(g_BreloDB.m_backup_cbd.str()));
    EXPECT_EQ(BackupKey(cbp), "TRUE");
    // What was kept is the new last save: the printed card is in the backup
    // copy too, and saving again asks nothing.
    EXPECT_EQ(Sqlite3(backupDb, "SELECT PRTMARK FROM Demo_tbl WHERE INDEX_=1;"), "*");
    EXPECT_EQ(frame->SaveProject(), 1);
    EXPECT_EQ(BoxesSaying(*dialogs_, "M0160"), 2);
    EXPECT_EQ(FrameWaitCursorDepth(), 0);
}

TEST_F(FrameTest, OpenDialogRefusesTheProjectAlreadyOpen) {
    auto frame = MakeFrame();
    const QString cbp = CopyDemo();
    ASSERT_TRUE(frame->OpenProject(cbp));
    dialogs_->AnswerFileDialog({cbp});
    frame->OnCommand(ID_PROJECT_OPEN);
    ASSERT_EQ(dialogs_->FileDialogs().size(), 1u);
    const auto req = dialogs_->FileDialogs().front();
    EXPECT_EQ(req.filter, "cbp, cbd files (*.cbp,*.cbd)|*.cbp;*.cbd|");
    EXPECT_EQ(req.defaultExt, "cbp");
    EXPECT_EQ(req.initialPath, cbp);  // the last project
    EXPECT_EQ(BoxesSaying(*dialogs_, "M0070"), 1);
    EXPECT_EQ(g_BreloDB.m_open_state, 2);
    EXPECT_EQ(QString(g_BreloDB.m_cbp_path), cbp);
}

TEST_F(FrameTest, BackupDialogTakesBackOnlyTickedFilesThatDiffer) {
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OpenProject(CopyDemo()));
    frame->SaveCBP();  // every file equals its backup copy
    g_BreloDB.CloseDB();
    const QString db = g_BreloDB.m_db_path, cbd = g_BreloDB.m_cbd_path, cbp = g_BreloDB.m_cbp_path;
    ASSERT_EQ(Sqlite3(db, "DELETE FROM Demo_tbl WHERE INDEX_=2; SELECT changes();"), "1");
    const QByteArray cbdBefore = Md5(cbd);
    g_bTraceLog = true;
    {
        CBackupDlg dlg;
        ASSERT_TRUE(dlg.Create());
        EXPECT_EQ(dlg.m_differs, (std::array<bool, 3>{false, false, true}));
        EXPECT_EQ(dlg.GetDlgItemText(2390), "Same File");
        EXPECT_EQ(dlg.GetDlgItemText(2393), "Same File");
        EXPECT_TRUE(dlg.GetDlgItemText(2394).startsWith("Current Folder: 20"));
        EXPECT_TRUE(dlg.GetDlgItemText(2395).startsWith("Backup Folder: 20"));
        EXPECT_EQ(dlg.IsDlgButtonChecked(2394), brelo::BST_CHECKED);  // keep, unless told
        // A restore ticked for a file that does not differ copies nothing.
        dlg.CheckRadioButton(2390, 2391, 2391);
        dlg.CheckRadioButton(2394, 2395, 2395);
        dlg.OnButtonOKClicked();
    }
    EXPECT_EQ(Sqlite3(db, "SELECT COUNT(*) FROM Demo_tbl;"), "8");
    EXPECT_EQ(Md5(cbd), cbdBefore);
    EXPECT_EQ(BoxesSaying(*dialogs_, "M0124"), 0);
    const QStringList trace = TraceLines();
    EXPECT_FALSE(trace.filter("COPY CBD").size());
    EXPECT_EQ(trace.filter("COPY DB").size(), 1);

    // The design cannot be replaced (a folder stands in its place), the
    // project file can: both are tried, M0124 is told once.
    QFile::remove(cbd);
    QDir().mkpath(cbd);
    QFile f(cbp);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("x");
    f.close();
    {
        CBackupDlg dlg;
        ASSERT_TRUE(dlg.Create());
        EXPECT_TRUE(dlg.m_differs[0] && dlg.m_differs[1]);
        dlg.CheckRadioButton(2390, 2391, 2391);
        dlg.CheckRadioButton(2392, 2393, 2393);
        dlg.OnButtonOKClicked();
    }
    EXPECT_EQ(BoxesSaying(*dialogs_, "M0124"), 1);
    EXPECT_EQ(Md5(cbp), Md5(g_BreloDB.m_backup_cbp.str()));
    QDir(cbd).removeRecursively();
}

TEST(PrinterCheck, ResultsOfTheInitialCheck) {
    brelo::testing::TempDir dir;
    brelo::testing::ScriptedDialogs dialogs;
    dialogs.AllowUnexpected(true);
    const std::string ini = dir.path() + "/BRELO_Plastora.ini";
    struct Case {
        int check;
        const char16_t* ipList;  // null: no settings file
        bool dialog;
        const char* message;
    } cases[] = {
        {0, nullptr, true, nullptr},   {1, u"a|b", false, "M0036"},  {2, u"10.0.0.5|10.0.0.6", true, nullptr},
        {2, u"|", true, nullptr},      {2, u"", false, "M0035"},     {2, nullptr, false, "M0035"},
        {3, nullptr, false, "M0050"},  {4, nullptr, false, "M0001"}, {-7, nullptr, true, nullptr},
    };
    for (const auto& c : cases) {
        QFile::remove(QString::fromStdString(ini));
        if (c.ipList) brelo::WritePrivateProfileString(u"IPLIST", u"IPLIST", c.ipList, ini);
        const size_t before = dialogs.MessageBoxes().size();
        EXPECT_EQ(PrinterCheckAllowsDialog(c.check, ini), c.dialog) << c.check;
        const auto boxes = dialogs.MessageBoxes();
        if (c.message) {
            ASSERT_EQ(boxes.size(), before + 1) << c.check;
            EXPECT_EQ(boxes.back().text, LookupMsgText(c.message).toStdU16String()) << c.check;
        } else {
            EXPECT_EQ(boxes.size(), before) << c.check;
        }
    }
}

// What the printer selection dialog showed when it ran: its printer list
// and card count, read from the event loop of the modal dialog and then
// cancelled.
struct SelectionSeen {
    int runs = 0;
    QStringList printers;
    QString cards;
};

void CancelSelectionWhenShown(SelectionSeen& seen) {
    QTimer::singleShot(0, [&seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        ++seen.runs;
        seen.printers.clear();
        for (QComboBox* combo : modal->findChildren<QComboBox*>())
            for (int i = 0; i < combo->count(); ++i) seen.printers << combo->itemText(i);
        for (QLineEdit* edit : modal->findChildren<QLineEdit*>())
            if (edit->isReadOnly()) seen.cards = edit->text();
        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
    });
}

int DeviceListReads() {
    int n = 0;
    for (const std::string& name : VirtualPrinter::Instance().CallNames())
        n += name == "BreloP_GetDeviceList" || name == "BreloCommEx_GetDeviceList2";
    return n;
}

TEST_F(FrameTest, PrinterCheckGathersRowsAndPrinters) {
    // One local printer of each library.
    const QString printers = QString::fromStdString(root_.path()) + QStringLiteral("/printers.ini");
    {
        QFile f(printers);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Printers]\nCount=2\n"
                "[Printer1]\nLibrary=P\nName=BRELO-P\nDeviceName=BRELO-P [Port: USB001]\nModules=0x10,0x40\n"
                "[Printer2]\nLibrary=2\nName=BRELO-K\nDeviceName=BRELO-K [Port: COM3]\n");
    }
    ASSERT_TRUE(VirtualPrinter::Instance().Configure(printers.toStdString()));
    auto frame = MakeFrame();
    SelectionSeen seen;
    // No records: M0050 and no dialog.
    CancelSelectionWhenShown(seen);
    EXPECT_EQ(frame->SelectPrinterForPrint(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(BoxesSaying(*dialogs_, "M0050"), 1);
    EXPECT_EQ(seen.runs, 0);

    ASSERT_TRUE(frame->OpenProject(CopyDemo()));
    frame->SetWorkspace(false);
    ASSERT_TRUE(brelo::PumpMessagesUntil([] { return g_BreloDB.m_recordset_loaded == 1; }, 5000));
    SpreadList* grid = FrameDataView(*frame)->MainView()->Grid();
    ASSERT_GE(grid->GetMaxRows(), 8);
    // Right after opening, the record under the cursor is printed.
    VirtualPrinter::Instance().ClearCallLog();
    CancelSelectionWhenShown(seen);
    EXPECT_EQ(frame->SelectPrinterForPrint(), 2);
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(seen.cards, "1");
    EXPECT_EQ(seen.printers, QStringList({"BRELO-P [Port: USB001]", "BRELO-K [Port: COM3]"}));
    // The check and the dialog share one reading of each device list.
    EXPECT_EQ(DeviceListReads(), 2);

    // The selected row being printed: the first record below it not
    // printed yet; every row from there to the last printed: nothing is
    // left to print (M0050); all rows selected and printed or printing: M0001.
    grid->SelectSingleRow(2);
    grid->SetActiveCell(1, 2);
    grid->SetRow(2);
    grid->SetRowColor(0x0000FF00);
    CancelSelectionWhenShown(seen);
    EXPECT_EQ(frame->SelectPrinterForPrint(), 2);
    EXPECT_EQ(seen.runs, 2);
    EXPECT_EQ(seen.cards, "1");
    const int last = grid->GetMaxRows();
    grid->SelectSingleRow(last);
    grid->SetActiveCell(1, last);
    grid->SetRow(last);
    grid->SetRowColor(0x0000FF00);
    CancelSelectionWhenShown(seen);
    EXPECT_EQ(frame->SelectPrinterForPrint(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(BoxesSaying(*dialogs_, "M0050"), 2);
    EXPECT_EQ(seen.runs, 2);

    // No local printer (device-list result 2) but network printers in the
    // settings file: the dialog runs and offers them, with the rows the
    // check gathered.
    brelo::WritePrivateProfileString(u"IPLIST", u"IPLIST", u"10.0.0.5|10.0.0.6|",
                                     (Prog() + QStringLiteral("BRELO_Plastora.ini")).toStdString());
    grid->SelectSingleRow(3);
    VirtualPrinter::Instance().ClearCallLog();
    VirtualPrinter::Instance().InjectResult("BreloP_GetDeviceList", 2);
    CancelSelectionWhenShown(seen);
    EXPECT_EQ(frame->SelectPrinterForPrint(), 2);
    EXPECT_EQ(seen.runs, 3);
    EXPECT_EQ(seen.printers, QStringList({"10.0.0.5", "10.0.0.6"}));
    EXPECT_EQ(seen.cards, "1");
    EXPECT_EQ(BoxesSaying(*dialogs_, "M0035"), 0);
    EXPECT_EQ(DeviceListReads(), 2);
    // Without them: M0035 and no dialog.
    QFile::remove(Prog() + QStringLiteral("BRELO_Plastora.ini"));
    VirtualPrinter::Instance().InjectResult("BreloP_GetDeviceList", 2);
    CancelSelectionWhenShown(seen);
    EXPECT_EQ(frame->SelectPrinterForPrint(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(BoxesSaying(*dialogs_, "M0035"), 1);
    EXPECT_EQ(seen.runs, 3);
    EXPECT_EQ(FrameWaitCursorDepth(), 0);
    QFile::remove(printers);
    VirtualPrinter::Instance().Configure();
}

TEST_F(FrameTest, RecordCommandsOfTheFrame) {
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OpenProject(CopyDemo()));
    frame->SetWorkspace(false);
    ASSERT_TRUE(brelo::PumpMessagesUntil([] { return g_BreloDB.m_recordset_loaded == 1; }, 5000));
    SpreadList* grid = FrameDataView(*frame)->MainView()->Grid();

    // Filters: the printed filter after another resets the page; its query
    // quotes the table.
    g_BreloDB.m_page_first = 7;
    frame->OnCommand(ID_FILTER_NOT_PRINTED);
    EXPECT_EQ(g_BreloDB.m_print_filter, 2);
    EXPECT_TRUE(frame->Ribbon()->IsChecked(1172));
    frame->OnCommand(ID_FILTER_PRINTED);
    EXPECT_EQ(g_BreloDB.m_print_filter, 1);
    EXPECT_FALSE(frame->Ribbon()->IsChecked(1172));
    EXPECT_TRUE(g_BreloDB.m_card_db->GetBeforeQuery().sql.contains("\"Demo_tbl\""));
    frame->OnCommand(ID_FILTER_ALL_RECORDS);
    EXPECT_GE(grid->GetMaxRows(), 8);

    // Deleting while the current row is being printed: M0046, nothing gone.
    grid->SetRow(1);
    grid->SetCol(1);
    grid->SetRowColor(0x0000FF00);
    frame->OnCommand(ID_DELETE_RECORDS);
    EXPECT_EQ(BoxesSaying(*dialogs_, "M0046"), 1);
    EXPECT_EQ(FrameWaitCursorDepth(), 0);
    EXPECT_EQ(Sqlite3(g_BreloDB.m_db_path, "SELECT COUNT(*) FROM Demo_tbl;"), "8");
    // The same with the green row clicked and the grid's cursor left on
    // another row: the rows the delete would take are what count.
    grid->SetRowColor(brelo::SS_COLOR_DEFAULT);
    grid->SetRow(3);
    grid->SetRowColor(0x0000FF00);
    frame->show();
    QApplication::processEvents();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 2)).center());
    ASSERT_EQ(grid->GetNextSelRow(0), 3);
    grid->SetRow(1);
    frame->OnCommand(ID_DELETE_RECORDS);
    EXPECT_EQ(BoxesSaying(*dialogs_, "M0046"), 2);
    EXPECT_EQ(Sqlite3(g_BreloDB.m_db_path, "SELECT COUNT(*) FROM Demo_tbl;"), "8");
    grid->SetRow(3);
    grid->SetRowColor(brelo::SS_COLOR_DEFAULT);
    // Printed Records with none printed: the pane no longer shows a record.
    grid->SelModeSendMessage(1, 0, 0, 0);
    grid->SelModeSendMessage(6, 1, 1, grid->GetMaxRows());
    dialogs_->AnswerMessageBox(brelo::IDOK, LookupMsgText("M0048").toStdU16String());
    frame->OnCommand(ID_MARK_NOT_PRINTED);
    ASSERT_EQ(Sqlite3(g_BreloDB.m_db_path, "SELECT COUNT(*) FROM Demo_tbl WHERE PRTMARK = '*';"), "0");
    RecordGrid* pane = g_BreloDB.m_pane_grid;
    ASSERT_TRUE(pane);
    auto paneTexts = [&] {
        QString all;
        for (int r = 1; r <= pane->GetMaxRows(); ++r) {
            pane->SetCol(1), pane->SetRow(r);
            all += pane->GetText();
        }
        return all;
    };
    ASSERT_FALSE(paneTexts().isEmpty());
    frame->OnCommand(ID_FILTER_PRINTED);
    EXPECT_EQ(grid->GetMaxRows(), 0);
    EXPECT_EQ(paneTexts(), "");
    for (const void* p : g_BreloDB.m_preview) EXPECT_EQ(p, nullptr);
    frame->OnCommand(ID_FILTER_ALL_RECORDS);

    // Edit card: two selected rows are refused; without a selection the
    // record of the active cell (the one the record view shows) is edited.
    int edited = -1;
    stubs_.editRecord = [&] {
        edited = g_BreloDB.m_cur_row;
        return brelo::IDOK;
    };
    grid->SelectSingleRow(2);
    grid->SelModeSendMessage(6, 1, 2, 3);
    frame->OnCommand(ID_EDIT_RECORD);
    EXPECT_EQ(BoxesSaying(*dialogs_, "M0047"), 1);
    EXPECT_EQ(edited, -1);
    grid->SelModeSendMessage(1, 0, 0, 0);
    grid->SetActiveCell(1, 4);
    frame->OnCommand(ID_EDIT_RECORD);
    EXPECT_EQ(edited, 4);

    // Print history: the dialog starts at this month's log even without a
    // log folder; only a log file goes to the desktop.
    std::vector<QUrl> opened;
    stubs_.openWithDesktop = [&](const QUrl& u) {
        opened.push_back(u);
        return true;
    };
    const QString dir = g_BreloDB.m_project_dir;
    const QString script = dir + "run.sh";
    QFile s(script);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.close();
    QFile log(dir + "old.log");
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();
    dialogs_->AnswerFileDialog({script});
    dialogs_->AnswerFileDialog({dir + "old.log"});
    const QString cwd = QDir::currentPath();
    frame->OnCommand(ID_PRINT_HISTORY);
    frame->OnCommand(ID_PRINT_HISTORY);
    EXPECT_EQ(QDir::currentPath() + "/", dir);
    QDir::setCurrent(cwd);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(dialogs_->FileDialogs().front().initialPath,
              dir + QString::asprintf("PrintLog/Print-%04d%02d.log", today.year(), today.month()));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().toLocalFile(), dir + "old.log");
    stubs_.openWithDesktop = nullptr;

    // A design with data fields is never replaced.
    ASSERT_GT(g_BreloDB.m_cbd_imagecnt, 0);
    frame->OnCommand(ID_REPLACE_DESIGN);
    EXPECT_EQ(BoxesSaying(*dialogs_, "M0044"), 1);

    // Closing the card database empties the previews.
    dialogs_->AnswerMessageBox(brelo::IDOK, LookupMsgText("M0054").toStdU16String());
    frame->OnCommand(ID_CLOSE_DATABASE);
    EXPECT_EQ(g_BreloDB.m_recordset_loaded, 0);
    for (const void* p : g_BreloDB.m_preview) EXPECT_EQ(p, nullptr);
}

TEST_F(FrameTest, ReplacingTheDesignChecksTheNewFileFirst) {
    auto frame = MakeFrame();
    const QString cbp = CopyDemo();
    const QString dir = QFileInfo(cbp).absolutePath() + "/";
    // A project of a design without data fields.
    g_BreloDB.m_open_state = 2;
    ASSERT_TRUE(frame->OpenProject(cbp));
    g_BreloDB.m_cbd_imagecnt = 0;
    const QByteArray before = Md5(g_BreloDB.m_cbd_path);
    // A chosen file that cannot be opened leaves the project's design.
    dialogs_->AnswerFileDialog({dir + "gone.cbd"});
    frame->OnCommand(ID_REPLACE_DESIGN);
    EXPECT_EQ(Md5(g_BreloDB.m_cbd_path), before);
    EXPECT_EQ(g_BreloDB.m_reload_flag, 1);
}

TEST_F(FrameTest, NewProjectDialogChecksAndCreates) {
    ScopedHome home(root_.path());
    auto frame = MakeFrame();
    const QString loc = QString::fromStdString(root_.path()) + "/Projects/";
    QDir().mkpath(loc + "Taken");
    const QString design = QFileInfo(CopyDemo()).absolutePath() + "/Demo.cbd";
    CNewProjectDlg dlg(frame.get());
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.GetDlgItemText(1825), "<Enter_Name>");
    EXPECT_EQ(dlg.GetDlgItemText(1824), QString::fromStdString(root_.path()) + "/Documents/" + GetProductNameText() + "/");
    EXPECT_FALSE(dlg.GetDlgItem(1780)->isEnabled());
    // A click into the untouched name empties it.
    QTest::mouseClick(dlg.GetDlgItem(1825), Qt::LeftButton);
    EXPECT_EQ(dlg.GetDlgItemText(1825), "");
    dlg.SetDlgItemText(1825, "<Enter_Name>");
    // Unchecking the import box empties the chosen file.
    dlg.CheckDlgButton(1653, brelo::BST_CHECKED);
    dlg.OnBnClickedCheckImport();
    EXPECT_TRUE(dlg.GetDlgItem(1555)->isEnabled());
    dialogs_->AnswerFileDialog({design});
    dlg.OnBnClickedBtnImportFile();
    EXPECT_EQ(dlg.GetDlgItemText(1780), design);
    dlg.CheckDlgButton(1653, brelo::BST_UNCHECKED);
    dlg.OnBnClickedCheckImport();
    EXPECT_EQ(dlg.GetDlgItemText(1780), "");

    // The placeholder name and a folder that exists come back to the user.
    dialogs_->AnswerFileDialog({loc});
    dlg.OnBnClickedBtnLocation();
    EXPECT_EQ(dlg.GetDlgItemText(1824), loc);
    struct Case {
        const char* name;
        const char* message;
    } refused[] = {{"<Enter_Name>", "M0030"}, {"Taken", "M0028"}, {"", "M0031"}};
    for (const auto& c : refused) {
        dlg.SetDlgItemText(1825, c.name);
        dlg.OnBnClickedBtnSetProject();
        EXPECT_EQ(BoxesSaying(*dialogs_, c.message), 1) << c.name;
        EXPECT_TRUE(dlg.widget()->isVisible()) << c.name;
        EXPECT_EQ(g_BreloDB.m_open_state, 1) << c.name;
    }
    // With an imported design: the folder, its files and the card table.
    dlg.CheckDlgButton(1653, brelo::BST_CHECKED);
    dlg.OnBnClickedCheckImport();
    dlg.SetDlgItemText(1780, design);
    dlg.SetDlgItemText(1825, "Badge");
    dlg.OnBnClickedBtnSetProject();
    EXPECT_EQ(dlg.Result(), brelo::IDOK);
    EXPECT_EQ(g_BreloDB.m_open_state, 2);
    EXPECT_EQ(g_BreloDB.m_open_type, 2);
    for (const char* f : {"Badge.cbd", "Badge.cbp", "Badge.db", "Backup", "ImageTmp"})
        EXPECT_TRUE(QFileInfo::exists(loc + "Badge/" + f)) << f;
    EXPECT_EQ(Md5(loc + "Badge/Badge.cbd"), Md5(design));
    EXPECT_EQ(Sqlite3(loc + "Badge/Badge.db", "SELECT name FROM sqlite_master WHERE type='table';"), "Badge_tbl");
    EXPECT_TRUE(frame->Ribbon()->IsTabEnabled(2356));
    EXPECT_EQ(FrameWaitCursorDepth(), 0);
}

TEST_F(FrameTest, ChoosingAChipPlugInFollowsItsEncodingSetUp) {
    auto frame = MakeFrame();
    brelo::ribbon::Control* popup = frame->Ribbon()->FindControl(2208, brelo::ribbon::ControlType::Popup);
    ASSERT_TRUE(popup && popup->popup);
    QAction* item = popup->popup->addAction("Ulmera");
    item->setData(62308);
    std::vector<std::pair<int, int>> selected;
    stubs_.selectPlugin = [&](brelo::ribbon::Control* p, int id, int check) {
        EXPECT_EQ(p, popup);
        selected.emplace_back(id, check);
        return 1;
    };
    int setupOn = 0;
    stubs_.contactCardSetup = [&] {
        // The dialog sees the plug-in and its settings file.
        EXPECT_EQ(QString(g_BreloDB.m_ic_type), "Ulmera");
        EXPECT_TRUE(QString(g_BreloDB.m_ic_ini_path).endsWith("plugin/Ulmera.ini"));
        g_BreloDB.m_ic_setup = setupOn;
        return brelo::IDOK;
    };
    auto deviceBlock = [&](const std::u16string& printer, std::uint32_t word) {
        DocDevBlock block{};
        block.SetDeviceName(printer);
        block.SetDword(300, word);
        frame->DesignView()->Document()->SetDocDev(QByteArray(reinterpret_cast<const char*>(&block), sizeof block));
    };
    auto word = [&] {
        DocDevBlock block{};
        const QByteArray bytes = frame->DesignView()->Document()->GetDocDev();
        std::memcpy(&block, bytes.constData(), sizeof block);
        return block.Dword(300);
    };
    // Encoding left off: nothing chosen, and a BRELO-P design's word is 0.
    deviceBlock(u"Vantro BRELO-P Card Printer", 15);
    frame->OnCommand(62308);
    EXPECT_EQ(selected, (std::vector<std::pair<int, int>>{{62308, 0}}));
    EXPECT_TRUE(g_BreloDB.m_ic_type.IsEmpty());
    EXPECT_EQ(word(), 0u);
    // Encoding on: checked, the word 15.
    setupOn = 1;
    frame->OnCommand(62308);
    EXPECT_EQ(selected.back(), std::make_pair(62308, 1));
    EXPECT_EQ(QString(g_BreloDB.m_ic_type), "Ulmera");
    EXPECT_EQ(word(), 15u);
    // Another printer's set-up is not written.
    deviceBlock(u"Vantro BRELO-N Card Printer", 7);
    frame->OnCommand(62308);
    EXPECT_EQ(word(), 7u);
}
