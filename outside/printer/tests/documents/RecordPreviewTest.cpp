// A project's records shown on its design through the virtual printer: the
// design's fields read into the card table, a record's text, sequence and
// picture applied, the previews drawn and saved as files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>

#include "DemoDesign.h"
#include "database/CBreloDB.h"
#include "document/CDDoc.h"
#include "driver/PrintSystem.h"
#include "platform/MessageBox.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"
#include "testing/TempDir.h"

namespace {

using brelo::testing::BinDir;
using namespace demodesign;

// The frame around the records: the design's printer is a BreloCommP one,
// and the preview window is where a test puts it.
class PreviewFrame : public NullDatabaseUser {
public:
    int DriverModelType() override { return 6; }
    QRect PreviewRect() override { return preview; }
    QRect preview;
};

class RecordPreview : public ::testing::Test {
protected:
    PreviewFrame frame;
    void SetUp() override {
        brelo::printsys::Configure();
        oldBox = brelo::SetMessageBoxHandler([](const brelo::MessageBoxRequest&) { return brelo::IDOK; });
        design = WriteDemoDesign(doc, dir.path());
        ASSERT_TRUE(commp.Load(BinDir() + "/BreloCommP.so"));
        ASSERT_TRUE(comm2.Load(BinDir() + "/BreloComm2.so"));
        g_BreloDB.ResetProject();
        g_BreloDB.m_project_dir = QString::fromStdString(dir.path() + "/");
        g_BreloDB.m_project_name = QStringLiteral("Demo");
        g_BreloDB.MakeProjectPaths();
        g_BreloDB.m_cbd_path = QString::fromStdString(design);
        g_BreloDB.m_commp = &commp;
        g_BreloDB.m_comm2 = &comm2;
        g_BreloDB.SetUser(&frame);
        ASSERT_EQ(g_BreloDB.CreateCardTable(), 1);
        QString fields;
        ASSERT_EQ(g_BreloDB.CheckFieldInfo(fields), 1);
        EXPECT_EQ(fields, "NAME|PHOTO");
        ASSERT_EQ(g_BreloDB.SQLite_ChangeFieldList(), 1);
        // Two records written by SQLite itself: a name with a sequence
        // formula, and a red picture.
        QImage red(40, 60, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        const QString png = QString::fromStdString(dir.path() + "/red.png");
        ASSERT_TRUE(red.save(png));
        QFile f(png);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        g_BreloDB.CloseDB();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(g_BreloDB.m_db_path.utf8().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Demo_tbl (INDEX_, NAME, PHOTO) VALUES (?, ?, ?)", -1, &st, nullptr);
        sqlite3_bind_int(st, 1, 1);
        sqlite3_bind_text(st, 2, "=SEQ( \"No. %04d\", 5, 100, 5)", -1, SQLITE_STATIC);
        sqlite3_bind_blob(st, 3, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    void TearDown() override {
        g_BreloDB.m_commp = nullptr;
        g_BreloDB.m_comm2 = nullptr;
        g_BreloDB.SetUser(nullptr);
        g_BreloDB.CloseDB();
        g_BreloDB.ResetProject();
        doc.DeleteContents();
        brelo::SetMessageBoxHandler(oldBox);
    }
    std::u16string FieldValue(const char16_t* name) {
        char16_t value[1024] = {};
        commp.GetFieldValue(name, value);
        return value;
    }
    brelo::testing::ScopedBreloRoot root;
    brelo::testing::TempDir dir;
    CDDoc doc;
    std::string design;
    CBreloCommander commp;
    CBreloComm2Commander comm2;
    brelo::MessageBoxHandler oldBox;
};

}  // namespace

TEST_F(RecordPreview, RecordValuesReachTheDesignAndItsPreviews) {
    ASSERT_EQ(g_BreloDB.SQLite_GetRecordSet(SqlQuery()), 1);
    ASSERT_TRUE(g_BreloDB.ApplyRecordToDesign(1));
    EXPECT_EQ(FieldValue(u"NAME"), u"No. 0005");  // the formula's first value
    EXPECT_NE(FieldValue(u"PHOTO"), u"");

    const BreloBitmapInfoHeader* page = nullptr;
    ASSERT_EQ(commp.GetPreviewBitmap(0, &page), 0);
    Dib dib{page};
    EXPECT_GT(dib.Ink(kTextFrame), 50);
    EXPECT_GT(dib.Count(kPictureFrame, qRgb(255, 0, 0)), 1000);

    // Saved previews: one 24-bit picture per page the library draws.
    ASSERT_TRUE(g_BreloDB.SavePreviewImages({1}));
    const std::string front = dir.path() + "/Preview/index_1_p1front.bmp";
    const int w = page->biWidth, h = page->biHeight;
    const qint64 stride = ((w * 24 + 31) / 32) * 4;
    EXPECT_EQ(QFileInfo(QString::fromStdString(front)).size(), 54 + stride * h);
    QImage saved(QString::fromStdString(front));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.pixelColor(kPictureFrame.left + 150, kPictureFrame.top + 200), QColor(255, 0, 0));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.path() + "/Preview/1_PHOTO.jpg")));  // the scratch copy goes
}

