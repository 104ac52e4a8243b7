// The print manager: its records against hand-built bytes, and print runs
// on virtual printers with a temp project (slots and run dialogs per
// printer, the field list, results and encoded values applied by record
// key, slot ends). The card table is read back with the sqlite3 CLI.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "DbTestSupport.h"
#include "IssuingSupport.h"
#include "database/CBreloDB.h"
#include "document/CDDoc.h"
#include "issuing/BreloPrintDlg.h"
#include "issuing/ErrorBox.h"
#include "issuing/PrintJob.h"
#include "issuing/ManagerRecords.h"
#include "issuing/PrintManager.h"
#include "issuing/PrintProcess.h"
#include "issuing/PrintQueueDlg.h"
#include "model/CGFld.h"
#include "model/ElementLists.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "core/Globals.h"
#include "shell/SpreadList.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian int32 and UTF-16 units, written by hand.
Bytes I32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
            static_cast<std::uint8_t>(u >> 24)};
}
Bytes U16(const char* ascii, int nuls = 0) {
    Bytes b;
    for (const char* p = ascii; *p; ++p) b.insert(b.end(), {static_cast<std::uint8_t>(*p), 0});
    for (int i = 0; i < nuls; ++i) b.insert(b.end(), {0, 0});
    return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The NUL-terminated UTF-16 text at `p` (a packed record's field may sit at
// an odd address), as 8-bit text.
std::string Units(const void* p) {
    std::string out;
    const auto* b = static_cast<const std::uint8_t*>(p);
    for (std::size_t i = 0;; i += 2) {
        const unsigned c = b[i] | (b[i + 1] << 8);
        if (c == 0) return out;
        out.push_back(static_cast<char>(c));
    }
}

FieldNameEntry Name(const char16_t* name, const char16_t* config = u"") {
    FieldNameEntry e;
    mgrrec::CopyCut(e.name, name);
    mgrrec::CopyCut(e.config, config);
    e.hasConfig = *config ? 1 : 0;
    return e;
}
FieldValueEntry Value(std::int32_t row, const char16_t* value) {
    FieldValueEntry e;
    e.row = row;
    mgrrec::CopyCut(e.value, value);
    return e;
}

}  // namespace

TEST(ManagerRecords, MessageRecordsByteForByte) {
    // One field NAME without configuration: 24 bytes.
    EXPECT_EQ(mgrrec::FieldInfoRecord({Name(u"NAME")}), Cat({I32(1), I32(16), U16("NAME", 4)}));
    // A picture's configuration entry carries the field it configures.
    EXPECT_EQ(mgrrec::FieldInfoRecord({Name(u"ID"), Name(u"PHOTO_CONFIG", u"PHOTO")}),
              Cat({I32(2), I32(50), U16("ID", 2), U16("PHOTO_CONFIG", 1), U16("PHOTO", 3)}));
    // Two values "A" and "": 20 bytes, the row of entry 0.
    EXPECT_EQ(mgrrec::FieldDataRecord({Value(7, u"A"), Value(7, u"")}), Cat({I32(2), I32(7), I32(8), U16("A", 3)}));
    EXPECT_EQ(mgrrec::DocInfoRecord(u"/p/a.cbd"), Cat({I32(18), U16("/p/a.cbd", 1)}));

    const MidPluginInfo info = mgrrec::PluginInfoRecord(2, 0, std::u16string(70, u'x'), u"UHF");
    Bytes raw(sizeof info);
    std::memcpy(raw.data(), &info, sizeof info);
    ASSERT_EQ(raw.size(), 264u);
    Bytes want = Cat({I32(2), I32(0)});
    want.resize(264, 0);
    for (int i = 0; i < 63; ++i) want[8 + 2 * i] = 'x';  // cut to 63 characters and the NUL
    want[136] = 'U', want[138] = 'H', want[140] = 'F';
    EXPECT_EQ(raw, want);
}

TEST(ManagerRecords, EncodingRecordsFromInputFieldLists) {
    struct Case {
        std::string list;
        std::vector<std::pair<std::string, std::string>> records;
    };
    const std::string long100(100, 'n');
    const Case cases[] = {
        {"", {}},
        {"ID|Integer|100#NAME|String|100", {{"ID", "Integer"}, {"NAME", "String"}}},
        {"A|Raw Data|100##B", {{"A", "Raw Data"}, {"", ""}, {"B", ""}}},  // an empty piece counts
        {"UID|Raw Data Hex|100", {{"UID", "Raw Data "}}},                 // type cut to 9
        {long100 + "|T", {{long100.substr(0, 99), "T"}}},        // name cut to 99
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const QString list = QString::fromStdString(c.list);
        const std::vector<EncodingRecord> recs = mgrrec::MakeEncodingRecords(list);
        EXPECT_EQ(mgrrec::CountListEntries(list), static_cast<int>(c.records.size()));
        ASSERT_EQ(recs.size(), c.records.size());
        for (std::size_t i = 0; i < recs.size(); ++i) {
            EXPECT_EQ(QString::fromUtf16(recs[i].name).toStdString(), c.records[i].first);
            EXPECT_EQ(QString::fromUtf16(recs[i].type).toStdString(), c.records[i].second);
            EXPECT_EQ(recs[i].name[99], 0);
            EXPECT_EQ(recs[i].type[9], 0);
        }
    }
}

namespace {

const char* kPrinters =
    "[Printers]\nCount=4\n"
    "[Printer1]\nLibrary=2\nName=K\nDeviceName=BRELO-K USB 1\nProductId=0x0300\n"
    "[Printer2]\nLibrary=2\nName=T\nDeviceName=BRELO-T USB 2\nProductId=0x0800\n"
    "[Printer3]\nLibrary=2\nName=Off\nDeviceName=BRELO-K USB 3\nProductId=0x0300\nStatus=OFFLINE\n"
    "[Printer4]\nLibrary=2\nName=Chip\nDeviceName=BRELO-K USB 4\nProductId=0x0300\nICReader1=Chip Reader A\n"
    "ICReader2=Chip Reader B\nRFReader1=Mifare Reader\n";

// The program around the manager: a project reset closes its print dialogs.
class ManagerDialogs : public NullDatabaseUser {
public:
    explicit ManagerDialogs(CPrintManager& manager) : manager_(manager) {}
    void ClosePrintDialogs() override { manager_.CloseAllPrintDlgs(); }

private:
    CPrintManager& manager_;
};

class ManagerRun : public ::testing::Test {
protected:
    void SetUp() override {
        dbtest::InstallIdTexts();
        issuingtest::KeyTexts({"M0024", "M0073", "M0078", "M0082", "W0003", "W0004", "W0032"});
        brelo::SetSleepScale(0);
        brelo::WriteFileAtomic(root.path() + "/printers.ini", kPrinters);
        ASSERT_TRUE(brelo::vprinter::VirtualPrinter::Instance().Configure(root.path() + "/printers.ini"));
        ASSERT_TRUE(g_BreloComm2Commander.Load(brelo::testing::BinDir() + "/BreloComm2.so"));
        project = std::make_unique<dbtest::Project>(rows);
        Sql("ALTER TABLE Staff_tbl ADD COLUMN Photo_CONFIG TEXT;");
        QDir().mkpath(QString::fromStdString(project->Folder()) + "ImageTmp");
        g_BreloDB.AttachGrid(&grid);
        g_BreloDB.m_cbd_imagecnt = 2;
        g_BreloDB.m_field_info[0] = DesignFieldEntry{};
        g_BreloDB.m_field_info[0].name = QStringLiteral("Name");
        g_BreloDB.m_field_info[0].kind = 32;
        g_BreloDB.m_field_info[1] = DesignFieldEntry{};
        g_BreloDB.m_field_info[1].name = QStringLiteral("Photo");
        g_BreloDB.m_field_info[1].kind = 16;
        ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1);
        ASSERT_EQ(grid.GetMaxRows(), rows);
        // The design the engines open.
        ASSERT_EQ(issuingtest::SaveDesign({u"Name", u"Photo"}), 1);
        ASSERT_TRUE(manager.Create(nullptr, 100));
        g_pPrintManager = &manager;
        g_BreloDB.SetUser(&dialogs);
    }
    void TearDown() override {
        issuingtest::EndManager(manager);
        project.reset();
        g_BreloDB.SetUser(nullptr);
        g_BreloComm2Commander.Unload();
        brelo::SetSleepScale(1);
    }
    std::string Sql(const std::string& sql) {
        return dbtest::Sqlite3(project->DbPath(), sql);
    }
    int Run(std::vector<int> chosen, const std::u16string& printer) {
        manager.SetPrintRows(chosen.data(), static_cast<int>(chosen.size()), printer);
        return manager.PrintProcess();
    }
    // The engine of the current run reports a result of a record.
    void Report(std::int64_t key, int result) {
        g_pCurPrintDlg->Engine()->SendPrintResult(static_cast<std::int32_t>(key), result);
        brelo::PumpMessages();
    }
    // A record as an engine sends it to the manager.
    void SendToManager(std::uint32_t id, std::int32_t value) {
        brelo::COPYDATASTRUCT cds;
        cds.dwData = id;
        cds.cbData = sizeof value;
        cds.lpData = &value;
        brelo::SendMessage(manager.GetSafeHwnd(), brelo::WM_COPYDATA, 0, reinterpret_cast<brelo::LPARAM>(&cds));
        brelo::PumpMessages();
    }
    std::uint32_t Back(int row) const {
        brelo::COLORREF back = 0, fore = 0;
        grid.GetColor(3, row, &back, &fore);
        return back;
    }

    int rows = 5;
    brelo::testing::ScopedBreloRoot root;
    std::unique_ptr<dbtest::Project> project;
    SpreadList grid;
    CPrintManager manager;
    ManagerDialogs dialogs{manager};
};

}  // namespace

