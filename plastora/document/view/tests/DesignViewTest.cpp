#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#include "document/CDDoc.h"
#include "document/CardMetrics.h"
#include "document/view/DesignView.h"
#include "document/view/Tools.h"
#include "document/view/Undo.h"
#include "model/CGTrack.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"
#include "model/CGFld.h"
#include "model/CGImg.h"
#include "model/CGTxt.h"
#include "model/CGBar.h"
#include "model/BarcodeTable.h"
#include "model/CGShapes.h"
#include "database/CBreloDB.h"
#include "shell/Menus.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TempDir.h"

#include "TestViewFrame.h"
#include <QMenu>

namespace {

// A view over a new design, shown at a given client size.
struct ViewFixture : ::testing::Test {
    CDDoc doc;
    TestViewFrame frame;
    // Declared after doc and frame, both of which are passed to its constructor, so even without
    // the reset in TearDown it would be destroyed before them.
    std::unique_ptr<CDesignView> view;

    void SetUp() override {
        // The context menu as the program's frame hands it to the view.
        frame.contextMenu = &BuildDesignContextMenu;
        doc.OnNewDocument();
        // The card size is a global that the expected numbers in these tests are computed from:
        // 1012 x 636 design units. It is set before the view is built.
        g_CardMetrics.szPaper = QSize(1012, 636);
        view = std::make_unique<CDesignView>(doc, frame);
        // With the bars off, the viewport keeps the whole size given to Resize, so the fit and
        // centring sums need no allowance for bar widths.
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // This is the card plus 10 pixels on each side (1012 + 20, 636 + 20), so it shows at 100 %
        // and one window pixel is one design unit. The mouse tests count on that when they add
        // pixel offsets to a point from Win.
        Resize(1032, 656);
        view->OnInitialUpdate();
    }
    void TearDown() override {
        // The view goes first, while the document and its elements still exist. The element lists
        // are global and would carry over into the next test; the selection is handed over with
        // them because it refers to the same elements.
        view.reset();
        ClearAllElementLists(doc.Selection());
    }
    void Resize(int w, int h) {
        view->resize(w, h);
        view->show();
        // Showing the widget and running the event loop delivers the pending resize and show
        // events, so the view has its new client size before a test reads zoom, origin or scroll
        // values.
        QCoreApplication::processEvents();
    }
    // Puts the element directly into side 0's main list, past the document's commands: no undo
    // step is recorded and nothing is selected. Tests can therefore expect UndoCount to start at
    // 0. Despite the name it builds whatever type is passed, such as ET_IMAGE or ET_BARCODE, with
    // pen and text properties left at their defaults.
    CWObj* AddRect(int l, int t, int r, int b, int type = ET_RECT) {
        CWObj* e = CreateElement(0, 1, 0, type, RectRecord{l, t, r, b}, PenRecord{}, FillRecord{1, 0xFF, 0},
                                 TextPropsRecord{}, LaserRecord{});
        ElementLists.sides[0].main.push_back(e);
        return e;
    }
    // Turns a design point into a viewport point for mouse events. Call it again after a resize,
    // zoom or scroll, because an earlier result belongs to the old mapping.
    QPoint Win(int x, int y) {
        view->grab();  // paints once, so the card origin is current
        return view->DesignToWindow({x, y});
    }
    // Serialises an element so that two states can be compared byte by byte, which also catches
    // changes in fields a test does not name. The buffer is cut to the length WriteRecord returns,
    // and a negative result gives an empty vector.
    static std::vector<uint8_t> Record(CWObj* e) {
        std::vector<uint8_t> b(4096);
        b.resize(std::size_t(std::max(0, e->WriteRecord(b.data(), int(b.size())))));
        return b;
    }
};

TEST_F(ViewFixture, FitZoomAndScrollSizes) {
    struct Case { int w, h, zoom; };
    // Fit leaves 20 pixels of margin in each direction and takes the smaller ratio. For 800 x 600
    // that is 780 / 1012 = 77 % across and 580 / 636 = 91 % down, so 77.
    for (const Case c : {Case{1032, 656, 100}, Case{800, 600, 77}}) {
        Resize(c.w, c.h);
        view->ZoomToFit();
        EXPECT_EQ(view->ZoomPercent(), c.zoom) << c.w;
        // A mode of -1 marks a fitted or free zoom, as opposed to a fixed entry such as 100 %,
        // whose command shows as checked further down.
        EXPECT_EQ(view->ZoomMode(), -1);
    }
    view->OnCommand(ID_ZOOM_100);  // 100 % in 800 x 600
    // The scroll area is the card at the current zoom plus the 20 pixels of margin, whatever the
    // window size. Both steps are a tenth of it, rounded down: 1032 / 10 = 103 and 656 / 10 = 65.
    EXPECT_EQ(view->TotalSize(), QSize(1032, 656));
    EXPECT_EQ(view->PageStep(), QSize(103, 65));
    EXPECT_EQ(view->LineStep(), QSize(103, 65));
    bool enabled = false, checked = false;
    ASSERT_TRUE(view->OnUpdateCommand(ID_ZOOM_100, enabled, checked));
    EXPECT_TRUE(checked);
    // Clamps: a tiny window and zoom steps stay within 20..500.
    Resize(10, 10);
    // The 10 x 10 window is smaller than the margins alone, so there is no usable ratio and the
    // result has to come from the lower limit.
    view->ZoomToFit();
    EXPECT_EQ(view->ZoomPercent(), kMinZoom);
    // Starting 10 below the upper limit, the first step reaches 500 and the second has to stay
    // there.
    view->SetZoom(490, 490);
    view->ZoomIn();
    view->ZoomIn();
    EXPECT_EQ(view->ZoomPercent(), kMaxZoom);
    // From an uneven zoom a step goes to the neighbouring multiple of ten instead of adding ten:
    // 77 becomes 80 going in and 70 going out, not 87 or 67.
    view->SetZoom(77, -1);
    view->ZoomIn();
    EXPECT_EQ(view->ZoomPercent(), 80);
    view->SetZoom(77, -1);
    view->ZoomOut();
    EXPECT_EQ(view->ZoomPercent(), 70);
}

// Maps design points to the window and back at several zooms and scroll positions, so that a
// scroll offset or origin applied in one direction but not in the other shows up as a difference.
TEST_F(ViewFixture, MappingAtZoomsAndScrollPositions) {
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (int zoom : {100, 200, 50}) {
        Resize(600, 400);
        view->SetZoom(zoom, zoom);
        // At 50 % the card is 506 x 318 and fits whole into the 600 x 400 window, while at 100 and
        // 200 % it overflows, so the loop covers both a card that fits and one that has to scroll.
        for (int scroll : {0, 37}) {
            view->horizontalScrollBar()->setValue(scroll);
            view->verticalScrollBar()->setValue(scroll);
            for (QPoint d : {QPoint(0, 0), QPoint(100, 60), QPoint(1000, 600)}) {
                const QPoint w = Win(d.x(), d.y());
                const QPoint back = view->WindowToDesign(w);
                // One unit of error is allowed because window pixels are whole numbers: at 50 %
                // two neighbouring design units fall on the same pixel and cannot be told apart on
                // the way back.
                EXPECT_LE(std::abs(back.x() - d.x()), 1) << zoom << " " << scroll;
                EXPECT_LE(std::abs(back.y() - d.y()), 1) << zoom << " " << scroll;
            }
        }
    }
    // A window larger than the card: the card is centred.
    Resize(1232, 856);
    view->SetZoom(100, 100);
    // The spare room is halved: (1232 - 1012) / 2 = 110 across and (856 - 636) / 2 = 110 down.
    EXPECT_EQ(Win(0, 0), QPoint(110, 110));
}

TEST_F(ViewFixture, BatchRedrawGathersOneRepaint) {
    view->SetBatchRedraw(0);  // empties the dirty area
    const int before = view->RepaintRequests();
    view->SetBatchRedraw(1);
    view->InvalidateDesign(QRect(10, 10, 5, 5));
    view->InvalidateDesign(QRect(100, 50, 10, 10));
    // The dirty area is the bounding box of both rectangles. QRect's corner is inclusive, so the
    // second one, starting at 100, 50 with size 10 x 10, ends at 109, 59.
    EXPECT_EQ(view->DirtyArea(), QRect(QPoint(10, 10), QPoint(109, 59)));
    EXPECT_EQ(view->RepaintRequests(), before);
    // Leaving batch mode turns the gathered area into a single request. While the mode was on, the
    // count had to stay where it was.
    view->SetBatchRedraw(0);
    EXPECT_EQ(view->RepaintRequests(), before + 1);
}

TEST_F(ViewFixture, ShowSideAndPanelMasks) {
    // Side 0 alone is printed, and it offers layers 1 and 2. Layer numbers are bit values, so the
    // offered layers together make the mask 3.
    doc.SetPrintedSides(1, 0, 0, 0);
    doc.SetSideLayers(0, 1, 1, 0, 0);
    view->ShowSide(1, 15, 1, 1);  // not printed: nothing changes
    EXPECT_EQ(view->m_currentSide, 0);
    // The requested mask 15 is cut down to what the side offers, 15 & 3 = 3. Toggling panel 4 then
    // changes nothing, while toggling 2 clears its bit and leaves 1.
    view->ShowSide(0, 15, 4, 1);  // layer 4 not offered: drawing layer 2
    EXPECT_EQ(view->GetDrawingLayer(0), 2);
    EXPECT_EQ(view->GetVisibleMask(0), 3);
    view->ToggleVisiblePanel(4);
    EXPECT_EQ(view->GetVisibleMask(0), 3);
    view->ToggleVisiblePanel(2);
    EXPECT_EQ(view->GetVisibleMask(0), 1);
}

TEST_F(ViewFixture, LayerMovesAndTheirUndo) {
    doc.SetSideLayers(0, 1, 1, 1, 1);
    view->ShowSide(0, 15, 1, 0);
    CWObj* a = AddRect(10, 10, 50, 50);
    // Starts on layer 2, so the move to colour is a real change and records a step of its own
    // ahead of the move to black.
    a->GetGraphic()->SetLayer(2, 1);
    doc.Selection().Select(a, 1);
    view->OnCommand(ID_MOVE_TO_COLOR);  // to layer 1: stays in the colour list
    EXPECT_EQ(a->GetGraphic()->GetLayer(), 1);
    EXPECT_EQ(ElementLists.sides[0].main.size(), 1u);
    // Changing to layer 4 also moves the element from the main list to the overlay list. Undo and
    // redo have to restore both the layer value and the list membership, or the element would
    // print on one panel and be kept under another.
    view->OnCommand(ID_MOVE_TO_BLACK);  // to layer 4: end of the black-panel list
    ASSERT_EQ(a->GetGraphic()->GetLayer(), 4);
    ASSERT_EQ(ElementLists.sides[0].overlay.size(), 1u);
    EXPECT_TRUE(ElementLists.sides[0].main.empty());
    // Undoes the move to black alone: the layer returns to 1, the value after the first move, and
    // not to the 2 the element started with.
    EXPECT_TRUE(doc.Undo().UndoRedo(1));
    EXPECT_EQ(ElementLists.sides[0].main.size(), 1u);
    EXPECT_EQ(a->GetGraphic()->GetLayer(), 1);
    EXPECT_TRUE(doc.Undo().UndoRedo(0));
    EXPECT_EQ(ElementLists.sides[0].overlay.size(), 1u);
}

// Probes single pixels around the card at whole-number zooms, where a design unit is exactly k
// pixels wide, and then measures the spacing of the grid dots.
TEST_F(ViewFixture, RenderedFrameShadowAndGrid) {
    for (int zoom : {100, 200}) {
        Resize(zoom == 100 ? 1100 : 2200, zoom == 100 ? 720 : 1400);
        view->SetZoom(zoom, zoom);
        view->SetGrid(false);
        const QImage img = view->grab().toImage();
        const QPoint o = view->CardOrigin();
        const int k = zoom / 100, W = 1012 * k, H = 636 * k;
        // Takes coordinates relative to the card's top left corner, so negative values lie on the
        // frame or in the surround. The image and the origin must come from the same zoom and
        // window size.
        auto px = [&](int x, int y) { return QColor(img.pixel(o.x() + x, o.y() + y)); };
        EXPECT_EQ(px(W / 2, H / 2), QColor(Qt::white)) << zoom;
        EXPECT_EQ(px(-k, H / 2), QColor(Qt::black)) << zoom;
        EXPECT_EQ(px(W, H / 2), QColor(Qt::black)) << zoom;
        // The right-hand shadow covers 5 units counted from the card's edge, with the frame line
        // inside that depth. At 200 % W is 2024, so column 2033 is the last black one and 2034
        // must differ.
        EXPECT_EQ(px(W + 5 * k - 1, H / 2), QColor(Qt::black)) << zoom;  // shadow depth
        EXPECT_NE(px(W + 5 * k, H / 2), QColor(Qt::black)) << zoom;
        EXPECT_NE(px(-k - 1, H / 2), QColor(Qt::black)) << zoom;
        EXPECT_NE(px(-k - 2, -k - 2), QColor(Qt::white)) << zoom;  // grey surround
        // The grid is off for the frame checks because a dot could fall on a pixel that is
        // expected to be white.
        view->SetGrid(true);
        const QImage grid = view->grab().toImage();
        // Grid dots at least 16 pixels apart.
        int last = -100, minGap = 1 << 30;
        // Finds the first row below the card's top row that has a pixel other than white; -1 means
        // no grid was drawn, which the assertion after it catches.
        const int y = [&] {
            for (int yy = 1; yy < H; ++yy)
                for (int x = 1; x < W; ++x)
                    if (QColor(grid.pixel(o.x() + x, o.y() + yy)) != QColor(Qt::white)) return yy;
            return -1;
        }();
        ASSERT_GT(y, 0);
        for (int x = 1; x < W; ++x)
            if (QColor(grid.pixel(o.x() + x, o.y() + y)) != QColor(Qt::white)) {
                // Neighbouring coloured pixels belong to one dot and are passed over, so the gap
                // runs from the last pixel of one dot to the first of the next.
                if (last >= 0 && x - last > 1) minGap = std::min(minGap, x - last);
                last = x;
            }
        EXPECT_GE(minGap, 16) << zoom;
    }
}

// Below 100 % a design unit is less than a pixel, so sizes depend on rounding and the frame may
// not vanish. The zooms include uneven ones, 33 and 87, where rounding errors would show.
TEST_F(ViewFixture, FrameShadowAndGridBelowFullSize) {
    Resize(1100, 720);
    for (int zoom : {75, 50, 33, 87}) {
        view->SetZoom(zoom, zoom);
        view->SetGrid(false);
        const QImage img = view->grab().toImage();
        const QPoint o = view->CardOrigin();
        // Scales to the nearest whole pixel, halves going up. At 33 % the card is (1012 * 33 + 50)
        // / 100 = 334 wide and 210 high, and the shadow is (165 + 50) / 100 = 2 deep, the smallest
        // of the four.
        auto dev = [zoom](int v) { return (v * zoom + 50) / 100; };
        const int W = dev(1012), H = dev(636), depth = dev(5);
        auto px = [&](int x, int y) { return QColor(img.pixel(o.x() + x, o.y() + y)); };
        EXPECT_EQ(px(W / 2, H / 2), QColor(Qt::white)) << zoom;
        // One pixel of frame on every side, the card inside it.
        EXPECT_EQ(px(-1, H / 2), QColor(Qt::black)) << zoom;
        EXPECT_EQ(px(W / 2, -1), QColor(Qt::black)) << zoom;
        EXPECT_EQ(px(W, H / 3), QColor(Qt::black)) << zoom;
        EXPECT_EQ(px(W / 3, H), QColor(Qt::black)) << zoom;
        EXPECT_EQ(px(0, H / 2), QColor(Qt::white)) << zoom;
        EXPECT_EQ(px(W / 2, 0), QColor(Qt::white)) << zoom;
        // The frame line stays a single pixel on the left, where no shadow adds to it, so the
        // second pixel out must already be the surround.
        EXPECT_NE(px(-2, H / 2), QColor(Qt::black)) << zoom;
        // The shadow keeps its 5 dots on the bottom and the right.
        EXPECT_GE(depth, 2) << zoom;
        // Row and column 0 of the shadow coincide with the frame line, so the black run is exactly
        // depth pixels long and the pixel after it must differ.
        for (int d = 0; d < depth; ++d) {
            EXPECT_EQ(px(W / 2, H + d), QColor(Qt::black)) << zoom << " row " << d;
            EXPECT_EQ(px(W + d, H / 2), QColor(Qt::black)) << zoom << " column " << d;
        }
        EXPECT_NE(px(W / 2, H + depth), QColor(Qt::black)) << zoom;
        EXPECT_NE(px(W + depth, H / 2), QColor(Qt::black)) << zoom;
    }
    // Grid at 75 %: 8 dots are 6 pixels, widened 3 times to 24 dots (18
    // pixels), from the card's corner, in #00129A.
    view->SetZoom(75, 75);
    view->SetGrid(true);
    const QImage grid = view->grab().toImage();
    const QPoint o = view->CardOrigin();
    std::vector<int> xs;
    // Scans the card's top row, so the dot at 0 shows that the grid starts in the corner. Steps of
    // 18 below 200 end at 198, which gives the twelve expected positions.
    for (int x = 0; x < 200; ++x) {
        const QColor c(grid.pixel(o.x() + x, o.y()));
        if (c != QColor(Qt::white)) {
            EXPECT_EQ(c, QColor(0x00, 0x12, 0x9A)) << x;
            xs.push_back(x);
        }
    }
    EXPECT_EQ(xs, (std::vector<int>{0, 18, 36, 54, 72, 90, 108, 126, 144, 162, 180, 198}));
    // Halfway between two dots the card stays white even on a row that carries dots, so the grid
    // is made of points, not lines.
    EXPECT_EQ(QColor(grid.pixel(o.x() + 9, o.y() + 18)), QColor(Qt::white));
    EXPECT_EQ(QColor(grid.pixel(o.x() + 18, o.y() + 18)), QColor(0x00, 0x12, 0x9A));
}

TEST(DesignExport, FileNamesAndBytes) {
    struct Name { const char* title; int side; const char* name; };
    // A trailing .cbd is dropped, while another ending such as .jpeg stays part of the name. An
    // empty title also loses the underscore. The side number picks the suffix: 1 gives p1back and
    // 2 gives p2front.
    for (const Name n : {Name{"Staff.cbd", 1, "Staff_p1back.bmp"}, Name{"", 1, "p1back.bmp"},
                         Name{"a.jpeg", 1, "a.jpeg_p1back.bmp"}, Name{"abc", 1, "abc_p1back.bmp"},
                         Name{"x.cbd", 2, "x_p2front.bmp"}})
        EXPECT_EQ(CDesignView::ExportFileName(n.title, n.side), QString(n.name));
    struct Size { int w, h; int total, row; };
    // The total is the 54 header bytes plus row times height: 3036 * 636 + 54 = 1930950. BMP rows
    // are padded to a multiple of 4 bytes, but these widths times 3 already are one, so row is
    // simply 3 * w. A new size with another width needs the padded value here.
    for (const Size s : {Size{1012, 636, 1930950, 3036}, Size{1040, 664, 2071734, 3120}, Size{636, 1012, 1930950, 1908}}) {
        QImage img(s.w, s.h, QImage::Format_RGB32);
        img.fill(Qt::white);
        img.setPixel(0, 0, qRgb(10, 20, 30));  // top-left: last row in the file
        const QByteArray b = CDesignView::SideBitmapBytes(img);
        ASSERT_EQ(b.size(), s.total);
        uint32_t fileSize, offset, imageSize;
        // Bytes 2, 10 and 34 of a BMP hold the file size, the start of the pixel data and the size
        // of that data. They are copied out because the offsets are not aligned for a 32-bit read.
        std::memcpy(&fileSize, b.constData() + 2, 4);
        std::memcpy(&offset, b.constData() + 10, 4);
        std::memcpy(&imageSize, b.constData() + 34, 4);
        EXPECT_EQ(fileSize, uint32_t(s.total));
        EXPECT_EQ(offset, 54u);
        EXPECT_EQ(imageSize, uint32_t(s.row * s.h));
        // Rows are stored bottom up, so the marked top-left pixel opens the last row. A picture
        // written upside down would have white bytes here.
        const char* last = b.constData() + 54 + std::size_t(s.row) * (s.h - 1);
        EXPECT_EQ(uint8_t(last[0]), 30);  // blue, green, red
        EXPECT_EQ(uint8_t(last[2]), 10);
    }
    // A failed write leaves an existing file untouched.
    QTemporaryDir dir;
    const QString path = dir.filePath("side.bmp");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QImage img(1012, 636, QImage::Format_RGB32);
    img.fill(Qt::white);
    // Writing over an existing file succeeds and replaces its three bytes entirely, as the size
    // check confirms.
    EXPECT_TRUE(CDesignView::WriteSideBitmap(img, path, nullptr));
    EXPECT_EQ(QFileInfo(path).size(), 1930950);
    // The folder "missing" does not exist, so the write has to report failure. The file count
    // after it shows that neither call left a second file beside side.bmp.
    EXPECT_FALSE(CDesignView::WriteSideBitmap(img, dir.filePath("missing/side.bmp"), nullptr));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// ---- mouse and keys ----

TEST_F(ViewFixture, SnapTable) {
    struct Case { bool snap; int in, out; };
    // With snap on, a value goes up to the next multiple of 8 only from one unit below it: 15
    // becomes 16, but 13 and 14 fall back to 8. With snap off, values near the right edge are
    // drawn to 1011, the last column of the 1012-wide card, from either side (1009 and 1016), and
    // 500 stays as it is.
    for (const Case c : {Case{true, 13, 8}, Case{true, 14, 8}, Case{true, 15, 16}, Case{true, 6, 0},
                         Case{false, 1009, 1011}, Case{false, 1016, 1011}, Case{false, 500, 500}}) {
        view->SetSnap(c.snap);
        QPoint p(c.in, 100);
        view->SelectTool().SnapPoint(p);
        EXPECT_EQ(p.x(), c.out) << c.in;
    }
}

TEST_F(ViewFixture, DragDeadZoneMoveAndUndo) {
    // Snapping is off so that the element lands exactly where the pointer offset puts it.
    view->SetSnap(false);
    CWObj* a = AddRect(100, 100, 200, 200);
    const auto before = Record(a);
    QWidget* vp = view->viewport();
    const QPoint start = Win(150, 150);
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    QTest::mouseMove(vp, start + QPoint(7, 7));
    EXPECT_EQ(doc.Undo().UndoCount(), 0u);  // inside the 8-unit dead zone
    QTest::mouseMove(vp, start + QPoint(40, 24));
    // The undo step is opened during the drag, at the first move past the dead zone, and not at
    // the release.
    EXPECT_EQ(doc.Undo().UndoCount(), 1u);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, start + QPoint(40, 24));
    // The distance counts from the press point, so the part spent in the dead zone is not lost:
    // 100 + 40 = 140 and 100 + 24 = 124.
    EXPECT_EQ(a->GetGraphic()->m_x, 140);
    EXPECT_EQ(a->GetGraphic()->m_y, 124);
    const auto after = Record(a);
    // Comparing whole records shows that undo and redo restore the element completely and not just
    // its position.
    ASSERT_TRUE(doc.Undo().UndoRedo(1));
    EXPECT_EQ(Record(a), before);
    ASSERT_TRUE(doc.Undo().UndoRedo(0));
    EXPECT_EQ(Record(a), after);
    EXPECT_EQ(doc.Selection().First(), a);
}

TEST_F(ViewFixture, ShiftAndCtrlClicks) {
    CWObj* a = AddRect(100, 100, 200, 200);
    CWObj* b = AddRect(300, 100, 400, 200);
    QWidget* vp = view->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, {}, Win(150, 150));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, Win(350, 150));
    EXPECT_EQ(doc.Selection().List().size(), 2u);
    EXPECT_EQ(doc.Selection().First(), a);  // Shift adds without changing the primary
    // Ctrl on an element that is already selected takes it out again and leaves the other one
    // selected.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, Win(350, 150));
    EXPECT_EQ(doc.Selection().List().size(), 1u);
    EXPECT_FALSE(doc.Selection().Contains(b));
    QTest::mouseClick(vp, Qt::LeftButton, {}, Win(600, 400));  // empty space clears
    EXPECT_TRUE(doc.Selection().List().empty());
}

