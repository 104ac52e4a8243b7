// Card side, view and tool commands of the design view: the side's
// background colour and picture, panel inversion, side panes, the user
// manual, the interface language and the tool choice.
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "document/CDDoc.h"
#include "document/CardMetrics.h"
#include "document/view/DesignView.h"
#include "document/view/Tools.h"
#include "document/view/Undo.h"
#include "document/view/ViewEdit.h"
#include "model/CGImg.h"
#include "model/CGTrack.h"
#include "model/ElementLists.h"
#include "model/SelList.h"
#include "core/MsgBoxes.h"
#include "database/MsgTexts.h"
#include "core/Program.h"
#include "core/Utils.h"

using namespace viewedit;

namespace {

// The drawing tools' commands and the element type each creates.
int ToolTypeOf(int id) {
    switch (id) {
    case ID_TOOL_RECTANGLE: return 0;
    case ID_TOOL_ROUND_RECT: return 1;
    case ID_TOOL_ELLIPSE: return 2;
    case ID_TOOL_LINE: return 3;
    case ID_TOOL_PICTURE: return 4;
    case ID_TOOL_TEXT: return 5;
    case ID_TOOL_BARCODE: return 6;
    case ID_TOOL_2D_BARCODE: return 7;
    default: return -1;
    }
}

bool IsLanguageCommand(int id) { return id >= ID_LANGUAGE_FIRST && id <= ID_LANGUAGE_LAST && (id % 2) == 0; }

}  // namespace

void CDesignView::OnSideBackColor() {
    const int s = m_currentSide & 3;
    uint32_t& colour = SideBackgroundColor(s);
    UndoStep step(Doc().Undo(), UA_SIDECOLOR, &Sel().List());
    step.AddData(&colour, 4);
    uint32_t chosen = colour;
    if (!PickColor(colour, &chosen)) return;  // the step is withdrawn
    colour = chosen;
    step.Commit();
    FinishCommand();
}

void CDesignView::OnEditBackgroundPicture() {
    const int s = m_currentSide & 3;
    std::vector<CWObj*>& list = ElementLists.sides[s].background;
    CWObj* picture = SideBackgroundPicture(s);
    // Entering background editing for a side without a loaded picture asks
    // for the picture first: a cancelled chooser leaves the view, the
    // selection and the design as they were.
    const bool entering = !m_backgroundEdit[s];
    const auto* shown = picture ? As<CGImg>(picture) : nullptr;
    const bool choose = entering && (!picture || (shown && shown->GetFullPath().empty() && shown->m_fieldIndex < 0));
    QString path;
    if (choose && !OpenImageFileDialog(QString(), &path)) return;
    for (CWObj* e : list)
        if (e != picture) Doc().Undo().Retire(e);
    list.clear();
    if (picture) list.push_back(picture);
    Sel().Clear();
    Sel().Refresh();
    Frame().RefreshPropertiesPane();
    const int shownBefore = m_backgroundShown[s];
    SetBackgroundEdit(s, entering ? 1 : 0);
    // Leaving the mode changes nothing in the design.
    if (!entering) return;
    // The design changes when the background shows again, or a picture is
    // made or loaded; entering the mode alone is no change.
    bool changed = m_backgroundShown[s] != shownBefore;
    if (!picture) {
        CDDoc* doc = GetDocument();
        const ViewElementDefaults& d = GetViewElementDefaults();
        const QSize card = g_CardMetrics.szPaper;
        picture = CreateElement(uint8_t(s), uint8_t(doc ? doc->GetDefaultLayer(s) : 1), 0, ET_IMAGE,
                                RectRecord{0, 0, card.width(), card.height()}, d.pen, d.fill, d.text, LaserRecord{});
        if (!picture) return;
        list.push_back(picture);
        CGBase* g = picture->GetGraphic();
        // No line, as every other picture: the background draws no frame
        // over the card's edge that nobody drew.
        g->m_penStyle = 255;
        g->m_penWidth = 1;
        g->m_penColor = 0;
        g->m_filled = 0;
        changed = true;
    }
    auto* img = As<CGImg>(picture);
    if (img && choose) {
        if (!img->LoadImageFile(path.toStdString())) {
            ShowErrorMsgBox(LookupResText(2268));
        } else {
            img->SetZoom(img->m_zoomMethod, img->m_scaleX, img->m_scaleY, 0);
            if (CWObj* sh = picture->GetShadow()) {
                PropMask m = PropMask::Of({7, 19});
                m.SetRange(36, 54);
                sh->CopyPropsByMask(picture, m);
            }
            UndoStep step(Doc().Undo(), UA_BGSET, &Sel().List());
            step.Add(picture);
            step.Commit();
            changed = true;
        }
    }
    Sel().Select(picture, 0);
    if (picture->GetTracker()) picture->GetTracker()->SetHandles(1, 0);
    if (changed) FinishCommand();
    else InvalidateDesign();
}

