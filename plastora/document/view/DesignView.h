// The design view: one card side at a time in a scrolling window, at a
// chosen zoom, centred on a grey surround. It keeps the view's state (side,
// shown panels, drawing layers, zoom, scroll sizes), maps window pixels to
// design units, gathers invalidation while a command works on many
// elements, draws the card into a kept canvas and hands every mouse and key
// event to the current mouse tool.
#pragma once
#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "document/DocDevBlock.h"
#include "document/DriverSettings.h"
#include "document/PrinterLookup.h"

#include "core/CommandIds.h"
#include "document/CDView.h"
#include "document/view/DesignViewFrame.h"
#include "framework/Messages.h"
#include "model/PropMask.h"

class CDDoc;
namespace brelo::printsys {
class PrinterDC;
}
class CGBase;
class CWObj;
class CToolBase;
class CToolDraw;
class CToolSelect;
class IUndoView;
class QMenu;

// The application's printer selection: the DEVNAMES and DEVMODE the print
// set-up handed over; they belong to the application from then on.
struct AppPrinterSelection {
    PrtUtils::DevNamesHandle names;
    DevModeHandle devMode;
};
AppPrinterSelection& GetAppPrinterSelection();
// The device, driver and port texts of a DEVNAMES block (empty when the
// block is too short or an offset points outside it).
std::u16string DevNamesText(const PrtUtils::DevNamesHandle& names, int which);  // 0 driver, 1 device, 2 port

// The dots per inch the driver settings' resolution code asks for (300, 600
// or 1200), by the record's model type; 0 when the model keeps no code or
// the code is not one of them.
int PrintResolutionOfModel(const DrvDevMode& rec);
// The driver settings of a magnetic-only job: the design's setup, then what
// tells the model's driver to encode the stripe and print nothing.
void PrepareMagneticOnlyDevMode(DrvDevMode& dm, const DocDevBlock& setup);

// One print job of the view: the printer chosen in the print dialog, its
// settings record and the number of pages.
struct PrintJobInfo {
    std::u16string device;
    DevModeHandle devMode;
    int maxPage = 1;
};

// What the font-face combo shows: enabled, whether to set its text, the
// text and the gallery mode (1 faces, 2 linear, 3 two-dimensional).
struct FontComboState {
    bool enabled = false;
    bool show = false;
    QString text;
    int galleryMode = 0;
    bool modeSet = false;  // a text or barcode selection or tool sets the gallery mode
};

// What the font-size combo shows: enabled, whether to set its value, the
// value (0: the selection's sizes differ).
struct FontSizeState {
    bool enabled = false;
    bool show = false;
    int size = 0;
};

inline constexpr int kMinZoom = 20;
// The property dialog's message to the view: apply the change mask.
inline constexpr brelo::UINT kApplyPropMaskMessage = 0x0C01;
inline constexpr int kMaxZoom = 500;

class Selection;

class CDesignView : public QAbstractScrollArea, public CDView {
public:
    // The view of a document in a frame (neither owned; both outlive the
    // view). The view records its edits in the document's undo history.
    CDesignView(CDDoc& doc, IDesignViewFrame& frame, QWidget* parent = nullptr);
    ~CDesignView() override;

    CDDoc& Doc() const { return m_doc; }
    // The document's selection.
    Selection& Sel() const;
    CDDoc* GetDocument() const { return &m_doc; }
    // The frame the view sits in; another one may take its place (null: a
    // NullDesignViewFrame).
    void SetFrame(IDesignViewFrame* frame) { m_frame = frame; }
    IDesignViewFrame& Frame() const { return m_frame ? *m_frame : NoDesignViewFrame(); }

    // State.
    int ZoomPercent() const { return m_zoom; }
    // -1 while the view fits the card to the window, else the zoom set.
    int ZoomMode() const { return m_zoomMode; }
    QPoint CardOrigin() const { return m_cardOrigin; }
    int GetVisibleMask(int side) const { return m_visible[side & 3]; }
    int GetDrawingLayer(int side) const { return m_drawLayer[side & 3]; }
    bool GetGrid() const { return m_grid != 0; }
    void SetGrid(bool on) { m_grid = on; }
    bool GetSnap() const { return m_snap != 0; }
    void SetSnap(bool on) { m_snap = on; }
    int GetPrinterResolution() const { return m_printerDpi; }
    bool IsInitialised() const { return m_initialised != 0; }
    QSize TotalSize() const { return m_total; }
    QSize PageStep() const { return m_page; }
    QSize LineStep() const { return m_line; }
    QPoint ScrollPosition() const;