// A click on a selected element makes it the primary one and a delete
// empties the selection, each through the selection's own operations: so
// whatever shows the selection hears of them.
TEST_F(ViewFixture, ClickAndDeleteAnnounceTheSelection) {
    CWObj* a = AddRect(100, 100, 200, 200);
    CWObj* b = AddRect(300, 100, 400, 200);
    // Selected in this order, a is the primary element, so the press on b has to reorder the list,
    // not just add to it.
    doc.Selection().Select(a, 1);
    doc.Selection().Select(b, 1);
    QWidget* vp = view->viewport();
    int calls = 0;
    const int key = doc.Selection().AddListener([&calls] { ++calls; });
    QTest::mousePress(vp, Qt::LeftButton, {}, Win(350, 150));
    EXPECT_EQ(doc.Selection().First(), b);
    EXPECT_EQ(doc.Selection().List(), (SelectionList{b, a}));  // each once
    EXPECT_EQ(calls, 1);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, Win(350, 150));
    // The counter restarts so that any call caused by the release is not counted towards the
    // delete.
    calls = 0;
    view->OnDelete();
    EXPECT_TRUE(doc.Selection().List().empty());
    EXPECT_EQ(calls, 1) << "the delete is announced once";
    // Deleted elements are marked, not freed, so the pointers can still be read here and undo can
    // bring the same objects back into the selection.
    EXPECT_TRUE(a->IsDeleted());
    EXPECT_TRUE(b->IsDeleted());
    calls = 0;
    ASSERT_TRUE(doc.Undo().UndoRedo(1));
    EXPECT_EQ(doc.Selection().List().size(), 2u);
    EXPECT_GE(calls, 1);
    // The listener holds a reference to the local counter, and TearDown works on the same
    // selection after this function has returned, so it has to be removed first.
    doc.Selection().RemoveListener(key);
}

