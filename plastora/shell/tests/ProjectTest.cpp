// Opening, checking and creating projects from the main frame: the demo
// project's fields bound to its card table and its records in the data view,
// design files alone, a missing design, and the new project folder's checks.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "FrameFixture.h"
#include "app/FrameParts.h"
#include "dataviews/DataView.h"
#include "framework/Messages.h"
#include "platform/MessageBox.h"
#include "shell/Neighbours.h"
#include "shell/SpreadList.h"
#include "shell/FramePreviews.h"

#include <cstring>

namespace {

bool BoxSaid(const brelo::testing::ScriptedDialogs& d, const char* key) {
    const std::u16string text = LookupMsgText(key).toStdU16String();
    for (const auto& b : d.MessageBoxes())
        if (b.text == text) return true;
    return false;
}

}  // namespace

TEST(ProjectPaths, DesignOrProjectByExtension) {
    struct Case {
        const char* path;
        bool design;
    } cases[] = {
        {"/p/a.cbd", true},      {"/p/a.CBD", true},         {"/p/a.cbp", false},
        {"/p/x.cbd/a.cbp", false}, {"/p/a.cbd.cbp", false}, {"/p/a.cbdx", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CMainFrame::IsDesignPath(QString::fromLatin1(c.path)), c.design) << c.path;
}

TEST_F(FrameTest, DemoProjectBindsItsFieldsAndLoadsItsRecords) {
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OpenProject(CopyDemo()));
    EXPECT_EQ(g_BreloDB.m_open_type, 2);
    EXPECT_EQ(g_BreloDB.m_binding_len, 6);  // Name, Department, CardNo, Photo, Stored, UID
    frame->SetWorkspace(false);
    ASSERT_TRUE(brelo::PumpMessagesUntil([] { return g_BreloDB.m_recordset_loaded == 1; }, 5000));
    brelo::PumpMessagesUntil([] { return false; }, 200);
    RecordGrid* grid = static_cast<RecordGrid*>(FrameDataView(*frame)->MainView()->Grid());
    EXPECT_GE(grid->GetMaxRows(), 8);
    grid->SetRow(1);
    grid->SetCol(grid->GetMaxCols() > 3 ? 3 : 1);
    EXPECT_FALSE(grid->GetText().isEmpty());
}

TEST_F(FrameTest, DesignFilesAloneAndMissingDesigns) {
    auto frame = MakeFrame();
    dialogs_->AllowUnexpected(true);
    const QString cbp = CopyDemo();
    const QString dir = QFileInfo(cbp).absolutePath();
    // The design beside its project file and card database opens the project.
    ASSERT_TRUE(frame->OpenProject(dir + "/Demo.cbd"));
    EXPECT_EQ(g_BreloDB.m_open_type, 2);
    EXPECT_FALSE(BoxSaid(*dialogs_, "M0116"));
    EXPECT_TRUE(frame->Ribbon()->IsTabEnabled(2356));
    // Alone it opens as a design: told so, the database tab off.
    QDir().mkpath(dir + "/alone");
    ASSERT_TRUE(QFile::copy(dir + "/Demo.cbd", dir + "/alone/Card.cbd"));
    ASSERT_TRUE(frame->OpenProject(dir + "/alone/Card.cbd"));
    EXPECT_EQ(g_BreloDB.m_open_type, 1);
    EXPECT_TRUE(BoxSaid(*dialogs_, "M0116"));
    EXPECT_FALSE(frame->Ribbon()->IsTabEnabled(2356));
    // A project whose design file is gone: M0055, and nothing stays open.
    ASSERT_TRUE(QFile::remove(dir + "/Demo.cbd"));
    EXPECT_FALSE(frame->OpenProject(cbp));
    EXPECT_TRUE(BoxSaid(*dialogs_, "M0055"));
    EXPECT_EQ(g_BreloDB.m_open_state, 1);
}

TEST_F(FrameTest, NewProjectFolderChecks) {
    auto frame = MakeFrame();
    dialogs_->AllowUnexpected(true);
    const QString loc = QString::fromStdString(root_.path()) + "/Projects/";
    QDir().mkpath(loc + "Taken");
    struct Case {
        const char* name;
        QString location;
        const char* message;
    } cases[] = {
        {"", loc, "M0031"},     {"my card", loc, "M0030"}, {"a.b", loc, "M0030"},
        {"iNdEx", loc, "M0030"}, {"Badge", "", "M0029"},   {"Taken", loc, "M0028"},
    };
    for (const auto& c : cases) {
        const size_t before = dialogs_->MessageBoxes().size();
        EXPECT_EQ(frame->CreateProjectFolder(QString::fromLatin1(c.name), c.location), 0) << c.name;
        const auto boxes = dialogs_->MessageBoxes();
        ASSERT_EQ(boxes.size(), before + 1) << c.name;
        EXPECT_EQ(boxes.back().text, LookupMsgText(c.message).toStdU16String()) << c.name;
    }
    ASSERT_EQ(frame->CreateProjectFolder("Badge", loc), 1);
    EXPECT_TRUE(QFileInfo(loc + "Badge/Backup").isDir());
    EXPECT_EQ(QString(g_BreloDB.m_cbp_path), loc + "Badge/Badge.cbp");
}

