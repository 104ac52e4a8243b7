// The design view on a display: a demo design with a selection, shown in a
// window and grabbed from the screen. The picture stays in build/artifacts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QThread>

#include "testing/WindowShot.h"
#include "document/CDDoc.h"
#include "document/CardMetrics.h"
#include "document/DocDevManager.h"
#include "document/view/DesignView.h"
#include "document/view/Tools.h"
#include "platform/MessageBox.h"
#include <QMouseEvent>
#include <QScrollBar>
#include "framework/PrintSetupDialog.h"
#include <QDialog>
#include "model/CGBar.h"
#include "model/CGImg.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"

#include "../tests/TestViewFrame.h"

namespace {

// Runs the event loop for at least the given time, because showing and painting are delivered
// later and must be done before a test looks at pixels. processEvents returns once the queue is
// empty; the short sleep keeps the wait from spinning.
void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// Appends the new element straight to the main list of side 0, without a view command or a
// selection. The list keeps the raw pointer, so a test clears the lists at its end. Passing 0 for
// filled leaves a text or barcode without a background.
CWObj* Add(int type, RectRecord r, uint32_t fill, int filled = 1) {
    CWObj* e = CreateElement(0, 1, 0, type, r, PenRecord{0, 2, 0x303030}, FillRecord{filled, fill, 0},
                             TextPropsRecord{}, LaserRecord{});
    ElementLists.sides[0].main.push_back(e);
    return e;
}

// A click of the left button on the view at a design point.
void ClickAt(CDesignView& view, QPoint design) {
    const QPointF at(view.DesignToWindow(design));
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // On release Qt names the button in button() but no longer in buttons(), hence the two
        // states. sendEvent delivers at once, so the event can live on the stack.
        QMouseEvent e(t, at, view.viewport()->mapToGlobal(at), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &e);
    }
}

// The view in a window of its own, bound and fitted.
void ShowView(CDesignView& view) {
    view.resize(1100, 740);
    view.setWindowTitle("Design");
    view.show();
    Pump(200);
    // Comes after the window has been shown and its events handled, so the fitting works with the
    // real size.
    view.OnInitialUpdate();
}

// What the screen shows of the view (the view's own picture offscreen).
QImage Shot(CDesignView& view) {
    // On an X11 display the view is cut out of the whole screen at its global position; other
    // platforms render the widget instead.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return brelo::testing::ScreenFromOutside().copy(QRect(view.mapToGlobal(QPoint(0, 0)), view.size()));
    return view.grab().toImage();
}

}  // namespace

TEST(ViewScreenshot, DemoDesignWithSelection) {
    CDDoc doc;
    doc.OnNewDocument();
    g_CardMetrics.szPaper = QSize(1012, 636);
    // The side colour is a global, stored as 0x00BBGGRR: F4 blue, E8 green and DC red, which is
    // the QColor(0xDC, 0xE8, 0xF4) expected below.
    SideBackgroundColor(0) = 0x00F4E8DC;
    Add(ET_RECT, {0, 0, 1012, 120}, 0x00804010);
    CWObj* photo = Add(ET_IMAGE, {40, 170, 340, 570}, 0x00C0C0C0);
    // The picture is as large as its frame (340 - 40 = 300 by 570 - 170 = 400) and is encoded in
    // memory, so the test reads no image file.
    QImage face(300, 400, QImage::Format_RGB32);
    face.fill(qRgb(90, 140, 200));
    QByteArray png;
    {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        face.save(&buf, "PNG");
    }
    static_cast<CGImg*>(photo->GetGraphic())->LoadImageData(png.constData(), std::size_t(png.size()));
    CWObj* name = Add(ET_TEXT, {400, 180, 960, 260}, 0xFFFFFF, 0);
    static_cast<CGTxt*>(name->GetGraphic())->SetText("Jane Doe");
    static_cast<CGTxt*>(name->GetGraphic())->m_size = 28;
    CWObj* role = Add(ET_TEXT, {400, 280, 960, 340}, 0xFFFFFF, 0);
    static_cast<CGTxt*>(role->GetGraphic())->SetText("Engineering");
    Add(ET_OVAL, {860, 20, 980, 100}, 0x0000C0FF);
    CWObj* bar = Add(ET_BARCODE, {400, 420, 900, 540}, 0xFFFFFF, 0);
    static_cast<CGBar*>(bar->GetGraphic())->SetData(u"A12345");
    Add(ET_LINE, {400, 380, 960, 380}, 0);

    CDesignView view(doc, NoDesignViewFrame());
    ShowView(view);
    doc.Selection().Select(name, 1);
    doc.Selection().Select(role, 1);
    // The selection was changed directly in the document, so the view is asked to repaint, and the
    // events are pumped before the grab.
    view.InvalidateDesign();
    Pump(400);

    const QImage shot = Shot(view);
    ASSERT_FALSE(shot.isNull());
    const QString dir = QString::fromLocal8Bit(qgetenv("BRELO_ARTIFACT_DIR"));
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + "/designview_demo.png"));
    // The card is drawn on the grey surround, and the selection marks show.
    const QPoint o = view.CardOrigin();
    const int zoom = view.ZoomPercent();
    EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(128, 128, 128));
    // Design point (600, 600) lies below the photo, which ends at 570, and the barcode, which ends
    // at 540, but inside the 636 high card, so the bare side colour shows there. At zoom 75 it
    // would be 450 pixels from the card's corner.
    const QPoint inCard = o + QPoint(600 * zoom / 100, 600 * zoom / 100);
    EXPECT_EQ(QColor(shot.pixel(inCard)), QColor(0xDC, 0xE8, 0xF4));
    // The selection holds pointers to elements, so it is emptied before the global lists are
    // cleared for the next test.
    doc.Selection().Clear();
    ClearAllElementLists(doc.Selection());
}