TEST_F(ViewFixture, BandSelectsInsideOnly) {
    CWObj* in = AddRect(100, 100, 200, 200);
    // Its right edge at 420 sticks out 10 units beyond the band's end at 410. Overlapping is not
    // enough to be selected.
    CWObj* out = AddRect(300, 100, 420, 200);
    QWidget* vp = view->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, Win(50, 50));
    QTest::mouseMove(vp, Win(410, 250));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, Win(410, 250));
    EXPECT_TRUE(doc.Selection().Contains(in));
    EXPECT_FALSE(doc.Selection().Contains(out));
}

TEST_F(ViewFixture, ArrowStepsAndAlt) {
    CWObj* a = AddRect(100, 100, 200, 200);
    doc.Selection().Select(a, 1);
    struct Case { Qt::KeyboardModifiers mod; int dx; };
    int x = 100;
    // Plain arrows move 8 units, with Shift 1 and with Ctrl 16, so x goes 100, 108, 109, 125. Each
    // press and release pair adds one undo step, so three nudges can be undone separately.
    for (const Case c : {Case{{}, 8}, Case{Qt::ShiftModifier, 1}, Case{Qt::ControlModifier, 16}}) {
        const std::size_t steps = doc.Undo().UndoCount();
        QTest::keyPress(view.get(), Qt::Key_Right, c.mod);
        QTest::keyRelease(view.get(), Qt::Key_Right, c.mod);
        x += c.dx;
        EXPECT_EQ(a->GetGraphic()->m_x, x);
        EXPECT_EQ(doc.Undo().UndoCount(), steps + 1);
    }
    const std::size_t steps = doc.Undo().UndoCount();
    QTest::keyPress(view.get(), Qt::Key_Right, Qt::AltModifier);
    QTest::keyRelease(view.get(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(a->GetGraphic()->m_x, x);
    EXPECT_EQ(doc.Undo().UndoCount(), steps);  // the empty step is withdrawn
}

// Guards the withdrawal of an empty Alt step: if the key release withdrew the newest step without
// having opened one itself, the earlier move would be lost.
TEST_F(ViewFixture, ArrowWithAltAndNothingSelectedLeavesTheLastStep) {
    CWObj* a = AddRect(100, 100, 200, 200);
    doc.Selection().Select(a, 1);
    QTest::keyPress(view.get(), Qt::Key_Right);
    QTest::keyRelease(view.get(), Qt::Key_Right);
    ASSERT_EQ(doc.Undo().UndoCount(), 1u);
    doc.Selection().Clear();
    // No step is opened for nothing; the move before is not withdrawn.
    QTest::keyPress(view.get(), Qt::Key_Left, Qt::AltModifier);
    QTest::keyRelease(view.get(), Qt::Key_Left, Qt::AltModifier);
    ASSERT_EQ(doc.Undo().UndoCount(), 1u);
    EXPECT_EQ(doc.Undo().LastUndo()->type, UA_MOVE);
    // Undoing once brings the element back to 100, which shows that the surviving step still holds
    // the move.
    doc.Undo().UndoRedo(1);
    EXPECT_EQ(a->GetGraphic()->m_x, 100);
}

TEST_F(ViewFixture, EscapeCancelsDragAndItsStep) {
    view->SetSnap(false);
    CWObj* a = AddRect(100, 100, 200, 200);
    QWidget* vp = view->viewport();
    const QPoint start = Win(150, 150);
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    QTest::mouseMove(vp, start + QPoint(30, 30));
    EXPECT_EQ(doc.Undo().UndoCount(), 1u);
    // Escape in mid-drag removes the step that the drag had already opened. The release that
    // follows belongs to no drag and must not apply the offset after all.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(doc.Undo().UndoCount(), 0u);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, start + QPoint(30, 30));
    EXPECT_EQ(a->GetGraphic()->m_x, 100);
}

TEST_F(ViewFixture, CopyDragAddsCopyInOneStep) {
    view->SetSnap(false);
    CWObj* a = AddRect(100, 100, 200, 200);
    QWidget* vp = view->viewport();
    const QPoint start = Win(150, 150);
    QTest::mousePress(vp, Qt::LeftButton, Qt::ControlModifier, start);
    // A move with Ctrl held (QTest's moves carry no modifiers).
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(50, 0)), QPointF(vp->mapToGlobal(start + QPoint(50, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::ControlModifier, start + QPoint(50, 0));
    // The copy is appended behind the original, so it is the last entry. The original stays at 100
    // while the copy takes the offset, 100 + 50 = 150, all in a single insert step.
    ASSERT_EQ(ElementLists.sides[0].main.size(), 2u);
    CWObj* copy = ElementLists.sides[0].main.back();
    EXPECT_EQ(a->GetGraphic()->m_x, 100);
    EXPECT_EQ(copy->GetGraphic()->m_x, 150);
    EXPECT_EQ(doc.Undo().UndoCount(), 1u);
    EXPECT_EQ(doc.Undo().LastUndo()->type, UA_INSERT);
    doc.Undo().UndoRedo(1);
    // Undo marks the copy as deleted and keeps the object, which is why the pointer may still be
    // read.
    EXPECT_TRUE(copy->IsDeleted());
}

// A click without a drag gives the new element a default size, and a line is flat with height 0.
// After each element the view returns to the select tool, so the draw tool has to be set again for
// every round.
TEST_F(ViewFixture, DrawToolClickSizesAndEscape) {
    struct Case { int type; QSize size; };
    for (const Case c : {Case{ET_RECT, {240, 160}}, Case{ET_OVAL, {240, 160}}, Case{ET_LINE, {240, 0}}}) {
        view->DrawTool().SetType(c.type);
        view->SetCurrentTool(&view->DrawTool());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Win(80, 80));
        ASSERT_FALSE(ElementLists.sides[0].main.empty());
        const CGBase* g = ElementLists.sides[0].main.back()->GetGraphic();
        EXPECT_EQ(QSize(g->m_width, g->m_height), c.size) << c.type;
        EXPECT_EQ(view->CurrentTool(), &view->SelectTool());
    }
    const std::size_t n = ElementLists.sides[0].main.size(), steps = doc.Undo().UndoCount();
    view->DrawTool().SetType(ET_RECT);
    view->SetCurrentTool(&view->DrawTool());
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, Win(80, 80));
    // Escape after the press ends the drawing before anything has been kept: neither the list nor
    // the undo history may grow.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(ElementLists.sides[0].main.size(), n);
    EXPECT_EQ(doc.Undo().UndoCount(), steps);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, Win(80, 80));
}