    // The view's mouse tools, and the one the mouse and keys go to (none
    // before the first update).
    CToolSelect& SelectTool() const { return *m_selectTool; }
    CToolDraw& DrawTool() const { return *m_drawTool; }
    CToolBase* CurrentTool() const { return m_currentTool; }
    void SetCurrentTool(CToolBase* tool) { m_currentTool = tool; }
    // The lists the view draws and its tools work on: the colour list (the
    // side's background list while it is edited), the black-panel and the
    // overlay list of the current side; null before the first update.
    const std::array<std::vector<CWObj*>*, 3>& DrawnLists() const { return m_lists; }
    std::vector<CWObj*>* DrawnList(int index) const { return m_lists[std::size_t(index)]; }
    // Draws a side's main, black-panel and overlay lists.
    void DrawMainLists(int side);

    void ShowSide(int side, int mask, int layer, int redraw);
    void SetBackgroundEdit(int side, int on) override;
    void ToggleVisiblePanel(int bit);
    void OnMoveToLayer(int target);
    void SortSelectionByPosition(int horizontal);
    void BindFieldToSelection(const QString& name);
    // The context menu's side-pane switch: the frame's side panes shown or hidden.
    void OnToggleSidePanes();
    // The open Field Manager, if any: its list made again from the field
    // list, its usage icons computed again, or the dialog closed.
    void RebuildFieldDialog();
    void RefreshFieldDialog();
    void CloseFieldDialog();
    // After a property change of a graphic: its frame set again, the
    // design redrawn, every selected element's edit ended, its handles
    // placed and every selected picture's zoom reapplied.
    void FinishGeometryEdit(CGBase* graphic);
    // After the data fields changed: the design is modified and redrawn.
    void OnRefreshAfterFieldChange();

    // The view's window handle: message 0x0C01 (wParam a pointer to the
    // change mask) applies the property dialog's changes.
    brelo::HWND GetSafeHwnd() const { return m_hwnd; }
    // Message 0x0C01: the masked properties of the pages' apply records
    // written into every selected element, each started from its shadow.
    std::intptr_t OnApplyPropMask(const PropMask* changeMask, std::intptr_t unused);
    // Message 0x2ADF through the frame: a property grid item's new value
    // (code 3, the item a brelo::PropertyGridItem).
    std::intptr_t ApplyPropertyGridValue(int code, std::intptr_t item);
    // The object property dialog (command 1100): one type-7 step, every
    // selected element backed up in its shadow, the dialog run modally
    // (its Preview sends 0x0C01), OK applies the change mask, Cancel
    // restores the elements and withdraws the step.
    void OnObjectProperties();

