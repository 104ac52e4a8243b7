// A whole issuing run on a BreloComm2 and a BRELO-P printer: a project of
// four records (a name text, a barcode, a picture, magnetic tracks and a
// contactless chip written by a test plug-in) issued through the engine,
// the test playing the print manager's window: it marks the records whose
// cards were printed, by record key, and stores the plug-in's output in
// its record. Checked from outside: the card PNGs read by ZXingReader, the
// card log's tracks against texts written here by hand, and the card
// table read with the sqlite3 command line.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <sqlite3.h>

#include "../../../outside/printer/tests/documents/DemoDesign.h"
#include "IssuingSupport.h"
#include "database/CBreloDB.h"
#include "database/SQLiteWrapper.h"
#include "issuing/ErrorBox.h"
#include "issuing/PrintProcess.h"
#include "model/BarcodeTable.h"
#include "model/CGBar.h"
#include "model/MagTrack.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "core/Globals.h"
#include "testing/TempDir.h"
#include "vprinter/VirtualPrinter.h"

namespace {

using brelo::testing::ScopedBreloRoot;
using brelo::vprinter::VirtualPrinter;
using namespace demodesign;

// Puts the whole issuing chain under test in one process, with virtual printers in place of
// hardware. The fixture saves a design file, builds a card table of four records from it and sets
// up magnetic track 1. Each test then clears the print marks and the card folder and calls Run,
// which starts a PrintProcess and pumps messages until its worker thread is gone. Results come
// back to the Manager window, which writes them to the database, and Marked and CardNumbers read
// them there from a separate process. Fixture and engine share g_BreloDB, so TearDown has to
// detach what the fixture lent it.
constexpr RectRecord kBarFrame{100, 300, 600, 520};
// One solid colour per record, at index record - 1. MakeProject fills the record's photo with it
// and CheckDeliveredCard compares a card pixel for equality, so a card with another record's photo
// is noticed.
const QRgb kColours[4] = {qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255), qRgb(255, 200, 0)};

// Returns what the command writes to standard output. A pipe that can't be opened gives an empty
// string and the exit status is dropped, so a tool that is not installed shows up as a text
// mismatch in the caller's EXPECT.
std::string Shell(const std::string& cmd) {
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[4096];
        while (std::size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
        pclose(f);
    }
    return out;
}

// ZXingReader's "<format> <text>" of the first symbol in a picture file.
std::string Decode(const std::string& png) {
    std::string out = Shell("/usr/bin/ZXingReader -1 '" + png + "' 2>/dev/null");
    // Without a newline, find gives npos and the whole output is kept.
    out = out.substr(0, out.find('\n'));
    const std::string prefix = png + " ";
    // The reader puts the file's path before the result: "<png> Code128 "C-0001"" becomes "Code128
    // "C-0001"". A line without that prefix is returned as it is, so the failed comparison prints
    // what the reader said.
    return out.rfind(prefix, 0) == 0 ? out.substr(prefix.size()) : out;
}

// The design's printer is a BreloCommP one.
class CommPDesign : public NullDatabaseUser {
public:
    int DriverModelType() override { return 6; }
};