TEST_F(ManagerRun, OfflinePrinterGetsNothing) {
    brelo::testing::ScriptedDialogs boxes;
    boxes.AnswerMessageBox(brelo::IDOK, u"M0024");
    EXPECT_EQ(Run({1, 2}, u"BRELO-K USB 3"), 0);
    EXPECT_EQ(boxes.UnexpectedCount(), 0);
    EXPECT_TRUE(manager.PrintDialogs().empty());
    EXPECT_EQ(manager.Slot(0).pid, 0);
    EXPECT_TRUE(manager.PrintStates().empty());
}

TEST_F(ManagerRun, SlotsPerPrinterFieldListAndRecordsByKey) {
    Sql("UPDATE Staff_tbl SET Photo = X'89504E470D0A1A0A', Photo_CONFIG = '1;2;3;4;5;6;7;8;9;10' WHERE INDEX_ = 2;"
        "UPDATE Staff_tbl SET Photo = X'FFD8FF' WHERE INDEX_ = 4;");
    // Both records within the same millisecond.
    const brelo::LocalTime now{2026, 5, 4, 10, 11, 12, 13, 1};
    brelo::PinLocalTimeForTests(&now);
    // Rows beyond the grid are skipped.
    ASSERT_EQ(Run({2, 4, 9}, u"BRELO-K USB 1"), 1);
    CBreloPrintDlg* first = g_pCurPrintDlg;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager.CurrentSlot(), 0);
    EXPECT_EQ(manager.Slot(0).pid, 100);
    EXPECT_EQ(manager.Slot(0).hwnd, first->Engine()->GetSafeHwnd());
    EXPECT_EQ(first->GetWindowText(), QStringLiteral("BRELO-K USB 1"));
    EXPECT_EQ(first->SpoolAllowed(), 1);

    // The field list: the design fields, then the picture's configuration entry.
    PrintProcess* engine = first->Engine();
    ASSERT_EQ(engine->m_nFieldCount, 3);
    EXPECT_EQ(engine->FieldName(0), QStringLiteral("Name"));
    EXPECT_EQ(engine->FieldName(1), QStringLiteral("Photo"));
    EXPECT_EQ(engine->FieldName(2), QStringLiteral("Photo_CONFIG"));
    // One READY row per record, its RId the record's key.
    SpreadList* jobs = first->Grid();
    ASSERT_EQ(jobs->GetMaxRows(), 2);
    ASSERT_EQ(jobs->GetMaxCols(), 5);
    EXPECT_EQ(jobs->GetCellText(1, 0), QStringLiteral("RId"));
    EXPECT_EQ(jobs->GetCellText(5, 0), QStringLiteral("Photo_CONFIG"));
    EXPECT_EQ(jobs->GetCellText(1, 1), QStringLiteral("2"));
    EXPECT_EQ(jobs->GetCellText(2, 1), QStringLiteral("R"));
    EXPECT_EQ(jobs->GetCellText(3, 1), QStringLiteral("name2"));
    EXPECT_EQ(jobs->GetCellText(5, 1), QStringLiteral("1;2;3;4;5;6;7;8;9;10"));
    EXPECT_EQ(jobs->GetCellText(1, 2), QStringLiteral("4"));
    EXPECT_EQ(jobs->GetCellText(5, 2), QString());
    // The picture travels as a scratch file of the project.
    const QString picture = jobs->GetCellText(4, 1);
    EXPECT_TRUE(picture.startsWith(QString::fromStdString(project->Folder()) + "ImageTmp/PRT_img_temp_Photo_"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray::fromHex("89504E470D0A1A0A"));
    QFile other(jobs->GetCellText(4, 2));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray::fromHex("FFD8FF"));
    brelo::PinLocalTimeForTests(nullptr);
    EXPECT_EQ(first->CountReadyRows(), 2);
    // The dialog as the user sees it, kept for a person to look at.
    if (const char* bin = std::getenv("BRELO_BIN_DIR")) {
        const QString dir = QString::fromLocal8Bit(bin) + "/../artifacts";
        QDir().mkpath(dir);
        first->widget()->grab().save(dir + "/print_run_dialog.png");
    }
    // Handed rows are grey until their results come.
    EXPECT_EQ(Back(2), kRowSentColor);
    EXPECT_EQ(Back(1), 0xFFFFFFu);
    ASSERT_EQ(manager.PrintStates().size(), 2u);

    // A second printer: the next slot and its own dialog.
    ASSERT_EQ(Run({1}, u"BRELO-T USB 2"), 1);
    CBreloPrintDlg* second = g_pCurPrintDlg;
    EXPECT_NE(second, first);
    EXPECT_EQ(manager.Slot(1).pid, 101);
    EXPECT_EQ(manager.PrintDialogs().size(), 2u);
    // Back to the first printer: its live slot and dialog, the grid started
    // afresh. When its engine cannot open the design again nothing is sent.
    const QString design = g_BreloDB.m_cbd_path;
    ASSERT_TRUE(QFile::rename(design, design + ".away"));
    {
        brelo::testing::ScriptedDialogs boxes;
        boxes.AnswerMessageBox(brelo::IDOK, u"M0082");
        EXPECT_EQ(Run({3}, u"BRELO-K USB 1"), 0);
        EXPECT_EQ(boxes.UnexpectedCount(), 0);
    }
    EXPECT_EQ(g_pCurPrintDlg, first);
    EXPECT_EQ(jobs->GetMaxRows(), 0);
    ASSERT_TRUE(QFile::rename(design + ".away", design));
    ASSERT_EQ(Run({3}, u"brelo-k usb 1"), 1);
    EXPECT_EQ(g_pCurPrintDlg, first);
    EXPECT_EQ(manager.CurrentSlot(), 0);
    EXPECT_EQ(first->Engine(), engine);
    ASSERT_EQ(jobs->GetMaxRows(), 1);
    EXPECT_EQ(jobs->GetCellText(1, 1), QStringLiteral("3"));
}

