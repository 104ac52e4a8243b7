// The frame's ribbon: construction from the id tables, the comma rule of
// the captions, the refresh after a language switch, the state table and
// the accessors of the ribbon's controls, and the workspace tab change.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "core/CommandIds.h"
#include "database/CBreloDB.h"
#include "model/DocServices.h"
#include "shell/MainFrame.h"
#include "shell/IconStrips.h"
#include "shell/Menus.h"
#include "shell/Neighbours.h"
#include "shell/BackstagePages.h"
#include "shell/RibbonGalleries.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/TraceLog.h"

using namespace brelo::ribbon;

namespace {

// The controls of the bulk state switch, and their behaviour per state:
// 'n' off, 'y' on, '-' unchanged.
struct StateRow {
    // An id may stand on several tabs at once. SetRibbonState looks up all controls carrying it,
    // so one entry here covers them together.
    std::vector<int> ids;
    // Controls of another type that share the id are passed over when the flags are set. The type
    // also tells popups apart, which need a filled menu before they go on.
    ControlType type;
    const char* states;  // states 0, 2, 3, 4
};

// Each string is read by column, not by state number: columns 0 to 3 stand for states 0, 2, 3 and
// 4. A '-' in the last column does not mean "unchanged"; SetRibbonState replaces it by column 2 or
// column 0. For ID_MANAGE_DATABASE, "nyn-" gives off, on, off, and in state 4 off again, since
// both replacement columns hold 'n'. ID_PROJECT_SAVE is left alone by state 0 and is on in the
// others.
const StateRow kStateRows[] = {
    {{ID_MARK_PRINTED, ID_MARK_NOT_PRINTED, ID_FILTER_PRINTED, ID_FILTER_NOT_PRINTED, ID_FILTER_ALL_RECORDS},
     ControlType::Button,
     "nny-"},
    {{ID_NEXT_PRINTED, ID_NEXT_NOT_PRINTED, ID_FIND_RECORD_TEXT, ID_GO_TO_RECORD}, ControlType::Button, "nny-"},
    {{ID_ADD_RECORD, ID_EDIT_RECORD, ID_DELETE_RECORDS}, ControlType::Button, "nny-"},
    {{ID_MANAGE_DATABASE}, ControlType::Button, "nyn-"},
    {{ID_CLOSE_DATABASE}, ControlType::Button, "nny-"},
    {{ID_CONNECT_FIELDS}, ControlType::Button, "nny-"},
    {{ID_RELOAD_DATABASE}, ControlType::Button, "nnA-"},  // A: on only with the older Access database
    {{ID_PROJECT_PASSWORD}, ControlType::Button, "nnn-"},
    {{ID_PLUGIN_CAPTURE_POPUP, ID_PLUGIN_CHIP_POPUP, ID_PLUGIN_CONTACTLESS_POPUP}, ControlType::Popup, "nny-"},
    {{ID_PRINT_RECORDS, ID_PRINT_QUEUE}, ControlType::Button, "nny-"},
    {{ID_PROJECT_SAVE}, ControlType::Button, "-yyy"},
};

}  // namespace

// Splits a resource text of the form tooltip, caption, keytip. A text such as "Open a
// project,Open,O" gives the tooltip "Open a project", the caption "Open" and the keytip "O". The
// three results are cleared before the text is read, so a caller must not pass the same string as
// input and as output.
void CMainFrame::SplitText(const QString& text, QString& caption, QString& tooltip, QString& keytip) {
    caption.clear();
    tooltip.clear();
    keytip.clear();
    // Without a comma the whole text is the caption, and tooltip and keytip stay empty.
    if (!text.contains(QLatin1Char(','))) {
        caption = text;
        return;
    }
    // Pieces after the third are dropped, and value() gives an empty string for a piece that is
    // not there. A comma inside a tooltip would therefore shift its rest into the caption.
    const QStringList pieces = text.split(QLatin1Char(','));
    tooltip = pieces.value(0);
    caption = pieces.value(1);
    // "Open,,O" has an empty second piece, so the caption becomes "Open" as well. GetCaptionPiece
    // has no such fallback.
    if (caption.isEmpty()) caption = tooltip;
    keytip = pieces.value(2);
}

// Gives the second comma piece, or the whole text if it holds no comma. Unlike SplitText it leaves
// an empty piece empty: "Open,,O" gives an empty string here. Ids of zero or below give an empty
// string without a lookup.
QString CMainFrame::GetCaptionPiece(int textId) {
    const QString text = textId > 0 ? LookupResText(textId) : QString();
    if (!text.contains(QLatin1Char(','))) return text;
    return text.split(QLatin1Char(',')).value(1);
}

// The text id is also the tab's id. RecaptionTab looks the text up again by it, and OnTabChanged
// compares against the same numbers, so changing an id here means changing it there too. A tab
// without a text is not made, and its builder then returns at once.
Tab* CMainFrame::AddRibbonTab(int textId) {
    const QString text = LookupResText(textId);
    if (text.isEmpty()) return nullptr;
    Tab* t = ribbon_->AddTab(textId);
    QString caption, tooltip, keytip;
    SplitText(text, caption, tooltip, keytip);
    ribbon_->SetTabCaptions(t, caption, tooltip, keytip);
    return t;
}

// Accepts a null tab and returns null for a group without a text, which is why the builders test
// the result before they add controls. Group ids are not unique: 2350, for instance, is used on
// the Home, Edit and View tabs.
Group* CMainFrame::AddRibbonGroup(Tab* tab, int textId) {
    const QString text = LookupResText(textId);
    if (!tab || text.isEmpty()) return nullptr;
    Group* g = ribbon_->AddGroup(tab, textId);
    QString caption, tooltip, keytip;
    SplitText(text, caption, tooltip, keytip);
    ribbon_->SetGroupCaption(g, caption);
    return g;
}

// The one place where the tab builders get a control with its captions set. An iconId of 0 keeps
// the icon the model chose; another value overrides it, which lets the same command show different
// pictures on different tabs.
Control* CMainFrame::AddRibbonControl(Group* group, int id, ControlType type, int style, bool newBlock, int iconId) {
    Control* c = ribbon_->AddControl(group, id, type, style);
    if (!c) return nullptr;
    c->begin_block = newBlock;
    if (iconId) c->icon_id = iconId;
    RecaptionControl(c);
    return c;
}

// Derives the captions from the control's id and nothing else, so it can be run again after a
// language switch. Any wording set by SetControlText or UpdatePrinterCaptions is overwritten by
// it.
void CMainFrame::RecaptionControl(Control* c) {
    if (!c) return;
    int textId = c->id;
    // Font options: the text by the document's resolution.
    if (c->id == ID_FONT_OPTIONS) textId = CDocDevManager::TextSizeUnit() == 72 ? ID_FONT_SCALE_72 : ID_FONT_SCALE_96;
    QString caption, tooltip, keytip;
    // An id of zero or below is split as an empty text, which clears caption, tooltip and keytip.
    SplitText(textId > 0 ? LookupResText(textId) : QString(), caption, tooltip, keytip);
    // The program's own controls take only the caption piece.
    const bool own = c->type != ControlType::Button && c->type != ControlType::Popup && c->type != ControlType::Edit;
    // Tooltip and keytip of these controls still come from the split above. Only the caption is
    // taken anew, without the fallback to the tooltip, so an empty second piece leaves a combo or
    // gallery with no caption.
    if (own) caption = GetCaptionPiece(textId);
    ribbon_->SetCaptions(c, caption, tooltip, keytip);
    if (c->type == ControlType::Gallery)
        for (GalleryItem& item : c->gallery) RecaptionGalleryItem(item);
}