TEST(ViewScreenshot, NewElementsAtThreeQuartersAndFullSize) {
    CDDoc doc;
    doc.OnNewDocument();
    g_CardMetrics.szPaper = QSize(1012, 636);
    GetViewElementDefaults() = ViewElementDefaults{};
    TestViewFrame frame;
    frame.inputValue = [](QString& text, QString&, bool) {
        text = text.isEmpty() ? QStringLiteral("Jane Doe") : text;
        return int(brelo::IDOK);
    };
    CDesignView view(doc, frame);
    ShowView(view);
    view.SetZoom(100, 100);
    Pump(200);
    struct Step { int type; QPoint at; const char* face; };
    for (const Step& st : {Step{ET_RECT, {60, 60}, ""}, Step{ET_OVAL, {360, 60}, ""},
                           Step{ET_TEXT, {60, 300}, "DejaVu Sans"}, Step{ET_BARCODE, {460, 300}, "Code128(B)"}}) {
        const QString face = QString::fromLatin1(st.face);
        frame.face = face;
        // The barcode comes last in the list, so replacing the handler does not affect the text
        // drawn before it.
        if (st.type == ET_BARCODE)
            frame.inputValue = [](QString& text, QString&, bool) {
                text = QStringLiteral("1004");
                return int(brelo::IDOK);
            };
        view.DrawTool().SetType(st.type);
        view.SetCurrentTool(&view.DrawTool());
        // The grabbed picture is thrown away; the call renders the view once with the new tool
        // before the click.
        view.grab();
        ClickAt(view, st.at);
    }
    // Stops the test if a click made no element, since index 3, the barcode drawn last, is used
    // next.
    ASSERT_EQ(ElementLists.sides[0].main.size(), 4u);
    if (auto* b = dynamic_cast<CGBar*>(ElementLists.sides[0].main[3]->GetGraphic())) b->m_options |= 1;  // digits shown
    doc.Selection().Clear();
    const QString dir = QString::fromLocal8Bit(qgetenv("BRELO_ARTIFACT_DIR"));
    QDir().mkpath(dir);
    for (int zoom : {75, 100}) {
        view.SetZoom(zoom, zoom);
        // A new zoom can change the scroll range, so both bars go back to 0 before pixels are
        // read.
        view.horizontalScrollBar()->setValue(0);
        view.verticalScrollBar()->setValue(0);
        Pump(300);
        const QImage shot = Shot(view);
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(dir + QStringLiteral("/designview_new_elements_%1.png").arg(zoom)));
        // The frame on the left and top and the fill of the new rectangle.
        const QPoint o = view.CardOrigin();
        // One pixel outside the card's origin must be the black frame. The offset along the edge
        // scales with the zoom: 300 * 75 / 100 = 225 pixels.
        EXPECT_EQ(QColor(shot.pixel(o + QPoint(-1, 300 * zoom / 100))), QColor(Qt::black)) << zoom;
        EXPECT_EQ(QColor(shot.pixel(o + QPoint(300 * zoom / 100, -1))), QColor(Qt::black)) << zoom;
        EXPECT_EQ(QColor(shot.pixel(view.DesignToWindow({180, 141}))), QColor(199, 217, 255)) << zoom;
    }
    ClearAllElementLists(doc.Selection());
}