class EndToEnd : public ::testing::Test {
protected:
    CommPDesign design_user_;
    void SetUp() override {
        // These messages read as their own keys, which keeps the run independent of the language
        // tables.
        issuingtest::KeyTexts({"M0002", "M0073", "M0077", "M0083", "M0107"});
        // The scale holds for the whole process, so TearDown sets it back to 1 for the tests that
        // follow.
        brelo::SetSleepScale(0);
        ASSERT_TRUE(g_BreloCommander.Load(brelo::testing::BinDir() + "/BreloCommP.so"));
        ASSERT_TRUE(g_BreloComm2Commander.Load(brelo::testing::BinDir() + "/BreloComm2.so"));
        // Both kinds of box are answered with OK at once, as nobody is there to click. The fault
        // test depends on this: after a jam at card 2, cards 3 and 4 are still expected.
        oldBox = brelo::SetMessageBoxHandler([](const brelo::MessageBoxRequest&) { return static_cast<int>(brelo::IDOK); });
        SetPrinterErrorBoxScript([](CMsgBoxDlg& dlg) { dlg.EndDialog(brelo::IDOK); });
        // The design comes first: MakeProject hands its path to the database, and the track set-up
        // below looks up field 0, which WriteDesign adds.
        WriteDesign();
        MakeProject();
        // The contactless plug-in in a program folder of the test's own.
        std::filesystem::create_directories(program.path() + "/plugin");
        const std::string plugin = program.path() + "/plugin/EngineRF.so";
        std::filesystem::copy_file(std::string(BRELO_ENGINE_TEST_PLUGINS) + "/EngineRF.so", plugin);
        std::filesystem::permissions(plugin, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
        // Track 1: "%B", the name in ten cells, "^".
        MagTrackSet& set = GetMagTrackSet();
        set.Create();
        MagTrack* t1 = set.GetTrack(1);
        t1->SetEnabled(1);
        t1->SetChars(u"%B          ^");
        // Cells count from 0: "%" is 0, "B" is 1, the ten blanks are 2 to 11 and "^" is 12. The
        // blanks become one cell bound to field 0, NAME. "Person 1" has eight characters, so the
        // track carries "PERSON 1" and two blanks before "^".
        ASSERT_EQ(t1->MergeCells(2, 11), 1);
        t1->FindCell(2)->m_fieldIndex = 0;
        t1->m_linkedFields = {*FindFieldByIndex(0)};
        g_BreloDB.m_mag_encoding = 1;
        g_BreloDB.m_rf_setup = 1;
        g_BreloDB.m_ic_setup = 0;
    }
    void TearDown() override {
        g_BreloDB.m_mag_encoding = g_BreloDB.m_rf_setup = 0;
        GetMagTrackSet().Create();
        brelo::SetProgramFolderForTests(brelo::testing::BinDir() + "/");
        // The library pointers are cleared before the libraries are unloaded below, and the user
        // before design_user_ dies with the fixture. The database is closed while its folder still
        // exists, since the TempDir members are destroyed after TearDown.
        g_BreloDB.m_commp = nullptr;
        g_BreloDB.m_comm2 = nullptr;
        g_BreloDB.SetUser(nullptr);
        g_BreloDB.CloseDB();
        g_BreloDB.ResetProject();
        doc.DeleteContents();
        SetPrinterErrorBoxScript(nullptr);
        brelo::SetMessageBoxHandler(oldBox);
        brelo::SetSleepScale(1);
        g_BreloCommander.Unload();
        g_BreloComm2Commander.Unload();
    }

    // The demo design, a Code 128 barcode bound to CODE, and the field
    // CARD_NO that the plug-in's output goes to.
    void WriteDesign() {
        // Fields are numbered in the order they are added, and these numbers are used elsewhere as
        // plain constants: 0 for the track's name cell, 3 for the column Manager reads. A field
        // inserted before CARD_NO would shift them.
        doc.OnNewDocument();
        AddField(0, u"NAME");
        AddField(1, u"PHOTO");
        AddField(2, u"CODE");
        AddField(3, u"CARD_NO");
        RenumberFields();
        TextPropsRecord text;
        text.size = 28;
        CWObj* name = CreateElement(0, 1, 0, ET_TEXT, kTextFrame, PenRecord{255, 1, 0}, FillRecord{0, 0xFFFFFF, 0},
                                    text, LaserRecord{});
        static_cast<CGTxt*>(name->GetGraphic())->m_fieldIndex = 0;
        CWObj* photo = CreateElement(0, 1, 0, ET_IMAGE, kPictureFrame, PenRecord{255, 1, 0},
                                     FillRecord{0, 0xFFFFFF, 0}, text, LaserRecord{});
        static_cast<CGImg*>(photo->GetGraphic())->m_fieldIndex = 1;
        CWObj* code = CreateElement(0, 1, 0, ET_BARCODE, kBarFrame, PenRecord{255, 1, 0}, FillRecord{0, 0xFFFFFF, 0},
                                    text, LaserRecord{});
        auto* bar = static_cast<CGBar*>(code->GetGraphic());
        bar->m_code = BarcodeCode::Code128B;
        bar->m_options = 1;
        bar->m_filled = 0;
        bar->m_penStyle = 255;
        // Sample data; the binding to field 2 below replaces it with the record's CODE, for
        // example "C-0003" for record 3.
        bar->SetData(u"C-0000");
        bar->m_fieldIndex = 2;
        // Starts at x = 650, to the right of the area CheckDeliveredCard cuts out for the barcode
        // reader, which ends at 640.
        CWObj* number = CreateElement(0, 1, 0, ET_TEXT, RectRecord{650, 520, 950, 600}, PenRecord{255, 1, 0},
                                      FillRecord{0, 0xFFFFFF, 0}, text, LaserRecord{});
        static_cast<CGTxt*>(number->GetGraphic())->m_fieldIndex = 3;
        ElementLists.sides[0].main = {name, photo, code, number};
        design = dir.path() + "/Run.cbd";
        // The engine doesn't use doc: Run passes it this file's path, so the design also goes
        // through saving and loading.
        ASSERT_EQ(doc.OnSaveDocument(QString::fromStdString(design)), 1);
    }

    // The card table, and four records written by SQLite itself.
    void MakeProject() {
        g_BreloDB.ResetProject();
        g_BreloDB.m_project_dir = QString::fromStdString(dir.path() + "/");
        // The project name also names the table: the SQL texts in this fixture spell out Run_tbl.
        g_BreloDB.m_project_name = QStringLiteral("Run");
        g_BreloDB.MakeProjectPaths();
        g_BreloDB.m_cbd_path = QString::fromStdString(design);
        g_BreloDB.m_commp = &g_BreloCommander;
        g_BreloDB.m_comm2 = &g_BreloComm2Commander;
        g_BreloDB.SetUser(&design_user_);
        ASSERT_EQ(g_BreloDB.CreateCardTable(), 1);
        QString fields;
        ASSERT_EQ(g_BreloDB.CheckFieldInfo(fields), 1);
        // Gives the table its columns from the design's fields; the INSERT below needs NAME and
        // CODE to exist.
        ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1);
        // The program's connection is closed while a plain SQLite connection writes the records,
        // and opened again at the end because Manager and the tests mark records through
        // m_card_db.
        g_BreloDB.CloseDB();
        dbPath = g_BreloDB.m_db_path.utf8();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
        for (int k = 1; k <= 4; ++k) {
            QImage pic(60, 80, QImage::Format_RGB32);
            pic.fill(kColours[k - 1]);
            const QString png = QString::fromStdString(dir.path() + "/photo" + std::to_string(k) + ".png");
            ASSERT_TRUE(pic.save(png));
            // PHOTO and CARD_NO are left NULL: the picture's path travels in the job, and CARD_NO
            // waits for the plug-in's output. INDEX_ equals k, the same number AddJobs uses as row
            // id.
            const std::string sql = "INSERT INTO Run_tbl (INDEX_, NAME, CODE) VALUES (" + std::to_string(k) +
                                    ", 'Person " + std::to_string(k) + "', 'C-000" + std::to_string(k) + "')";
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        sqlite3_close(db);
        ASSERT_TRUE(g_BreloDB.OpenDB());
    }

    // The print manager's part: one job per record, the picture as a file.
    void AddJobs(PrintProcess& e) {
        // Jobs go in by ascending key. The tests count on it: log line k - 1 and job number k are
        // taken as record k.
        for (int k = 1; k <= 4; ++k) {
            CPrintJob job;
            job.SetRowId(k);
            job.AddFieldValue({QStringLiteral("NAME"), QStringLiteral("Person %1").arg(k)});
            job.AddFieldValue({QStringLiteral("PHOTO"), QString::fromStdString(dir.path() + "/photo" +
                                                                               std::to_string(k) + ".png")});
            job.AddFieldValue({QStringLiteral("CODE"), QStringLiteral("C-000%1").arg(k)});
            job.AddFieldValue({QStringLiteral("CARD_NO"), QString()});
            e.AddJob(job);
        }
    }

    // Marks printed records by key and stores the plug-in's output.
    class Manager : public brelo::MessageWindow {
    public:
        // The window exists as long as the fixture, so it outlives each PrintProcess, which is
        // local to Run. Its messages are handled while Run pumps.
        Manager() { CreateHandle(); }
        ~Manager() override { DestroyHandle(); }
        std::string dbPath;

    protected:
        brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM, brelo::LPARAM lParam) override {
            if (msg != brelo::WM_COPYDATA) return 0;
            const auto* cds = reinterpret_cast<const brelo::COPYDATASTRUCT*>(lParam);
            if (cds->dwData == MID_PRINTRESULT) {
                MidPrintResult r;
                // Copied out of the message, so no pointer into the sender's buffer is kept and
                // its alignment doesn't matter.
                std::memcpy(&r, cds->lpData, sizeof r);
                // A result other than success leaves the record unmarked. This is the one place in
                // the test that sets a mark, so a mark proves that a success message arrived for
                // that key.
                if (r.result == PRINTRESULT_SUCCESS)
                    g_BreloDB.m_card_db->MarkKeys(g_BreloDB.m_tbl_name.str(), {{r.rowId}}, true);
            } else if (cds->dwData == MID_ADDITEM) {
                MidAddItem a;
                std::memcpy(&a, cds->lpData, sizeof a);
                // The message supplies just the row id here; the text itself is taken from the
                // shared column entry that Run named CARD_NO.
                const std::string value = g_BreloDB.m_columns[3].value.utf8();
                sqlite3* db = nullptr;
                sqlite3_open(dbPath.c_str(), &db);
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(db, "UPDATE Run_tbl SET CARD_NO = ? WHERE INDEX_ = ?", -1, &st, nullptr);
                // SQLITE_TRANSIENT makes SQLite take its own copy of the text. The update commits
                // when the statement has run, so the sqlite3 command line sees it later.
                sqlite3_bind_text(st, 1, value.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(st, 2, a.rowId);
                sqlite3_step(st);
                sqlite3_finalize(st);
                sqlite3_close(db);
            }
            return 1;
        }
    };

    void Run(const char16_t* device, const std::string& printers) {
        brelo::WriteFileAtomic(root.path() + "/printers.ini", printers);
        ASSERT_TRUE(VirtualPrinter::Instance().Configure(root.path() + "/printers.ini"));
        manager.dbPath = dbPath;
        PrintProcess e;
        // Create runs with the build folder as program folder, the rest of the run with the test's
        // own, where plugin/EngineRF.so lies. It is set anew each time because the previous Run
        // left the other folder in place.
        brelo::SetProgramFolderForTests(brelo::testing::BinDir() + "/");
        ASSERT_NE(e.Create(), nullptr);
        brelo::SetProgramFolderForTests(program.path() + "/");
        // 20,000,000 ms is over five and a half hours, so the engine's own limits don't end a run;
        // the 60 seconds given to the pump below do.
        e.m_nWaitLimitMs = e.m_nRunWaitLimitMs = 20000000;
        e.m_bManaged = true;
        e.m_hManagerWnd = manager.GetSafeHwnd();
        ASSERT_TRUE(e.SelectModel(device, 2));
        ASSERT_TRUE(e.SetDocument(QString::fromStdString(design)));
        e.m_RFData.assign(kEncodingRecordSize, 0);
        // Names are UTF-16 at fixed byte offsets: "NAME" is 4 units or 8 bytes, "String" 6 units
        // or 12 bytes at offset 200. The terminators are not copied; the zeros from assign stand
        // in for them.
        std::memcpy(e.m_RFData.data(), u"NAME", 8);
        std::memcpy(e.m_RFData.data() + 200, u"String", 12);
        e.m_nRFCount = 1;
        std::memcpy(e.m_pluginNames.rfPlugin, u"EngineRF", 16);
        // Emptied before each run, so that Manager can't store a value left over from the previous
        // one.
        for (int i = 0; i < kMaxDesignFields; ++i) g_BreloDB.m_columns[std::size_t(i)] = TableColumnEntry{};
        g_BreloDB.m_columns[3].name.Set(QStringLiteral("CARD_NO"));
        AddJobs(e);
        e.StartPrinting();
        // The pumping has to happen on this thread, which owns the manager window. The engine is a
        // local object, so the thread must be gone before Run returns.
        ASSERT_TRUE(brelo::PumpMessagesUntil([&] { return !e.HasThread(); }, 60000));
    }

    // The keys of the marked records, as the sqlite3 command line lists them.
    std::string Marked() {
        // One key per line, "1\n3\n4\n" when record 2 is unmarked, and an empty string when no
        // record is marked.
        return Shell("sqlite3 '" + dbPath + "' \"SELECT INDEX_ FROM Run_tbl WHERE PRTMARK = '*' ORDER BY INDEX_\"");
    }
    std::string CardNumbers() {
        // IFNULL keeps the key visible: in SQL, joining a NULL gives NULL, and the line would be
        // blank instead of "2:".
        return Shell("sqlite3 '" + dbPath + "' \"SELECT INDEX_ || ':' || IFNULL(CARD_NO, '') FROM Run_tbl ORDER BY INDEX_\"");
    }
    QStringList LogLines() {
        QFile f(QString::fromStdString(root.path() + "/cards/cards.log"));
        // A run that wrote no log gives an empty list, not a failure; callers check the size or
        // the content.
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Takes the printer's job number and the record separately, because the first names the
    // picture file and the second decides its expected content. Job 1 of "BRELO-K USB 1" is
    // "BRELO-K_USB_1-job1-side0.png".
    void CheckDeliveredCard(const std::string& device, int job, int record) {
        SCOPED_TRACE(record);
        const std::string png = root.path() + "/cards/" + issuingtest::PictureName(device) + "-job" + std::to_string(job) + "-side0.png";
        ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(png)));
        const QImage side(QString::fromStdString(png));
        // The symbol's area of the card, with a quiet zone around it.
        const std::string symbol = dir.path() + "/symbol.png";
        // The frame 100..600 by 300..520 grows by 40 at the sides and 20 above and below, giving
        // 580 by 260 pixels from (60, 280).
        ASSERT_TRUE(side.copy(kBarFrame.left - 40, kBarFrame.top - 20, kBarFrame.right - kBarFrame.left + 80,
                              kBarFrame.bottom - kBarFrame.top + 40)
                        .save(QString::fromStdString(symbol)));
        EXPECT_EQ(Decode(symbol), "Code128 \"C-000" + std::to_string(record) + "\"");
        EXPECT_EQ(side.pixel(kPictureFrame.left + 150, kPictureFrame.top + 200), kColours[record - 1]);
    }