    // Editing and arrangement commands.
    bool OnEditCommand(int id);
    bool OnUpdateEditCommand(int id, bool& enabled, bool& checked) const;
    void OnSelectAll();
    void OnCopy();
    // The selected elements in the order the card draws them.
    std::list<CWObj*> SelectionInDrawingOrder() const;
    void OnPaste();
    void OnSetAsDefault();
    void OnAlignEdges(int id);
    void OnCentreOnCard(int horizontal);
    void OnSpaceEvenly(int horizontal);
    void OnStackOrder(int id);
    void OnTurn(int angle);
    void OnMirror(int horizontal);
    // Text, colour, fill, line and field commands.
    void OnTextStyle(int bit);
    void OnTextAlign(int id);
    void OnTextColor(bool dialog);
    void OnFill(int id);
    void OnLine(int id, int galleryValue);
    void SetSelectionFontFace();
    void SetSelectionFontSize();
    FontComboState FontFaceComboState(const QString& comboText, bool editing) const;
    FontSizeState FontSizeComboState(int comboValue, bool editing) const;
    void OnFontScale(int perInch);
    void OnToggleTextFit();
    void OnToggleBarcodeSizeByFrame();
    void OnEditElementData();
    void OnBindField(int id);
    void OnFieldCommand(int id);
    // Picture commands.
    bool OnPictureCommand(int id);
    bool OpenImageFileDialog(const QString& initialPath, QString* chosen);
    void OnReplacePicture();
    void OnPictureZoomMode(int id);
    void OnImageAdjust(int id);
    void OnRotateImage(int angle);
    void OnSavePicture();
    void OnPictureSteps();
    // Image files dropped on the view; returns the pictures added.
    int OnDropFiles(const QStringList& paths);
    // Side, view and tool commands.
    bool OnSideCommand(int id);
    bool OnUpdateSideCommand(int id, bool& enabled, bool& checked) const;
    void OnSideBackColor();
    void OnEditBackgroundPicture();
    void OnToggleBackgroundShown();
    void OnInvertPanel(int overlay);
    void OnOpenManual();
    void OnSelectTool(int id);
    void OnToolChosen(int itemId);
    int CurrentToolCommand() const;
    // Printing through the driver: the view's print loop; returns the
    // pages printed.
    int RunPrintJob();
    int OnPreparePrinting(PrintJobInfo& info);
    void OnBeginPrinting(brelo::printsys::PrinterDC& dc, PrintJobInfo& info);
    // The card side a page prints (a BRELO-P maps pages through its
    // settings; the job's page count may change).
    int SideOfPage(const PrintJobInfo& info, int page, int* maxPage) const;
    // The panels of one printed side: "m", then "r", "i", "o", "u" as the
    // side offers them, each copied after its escape.
    void PrintPage(brelo::printsys::PrinterDC& dc, int side);
    QSize PrinterCardSize() const;
    // The black (4) or overlay (8) panel of a side at a size: its base from
    // the side masks and inversion flags, with the panel's elements.
    QImage PanelCanvas(int side, int panel, QSize size, double scale, bool screen);
    void OnFilePrint();
    void OnMagneticOnlyPrint();
    void OnLaserModule();
    void OnSaveAs();
    bool OnPrintCommand(int id);
    bool OnUpdatePrintCommand(int id, bool& enabled, bool& checked) const;
    // Whether a command id is the view's (for the frame's routing).
    bool IsViewCommand(int id) const;
    // Marks the document modified and redraws the design.
    void FinishCommand();
    // FinishCommand when the command changed the design, else a redraw.
    void FinishCommandIf(bool changed);

    // Zoom and scrolling.
    void ZoomToFit();
    void SetZoom(int percent, int mode);
    void ZoomIn();
    void ZoomOut();
    void SetScrollSizesForCard(QSize card);
    // First half of the mapping: window pixels to design units with the
    // scroll position still in (the tools subtract it).
    QPoint ClientToDesign(QPoint client) const;
    // The whole mapping both ways.
    QPoint WindowToDesign(QPoint client) const;
    QPoint DesignToWindow(QPoint design) const;
    QPoint ScrollInDesign() const;

    void InvalidateDesign();
    void InvalidateDesign(const QRect& rect);
    void SetBatchRedraw(int on);
    QRect DirtyArea() const { return m_dirty; }
    int RepaintRequests() const { return m_repaintRequests; }
    void RefreshRulers();

