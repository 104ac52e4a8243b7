/*
 * Builds a demo project in the fixture's directory and takes it down again. Open writes the
 * design, loads the two shared libraries, creates the table through g_BreloDB, fills it over a
 * separate sqlite3 connection and only then creates the pane and the view. g_BreloDB is global and
 * is given pointers to fixture members, so TearDown has to clear them before those members die.
 * Tests check the outcome through Sql, which asks the sqlite3 tool, and Boxes, which returns the
 * messages shown since the last call.
 */
#include "ViewFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QLabel>
#include <sqlite3.h>

#include "driver/PrintSystem.h"

using brelo::testing::BinDir;

// Does nothing unless BRELO_SCREENSHOT_DIR is set, so ordinary runs write no pictures.
void Shot(QWidget* w, const char* name) {
    const QByteArray dir = qgetenv("BRELO_SCREENSHOT_DIR");
    if (dir.isEmpty() || !w) return;
    w->show();
    w->grab().save(QString::fromUtf8(dir) + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// SetUser registers the frame before Open has created pane_ and view_, so the callbacks must cope
// with either being null.
void ViewTest::FrameStandIn::InitFieldGrid() {
    if (t_.pane_) t_.pane_->InitFieldGrid();
}

void ViewTest::FrameStandIn::InitDataGrid() {
    if (t_.view_) t_.view_->MainView()->InitGrid();
}

QRect ViewTest::FrameStandIn::PreviewRect() {
    const QLabel* preview = t_.pane_ ? t_.pane_->PreviewArea() : nullptr;
    return preview ? preview->rect() : QRect();
}

void ViewTest::Open(int records) {
    brelo::printsys::Configure();
    dialogs_ = std::make_unique<brelo::testing::ScriptedDialogs>();
    dialogs_->AllowUnexpected(true);
    // Each message shows its own id.
    for (const char* id : {"M0004", "M0011", "M0012", "M0013", "M0014", "M0015", "M0016", "M0017", "M0018", "M0019",
                           "M0022", "M0023", "M0034", "M0037", "M0038", "M0039", "M0040", "M0041", "M0042", "M0043",
                           "M0046", "M0048", "M0049", "M0059", "M0061", "M0071", "M0150", "M0151", "W0007", "W0008",
                           "W0009"})
        g_BreloDB.m_msg_maps[0][id] = QString::fromLatin1(id);
    g_BreloDB.m_res_maps[0][1275] = QStringLiteral("R1275");
    g_BreloDB.m_language = 0;
    const std::string design = demodesign::WriteDemoDesign(doc_, dir_.path());
    ASSERT_TRUE(commp_.Load(BinDir() + "/BreloCommP.so"));
    ASSERT_TRUE(comm2_.Load(BinDir() + "/BreloComm2.so"));
    g_BreloDB.ResetProject();
    g_BreloDB.m_open_type = 2;
    g_BreloDB.m_open_state = 2;
    g_BreloDB.m_project_dir = QString::fromStdString(dir_.path() + "/");
    g_BreloDB.m_project_name = QStringLiteral("Demo");
    g_BreloDB.MakeProjectPaths();
    g_BreloDB.m_cbd_path = QString::fromStdString(design);
    g_BreloDB.m_printer_name = QStringLiteral("BRELO-P [USB:0001]");
    g_BreloDB.m_commp = &commp_;
    g_BreloDB.m_comm2 = &comm2_;
    g_BreloDB.SetUser(&frame_);
    ASSERT_EQ(g_BreloDB.CreateCardTable(), 1);
    QString fields;
    ASSERT_EQ(g_BreloDB.CheckFieldInfo(fields), 1);
    ASSERT_EQ(fields, "NAME|PHOTO");
    ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1);
    g_BreloDB.CloseDB();

    QImage red(40, 60, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(red.save(RedPng()));
    QFile f(RedPng());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray png = f.readAll();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &db), SQLITE_OK);
    // One transaction for all rows; otherwise each of up to 10,000 inserts would be committed on
    // its own.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Demo_tbl (INDEX_, NAME, PHOTO) VALUES (?, ?, ?)", -1, &st, nullptr);
    for (int i = 1; i <= records; ++i) {
        const std::string name = "name" + std::to_string(i);
        sqlite3_bind_int(st, 1, i);
        // name dies at the end of each round, so SQLite must copy it. png outlives the statement
        // and can be bound as SQLITE_STATIC.
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        if (i <= 2)
            sqlite3_bind_blob(st, 3, png.constData(), int(png.size()), SQLITE_STATIC);
        else
            sqlite3_bind_null(st, 3);
        sqlite3_step(st);
        // A reset keeps the bound values. Without the explicit null, record 3 would inherit the
        // photo of record 2.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    pane_ = std::make_unique<CBreloDBPaneDlg>(hooks_);
    view_ = std::make_unique<CBreloDBView>(hooks_);
    view_->resize(900, 640);
    pane_->resize(360, 700);
    ASSERT_EQ(g_BreloDB.SQLite_GetRecordSetThroughScope(), 1);
    view_->MainView()->FillFilterCombos();
    // Drops the messages from the setup, so a test sees only its own.
    Boxes();
}

void ViewTest::TearDown() {
    view_.reset();
    pane_.reset();
    // Tests install lambdas that refer to their local variables, which no longer exist by now.
    hooks_ = DbViewHooks{};
    g_BreloDB.SetUser(nullptr);
    g_BreloDB.m_commp = nullptr;
    g_BreloDB.m_comm2 = nullptr;
    g_BreloDB.CloseDB();
    g_BreloDB.ResetProject();
    doc_.DeleteContents();
    dialogs_.reset();
}

std::string ViewTest::Sql(const std::string& sql) const {
    // Closes the program's own connection first, so the tool works on the file alone.
    g_BreloDB.CloseDB();
    QProcess p;
    p.start(QStringLiteral(BRELO_SQLITE3), {QString::fromStdString(DbPath()), QString::fromStdString(sql)});
    // This text matches no expected result, so a hanging tool fails the test.
    if (!p.waitForFinished(30000)) return "<timeout>";
    return p.readAllStandardOutput().trimmed().toStdString();
}

std::vector<std::string> ViewTest::Boxes() {
    std::vector<std::string> out;
    const auto all = dialogs_->MessageBoxes();
    for (size_t i = seen_boxes_; i < all.size(); ++i) out.push_back(QString::fromStdU16String(all[i].text).toStdString());
    seen_boxes_ = all.size();
    return out;
}