// A group shows just a caption, so the tooltip and keytip pieces are split off and dropped. The
// group's id is its text id, as AddRibbonGroup set it.
void CMainFrame::RecaptionGroup(Group* g) {
    if (!g) return;
    QString caption, tooltip, keytip;
    SplitText(LookupResText(g->id), caption, tooltip, keytip);
    ribbon_->SetGroupCaption(g, caption);
}

// Repeats the lookup of AddRibbonTab, but on an empty text it blanks the captions and leaves the
// tab in place.
void CMainFrame::RecaptionTab(Tab* t) {
    if (!t) return;
    QString caption, tooltip, keytip;
    SplitText(LookupResText(t->id), caption, tooltip, keytip);
    ribbon_->SetTabCaptions(t, caption, tooltip, keytip);
}

// Writes the item directly without telling the model. A caller that changes a visible gallery has
// to follow with NotifyChanged, as RefreshPopupCaptions does.
void CMainFrame::RecaptionGalleryItem(GalleryItem& item) { item.caption = item.id > 0 ? GetCaptionPiece(item.id) : QString(); }

// Shows a text other than the one belonging to the control's id. The id stays as it is, so the
// next RecaptionControl puts the control's own text back.
void CMainFrame::SetControlText(Control* c, int textId) {
    if (!c) return;
    QString caption, tooltip, keytip;
    SplitText(LookupResText(textId), caption, tooltip, keytip);
    ribbon_->SetCaptions(c, caption, tooltip, keytip);
}

// Returns false just when there is no ribbon model. A picture file that is missing or unreadable
// is skipped and the loading goes on, so a true result does not mean that all icons were found.
bool CMainFrame::LoadCommandIcons() {
    if (!ribbon_) return false;
    for (const IconStrip& s : IconStrips()) {
        // The path is joined without a separator, so g_ProgramFolder has to end with one.
        const QPixmap strip(g_ProgramFolder + QStringLiteral("images/strip_%1.png").arg(s.strip));
        // Only the strip's first image serves an entry naming one id.
        if (!strip.isNull()) ribbon_->Images().SetIcons(strip, s.ids, s.size);
        // The same pictures at twice the size, for scaled screens.
        QPixmap sharp(g_ProgramFolder + QStringLiteral("images/strip_%1@2x.png").arg(s.strip));
        // With a ratio of 2, a picture 64 pixels high counts as 32 units, so the same s.size
        // serves both strips. On a null pixmap the call does nothing, which lets the null test
        // come after it.
        sharp.setDevicePixelRatio(2);
        if (!sharp.isNull()) ribbon_->Images().SetIcons(sharp, s.ids, s.size);
    }
    const QPixmap app(g_ProgramFolder + QStringLiteral("images/icon_1001.png"));
    // Id 1001 is the icon that CreateRibbon gives to the system button.
    if (!app.isNull()) ribbon_->Images().SetIcons(app.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation), {1001}, 32);
    return true;
}

// Built twice, on the Home tab with first set and on the Layout tab without it. Both copies use
// the same command ids, so the controls are kept in two slots, and the helper objects of
// BuildOwnControls are attached slot by slot.
void CMainFrame::BuildFontGroup(Tab* tab, bool first) {
    Group* g = AddRibbonGroup(tab, 2339);
    if (!g) return;
    g->grouped = true;
    Control* face = AddRibbonControl(g, ID_FONT_FACE, ControlType::ComboBox, StyleAutomatic, true);
    Control* size = AddRibbonControl(g, ID_FONT_SIZE, ControlType::ComboBox, StyleAutomatic);
    AddRibbonControl(g, ID_TEXT_BOLD, ControlType::Button, StyleAutomatic, true);
    AddRibbonControl(g, ID_TEXT_ITALIC, ControlType::Button, StyleAutomatic);
    AddRibbonControl(g, ID_TEXT_UNDERLINE, ControlType::Button, StyleAutomatic);
    Control* color = AddRibbonControl(g, ID_TEXT_COLOR, ControlType::Popup, StyleAutomatic);
    // BuildOwnControls builds this menu a second time for the colour popup object; changes to the
    // menu's items belong in the builder function, where both uses see them.
    ribbon_->SetPopup(color, BuildRibbonPopup1279Menu());
    Control* option = AddRibbonControl(g, ID_FONT_OPTIONS, ControlType::Popup, StyleCaption, true);
    // Slot 0 is the leading one: GetFontFaceText and GetFontSizeValue read the Home tab's slot and
    // never the other. The two slots must therefore be kept showing the same values.
    const size_t slot = first ? 0 : 1;
    font_face_[slot] = face;
    font_size_[slot] = size;
    font_color_popup_[slot] = color;
    font_option_[slot] = option;
}

// Adds the same seven commands to the Home and the Layout tab. No pointers are kept, as nothing is
// attached to these buttons later.
void CMainFrame::BuildAlignGroup(Tab* tab) {
    Group* g = AddRibbonGroup(tab, 2351);
    if (!g) return;
    g->grouped = true;
    // The flag starts a new block. It is set on left and top, which separates the four horizontal
    // settings from the three vertical ones.
    const std::pair<int, bool> ids[] = {{ID_TEXT_ALIGN_LEFT, true},   {ID_TEXT_ALIGN_CENTRE, false},
                                        {ID_TEXT_ALIGN_RIGHT, false}, {ID_TEXT_JUSTIFY, false},
                                        {ID_TEXT_ALIGN_TOP, true},    {ID_TEXT_ALIGN_MIDDLE, false},
                                        {ID_TEXT_ALIGN_BOTTOM, false}};
    for (const auto& [id, block] : ids) AddRibbonControl(g, id, ControlType::Button, StyleAutomatic, block);
}

void CMainFrame::BuildTabHome() {
    Tab* t = AddRibbonTab(2341);
    if (!t) return;
    if (Group* g = AddRibbonGroup(t, 2352))
        for (int id : std::initializer_list<int>{ID_PROJECT_SAVE, ID_PROJECT_NEW, ID_PROJECT_OPEN, ID_FILE_PRINT})
            AddRibbonControl(g, id, ControlType::Button, StyleIconCaptionBelow);
    BuildFontGroup(t, true);
    BuildAlignGroup(t);
    // The four controls made here are remembered as members, because BuildOwnControls attaches its
    // objects to them. If the group has no text, the members are not set here, and
    // BuildOwnControls skips those that are null.
    if (Group* g = AddRibbonGroup(t, 2335)) {
        tool_gallery_ = AddRibbonControl(g, ID_TOOL_GALLERY, ControlType::Gallery, StyleIconCaptionBelow);
        RecaptionControl(tool_gallery_);
        align_popup_ = AddRibbonControl(g, ID_ARRANGE_POPUP, ControlType::Popup, StyleIconCaptionBelow);
        ribbon_->SetPopup(align_popup_, BuildAlignMenu());
        back_color_popup_ = AddRibbonControl(g, ID_FILL_COLOR, ControlType::Popup, StyleIconCaptionBelow);
        ribbon_->SetPopup(back_color_popup_, BuildRibbonPopup1254Menu());
        line_popup_ = AddRibbonControl(g, ID_LINE_COLOR, ControlType::Popup, StyleIconCaptionBelow);
        ribbon_->SetPopup(line_popup_, BuildObjectLineMenu());
    }
    if (Group* g = AddRibbonGroup(t, 2350)) {
        g->grouped = true;
        // Two blocks of four: the commands that move objects to a panel, then those for the panels
        // themselves.
        const std::pair<int, bool> ids[] = {
            {ID_MOVE_TO_COLOR, true}, {ID_MOVE_TO_GREY, false}, {ID_MOVE_TO_BLACK, false}, {ID_MOVE_TO_OVERLAY, false},
            {ID_PANEL_COLOR, true},   {ID_PANEL_GREY, false},   {ID_PANEL_BLACK, false},   {ID_PANEL_OVERLAY, false}};
        for (const auto& [id, block] : ids) AddRibbonControl(g, id, ControlType::Button, StyleAutomatic, block);
    }
    if (Group* g = AddRibbonGroup(t, 2353))
        for (int id : {ID_INVERT_BLACK, ID_INVERT_OVERLAY})
            AddRibbonControl(g, id, ControlType::Button, StyleIconCaptionBelow);
    if (Group* g = AddRibbonGroup(t, 2348))
        for (int id : {ID_SHOW_SIDE_0, ID_SHOW_SIDE_1})
            AddRibbonControl(g, id, ControlType::Button, StyleIconCaptionBelow);
    if (Group* g = AddRibbonGroup(t, 2347))
        for (int id : {ID_SHOW_SIDE_2, ID_SHOW_SIDE_3})
            AddRibbonControl(g, id, ControlType::Button, StyleIconCaptionBelow);
}