// What a drawn element holds, read from its element record.
ElementRecord RecordOf(const CWObj* e) {
    std::vector<uint8_t> b(4096);
    const int n = e->WriteRecord(b.data(), int(b.size()));
    ElementRecord r{};
    if (n >= int(sizeof r)) std::memcpy(&r, b.data(), sizeof r);
    return r;
}

TEST_F(ViewFixture, DrawnElementsTakeTheirLineFillAndPanel) {
    // These defaults are shared by reference across the process, so they are reset before the test
    // to keep earlier drawing from changing the expected pen and fill.
    GetViewElementDefaults() = ViewElementDefaults{};
    // Answers the frame's input prompt with a fixed text and OK, so no dialog waits for a user.
    // The drawn text element is expected to hold it.
    frame.inputValue = [](QString& text, QString&, bool) {
        text = QStringLiteral("1004");
        return int(brelo::IDOK);
    };
    frame.face = QStringLiteral("DejaVu Serif");
    frame.size = 20;
    // Draws by a click and takes the new element from the end of side 0's main list. That works
    // for layers 1 and 2; an element on layer 4 would be in the overlay list instead.
    auto draw = [&](int type, QPoint at) -> CWObj* {
        view->DrawTool().SetType(type);
        view->SetCurrentTool(&view->DrawTool());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Win(at.x(), at.y()));
        return ElementLists.sides[0].main.empty() ? nullptr : ElementLists.sides[0].main.back();
    };
    struct Case {
        int type;
        uint16_t penStyle;
        int filled;
        int layer;
    };
    // Side 0 of a new design offers colour and grey.
    ASSERT_TRUE(doc.GetLayerEnabled(0, 1) && doc.GetLayerEnabled(0, 2));
    // The order matters: further down main[0], main[1] and main[2] are taken to be the rectangle,
    // the oval and the text. Texts and barcodes are expected on layer 2, the others on layer 1.
    const Case cases[] = {{ET_RECT, 0, 1, 1}, {ET_OVAL, 0, 1, 1}, {ET_TEXT, 255, 0, 2}, {ET_BARCODE, 255, 0, 2},
                          {ET_IMAGE, 255, 0, 1}};
    int x = 40;
    for (const Case& c : cases) {
        CWObj* e = draw(c.type, {x, 100});
        x += 180;
        ASSERT_TRUE(e && e->GetType() == c.type) << c.type;
        const ElementRecord r = RecordOf(e);
        EXPECT_EQ(r.penStyle, c.penStyle) << c.type;
        EXPECT_EQ(r.filled, c.filled) << c.type;
        EXPECT_EQ(r.layer, c.layer) << c.type;
        if (c.type == ET_RECT || c.type == ET_OVAL) {
            EXPECT_EQ(r.penWidth, 1);
            EXPECT_EQ(r.penColor, 0u);
            EXPECT_EQ(r.fillColor, 0x00FFD9C7u);
        }
    }
    // Texts and barcodes take the ribbon's face, size and symbology.
    auto* t = dynamic_cast<CGTxt*>(ElementLists.sides[0].main[2]->GetGraphic());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetFace(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(t->m_size, 20);
    EXPECT_EQ(t->GetText(), QStringLiteral("1004"));
    // This face stays set for the rest of the test, so the draws of type 7 and of a second text
    // meet a name they cannot use and fall back to Pdf417 and Arial. The size of 0 likewise falls
    // back, to 12.
    frame.face = QStringLiteral("Code128(B)");
    frame.size = 0;  // an empty size box
    auto* b = dynamic_cast<CGBar*>(draw(ET_BARCODE, {40, 400})->GetGraphic());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_code, BarcodeCode::Code128B);
    EXPECT_EQ(b->m_size, 12);
    // A face box naming no symbology of the tool's kind gives the one the
    // box then offers; a text tool takes no symbology name as its face.
    auto* two = dynamic_cast<CGBar*>(draw(7, {300, 400})->GetGraphic());
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->m_code, BarcodeCode::Pdf417);
    auto* t2 = dynamic_cast<CGTxt*>(draw(ET_TEXT, {600, 400})->GetGraphic());
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(t2->GetFace(), QStringLiteral("Arial"));
    // The new shapes show: the ellipse's middle has the fill colour, the
    // rectangle's left edge the black line.
    view->SetGrid(false);
    // Taken with the grid off, because a grid dot could cover one of the two pixels read below.
    const QImage img = view->grab().toImage();
    const CGBase* rect = ElementLists.sides[0].main[0]->GetGraphic();
    const CGBase* oval = ElementLists.sides[0].main[1]->GetGraphic();
    const QPoint mid = Win(oval->m_x + oval->m_width / 2, oval->m_y + oval->m_height / 2);
    // The record keeps red in the lowest byte: 0x00FFD9C7 is red 0xC7 = 199, green 0xD9 = 217 and
    // blue 0xFF = 255.
    EXPECT_EQ(QColor(img.pixel(mid)), QColor(199, 217, 255));
    const QPoint edge = Win(rect->m_x, rect->m_y + rect->m_height / 2);
    EXPECT_EQ(QColor(img.pixel(edge)), QColor(Qt::black));
    // On a side without grey a new text prints in colour; without colour
    // a new rectangle prints in grey.
    doc.SetSideLayers(0, 1, 0, 0, 0);
    EXPECT_EQ(RecordOf(draw(ET_TEXT, {40, 500})).layer, 1);
    doc.SetSideLayers(0, 0, 1, 0, 0);
    view->ShowSide(0, 3, 2, 1);
    EXPECT_EQ(RecordOf(draw(ET_RECT, {300, 500})).layer, 2);
}

