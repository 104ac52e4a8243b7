// CMainFrame: the program's only top-level window. It builds the ribbon,
// the two docking panes, the rulers and the status bar, holds the two views
// in one slot, keeps the per-user settings and the interface language, and
// loads the printer libraries for its lifetime.
#pragma once
#include <QByteArray>
#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>
#include <QStackedWidget>
#include <array>
#include <memory>
#include <vector>

#include "core/CommandIds.h"
#include "framework/Messages.h"
#include "framework/Ribbon.h"
#include "platform/DynLib.h"
#include "printlib/BreloTypes.h"
#include "core/Program.h"
#include "shell/DesignSide.h"
#include "shell/Neighbours.h"
#include "shell/RulerBar.h"
#include "shell/StatusBar.h"

class CFontFaceCombo;
class CFontSizeCombo;
class CFontColorPopup;
class CObjectBackColorPopup;
class CObjectLinePopup;
class CGalleryDrawingTool;
class CLanguagePopup;
class QLabel;
class QTabBar;
class SpreadList;
class CObjectAlignPopup;
class CObjectFontOptionPopup;
class CBackStageDatabase;
class CBackStagePrint;
class CBackStageRecent;

// Private messages and timers of the frame.
constexpr brelo::UINT kPropertyGridNotify = 0x2ADF;
constexpr brelo::UINT kCreateControlRequest = 0x285E;
constexpr brelo::UINT_PTR kWizardTimer = 8193;
constexpr brelo::UINT_PTR kRecordLoadTimer = 8194;
// WM_COPYDATA id of an open request: the block is the UTF-16 path (the
// layer hands the frame its own copy).
constexpr std::uintptr_t kOpenRequestData = 0x4F50454E;  // "OPEN"

// The view slot's two pane ids.
constexpr int kFirstPaneId = 0xE900;
constexpr int kSecondPaneId = 0xE901;

// Workspace words.
constexpr int kDataWorkspace = 1;
constexpr int kDesignWorkspace = 2;

class QScreen;

class CMainFrame : public QMainWindow {
public:
    // The frame with what the rooms above it make for it (a part left out
    // is not made, a dialog left out is not available).
    explicit CMainFrame(const FrameNeighboursMaker& neighbours = {});
    ~CMainFrame() override;

    // The frame of the running program (null outside its lifetime).
    static CMainFrame* Instance();

    // Creation (steps in order); false when a step failed and the frame
    // must be given up.
    bool OnCreate();
    bool IsCreated() const { return created_; }