// Id 2335 names this tab, its group of drawing tools and a group on the Home tab, so the three
// share one text. Its font group takes slot 1.
void CMainFrame::BuildTabLayout() {
    Tab* t = AddRibbonTab(2335);
    if (!t) return;
    BuildFontGroup(t, false);
    BuildAlignGroup(t);
    if (Group* g = AddRibbonGroup(t, 2335))
        for (int id : {ID_TOOL_RECTANGLE, ID_TOOL_ELLIPSE, ID_TOOL_ROUND_RECT, ID_TOOL_LINE, ID_TOOL_PICTURE,
                       ID_TOOL_TEXT, ID_TOOL_BARCODE, ID_TOOL_2D_BARCODE})
            AddRibbonControl(g, id, ControlType::Button, StyleIconCaptionBelow);
    // The arrange commands show their captions beside their pictures, so
    // they are not laid out in rows of connected buttons, and they keep
    // them longer than the other groups when room runs short.
    if (Group* g = AddRibbonGroup(t, 2322)) {
        g->priority = 1;
        // Five blocks, one for each true flag: stacking order, edges, spacing, centring and equal
        // size. A command added to a block takes false, or it splits the block in two.
        const std::pair<int, bool> ids[] = {{ID_BRING_TO_FRONT, true},
                                            {ID_BRING_FORWARD, false},
                                            {ID_SEND_BACKWARD, false},
                                            {ID_SEND_TO_BACK, false},
                                            {ID_ALIGN_LEFT, true},
                                            {ID_ALIGN_RIGHT, false},
                                            {ID_ALIGN_TOP, false},
                                            {ID_ALIGN_BOTTOM, false},
                                            {ID_SPACE_EVENLY_HORIZONTALLY, true},
                                            {ID_SPACE_EVENLY_VERTICALLY, false},
                                            {ID_CENTRE_VERTICALLY, true},
                                            {ID_CENTRE_HORIZONTALLY, false},
                                            {ID_SAME_WIDTH, true},
                                            {ID_SAME_HEIGHT, false},
                                            {ID_SAME_SIZE, false}};
        for (const auto& [id, block] : ids) AddRibbonControl(g, id, ControlType::Button, StyleAutomatic, block);
    }
}

void CMainFrame::BuildTabEdit() {
    Tab* t = AddRibbonTab(2336);
    if (!t) return;
    if (Group* g = AddRibbonGroup(t, 2357))
        for (int id : {ID_EDIT_UNDO, ID_EDIT_REDO}) AddRibbonControl(g, id, ControlType::Button, StyleAutomatic);
    if (Group* g = AddRibbonGroup(t, 2323)) {
        g->option_button = true;
        AddRibbonControl(g, ID_EDIT_PASTE, ControlType::Button, StyleIconCaptionBelow);
        AddRibbonControl(g, ID_EDIT_CUT, ControlType::Button, StyleAutomatic);
        AddRibbonControl(g, ID_EDIT_COPY, ControlType::Button, StyleAutomatic);
    }
    if (Group* g = AddRibbonGroup(t, 2355))
        for (int id : {ID_EDIT_SELECT_ALL, ID_EDIT_DELETE, ID_OBJECT_PROPERTIES})
            AddRibbonControl(g, id, ControlType::Button, StyleAutomatic);
    // The picture steps show their captions too: tone, then size and
    // position, each group under a name of its own.
    if (Group* g = AddRibbonGroup(t, 2343)) {
        g->priority = 1;
        // The second true flag puts the larger steps into a block of their own after the steps of
        // 10.
        const std::pair<int, bool> ids[] = {{ID_CONTRAST_UP_10, true},    {ID_CONTRAST_DOWN_10, false},
                                            {ID_BRIGHTNESS_UP_10, false}, {ID_BRIGHTNESS_DOWN_10, false},
                                            {ID_CONTRAST_UP_20, true},    {ID_CONTRAST_DOWN_20, false},
                                            {ID_BRIGHTNESS_UP_40, false}, {ID_BRIGHTNESS_DOWN_20, false}};
        for (const auto& [id, block] : ids) AddRibbonControl(g, id, ControlType::Button, StyleAutomatic, block);
    }
    if (Group* g = AddRibbonGroup(t, 2345)) {
        g->priority = 1;
        const std::pair<int, bool> ids[] = {{ID_PICTURE_SCALE_UP, true},
                                            {ID_PICTURE_SCALE_DOWN, false},
                                            {ID_PICTURE_LEFT, true},
                                            {ID_PICTURE_RIGHT, false},
                                            {ID_PICTURE_UP, false},
                                            {ID_PICTURE_DOWN, false},
                                            {ID_PICTURE_SCALE_UP_LARGE, true},
                                            {ID_PICTURE_SCALE_DOWN_LARGE, false},
                                            {ID_PICTURE_LEFT_LARGE, true},
                                            {ID_PICTURE_RIGHT_LARGE, false},
                                            {ID_PICTURE_UP_LARGE, false},
                                            {ID_PICTURE_DOWN_LARGE, false}};
        for (const auto& [id, block] : ids) AddRibbonControl(g, id, ControlType::Button, StyleAutomatic, block);
    }
    if (Group* g = AddRibbonGroup(t, 2350)) {
        // The icons are named here because the Home tab shows the same commands with their default
        // pictures. RecaptionControl changes texts but no icons, so this choice outlasts a
        // language switch.
        const std::pair<int, int> ids[] = {
            {ID_MOVE_TO_COLOR, 1294}, {ID_MOVE_TO_GREY, 1292}, {ID_MOVE_TO_BLACK, 1296}, {ID_MOVE_TO_OVERLAY, 1298}};
        // Set for the first button alone, so the four stay in one block.
        bool first = true;
        for (const auto& [id, icon] : ids) {
            AddRibbonControl(g, id, ControlType::Button, StyleIconCaptionBelow, first, icon);
            first = false;
        }
    }
    if (Group* g = AddRibbonGroup(t, 2353))
        for (int id : {ID_INVERT_BLACK, ID_INVERT_OVERLAY})
            AddRibbonControl(g, id, ControlType::Button, StyleIconCaptionBelow);
}