TEST_F(ViewFixture, ResizeScalesOthersKeepingEdge) {
    view->SetSnap(false);
    CWObj* p = AddRect(200, 100, 300, 200);  // 100 wide, primary
    CWObj* o = AddRect(400, 100, 450, 200);  // 50 wide
    doc.Selection().Select(o, 1);
    // Passing 0 puts p at the front as the primary element while o stays selected, so the drag
    // works on p's handle and o follows.
    doc.Selection().Select(p, 0);
    ASSERT_EQ(doc.Selection().First(), p);
    const int left = HandleFromEdgeBits(EDGE_LEFT);
    ASSERT_GE(left, 0);
    // Handle positions are brought up to date from the element's rectangle before one is read,
    // because the press has to hit the handle itself.
    p->GetTracker()->UpdateHandles();
    const CGTrackBar* h = p->GetTracker()->GetHandle(left);
    QWidget* vp = view->viewport();
    const QPoint at = Win(h->GetX(), h->GetY());
    QTest::mousePress(vp, Qt::LeftButton, {}, at);
    // Pulling the left edge from 200 to 100 doubles p's width from 100 to 200. The other element
    // gets the same factor, 50 to 100, and not the same 100 units; with its right edge held at 450
    // it now starts at 350.
    QTest::mouseMove(vp, Win(100, 150));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, Win(100, 150));
    EXPECT_EQ(p->GetGraphic()->m_width, 200);
    EXPECT_EQ(o->GetGraphic()->m_width, 100);
    EXPECT_EQ(o->GetGraphic()->m_x + o->GetGraphic()->m_width, 450);  // right edge kept
}

}  // namespace