TEST(ViewScreenshot, PrintSetupDialog) {
    brelo::PrintSetupRequest request;
    request.printers = {"Vantro BRELO-N Card Printer", "Vantro BRELO-P Card Printer", "Office Printer"};
    request.printer = "Vantro BRELO-P Card Printer";
    request.port = "USB004";
    request.orientation = 2;
    QDialog* dlg = brelo::CreatePrintSetupDialog(request);
    dlg->show();
    Pump(300);
    QImage shot;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        shot = brelo::testing::ScreenFromOutside().copy(QRect(dlg->mapToGlobal(QPoint(0, 0)), dlg->size()));
    } else {
        shot = dlg->grab().toImage();
    }
    ASSERT_FALSE(shot.isNull());
    const QString dir = QString::fromLocal8Bit(qgetenv("BRELO_ARTIFACT_DIR"));
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + "/print_setup_dialog.png"));
    // Accepting gives the printer and orientation chosen.
    dlg->accept();
    // Nothing in the dialog was touched, so the result must be the printer and orientation the
    // request preselected. It is read from the dialog, which therefore has to live until here.
    const brelo::PrintSetupResult r = brelo::PrintSetupDialogResult(dlg, request);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.printer, request.printer);
    EXPECT_EQ(r.orientation, 2);
    delete dlg;
}

// The black panel and the overlay show as tints: a black panel without
// masks has a black base (white where an element is), the overlay tints
// its panel blue.
TEST(ViewScreenshot, PanelTints) {
    CDDoc doc;
    doc.OnNewDocument();
    g_CardMetrics.szPaper = QSize(1012, 636);
    SideBackgroundColor(0) = 0x00FFFFFF;
    doc.SetSideLayers(0, 1, 0, 1, 1);
    const int invertBlack = g_InvertBlack, invertOverlay = g_InvertOverlay;
    g_InvertBlack = 1;  // white base: only the black-panel elements tint
    g_InvertOverlay = 1;
    Add(ET_RECT, {60, 60, 400, 300}, 0x000000C0);
    // The second argument is the layer: 4 for this element and 8 for the oval, against 1 in Add.
    // Mind the names: layer 4 goes into the list called overlay, layer 8 into the one called
    // fluorescent.
    CWObj* black = CreateElement(0, 4, 0, ET_RECT, RectRecord{450, 60, 950, 300}, PenRecord{255, 1, 0},
                                 FillRecord{1, 0x000000, 0}, TextPropsRecord{}, LaserRecord{});
    ElementLists.sides[0].overlay.push_back(black);
    CWObj* overlay = CreateElement(0, 8, 0, ET_OVAL, RectRecord{300, 350, 800, 600}, PenRecord{255, 1, 0},
                                   FillRecord{1, 0x000000, 0}, TextPropsRecord{}, LaserRecord{});
    ElementLists.sides[0].fluorescent.push_back(overlay);
    CDesignView view(doc, NoDesignViewFrame());
    view.resize(1100, 740);
    view.setWindowTitle("Panels");
    view.show();
    Pump(200);
    view.OnInitialUpdate();
    view.DeleteSideMasks();
    view.ShowSide(0, 1 | 4 | 8, 1, 1);
    Pump(300);
    QImage shot = view.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString dir = QString::fromLocal8Bit(qgetenv("BRELO_ARTIFACT_DIR"));
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + "/designview_panels.png"));
    const QPoint o = view.CardOrigin();
    const int z = view.ZoomPercent();
    auto at = [&](int x, int y) { return QColor(shot.pixel(o + QPoint(x * z / 100, y * z / 100))); };
    EXPECT_EQ(at(500, 10), QColor(Qt::white)) << "no tint on a white base";
    // The point (700, 200) is inside the black rectangle. Its red must lie between 151 and 229, so
    // neither pure white nor solid black passes.
    const QColor tinted = at(700, 200);
    EXPECT_LT(tinted.red(), 230) << "the black-panel element tints the card";
    EXPECT_GT(tinted.red(), 150);
    // The centre of the oval: (300 + 800) / 2 = 550 and (350 + 600) / 2 = 475.
    const QColor blue = at(550, 475);
    EXPECT_GT(blue.blue(), blue.red()) << "the overlay tints blue";
    g_InvertBlack = invertBlack;
    g_InvertOverlay = invertOverlay;
    doc.Selection().Clear();
    ClearAllElementLists(doc.Selection());
}
