// The frame's design-view factory: adapts the design document and view to
// the frame's IDesignDocument and IDesignView, keeps the view's one field
// manager, and converts the ribbon's colours to the design's.
#include "app/ShellDesignView.h"

#include <QFileInfo>
#include <QPointer>
#include <QPainter>
#include <cstring>
#include <iterator>

#include "core/CommandIds.h"
#include "database/CBreloDB.h"
#include "database/MsgTexts.h"
#include "dataio/AddNewFieldDlg.h"
#include "dataio/fields/FieldDlg.h"
#include "document/CDDoc.h"
#include "document/CardMetrics.h"
#include "document/DocDevManager.h"
#include "document/DocumentFrame.h"
#include "document/PrinterLookup.h"
#include "document/view/DesignView.h"
#include "document/view/Undo.h"
#include "issuing/LaserConfDlg.h"
#include "issuing/PrintContDlg.h"
#include "platform/MessageBox.h"
#include "properties/MagEditDlg.h"
#include "properties/ObjPropertiesPane.h"
#include "properties/links/PropertyDialogLinks.h"
#include "shell/DesignSide.h"
#include "shell/MainFrame.h"
#include "shell/Menus.h"

namespace {

// The frame's active view when it is a design view.
CDesignView* ActiveDesignView() { return dynamic_cast<CDesignView*>(CDView::GetActiveViewOfFrame()); }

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
    CDesignView* view = ActiveDesignView();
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
    explicit DocumentSide(CDDoc& doc) : doc_(doc) {}
    bool IsModified() const override { return doc_.IsModified(); }
    void SetModifiedFlag(bool m) override { doc_.SetModifiedFlag(m); }
    bool OnOpenDocument(const QString& path) override {
        if (!QFileInfo(path).isFile()) return false;
        // The document runs the view's first update itself.
        return doc_.OnOpenDocument(path) != 0;
    }
    bool OnSaveDocument(const QString& path) override { return doc_.OnSaveDocument(path) != 0; }
    void OnCloseDocument() override { doc_.OnCloseDocument(); }
    void SetTitle(const QString& t) override { title_ = t; }
    QString GetTitle() const override { return title_.isEmpty() ? doc_.GetTitle() : title_; }
    QByteArray GetDocDev() const override {
        return QByteArray(reinterpret_cast<const char*>(&doc_.Block()), int(sizeof(DocDevBlock)));
    }
    void SetDocDev(const QByteArray& block) override {
        if (block.size() != int(sizeof(DocDevBlock))) return;
        std::memcpy(&doc_.Block(), block.constData(), sizeof(DocDevBlock));
    }
    int GetDocInt(int side) const override { return doc_.GetDocInt(side); }
    bool IsWideCard() const override { return g_DocDevManager && g_DocDevManager->isTSize; }
    QSize CardSize() const override { return g_CardMetrics.szPaper; }
    void SetRealClose(bool realClose) override { doc_.m_realClose = realClose ? 1 : 0; }

private:
    CDDoc& doc_;
    QString title_;
};

// The frame services of a view in `frame` (below).
std::unique_ptr<IDesignViewFrame> MakeViewFrame(CMainFrame& frame);

// Keeps a view's frame services as long as the view widget lives: a view
// over a document it does not own stays in the frame's view area after its
// adapter has gone.
class ViewFrameKeeper : public QObject {
public:
    ViewFrameKeeper(std::shared_ptr<IDesignViewFrame> frame, QObject* view) : QObject(view), frame_(std::move(frame)) {}

private:
    std::shared_ptr<IDesignViewFrame> frame_;
};

// What the design document asks of the main frame it is shown in.
class ProgramDocumentFrame final : public IDocumentFrame {
public:
    explicit ProgramDocumentFrame(CMainFrame& frame) : frame_(frame) {}
    void RefreshTabCaptions(int) override { frame_.RefreshTabCaptions(); }

private:
    CMainFrame& frame_;
};

class ShellView : public IDesignView {
public:
    // The design document is made with its view: the document first (its
    // frame linked), then the view of it in the program's view frame.
    ShellView(CMainFrame& frame, QWidget* parent) : docFrame_(frame), docSide_(doc_), frame_(MakeViewFrame(frame)) {
        doc_.SetFrame(&docFrame_);
        view_ = new CDesignView(doc_, *frame_, parent);
        view_->setObjectName(QStringLiteral("designView"));
        new ViewFrameKeeper(frame_, view_);
        view_->OnInitialUpdate();
    }
    ~ShellView() override {
        SetChangeListener({});
        // The design goes with the document that holds it: the view first
        // (its undo history and selection name the elements), then the
        // elements, fields and tracks and the undo steps' kept elements.
        delete view_.data();
        doc_.DeleteContents();
    }
    QWidget* Widget() override { return view_; }
    IDesignDocument* Document() override { return &docSide_; }
    ::Selection* Selection() override { return &doc_.Selection(); }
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
        if (undoListener_) doc_.Undo().RemoveListener(undoListener_);
        undoListener_ = listener ? doc_.Undo().AddListener(std::move(listener)) : 0;
    }