void CMainFrame::BuildTabView() {
    Tab* t = AddRibbonTab(2358);
    if (!t) return;
    if (Group* g = AddRibbonGroup(t, 2358))
        for (int id : std::initializer_list<int>{ID_SIDE_PANES, ID_GRID, ID_VIEW_STATUS_BAR})
            AddRibbonControl(g, id, ControlType::Button, StyleIconAndCaption);
    if (Group* g = AddRibbonGroup(t, 2359)) {
        // GetZoomValue reads the zoom back from this control's text.
        zoom_box_ = AddRibbonControl(g, ID_ZOOM_CUSTOM, ControlType::Edit, StyleAutomatic);
        zoom_box_->width = 130;
        for (int id : {ID_ZOOM_IN, ID_ZOOM_OUT, ID_ZOOM_100, ID_ZOOM_FIT})
            AddRibbonControl(g, id, ControlType::Button, StyleIconAndCaption);
    }
    if (Group* g = AddRibbonGroup(t, 2350)) {
        // As with the move commands on the Edit tab, the pictures differ from those of the same
        // ids on the Home tab.
        const std::pair<int, int> ids[] = {
            {ID_PANEL_COLOR, 1452}, {ID_PANEL_GREY, 1453}, {ID_PANEL_BLACK, 1454}, {ID_PANEL_OVERLAY, 1455}};
        for (const auto& [id, icon] : ids) AddRibbonControl(g, id, ControlType::Button, StyleIconCaptionBelow, false, icon);
    }
    if (Group* g = AddRibbonGroup(t, 2348))
        for (int id : {ID_SHOW_SIDE_0, ID_SHOW_SIDE_1})
            AddRibbonControl(g, id, ControlType::Button, StyleIconCaptionBelow);
    if (Group* g = AddRibbonGroup(t, 2347))
        for (int id : {ID_SHOW_SIDE_2, ID_SHOW_SIDE_3})
            AddRibbonControl(g, id, ControlType::Button, StyleIconCaptionBelow);
}

void CMainFrame::BuildTabDesign() {
    Tab* t = AddRibbonTab(2346);
    if (!t) return;
    if (Group* g = AddRibbonGroup(t, 2346)) {
        AddRibbonControl(g, ID_SNAP_TO_GRID, ControlType::Button, StyleIconCaptionBelow);
        for (int id : {ID_SIDE_BACK_COLOR, ID_SHOW_BACKGROUND, ID_EDIT_BACKGROUND_PICTURE})
            AddRibbonControl(g, id, ControlType::Button, StyleIconAndCaption);
    }
    if (Group* g = AddRibbonGroup(t, 2337))
        for (int id : {ID_FIELD_MANAGER, ID_MAGNETIC_SETUP})
            AddRibbonControl(g, id, ControlType::Button, StyleIconCaptionBelow);
    if (Group* g = AddRibbonGroup(t, 2324))
        for (int id : {ID_BARCODE_SIZE_BY_FRAME, ID_TEXT_FIT, ID_PICTURE_STEPS})
            AddRibbonControl(g, id, ControlType::Button, StyleIconCaptionBelow);
    if (Group* g = AddRibbonGroup(t, 2344))
        for (int id : {ID_LASER_MODULE, ID_LASER_SETUP})
            AddRibbonControl(g, id, ControlType::Button, StyleIconCaptionBelow);
    // The group borrows the command id as its text id, so group and popup carry the same words.
    // Icon 1229 is also what RefreshLanguagePopup shows for English and for a language it cannot
    // find.
    if (Group* g = AddRibbonGroup(t, ID_LANGUAGE_POPUP)) {
        language_popup_ =
            AddRibbonControl(g, ID_LANGUAGE_POPUP, ControlType::Popup, StyleIconCaptionBelow, false, 1229);
    }
}

// The commands added here are the ones that kStateRows switches with the state of the database. A
// new button that depends on an open database needs an entry in that table too.
void CMainFrame::BuildTabDatabase() {
    Tab* t = AddRibbonTab(2356);
    if (!t) return;
    // The rows stand in the order in which the groups appear on the tab. A group without a text is
    // left out together with its commands.
    const std::pair<int, std::vector<int>> groups[] = {
        {2327, {ID_MANAGE_DATABASE, ID_CLOSE_DATABASE}},
        {2334, {ID_CONNECT_FIELDS, ID_RELOAD_DATABASE}},
        {2328, {ID_PROJECT_PASSWORD}},
        {2332, {ID_PRINT_RECORDS, ID_PRINT_QUEUE}},
        {2330, {ID_MARK_PRINTED, ID_MARK_NOT_PRINTED}},
        {2329, {ID_FILTER_ALL_RECORDS, ID_FILTER_PRINTED, ID_FILTER_NOT_PRINTED}},
        {2333, {ID_NEXT_PRINTED, ID_NEXT_NOT_PRINTED, ID_FIND_RECORD_TEXT, ID_GO_TO_RECORD}},
        {2326, {ID_ADD_RECORD, ID_EDIT_RECORD, ID_DELETE_RECORDS}},
    };
    for (const auto& [gid, ids] : groups)
        if (Group* g = AddRibbonGroup(t, gid))
            for (int id : ids) AddRibbonControl(g, id, ControlType::Button, StyleIconCaptionBelow);
    if (Group* g = AddRibbonGroup(t, 2331)) {
        plugin_group_ = g;
        for (int id : {ID_PLUGIN_CAPTURE_POPUP, ID_PLUGIN_CHIP_POPUP, ID_PLUGIN_CONTACTLESS_POPUP}) {
            Control* c = AddRibbonControl(g, id, ControlType::Popup, StyleIconCaptionBelow);
            // The menu starts empty. As long as it has no actions, SetRibbonState keeps the popup
            // off, even in a state whose rule is 'y'.
            ribbon_->SetPopup(c, new QMenu());
        }
    }
}

void CMainFrame::BuildTabHelp() {
    Tab* t = AddRibbonTab(2340);
    if (!t) return;
    if (Group* g = AddRibbonGroup(t, 2340)) {
        AddRibbonControl(g, ID_APP_ABOUT, ControlType::Button, StyleIconCaptionBelow, false, 1048);
        AddRibbonControl(g, ID_USER_MANUAL, ControlType::Button, StyleIconCaptionBelow, false, 1164);
    }
    // This control sits in the tab row and belongs to no tab or group. Loops over the tabs do not
    // reach it, so RefreshRibbonCaptions has a separate loop for the tab row. It shares
    // ID_USER_MANUAL with the button above but is a popup.
    Control* help = ribbon_->AddTabRowControl(ID_USER_MANUAL, ControlType::Popup);
    help->flags = FlagRightAlign | FlagManualUpdate;
    ribbon_->SetCaption(help, GetCaptionPiece(ID_USER_MANUAL));
    ribbon_->SetPopup(help, new QMenu());
}

