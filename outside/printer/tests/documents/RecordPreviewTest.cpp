// A project's records shown on its design through the virtual printer: the
// design's fields read into the card table, a record's text, sequence and
// picture applied, the previews drawn and saved as files.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <sqlite3.h>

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

class RecordPreview : public ::testing::Test {
protected:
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
        g_BreloDB.m_driver_model_type = [] { return 6; };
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
        g_BreloDB.m_driver_model_type = nullptr;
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
    g_BreloDB.m_preview_rect = [page] { return QRect(10, 20, page->biWidth + 4, page->biHeight + 4); };
    EXPECT_EQ(g_BreloDB.FindPictureFieldAt(10 + kPictureFrame.left + 5, 20 + kPictureFrame.top + 5), "PHOTO");
    EXPECT_EQ(g_BreloDB.FindPictureFieldAt(10 + kTextFrame.left + 5, 20 + kTextFrame.top + 5), "");
    g_BreloDB.m_pane_tab = 1;  // the back side has no picture field
    EXPECT_EQ(g_BreloDB.FindPictureFieldAt(10 + kPictureFrame.left + 5, 20 + kPictureFrame.top + 5), "");
    g_BreloDB.m_preview_rect = nullptr;
    g_BreloDB.m_pane_tab = 0;
}