    // Close and destroy.
    // Returns true when the frame may close (false: refused, frame stays).
    bool OnClose();
    void OnDestroy();
    void OnTimer(brelo::UINT_PTR id);
    // A command from the ribbon, the keyboard or WM_COMMAND.
    void OnCommand(int id);
    // The screen's work area as the frame takes it: never a pixel larger
    // than the screen, whatever the scale factor.
    static QRect WorkAreaGeometry(const QScreen& screen);
    // A command for the active view (the design view handles the print and
    // picture commands); false when no view took it.
    bool SendCommandToActiveView(int id);
    bool LoadPrinterLibraries();
    void CreateWizard();
    void RunTemplateWizard();
    static bool IsDesignPath(const QString& path);
    void FreePreviewBitmaps();
    // Project commands: new, open, save, add and edit a card record.
    void OnNewProject();
    void OnOpenProject();
    void OnSaveProject();
    void OnAddCard();
    void OnEditCard();
    // Opens a project or design file with its checks; false when it cannot
    // be opened (the half-opened project is closed again).
    bool OpenProject(const QString& path);
    int OpenCBP(const QString& path);
    int OpenCBD(const QString& path);
    int OnProjectOpened();
    // The cards of the opened project that were sent to a printer while
    // the program ended, before the printer confirmed them: the user says
    // for each whether it was printed, or leaves it for the next open.
    void AskAboutUnconfirmedCards();
    // Saves the open design or project, asking first when anything changed
    // since the last save: Yes saves, No takes the design (and the project
    // file) back from the backup copies, keeping the card database's
    // records, Cancel changes nothing. 1 when saved, taken back or nothing
    // to save; 0 when the user cancelled or the design could not be
    // written: the work is still open and modified.
    int SaveProject();
    // A read-only project cannot be saved into: the user may save a copy
    // of the design elsewhere (Save As). Closing, the answers are to save
    // the copy and close, close without saving, or keep the project open
    // (0); otherwise the question only offers the copy. 1 when the step
    // may go on.
    int SaveReadOnlyProject(bool closing);
    // Before the Database tab shows the records of a changed design: its
    // save; false when it could not be written.
    bool DesignSavedForTheRecords(IDesignDocument* doc);
    // Writes the design, the project file and the backup copies; 0 when the
    // design file could not be written.
    int SaveCBP();
    // The step before an open file is closed for another: 1 when the open
    // file was saved or its changes discarded (the caller closes it), 0
    // when nothing is open, -1 when the user cancelled or the save failed
    // (the file stays open and the caller's step goes no further).
    int SaveProjectIfOpen();
    int SetProjectModeDesignOnly();
    int CheckModifiedDocument();
    bool IsDesignModified() const;
    int CheckCBDInfo();
    int CheckCBDFile();
    int CheckDBFile();
    int CloseProject();
    void EnableRibbonTab(int tabId, bool enable);
    // Runs the "New Project" dialog (IDOK when a project was made, -1 when
    // it is not available).
    int RunNewProjectDialog();
    // The frame's card-database, record, printing and view commands; false
    // for a command it does not handle.
    bool OnFrameCommand(int id);
    void OnCloseDatabase();
    void OnReloadDatabase();
    void OnPrintRecords();
    void OnMarkRecords(int mark);
    void OnRecordFilter(int id);
    void OnDeleteRecords();
    void OnPrintHistory();
    void OnReplaceDesign();
    // A plug-in chosen in one of the ribbon's plug-in popups.
    void OnPluginCommand(int id);
    // The check before card records are printed: 1 when the user chose a
    // printer, 2 when refused (with its message) or cancelled.
    int SelectPrinterForPrint();
    // Checks a new project's name and location and makes its folder (with
    // Backup); 0 with the check's message when refused.
    int CreateProjectFolder(const QString& name, const QString& location);
    // The folder a new project of that name would get in `location`, or empty
    // after the message that refuses it; nothing is changed or created.
    QString CheckNewProjectFolder(const QString& name, const QString& location);
    void LoadAllPreview();
    // Fetches page 1..4's picture of the current record from the printer
    // library and draws it in the record pane; a negative page clears it.
    int LoadPreviewImage(int page);
    // Draws a library picture (may be null) into the record pane's area.
    int DrawPreviewImage(const BreloBitmapInfoHeader* dib);
    int UpdatePreviewPage();
    void ShowFirstRecord();
    // The four side bitmaps of the backstage print page, drawn by the view.
    void CreatePreviewBitmaps();
    void RenderPreviewBitmaps();
    // Opens the first readable file of a drop; the others are ignored.
    void OnDropFiles(const QStringList& paths);
    void OnClipboardChanged();
    // The frame's window handle in the message layer.
    brelo::HWND Handle() const;

    // Settings and language.
    void ReadConfig();
    void WriteConfig();
    bool SetLanguage(int id);
    bool LoadResource(int id);
    int GetLanguageId() const { return language_id_ < 0 ? ID_LANGUAGE_ENGLISH : language_id_; }
    int CurrentLanguageIdRaw() const { return language_id_; }
    bool WriteRegistryDword(const QString& root, const QString& keyPath, const QString& name, quint32 value);
    bool WriteRegistryString(const QString& root, const QString& keyPath, const QString& name, const QString& value);
    void FreeResourceLibrary();

    // Views, workspace and panes.
    bool CreateRulerBar();
    bool CreateStatusBar();
    bool LoadCursors();
    void DestroyCursors();
    bool CreatePropertiesPane();
    bool CreatePreviewFieldsPane();
    void CreateDataView();
    void SwitchView(int kind);
    bool SetWorkspace(bool design);
    void ShowWorkspacePanes(bool design);
    void ShowRulers(bool show);
    void ToggleRulers();
    bool AreRulersVisible() const;
    void ToggleSidePanes();
    bool IsPaneVisible() const;
    void SelectRibbonTab(int index);
    void SyncRulers();
    void TrackCursor(const QPoint& client);
    void SetStatusPaneValue(int paneId, const QRect& value);
    void SetStatusPaneValue(int paneId, const QPoint& value);
    void SetZoomText(int percent);
    void UpdateTitle();
    void ResetDataGrids();
    void RefreshPropertiesPane();
    void EnterDesignWorkspace();
    // Width of the object property pane for a frame client width.
    static int PropertiesPaneWidth(int clientWidth) { return static_cast<int>(clientWidth * 0.2); }