// A picture field bound to a column of another name sends the settings
// stored beside that column, not those of a column named like the field.
TEST_F(ManagerRun, PictureSettingsOfARenamedBindingTravelWithIt) {
    Sql("ALTER TABLE Staff_tbl ADD COLUMN Picture BLOB; ALTER TABLE Staff_tbl ADD COLUMN Picture_CONFIG TEXT;"
        "UPDATE Staff_tbl SET Picture = X'89504E470D0A1A0A', Picture_CONFIG = '5;0;90;10000;0;0;0;0;0;0',"
        " Photo_CONFIG = '9;9;9;9;9;9;9;9;9;9' WHERE INDEX_ = 2;");
    ASSERT_EQ(g_BreloDB.SQLite_GetFieldListInTable(), 1);
    ASSERT_EQ(g_BreloDB.m_bindings[1].field_name.str(), QStringLiteral("Photo"));
    g_BreloDB.m_bindings[1].column_name = QStringLiteral("Picture");
    ASSERT_EQ(Run({2}, u"BRELO-K USB 1"), 1);
    ASSERT_NE(g_pCurPrintDlg, nullptr);
    SpreadList* jobs = g_pCurPrintDlg->Grid();
    ASSERT_EQ(jobs->GetMaxRows(), 1);
    EXPECT_EQ(jobs->GetCellText(5, 0), QStringLiteral("Photo_CONFIG"));  // named for the design field it adjusts
    EXPECT_EQ(jobs->GetCellText(5, 1), QStringLiteral("5;0;90;10000;0;0;0;0;0;0"));
}

TEST_F(ManagerRun, ResultsMarkTheirRecordsAndColourTheirRows) {
    ASSERT_EQ(Run({1, 2, 3, 4}, u"BRELO-K USB 1"), 1);
    // Sent keeps the record out and marks nothing; printed marks it.
    Report(1, PRINTRESULT_SENT);
    EXPECT_EQ(Sql("SELECT PRTMARK FROM Staff_tbl WHERE INDEX_ = 1;"), "0");
    EXPECT_EQ(Back(1), kRowSentColor);
    Report(1, PRINTRESULT_SUCCESS);
    Report(2, PRINTRESULT_ERROR);
    Report(3, PRINTRESULT_RESET);
    EXPECT_EQ(Sql("SELECT INDEX_ || ':' || PRTMARK FROM Staff_tbl WHERE INDEX_ <= 4;"), "1:*\n2:\n3:\n4:0");
    EXPECT_EQ(Back(1), kRowPrintedColor);
    EXPECT_EQ(Back(2), kRowFailedColor);
    EXPECT_EQ(Back(3), kRowResetColor);
    EXPECT_EQ(manager.QueuedResults(), 0u);
    // Failed and reset records are out again on their slot; the printed one is not.
    std::vector<std::int64_t> out;
    for (const PRINTSTATE& s : manager.PrintStates()) out.push_back(s.rowid);
    std::sort(out.begin(), out.end());
    EXPECT_EQ(out, (std::vector<std::int64_t>{2, 3, 3, 4}));

    // A result without a record leaves the queue and touches nothing.
    Report(0, PRINTRESULT_SUCCESS);
    EXPECT_EQ(manager.QueuedResults(), 0u);
    EXPECT_EQ(Sql("SELECT count(*) FROM Staff_tbl WHERE PRTMARK = '*';"), "1");
    // An end reported for a slot no printer holds changes nothing.
    {
        const MidReqTerminate end{131, 3};
        brelo::COPYDATASTRUCT cds;
        cds.dwData = MID_REQTERMINATE;
        cds.cbData = sizeof end;
        cds.lpData = const_cast<MidReqTerminate*>(&end);
        brelo::SendMessage(manager.GetSafeHwnd(), brelo::WM_COPYDATA, 0, reinterpret_cast<brelo::LPARAM>(&cds));
    }
    EXPECT_EQ(manager.PrintStates().size(), 4u);
    EXPECT_EQ(manager.Slot(0).pid, 100);
    // A result from a slot no engine holds is ignored.
    PrintProcess stranger;
    stranger.Create();
    stranger.m_hManagerWnd = manager.GetSafeHwnd();
    stranger.m_nSlotId = 117;
    stranger.SendPrintResult(4, PRINTRESULT_SUCCESS);
    brelo::PumpMessages();
    EXPECT_EQ(Sql("SELECT PRTMARK FROM Staff_tbl WHERE INDEX_ = 4;"), "0");

    // An end that is not final whitens the slot's rows and keeps the slot.
    g_pCurPrintDlg->Engine()->SendTerminate(2);
    EXPECT_TRUE(manager.PrintStates().empty());
    EXPECT_EQ(Back(4), kRowResetColor);
    EXPECT_EQ(manager.Slot(0).pid, 100);
    // The dialog's end frees the slot and leaves the list.
    g_pCurPrintDlg->Shutdown();
    EXPECT_EQ(manager.Slot(0).pid, 0);
    EXPECT_TRUE(manager.Slot(0).name.empty());
    EXPECT_TRUE(manager.PrintDialogs().empty());
    EXPECT_EQ(g_pCurPrintDlg, nullptr);
    brelo::PumpMessages();
}

// A printed card whose mark cannot be written (the database refuses the
// write: a trigger stands in for a full disk) is told, and its row does not
// turn "printed": the grid shows the mark the file holds, so the card is
// not taken for issued.
TEST_F(ManagerRun, AMarkThatCannotBeWrittenIsToldAndNotShown) {
    issuingtest::KeyTexts({"M0175"});
    ASSERT_EQ(Run({1, 2}, u"BRELO-K USB 1"), 1);
    Report(1, PRINTRESULT_SENT);
    Sql("CREATE TRIGGER refuse BEFORE UPDATE OF PRTMARK ON Staff_tbl BEGIN SELECT RAISE(ABORT, 'injected'); END;");
    dbtest::MessageLog log;
    Report(1, PRINTRESULT_SUCCESS);
    brelo::PumpMessagesUntil([&] { return !log.texts().empty(); }, 2000);
    EXPECT_EQ(log.Joined(), "M0175");
    EXPECT_NE(Back(1), kRowPrintedColor);
    EXPECT_EQ(Sql("SELECT PRTMARK FROM Staff_tbl WHERE INDEX_ = 1;"), "0");
}