    // Commands and their states.
    void OnCommand(int id) override;
    bool OnUpdateCommand(int id, bool& enabled, bool& checked) const;
    void OnInitialUpdate() override;
    // A new empty design in the document, the view bound to it.
    void OnNewDesign();
    void OnDelete();
    // The view's accelerators: the command of a key (0: not in the table),
    // sent through the frame (a frame that routes no commands leaves it to
    // the view).
    static int AcceleratorCommand(int key, Qt::KeyboardModifiers mods);
    void SendCommand(int id);
    // Printer binding: finds the printer and meets its driver settings,
    // the default page settings without one, and the binding itself
    // (1 bound, 0 without a printer).
    bool FindAndLoadPrinter(std::u16string& name, std::u16string& port);
    void ApplyDocDevToDoc();
    int BindPrinter(std::u16string& name, const DocDevBlock& block);
    const std::u16string& PrinterPort() const { return m_printerPort; }
    // Print set-up (command 57606): the set-up dialog with the show flag,
    // then the design is rebound to the printer and settings chosen.
    void DoPrintSetup(int showDialog);
    static int WriteSetupToDevMode(DevModeHandle& handle, const DocDevBlock& block);
    static int SetDevModeOrientation(DevModeHandle& handle, int orientation);
    static int SetDevModeResolution(DevModeHandle& handle, const DocDevBlock& block);
    // The fields a new project's encoding choices need (wizard).
    void EnsureEncodingFields(int withMagnetic);
    // Side masks: mask 0 print area, 1 black panel, 2 overlay, of the
    // card size; loaded once per side until DeleteSideMasks.
    void LoadSideMasks();
    int LoadPrinterMask(int side, int number, const std::u16string& userPath);
    void DeleteSideMasks();
    const QImage& SideMask(int side, int index) const { return m_masks[side & 3][index % 3]; }
    static QString MaskFilePath(int number, bool tSize);
    void OnEndPrinting() { LoadSideMasks(); }

    // Drawing.
    void RenderFrame(QImage& canvas);
    void PaintCard(QPainter& p, int side, bool screen);
    void DrawGrid(QPainter& p);
    void RenderSide(int side, QPainter& p);
    QImage RenderSideImage(int side);
    const QImage& Canvas() const { return m_canvas; }
    // The export of a side as a 24-bit bitmap file.
    static QString ExportFileName(const QString& title, int side);
    static QByteArray SideBitmapBytes(const QImage& side);
    static bool WriteSideBitmap(const QImage& side, const QString& path, QString* error);
    int ExportSidesToBmp(int side);

    // Dialogs.
    bool PickColor(uint32_t initial, uint32_t* out);

    void SetToolCursor(int drawing, int mode, int handle);
    int CursorId() const { return m_cursorId; }
    // The context menu of the element menu; opened at a design point.
    QMenu* TrimContextMenu(QPoint designPoint, bool exec = true);
    QMenu* LastContextMenu() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    bool event(QEvent*) override;
    bool viewportEvent(QEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    brelo::LRESULT WindowMessage(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam);
    void Refit();
    void FollowFrame(CWObj* e);
    void DrawElementsForPrint(QPainter& p, std::vector<CWObj*>& list, int layerFilter);
    bool StackRule(bool top) const;
    void UseSideLists(int side);
    void Request();

    QImage m_canvas;
    brelo::HWND m_hwnd = nullptr;
    int m_initialised = 0;
    int m_zoom = 100;
    QPoint m_cardOrigin;
    int m_sideCopy = 0;
    int m_visible[4] = {0, 0, 0, 0};
    int m_batch = 0;
    QRect m_dirty;
    bool m_dirtyEmpty = true;
    int m_snap = 1;
    int m_grid = 1;
    int m_printerDpi = 300;
    int m_drawLayer[4] = {1, 1, 1, 1};
    QSize m_total;
    QSize m_page;
    QSize m_line;
    int m_repaintRequests = 0;
    int m_cursorId = 0;
    QMenu* m_menu = nullptr;
    CDDoc& m_doc;
    IDesignViewFrame* m_frame = nullptr;
    int m_zoomMode = -1;
    std::unique_ptr<CToolSelect> m_selectTool;
    std::unique_ptr<CToolDraw> m_drawTool;
    CToolBase* m_currentTool = nullptr;
    std::array<std::vector<CWObj*>*, 3> m_lists{};
    std::unique_ptr<IUndoView> m_undoView;  // what the document's history does to the view
    std::u16string m_printerPort;
    QImage m_masks[4][3];
    QImage m_maskSpare;
};

// Cursor ids the view sets (the frame's table, and our own 1713 and 1714).
enum ViewCursor : int {
    VC_ARROW = 0, VC_CROSS = 1, VC_SIZEALL = 2, VC_SIZENWSE = 3, VC_SIZENS = 4, VC_SIZENESW = 5,
    VC_SIZEWE = 6, VC_COPY = 1713, VC_RADIUS = 1714,
};