// Builds the ribbon in a fixed order: bar, tabs, own controls, signals, panes, backstage and quick
// access, with the state table last. Without a model it returns false and makes nothing.
bool CMainFrame::CreateRibbon() {
    if (!ribbon_) return false;
    ribbon_bar_ = new RibbonBar(ribbon_.get(), this);
    ribbon_bar_->setObjectName(QStringLiteral("ribbon"));
    // The bar takes the place of the main window's menu bar. The backstage later reads
    // menuWidget()->height() to place itself below it.
    setMenuWidget(ribbon_bar_);
    if (Control* sys = ribbon_->AddSystemButton()) {
        sys->style = StyleCaption;
        sys->icon_id = 1001;
        ribbon_->SetCaption(sys, GetCaptionPiece(2338));
    }
    BuildTabHome();
    BuildTabLayout();
    BuildTabEdit();
    BuildTabView();
    BuildTabDesign();
    BuildTabDatabase();
    BuildTabHelp();
    // Has to follow the tabs, because it attaches objects to the controls whose pointers the tab
    // builders stored.
    BuildOwnControls();
    // Connected after the tabs are built, so signals raised while they are added start no command
    // and no workspace change.
    connect(ribbon_.get(), &RibbonModel::commandTriggered, this, [this](int id) { OnCommand(id); });
    connect(ribbon_.get(), &RibbonModel::tabChanged, this, [this](int, int tabId) { OnTabChanged(tabId); });
    UpdateRibbon();
    CreateDataView();
    SwitchView(2);
    CreatePropertiesPane();
    CreatePreviewFieldsPane();
    ShowWorkspacePanes(true);
    CreateBackstage();
    ribbon_->AddQuickAccess(ID_EDIT_UNDO);
    ribbon_->AddQuickAccess(ID_EDIT_REDO);
    // Quick access entries are not made by AddRibbonControl, so their captions are set here,
    // before the defaults are recorded.
    for (const auto& c : ribbon_->QuickAccess()) RecaptionControl(c.get());
    ribbon_->RecordQuickAccessDefaults();
    // Comes last and finds all controls in place. State 0 turns the database commands off and, by
    // its '-', leaves ID_PROJECT_SAVE as UpdateRibbon set it.
    SetRibbonState(0);
    return true;
}

// Runs at the start and again from RefreshPopupCaptions, since the captions are copied into the
// items when they are made. Items and pages are made anew on each run, while the view and its
// connection are made once.
bool CMainFrame::CreateBackstage() {
    // Pages of a previous backstage are replaced, never kept twice.
    Backstage* b = ribbon_->CreateBackstage(17);
    // Appends to the list, so the order of the calls is the order of the entries: six commands,
    // three pages, then two more commands.
    auto addCommand = [&](int id) { b->items.push_back({id, false, GetCaptionPiece(id), 0, {}}); };
    for (int id : {ID_PROJECT_NEW, ID_TEMPLATE_WIZARD, ID_PROJECT_OPEN, ID_PROJECT_SAVE, ID_DESIGN_SAVE_AS,
                   ID_DESIGN_PRINT_SETUP})
        addCommand(id);
    // Runs parallel to backstage_pages_. PrintPage, DatabasePage and RecentPage cast by fixed
    // index, so the order must stay print, database, recent in both arrays and in the accessors.
    const int pageIds[3] = {ID_FILE_PRINT, ID_BACKSTAGE_DATABASE, ID_BACKSTAGE_RECENT};
    backstage_pages_[0] = new CBackStagePrint(this);
    backstage_pages_[1] = new CBackStageDatabase(this);
    backstage_pages_[2] = new CBackStageRecent(this);
    for (size_t i = 0; i < 3; ++i)
        b->items.push_back({pageIds[i], true, GetCaptionPiece(pageIds[i]), FlagManualUpdate, backstage_pages_[i]});
    b->default_tab = ID_FILE_PRINT;
    addCommand(ID_PRINT_HISTORY);
    addCommand(ID_APP_EXIT);
    // Without this test a second run would connect the handler again, and each toggle would be
    // handled twice.
    if (!backstage_view_) {
        backstage_view_ = new BackstageView(ribbon_.get(), this);
        backstage_view_->hide();
        connect(ribbon_.get(), &RibbonModel::backstageToggled, this, [this](bool shown) {
            if (shown) {
                // Covers the frame from below the ribbon to the bottom edge. With a frame 800 high
                // and a ribbon of 150, the view starts at 150 and is 650 high. Without a central
                // widget it covers the whole frame.
                backstage_view_->setGeometry(centralWidget() ? rect().adjusted(0, menuWidget()->height(), 0, 0) : rect());
                // The items may have been replaced since the view was last shown, so it is rebuilt
                // before it appears.
                backstage_view_->Rebuild();
                backstage_view_->show();
                // Brings the view above the frame's other child widgets, which would otherwise
                // cover it; the focus then sends the keyboard to it.
                backstage_view_->raise();
                backstage_view_->setFocus();
            } else {
                backstage_view_->hide();
            }
        });
    }
    return true;
}

// Deletes the objects behind the combos, galleries and popups and makes them again, at the start
// and after a language switch. What the user had chosen is read out first and put back at the end.
// Pointers to these objects kept elsewhere are no longer valid after a call.
void CMainFrame::BuildOwnControls() {
    // Values of the controls made before (a rebuild keeps them).
    const QString face = GetFontFaceText();
    const QString sizeText = font_size_[0] ? font_size_[0]->text : QString();
    const GalleryColor fontColor = color_popup_[0] ? color_popup_[0]->GetColor() : 0;
    const GalleryColor backColor = back_popup_ ? back_popup_->GetColor() : 0;
    const GalleryColor lineColor = line_popup_obj_ ? line_popup_obj_->GetColor() : 0;
    // A mode of zero or below means that none was set yet, and 1 is taken.
    const int mode = font_gallery_mode_ > 0 ? font_gallery_mode_ : 1;
    // Tells a rebuild from the first build. On the first build the colours above are 0 because
    // there was nothing to read, and applying them would replace the new popups' own starting
    // colours.
    const bool had = color_popup_[0] != nullptr;
    // Takes the pointer by reference and clears it. The blocks below make an object only where its
    // control exists, and a skipped one must be left null, since the other methods test these
    // members before use.
    auto drop = [](auto*& p) {
        delete p;
        p = nullptr;
    };
    for (size_t i = 0; i < 2; ++i) {
        drop(face_combo_[i]);
        drop(size_combo_[i]);
        drop(color_popup_[i]);
        drop(font_option_obj_[i]);
    }
    drop(back_popup_);
    drop(line_popup_obj_);
    drop(tool_gallery_obj_);
    drop(language_popup_obj_);
    drop(align_popup_obj_);
    RibbonModel* bars = ribbon_.get();
    for (size_t i = 0; i < 2; ++i) {
        if (font_face_[i]) {
            face_combo_[i] = new CFontFaceCombo(bars, ID_FONT_FACE);
            face_combo_[i]->Attach(font_face_[i]);
            face_combo_[i]->SetGalleryMode(mode);
        }
        if (font_size_[i]) {
            size_combo_[i] = new CFontSizeCombo(bars, ID_FONT_SIZE);
            size_combo_[i]->Attach(font_size_[i]);
        }
        if (font_color_popup_[i]) {
            // The menu is deleted at the end of this block, so the popup object may read it here
            // but must not keep the pointer. The back colour and line popups are built the same
            // way.
            const std::unique_ptr<QMenu> menu(BuildRibbonPopup1279Menu());
            color_popup_[i] = new CFontColorPopup(bars, menu.get());
            color_popup_[i]->Attach(font_color_popup_[i]);
            // Both popups take the colour that was read from slot 0.
            if (had) color_popup_[i]->SetColor(fontColor);
            // The item number is the colour value itself. ApplyFontColor then sets the colour in
            // both slots, so a choice on the Home tab also shows on the Layout tab.
            color_popup_[i]->SetChoiceHandler([this](int, int item) { ApplyFontColor(ColorOf(GalleryColor(item)).rgb()); });
        }
        if (font_option_[i]) {
            font_option_obj_[i] = new CObjectFontOptionPopup(bars);
            font_option_obj_[i]->Attach(font_option_[i]);
        }
    }
    if (back_color_popup_) {
        const std::unique_ptr<QMenu> menu(BuildRibbonPopup1254Menu());
        back_popup_ = new CObjectBackColorPopup(bars, menu.get());
        back_popup_->Attach(back_color_popup_);
        if (had) back_popup_->SetColor(backColor);
        back_popup_->SetChoiceHandler([this](int, int item) { SetBackColor(ColorOf(GalleryColor(item)).rgb()); });
    }
    if (line_popup_) {
        const std::unique_ptr<QMenu> menu(BuildObjectLineMenu());
        line_popup_obj_ = new CObjectLinePopup(bars, menu.get());
        line_popup_obj_->Attach(line_popup_);
        if (had) line_popup_obj_->SetColor(lineColor);
        // One popup holds three galleries, and the gallery's id tells what the item means: a
        // colour value, a line style or a line width. Other galleries are ignored.
        line_popup_obj_->SetChoiceHandler([this](int gallery, int item) {
            if (gallery == ID_LINE_GALLERY) SetLineColor(ColorOf(GalleryColor(item)).rgb());
            else if (gallery == ID_LINE_STYLE) OnLineStyleChosen(item);
            else if (gallery == ID_LINE_WIDTH) OnLineWidthChosen(item);
        });
    }
    if (tool_gallery_) {
        static const int kTools[] = {ID_TOOL_RECTANGLE, ID_TOOL_ELLIPSE, ID_TOOL_ROUND_RECT, ID_TOOL_LINE,
                                     ID_TOOL_PICTURE,   ID_TOOL_TEXT,    ID_TOOL_BARCODE,    ID_TOOL_2D_BARCODE};
        // The 8 is the length of kTools and has to change with it. The array is in display order,
        // which differs from kToolIds; the two are matched by command id and not by position.
        tool_gallery_obj_ = new CGalleryDrawingTool(bars, ID_TOOL_GALLERY, kTools, 8, 2243, 32, 32);
        tool_gallery_obj_->Attach(tool_gallery_);
        // The ribbon's gallery is narrower than its four columns.
        tool_gallery_->width = 150;
    }
    if (align_popup_) {
        align_popup_obj_ = new CObjectAlignPopup(bars);
        align_popup_obj_->Attach(align_popup_);
    }
    if (language_popup_) {
        language_popup_obj_ = new CLanguagePopup(bars);
        language_popup_obj_->Attach(language_popup_);
        // A new object does not know the language in use, so it is told here.
        language_popup_obj_->SetCurrent(GetLanguageId());
    }
    // The texts go back after the combos have been attached, and both tabs get the text of slot 0.
    // They are written straight into the controls.
    for (Control* c : font_face_)
        if (c) c->text = face;
    for (Control* c : font_size_)
        if (c) c->text = sizeText;
}

