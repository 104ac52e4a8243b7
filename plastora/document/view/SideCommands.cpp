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
    case 1438: return 0;
    case 1439: return 1;
    case 1429: return 2;
    case 1431: return 3;
    case 1430: return 4;
    case 1441: return 5;
    case 1425: return 6;
    case 1426: return 7;
    default: return -1;
    }
}

bool IsLanguageCommand(int id) { return id >= 1222 && id <= 1242 && (id % 2) == 0; }

}  // namespace

void CDesignView::OnSideBackColor() {
    const int s = m_currentSide & 3;
    uint32_t& colour = SideBackgroundColor(s);
    g_Undo.AddUndoData(1, UA_SIDECOLOR, &colour, 4, &GetSelList());
    uint32_t chosen = colour;
    if (!PickColor(colour, &chosen)) {
        g_Undo.DropLast();
        return;
    }
    colour = chosen;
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
        if (e != picture) g_Undo.Retire(e);
    list.clear();
    if (picture) list.push_back(picture);
    ClearSelection();
    RefreshSelectionState();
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
            g_Undo.AddUndo(1, UA_BGSET, picture, &GetSelList());
            changed = true;
        }
    }
    SelectElement(picture, 0);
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
    if (id == 1440) {
        ViewGlobals().currentTool = &SelectTool();
    } else if (type >= 0) {
        DrawTool().SetType(type);
        ViewGlobals().currentTool = &DrawTool();
    } else {
        return;
    }
    Frame().UpdateToolButtons();
}

void CDesignView::OnToolChosen(int itemId) {
    const int type = ToolTypeOf(itemId);
    CToolBase* current = ViewGlobals().currentTool;
    const bool same = type >= 0 && current == &DrawTool() && DrawTool().GetType() == type;
    if (itemId <= 0 || same || (itemId != 1440 && type < 0)) ViewGlobals().currentTool = &SelectTool();
    else OnSelectTool(itemId);
    Frame().UpdateToolButtons();
}

int CDesignView::CurrentToolCommand() const {
    CToolBase* t = ViewGlobals().currentTool;
    if (t != &DrawTool()) return 1440;
    for (int id : {1438, 1439, 1429, 1431, 1430, 1441, 1425, 1426})
        if (ToolTypeOf(id) == DrawTool().GetType()) return id;
    return 1440;
}

bool CDesignView::OnSideCommand(int id) {
    IDesignViewFrame& f = Frame();
    switch (id) {
    case 1311: OnSideBackColor(); return true;
    case 1313: OnEditBackgroundPicture(); return true;
    case 1319: OnToggleBackgroundShown(); return true;
    case 1458: OnInvertPanel(0); return true;
    case 1459: OnInvertPanel(1); return true;
    case 1461:
        // The ribbon's ruler switch; the design's context menu gives the
        // same command to the side panes (OnToggleSidePanes).
        f.ToggleRulers();
        return true;
    case 1157:
        for (int side = 0; side < 4; ++side)
            if (!GetDocument() || GetDocument()->GetDocInt(side)) ExportSidesToBmp(side);
        return true;
    case 1163: OnOpenManual(); return true;
    case 1161: OnToolChosen(f.ChosenToolItem()); return true;
    default: break;
    }
    if (IsLanguageCommand(id)) {
        f.SetLanguage(id);
        return true;
    }
    if (id == 1440 || ToolTypeOf(id) >= 0) {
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
    case 1311: enabled = true; return true;
    case 1313: enabled = true; checked = m_backgroundEdit[s] != 0; return true;
    case 1319: enabled = true; checked = m_backgroundShown[s] != 0; return true;
    case 1458: enabled = (!doc || doc->GetLayerEnabled(s, 4)) && !bg; checked = g_InvertBlack != 0; return true;
    case 1459: enabled = (!doc || doc->GetLayerEnabled(s, 8)) && !bg; checked = g_InvertOverlay != 0; return true;
    case 1450: enabled = true; checked = m_grid != 0; return true;
    case 1320: enabled = true; checked = m_snap != 0; return true;
    case 1461:
        enabled = true;
        checked = Frame().AreRulersVisible();
        return true;
    case 1485: case 1486: case 1157: enabled = true; return true;
    // Always offered: without a manual the command says so.
    case 1163: enabled = true; return true;
    case 1068: case 1069: case 1280: case 1315: case 1317: case 2370: case 2387: case 57607:
        enabled = true;
        return true;
    case 1440: enabled = true; checked = CurrentToolCommand() == 1440; return true;
    case 1161: enabled = !bg; return true;
    default: break;
    }
    if (IsLanguageCommand(id)) {
        enabled = id == 1228 || QFileInfo(g_ProgramFolder + LanguagePackName(id)).isFile();
        checked = f.GetLanguageId() == id;
        return true;
    }
    if (ToolTypeOf(id) >= 0) {
        enabled = !bg;
        checked = id != 1439 && CurrentToolCommand() == id;
        return true;
    }
    return false;
}