TEST_F(RecordPreview, PictureFieldUnderAPointOfThePreview) {
    g_BreloDB.m_printer_name = QStringLiteral("BRELO-P [USB:0001]");
    g_BreloDB.m_pane_tab = 0;
    const BreloBitmapInfoHeader* page = nullptr;
    ASSERT_EQ(commp.GetPreviewBitmap(0, &page), 0);
    // A preview window of the page's own size at (10, 20), plus the 4-pixel edge.
    frame.preview = QRect(10, 20, page->biWidth + 4, page->biHeight + 4);
    EXPECT_EQ(g_BreloDB.FindPictureFieldAt(10 + kPictureFrame.left + 5, 20 + kPictureFrame.top + 5), "PHOTO");
    EXPECT_EQ(g_BreloDB.FindPictureFieldAt(10 + kTextFrame.left + 5, 20 + kTextFrame.top + 5), "");
    g_BreloDB.m_pane_tab = 1;  // the back side has no picture field
    EXPECT_EQ(g_BreloDB.FindPictureFieldAt(10 + kPictureFrame.left + 5, 20 + kPictureFrame.top + 5), "");
    frame.preview = QRect();
    g_BreloDB.m_pane_tab = 0;
}

// A preview picture that cannot be written is reported, not passed as saved:
// a folder that cannot be made (its name taken by a file), a write that
// stops short (the file size limit; tests run as root, so a read-only
// folder would not stop the write).
TEST_F(RecordPreview, FailedPreviewWritesAreReported) {
    std::vector<std::uint8_t> bytes(sizeof(BreloBitmapInfoHeader) + 4 * 2 * 2, 0x80);
    BreloBitmapInfoHeader hdr{};
    hdr.biSize = 40;
    hdr.biWidth = 2;
    hdr.biHeight = 2;
    hdr.biPlanes = 1;
    hdr.biBitCount = 32;
    std::memcpy(bytes.data(), &hdr, sizeof hdr);
    const auto* dib = reinterpret_cast<const BreloBitmapInfoHeader*>(bytes.data());
    const QString good = QString::fromStdString(dir.path() + "/good.bmp");
    EXPECT_TRUE(g_BreloDB.SaveDIBToFile(good, dib));
    EXPECT_FALSE(QImage(good).isNull());
    const std::string file = dir.Write("plain.txt", "x");
    EXPECT_FALSE(g_BreloDB.SaveDIBToFile(QString::fromStdString(file + "/p.bmp"), dib));
    {
        // A picture too big for the file size limit: the write fails part way.
        std::vector<std::uint8_t> large(sizeof(BreloBitmapInfoHeader) + 4 * 400 * 400, 0x40);
        BreloBitmapInfoHeader big = hdr;
        big.biWidth = big.biHeight = 400;
        std::memcpy(large.data(), &big, sizeof big);
        struct rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved = g_BreloDB.SaveDIBToFile(good, reinterpret_cast<const BreloBitmapInfoHeader*>(large.data()));
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, oldSignal);
        EXPECT_FALSE(saved);
        // The picture saved before stays whole.
        EXPECT_EQ(QImage(good).width(), 2);
    }
    // The record's previews with the preview folder's name taken by a file.
    const QString folder = QString::fromStdString(dir.path() + "/Preview");
    QDir(folder).removeRecursively();
    dir.Write("Preview", "not a folder");
    EXPECT_FALSE(g_BreloDB.SavePreviewImages({1}));
}

// A picture field bound to a column of another name: a record without
// settings of its own shows the design's own picture settings again, not
// those a record before it left.
TEST_F(RecordPreview, RenamedPictureBindingRestoresTheDesignSettings) {
    const QString png = QString::fromStdString(dir.path() + "/red.png");
    g_BreloDB.CloseDB();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(g_BreloDB.m_db_path.utf8().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "ALTER TABLE Demo_tbl ADD COLUMN PICTURE BLOB; ALTER TABLE Demo_tbl ADD COLUMN PICTURE_CONFIG TEXT;"
                           "UPDATE Demo_tbl SET PICTURE = PHOTO, PICTURE_CONFIG = '0;0;90;10000;0;0;0;0;0;0' WHERE INDEX_ = 1;"
                           "INSERT INTO Demo_tbl (INDEX_, NAME, PICTURE) SELECT 2, 'two', PHOTO FROM Demo_tbl WHERE INDEX_ = 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(g_BreloDB.SQLite_GetFieldListInTable(), 1);
    g_BreloDB.m_tbl_fields = QStringLiteral("NAME|PICTURE");
    ASSERT_EQ(g_BreloDB.SQLite_GetRecordSet(SqlQuery()), 1);
    ASSERT_EQ(g_BreloDB.BoundColumn(QStringLiteral("PHOTO")), QStringLiteral("PICTURE"));
    UnitInfo2 designUnit{};
    designUnit.request = 2;
    ASSERT_EQ(commp.GetFieldLinkedUnitInfo2(u"PHOTO", &designUnit, 0), 0);
    auto rotation = [&] {
        UnitInfo2 u{};
        u.request = 2;
        commp.GetFieldLinkedUnitInfo2(u"PHOTO", &u, 0);
        return u.rotation;
    };
    ASSERT_TRUE(g_BreloDB.ApplyRecordToDesign(1));
    EXPECT_EQ(rotation(), (designUnit.rotation + 90) % 360) << "the record's own settings";
    ASSERT_TRUE(g_BreloDB.ApplyRecordToDesign(2));
    EXPECT_EQ(rotation(), designUnit.rotation) << "the design's settings again";
}