void CDesignView::OnToggleBackgroundShown() {
    const int s = m_currentSide & 3;
    m_backgroundShown[s] = m_backgroundShown[s] ? 0 : 1;
    if (m_backgroundEdit[s] && !m_backgroundShown[s]) SetBackgroundEdit(s, 0);
    FinishCommand();
}

void CDesignView::OnInvertPanel(int overlay) {
    int32_t& flag = overlay ? g_InvertOverlay : g_InvertBlack;
    flag = flag ? 0 : 1;
    // Every side's pictures are rendered anew for their panels.
    for (SideElementLists& s : ElementLists.sides)
        for (auto* list : {&s.main, &s.overlay, &s.fluorescent})
            for (CWObj* e : *list)
                if (auto* img = As<CGImg>(e)) img->SetLayer(img->GetLayer(), 1);
    FinishCommand();
}

void CDesignView::OnOpenManual() {
    const QString path = GetUserManualPath();
    // A manual that is not installed, or that no viewer opens, is told.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowInfoMsgBox(LookupMsgTextF("D0479", QDir::toNativeSeparators(path)));
        return;
    }
    // One argument: the path as a local file, never a command line.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ShowInfoMsgBox(LookupMsgTextF("D0480", QDir::toNativeSeparators(path)));
}

void CDesignView::OnSelectTool(int id) {
    const int type = ToolTypeOf(id);
    if (id == ID_TOOL_SELECT) {
        m_currentTool = &SelectTool();
    } else if (type >= 0) {
        DrawTool().SetType(type);
        m_currentTool = &DrawTool();
    } else {
        return;
    }
    Frame().UpdateToolButtons();
}

void CDesignView::OnToolChosen(int itemId) {
    const int type = ToolTypeOf(itemId);
    CToolBase* current = m_currentTool;
    const bool same = type >= 0 && current == &DrawTool() && DrawTool().GetType() == type;
    if (itemId <= 0 || same || (itemId != ID_TOOL_SELECT && type < 0)) m_currentTool = &SelectTool();
    else OnSelectTool(itemId);
    Frame().UpdateToolButtons();
}

int CDesignView::CurrentToolCommand() const {
    CToolBase* t = m_currentTool;
    if (t != &DrawTool()) return ID_TOOL_SELECT;
    for (int id : {ID_TOOL_RECTANGLE, ID_TOOL_ROUND_RECT, ID_TOOL_ELLIPSE, ID_TOOL_LINE, ID_TOOL_PICTURE, ID_TOOL_TEXT,
                   ID_TOOL_BARCODE, ID_TOOL_2D_BARCODE})
        if (ToolTypeOf(id) == DrawTool().GetType()) return id;
    return ID_TOOL_SELECT;
}