    ScopedBreloRoot root;
    brelo::testing::TempDir dir;
    brelo::testing::TempDir program;
    CDDoc doc;
    std::string design;
    std::string dbPath;
    Manager manager;
    brelo::MessageBoxHandler oldBox;
};

// Must end inside [Printer1] and with a newline: the fault test appends its fault line here, and
// it has to become a key of that printer.
const char* kComm2 =
    "[Printers]\nCount=1\nOutput=cards\n"
    "[Printer1]\nLibrary=2\nName=K\nDeviceName=BRELO-K USB 1\nProductId=0x0300\nMode=1\nPrintTime=3000\n"
    "RFReader1=Contactless 1\n";
const char* kBreloP =
    "[Printers]\nCount=1\nOutput=cards\n"
    "[Printer1]\nLibrary=P\nName=P\nDeviceName=BRELO-P USB 2\nProductId=0x1200\nMode=1\nPrintTime=3000\n"
    "Modules=0x10,0x40,0x61,0x70\nMagEncoder=0x40\nRFReader1=Contactless 1\n";

TEST_F(EndToEnd, FourRecordsIssuedOnABreloKAndABreloP) {
    struct Case {
        const char16_t* device;
        const char* file;
        const char* printers;
    };
    for (const Case& c : {Case{u"BRELO-K USB 1", "BRELO-K USB 1", kComm2}, Case{u"BRELO-P USB 2", "BRELO-P USB 2", kBreloP}}) {
        SCOPED_TRACE(c.file);
        // Marks and card files of the previous printer are removed, so the second pass can't
        // succeed on the first one's results.
        g_BreloDB.m_card_db->MarkKeys(g_BreloDB.m_tbl_name.str(), {{1, 2, 3, 4}}, false);
        std::filesystem::remove_all(root.path() + "/cards");
        Run(c.device, c.printers);
        EXPECT_EQ(Marked(), "1\n2\n3\n4\n");
        EXPECT_EQ(CardNumbers(), "1:NO-Person 1\n2:NO-Person 2\n3:NO-Person 3\n4:NO-Person 4\n");
        const QStringList log = LogLines();
        // Fatal on purpose: the loop below indexes the log up to 3.
        ASSERT_EQ(log.size(), 4);
        const char* tracks[4] = {"tracks=%BPERSON 1  ^|||", "tracks=%BPERSON 2  ^|||", "tracks=%BPERSON 3  ^|||",
                                 "tracks=%BPERSON 4  ^|||"};
        for (int k = 1; k <= 4; ++k) {
            EXPECT_TRUE(log[k - 1].contains(QString::fromLatin1(tracks[k - 1]))) << log[k - 1].toStdString();
            EXPECT_TRUE(log[k - 1].endsWith(QStringLiteral("outcome=delivered")));
            CheckDeliveredCard(c.file, k, k);
        }
    }
}

