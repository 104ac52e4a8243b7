/*
 * Adapts the design view and the global document to the interfaces the shell's frame works with.
 * InstallDesignView registers a factory; a view built by it wraps a CDesignView and hands out a
 * document adapter that works on g_Document. When no document exists, the view supplies one and
 * takes the global back on destruction. Commands run both ways: the shell's go down to the view,
 * while the view's accelerators go up to the frame through a static link.
 */
#include "document/view/ShellDesignView.h"

#include <QFileInfo>
#include <QPainter>
#include <cstring>

#include "document/CDDoc.h"
#include "document/CardMetrics.h"
#include "document/view/DesignView.h"
#include "shell/DesignSide.h"
#include "shell/MainFrame.h"

namespace {

// Holds no document of its own: each call looks at g_Document anew, so the adapter survives the
// global being replaced or set to null.
class DocumentSide : public IDesignDocument {
public:
    bool IsModified() const override { return g_Document && g_Document->IsModified(); }
    void SetModifiedFlag(bool m) override {
        if (g_Document) g_Document->SetModifiedFlag(m);
    }
    bool OnOpenDocument(const QString& path) override {
        if (!g_Document || !QFileInfo(path).isFile()) return false;
        const bool ok = g_Document->OnOpenDocument(path) != 0;
        // The view is reinitialised even when loading failed, since the document may have changed
        // by then.
        if (CDView* v = CDView::GetActiveViewOfFrame()) v->OnInitialUpdate();
        return ok;
    }
    bool OnSaveDocument(const QString& path) override { return g_Document && g_Document->OnSaveDocument(path) != 0; }
    void OnCloseDocument() override {
        if (g_Document) g_Document->OnCloseDocument();
    }
    void SetTitle(const QString& t) override { title_ = t; }
    QString GetTitle() const override { return title_.isEmpty() && g_Document ? g_Document->GetTitle() : title_; }
    QByteArray GetDocDev() const override {
        if (!g_Document) return {};
        return QByteArray(reinterpret_cast<const char*>(&g_Document->Block()), int(sizeof(DocDevBlock)));
    }
    void SetDocDev(const QByteArray& block) override {
        // The block is copied as raw bytes, so a length other than sizeof(DocDevBlock) is refused
        // and leaves the document unchanged.
        if (!g_Document || block.size() != int(sizeof(DocDevBlock))) return;
        std::memcpy(&g_Document->Block(), block.constData(), sizeof(DocDevBlock));
    }
    // Without a document only side 0 counts as present.
    int GetDocInt(int side) const override { return g_Document ? g_Document->GetDocInt(side) : side == 0; }

private:
    QString title_;
};

class ShellView : public IDesignView {
public:
    explicit ShellView(QWidget* parent) : view_(new CDesignView(parent)) {
        // The document has to be in place before OnInitialUpdate runs below.
        if (!g_Document) {
            ownDoc_ = std::make_unique<CDDoc>();
            g_Document = ownDoc_.get();
        }
        view_->setObjectName(QStringLiteral("designView"));
        view_->OnInitialUpdate();
    }
    ~ShellView() override {
        // Clears the global only while it still points to this view's document; ownDoc_ is
        // destroyed after this body, so no dangling pointer stays behind.
        if (ownDoc_ && g_Document == ownDoc_.get()) g_Document = nullptr;
    }
    QWidget* Widget() override { return view_; }
    IDesignDocument* Document() override { return &doc_; }
    int ZoomPercent() const override { return view_->ZoomPercent(); }
    QPoint CardOrigin() const override { return view_->CardOrigin(); }
    QPoint ClientToLogical(const QPoint& client) const override { return view_->WindowToDesign(client); }
    int PrinterDpiX() const override { return g_CardMetrics.dpiX; }
    int PrinterDpiY() const override { return g_CardMetrics.dpiY; }
    int CurrentSide() const override { return view_->m_currentSide; }
    bool IsBackgroundEditMode() const override { return view_->IsBackgroundEditMode(); }
    void SetBackgroundEdit(int side, bool on) override { view_->SetBackgroundEdit(side, on ? 1 : 0); }
    void ResetColorPopups() override { view_->InvalidateDesign(); }
    bool IsPreviewPaneVisible() const override { return true; }
    void ShowFieldDialog(int) override {}
    void OnNewDesign() override { view_->OnNewDesign(); }
    bool OnCommand(int id) override {
        bool enabled = false, checked = false;
        // The return value tells whether the view knows the command; the ids listed are passed on
        // even if it does not.
        if (!view_->OnUpdateCommand(id, enabled, checked) && id != 1485 && id != 1486 && id != 1320 && id != 1450 &&
            id != 1313 && id != 1086)
            return false;
        view_->OnCommand(id);
        return true;
    }
    bool OnUpdateCommand(int id, bool& enabled) override {
        bool checked = false;
        return view_->OnUpdateCommand(id, enabled, checked);
    }
    std::intptr_t ApplyPropertyGridValue(int code, std::intptr_t item) override {
        return view_->ApplyPropertyGridValue(code, item);
    }
    void OnClipboardChanged() override {}
    void RenderSide(int side, QPainter& painter) override { view_->RenderSide(side, painter); }

private:
    CDesignView* view_;
    std::unique_ptr<CDDoc> ownDoc_;
    DocumentSide doc_;
};

}  // namespace

// The frame is looked up at each command, so this may run before a frame exists.
void InstallDesignView() {
    // The view's accelerators reach the frame's command routing.
    CDesignView::SetFrameCommandLink([](int id) {
        if (CMainFrame* frame = CMainFrame::Instance()) frame->OnCommand(id);
    });
    SetDesignViewFactory([](QWidget* parent) -> std::unique_ptr<IDesignView> {
        return std::make_unique<ShellView>(parent);
    });
}