    // Ribbon (construction, captions, states, accessors).
    bool CreateRibbon();
    bool LoadCommandIcons();
    brelo::ribbon::Tab* AddRibbonTab(int textId);
    brelo::ribbon::Group* AddRibbonGroup(brelo::ribbon::Tab* tab, int textId);
    brelo::ribbon::Control* AddRibbonControl(brelo::ribbon::Group* group, int id, brelo::ribbon::ControlType type,
                                             int style, bool newBlock = false, int iconId = 0);
    static QString GetCaptionPiece(int textId);
    // Splits a text by the comma rule into caption, tooltip and keyboard tip.
    static void SplitText(const QString& text, QString& caption, QString& tooltip, QString& keytip);
    void RecaptionControl(brelo::ribbon::Control* c);
    void RecaptionGroup(brelo::ribbon::Group* g);
    void RecaptionTab(brelo::ribbon::Tab* t);
    void RecaptionGalleryItem(brelo::ribbon::GalleryItem& item);
    void SetControlText(brelo::ribbon::Control* c, int textId);
    bool CreateBackstage();
    // The program's own ribbon controls (galleries and popups), made again
    // after a language switch with their values kept.
    void BuildOwnControls();
    void RefreshRibbonCaptions();
    void RefreshPopupCaptions();
    void RefreshLanguagePopup(int id);
    void RefreshTabCaptions();
    void UpdateRibbon();
    int SetRibbonState(int state);
    void UpdatePrinterCaptions();
    void UpdateToolButtons(int toolKind, int elementType);
    int GetDrawToolCommand() const;
    QString GetFontFaceText() const;
    int GetFontSizeValue() const;
    bool IsFontFaceComboActive() const;
    bool IsFontSizeComboActive() const;
    void ApplyFontFace(const QString& face);
    void ApplyFontSize(int size);
    void SetFontGalleryMode(int mode);
    int FontGalleryMode() const { return font_gallery_mode_; }
    QRgb GetFontColor() const { return font_color_; }
    void ApplyFontColor(QRgb color);
    QRgb GetBackColor() const { return back_color_; }
    void SetBackColor(QRgb color);
    QRgb GetLineColor() const { return line_color_; }
    void SetLineColor(QRgb color);
    void OnLineStyleChosen(int) {}
    void OnLineWidthChosen(int) {}
    // The item last chosen in the line-style (1264) or line-width (1265)
    // gallery, -1 before any choice.
    int GetLineGalleryChoice(int id) const;
    int GetZoomValue() const;
    // The program's ribbon controls (slot 0: the first tab's instance).
    CFontFaceCombo* FontFaceCombo(int slot) const { return face_combo_[static_cast<size_t>(slot & 1)]; }
    CFontSizeCombo* FontSizeCombo(int slot) const { return size_combo_[static_cast<size_t>(slot & 1)]; }
    CFontColorPopup* FontColorPopup(int slot) const { return color_popup_[static_cast<size_t>(slot & 1)]; }
    CObjectBackColorPopup* BackColorPopup() const { return back_popup_; }
    CObjectLinePopup* LinePopup() const { return line_popup_obj_; }
    CGalleryDrawingTool* DrawingToolGallery() const { return tool_gallery_obj_; }
    CLanguagePopup* LanguagePopup() const { return language_popup_obj_; }
    CObjectAlignPopup* AlignPopup() const { return align_popup_obj_; }
    CObjectFontOptionPopup* FontOptionPopup(int slot) const { return font_option_obj_[static_cast<size_t>(slot & 1)]; }
    // The backstage pages (null before the backstage is made).
    CBackStagePrint* PrintPage() const;
    CBackStageDatabase* DatabasePage() const;
    CBackStageRecent* RecentPage() const;
    // Opens the backstage on a page (57607 print, 1050 database, 1155 recent).
    void ShowBackstagePage(int pageId);
    // The frame's four side previews: made and rendered (what the print page
    // shows), freed with FreePreviewBitmaps.
    void MakePreviewBitmaps() {
        CreatePreviewBitmaps();
        RenderPreviewBitmaps();
    }
    // The folder of picture files chosen by the user, starting at the
    // project file's folder; empty when cancelled.
    QString BrowseImageFolder();
    // The frame's preview picture of a card side (null image when none).
    QImage GetPreviewBitmap(int side) const;
    // Replaces one side's preview picture (the preview maker; tests).
    void SetPreviewBitmap(int side, const QImage& image) {
        if (side >= 0 && side < 4) preview_bitmaps_[static_cast<size_t>(side)] = image;
    }
    // The workspace tab change (the ribbon bar's tab-changed reaction).
    void OnTabChanged(int tabId);