TEST_F(ManagerRun, ResultsAndEncodedValuesLandOnTheirRecordsAfterSortFilterOrPage) {
    ASSERT_EQ(Run({1, 2, 3}, u"BRELO-K USB 1"), 1);
    // The grid now shows the records in reverse order.
    ASSERT_EQ(g_BreloDB.SQLite_GetRecordSet(
                  SqlQuery(QStringLiteral("SELECT * FROM \"Staff_tbl\" WHERE INDEX_ >= 0 ORDER BY INDEX_ DESC"))),
              1);
    ASSERT_EQ(grid.GetCellText(2, 1), QStringLiteral("name5"));
    Report(2, PRINTRESULT_SUCCESS);
    EXPECT_EQ(Sql("SELECT group_concat(INDEX_, ',') FROM Staff_tbl WHERE PRTMARK = '*';"), "2");
    EXPECT_EQ(Back(4), kRowPrintedColor);  // key 2 is the fourth row now
    EXPECT_NE(Back(2), kRowPrintedColor);

    // Encoded values of key 4 go to record 4 and to the grid row showing it.
    auto setColumn = [](const char* name, const char* value) {
        for (TableColumnEntry& c : g_BreloDB.m_columns)
            if (c.name.str() == QLatin1String(name)) c.value = QString::fromLatin1(value);
    };
    setColumn("Name", "encoded");
    SendToManager(MID_ADDITEM, 4);
    EXPECT_EQ(Sql("SELECT Name FROM Staff_tbl WHERE INDEX_ = 4;"), "encoded");
    EXPECT_EQ(grid.GetCellText(2, 2), QStringLiteral("encoded"));
    for (const TableColumnEntry& c : g_BreloDB.m_columns) EXPECT_TRUE(c.value.IsEmpty());
    // With every value empty nothing is written.
    SendToManager(MID_ADDITEM, 5);
    EXPECT_EQ(Sql("SELECT Name FROM Staff_tbl WHERE INDEX_ = 5;"), "name5");

    // Filtered: the record that is not shown still gets its mark, and no row is coloured.
    ASSERT_EQ(g_BreloDB.SQLite_GetRecordSet(
                  SqlQuery(QStringLiteral("SELECT * FROM \"Staff_tbl\" WHERE INDEX_ >= 4"))),
              1);
    ASSERT_EQ(grid.GetMaxRows(), 2);
    Report(1, PRINTRESULT_SUCCESS);
    EXPECT_EQ(Sql("SELECT group_concat(INDEX_, ',') FROM Staff_tbl WHERE PRTMARK = '*';"), "1,2");
    EXPECT_NE(Back(1), kRowPrintedColor);
}

TEST_F(ManagerRun, AResultWaitsWhileTheCardDatabaseIsAwayAndIsAppliedOnce) {
    ASSERT_EQ(Run({1}, u"BRELO-K USB 1"), 1);
    g_BreloDB.CloseDB();
    const QString db = QString::fromStdString(project->DbPath());
    ASSERT_TRUE(QFile::rename(db, db + ".away"));
    Report(1, PRINTRESULT_SUCCESS);
    EXPECT_EQ(manager.QueuedResults(), 1u);
    EXPECT_EQ(manager.PrintStates().size(), 1u);  // nothing of it applied yet
    ASSERT_TRUE(QFile::rename(db + ".away", db));
    EXPECT_TRUE(brelo::PumpMessagesUntil([&] { return manager.QueuedResults() == 0; }, 5000));
    EXPECT_EQ(Sql("SELECT PRTMARK FROM Staff_tbl WHERE INDEX_ = 1;"), "*");
    EXPECT_TRUE(manager.PrintStates().empty());
    EXPECT_EQ(Back(1), kRowPrintedColor);
}