namespace {

// A packed 24-bit picture of one colour.
std::vector<uint8_t> SolidDib(int w, int h, QRgb c) {
    const int stride = ((w * 24 + 31) / 32) * 4;
    std::vector<uint8_t> bytes(40 + size_t(stride) * size_t(h), 0);
    BreloBitmapInfoHeader hdr{};
    hdr.biSize = 40;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biPlanes = 1;
    hdr.biBitCount = 24;
    std::memcpy(bytes.data(), &hdr, sizeof hdr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = bytes.data() + 40 + size_t(stride) * size_t(y) + size_t(x) * 3;
            p[0] = uint8_t(qBlue(c)), p[1] = uint8_t(qGreen(c)), p[2] = uint8_t(qRed(c));
        }
    return bytes;
}

}  // namespace

TEST(CardPreview, PictureGeometryInTheArea) {
    const QColor face(200, 200, 200);
    const auto land = SolidDib(1012, 636, qRgb(255, 0, 0));
    const auto port = SolidDib(636, 1012, qRgb(0, 0, 255));
    {
        QImage area(300, 200, QImage::Format_RGB32);
        EXPECT_EQ(DrawPreviewInto(area, reinterpret_cast<const BreloBitmapInfoHeader*>(land.data()), {}, face), 1);
        // The whole frame (1, 1)..(294, 194) is the picture; the edge is the face.
        EXPECT_EQ(area.pixel(1, 1), qRgb(255, 0, 0));
        EXPECT_EQ(area.pixel(294, 194), qRgb(255, 0, 0));
        EXPECT_EQ(area.pixel(297, 197), face.rgb());
    }
    {
        QImage area(300, 200, QImage::Format_RGB32);
        EXPECT_EQ(DrawPreviewInto(area, reinterpret_cast<const BreloBitmapInfoHeader*>(port.data()), {}, face), 1);
        EXPECT_EQ(area.pixel(148, 100), qRgb(0, 0, 255));  // centred
        EXPECT_EQ(area.pixel(20, 100), qRgb(255, 255, 255));  // white beside it
        int outline = 0;
        for (int x = 0; x < 300; ++x) outline += area.pixel(x, 100) == qRgb(192, 192, 232);
        EXPECT_GE(outline, 1);
    }
    {
        QImage area(300, 200, QImage::Format_RGB32);
        EXPECT_EQ(DrawPreviewInto(area, nullptr, {}, face), 0);  // the empty white frame
        EXPECT_EQ(area.pixel(100, 100), qRgb(255, 255, 255));
        EXPECT_EQ(area.pixel(0, 0), face.rgb());
        QImage none;
        EXPECT_EQ(DrawPreviewInto(none, reinterpret_cast<const BreloBitmapInfoHeader*>(land.data()), {}, face), 0);
    }
}

TEST_F(FrameTest, PreviewsShowTheCurrentRecordAndClear) {
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OpenProject(CopyDemo()));
    frame->SetWorkspace(false);
    ASSERT_TRUE(brelo::PumpMessagesUntil([] { return g_BreloDB.m_recordset_loaded == 1; }, 5000));
    // The first record went onto the design; the library draws it.
    ASSERT_NE(g_BreloDB.m_preview[0], nullptr);  // page 1 front from the library
    EXPECT_EQ(g_BreloDB.m_preview[2], nullptr);  // the demo has no page 2
    const auto* dib = static_cast<const BreloBitmapInfoHeader*>(g_BreloDB.m_preview[0]);
    EXPECT_EQ(dib->biWidth, 1012);
    // A negative page clears its picture.
    frame->LoadPreviewImage(-1);
    EXPECT_EQ(g_BreloDB.m_preview[0], nullptr);
}

// A project whose cards are only in its older Access file is offered the
// conversion when it opens: declined, it does not open and no card database
// is made; converted, it opens on the new database.
TEST_F(FrameTest, AccessOnlyProjectIsOfferedTheConversion) {
    auto frame = MakeFrame();
    dialogs_->AllowUnexpected(true);
    const QString cbp = CopyDemo();
    const QString dir = QFileInfo(cbp).absolutePath();
    const QString db = dir + "/Demo.db";
    ASSERT_TRUE(QFile::rename(db, dir + "/Demo.converted"));
    QFile mdb(dir + "/Demo.mdb");
    ASSERT_TRUE(mdb.open(QIODevice::WriteOnly));
    mdb.close();
    for (int answer : {0, 1}) {
        int offers = 0;
        db_user_.offer = [&] {
            ++offers;
            if (answer) QFile::copy(dir + "/Demo.converted", db);
            return answer;
        };
        EXPECT_EQ(frame->OpenProject(cbp), answer == 1) << answer;
        EXPECT_EQ(offers, 1) << answer;
        EXPECT_EQ(QFileInfo::exists(db), answer == 1) << answer;
        if (!answer) {
            EXPECT_TRUE(BoxSaid(*dialogs_, "M0033"));
        }
    }
    db_user_.offer = nullptr;
}
