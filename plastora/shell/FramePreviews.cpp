// The card previews of the main frame: the printer library's picture of the
// current record in the record pane, and the side bitmaps the design view
// draws for the backstage print page.
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QTabBar>
#include <QEvent>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "database/CBreloDB.h"
#include "printlib/BreloComm2Commander.h"
#include "printlib/BreloCommander.h"
#include "shell/FramePreviews.h"
#include "core/Globals.h"
#include "shell/MainFrame.h"
#include "shell/Neighbours.h"
#include "core/TraceLog.h"
#include "core/PackedDib.h"

namespace {

// Draws the pane's picture again when the area is laid out or resized: the
// first pictures arrive before the pane has its size.
class PreviewAreaFilter : public QObject {
public:
    PreviewAreaFilter(QObject* parent, std::function<void()> redraw) : QObject(parent), redraw_(std::move(redraw)) {}
    // Returning false lets the label still handle the event itself; the filter just listens.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show) redraw_();
        return false;
    }

private:
    std::function<void()> redraw_;
};

}  // namespace

// The face and the white frame are painted before the picture is looked at, so an area without a
// picture still shows an empty frame although the result is 0.
int DrawPreviewInto(QImage& area, const BreloBitmapInfoHeader* dib, QSize source, const QColor& face) {
    const int W = area.width(), H = area.height();
    if (W <= 0 || H <= 0) return 0;
    QPainter p(&area);
    p.fillRect(QRect(0, 0, W, H), face);
    // A QRect built from two points includes its second point, hence the extra - 1: in a 300 x 214
    // area the frame covers columns 1 to 294 and rows 1 to 208.
    const QRect F(QPoint(1, 1), QPoint(W - 5 - 1, H - 5 - 1));  // (1, 1, W - 5, H - 5), right and bottom open
    p.fillRect(F, Qt::white);
    if (!dib) return 0;
    const QImage img = PackedDibImage(dib);
    if (img.isNull()) return 0;
    // The target rectangles below reach past the frame on purpose of the arithmetic; this clip
    // keeps the face-coloured border free of picture pixels.
    p.setClipRect(F);
    const int fl = 1, ft = 1, fr = W - 5, fb = H - 5;
    const int fw = fr - fl, fh = fb - ft;
    int l, t, r, b;
    // A square picture is not wider than high, so it is laid out like a portrait one.
    const bool landscape = img.width() > img.height();
    if (landscape) {
        l = fl - 1, t = ft, r = fr + 1, b = fb;
    } else {
        // In a 300 x 214 area fw is 294 and fh is 208. A 636 x 1012 picture gets s of about
        // 0.2055, w = 130 and x = 147 - 65 = 82, so it spans columns 82 to 211.
        const float s = float(fh) / float(img.height());
        const int w = int(float(img.width()) * s);
        const int x = fw / 2 - w / 2;
        l = x, t = 2, r = x + w, b = fh;
    }
    // Stretches the target by two rows at each end. For the portrait example t becomes 0 and b
    // becomes 210, and the clip trims what lies outside the frame.
    t -= 2;
    b += 2;
    // Bounding by the picture's own size keeps the source rectangle inside it: 1012 x 636 asked of
    // a 600 x 400 picture gives 600 x 400.
    const QSize src = source.isValid() ? source.boundedTo(img.size()) : img.size();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(l, t, r - l, b - t), img, QRect(QPoint(0, 0), src));
    if (!landscape) {
        p.setPen(QPen(QColor(192, 192, 232), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(l - 1, t), QPoint(r + 1 - 1, b - 1)));
    }
    return 1;
}

// Pages count from 1 while slots and document sides count from 0. A negative page clears its slot,
// so -2 empties slot 1, and so does a page the document does not enable. Zero or a page beyond 4
// touches no slot and draws the empty frame. The result is 1 in each case, even when no picture
// was fetched.
int CMainFrame::LoadPreviewImage(int page) {
    WriteTraceLog(u"CMainFrame::LoadPreviewImage", u"nPage = %d", page);
    const int type = g_BreloDB.User().DriverModelType();
    const int n = std::abs(page);
    const BreloBitmapInfoHeader* shown = nullptr;
    if (n >= 1 && n <= 4) {
        // The slot keeps the pointer the library handed out, not a copy of the pixels, and later
        // redraws read through it again.
        auto& slot = g_BreloDB.m_preview[static_cast<size_t>(n - 1)];
        const bool enabled = design_view_ && design_view_->Document() && design_view_->Document()->GetDocInt(n - 1);
        if (page > 0 && enabled) {
            const BreloBitmapInfoHeader* dib = nullptr;
            // Only the P libraries' designs have a second page.
            const bool commp = n > 2 || type == 6;
            const int rc = commp ? g_BreloCommander.GetPreviewBitmap(static_cast<uint8_t>(n - 1), &dib)
                                 : g_BreloComm2Commander.GetPreviewBitmap(n - 1, &dib);
            if (rc == 0 && dib) slot = dib;  // no picture: the pointer stays as it was
        } else {
            slot = nullptr;
        }
        shown = static_cast<const BreloBitmapInfoHeader*>(slot);
    }
    // Remembered for the resize filter, which redraws from this slot without asking the library
    // again; -1 makes it draw the empty frame.
    preview_page_shown_ = n >= 1 && n <= 4 ? n - 1 : -1;
    DrawPreviewImage(shown);
    return 1;
}