TEST_F(ManagerRun, ARunAskedForOnAnotherThreadRunsOnTheManagersThread) {
    int result = -1;
    std::atomic<bool> done{false};
    const int chosen[] = {5};
    manager.SetPrintRows(chosen, 1, u"BRELO-K USB 1");
    std::thread worker([&] {
        result = manager.PrintProcess();
        done = true;
    });
    EXPECT_TRUE(brelo::PumpMessagesUntil([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_EQ(result, 1);
    ASSERT_NE(g_pCurPrintDlg, nullptr);
    EXPECT_EQ(g_pCurPrintDlg->Grid()->GetCellText(1, 1), QStringLiteral("5"));
}

TEST(ManagerFieldTables, ResultCodesAndTableLife) {
    CPrintManager m;
    const QString photo = QStringLiteral("PHOTO");
    struct Case {
        int slot, count, index;
        int want;
    };
    // A bad index wins over a bad slot.
    for (const Case& c : {Case{32, 2, 0, 7}, Case{-1, 2, 0, 7}, Case{32, 0, 0, 5}, Case{0, 2, 2, 5},
                          Case{0, 0, 0, 5}, Case{0, 2, -1, 5}, Case{0, 2, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.slot << "," << c.count << "," << c.index);
        EXPECT_EQ(m.SetFieldInfo(c.slot, c.count, c.index, photo, nullptr), c.want);
    }
    EXPECT_EQ(m.SetDocInfo(0, QString()), 6);
    EXPECT_EQ(m.SetDocInfo(40, QString()), 6);
    EXPECT_EQ(m.SetDocInfo(40, QStringLiteral("/a.cbd")), 7);
    EXPECT_EQ(m.SetDocInfo(0, QStringLiteral("/a.cbd")), 0);  // no engine: nothing delivered
    EXPECT_EQ(m.SetFieldData(40, 2, 5, 1, QStringLiteral("x")), 5);
    EXPECT_EQ(m.SetFieldData(40, 2, 1, 1, QStringLiteral("x")), 7);
    EXPECT_EQ(m.SendPluginInfo(32, 0, 0, {}, {}), 7);
    EXPECT_EQ(m.SendPluginInfo(0, 0, 0, {}, {}), 0);
    EXPECT_EQ(m.FieldInfoCount(), 2);
    // Same count keeps the tables; a new count at index 0 starts them afresh.
    EXPECT_EQ(m.SetFieldInfo(0, 2, 0, QStringLiteral("ID"), &photo), 0);
    EXPECT_EQ(m.FieldInfoCount(), 2);
    EXPECT_EQ(m.SetFieldInfo(0, 3, 1, QStringLiteral("X"), nullptr), 0);
    EXPECT_EQ(m.FieldInfoCount(), 2);
    EXPECT_EQ(m.SetFieldInfo(0, 3, 0, QStringLiteral("X"), nullptr), 0);
    EXPECT_EQ(m.FieldInfoCount(), 3);
}

TEST_F(ManagerRun, EncodingOfARunFollowsTheProjectAndTheReaders) {
    struct Case {
        const char* name;
        int icSetup, rfSetup;
        const char *icFields, *rfType, *printer;
        int icRecords, rfRecords;
        const char *icName, *rfName;  // the last plug-in information the engine got
        int spool;
    };
    const Case cases[] = {
        {"chip with readers", 1, 0, "ID|Integer|100#NAME|String|100", "", "BRELO-K USB 4", 2, 0, "ICPLUG", "RFPLUG", 0},
        {"chip without readers", 1, 0, "ID|Integer|100", "", "BRELO-K USB 1", 0, 0, "", "", 0},
        {"chip list empty", 1, 0, "", "", "BRELO-K USB 4", 0, 0, "Chip Reader B", "Mifare Reader", 0},
        {"contactless UHF", 0, 1, "", "UHF Gen2", "BRELO-K USB 1", 0, 1, "ICPLUG", "UHF Gen2", 0},
        {"nothing set up", 0, 0, "ID|Integer|100", "", "BRELO-K USB 4", 0, 0, "Chip Reader B", "Mifare Reader", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.CloseAllPrintDlgs();
        brelo::PumpMessages();
        g_BreloDB.m_ic_setup = c.icSetup;
        g_BreloDB.m_rf_setup = c.rfSetup;
        g_BreloDB.m_ic_fields = QString::fromLatin1(c.icFields);
        g_BreloDB.m_rf_fields = QStringLiteral("UID|Raw Data|100");
        g_BreloDB.m_ic_type = QStringLiteral("ICPLUG");
        g_BreloDB.m_rf_type = c.rfType[0] ? QString::fromLatin1(c.rfType) : QStringLiteral("RFPLUG");
        ASSERT_EQ(Run({1}, brelo::Utf8ToU16(c.printer)), 1);
        PrintProcess* engine = g_pCurPrintDlg->Engine();
        EXPECT_EQ(engine->m_nICCount, c.icRecords);
        EXPECT_EQ(engine->m_nRFCount, c.rfRecords);
        EXPECT_EQ(Units(engine->m_pluginNames.icPlugin), c.icName);
        EXPECT_EQ(Units(engine->m_pluginNames.rfPlugin), c.rfName);
        const std::int32_t icCount = engine->m_pluginNames.icFieldCount, rfCount = engine->m_pluginNames.rfFieldCount;
        EXPECT_EQ(icCount, mgrrec::CountListEntries(g_BreloDB.m_ic_fields));
        EXPECT_EQ(rfCount, 1);
        EXPECT_EQ(g_pCurPrintDlg->SpoolAllowed(), c.spool);
        ASSERT_EQ(engine->m_ICData.size(), static_cast<std::size_t>(c.icRecords) * 220);
        if (c.icRecords > 0) {
            EXPECT_EQ(Units(engine->m_ICData.data() + 220), "NAME");
        }
    }
    g_BreloDB.m_ic_setup = g_BreloDB.m_rf_setup = 0;
}

TEST_F(ManagerRun, LanguageChangeAndProjectResetReachTheRunDialogs) {
    ASSERT_EQ(Run({1}, u"BRELO-K USB 1"), 1);
    CBreloPrintDlg* dlg = g_pCurPrintDlg;
    EXPECT_EQ(dlg->GetDlgItemText(brelo::IDCANCEL), QStringLiteral("W0032"));
    EXPECT_EQ(dlg->GetDlgItemText(IDC_PRINTRUN_PRINT), QStringLiteral("W0004"));
    g_BreloDB.m_msg_maps[1]["W0003"] = QStringLiteral("Schliessen");
    g_BreloDB.m_msg_maps[1]["W0004"] = QStringLiteral("Drucken");
    g_BreloDB.m_language = 1;
    manager.UpdatePrintDlgSetting();
    EXPECT_EQ(dlg->GetDlgItemText(brelo::IDCANCEL), QStringLiteral("Schliessen"));
    EXPECT_EQ(dlg->GetDlgItemText(IDC_PRINTRUN_PRINT), QStringLiteral("Drucken"));
    EXPECT_EQ(dlg->m_nLangIndex, 1);
    g_BreloDB.m_language = 0;
    // A project reset ends every run dialog: the slot is free again.
    g_BreloDB.ResetProject();
    EXPECT_TRUE(manager.PrintDialogs().empty());
    EXPECT_EQ(manager.Slot(0).pid, 0);
    EXPECT_EQ(g_pCurPrintDlg, nullptr);
    brelo::PumpMessages();
}

TEST_F(ManagerRun, RunDialogKeysCloseDropsAndRowMenu) {
    issuingtest::KeyTexts({"M0072"});
    for (const auto& [id, text] : {std::pair{1412, "Reset to Ready"}, {1335, "Resume Printer"}, {1331, "Cancel All Jobs"}})
        g_BreloDB.m_res_maps[0][id] = QString::fromLatin1(text);
    ASSERT_EQ(Run({1, 2, 3}, u"BRELO-K USB 1"), 1);
    CBreloPrintDlg* dlg = g_pCurPrintDlg;
    QWidget* w = dlg->widget();
    ASSERT_TRUE(w->isVisible());
    for (int row : {1, 2, 3}) ASSERT_EQ(Back(row), kRowSentColor) << row;
    {
        // Neither Escape nor Enter closes the dialog or prints.
        brelo::testing::ScriptedDialogs boxes;
        QTest::keyClick(w, Qt::Key_Escape);
        auto* print = qobject_cast<QPushButton*>(dlg->GetDlgItem(IDC_PRINTRUN_PRINT));
        print->setFocus();
        QTest::keyClick(print, Qt::Key_Return);
        QTest::keyClick(print, Qt::Key_Enter);
        EXPECT_EQ(boxes.UnexpectedCount(), 0);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(dlg->Engine()->GetJobCount(), 0);
    }
    {
        // Close asks first: Cancel keeps everything, OK hides the dialog and
        // gives the records' rows their white back.
        brelo::testing::ScriptedDialogs boxes;
        boxes.AnswerMessageBox(brelo::IDCANCEL, u"M0072");
        brelo::SendMessage(dlg->GetSafeHwnd(), brelo::WM_CLOSE, 0, 0);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(Back(2), kRowSentColor);
        boxes.AnswerMessageBox(brelo::IDOK, u"M0072");
        qobject_cast<QPushButton*>(dlg->GetDlgItem(brelo::IDCANCEL))->click();
        EXPECT_EQ(boxes.UnexpectedCount(), 0);
        EXPECT_EQ(boxes.PendingAnswers(), 0);
        EXPECT_FALSE(w->isVisible());
        for (int row : {1, 2, 3}) EXPECT_EQ(Back(row), 0xFFFFFFu) << row;
        EXPECT_EQ(dlg->Grid()->GetMaxRows(), 3);
    }

    // Dropping the pending jobs from the engine's worker: READY and SPOOL
    // go, their records' rows turn white on this thread, the rest move up.
    PrintProcess* engine = dlg->Engine();
    const std::int32_t states[] = {JOB_READY, JOB_PRINTING, JOB_SPOOL, JOB_ERROR};
    for (int i = 0; i < 4; ++i) {
        CPrintJob job;
        job.SetRowId(i + 1);
        job.SetPrinterName(QStringLiteral("BRELO-K USB 1"));
        engine->AddJob(job);
        engine->GetJob(i)->SetState(states[i]);
    }
    brelo::PumpMessages();
    for (int row = 1; row <= 4; ++row) grid.SetRowCellsColor(row, 2, grid.GetMaxCols(), 0x123456);
    std::thread worker([dlg] { dlg->DropPendingJobs(); });
    worker.join();
    ASSERT_EQ(engine->GetJobCount(), 2);
    EXPECT_EQ(dlg->GetJob(0)->GetState(), JOB_PRINTING);
    EXPECT_EQ(dlg->GetJob(0)->GetQueueIndex(), 0);
    EXPECT_EQ(dlg->GetJob(1)->GetState(), JOB_ERROR);
    EXPECT_EQ(dlg->GetJob(1)->GetQueueIndex(), 1);
    EXPECT_EQ(Back(1), 0x123456u);  // handed over, not yet applied
    brelo::PumpMessages();
    const std::uint32_t after[] = {0xFFFFFF, 0x123456, 0xFFFFFF, 0x123456};
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(Back(row), after[row - 1]) << row;
    dlg->DropReadyJobs();
    EXPECT_EQ(engine->GetJobCount(), 2);
    engine->ClearJobs();

    // The rows' menu: the selected rows share a state; Reset makes them
    // READY again and the manager whitens their records' rows.
    SpreadList* jobs = dlg->Grid();
    jobs->TSpread::SetText(2, 2, QStringLiteral("E"));
    jobs->TSpread::SetText(2, 3, QStringLiteral("E"));
    jobs->SelModeSendMessage(6, 1, 1, 2);
    jobs->SetActiveCell(1, 1);
    EXPECT_EQ(dlg->GetSelectionState(), -1);
    jobs->SelModeSendMessage(6, 0, 1, 3);
    jobs->SelModeSendMessage(6, 1, 2, 3);
    jobs->SetActiveCell(1, 2);
    EXPECT_EQ(dlg->GetSelectionState(), JOB_ERROR);
    grid.SetRowCellsColor(2, 2, grid.GetMaxCols(), 0x0000FF);
    grid.SetRowCellsColor(3, 2, grid.GetMaxCols(), 0x0000FF);
    bool offered = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        const auto actions = menu->actions();
        offered = actions.size() == 4 && actions[0]->isEnabled() && !actions[2]->isEnabled();
        actions[0]->trigger();
        menu->close();
    });
    // The right button on the grid opens it.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), jobs->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(jobs->viewport(), &click);
    brelo::PumpMessages();
    EXPECT_TRUE(offered);
    EXPECT_EQ(dlg->GetRowState(2), JOB_READY);
    EXPECT_EQ(dlg->GetRowState(3), JOB_READY);
    EXPECT_EQ(Back(2), kRowResetColor);
    EXPECT_EQ(Back(3), kRowResetColor);

    // A record arriving while the dialog is minimised brings it back to its
    // last normal place first.
    w->show();
    w->move(120, 90);
    brelo::PumpMessages();
    const QRect normal = dlg->NormalRect();
    EXPECT_EQ(normal, w->geometry());
    w->showMinimized();
    brelo::PumpMessages();
    EXPECT_EQ(dlg->NormalRect(), normal);
    ASSERT_EQ(Run({1}, u"BRELO-K USB 1"), 1);
    EXPECT_FALSE(w->isMinimized());
    EXPECT_EQ(w->geometry(), normal);
}

TEST_F(ManagerRun, APluginsPowerSkipOptionTurnsItsEncodingOn) {
    // A program folder of its own: the printer libraries and a plug-in
    // settings file whose name differs in case from the plug-in's.
    brelo::testing::TempDir program;
    const std::string bin = brelo::testing::BinDir();
    for (const char* lib : {"/BreloComm2.so", "/BreloCommP.so"})
        ASSERT_TRUE(QFile::copy(QString::fromStdString(bin + lib), QString::fromStdString(program.path() + lib)));
    QDir().mkpath(QString::fromStdString(program.path() + "/plugin"));
    brelo::WriteFileAtomic(program.path() + "/plugin/icplug.INI", "[Option]\nPowerSkip=true\n");
    brelo::WriteFileAtomic(program.path() + "/plugin/RFPLUG.ini", "[Option]\nPowerSkip=false\n");
    brelo::SetProgramFolderForTests(program.path() + "/");
    g_BreloDB.m_ic_fields = QStringLiteral("ID|Integer|100");
    g_BreloDB.m_rf_fields = QStringLiteral("UID|Raw Data|100");
    g_BreloDB.m_ic_type = QStringLiteral("ICPLUG");
    g_BreloDB.m_rf_type = QStringLiteral("RFPLUG");
    // No readers and no plug-in encoding switched on: only the option counts.
    const int r = Run({1}, u"BRELO-K USB 1");
    brelo::SetProgramFolderForTests(bin + "/");
    ASSERT_EQ(r, 1);
    PrintProcess* engine = g_pCurPrintDlg->Engine();
    EXPECT_EQ(engine->m_nICCount, 1);
    EXPECT_EQ(engine->m_nRFCount, 0);
    EXPECT_EQ(Units(engine->m_pluginNames.icPlugin), "ICPLUG");
}

// The whole road: rows chosen in the main grid, the run dialog's Print, the
// engine and the virtual printer, and the marks in the card table. A fault
// at a card, or a failed encoding, leaves no record marked that was not
// delivered; a contactless plug-in's output lands in its own record.
// A program folder with the printer libraries for the engines.
void CopyPrinterLibraries(const brelo::testing::TempDir& program) {
    const std::string bin = brelo::testing::BinDir();
    for (const char* lib : {"/BreloComm2.so", "/BreloCommP.so"})
        ASSERT_TRUE(QFile::copy(QString::fromStdString(bin + lib), QString::fromStdString(program.path() + lib)));
}

// With the queue window open on a printer, a second run on that printer
// shows its jobs there at once, and their states follow the run.
TEST_F(ManagerRun, AnOpenQueueWindowShowsTheNextRun) {
    brelo::testing::TempDir program;
    CopyPrinterLibraries(program);
    brelo::SetProgramFolderForTests(program.path() + "/");
    SetPrinterErrorBoxScript([](CMsgBoxDlg& dlg) { dlg.EndDialog(brelo::IDOK); });
    brelo::WriteFileAtomic(root.path() + "/printers.ini",
                           "[Printers]\nCount=1\nOutput=cards\n[Printer1]\nLibrary=2\nName=K\n"
                           "DeviceName=BRELO-K USB 1\nProductId=0x0300\nMode=1\nPrintTime=1000\n");
    ASSERT_TRUE(brelo::vprinter::VirtualPrinter::Instance().Configure(root.path() + "/printers.ini"));
    InstallPrintQueueDialog();
    CBreloPrintQueueDlg* queue = PrintQueueDialog();
    ASSERT_TRUE(queue && queue->widget());
    auto printAndWait = [&](std::vector<int> keys) {
        ASSERT_EQ(Run(keys, u"BRELO-K USB 1"), 1);
        CBreloPrintDlg* dlg = g_pCurPrintDlg;
        PrintProcess* engine = dlg->Engine();
        engine->m_nWaitLimitMs = engine->m_nRunWaitLimitMs = 20000000;
        engine->m_bSpool = false;
        dlg->OnPrint();
        ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return !engine->HasThread() && manager.QueuedResults() == 0; },
                                             30000));
        brelo::PumpMessages();
    };
    auto rows = [&] {
        QStringList out;
        for (int r = 1; r <= queue->Grid()->GetMaxRows(); ++r)
            out << queue->Grid()->GetCellText(3, r) + ":" + queue->Grid()->GetCellText(2, r);
        return out;
    };
    printAndWait({1});
    queue->RefreshAll();
    queue->widget()->show();
    brelo::PumpMessages();
    EXPECT_EQ(rows(), QStringList{"1:SUCCESS"});
    printAndWait({2});
    EXPECT_EQ(rows(), (QStringList{"1:SUCCESS", "2:SUCCESS"}));
    queue->widget()->hide();
    DestroyPrintQueueDialog();
    brelo::SetProgramFolderForTests(brelo::testing::BinDir() + "/");
    SetPrinterErrorBoxScript(nullptr);
}