// The cast relies on the page order set in CreateBackstage. Before its first run the result is
// null, and the same holds for the other two accessors.
CBackStagePrint* CMainFrame::PrintPage() const { return static_cast<CBackStagePrint*>(backstage_pages_[0].data()); }
CBackStageDatabase* CMainFrame::DatabasePage() const {
    return static_cast<CBackStageDatabase*>(backstage_pages_[1].data());
}
CBackStageRecent* CMainFrame::RecentPage() const { return static_cast<CBackStageRecent*>(backstage_pages_[2].data()); }

// The backstage is opened first, so that the toggle handler can rebuild the view before ShowPage
// picks a page in it.
void CMainFrame::ShowBackstagePage(int pageId) {
    if (!ribbon_) return;
    ribbon_->ShowBackstage(true);
    if (backstage_view_) backstage_view_->ShowPage(pageId);
}

// Renews the texts of the system button, quick access, tabs, groups, controls and tab row. Menus
// inside popups and the backstage entries are not touched here; RefreshPopupCaptions does those.
void CMainFrame::RefreshRibbonCaptions() {
    if (!ribbon_) return;
    if (Control* sys = ribbon_->SystemButton()) ribbon_->SetCaption(sys, GetCaptionPiece(2338));
    for (const auto& c : ribbon_->QuickAccess()) RecaptionControl(c.get());
    for (const auto& t : ribbon_->Tabs()) {
        RecaptionTab(t.get());
        for (Group* g : t->groups) {
            RecaptionGroup(g);
            for (Control* c : g->controls) RecaptionControl(c);
        }
    }
    // Controls of the tab row get their caption piece alone, in the same way as BuildTabHelp sets
    // it.
    for (const auto& c : ribbon_->TabRow()) ribbon_->SetCaption(c.get(), GetCaptionPiece(c->id));
}

namespace {
void RecaptionMenu(QMenu* menu) {
    if (!menu) return;
    for (QAction* a : menu->actions()) {
        // Submenus are entered before the id is looked at, because an action that opens a submenu
        // may carry no id of its own and would be skipped below.
        if (a->menu()) RecaptionMenu(a->menu());
        // Actions carry their text id as data. Separators and actions without data give 0 and keep
        // the text they have.
        const int id = a->data().toInt();
        if (id <= 0) continue;
        const QString text = LookupResText(id);
        a->setText(text.contains(QLatin1Char(',')) ? text.split(QLatin1Char(',')).value(1) : text);
    }
}
}  // namespace

// Renews the texts that were copied into objects: the backstage entries, the own controls, the
// tool gallery and the menus of four popups.
void CMainFrame::RefreshPopupCaptions() {
    if (!ribbon_) return;
    // Read before CreateBackstage makes a new backstage, so that an open one is opened again
    // afterwards and a closed one stays closed.
    const bool shown = ribbon_->IsBackstageShown();
    CreateBackstage();
    if (shown) ribbon_->ShowBackstage(true);
    // Must come before the loop, as it attaches new objects to the gallery and popup controls that
    // the loop then recaptions.
    BuildOwnControls();
    for (const auto& t : ribbon_->Tabs())
        for (Group* g : t->groups)
            for (Control* c : g->controls) {
                if (c->id == ID_TOOL_GALLERY) {
                    for (GalleryItem& item : c->gallery) RecaptionGalleryItem(item);
                    // The item captions were written behind the model's back, so it is told about
                    // the change here.
                    ribbon_->NotifyChanged(c);
                } else if (c->id == ID_FILL_COLOR || c->id == ID_LINE_COLOR || c->id == ID_TEXT_COLOR ||
                           c->id == ID_ARRANGE_POPUP) {
                    RecaptionMenu(c->popup);
                }
            }
}

// Brings the language popup in line with the language id: texts, icon and check mark.
void CMainFrame::RefreshLanguagePopup(int id) {
    if (!ribbon_) return;
    const LanguageEntry* e = FindLanguage(id);
    // A listed language takes the icon after its own id, so an id of 1300 would give icon 1301.
    // English, and an id that is not listed, take 1229.
    const int icon = e && id != ID_LANGUAGE_ENGLISH ? id + 1 : 1229;
    if (language_popup_obj_) {
        language_popup_obj_->Recaption();
        language_popup_obj_->SetCurrent(id);
    }
    for (Control* c : ribbon_->FindControls(ID_LANGUAGE_POPUP)) {
        ribbon_->SetIcon(c, icon);
        if (c->popup)
            for (QAction* a : c->popup->actions()) {
                a->setText(GetCaptionPiece(a->data().toInt()));
                // An action that is not checkable shows no check mark, so this comes before
                // setChecked.
                a->setCheckable(true);
                a->setChecked(a->data().toInt() == id);
            }
    }
}