private:
    // The document's frame, declared first so that it outlives the document.
    ProgramDocumentFrame docFrame_;
    CDDoc doc_;
    DocumentSide docSide_;
    int undoListener_ = 0;
    // The view's frame services, shared with the view widget.
    std::shared_ptr<IDesignViewFrame> frame_;
    QPointer<CDesignView> view_;  // a child of the frame's view area
};

}  // namespace

namespace {

// Ribbon colours are QRgb; the design's colours keep red in the low byte.
uint32_t ToColorRef(QRgb c) { return uint32_t(qRed(c)) | (uint32_t(qGreen(c)) << 8) | (uint32_t(qBlue(c)) << 16); }
QRgb FromColorRef(uint32_t c) { return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The drawing tools in the order of the frame's tool gallery.
constexpr int kDrawTools[] = {ID_TOOL_RECTANGLE, ID_TOOL_ROUND_RECT, ID_TOOL_ELLIPSE, ID_TOOL_LINE,
                              ID_TOOL_PICTURE,   ID_TOOL_TEXT,       ID_TOOL_BARCODE, ID_TOOL_2D_BARCODE};

// The design the Add New Field dialog (ID_ADD_FIELD) adds to: the
// frame's active design view.
class ActiveDesignForNewField : public INewFieldDesign {
public:
    explicit ActiveDesignForNewField(CMainFrame& frame) : frame_(frame) {}
    void RefreshAfterFieldChange() override {
        if (CDesignView* v = ActiveDesignView()) v->OnRefreshAfterFieldChange();
    }
    void BindFieldToSelection(const QString& name) override {
        if (CDesignView* v = ActiveDesignView()) v->BindFieldToSelection(name);
    }
    bool SaveDesign() override {
        CDesignView* v = ActiveDesignView();
        return v && v->GetDocument() && v->GetDocument()->OnSaveDocument(g_BreloDB.m_cbd_path.str()) != 0;
    }
    void CheckCBDInfo() override { frame_.CheckCBDInfo(); }

private:
    CMainFrame& frame_;
};

// The project's printer as the magnetic set-up dialog reads it; its
// "Encoding" is the design view's magnetic-only print.
class ProjectMagneticPrinter : public IMagDialogPrinter {
public:
    int PrinterModel() const override { return g_BreloDB.m_model_code; }
    QString PrinterName() const override { return g_BreloDB.m_printer.device.str(); }
    bool IsBreloPName(const QString& name) const override { return IsBreloPPrinterName(name.toStdU16String()); }
    void Encode() override {
        if (CDView* view = CDView::GetActiveViewOfFrame()) view->OnCommand(ID_MAGNETIC_ONLY_PRINT);
    }
};

// The main frame's services as the design view asks for them.
class ProgramViewFrame final : public IDesignViewFrame {
public:
    explicit ProgramViewFrame(CMainFrame& frame) : frame_(frame) {}
    uint32_t GetFontColor() override { return ToColorRef(frame_.GetFontColor()); }
    uint32_t GetBackColor() override { return ToColorRef(frame_.GetBackColor()); }
    uint32_t GetLineColor() override { return ToColorRef(frame_.GetLineColor()); }
    void SetFontColor(uint32_t c) override { frame_.ApplyFontColor(FromColorRef(c)); }
    void SetBackColor(uint32_t c) override { frame_.SetBackColor(FromColorRef(c)); }
    void SetLineColor(uint32_t c) override { frame_.SetLineColor(FromColorRef(c)); }
    int GetLineGalleryChoice(int id) override { return frame_.GetLineGalleryChoice(id); }
    QString GetFontFaceText() override { return frame_.GetFontFaceText(); }
    int GetFontSizeValue() override { return frame_.GetFontSizeValue(); }
    void RefreshTabCaptions(int) override { frame_.RefreshTabCaptions(); }
    void UpdatePrinterCaptions() override { frame_.UpdatePrinterCaptions(); }
    void SetZoomText(int percent) override { frame_.SetZoomText(percent); }
    int GetZoomValue() override { return frame_.GetZoomValue(); }
    // The tool gallery follows the view's current tool: its drawing tool
    // checked, nothing checked for the selection tool.
    void UpdateToolButtons() override {
        CDesignView* view = ActiveDesignView();
        if (!view) return;
        const int tool = view->CurrentToolCommand();
        for (int i = 0; i < int(std::size(kDrawTools)); ++i)
            if (kDrawTools[i] == tool) return frame_.UpdateToolButtons(1, i);
        frame_.UpdateToolButtons(0, -1);
    }
    int ChosenToolItem() override { return frame_.GetDrawToolCommand(); }
    void SetLanguage(int id) override {
        frame_.SetLanguage(id);
        frame_.SetRibbonState(5);
    }
    int GetLanguageId() override { return frame_.GetLanguageId(); }
    // The view's accelerators reach the frame's command routing.
    bool SendCommand(int id) override {
        frame_.OnCommand(id);
        return true;
    }

    void WriteConfig() override { frame_.WriteConfig(); }
    void SaveProject() override { frame_.SaveProject(); }
    // A field command without an open project offers the New Project dialog.
    void NewProjectDialog() override { frame_.OnNewProject(); }
    void EnsureDataView() override {
        if (frame_.DesignView() && !frame_.DataView()) frame_.SwitchView(2);
    }

    void ToggleSidePanes() override { frame_.ToggleSidePanes(); }
    // The panes command's check mark shows the frame's side pane.
    bool IsPaneVisible() override { return frame_.IsPaneVisible(); }
    void ToggleRulers() override { frame_.ToggleRulers(); }
    bool AreRulersVisible() override { return frame_.AreRulersVisible(); }
    void SyncRulers() override { frame_.SyncRulers(); }

    void RefreshPropertiesPane() override { frame_.RefreshPropertiesPane(); }
    void IdleRefreshPropertiesPane() override {
        if (auto* pane = dynamic_cast<CObjPropertiesPane*>(frame_.PropertiesPaneWindow())) pane->Refresh(0);
    }
    std::intptr_t PropertyConstraintData(int id, const QString& text) override {
        return CObjPropertiesPane::GetConstraintData(id, text);
    }
    // Only an opened design or project has a design file to check; a free
    // design has none yet.
    void CheckCBDInfo() override {
        if (g_BreloDB.m_open_state == 2) frame_.CheckCBDInfo();
    }

    void ShowFieldDialog(int mode) override { ShowFieldDialogOf(mode); }
    void RefreshFieldDialog() override { RefreshFieldDialogOf(); }
    void RebuildFieldDialog() override { RebuildFieldDialogOf(); }
    void CloseFieldDialog() override { CloseFieldDialogOf(); }
    void AddFieldDialog() override {
        ActiveDesignForNewField design(frame_);
        CAddNewFieldDlg dlg(design, &frame_);
        dlg.DoModal();
    }

    QMenu* DesignContextMenu() override { return BuildDesignContextMenu(); }

    bool HasPropertyDialog() override { return true; }
    int RunPropertyDialog(CDesignView& view) override { return RunFramePropertyDialog(view, frame_); }
    int InputValueDialog(QString& text, QString& extra, bool maxiCode) override {
        return RunInputValueDialog(text, extra, maxiCode);
    }
    bool PictureStepsDialog(int scale[3], int move[3]) override { return RunPictureStepsDialog(scale, move); }
    // Yes saves the design where it is, No prints it as it stands; the
    // design stays either way. Cancel prints nothing.
    bool OfferSaveDesign() override {
        const int answer = brelo::MessageBox(LookupMsgText("W0040").toStdU16String(), u"",
                                             brelo::MB_YESNOCANCEL | brelo::MB_ICONQUESTION);
        if (answer == brelo::IDCANCEL) return false;
        CDesignView* view = ActiveDesignView();
        if (answer == brelo::IDYES && view && !view->Doc().GetPathName().isEmpty())
            view->Doc().OnSaveDocument(view->Doc().GetPathName());
        return true;
    }
    // The design view's print in laser mode, its run hosted in the dialog.
    void PrintAndContinue() override {
        CPrintContDlg dlg;
        dlg.SelectLaserPrinter();
        dlg.m_bHosted = 1;
        dlg.DoModal();
    }
    void LaserSetupDialog() override {
        CLaserConfDlg dlg(&frame_);
        dlg.DoModal();
    }
    // The magnetic set-up dialog of command 1318 over the design's printer.
    bool MagneticSetupDialog() override {
        ProjectMagneticPrinter printer;
        CDlgMagEdit dlg(printer, &frame_);
        return dlg.exec() == QDialog::Accepted;
    }

private:
    CMainFrame& frame_;
};

std::unique_ptr<IDesignViewFrame> MakeViewFrame(CMainFrame& frame) { return std::make_unique<ProgramViewFrame>(frame); }

}  // namespace

DesignViewFactory ProgramDesignViews(CMainFrame& frame) {
    return [&frame](QWidget* parent) -> std::unique_ptr<IDesignView> {
        return std::make_unique<ShellView>(frame, parent);
    };
}