// Also sets up the label on its first call: the filter is created once, is owned by the label and
// redraws through this same method. Returns 0 when there is no label, no area or no picture.
int CMainFrame::DrawPreviewImage(const BreloBitmapInfoHeader* dib) {
    QLabel* label = PreviewArea();
    if (!label) return 0;
    if (!preview_filter_) {
        preview_filter_ = new PreviewAreaFilter(label, [this, label] {
            // Setting the pixmap can make the label lay itself out and send another resize; the
            // flag stops that from calling back in here without end.
            if (redrawing_preview_ || !label->isVisible()) return;
            redrawing_preview_ = true;
            const int page = preview_page_shown_;
            DrawPreviewImage(page >= 0 ? static_cast<const BreloBitmapInfoHeader*>(g_BreloDB.m_preview[size_t(page)])
                                       : nullptr);
            redrawing_preview_ = false;
        });
        label->installEventFilter(preview_filter_);
        // The picture follows the area's size, never the other way round.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        label->setFixedHeight(std::max(label->minimumHeight(), 214));
    }
    // A label that has no size yet gives a null image. Nothing is drawn then, and the filter draws
    // once the label is resized.
    QImage area(label->size(), QImage::Format_RGB32);
    if (area.isNull()) return 0;
    if (dib) {
        WriteTraceLog(u"CMainFrame::DrawPreviewImage", u"biWidth = %d", dib->biWidth);
        WriteTraceLog(u"CMainFrame::DrawPreviewImage", u"biHeight = %d", dib->biHeight);
    }
    // An invalid QSize tells DrawPreviewInto to show the whole picture.
    const QSize source = g_BreloDB.m_open_state == 1 ? QSize(1012, 636) : QSize();
    const int drawn = DrawPreviewInto(area, dib, source, label->palette().color(QPalette::Button));
    label->setPixmap(QPixmap::fromImage(area));
    return drawn;
}

// Each LoadPreviewImage call also draws its page and records it as shown, so after the loop page 4
// is in the area. The selected tab's page is put back afterwards; without a tab bar page 4 stays.
void CMainFrame::LoadAllPreview() {
    WriteTraceLog(u"CMainFrame::LoadAllPreview", u"START");
    for (int page = 1; page <= 4; ++page) LoadPreviewImage(page);
    // The area shows the page of the selected tab, not the last one fetched.
    if (QTabBar* tabs = PreviewTabs()) {
        const int tab = tabs->currentIndex();
        if (tab >= 0 && tab < 4) {
            preview_page_shown_ = tab;
            DrawPreviewImage(static_cast<const BreloBitmapInfoHeader*>(g_BreloDB.m_preview[size_t(tab)]));
        }
    }
}

int CMainFrame::UpdatePreviewPage() {
    CheckCBDInfo();
    LoadAllPreview();
    if (QTabBar* tabs = PreviewTabs()) {
        const int tab = tabs->currentIndex();
        if (tab >= 0 && tab < 4) DrawPreviewImage(static_cast<const BreloBitmapInfoHeader*>(g_BreloDB.m_preview[size_t(tab)]));
    }
    return 1;
}

// A side the document does not enable gets no bitmap here, and RenderPreviewBitmaps skips sides
// whose image is null. Call this before rendering.
void CMainFrame::CreatePreviewBitmaps() {
    FreePreviewBitmaps();
    IDesignDocument* doc = design_view_ ? design_view_->Document() : nullptr;
    if (!doc) return;
    // The card as the design lays it out: a portrait card stays upright.
    const QSize card = doc->CardSize();
    for (int side = 0; side < 4; ++side) {
        if (!doc->GetDocInt(side)) continue;
        QImage img(card, QImage::Format_RGB888);
        if (img.isNull()) continue;
        // A QImage created by size has undefined pixels, so it is filled before anything is drawn
        // on it.
        img.fill(Qt::white);
        preview_bitmaps_[static_cast<size_t>(side)] = img;
    }
}

void CMainFrame::RenderPreviewBitmaps() {
    if (!design_view_) return;
    for (int side = 0; side < 4; ++side) {
        // Taken by reference so that the painter writes into the stored bitmap rather than into a
        // copy.
        QImage& img = preview_bitmaps_[static_cast<size_t>(side)];
        if (img.isNull()) continue;
        QPainter p(&img);
        design_view_->RenderSide(side, p);
    }
}