// Covers the Home tab alone, found by its id 2341, with its groups and controls.
// RefreshRibbonCaptions does all tabs.
void CMainFrame::RefreshTabCaptions() {
    if (!ribbon_) return;
    Tab* t = ribbon_->FindTab(2341);
    if (!t) return;
    RecaptionTab(t);
    for (Group* g : t->groups) {
        RecaptionGroup(g);
        for (Control* c : g->controls) RecaptionControl(c);
    }
}

// Asks the design view for the state of the commands and then copies the selection's font into the
// combos. The second part is skipped while the data view is active.
void CMainFrame::UpdateRibbon() {
    if (!ribbon_) return;
    // The design view's commands have no handler while the data view is the
    // active view: greyed there (the quick-access Undo and Redo too).
    const bool design = m_iWorkspace == kDesignWorkspace;
    ribbon_->Update([this, design](int id, bool& enabled, bool& checked) {
        // False reports a command that the design view does not know, or that there is no design
        // view.
        if (!design_view_ || !design_view_->OnUpdateCommand(id, enabled, checked)) return false;
        // Overrides the enabled state after the design view has answered. The checked state is
        // kept, so a greyed toggle still shows whether it is on.
        if (!design) enabled = false;
        return true;
    });
    // The font-face and font-size combos show the selection's face and size.
    FontCombosView combos;
    if (design && design_view_ &&
        design_view_->UpdateFontCombos(GetFontFaceText(), IsFontFaceComboActive(), GetFontSizeValue(),
                                       IsFontSizeComboActive(), combos)) {
        ribbon_->SetEnabled(ID_FONT_FACE, combos.faceEnabled);
        ribbon_->SetEnabled(ID_FONT_SIZE, combos.sizeEnabled);
        // The mode is passed on only when it differs, which spares the combos a new gallery mode
        // on each update.
        if (combos.modeSet && combos.galleryMode != font_gallery_mode_) SetFontGalleryMode(combos.galleryMode);
        // Face and size have flags of their own, so one can be shown while the other is left as it
        // is.
        if (combos.faceShow) ApplyFontFace(combos.face);
        if (combos.sizeShow) ApplyFontSize(combos.size);
    }
}

// Applies one column of kStateRows. The result is 1 in all cases, so it tells nothing about
// whether the state was known; an unknown one, such as 1, changes nothing.
int CMainFrame::SetRibbonState(int state) {
    int column = -1;
    switch (state) {
    case 0: column = 0; break;
    case 2: column = 1; break;
    case 3: column = 2; break;
    case 4: column = 3; break;
    default: return 1;
    }
    for (const StateRow& row : kStateRows) {
        char rule = row.states[column];
        // A project just opened starts from what it holds, never from the
        // project or the card database closed before it: with bound fields
        // as the record set's load leaves it, without as at the start.
        if (state == 4 && rule == '-') rule = row.states[g_BreloDB.m_binding_len > 0 ? 2 : 0];
        if (rule == '-') continue;
        const bool on = rule == 'y' || (rule == 'A' && g_BreloDB.m_db_type == 1);
        for (int id : row.ids) {
            // A plug-in chooser that the plug-in scan left empty has nothing
            // to choose: it stays greyed.
            bool items = row.type != ControlType::Popup;
            // An id can have controls on several tabs. One popup among them with a filled menu is
            // enough to count as having items; a popup id without such a control stays off.
            for (Control* c : ribbon_->FindControls(id)) {
                if (c->type != row.type) continue;
                c->flags |= FlagManualUpdate;
                if (c->popup && !c->popup->actions().isEmpty()) items = true;
            }
            ribbon_->SetEnabled(id, on && items);
        }
    }
    return 1;
}

// Exchanges one word for another in the black panel's commands, depending on a setting in the
// document's device data. It works on the captions as they stand, so it has to run again after
// RecaptionControl has restored the resource texts.
void CMainFrame::UpdatePrinterCaptions() {
    if (!design_view_ || !design_view_->Document()) return;
    const QByteArray block = design_view_->Document()->GetDocDev();
    const int side = design_view_->CurrentSide();
    // Sides 0 and 1 share one place in the block, and sides 2 and 3 another.
    const int offset = side <= 1 ? 368 : 4520;
    qint32 setting = 0;
    // Four bytes must lie within the block: for offset 368 it needs at least 372. A shorter block
    // leaves the setting at 0, which counts as no swap.
    if (block.size() >= offset + 4) memcpy(&setting, block.constData() + offset, 4);
    const bool swap = setting == 9;
    const QString a = LookupResText(2317), b = LookupResText(2320);
    // Replacing an empty string would insert the new word between all characters of the caption.
    if (a.isEmpty() || b.isEmpty()) return;
    // With the setting at 9, text 2317 becomes text 2320; with another value the exchange goes the
    // other way, so switching back restores the first wording.
    const QString from = swap ? a : b, to = swap ? b : a;
    // Three passes cover the word as written, in lower case and in capitals, since it may stand
    // inside a sentence or a heading. The string is taken by value, so the caller's text is
    // unchanged until the result is assigned.
    auto replace = [&](QString s) {
        s.replace(from, to);
        s.replace(from.toLower(), to.toLower());
        s.replace(from.toUpper(), to.toUpper());
        return s;
    };
    for (int id : std::initializer_list<int>{ID_PANEL_BLACK, 1454, ID_MOVE_TO_BLACK, ID_INVERT_BLACK})
        for (Control* c : ribbon_->FindControls(id)) {
            c->description = replace(c->description);
            // The keytip is passed back as it was, so the keys stay the same whichever word is
            // shown.
            ribbon_->SetCaptions(c, replace(c->caption), replace(c->tooltip), c->keytip);
        }
}

namespace {
// The position is the element type, 0 to 7, so the order must not be changed to match the
// gallery's.
constexpr int kToolIds[8] = {ID_TOOL_RECTANGLE, ID_TOOL_ROUND_RECT, ID_TOOL_ELLIPSE, ID_TOOL_LINE,
                             ID_TOOL_PICTURE,   ID_TOOL_TEXT,       ID_TOOL_BARCODE, ID_TOOL_2D_BARCODE};
}

// Checks the gallery item of the drawing tool in use. Tool kind 1 with element type 2 gives
// ID_TOOL_ELLIPSE; another kind, or a type outside 0 to 7, gives 0, which is none of the tools.
void CMainFrame::UpdateToolButtons(int toolKind, int elementType) {
    const int id = toolKind == 1 && elementType >= 0 && elementType < 8 ? kToolIds[elementType] : 0;
    ribbon_->SetGalleryChecked(tool_gallery_, id);
}

// The way back from the gallery to a command. With no gallery, or with a checked value that is not
// a drawing tool, the answer is ID_TOOL_SELECT.
int CMainFrame::GetDrawToolCommand() const {
    const int checked = tool_gallery_ ? tool_gallery_->checked_item : 0;
    for (int id : kToolIds)
        if (id == checked) return id;
    return ID_TOOL_SELECT;
}

// Reads the Home tab's combo, and gives an empty string if that combo was not made.
QString CMainFrame::GetFontFaceText() const { return font_face_[0] ? font_face_[0]->text : QString(); }

// Without the Home tab's size object the size is taken as 12.
int CMainFrame::GetFontSizeValue() const { return size_combo_[0] ? size_combo_[0]->GetFontSize() : 12; }

// Looks at the combos of both tabs, as either may hold the keyboard focus. The bar may have no
// widget for a control, so that is tested first.
bool CMainFrame::IsFontFaceComboActive() const {
    for (const Control* c : font_face_)
        if (c && ribbon_bar_ && ribbon_bar_->WidgetOf(c) && ribbon_bar_->WidgetOf(c)->hasFocus()) return true;
    return false;
}