bool CDesignView::OnSideCommand(int id) {
    IDesignViewFrame& f = Frame();
    switch (id) {
    case ID_SIDE_BACK_COLOR: OnSideBackColor(); return true;
    case ID_EDIT_BACKGROUND_PICTURE: OnEditBackgroundPicture(); return true;
    case ID_SHOW_BACKGROUND: OnToggleBackgroundShown(); return true;
    case ID_INVERT_BLACK: OnInvertPanel(0); return true;
    case ID_INVERT_OVERLAY: OnInvertPanel(1); return true;
    case ID_SIDE_PANES:
        // The ribbon's ruler switch; the design's context menu gives the
        // same command to the side panes (OnToggleSidePanes).
        f.ToggleRulers();
        return true;
    case ID_EXPORT_SIDES:
        for (int side = 0; side < 4; ++side)
            if (!GetDocument() || GetDocument()->GetDocInt(side)) ExportSidesToBmp(side);
        return true;
    case ID_USER_MANUAL: OnOpenManual(); return true;
    case ID_TOOL_GALLERY: OnToolChosen(f.ChosenToolItem()); return true;
    default: break;
    }
    if (IsLanguageCommand(id)) {
        f.SetLanguage(id);
        return true;
    }
    if (id == ID_TOOL_SELECT || ToolTypeOf(id) >= 0) {
        OnSelectTool(id);
        return true;
    }
    return false;
}

bool CDesignView::OnUpdateSideCommand(int id, bool& enabled, bool& checked) const {
    CDDoc* doc = GetDocument();
    const int s = m_currentSide & 3;
    const bool bg = IsBackgroundEditMode();
    IDesignViewFrame& f = Frame();
    checked = false;
    switch (id) {
    case ID_SIDE_BACK_COLOR: enabled = true; return true;
    case ID_EDIT_BACKGROUND_PICTURE:
        enabled = true;
        checked = m_backgroundEdit[s] != 0;
        return true;
    case ID_SHOW_BACKGROUND:
        enabled = true;
        checked = m_backgroundShown[s] != 0;
        return true;
    case ID_INVERT_BLACK:
        enabled = (!doc || doc->GetLayerEnabled(s, 4)) && !bg;
        checked = g_InvertBlack != 0;
        return true;
    case ID_INVERT_OVERLAY:
        enabled = (!doc || doc->GetLayerEnabled(s, 8)) && !bg;
        checked = g_InvertOverlay != 0;
        return true;
    case ID_GRID:
        enabled = true;
        checked = m_grid != 0;
        return true;
    case ID_SNAP_TO_GRID:
        enabled = true;
        checked = m_snap != 0;
        return true;
    case ID_SIDE_PANES:
        enabled = true;
        checked = Frame().AreRulersVisible();
        return true;
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
    case ID_EXPORT_SIDES: enabled = true; return true;
    // Always offered: without a manual the command says so.
    case ID_USER_MANUAL: enabled = true; return true;
    case ID_NO_COLOR:
    case ID_MORE_COLORS:
    case ID_PROPERTY_PANE:
    case ID_LANGUAGE_POPUP:
    case ID_LASER_SETUP:
    case ID_FONT_OPTIONS:
    case ID_ARRANGE_POPUP:
    case ID_FILE_PRINT: enabled = true; return true;
    case ID_TOOL_SELECT:
        enabled = true;
        checked = CurrentToolCommand() == ID_TOOL_SELECT;
        return true;
    case ID_TOOL_GALLERY: enabled = !bg; return true;
    default: break;
    }
    if (IsLanguageCommand(id)) {
        enabled = id == ID_LANGUAGE_ENGLISH || QFileInfo(g_ProgramFolder + LanguagePackName(id)).isFile();
        checked = f.GetLanguageId() == id;
        return true;
    }
    if (ToolTypeOf(id) >= 0) {
        enabled = !bg;
        checked = id != ID_TOOL_ROUND_RECT && CurrentToolCommand() == id;
        return true;
    }
    return false;
}