namespace {

// Flattens one menu level into comparable strings: "-" for a separator, the object name for a
// submenu (or "sub" if it has none) and the command number for an ordinary entry. The contents of
// submenus are not listed, so they need a call of their own.
QStringList Entries(const QMenu* m) {
    QStringList out;
    for (const QAction* a : m->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->objectName().isEmpty() ? QStringLiteral("sub") : a->menu()->objectName()
                                                                     : QString::number(a->data().toInt()));
    return out;
}

// The program's interface texts, which caption the element menu.
void LoadInterfaceTexts(int language = 0) {
    const QString db = QString::fromStdString(brelo::testing::BinDir()) + QStringLiteral("/BRELO.db");
    // A failed assertion here leaves this helper but not its caller, so SetUp would go on without
    // the texts, though the test is already marked as failed.
    ASSERT_TRUE(g_BreloDB.OpenMsgDB(db));
    ASSERT_TRUE(g_BreloDB.m_msg_db->LoadStringTable(QStringLiteral("ResourceString"), language));
    g_BreloDB.CloseMsgDB();
}

// Adds three fields and the interface texts to the view fixture. The text maps are copied when the
// fixture is constructed, before SetUp loads new ones, so TearDown can put back what was there.
struct FieldsFixture : ViewFixture {
    decltype(g_BreloDB.m_res_maps) savedTexts = g_BreloDB.m_res_maps;
    void SetUp() override {
        ViewFixture::SetUp();
        LoadInterfaceTexts();
        for (const char16_t* n : {u"FIRST", u"SECOND", u"THIRD"}) {
            auto* f = new CGFld;
            f->SetName(n);
            // The index is taken before the field is appended, so it equals its position: FIRST is
            // 0, SECOND 1 and THIRD 2. Tests bind elements by these numbers.
            f->m_index = GetFieldList().GetCount();
            GetFieldList().AddTail(f);
        }
    }
    void TearDown() override {
        ClearFieldList();
        g_BreloDB.m_res_maps = savedTexts;
        g_BreloDB.m_language = 0;
        ViewFixture::TearDown();
    }
    // Like AddRect, but makes a 200 x 60 text holding "Jane", again without an undo step. The cast
    // is valid because the element was created with ET_TEXT.
    CWObj* AddText(int l, int t) {
        CWObj* e = CreateElement(0, 1, 0, ET_TEXT, RectRecord{l, t, l + 200, t + 60}, PenRecord{}, FillRecord{},
                                 TextPropsRecord{}, LaserRecord{});
        static_cast<CGTxt*>(e->GetGraphic())->SetText("Jane");
        ElementLists.sides[0].main.push_back(e);
        return e;
    }
};

TEST_F(FieldsFixture, ContextMenuPerSelection) {
    g_BreloDB.m_open_state = 0;
    // Nothing selected: six entries, grid checked by the flag.
    doc.Clip().pasteX = 58;
    doc.Clip().pasteY = 48;
    QMenu* m = view->TrimContextMenu({300, 200}, false);
    EXPECT_EQ(Entries(m), QStringList({"57635", "57634", "1099", "-", "1461", "1450"}));
    EXPECT_TRUE(m->actions()[5]->isChecked());
    // The click is the paste point of "Paste Here"; Ctrl+V's paste
    // position stays.
    EXPECT_EQ(doc.Clip().contextX, 300);
    EXPECT_EQ(doc.Clip().contextY, 200);
    EXPECT_EQ(doc.Clip().pasteX, 58);
    EXPECT_EQ(doc.Clip().pasteY, 48);
    // A text bound to the second field.
    CWObj* t = AddText(100, 100);
    static_cast<CGTxt*>(t->GetGraphic())->m_fieldIndex = 1;
    doc.Selection().Select(t, 1);
    m = view->TrimContextMenu({0, 0}, false);
    const QStringList text = Entries(m);
    EXPECT_TRUE(text.contains("1097"));
    EXPECT_TRUE(text.contains("fields"));
    EXPECT_FALSE(text.contains("1089"));
    QMenu* fields = m->findChild<QMenu*>("fields");
    ASSERT_NE(fields, nullptr);
    // Field entries are numbered 40000 plus the field's index and listed last field first, so the
    // second field, 40001, is at position 1 and is the checked one. The separator counts as a
    // position too, which makes actions()[5] entry 1145.
    EXPECT_EQ(Entries(fields), QStringList({"40002", "40001", "40000", "-", "1146", "1145", "1148"}));
    EXPECT_TRUE(fields->actions()[1]->isChecked());
    EXPECT_FALSE(fields->actions()[0]->isChecked());
    EXPECT_TRUE(fields->actions()[5]->isEnabled());
    // A picture shows the picture entries and no edit data.
    doc.Selection().Clear();
    CWObj* p = AddRect(400, 100, 500, 200, ET_IMAGE);
    doc.Selection().Select(p, 1);
    const QStringList pic = Entries(view->TrimContextMenu({0, 0}, false));
    EXPECT_TRUE(pic.contains("1089"));
    EXPECT_TRUE(pic.contains("1704"));
    EXPECT_FALSE(pic.contains("1097"));
    // Text and barcode together are mixed: shape entries only.
    doc.Selection().Clear();
    CWObj* b = AddRect(600, 100, 800, 180, ET_BARCODE);
    doc.Selection().Select(t, 1);
    doc.Selection().Select(b, 1);
    const QStringList mixed = Entries(view->TrimContextMenu({0, 0}, false));
    EXPECT_FALSE(mixed.contains("1097"));
    EXPECT_FALSE(mixed.contains("fields"));
    EXPECT_EQ(mixed.back(), "1100");
    // A design opened from a design file disables the fields submenu; a
    // project, or a design begun without a file (nothing open), keeps it.
    const int type = g_BreloDB.m_open_type, state = g_BreloDB.m_open_state;
    struct Case {
        int openType, openState;
        bool enabled;
    };
    for (const Case& c : {Case{1, 1, false}, Case{1, 2, false}, Case{2, 1, true}, Case{2, 2, true}}) {
        g_BreloDB.m_open_type = c.openType;
        g_BreloDB.m_open_state = c.openState;
        // The text has to be selected alone again: the mixed selection from the step before has no
        // fields submenu, and findChild would return null.
        doc.Selection().Clear();
        doc.Selection().Select(t, 1);
        EXPECT_EQ(view->TrimContextMenu({0, 0}, false)->findChild<QMenu*>("fields")->isEnabled(), c.enabled)
            << c.openType << " " << c.openState;
    }
    // The open type and state are globals, so the values saved before the loop are put back for
    // the tests that follow.
    g_BreloDB.m_open_type = type;
    g_BreloDB.m_open_state = state;
    doc.Selection().Clear();
}

TEST_F(FieldsFixture, BindFieldToSelection) {
    brelo::testing::ScriptedDialogs boxes;
    // Two answers are queued because two of the three bindings below are refused, and each refusal
    // shows a message box.
    boxes.AnswerMessageBox(brelo::IDOK);
    boxes.AnswerMessageBox(brelo::IDOK);
    CWObj* t = AddText(100, 100);
    CWObj* p = AddRect(400, 100, 500, 200, ET_IMAGE);
    static_cast<CGImg*>(p->GetGraphic())->m_fieldIndex = 0;  // pictures use FIRST
    doc.Selection().Select(t, 1);
    const std::size_t steps = doc.Undo().UndoCount();
    // A field serves either texts or pictures. FIRST is already used by a picture, so the text
    // stays unbound at -1 and no undo step appears.
    view->BindFieldToSelection("FIRST");
    EXPECT_EQ(static_cast<CGTxt*>(t->GetGraphic())->m_fieldIndex, -1);
    EXPECT_EQ(doc.Undo().UndoCount(), steps);  // refused, nothing recorded
    EXPECT_EQ(int(boxes.MessageBoxes().size()), 1);
    doc.Selection().Clear();
    doc.Selection().Select(p, 1);
    CWObj* other = AddText(100, 300);
    // The same rule the other way round: with a text on THIRD, the selected picture is refused.
    static_cast<CGTxt*>(other->GetGraphic())->m_fieldIndex = 2;
    view->BindFieldToSelection("THIRD");  // texts use THIRD
    EXPECT_EQ(int(boxes.MessageBoxes().size()), 2);
    // A text of 1500 characters gives the field its first 1023.
    doc.Selection().Clear();
    doc.Selection().Select(t, 1);
    static_cast<CGTxt*>(t->GetGraphic())->SetText(QString(1500, 'x'));
    view->BindFieldToSelection("SECOND");
    EXPECT_EQ(static_cast<CGTxt*>(t->GetGraphic())->m_fieldIndex, 1);
    const CGFld* second = *std::next(GetFieldList().begin());
    EXPECT_EQ(second->m_valueLength, 1023);
    // Compared with the count from before the refusals, so it shows that the one successful
    // binding is also the only one recorded.
    EXPECT_EQ(doc.Undo().UndoCount(), steps + 1);
    doc.Undo().UndoRedo(1);
    EXPECT_EQ(static_cast<CGTxt*>(t->GetGraphic())->m_fieldIndex, -1);
}

// Binding a picture to a field changes its binding, not its picture: one
// read with its design (no file behind it) keeps the picture it holds and
// leaves the field's value alone; one loaded from a file gives the field
// that file's path and shows the same picture.
TEST_F(FieldsFixture, BindingAPictureKeepsItsPicture) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("Logo.png");
    QImage logo(40, 30, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save(file, "PNG"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    struct Case {
        const char* what;
        const char16_t* field;
        bool fromFile;
    };
    // Each case uses its own field, because the picture from the first round stays in the list,
    // bound to FIRST.
    for (const Case& c : {Case{"read with its design", u"FIRST", false}, Case{"loaded from a file", u"SECOND", true}}) {
        SCOPED_TRACE(c.what);
        CWObj* p = AddRect(400, 100, 500, 200, ET_IMAGE);
        auto* img = static_cast<CGImg*>(p->GetGraphic());
        // Both cases load the same bytes, so what differs is whether the picture knows a file
        // path.
        ASSERT_TRUE(c.fromFile ? img->LoadImageFile(file.toStdString()) : img->LoadImageData(bytes.data(), size_t(bytes.size())));
        // The length is noted before binding. If binding reloaded or dropped the picture, for
        // instance because the field's value is empty, the length would change.
        const int32_t length = img->m_pictureLength;
        ASSERT_GT(length, 0);
        doc.Selection().Clear();
        doc.Selection().Select(p, 1);
        view->BindFieldToSelection(QString::fromStdU16String(c.field));
        const CGFld* bound = nullptr;
        for (const CGFld* fld : GetFieldList())
            if (fld->GetName() == QString::fromStdU16String(c.field)) bound = fld;
        ASSERT_NE(bound, nullptr);
        EXPECT_EQ(img->m_fieldIndex, bound->m_index);
        EXPECT_EQ(img->m_pictureLength, length);
        // For the picture without a file, the field's value must stay empty; for the other it
        // becomes the full path that was loaded.
        EXPECT_EQ(bound->GetValue().toStdString(), c.fromFile ? file.toStdString() : std::string());
    }
    doc.Selection().Clear();
}

}  // namespace

namespace {

TEST_F(ViewFixture, LockedPrimaryDragRecordsNothing) {
    view->SetSnap(false);
    CWObj* a = AddRect(100, 100, 200, 200);
    a->GetGraphic()->m_fixed = 1;
    // Gives the last check a known starting point, so a set flag can come from nothing but the
    // drag.
    doc.SetModifiedFlag(false);
    QWidget* vp = view->viewport();
    const QPoint start = Win(150, 150);
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    QTest::mouseMove(vp, start + QPoint(40, 40));
    // A second move past the dead zone makes sure that a locked element opens no step on later
    // moves either, not just on the first.
    QTest::mouseMove(vp, start + QPoint(60, 40));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, start + QPoint(60, 40));
    EXPECT_EQ(a->GetGraphic()->m_x, 100);
    // Locking blocks the move but not the selection: the press still selects the element.
    EXPECT_TRUE(doc.Selection().Contains(a));
    EXPECT_EQ(doc.Undo().UndoCount(), 0u);
    EXPECT_FALSE(doc.IsModified());
}

}  // namespace