bool CMainFrame::IsFontSizeComboActive() const {
    for (const Control* c : font_size_)
        if (c && ribbon_bar_ && ribbon_bar_->WidgetOf(c) && ribbon_bar_->WidgetOf(c)->hasFocus()) return true;
    return false;
}

// Sets both slots, which keeps the two tabs alike and slot 0 right for GetFontFaceText.
void CMainFrame::ApplyFontFace(const QString& face) {
    for (CFontFaceCombo* c : face_combo_)
        if (c) c->SetFaceName(face);
}

void CMainFrame::ApplyFontSize(int size) {
    for (CFontSizeCombo* c : size_combo_)
        if (c) c->SetFontSize(size);
}

void CMainFrame::SetFontGalleryMode(int mode) {
    // Stored even when no combo exists yet: BuildOwnControls reads it and gives the mode to the
    // combos it makes.
    font_gallery_mode_ = mode;
    for (CFontFaceCombo* c : face_combo_)
        if (c) c->SetGalleryMode(mode);
}

// Keeps the colour and shows it in the popups of both tabs. RefOf turns it into the value that the
// popups use, the reverse of ColorOf in the choice handler.
void CMainFrame::ApplyFontColor(QRgb color) {
    font_color_ = color;
    for (CFontColorPopup* p : color_popup_)
        if (p) p->SetColor(RefOf(QColor::fromRgb(color)));
}

// The colour is kept even without a popup. A rebuild takes its colour from the popup's GetColor
// and not from this member.
void CMainFrame::SetBackColor(QRgb color) {
    back_color_ = color;
    if (back_popup_) back_popup_->SetColor(RefOf(QColor::fromRgb(color)));
}

void CMainFrame::SetLineColor(QRgb color) {
    line_color_ = color;
    if (line_popup_obj_) line_popup_obj_->SetColor(RefOf(QColor::fromRgb(color)));
}

// Gives the id of the selected line style or width. The result is -1 for another gallery id, for a
// missing popup and when nothing is selected.
int CMainFrame::GetLineGalleryChoice(int id) const {
    if (!line_popup_obj_) return -1;
    GalleryControl* g = id == ID_LINE_STYLE   ? line_popup_obj_->StyleGallery()
                        : id == ID_LINE_WIDTH ? line_popup_obj_->WidthGallery()
                                              : nullptr;
    const GalleryItemBase* item = g ? g->GetSelectedItem() : nullptr;
    return item ? item->GetID() : -1;
}

// Reads the leading number of the zoom box and ignores what follows: "150 %" gives 150, while
// "fit" and an empty box give 100. The value is not limited, so "-20" comes back as -20 and the
// caller has to check the range.
int CMainFrame::GetZoomValue() const {
    const QString text = zoom_box_ ? zoom_box_->text : QString();
    // "%d" from the start: blanks, an optional sign, then digits.
    int i = 0;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    const int start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) ++i;
    const int digits = i;
    while (i < text.size() && text.at(i).isDigit()) ++i;
    // Covers an empty text, a text without a leading number and a sign standing alone.
    if (i == digits) return 100;
    bool ok = false;
    const int v = text.mid(start, i - start).toInt(&ok);
    // A number too large for an int, such as 99999999999, fails to convert and gives 100 as well.
    return ok ? v : 100;
}

// OnTabChanged calls this as the last term of a condition, so the save runs only if the terms
// before it hold. True means that the records may be loaded again, which includes having no
// document to save.
bool CMainFrame::DesignSavedForTheRecords(IDesignDocument* doc) {
    // Read-only, the records go by the design file as it is (the open told
    // why nothing is written). A design that could not be written was told
    // with its cause: the records stay as they were, with no more failures
    // of the steps after it.
    if (!doc || g_BreloDB.IsReadOnly()) return true;
    return doc->OnSaveDocument(g_BreloDB.m_cbd_path) != 0;
}

// Runs the work that goes with a change of tab: the Database tab brings up the records, the other
// tabs the design. Unsaved changes are written to the project on the way in both directions. The
// wait cursor must be ended on each way out, including the early return below.
void CMainFrame::OnTabChanged(int tabId) {
    BeginFrameWaitCursor();
    // Background editing ends before a save or a change of workspace takes place.
    if (design_view_ && design_view_->IsBackgroundEditMode()) design_view_->SetBackgroundEdit(design_view_->CurrentSide(), false);
    WriteTraceLog(u"CMyXTPRibbonBar::OnTabChanged", u"nID = %d", tabId);
    IDesignDocument* doc = design_view_ ? design_view_->Document() : nullptr;
    if (tabId == 2356) {
        WriteTraceLog(u"CMyXTPRibbonBar::OnTabChanged", u"g_BreloDB.m_open_state = %d", g_BreloDB.m_open_state);
        // After the dialog the code goes on to the previews and the data view below, whatever was
        // chosen in it.
        if (g_BreloDB.m_open_state == 1) {
            RunNewProjectDialog();
        } else if (g_BreloDB.m_open_state == 2 && ((doc && doc->IsModified()) || g_BreloDB.m_reload_flag) &&
                   DesignSavedForTheRecords(doc)) {
            // Cleared once the save has gone through. If the design could not be written, the
            // condition fails before this line and the flag stays set for the next visit to the
            // tab.
            g_BreloDB.m_reload_flag = 0;
            if (!g_BreloDB.OpenDB()) {
                // The card database is used right after this, so a failed open ends here and the
                // workspace stays as it was.
                EndFrameWaitCursor();
                return;
            }
            auto& db = *g_BreloDB.m_card_db;
            // The last query is used again, so that a filter set before outlasts the reload.
            // Without one, the records with an INDEX_ of 0 or more are selected. The table name is
            // quoted because SQL cannot bind an identifier as a parameter.
            const SqlQuery query = db.GetBeforeQuery().IsEmpty()
                                       ? SqlQuery(QStringLiteral("SELECT * FROM %1 WHERE INDEX_ >= 0")
                                                      .arg(QuoteIdent(g_BreloDB.m_tbl_name)))
                                       : db.GetBeforeQuery();
            // The page bounds are passed on unchanged, so the same range of records is read again.
            // The view is filled only if the select succeeds.
            if (db.DataSelect(query, g_BreloDB.m_page_first, g_BreloDB.m_page_last)) g_BreloDB.SQLite_ViewRecordSet(0);
            CheckCBDInfo();
        }
        // Reached in all open states, so the previews are loaded even when the database needed no
        // reload.
        LoadAllPreview();
        SetWorkspace(false);
        if (preview_pane_) preview_pane_->update();
        if (g_BreloDB.m_binding_len == 0) InitDataGrid();
    } else if (tabId == 2335 || tabId == 2336 || tabId == 2340 || tabId == 2341 || tabId == 2346 || tabId == 2358) {
        WriteTraceLog(u"CMyXTPRibbonBar::OnTabChanged", u"g_BreloDB.m_open_state = %d", g_BreloDB.m_open_state);
        // Saves only a modified design of an open project. The ids tested above are the six tabs
        // other than Database; a new tab has to be added there, or choosing it leaves the
        // workspace unchanged.
        if (g_BreloDB.m_open_state == 2 && doc && doc->IsModified()) {
            doc->OnSaveDocument(g_BreloDB.m_cbd_path);
            CheckCBDInfo();
        }
        SetWorkspace(true);
    }
    EndFrameWaitCursor();
}