TEST_F(ManagerRun, EndToEndMarksExactlyTheDeliveredCards) {
    brelo::testing::TempDir program;
    const std::string bin = brelo::testing::BinDir();
    CopyPrinterLibraries(program);
    QDir().mkpath(QString::fromStdString(program.path() + "/plugin"));
    for (const char* p : {"/EngineRF.so", "/EngineRFFail.so"}) {
        const QString to = QString::fromStdString(program.path() + "/plugin" + p);
        ASSERT_TRUE(QFile::copy(QString::fromLatin1(BRELO_ENGINE_TEST_PLUGINS) + p, to));
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ReadOther);
    }
    Sql("ALTER TABLE Staff_tbl ADD COLUMN CARD_NO TEXT;");
    ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1);
    SetPrinterErrorBoxScript([](CMsgBoxDlg& dlg) { dlg.EndDialog(brelo::IDOK); });
    brelo::SetProgramFolderForTests(program.path() + "/");

    struct Case {
        const char* name;
        const char* faults;
        const char* plugin;
        const char* marked;   // keys marked printed
        const char* encoded;  // keys with a plug-in output
        bool spool;
    };
    const Case cases[] = {
        {"clean, spooled", "", "", "1,2,3", "", true},
        {"clean", "", "", "1,2,3", "", false},
        {"card jam", "PrintFaults=CardJam:2", "", "1,3", "", false},
        {"ribbon out", "PrintFaults=RibbonOut:2", "", "1,3", "", false},
        {"device gone", "PrintFaults=DeviceVanishes:2", "", "1", "", false},
        {"card jam, spooled", "PrintFaults=CardJam:2", "", "1,3", "", true},
        {"ribbon out, spooled", "PrintFaults=RibbonOut:2", "", "1,3", "", true},
        {"device gone, spooled", "PrintFaults=DeviceVanishes:2", "", "1", "", true},
        {"plug-in output", "", "EngineRF", "1,2,3", "1,2,3", false},
        {"encoding failure", "", "EngineRFFail", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.CloseAllPrintDlgs();
        brelo::PumpMessages();
        Sql("UPDATE Staff_tbl SET PRTMARK = '0', CARD_NO = NULL;");
        QDir(QString::fromStdString(root.path() + "/cards")).removeRecursively();
        brelo::WriteFileAtomic(root.path() + "/printers.ini",
                               std::string("[Printers]\nCount=1\nOutput=cards\n[Printer1]\nLibrary=2\nName=K\n"
                                           "DeviceName=BRELO-K USB 1\nProductId=0x0300\nMode=1\nPrintTime=1000\n"
                                           "RFReader1=Contactless 1\n") +
                                   c.faults + "\n");
        ASSERT_TRUE(brelo::vprinter::VirtualPrinter::Instance().Configure(root.path() + "/printers.ini"));
        g_BreloDB.m_rf_setup = c.plugin[0] ? 1 : 0;
        g_BreloDB.m_rf_type = QString::fromLatin1(c.plugin);
        g_BreloDB.m_rf_fields = QStringLiteral("Name|String|100");

        ASSERT_EQ(Run({1, 2, 3}, u"BRELO-K USB 1"), 1);
        CBreloPrintDlg* dlg = g_pCurPrintDlg;
        PrintProcess* engine = dlg->Engine();
        engine->m_nWaitLimitMs = engine->m_nRunWaitLimitMs = 20000000;
        // Without any encoding the manager lets the engine spool; the
        // fault cases run spooled and on the engine's plain worker.
        EXPECT_EQ(engine->m_bSpool, !c.plugin[0]);
        if (!c.spool) engine->m_bSpool = false;
        ASSERT_EQ(dlg->CountReadyRows(), 3);
        dlg->OnPrint();
        EXPECT_FALSE(dlg->widget()->isVisible());
        ASSERT_EQ(engine->GetJobCount(), 3);
        EXPECT_EQ(engine->GetJob(2)->GetRowId(), 3);
        EXPECT_EQ(engine->GetJob(0)->GetFieldValueAt(0).GetName(), QStringLiteral("Name"));
        ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return !engine->HasThread() && manager.QueuedResults() == 0; },
                                             30000));
        brelo::PumpMessages();
        // The delivered cards, by the name each carried.
        QStringList delivered;
        QFile log(QString::fromStdString(root.path() + "/cards/cards.log"));
        if (log.open(QIODevice::ReadOnly))
            for (const QString& line : QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts))
                if (line.contains(QStringLiteral("outcome=delivered"))) {
                    const int at = line.indexOf(QStringLiteral("Name=name"));
                    if (at >= 0) delivered << line.mid(at + 9, 1);
                }
        EXPECT_EQ(delivered.join(u',').toStdString(), c.marked);
        EXPECT_EQ(Sql("SELECT ifnull(group_concat(INDEX_, ','), '') FROM Staff_tbl WHERE PRTMARK = '*';"), c.marked);
        EXPECT_EQ(Sql("SELECT ifnull(group_concat(INDEX_, ','), '') FROM Staff_tbl WHERE CARD_NO LIKE 'NO-%';"),
                  c.encoded);
        // Every card sent got its result: no record is left taken for sent.
        EXPECT_EQ(Sql("SELECT count(*) FROM Staff_tbl WHERE PRTINFO LIKE '[SENT %';"), "0");
        // The run dialog's rows show the jobs' end states.
        dlg->RefreshJobRows();
        for (int row : {1, 2, 3}) {
            const bool printed = QString::fromLatin1(c.marked).contains(QString::number(row));
            EXPECT_EQ(Back(row) == kRowPrintedColor, printed) << row;
            EXPECT_EQ(dlg->GetRowState(row) == JOB_SUCCESS, printed) << row;
        }
    }
    brelo::SetProgramFolderForTests(bin + "/");
    SetPrinterErrorBoxScript(nullptr);
    g_BreloDB.m_rf_setup = 0;
}

