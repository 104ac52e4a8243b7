/*
 * Runs the picture edit dialog on a real project in a temporary folder and checks what it leaves
 * in the database and in the picture file. The fixture writes the demo design, loads the two
 * printer libraries and creates the card table; a test then adds records, opens the dialog on a
 * picture, changes its controls and applies. Results are read by outside programs, sqlite3 and
 * identify, so they show what is really stored. The dialog and the fixture meet in the global
 * g_BreloDB, which SetUp fills in a fixed order and TearDown empties again. The first test needs
 * none of this and checks the plain conversions of zoom, rotation and brightness.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScrollBar>
#include <sqlite3.h>

#include "DemoDesign.h"
#include "database/CBreloDB.h"
#include "model/SelList.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"
#include "properties/ImageEditDlg.h"
#include "properties/KeyControls.h"
#include "shell/SpreadList.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

using brelo::testing::BinDir;
using namespace Qt::Literals::StringLiterals;

namespace {

TEST(ImageEditTexts, ZoomTextsAndReadings) {
    struct Read { const char* text; int zoom; };
    // Zoom is held in hundredths of a percent: 12.5 is 1250. A third decimal is cut, not rounded,
    // so 12.555 gives 1255. Results are held between 10 % and 1000 %: 5 becomes 1000 and 2000
    // becomes 100000. Leading blanks and a trailing percent sign do no harm, and a text without a
    // number gives the lower limit.
    const Read reads[] = {{"150", 15000}, {"12.5", 1250}, {"12.55", 1255}, {"12.555", 1255}, {"5", 1000},
                          {"2000", 100000}, {"  \t80%", 8000}, {"abc", 1000}};
    for (const Read& r : reads) EXPECT_EQ(CImageEditDlg::ParseZoom(QString::fromUtf8(r.text)), r.zoom) << r.text;
    struct Show { int zoom; const char* text; };
    // Zeros at the end are dropped, so 1250 shows as 12.5, but a zero inside stays, as in 12.05.
    const Show shows[] = {{1250, "12.5"}, {12345, "123.45"}, {10000, "100"}, {1205, "12.05"}};
    for (const Show& s : shows) EXPECT_EQ(CImageEditDlg::ZoomText(s.zoom), QString::fromUtf8(s.text)) << s.zoom;
    struct Snap { int typed, edit, apply; };
    // The two rules part at the midpoints: 135 goes up to 180 in the edit but down to 90 on apply,
    // and 225 gives 270 and 180. A negative angle wraps, -90 to 270, and 300 gives 0 under both.
    const Snap snaps[] = {{134, 90, 90}, {135, 180, 90}, {300, 0, 0}, {-90, 270, 270}, {225, 270, 180}, {44, 0, 0}};
    for (const Snap& s : snaps) {
        EXPECT_EQ(CImageEditDlg::SnapEditRotation(s.typed), s.edit) << s.typed;
        EXPECT_EQ(CImageEditDlg::SnapApplyRotation(s.typed), s.apply) << s.typed;
    }
    // The bar's 100 steps cover -256 to 244, five per step: 100 x 5 - 256 = 244. Going back, 255
    // lies beyond the last step and is held at 100.
    EXPECT_EQ(CImageEditDlg::BrightnessFromBar(100), 244);
    EXPECT_EQ(CImageEditDlg::BrightnessFromBar(0), -256);
    EXPECT_EQ(CImageEditDlg::BrightnessToBar(255), 100);
    // The contrast stretches around 128 and the brightness is added after: (200 - 128) x 1.5 + 128
    // + 10 = 246. The second case would reach 382 and is held at 255; the third is -28 x 0.5 + 128
    // - 20 = 94.
    EXPECT_EQ(CxxImage::LightValue(200, 10, 50), 246);
    EXPECT_EQ(CxxImage::LightValue(250, 10, 100), 255);
    EXPECT_EQ(CxxImage::LightValue(100, -20, -50), 94);
}

// A project of the demo design on the virtual printer: records 1-3, the
// photo field bound to a 300 x 400 dot picture object.
struct EditFixture : ::testing::Test {
    brelo::testing::ScopedBreloRoot root;
    brelo::testing::TempDir dir;
    CDDoc doc;
    CBreloCommander commp;
    CBreloComm2Commander comm2;
    // Built anew in SetUp for each test, so no queued answer or counted box carries over.
    std::unique_ptr<brelo::testing::ScriptedDialogs> boxes;
    std::unique_ptr<SpreadList> grid;
    std::string design;

    void SetUp() override {
        boxes = std::make_unique<brelo::testing::ScriptedDialogs>();
        g_BreloDB.m_language = 0;
        // Each message text is its own number, so a test can name the box it expects. The map
        // index 0 matches the language chosen above.
        g_BreloDB.m_msg_maps[0]["M0067"] = u"M0067"_s;
        g_BreloDB.m_msg_maps[0]["M0068"] = u"M0068"_s;
        design = demodesign::WriteDemoDesign(doc, dir.path());
        ASSERT_TRUE(commp.Load(BinDir() + "/BreloCommP.so"));
        ASSERT_TRUE(comm2.Load(BinDir() + "/BreloComm2.so"));
        g_BreloDB.ResetProject();
        g_BreloDB.m_open_type = 2;
        g_BreloDB.m_open_state = 2;
        // Folder and name must be set before MakeProjectPaths, which works from them. The design
        // path is set afterwards, so the design written above is the one in use.
        g_BreloDB.m_project_dir = QString::fromStdString(dir.path() + "/");
        g_BreloDB.m_project_name = u"Demo"_s;
        g_BreloDB.MakeProjectPaths();
        g_BreloDB.m_cbd_path = QString::fromStdString(design);
        // Plain pointers to members of this fixture: TearDown has to clear them before the fixture
        // goes away.
        g_BreloDB.m_commp = &commp;
        g_BreloDB.m_comm2 = &comm2;
        ASSERT_EQ(g_BreloDB.CreateCardTable(), 1);
        QString fields;
        ASSERT_EQ(g_BreloDB.CheckFieldInfo(fields), 1);
        ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1);
        // Closed here because AddRecords writes through a connection of its own and then opens the
        // database again.
        g_BreloDB.CloseDB();
        grid = std::make_unique<SpreadList>();
        grid->PreSubclassWindow();
        g_BreloDB.AttachGrid(grid.get());
    }
    void TearDown() override {
        // Checked after each test, so a message box that no test line expected fails it.
        EXPECT_EQ(boxes->UnexpectedCount(), 0);
        // The grid is detached before it is destroyed, so the global never points to a dead one.
        g_BreloDB.AttachGrid(nullptr);
        grid.reset();
        commp.CloseDevice();
        comm2.CloseDevice();
        g_BreloDB.m_commp = nullptr;
        g_BreloDB.m_comm2 = nullptr;
        g_BreloDB.ResetProject();
        for (auto& m : g_BreloDB.m_msg_maps) m.clear();
        ClearAllElementLists();
        ClearFieldList();
    }
    // Adds records 1 to n with a name alone; their picture settings stay empty until a dialog
    // writes them. The rows go in before OpenDB, so the record set read at the end contains them.
    void AddRecords(int n) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(g_BreloDB.m_db_path.utf8().c_str(), &db), SQLITE_OK);
        for (int i = 1; i <= n; ++i) {
            const std::string sql = "INSERT INTO Demo_tbl (INDEX_, NAME) VALUES (" + std::to_string(i) + ", 'n" +
                                    std::to_string(i) + "')";
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
        ASSERT_TRUE(g_BreloDB.OpenDB());
        ASSERT_EQ(g_BreloDB.SQLite_GetRecordSetThroughScope(), 1);
    }
    // Runs the sqlite3 program on the database file and returns its trimmed output, one line per
    // row. NULL and an empty text both come back as an empty string.
    std::string Sql(const std::string& sql) const {
        QProcess p;
        p.start(QStringLiteral(BRELO_SQLITE3), {QString::fromStdString(g_BreloDB.m_db_path.utf8()), QString::fromStdString(sql)});
        p.waitForFinished(20000);
        return p.readAllStandardOutput().trimmed().toStdString();
    }
    QString Picture(const char* name, int w, int h, const char* format) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(qRgb(200, 120, 60));
        const QString path = QString::fromStdString(dir.path() + "/" + name);
        EXPECT_TRUE(img.save(path, format));
        return path;
    }
    // The settings a dialog starts from; entries not set here are 0. Entry 5 is the zoom, 10000
    // for 100 %. Entry 6 is 0x11, which appears as 17 in the stored text.
    static ImageSettingsBlock Block(int zoomMethod = 0) {
        ImageSettingsBlock b{};
        b[5] = 10000;
        b[6] = 0x11;
        b[9] = zoomMethod;
        b[12] = 1;  // no re-rendering unless a test asks for it
        return b;
    }
    std::unique_ptr<CImageEditDlg> Opened(const QString& picture, ImageSettingsBlock block = Block()) {
        auto dlg = std::make_unique<CImageEditDlg>();
        // Init reads the picture's frame from the design, and Open, called once the dialog is
        // shown, loads the picture file. The caller owns the dialog returned.
        EXPECT_EQ(dlg->Init(QString::fromStdString(design), u"PHOTO"_s, picture, block), 1);
        dlg->show();
        EXPECT_TRUE(dlg->Open());
        return dlg;
    }
};

TEST_F(EditFixture, InitReadsThePictureObjectFromTheLibrary) {
    AddRecords(1);
    auto dlg = Opened(Picture("p.png", 150, 200, "PNG"));
    // The size is that of the frame in the design, not of the 150 x 200 picture.
    EXPECT_EQ(dlg->DesignRecord().width, 300);
    EXPECT_EQ(dlg->DesignRecord().height, 400);
    // Fit to the frame's width: 300 dots over 150 pixels.
    EXPECT_EQ(dlg->DesignRecord().zoomX, 20000);
    EXPECT_FALSE(dlg->FrameRect().isEmpty());
    // The slider's brightness reaches the edit.
    dlg->OnScroll(1906, 100);
    EXPECT_EQ(dlg->Edit(1738)->text(), u"244"_s);
    // Zoom typed in the edit: explicit zoom about the centre.
    dlg->Edit(1857)->setText(u"150"_s);
    // Setting the text alone changes nothing in the record; this call stands for leaving the edit.
    dlg->OnEditApplied(1857);
    EXPECT_EQ(dlg->WorkingRecord().zoomX, 15000);
    EXPECT_EQ(dlg->WorkingRecord().zoomMethod, 3);
    dlg->Edit(1827)->setText(u"134"_s);
    dlg->OnEditApplied(1827);
    EXPECT_EQ(dlg->Edit(1827)->text(), u"90"_s);
    // A missing design field or library: no dialog.
    CImageEditDlg other;
    // No answer is queued, so the refusal has to be silent: a box would fail the test in TearDown.
    EXPECT_EQ(other.Init(QString::fromStdString(design), u"NOPE"_s, u"x.png"_s, Block()), 0);
}

TEST_F(EditFixture, ApplyWritesTheTenIntegersOfTheRecord) {
    AddRecords(2);
    auto dlg = Opened(Picture("p.png", 150, 200, "PNG"));
    dlg->SetRecordIndex(2);
    dlg->Edit(1738)->setText(u" 12abc"_s);  // read as "%d" reads it: 12
    dlg->Edit(1739)->setText(u"-7"_s);
    // The rotation is not confirmed through OnEditApplied, so the rule for apply works on the raw
    // 135 and stores 90, not 180.
    dlg->Edit(1827)->setText(u"135"_s);
    dlg->OnApply();
    EXPECT_EQ(Sql("SELECT PHOTO_CONFIG FROM Demo_tbl WHERE INDEX_=2"), "12;-7;90;10000;17;0;0;0;0;0");
    // Just the record set by SetRecordIndex is written; the other stays empty.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Demo_tbl WHERE PHOTO_CONFIG IS NOT NULL AND PHOTO_CONFIG != ''"), "1");
    // With the automatic effect brightness and contrast are written as 0.
    auto second = Opened(Picture("q.png", 150, 200, "PNG"));
    second->SetRecordIndex(1);
    second->Edit(1738)->setText(u"40"_s);
    second->Box(1636)->setChecked(true);
    // Called by hand after checking the box, so that the dialog acts on the new state.
    second->OnAutoEffect();
    EXPECT_FALSE(second->Edit(1738)->isEnabled());
    second->OnApply();
    const std::string text = Sql("SELECT PHOTO_CONFIG FROM Demo_tbl WHERE INDEX_=1");
    EXPECT_EQ(text.substr(0, 4), "0;0;");
    // The tenth number holds the automatic effect.
    EXPECT_EQ(text.substr(text.size() - 4), ";0;1");
}

// The field PHOTO bound to a column of another name: its settings go beside
// that column, where the record pane, the previews and printing read them.
TEST_F(EditFixture, ApplyWritesBesideTheBoundColumn) {
    AddRecords(1);
    Sql("ALTER TABLE Demo_tbl ADD COLUMN PICTURE BLOB; ALTER TABLE Demo_tbl ADD COLUMN PICTURE_CONFIG TEXT;");
    // The columns were added from outside, so the database is opened and its field list read again
    // before a binding can point to them.
    ASSERT_TRUE(g_BreloDB.OpenDB());
    ASSERT_EQ(g_BreloDB.SQLite_GetFieldListInTable(), 1);
    const int b = g_BreloDB.FindBinding(u"PHOTO"_s);
    // A missing binding gives a negative number, which must be caught before the cast to an
    // unsigned index.
    ASSERT_GE(b, 0);
    g_BreloDB.m_bindings[static_cast<size_t>(b)].column_name = u"PICTURE"_s;
    auto dlg = Opened(Picture("p.png", 150, 200, "PNG"));
    dlg->SetRecordIndex(1);
    dlg->Edit(1738)->setText(u"12"_s);
    dlg->OnApply();
    EXPECT_EQ(Sql("SELECT PICTURE_CONFIG FROM Demo_tbl WHERE INDEX_=1").substr(0, 3), "12;");
    // ifnull makes a NULL and an empty text equal, as either means that nothing was stored here.
    EXPECT_EQ(Sql("SELECT ifnull(PHOTO_CONFIG, '') FROM Demo_tbl WHERE INDEX_=1"), "");
}

TEST_F(EditFixture, SetAsDefaultThenApplyAllWritesTheDesignDefaults) {
    AddRecords(3);
    grid->SetMaxRows(3);
    grid->SetMaxCols(3);
    grid->SelectSingleRow(1);
    grid->SetActiveCell(1, 3);
    auto dlg = Opened(Picture("p.png", 150, 200, "PNG"), Block(2));
    dlg->Edit(1738)->setText(u"30"_s);
    dlg->OnSetAsDefault();
    // The 2 given to Block as zoom method turns up in entry 15 of the working block.
    EXPECT_EQ(dlg->WorkingBlock()[15], 2);
    dlg->OnApplyAll();
    // The brightness of 30 typed above is not in the stored texts: Apply All writes the design's
    // values. Record 2 gets none.
    EXPECT_EQ(Sql("SELECT INDEX_ || ':' || PHOTO_CONFIG FROM Demo_tbl WHERE PHOTO_CONFIG != '' ORDER BY INDEX_"),
              "1:0;0;0;10000;17;0;0;0;0;0\n3:0;0;0;10000;17;0;0;0;0;0");
}

TEST_F(EditFixture, EmptyTableAndUnreadablePicture) {
    auto dlg = Opened(Picture("p.png", 150, 200, "PNG"));
    // The answer must be queued before the call that raises the box. AddRecords was not called, so
    // there is no record to write to.
    boxes->AnswerMessageBox(brelo::IDOK, u"M0068");
    dlg->OnApply();
    EXPECT_TRUE(dlg->isVisible());
    QFile bad(QString::fromStdString(dir.path() + "/bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    CImageEditDlg other;
    // Init succeeds because it reads the design alone; the broken picture is noticed in Open.
    ASSERT_EQ(other.Init(QString::fromStdString(design), u"PHOTO"_s, bad.fileName(), Block()), 1);
    boxes->AnswerMessageBox(brelo::IDOK, u"M0067");
    EXPECT_FALSE(other.Open());
    // Both queued answers were used, so both boxes really came up.
    EXPECT_EQ(boxes->PendingAnswers(), 0);
}

// Apply renders the picture file again in its own format and depth.
TEST_F(EditFixture, ApplyRendersThePictureFileAgain) {
    AddRecords(1);
    // The last column is the format name that identify prints, which for a BMP is BMP3.
    struct Case { const char* file; const char* format; const char* identified; };
    const Case cases[] = {{"r.png", "PNG", "PNG"}, {"r.bmp", "BMP", "BMP3"}, {"r.gif", "GIF", "GIF"}, {"r.jpg", "JPEG", "JPEG"}};
    for (const Case& c : cases) {
        QString path;
        if (QString::fromUtf8(c.format) == u"GIF") {
            // A paletted source: written back with its palette.
            QImage img(150, 200, QImage::Format_Indexed8);
            img.setColorTable({qRgb(200, 120, 60), qRgb(0, 0, 0)});
            img.fill(0);
            path = QString::fromStdString(dir.path() + "/" + c.file);
            // If Qt can't write GIF, the same picture is saved as PNG data under the .gif name.
            // The case expects a GIF after Apply all the same.
            ASSERT_TRUE(img.save(path, "GIF") || QImage(img).convertToFormat(QImage::Format_RGB32).save(path, "PNG"));
        } else {
            path = Picture(c.file, 150, 200, c.format);
        }
        ImageSettingsBlock b = Block(0);
        // Entry 12 at 0 lets Apply write the picture file; Block sets it to 1 for the other tests.
        b[12] = 0;
        auto dlg = Opened(path, b);
        dlg->SetRecordIndex(1);
        dlg->OnApply();
        QProcess id;
        id.start(u"identify"_s, {u"-format"_s, u"%m %w %h"_s, path});
        ASSERT_TRUE(id.waitForFinished(20000));
        // The frame of 300 x 400 dots over the saved zoom of 100 %.
        EXPECT_EQ(id.readAllStandardOutput().trimmed().toStdString(), std::string(c.identified) + " 300 400") << c.file;
    }
}

// A zoom of 0 sizes nothing: the file stays, the text is still written.
TEST_F(EditFixture, ZeroZoomLeavesTheFileAndWritesTheText) {
    AddRecords(1);
    const QString path = Picture("z.png", 150, 200, "PNG");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    ImageSettingsBlock b = Block(0);
    // Rendering is allowed by entry 12, so the zoom of 0 alone keeps the file as it is.
    b[5] = 0;
    b[12] = 0;
    auto dlg = Opened(path, b);
    dlg->SetRecordIndex(1);
    dlg->Box(1637)->setChecked(true);  // the zoom written is the working one
    dlg->OnApply();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte for byte, so even saving the same picture again would show if it changed the
    // file.
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(Sql("SELECT PHOTO_CONFIG FROM Demo_tbl WHERE INDEX_=1").empty());
}

// The dialog on a picture, kept as a picture for review.
TEST_F(EditFixture, PictureOfTheDialog) {
    AddRecords(1);
    QImage img(150, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 150; ++x) img.setPixel(x, y, qRgb(x + 60, y, 180 - x));
    const QString path = QString::fromStdString(dir.path() + "/shot.png");
    ASSERT_TRUE(img.save(path));
    auto dlg = Opened(path);
    QCoreApplication::processEvents();
    const QByteArray env = qgetenv("BRELO_ARTIFACT_DIR");
    // The environment variable names the folder; without it the picture goes to the artifacts
    // folder beside the program folder.
    const QString out = env.isEmpty() ? QString::fromStdString(BinDir() + "/../tests/artifacts") : QString::fromLocal8Bit(env);
    QDir().mkpath(out);
    // grab paints the dialog itself, so other windows on the screen can't cover it.
    EXPECT_TRUE(dlg->grab().toImage().save(out + u"/picture_edit.png"_s));
}

}  // namespace
