#include "app/ShellDesignView.h"

#include <QFileInfo>
#include <QPointer>
#include <QPainter>
#include <cstring>

#include "document/CDDoc.h"
#include "document/CardMetrics.h"
#include "document/view/DesignView.h"
#include "document/view/Undo.h"
#include "properties/links/PropertyDialogLinks.h"
#include "dataio/fields/FieldDlg.h"
#include "properties/ObjPropertiesPane.h"
#include "shell/DesignSide.h"
#include "shell/MainFrame.h"
#include "shell/Menus.h"
#include "platform/MessageBox.h"
#include "core/MsgText.h"

namespace {

// The view's one field manager: opening it again closes the old one and
// reuses its place.
QPointer<CFieldDlg> g_fieldDlg;

void CloseFieldDialogOf() {
    if (!g_fieldDlg) return;
    g_fieldDlg->reject();
    delete g_fieldDlg.data();
}

// The open field manager's usage icons follow the design's elements.
void RefreshFieldDialogOf() {
    if (g_fieldDlg && g_fieldDlg->isVisible()) g_fieldDlg->RefreshList();
}

void RebuildFieldDialogOf() {
    if (!g_fieldDlg) return;
    g_fieldDlg->RebuildList();
    g_fieldDlg->AddField();
}

void ShowFieldDialogOf(int mode) {
    auto* view = dynamic_cast<CDesignView*>(CDView::GetActiveViewOfFrame());
    if (!view) return;
    QPoint at;
    const bool had = g_fieldDlg;
    if (had) {
        at = g_fieldDlg->pos();
        CloseFieldDialogOf();
    }
    auto* dlg = new CFieldDlg(view, mode, view->window());
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    if (had) dlg->move(at);
    dlg->show();
    g_fieldDlg = dlg;
}

class DocumentSide : public IDesignDocument {
public:
    bool IsModified() const override { return g_Document && g_Document->IsModified(); }
    void SetModifiedFlag(bool m) override {
        if (g_Document) g_Document->SetModifiedFlag(m);
    }
    bool OnOpenDocument(const QString& path) override {
        if (!g_Document || !QFileInfo(path).isFile()) return false;
        // The document runs the view's first update itself.
        return g_Document->OnOpenDocument(path) != 0;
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
        if (!g_Document || block.size() != int(sizeof(DocDevBlock))) return;
        std::memcpy(&g_Document->Block(), block.constData(), sizeof(DocDevBlock));
    }
    int GetDocInt(int side) const override { return g_Document ? g_Document->GetDocInt(side) : side == 0; }

private:
    QString title_;
};

class ShellView : public IDesignView {
public:
    explicit ShellView(QWidget* parent) : view_(new CDesignView(parent)) {
        if (!g_Document) {
            ownDoc_ = std::make_unique<CDDoc>();
            g_Document = ownDoc_.get();
        }
        view_->setObjectName(QStringLiteral("designView"));
        view_->OnInitialUpdate();
    }
    ~ShellView() override {
        SetChangeListener({});
        if (!ownDoc_ || g_Document != ownDoc_.get()) return;
        // The design goes with the document that holds it: the view first
        // (its undo history and selection name the elements), then the
        // elements, fields and tracks and the undo steps' kept elements.
        delete view_.data();
        ownDoc_->DeleteContents();
        g_Document = nullptr;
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
    // The frame re-creates the field manager after a language switch: only
    // an open one is made again.
    void ShowFieldDialog(int mode) override {
        if (g_fieldDlg && g_fieldDlg->isVisible()) ShowFieldDialogOf(mode);
    }
    void OnNewDesign() override { view_->OnNewDesign(); }
    bool OnCommand(int id) override {
        if (!view_->IsViewCommand(id)) return false;
        view_->OnCommand(id);
        return true;
    }
    bool OnUpdateCommand(int id, bool& enabled, bool& checked) override {
        return view_->OnUpdateCommand(id, enabled, checked);
    }
    std::intptr_t ApplyPropertyGridValue(int code, std::intptr_t item) override {
        return view_->ApplyPropertyGridValue(code, item);
    }
    void OnClipboardChanged() override {}
    void RenderSide(int side, QPainter& painter) override { view_->RenderSide(side, painter); }
    void ShowSide(int side) override {
        view_->ShowSide(side & 3, view_->GetVisibleMask(side), view_->GetDrawingLayer(side), 1);
    }
    void ReloadSideMasks() override {
        view_->DeleteSideMasks();
        view_->LoadSideMasks();
    }
    void EnsureEncodingFields(int withMagnetic) override { view_->EnsureEncodingFields(withMagnetic); }
    void DoPrintSetup(int showDialog) override { view_->DoPrintSetup(showDialog); }
    bool UpdateFontCombos(const QString& face, bool editingFace, int size, bool editingSize,
                          FontCombosView& out) override {
        const FontComboState f = view_->FontFaceComboState(face, editingFace);
        const FontSizeState z = view_->FontSizeComboState(size, editingSize);
        out.faceEnabled = f.enabled;
        out.faceShow = f.show;
        out.face = f.text;
        out.modeSet = f.modeSet;
        out.galleryMode = f.galleryMode;
        out.sizeEnabled = z.enabled;
        out.sizeShow = z.show;
        out.size = z.size;
        return true;
    }
    void SetChangeListener(std::function<void()> listener) override {
        if (undoListener_) g_Undo.RemoveListener(undoListener_);
        undoListener_ = listener ? g_Undo.AddListener(std::move(listener)) : 0;
    }

private:
    int undoListener_ = 0;
    QPointer<CDesignView> view_;  // a child of the frame's view area
    std::unique_ptr<CDDoc> ownDoc_;
    DocumentSide doc_;
};

}  // namespace

namespace {

// Ribbon colours are QRgb; the design's colours keep red in the low byte.
uint32_t ToColorRef(QRgb c) { return uint32_t(qRed(c)) | (uint32_t(qGreen(c)) << 8) | (uint32_t(qBlue(c)) << 16); }
QRgb FromColorRef(uint32_t c) { return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

void InstallFrameLinks() {
    ViewFrameLinks& l = GetViewFrameLinks();
    auto frame = [] { return CMainFrame::Instance(); };
    l.getFontColor = [frame] { return frame() ? ToColorRef(frame()->GetFontColor()) : 0u; };
    l.getBackColor = [frame] { return frame() ? ToColorRef(frame()->GetBackColor()) : 0xFFFFFFu; };
    l.getLineColor = [frame] { return frame() ? ToColorRef(frame()->GetLineColor()) : 0u; };
    l.setFontColor = [frame](uint32_t c) { if (frame()) frame()->ApplyFontColor(FromColorRef(c)); };
    l.setBackColor = [frame](uint32_t c) { if (frame()) frame()->SetBackColor(FromColorRef(c)); };
    l.setLineColor = [frame](uint32_t c) { if (frame()) frame()->SetLineColor(FromColorRef(c)); };
    l.getLineGalleryChoice = [frame](int id) { return frame() ? frame()->GetLineGalleryChoice(id) : -1; };
    l.getFontFaceText = [frame] { return frame() ? frame()->GetFontFaceText() : QString(); };
    l.getFontSizeValue = [frame] { return frame() ? frame()->GetFontSizeValue() : 0; };
    l.refreshTabCaptions = [frame](int) { if (frame()) frame()->RefreshTabCaptions(); };
    l.updatePrinterCaptions = [frame] { if (frame()) frame()->UpdatePrinterCaptions(); };
    l.ensureDataView = [frame] {
        if (frame() && frame()->DesignView() && !frame()->DataView()) frame()->SwitchView(2);
    };
    l.writeConfig = [frame] { if (frame()) frame()->WriteConfig(); };
    l.refreshPropertiesPane = [frame] { if (frame()) frame()->RefreshPropertiesPane(); };
    l.toggleSidePanes = [frame] { if (frame()) frame()->ToggleSidePanes(); };
    l.toggleRulers = [frame] { if (frame()) frame()->ToggleRulers(); };
    l.areRulersVisible = [frame] { return !frame() || frame()->AreRulersVisible(); };
    l.setLanguage = [frame](int id) {
        if (!frame()) return;
        frame()->SetLanguage(id);
        frame()->SetRibbonState(5);
    };
    l.showFieldDialog = [](int mode) { ShowFieldDialogOf(mode); };
    l.refreshFieldDialog = [] { RefreshFieldDialogOf(); };
    l.rebuildFieldDialog = [] { RebuildFieldDialogOf(); };
    l.closeFieldDialog = [] { CloseFieldDialogOf(); };
    l.getLanguageId = [frame] { return frame() ? frame()->GetLanguageId() : ID_LANGUAGE_ENGLISH; };
    l.setZoomText = [frame](int percent) { if (frame()) frame()->SetZoomText(percent); };
    l.getZoomValue = [frame] { return frame() ? frame()->GetZoomValue() : 100; };
    l.saveProject = [frame] { if (frame()) frame()->SaveProject(); };
    l.syncRulers = [frame] { if (frame()) frame()->SyncRulers(); };
    l.designContextMenu = [] { return BuildDesignContextMenu(); };
    // Yes saves the design where it is, No prints it as it stands; the
    // design stays either way. Cancel prints nothing.
    l.offerSaveDesign = [] {
        const int answer = brelo::MessageBox(LookupMsgText("W0040").toStdU16String(), u"",
                                             brelo::MB_YESNOCANCEL | brelo::MB_ICONQUESTION);
        if (answer == brelo::IDCANCEL) return false;
        if (answer == brelo::IDYES && g_Document && !g_Document->GetPathName().isEmpty())
            g_Document->OnSaveDocument(g_Document->GetPathName());
        return true;
    };
}

// What the property pane reads of the document and the active view.
void InstallPaneLinks() {
    ObjPaneLinks& l = GetObjPaneLinks();
    l.docUsesSide = [](int side) { return side == 0 || (g_Document && g_Document->GetDocInt(side)); };
    l.layerEnabled = [](int side, int code) { return !g_Document || g_Document->GetLayerEnabled(side, code); };
    l.currentSide = [] { return CDView::GetActiveViewOfFrame() ? CDView::GetActiveViewOfFrame()->GetCurrentSide() : 0; };
    l.frameMode = [] {
        const CDView* v = CDView::GetActiveViewOfFrame();
        return v && v->GetFrameValue(v->GetCurrentSide()) != 0;
    };
}

}  // namespace

void InstallDesignView() {
    InstallFrameLinks();
    InstallPropertyDialogLinks();
    InstallPaneLinks();
    // The view's accelerators reach the frame's command routing.
    CDesignView::SetFrameCommandLink([](int id) {
        if (CMainFrame* frame = CMainFrame::Instance()) frame->OnCommand(id);
    });
    SetDesignViewFactory([](QWidget* parent) -> std::unique_ptr<IDesignView> {
        return std::make_unique<ShellView>(parent);
    });
}