// A card leaves a trace in its record before it goes to the printer. Here
// the mark of a delivered card never gets written (the database refuses
// it, as a program killed before the mark leaves the record): the trace
// stays and names the card as sent, not confirmed. A card whose record
// cannot take the trace is not sent at all, and that is told once.
TEST_F(ManagerRun, ACardIsCountedBeforeItGoes) {
    issuingtest::KeyTexts({"M0175", "M0215"});
    SetPrinterErrorBoxScript([](CMsgBoxDlg& dlg) { dlg.EndDialog(brelo::IDOK); });
    brelo::WriteFileAtomic(root.path() + "/printers.ini",
                           "[Printers]\nCount=1\nOutput=cards\n[Printer1]\nLibrary=2\nName=K\n"
                           "DeviceName=BRELO-K USB 1\nProductId=0x0300\nMode=1\nPrintTime=1000\n");
    ASSERT_TRUE(brelo::vprinter::VirtualPrinter::Instance().Configure(root.path() + "/printers.ini"));
    const QString cardsLog = QString::fromStdString(root.path() + "/cards/cards.log");
    auto delivered = [&] {
        QFile log(cardsLog);
        return log.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(log.readAll()).count(QStringLiteral("outcome=delivered"))
                   : 0;
    };
    auto runToEnd = [&](std::vector<int> rows) {
        ASSERT_EQ(Run(rows, u"BRELO-K USB 1"), 1);
        CBreloPrintDlg* dlg = g_pCurPrintDlg;
        PrintProcess* engine = dlg->Engine();
        engine->m_nWaitLimitMs = engine->m_nRunWaitLimitMs = 20000000;
        engine->m_bSpool = false;
        dlg->OnPrint();
        ASSERT_TRUE(
            brelo::PumpMessagesUntil([&] { return !engine->HasThread() && manager.QueuedResults() == 0; }, 30000));
        brelo::PumpMessages();
    };
    {
        dbtest::MessageLog log;
        Sql("CREATE TRIGGER refuse BEFORE UPDATE OF PRTMARK ON Staff_tbl BEGIN SELECT RAISE(ABORT, 'injected'); END;");
        runToEnd({2});
        EXPECT_EQ(delivered(), 1);
        EXPECT_EQ(Sql("SELECT PRTMARK FROM Staff_tbl WHERE INDEX_ = 2;"), "0");
        const std::vector<CBreloDB::SentCard> cards = g_BreloDB.UnconfirmedCards();
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(cards[0].key, 2);
        EXPECT_EQ(cards[0].printer, QStringLiteral("BRELO-K USB 1"));
        EXPECT_EQ(cards[0].label, QStringLiteral("name2"));
        Sql("DROP TRIGGER refuse;");
    }
    {
        dbtest::MessageLog log;
        Sql("CREATE TRIGGER refuse BEFORE UPDATE OF PRTINFO ON Staff_tbl BEGIN SELECT RAISE(ABORT, 'injected'); END;");
        runToEnd({1, 3});
        EXPECT_EQ(delivered(), 1) << "a card went without its trace";
        EXPECT_EQ(Sql("SELECT group_concat(INDEX_ || ':' || PRTMARK, ',') FROM Staff_tbl WHERE INDEX_ IN (1, 3);"),
                  "1:,3:");
        brelo::PumpMessagesUntil([&] { return !log.texts().empty(); }, 2000);
        EXPECT_EQ(log.Joined(), "M0215");
        EXPECT_EQ(Back(1), kRowFailedColor);
        Sql("DROP TRIGGER refuse;");
    }
    SetPrinterErrorBoxScript(nullptr);
}

