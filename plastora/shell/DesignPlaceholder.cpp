// The design view the frame shows until the design document and its view
// are built in: the card of the current size at the current zoom, its four
// sides, the zoom commands and the mouse tracking that feed the rulers and
// the status bar. It edits nothing; a design file is opened by name only.
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "core/CommandIds.h"
#include "shell/DesignSide.h"
#include "shell/MainFrame.h"
#include "core/MsgBoxes.h"

namespace {

// Keeps only a path, a title, a modified flag and the printer block; the design file is never
// read.
class PlaceholderDocument : public IDesignDocument {
public:
    bool IsModified() const override { return modified_; }
    void SetModifiedFlag(bool m) override { modified_ = m; }
    // A path that is not an existing file returns false before anything is assigned, so the
    // previous path and modified flag stay as they were.
    bool OnOpenDocument(const QString& path) override {
        if (!QFileInfo(path).isFile()) return false;
        path_ = path;
        modified_ = false;
        return true;
    }
    bool OnSaveDocument(const QString& path) override {
        // Nothing is edited here: saving to the opened file changes nothing.
        modified_ = false;
        return path == path_ || path_.isEmpty() || QFileInfo(path).isFile();
    }
    void OnCloseDocument() override {
        path_.clear();
        modified_ = false;
        title_.clear();
    }
    void SetTitle(const QString& t) override { title_ = t; }
    QString GetTitle() const override { return title_; }
    QByteArray GetDocDev() const override { return block_; }
    void SetDocDev(const QByteArray& block) override {
        // A block of another size is ignored, so GetDocDev always returns exactly kDocDevBlockSize
        // bytes, zero-filled until a block is stored. OnCloseDocument leaves the block alone.
        if (block.size() == kDocDevBlockSize) block_ = block;
    }
    int GetDocInt(int side) const override { return side == 0 ? 1 : 0; }
    const QString& Path() const { return path_; }

private:
    QString path_, title_;
    bool modified_ = false;
    QByteArray block_ = QByteArray(kDocDevBlockSize, '\0');
};

// The view holds its document by value, so the pointer from Document() lives only as long as the
// view, and the frame must outlive both. Card size, origin and point conversion are all computed
// from zoom_ on demand.
class PlaceholderDesignView : public QWidget, public IDesignView {
public:
    PlaceholderDesignView(CMainFrame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
        setObjectName(QStringLiteral("designView"));
        // Without tracking, Qt sends move events only while a button is held, and TrackCursor
        // would miss plain hovering.
        setMouseTracking(true);
        // Qt fills the widget with the Window colour before paintEvent, which itself draws only
        // the card and its caption.
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(0xD5, 0xD9, 0xDF));
        setPalette(pal);
    }

