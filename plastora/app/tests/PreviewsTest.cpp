// The card previews as the running program shows them, through the real
// frame, design view, record pane and printer libraries: the frame's side
// pictures of a portrait card and the print page that shows them, the
// record pane's picture after the design or the record changed, the saved
// preview files of the wider card, and the frame after a project that
// cannot be opened.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <algorithm>

#include "AddFieldAnswer.h"
#include "OneCardPrinter.h"
#include "ProgramFrameFixture.h"
#include "ProjectFiles.h"
#include "app/FrameParts.h"
#include "core/CommandIds.h"
#include "core/Globals.h"
#include "core/PackedDib.h"
#include "core/Utils.h"
#include "dataviews/DataView.h"
#include "dataviews/PaneDlg.h"
#include "document/CDDoc.h"
#include "document/DocDevManager.h"
#include "document/view/DesignView.h"
#include "framework/Ribbon.h"
#include "model/CGBase.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"
#include "platform/MessageBox.h"
#include "printlib/BreloCommander.h"
#include "shell/BackstagePages.h"
#include "shell/FramePreviews.h"
#include "shell/SpreadList.h"

namespace {

// The StudentCard template's band colour (a portrait card).
const QRgb kStudentGreen = qRgb(0x2e, 0x8b, 0x57);

class PreviewsTest : public ProgramFrameTest {
protected:
    void SetUp() override {
        ProgramFrameTest::SetUp();
        // The printers of a user's first start: the designs bind to them.
        UseFirstStartPrinters(root_.path());
        frame_->show();
        Idle();
    }
    static void Idle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    // A copy of one of the wizard's ready-made projects; its project file.
    QString CopyTemplate(const QString& name) const {
        const QString src = Prog() + QStringLiteral("Templates/") + name;
        const QString dir = QString::fromStdString(root_.path()) + QLatin1Char('/') + name;
        QDir().mkpath(dir);
        for (const QString& f : QDir(src).entryList(QDir::Files)) {
            QFile::copy(src + "/" + f, dir + "/" + f);
            QFile(dir + "/" + f).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        return dir + "/" + name + QStringLiteral(".cbp");
    }

    // The demo project opened on its card records, the first one shown.
    void OpenDemoRecords(const QString& cbp) {
        ASSERT_TRUE(frame_->OpenProject(cbp));
        frame_->SetWorkspace(false);
        ASSERT_TRUE(brelo::PumpMessagesUntil([] { return g_BreloDB.m_recordset_loaded == 1; }, 10000));
        Idle();
    }

    CBreloDBPaneDlg* Pane() const { return FramePreviewPane(*frame_); }

    // What the record pane shows now, and what it shows for a picture:
    // the picture drawn into an area of the pane's size as the frame draws.
    QImage Shown() const { return Pane()->PreviewArea()->pixmap().toImage().convertToFormat(QImage::Format_RGB32); }
    QImage DrawnLike(const QImage& shown, const BreloBitmapInfoHeader* dib) const {
        QImage area(shown.size(), QImage::Format_RGB32);
        DrawPreviewInto(area, dib, QSize(), Pane()->PreviewArea()->palette().color(QPalette::Button));
        return area;
    }
    // The printer library's picture of a page of the current values, a copy.
    static QImage LibraryPage(int page) {
        const BreloBitmapInfoHeader* dib = nullptr;
        const int r = g_BreloDB.User().DriverModelType() == 6
                          ? g_BreloCommander.GetPreviewBitmap(static_cast<uint8_t>(page), &dib)
                          : g_BreloComm2Commander.GetPreviewBitmap(page, &dib);
        if (r != 0 || !dib) return {};
        return PackedDibImage(dib).convertToFormat(QImage::Format_RGB32);
    }

    // The design's picture bound to a field on the front (the demo's photo).
    static QRect BoundPicture() {
        for (CWObj* e : ElementLists.sides[0].main) {
            const CGBase* g = e->GetGraphic();
            if (e->GetType() == ET_IMAGE && g && g->GetFieldIndex() >= 0 && !e->IsDeleted())
                return QRect(g->m_x, g->m_y, g->m_width, g->m_height);
        }
        return {};
    }
    // Share of the pixels of a region that are not white.
    static double Inked(const QImage& img, const QRect& r) {
        int ink = 0, all = 0;
        const QRect in = r.intersected(img.rect());
        for (int y = in.top(); y <= in.bottom(); ++y)
            for (int x = in.left(); x <= in.right(); ++x, ++all) ink += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return all ? double(ink) / all : 0.0;
    }
};

void SelectOnly(CWObj* e) {
    ActiveSelection().Clear();
    ActiveSelection().Select(e, 0);
    ActiveSelection().Refresh();
}

bool RibbonEnabled(CMainFrame& frame, int id) {
    frame.UpdateRibbon();
    const auto all = frame.Ribbon()->FindControls(id);
    return !all.empty() && all.front()->enabled;
}

// A portrait card's side pictures are the card upright, at its size in
// dots, and the print page shows it upright in the middle of its box.
TEST_F(PreviewsTest, PortraitCardPreviewsAreTheCardUpright) {
    ASSERT_TRUE(frame_->OpenProject(CopyTemplate(QStringLiteral("StudentCard"))));
    frame_->SetWorkspace(true);
    Idle();
    frame_->ShowBackstagePage(57607);
    Idle();
    const QImage side = frame_->GetPreviewBitmap(0).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(side.size(), QSize(636, 1012));
    // The band runs across the top of the upright card, the lower half is
    // the card's white.
    EXPECT_EQ(side.pixel(10, 20), kStudentGreen);
    EXPECT_EQ(side.pixel(625, 20), kStudentGreen);
    EXPECT_EQ(side.pixel(318, 1000), qRgb(255, 255, 255));
    for (int s : {2, 3}) EXPECT_TRUE(frame_->GetPreviewBitmap(s).isNull()) << "side " << s;

    CBackStagePrint* page = frame_->PrintPage();
    ASSERT_NE(page, nullptr);
    const QImage shown = page->RenderPage();
    const QRect box = page->PreviewRect(0);
    ASSERT_FALSE(box.isEmpty());
    // Drawn at the box's height, centred: the band at the top of the
    // drawn card only, white beside it, the card's white body below.
    const int drawn = int(636 * (double(box.height()) / 1012));
    const int left = box.left() + box.width() / 2 - drawn / 2;
    const int bandY = box.top() + box.height() * 20 / 1012 + 2;
    EXPECT_EQ(shown.pixel(left + drawn / 2, bandY), kStudentGreen);
    EXPECT_EQ(shown.pixel(left + 3, bandY), kStudentGreen);
    EXPECT_EQ(shown.pixel(box.left() + 3, bandY), qRgb(255, 255, 255)) << "the card fills the landscape box";
    EXPECT_EQ(shown.pixel(box.right() - 3, bandY), qRgb(255, 255, 255)) << "the card fills the landscape box";
    EXPECT_EQ(shown.pixel(left + drawn / 2, box.bottom() - 4), qRgb(255, 255, 255));
    frame_->Ribbon()->ShowBackstage(false);
}

// The record pane's picture is the card of the record as it prints: a
// record without a picture shows none where the design has its sample
// picture, and a record with one shows it.
TEST_F(PreviewsTest, ARecordWithoutAPictureShowsNoPicture) {
    const QString cbp = CopyDemo(QStringLiteral("NoPhoto"));
    const QString db = QFileInfo(cbp).absolutePath() + QStringLiteral("/Demo.db");
    ASSERT_EQ(Sqlite3(db, QStringLiteral("UPDATE Demo_tbl SET Photo = NULL WHERE INDEX_ = 1; SELECT changes();")),
              QStringLiteral("1"));
    OpenDemoRecords(cbp);
    const QRect photo = BoundPicture();
    ASSERT_FALSE(photo.isEmpty()) << "the demo binds a picture";
    // The design's own picture is there to be replaced.
    auto* view = dynamic_cast<CDesignView*>(CDView::GetActiveViewOfFrame());
    ASSERT_NE(view, nullptr);
    ASSERT_GT(Inked(view->RenderSideImage(0), photo.adjusted(10, 10, -10, -10)), 0.3);
    SpreadList* grid = FrameDataView(*frame_)->MainView()->Grid();
    for (int row : {1, 2}) {
        // The record clicked in the grid, as a user shows it.
        const QModelIndex cell = grid->model()->index(row - 1, 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        Idle();
        ASSERT_EQ(g_BreloDB.m_cur_row, row);
        const QImage front = PackedDibImage(static_cast<const BreloBitmapInfoHeader*>(g_BreloDB.m_preview[0]))
                                 .convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(front.size(), QSize(1012, 636));
        const double ink = Inked(front, photo.adjusted(4, 4, -4, -4));
        if (row == 1) EXPECT_EQ(ink, 0.0) << "the design's sample picture shows for a record without one";
        else EXPECT_GT(ink, 0.3) << "the record's picture is missing";
        EXPECT_EQ(Shown(), DrawnLike(Shown(), static_cast<const BreloBitmapInfoHeader*>(g_BreloDB.m_preview[0])));
    }
}

// The pane shows the page of its tab after the design changed (a field
// added, every element deleted), not the last page the library drew.
TEST_F(PreviewsTest, ThePaneShowsThePageOfItsTab) {
    OpenDemoRecords(CopyDemo(QStringLiteral("Tabs")));
    ASSERT_EQ(Pane()->PageTabs()->currentIndex(), 0);
    auto frontShown = [this](const char* after) {
        const QImage shown = Shown();
        const QImage front = LibraryPage(0), back = LibraryPage(1);
        ASSERT_FALSE(front.isNull());
        ASSERT_NE(front, back) << after;
        EXPECT_EQ(PackedDibImage(static_cast<const BreloBitmapInfoHeader*>(g_BreloDB.m_preview[0]))
                      .convertToFormat(QImage::Format_RGB32),
                  front)
            << after;
        // The back was drawn after the front: the first page's picture is
        // still the front, and the pane shows it.
        EXPECT_EQ(shown, DrawnLike(shown, static_cast<const BreloBitmapInfoHeader*>(g_BreloDB.m_preview[0]))) << after;
    };
    {
        SCOPED_TRACE("opened");
        frontShown("opened");
    }
    // A field added in the design workspace, then back to the records.
    frame_->SetWorkspace(true);
    Idle();
    CWObj* text = nullptr;
    for (CWObj* e : ElementLists.sides[0].main)
        if (e->GetType() == ET_TEXT && e->GetGraphic()->GetFieldIndex() < 0) text = e;
    ASSERT_NE(text, nullptr);
    SelectOnly(text);
    bool typed = false;
    AnswerAddNewField(QStringLiteral("Title"), &typed);
    frame_->OnCommand(ID_ADD_FIELD);
    ASSERT_TRUE(typed) << "no Add New Field dialog";
    Idle();
    frame_->SetWorkspace(false);
    Idle();
    {
        SCOPED_TRACE("after Add New Field");
        frontShown("after Add New Field");
    }
}

// A project without records shows the design's own front on the first
// tab; with every element of the front deleted, a blank front.
TEST_F(PreviewsTest, AnEmptyCardTableShowsTheDesignsFront) {
    const QString cbp = CopyDemo(QStringLiteral("Empty"));
    const QString db = QFileInfo(cbp).absolutePath() + QStringLiteral("/Demo.db");
    ASSERT_EQ(Sqlite3(db, QStringLiteral("DELETE FROM Demo_tbl; SELECT count(*) FROM Demo_tbl;")), QStringLiteral("0"));
    ASSERT_TRUE(frame_->OpenProject(cbp));
    frame_->SetWorkspace(false);
    Idle();
    ASSERT_EQ(Pane()->PageTabs()->currentIndex(), 0);
    const QImage front = LibraryPage(0), back = LibraryPage(1);
    ASSERT_NE(front, back);
    frame_->UpdatePreviewPage();
    Idle();
    EXPECT_EQ(Shown(), DrawnLike(Shown(), static_cast<const BreloBitmapInfoHeader*>(g_BreloDB.m_preview[0])));
    EXPECT_EQ(PackedDibImage(static_cast<const BreloBitmapInfoHeader*>(g_BreloDB.m_preview[0]))
                  .convertToFormat(QImage::Format_RGB32),
              front);

    // Every element of the front deleted and the design saved for the library.
    frame_->SetWorkspace(true);
    Idle();
    for (CWObj* e : ElementLists.sides[0].main) SelectOnly(e), frame_->OnCommand(ID_EDIT_DELETE);
    ASSERT_TRUE(frame_->DesignView()->Document()->OnSaveDocument(g_BreloDB.m_cbd_path));
    ASSERT_TRUE(g_BreloDB.RefreshCBD());
    frame_->SetWorkspace(false);
    frame_->UpdatePreviewPage();
    Idle();
    const QImage blank = PackedDibImage(static_cast<const BreloBitmapInfoHeader*>(g_BreloDB.m_preview[0]))
                             .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(blank.size(), QSize(1012, 636));
    EXPECT_EQ(Inked(blank, blank.rect()), 0.0) << "the pane shows something on a front with nothing on it";
    EXPECT_EQ(Shown(), DrawnLike(Shown(), static_cast<const BreloBitmapInfoHeader*>(g_BreloDB.m_preview[0])));
}

// The saved preview of a project on the wider card leaves the border the
// library draws around the card out: the card fills the file.
TEST_F(PreviewsTest, SavedPreviewsOfTheWiderCardAreTheCardAlone) {
    OpenDemoRecords(CopyDemo(QStringLiteral("Wide")));
    // A picture of the wider card: a red 14-dot border around a blue card.
    QImage wide(1040, 664, QImage::Format_RGB888);
    wide.fill(QColor(255, 0, 0));
    for (int y = 14; y < 650; ++y)
        for (int x = 14; x < 1026; ++x) wide.setPixelColor(x, y, QColor(0, 0, 255));
    const QByteArray dib = [&] {
        const int stride = ((1040 * 24 + 31) / 32) * 4;
        QByteArray out(40 + stride * 664, '\0');
        auto put = [&](int at, uint32_t v, int n) {
            for (int i = 0; i < n; ++i) out[at + i] = char((v >> (8 * i)) & 0xFF);
        };
        put(0, 40, 4), put(4, 1040, 4), put(8, 664, 4), put(12, 1, 2), put(14, 24, 2), put(20, stride * 664, 4);
        for (int y = 0; y < 664; ++y)
            for (int x = 0; x < 1040; ++x) {
                const QColor c = wide.pixelColor(x, 663 - y);
                const int at = 40 + y * stride + x * 3;
                out[at] = char(c.blue()), out[at + 1] = char(c.green()), out[at + 2] = char(c.red());
            }
        return out;
    }();
    const auto* header = reinterpret_cast<const BreloBitmapInfoHeader*>(dib.constData());
    const QString file = QString::fromStdString(root_.path()) + QStringLiteral("/wide.bmp");
    struct Case {
        int tSize;
        bool bordered;
    };
    for (const Case c : {Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE(c.tSize);
        g_DocDevManager->isTSize = c.tSize;
        ASSERT_TRUE(g_BreloDB.SaveDIBToFile(file, header));
        const QImage saved(file, "BMP");
        ASSERT_EQ(saved.size(), QSize(1040, 664));
        const QRgb corner = saved.pixel(2, 2), edge = saved.pixel(520, 5);
        if (c.bordered) {
            EXPECT_EQ(corner, qRgb(255, 0, 0));
            EXPECT_EQ(edge, qRgb(255, 0, 0));
        } else {
            EXPECT_EQ(qBlue(corner), 255) << "the border is in the file";
            EXPECT_EQ(qRed(corner), 0);
            EXPECT_EQ(qBlue(edge), 255);
            EXPECT_EQ(qRed(saved.pixel(1037, 661)), 0);
        }
        EXPECT_EQ(saved.pixel(520, 332), qRgb(0, 0, 255));
    }
    g_DocDevManager->isTSize = 0;
}

// A project whose design cannot be read leaves a fresh design behind: no
// title of the project before, no project open, the side buttons of a new
// design.
TEST_F(PreviewsTest, AFailedOpenLeavesAFreshDesign) {
    ASSERT_TRUE(frame_->OpenProject(CopyTemplate(QStringLiteral("StudentCard"))));
    Idle();
    ASSERT_TRUE(frame_->windowTitle().startsWith(QStringLiteral("StudentCard.cbp")));
    const QString broken = CopyDemo(QStringLiteral("Broken"));
    const QString cbd = QFileInfo(broken).absolutePath() + QStringLiteral("/Demo.cbd");
    const QByteArray design = Bytes(cbd);
    {
        QFile f(cbd);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(design.left(design.size() / 2));
    }
    const size_t boxes = dialogs_->MessageBoxes().size();
    dialogs_->AnswerMessageBox(brelo::IDOK);
    EXPECT_FALSE(frame_->OpenProject(broken));
    Idle();
    ASSERT_GT(dialogs_->MessageBoxes().size(), boxes) << "the failure is not told";
    EXPECT_EQ(frame_->windowTitle(), GetProductNameText());
    EXPECT_FALSE(frame_->DesignView()->Document()->GetTitle().contains(QStringLiteral("StudentCard")));
    EXPECT_EQ(g_BreloDB.m_open_state, 1);
    for (int s = 0; s < 4; ++s)
        for (CWObj* e : ElementLists.sides[s].main) EXPECT_TRUE(e->IsDeleted()) << "side " << s;
    ASSERT_NE(ActiveDesignDocument(), nullptr);
    EXPECT_EQ(ActiveDesignDocument()->m_newDesign, 1);
    // The side buttons are those of a new design: starting one changes none.
    frame_->SetWorkspace(true);
    Idle();
    const int sides[4] = {ID_SHOW_SIDE_0, ID_SHOW_SIDE_1, ID_SHOW_SIDE_2, ID_SHOW_SIDE_3};
    bool failed[4], fresh[4];
    for (int i = 0; i < 4; ++i) failed[i] = RibbonEnabled(*frame_, sides[i]);
    frame_->DesignView()->OnNewDesign();
    Idle();
    for (int i = 0; i < 4; ++i) fresh[i] = RibbonEnabled(*frame_, sides[i]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(failed[i], fresh[i]) << "side button " << sides[i];
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(failed[i], ActiveDesignDocument()->GetDocInt(i) != 0) << "side button " << sides[i];
    // The files of the broken project are as they were.
    EXPECT_EQ(Bytes(cbd), design.left(design.size() / 2));
}

}  // namespace