// Faults at a chosen card: no record is marked without a delivered card,
// and every delivered card's record is marked.
TEST_F(EndToEnd, FaultsMarkOnlyTheDeliveredRecords) {
    // The number after a print fault counts cards: CardJam:2 costs record 2, RibbonOut:3 record 3.
    // After DeviceVanishes:2 no later card can be printed, so record 1 alone stays marked.
    struct Case {
        std::string fault;
        const char* marked;
    };
    // Each card has two steps a failed encoding can strike (the contactless
    // power-on, the stripe written): skipping three fails the second stripe.
    for (const Case& c : {Case{"PrintFaults=CardJam:2", "1\n3\n4\n"}, Case{"PrintFaults=RibbonOut:3", "1\n2\n4\n"},
                          Case{"Faults=EncodingFailure:3", "1\n3\n4\n"},
                          Case{"PrintFaults=DeviceVanishes:2", "1\n"}}) {
        SCOPED_TRACE(c.fault);
        g_BreloDB.m_card_db->MarkKeys(g_BreloDB.m_tbl_name.str(), {{1, 2, 3, 4}}, false);
        std::filesystem::remove_all(root.path() + "/cards");
        Run(u"BRELO-K USB 1", std::string(kComm2) + c.fault + "\n");
        EXPECT_EQ(Marked(), c.marked);
        // Every delivered card in the log is a marked record, and no other.
        std::string delivered;
        // Rebuilds Marked's format from the log: the text after "NAME=Person " is cut to one
        // character, which is enough for keys up to 9. Lines are taken in log order, so equality
        // also needs the cards delivered by ascending key.
        for (const QString& line : LogLines())
            if (line.endsWith(QStringLiteral("outcome=delivered")))
                delivered += line.section(QStringLiteral("NAME=Person "), 1).left(1).toStdString() + "\n";
        EXPECT_EQ(delivered, c.marked);
    }
}

}  // namespace