    // State for other subsystems and tests.
    int m_iWorkspace = kDesignWorkspace;
    brelo::ribbon::RibbonModel* Ribbon() const { return ribbon_.get(); }
    brelo::ribbon::RibbonBar* RibbonWidget() const { return ribbon_bar_; }
    brelo::ribbon::BackstageView* BackstageWidget() const { return backstage_view_; }
    SRulerBar& LeftRuler() { return left_ruler_; }
    SRulerBar& TopRuler() { return top_ruler_; }
    SStatusBar* StatusBar() const { return status_bar_; }
    IDesignView* DesignView() const { return design_view_.get(); }
    // The parts the rooms above made for the frame.
    IFrameParts& Parts() const { return *parts_; }
    // The record dialogs the frame was given (null: none).
    IDataDialogs* DataDialogs() const { return data_dialogs_.get(); }
    // The card-data view, the object property pane and the "Preview /
    // Fields" pane the frame's parts made (null when none).
    QWidget* DataView() const { return data_view_; }
    // The id each view carries in the slot (kFirstPaneId is the shown one).
    int DesignViewId() const { return design_view_id_; }
    int DataViewId() const { return data_view_id_; }
    QDockWidget* PropertiesPane() const { return properties_pane_; }
    QDockWidget* PreviewFieldsPane() const { return preview_pane_; }
    QWidget* PropertiesPaneWindow() const { return properties_window_; }
    QWidget* PreviewFieldsDialog() const { return preview_dialog_; }
    const std::vector<QCursor>& Cursors() const { return cursors_; }
    bool IsTimerArmed(brelo::UINT_PTR id) const;
    int RecordLoadArmCount() const { return record_load_arms_; }
    // Timers actually started (for tests that fire them by hand).
    bool WizardRequested() const { return wizard_requested_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Keeps the whole window, a window manager's frame around it included,
    // on the screen's work area.
    void FitFrameToWorkArea();
    class FrameWindow;
    brelo::LRESULT WindowProc(brelo::UINT msg, brelo::WPARAM wParam, brelo::LPARAM lParam);
    void BuildTabHome();
    void BuildTabLayout();
    void BuildTabEdit();
    void BuildTabView();
    void BuildTabDesign();
    void BuildTabDatabase();
    void BuildTabHelp();
    void BuildFontGroup(brelo::ribbon::Tab* tab, bool first);
    void BuildAlignGroup(brelo::ribbon::Tab* tab);
    void SetTrackedControl(brelo::ribbon::Control*& slot, brelo::ribbon::Control* c) { slot = c; }
    void ApplyLayoutDirection(bool rtl);
    void SaveWindowState();
    void RestoreWindowState();
    QString ProfileKey() const;
    void ArmRecordLoadTimer();
    // The data view's grid (null without a data view).
    SpreadList* DataGrid() const;
    // The data view's grid filled again, its filter combos, its captions.
    void InitDataGrid();
    void FillFilterCombos();
    // The record pane's field grid filled again.
    void InitFieldGrid();
    // The record pane's picture area and page tabs (null without the pane).
    QLabel* PreviewArea() const;
    QTabBar* PreviewTabs() const;
    // Joins the frame to the project database object: from here until the
    // frame is destroyed it serves the database's grids, ribbon and previews
    // (FrameDatabaseUser), and the data view and record dialogs reach it.
    void InstallDatabaseHooks();
    friend class FrameDatabaseUser;
    bool serves_database_ = false;

    // What the rooms above give the frame; never null.
    std::unique_ptr<IFrameParts> parts_;
    std::unique_ptr<IFrameDialogs> dialogs_;
    std::unique_ptr<IFramePlugins> plugins_;
    DesignViewFactory design_view_factory_;
    std::unique_ptr<IDataDialogs> data_dialogs_;
    std::function<bool(const QUrl&)> open_with_desktop_;
    // The database's user while the frame lives; the user it replaced is
    // given back when the frame's members go.
    struct DatabaseUserLink {
        std::unique_ptr<IDatabaseUser> user;
        IDatabaseUser* replaced = nullptr;
        DatabaseUserLink() = default;
        DatabaseUserLink(const DatabaseUserLink&) = delete;
        DatabaseUserLink& operator=(const DatabaseUserLink&) = delete;
        ~DatabaseUserLink();
    } database_user_;
    bool created_ = false;
    bool destroyed_ = false;
    int language_id_ = -1;
    std::unique_ptr<FrameWindow> window_;
    std::unique_ptr<brelo::ribbon::RibbonModel> ribbon_;
    brelo::ribbon::RibbonBar* ribbon_bar_ = nullptr;
    brelo::ribbon::BackstageView* backstage_view_ = nullptr;
    std::vector<QCursor> cursors_;
    SRulerBar left_ruler_;
    SRulerBar top_ruler_;
    SStatusBar* status_bar_ = nullptr;
    std::array<QPointer<QWidget>, 3> backstage_pages_{};
    // Ribbon controls other steps read.
    brelo::ribbon::Control* zoom_box_ = nullptr;
    std::array<brelo::ribbon::Control*, 2> font_face_{};
    std::array<brelo::ribbon::Control*, 2> font_size_{};
    std::array<brelo::ribbon::Control*, 2> font_color_popup_{};
    std::array<brelo::ribbon::Control*, 2> font_option_{};
    brelo::ribbon::Control* back_color_popup_ = nullptr;
    brelo::ribbon::Control* line_popup_ = nullptr;
    brelo::ribbon::Control* tool_gallery_ = nullptr;
    brelo::ribbon::Control* align_popup_ = nullptr;
    brelo::ribbon::Control* language_popup_ = nullptr;
    brelo::ribbon::Group* plugin_group_ = nullptr;
    std::array<CFontFaceCombo*, 2> face_combo_{};
    std::array<CFontSizeCombo*, 2> size_combo_{};
    std::array<CFontColorPopup*, 2> color_popup_{};
    CObjectBackColorPopup* back_popup_ = nullptr;
    CObjectLinePopup* line_popup_obj_ = nullptr;
    CGalleryDrawingTool* tool_gallery_obj_ = nullptr;
    CLanguagePopup* language_popup_obj_ = nullptr;
    CObjectAlignPopup* align_popup_obj_ = nullptr;
    std::array<CObjectFontOptionPopup*, 2> font_option_obj_{};
    QDockWidget* properties_pane_ = nullptr;
    QWidget* properties_window_ = nullptr;
    std::array<QImage, 4> preview_bitmaps_{};
    int preview_page_shown_ = -1;      // the page picture in the record pane
    QObject* preview_filter_ = nullptr;
    bool redrawing_preview_ = false;
    bool record_follow_ = false;  // the grid's cursor row is shown as the current record
    QDockWidget* preview_pane_ = nullptr;
    QWidget* preview_dialog_ = nullptr;
    QWidget* view_area_ = nullptr;
    QStackedWidget* view_slot_ = nullptr;
    std::unique_ptr<IDesignView> design_view_;
    QWidget* data_view_ = nullptr;
    int design_view_id_ = kFirstPaneId;
    int data_view_id_ = 0;
    QWidget* active_view_ = nullptr;
    // The print manager, held for the frame's lifetime.
    std::shared_ptr<void> print_manager_;
    brelo::DynLib language_pack_;
    bool self_resource_saved_ = false;
    bool clipboard_joined_ = false;
    int font_gallery_mode_ = 0;
    QRgb font_color_ = 0xFF000000;
    QRgb back_color_ = 0xFFFFFFFF;
    QRgb line_color_ = 0xFF000000;
    int record_load_arms_ = 0;
    bool wizard_requested_ = false;
    std::vector<brelo::UINT_PTR> armed_timers_;
    // The ribbon's states and the property pane follow every change of the
    // selection and of the design's history, once the event that made it
    // is done (the framework's idle update).
    void FollowDesignChanges(bool on);
    void ScheduleDesignStateUpdate();
    void RunDesignStateUpdate();
    QObject* input_watcher_ = nullptr;
    // The design's selection the frame follows, and the key of its listener.
    ::Selection* listened_selection_ = nullptr;
    int selection_listener_ = 0;
    bool design_update_pending_ = false;
};