// A job's state changes and its results reach the main grid in the order
// the engine's worker made them, also when the manager's thread already had
// a wake-up waiting: a delivered card's row never ends "printing" green.
TEST_F(ManagerRun, AResultLandsAfterTheStateChangesBeforeIt) {
    ASSERT_EQ(Run({2}, u"BRELO-K USB 1"), 1);
    PrintProcess* engine = g_pCurPrintDlg->Engine();
    ASSERT_EQ(Back(2), kRowSentColor);
    CPrintJob job;
    job.SetRowId(2);
    struct Step {
        int state, result;
    };
    for (const Step& s : {Step{JOB_PRINTING, PRINTRESULT_SENT}, Step{JOB_SUCCESS, PRINTRESULT_SUCCESS}}) {
        // Something else was posted to the manager before this change.
        ASSERT_TRUE(brelo::PostMessage(manager.GetSafeHwnd(), brelo::WM_NULL, 0, 0));
        job.SetState(s.state);
        engine->SendPrintResult(2, s.result);
    }
    brelo::PumpMessages();
    EXPECT_EQ(Back(2), kRowPrintedColor);
    EXPECT_TRUE(manager.PrintStates().empty());
}

TEST(RunDialog, RowsBecomeJobsWithTheirRowIdsAndStates) {
    brelo::SetProgramFolderForTests(brelo::testing::BinDir() + "/");
    issuingtest::KeyTexts({"M0078", "W0004", "W0032"});
    CBreloPrintDlg dlg;
    ASSERT_TRUE(dlg.Create());
    SpreadList* grid = dlg.Grid();
    {
        brelo::testing::ScriptedDialogs boxes;
        boxes.AnswerMessageBox(brelo::IDOK, u"M0078");
        dlg.OnPrint();  // nothing to print
        EXPECT_EQ(boxes.UnexpectedCount(), 0);
    }
    EXPECT_EQ(dlg.Engine()->GetJobCount(), 0);
    grid->SetMaxCols(4);
    grid->TSpread::SetText(3, 0, QStringLiteral("NAME"));
    grid->TSpread::SetText(4, 0, QStringLiteral("PHOTO"));
    const char* ids[] = {"5", "9", "", "12x", "abc"};
    const char* letters[] = {"R", "H", "", "D", "R"};
    grid->SetMaxRows(5);
    for (int r = 1; r <= 5; ++r) {
        grid->TSpread::SetText(1, r, QString::fromLatin1(ids[r - 1]));
        grid->TSpread::SetText(2, r, QString::fromLatin1(letters[r - 1]));
        grid->TSpread::SetText(3, r, QStringLiteral("n%1").arg(r));
    }
    EXPECT_EQ(dlg.GetRowState(2), JOB_PAUSE);
    EXPECT_EQ(dlg.GetRowState(3), -1);
    EXPECT_EQ(dlg.CountReadyRows(), 2);
    dlg.BuildJobs();
    // Every row becomes a job, whatever its letter.
    ASSERT_EQ(dlg.Engine()->GetJobCount(), 5);
    const std::int32_t want[] = {5, 9, -1, 12, -1};
    for (int i = 0; i < 5; ++i) {
        const auto job = dlg.Engine()->GetJob(i);
        EXPECT_EQ(job->GetRowId(), want[i]) << i;
        EXPECT_EQ(job->GetQueueIndex(), i);
        EXPECT_EQ(job->GetState(), JOB_READY);
        ASSERT_EQ(job->GetFieldValueCount(), 2);
        EXPECT_EQ(job->GetFieldValueAt(0).GetName(), QStringLiteral("NAME"));
        EXPECT_EQ(job->GetFieldValueAt(0).GetValue(), QStringLiteral("n%1").arg(i + 1));
        EXPECT_EQ(job->GetFieldValueAt(1).GetName(), QStringLiteral("PHOTO"));
    }
}
