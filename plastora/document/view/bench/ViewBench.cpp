// The design view's drawing against a plain painter drawing the same
// elements onto a card image: a full redraw, and one drag step of 20
// selected elements (a mouse move, repainted).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "document/CDDoc.h"
#include "document/CardMetrics.h"
#include "document/view/DesignView.h"
#include "model/CGTxt.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"

namespace {

struct Scene {
    CDDoc doc;
    std::unique_ptr<CDesignView> view;
    Scene() {
        doc.OnNewDocument();
        g_CardMetrics.szPaper = QSize(1012, 636);
        // Every fourth element is a text. The remainders spread the elements so that they overlap
        // but stay on the card: the right edge is at most 989 of 1012, the bottom 619 of 636.
        for (int i = 0; i < 200; ++i) {
            const int type = i % 4 == 3 ? ET_TEXT : i % 4;
            const int x = (i * 37) % 900, y = (i * 53) % 560;
            CWObj* e = CreateElement(0, 1, 0, type, RectRecord{x, y, x + 90, y + 60}, PenRecord{0, 1, 0},
                                     FillRecord{1, uint32_t(0x102030 * (i % 7)), 0}, TextPropsRecord{}, LaserRecord{});
            if (type == ET_TEXT) static_cast<CGTxt*>(e->GetGraphic())->SetText("Text");
            ElementLists.sides[0].main.push_back(e);
        }
        view = std::make_unique<CDesignView>(doc, NoDesignViewFrame());
        view->resize(1040, 664);
        view->show();
        QCoreApplication::processEvents();
        view->OnInitialUpdate();
        view->SetZoom(100, 100);
        view->SetGrid(false);
    }
    // The element lists are global and outlive the scene, so they are emptied here, after the view
    // that draws them and the selection that names them have let go.
    ~Scene() {
        view.reset();
        doc.Selection().Clear();
        ClearAllElementLists(doc.Selection());
    }
};

// Built on the first call, which comes from a running benchmark, when main has already made the
// QApplication that widgets need.
Scene& TheScene() {
    static Scene s;
    return s;
}

void PlainPainter(benchmark::State& state) {
    Scene& s = TheScene();
    QImage card(s.view->viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&card);
        p.fillRect(card.rect(), Qt::white);
        for (CWObj* e : ElementLists.sides[0].main) e->Draw(&p);
    }
}

void ViewFullRedraw(benchmark::State& state) {
    Scene& s = TheScene();
    QImage canvas(s.view->viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        // repaint draws at once; update would only queue a paint event, and the loop would time
        // almost nothing.
        s.view->viewport()->repaint();
    }
}

void ViewDragStep(benchmark::State& state) {
    Scene& s = TheScene();
    s.doc.Selection().Clear();
    // Takes elements 0, 10, up to 190. Their types alternate between 0 and 2, so no text is
    // dragged.
    for (int i = 0; i < 20; ++i) s.doc.Selection().Select(ElementLists.sides[0].main[std::size_t(i * 10)], 1);
    CWObj* primary = s.doc.Selection().First();
    QWidget* vp = s.view->viewport();
    // Paints once first, so that DesignToWindow works with the card origin of a current paint.
    s.view->grab();
    const QPoint start = s.view->DesignToWindow({primary->GetGraphic()->m_x + 5, primary->GetGraphic()->m_y + 5});
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(start), QPointF(start), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(vp, &press);
    int dx = 20;
    for (auto _ : state) {
        const QPoint at = start + QPoint(dx, 12);
        // A move names no button of its own; the held left button, which makes it a drag, goes in
        // the buttons argument.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(at), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(vp, &move);
        vp->repaint();
        // Alternating between 20 and 40 makes each step a real move while the drag stays near its
        // start.
        dx = dx == 20 ? 40 : 20;
    }
    // Ends the drag outside the timed loop, since the library may call this function again on the
    // same scene.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(start), QPointF(start), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(vp, &release);
}

BENCHMARK(PlainPainter)->Unit(benchmark::kMillisecond);
BENCHMARK(ViewFullRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(ViewDragStep)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must precede the QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