    QWidget* Widget() override { return this; }
    IDesignDocument* Document() override { return &doc_; }
    int ZoomPercent() const override { return zoom_; }
    QPoint CardOrigin() const override {
        const QSize card = CardPixels();
        // Centres the card but keeps at least 20 pixels at the left and top. At 75 percent the
        // card is 759 x 477, so a 1000 x 600 view gives (120, 61); a view 700 wide gives x = 20
        // and the card runs past the right edge.
        return QPoint(std::max(20, (width() - card.width()) / 2), std::max(20, (height() - card.height()) / 2));
    }
    QPoint ClientToLogical(const QPoint& client) const override {
        return QPoint(static_cast<int>(client.x() * 100.0 / zoom_), static_cast<int>(client.y() * 100.0 / zoom_));
    }
    int PrinterDpiX() const override { return 300; }
    int PrinterDpiY() const override { return 300; }
    int CurrentSide() const override { return side_; }
    bool IsBackgroundEditMode() const override { return background_edit_; }
    void SetBackgroundEdit(int, bool on) override { background_edit_ = on; }
    void ResetColorPopups() override {
        frame_.SetBackColor(0xFFFFFFFF);
        frame_.SetLineColor(0xFF000000);
    }
    bool IsPreviewPaneVisible() const override { return false; }
    void ShowFieldDialog(int) override {}
    void OnNewDesign() override {
        doc_.OnCloseDocument();
        update();
    }
    bool OnCommand(int id) override {
        switch (id) {
        case ID_ZOOM_IN: SetZoom(zoom_ + 10); return true;
        case ID_ZOOM_OUT: SetZoom(zoom_ - 10); return true;
        case ID_ZOOM_100: SetZoom(100); return true;
        case ID_ZOOM_FIT: FitZoom(); return true;
        // SetZoom sends the clamped value back to the frame, so an entry of 5 is shown as 10.
        case ID_ZOOM_CUSTOM: SetZoom(frame_.GetZoomValue()); return true;
        case ID_SHOW_SIDE_0: SelectSide(0); return true;
        case ID_SHOW_SIDE_1: SelectSide(1); return true;
        case ID_SHOW_SIDE_2: SelectSide(2); return true;
        case ID_SHOW_SIDE_3: SelectSide(3); return true;
        case ID_SIDE_PANES: frame_.ToggleRulers(); return true;
        case ID_FILE_NEW: OnNewDesign(); return true;
        default: break;
        }
        // Only even ids of the language range are taken; odd ones fall through and are reported as
        // not handled.
        if (id >= ID_LANGUAGE_FIRST && id <= ID_LANGUAGE_LAST && id % 2 == 0) {
            BeginFrameWaitCursor();
            frame_.SetLanguage(id);
            EndFrameWaitCursor();
            return true;
        }
        return false;
    }
    bool OnUpdateCommand(int, bool&, bool&) override { return false; }
    std::intptr_t ApplyPropertyGridValue(int, std::intptr_t) override { return 0; }
    void OnClipboardChanged() override {}
    void RenderSide(int side, QPainter& p) override {
        // GetDocInt enables side 0 alone, so for the other sides the painter is left untouched.
        if (!doc_.GetDocInt(side)) return;
        p.setRenderHint(QPainter::Antialiasing, true);
        // Drawn in full-size card dots whatever zoom_ is; any scaling is up to the caller's
        // painter.
        p.fillRect(QRect(0, 0, 1012, 636), QColor(0xE6, 0xE8, 0xEB));
        p.setPen(QPen(QColor(0x9A, 0xA0, 0xA6), 3));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(4, 4, 1004, 628), 36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QSize card = CardPixels();
        const QRect r(CardOrigin(), card);
        p.setRenderHint(QPainter::Antialiasing, true);
        // Millimetres to dots at 300 per inch, then zoomed: about 37.6 dots, or 28.2 pixels at 75
        // percent.
        const double radius = 3.18 * 300 / 25.4 * zoom_ / 100.0;  // the card's rounded corners
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40));
        // The shadow goes first, since the card painted over it must leave only the 3-pixel offset
        // showing.
        p.drawRoundedRect(QRectF(r).translated(3, 3), radius, radius);
        p.setPen(QPen(QColor(0x9A, 0xA0, 0xA6), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(r, radius, radius);
        static const char* kSides[4] = {"Page 1 Front", "Page 1 Back", "Page 2 Front", "Page 2 Back"};
        p.setPen(QColor(0x5B, 0x61, 0x69));
        p.drawText(QRect(r.left(), r.bottom() + 6, r.width(), 20), Qt::AlignCenter,
                   QString::fromLatin1(kSides[side_]) +
                       (doc_.Path().isEmpty() ? QString() : QStringLiteral("  \u2014  ") + QFileInfo(doc_.Path()).fileName()));
        // Zoom and side changes request a repaint, so syncing here brings the rulers along with
        // the card.
        frame_.SyncRulers();
    }
    void mouseMoveEvent(QMouseEvent* e) override { frame_.TrackCursor(e->position().toPoint()); }
    void resizeEvent(QResizeEvent*) override {
        // Fits once, at the first resize wider than 100 pixels; later resizes keep the zoom the
        // user chose.
        if (first_resize_ && width() > 100) {
            first_resize_ = false;
            FitZoom();
        }
    }

private:
    QSize CardPixels() const { return QSize(1012 * zoom_ / 100, 636 * zoom_ / 100); }
    void SetZoom(int z) {
        // Every zoom change passes through here, which keeps the frame's text in step and zoom_
        // above zero for the division in ClientToLogical.
        zoom_ = std::clamp(z, 10, 800);
        frame_.SetZoomText(zoom_);
        update();
    }
    void FitZoom() {
        // Leaves 80 pixels of margin in each direction and rounds down to a multiple of 5. A 1000
        // x 600 view gives 90 and 81, hence 80 percent; a view smaller than the margin goes
        // negative and ends at 10.
        const int zx = (width() - 80) * 100 / 1012, zy = (height() - 80) * 100 / 636;
        SetZoom(std::max(10, std::min(zx, zy) / 5 * 5));
    }
    void SelectSide(int side) {
        // Stored before the frame is called, so CurrentSide() already answers with the new side.
        side_ = side;
        frame_.UpdatePrinterCaptions();
        update();
    }

    CMainFrame& frame_;
    PlaceholderDocument doc_;
    int zoom_ = 75;
    int side_ = 0;
    bool background_edit_ = false;
    bool first_resize_ = true;
};

}  // namespace

std::unique_ptr<IDesignView> MakePlaceholderDesignView(CMainFrame& frame, QWidget* parent) {
    return std::make_unique<PlaceholderDesignView>(frame, parent);
}
