// The frame's ribbon without pixels: tabs, groups and controls by id, the
// comma rule of captions, the state table, the accessors and the workspace
// tab branches.
#include <QFileInfo>
#include <QMenu>
#include <QTableWidget>

#include "FrameFixture.h"
#include "app/FrameParts.h"
#include "dataviews/DataView.h"
#include "model/CGFld.h"
#include "model/DocServices.h"
#include "model/MagTrack.h"
#include "shell/FieldBindings.h"
#include "shell/Neighbours.h"

using brelo::ribbon::Control;
using brelo::ribbon::ControlType;

namespace {

std::vector<int> TabIds(const brelo::ribbon::RibbonModel& m) {
    std::vector<int> ids;
    for (const auto& t : m.Tabs()) ids.push_back(t->id);
    return ids;
}

// Ids of every control that SetRibbonState touches.
const std::vector<int> kStateIds = {1173, 1174, 1171, 1172, 1170, 1181, 1183, 1182, 1180, 1166, 1168, 1167,
                                    1070, 1072, 1415, 1414, 1077, 2211, 2208, 2209, 2379, 1176, 1179};

std::map<int, bool> States(const CMainFrame& f) {
    std::map<int, bool> out;
    for (int id : kStateIds) out[id] = f.Ribbon()->IsEnabled(id);
    return out;
}

std::map<int, bool> AllBut(bool value, std::map<int, bool> except) {
    std::map<int, bool> out;
    for (int id : kStateIds) out[id] = except.count(id) ? except[id] : value;
    return out;
}

}  // namespace

TEST_F(FrameTest, RibbonHasItsTabsGroupsAndControls) {
    auto frame = MakeFrame();
    const auto& m = *frame->Ribbon();
    EXPECT_EQ(TabIds(m), (std::vector<int>{2341, 2335, 2336, 2358, 2346, 2356, 2340}));
    // Groups of the first tab, with the font group's controls.
    const auto* home = m.FindTab(2341);
    std::vector<int> groups;
    for (const auto* g : home->groups) groups.push_back(g->id);
    EXPECT_EQ(groups, (std::vector<int>{2352, 2339, 2351, 2335, 2350, 2353, 2348, 2347}));
    std::vector<int> font;
    for (const Control* c : home->groups[1]->controls) font.push_back(c->id);
    EXPECT_EQ(font, (std::vector<int>{1271, 1274, 1276, 1277, 1278, 1279, 2370}));
    EXPECT_TRUE(home->groups[1]->grouped);
    // The edit tab's two picture groups each have a name of their own; the
    // font group stands on two tabs.
    QStringList pictures;
    for (const auto* g : m.FindTab(2336)->groups)
        if (g->id == 2343 || g->id == 2345) pictures << g->caption;
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_FALSE(pictures[0].isEmpty() || pictures[1].isEmpty());
    EXPECT_EQ(m.FindControls(ID_FONT_FACE).size(), 2u);
    // Kinds and icons.
    EXPECT_EQ(m.FindControl(ID_ZOOM_CUSTOM)->type, ControlType::Edit);
    EXPECT_EQ(m.FindControl(ID_ZOOM_CUSTOM)->width, 130);
    EXPECT_EQ(m.FindControl(ID_TOOL_GALLERY)->type, ControlType::Gallery);
    EXPECT_EQ(m.FindControl(ID_TOOL_GALLERY)->gallery.size(), 8u);
    EXPECT_EQ(m.FindControl(2211)->type, ControlType::Popup);
    EXPECT_EQ(m.FindControl(57664)->icon_id, 1048);
    EXPECT_EQ(m.FindControl(ID_LANGUAGE_POPUP)->icon_id, 1229);
    // The tab row's manual, right-aligned help popup and the quick-access bar.
    ASSERT_EQ(m.TabRow().size(), 1u);
    EXPECT_EQ(m.TabRow()[0]->flags, 9);
    ASSERT_EQ(m.QuickAccess().size(), 2u);
    EXPECT_EQ(m.QuickAccess()[1]->id, 57644);
    frame->Ribbon()->ResetQuickAccess();
    EXPECT_EQ(m.QuickAccess().size(), 2u);
    // Icons come from the strips: 1018 takes the first image of its strip.
    EXPECT_TRUE(m.Images().Has(1018, 16));
    EXPECT_TRUE(m.Images().Has(1438, 32));
    EXPECT_EQ(m.Images().Image(1018, 16).toImage(), m.Images().Image(1027, 16).toImage());
    // The backstage: commands, then the three pages, then two more commands.
    std::vector<int> backstage;
    for (const auto& item : m.GetBackstage()->items) backstage.push_back(item.id);
    EXPECT_EQ(backstage, (std::vector<int>{1177, 1053, 1178, 1179, 1336, 1330, 57607, 1050, 1155, 1052, 57665}));
    EXPECT_EQ(m.GetBackstage()->default_tab, 57607);
}

TEST(CaptionRule, CommaPiecesGiveCaptionTooltipAndKeyTip) {
    struct Case {
        const char* text;
        const char* caption;
        const char* tooltip;
        const char* keytip;
    } cases[] = {
        {"Save", "Save", "", ""},
        {"A,B,C", "B", "A", "C"},
        {"A,,C", "A", "A", "C"},
        {"A,", "A", "A", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        QString caption, tooltip, keytip;
        CMainFrame::SplitText(QString::fromLatin1(c.text), caption, tooltip, keytip);
        EXPECT_EQ(caption, QLatin1String(c.caption)) << c.text;
        EXPECT_EQ(tooltip, QLatin1String(c.tooltip)) << c.text;
        EXPECT_EQ(keytip, QLatin1String(c.keytip)) << c.text;
    }
}

TEST_F(FrameTest, CaptionPieceOfATextWithAnEmptySecondPieceIsEmpty) {
    auto frame = MakeFrame();
    g_BreloDB.m_res_maps[0][1053] = QStringLiteral("Wizard,,W");
    g_BreloDB.m_res_maps[0][1178] = QStringLiteral("Open a file,Open,O");
    EXPECT_TRUE(CMainFrame::GetCaptionPiece(1053).isEmpty());
    frame->RefreshRibbonCaptions();
    frame->RefreshPopupCaptions();
    // The backstage command shows no caption; a kit button with such a text shows A.
    for (const auto& item : frame->Ribbon()->GetBackstage()->items) {
        if (item.id == 1053) {
            EXPECT_TRUE(item.caption.isEmpty());
        }
    }
    const Control* open = frame->Ribbon()->FindControl(1178);
    EXPECT_EQ(open->caption, QStringLiteral("Open"));
    EXPECT_EQ(open->tooltip, QStringLiteral("Open a file"));
    EXPECT_EQ(open->keytip, QStringLiteral("O"));
    // Rebuilding the backstage leaves exactly one page of each kind.
    frame->RefreshPopupCaptions();
    int pages = 0;
    for (const auto& item : frame->Ribbon()->GetBackstage()->items) pages += item.is_tab;
    EXPECT_EQ(pages, 3);
}

TEST_F(FrameTest, RibbonStatesEnableTheProjectCommandsInBulk) {
    auto frame = MakeFrame();
    // State 0 at creation: everything off, save untouched (on from the build).
    EXPECT_EQ(States(*frame), AllBut(false, {{1179, true}}));
    // State 4 after 0 enables only save.
    frame->SetRibbonState(4);
    EXPECT_EQ(States(*frame), AllBut(false, {{1179, true}}));
    // State 2: field management and save.
    frame->SetRibbonState(2);
    EXPECT_EQ(States(*frame), AllBut(false, {{1070, true}, {1179, true}}));
    // State 3 with the SQLite database: all on but 1070, 1414 and 1077, and
    // the plug-in choosers, which the plug-in scan left empty here.
    g_BreloDB.m_db_type = 2;
    frame->SetRibbonState(3);
    EXPECT_EQ(States(*frame),
              AllBut(true, {{1070, false}, {1414, false}, {1077, false}, {2208, false}, {2209, false}, {2211, false}}));
    // A chooser with a plug-in to choose comes on with state 3.
    brelo::ribbon::Control* capture = nullptr;
    for (brelo::ribbon::Control* c : frame->Ribbon()->FindControls(2211))
        if (c->type == brelo::ribbon::ControlType::Popup && c->popup) capture = c;
    ASSERT_NE(capture, nullptr);
    QAction* item = capture->popup->addAction(QStringLiteral("Camera"));
    frame->SetRibbonState(3);
    EXPECT_EQ(States(*frame),
              AllBut(true, {{1070, false}, {1414, false}, {1077, false}, {2208, false}, {2209, false}}));
    capture->popup->removeAction(item);
    delete item;
    frame->SetRibbonState(3);
    EXPECT_FALSE(frame->Ribbon()->IsEnabled(2211));
    // State 3 with only the older Access file enables reloading it.
    g_BreloDB.m_db_type = 1;
    frame->SetRibbonState(3);
    EXPECT_TRUE(frame->Ribbon()->IsEnabled(1414));
    // 1, 5 and others change nothing.
    const auto before = States(*frame);
    for (int s : {1, 5, 7, -1}) frame->SetRibbonState(s);
    EXPECT_EQ(States(*frame), before);
    // 4 follows the project just opened, whatever came before: with bound
    // fields as 3 sets it, without as at the start (save on).
    g_BreloDB.m_binding_len = 2;
    frame->SetRibbonState(2);
    frame->SetRibbonState(4);
    EXPECT_EQ(States(*frame), before);
    g_BreloDB.m_binding_len = 0;
    for (int s : {2, 3}) {
        frame->SetRibbonState(s);
        frame->SetRibbonState(4);
        EXPECT_EQ(States(*frame), AllBut(false, {{1179, true}})) << s;
    }
    g_BreloDB.m_db_type = 1;
    frame->SetRibbonState(3);
    // The manual-update flag keeps the update cycle away from 1070 and 1077.
    EXPECT_TRUE(frame->Ribbon()->FindControl(1077)->flags & brelo::ribbon::FlagManualUpdate);
    frame->Ribbon()->Update([](int, bool& on) {
        on = true;
        return true;
    });
    EXPECT_FALSE(frame->Ribbon()->IsEnabled(1070));
    EXPECT_FALSE(frame->Ribbon()->IsEnabled(1077));
}

TEST_F(FrameTest, ToolGalleryZoomBoxAndFontAccessors) {
    auto frame = MakeFrame();
    // Element types 0..7 of the drawing tool; the selection tool checks none.
    const int expected[8] = {1438, 1439, 1429, 1431, 1430, 1441, 1425, 1426};
    for (int type = 0; type < 8; ++type) {
        frame->UpdateToolButtons(1, type);
        EXPECT_EQ(frame->Ribbon()->FindControl(ID_TOOL_GALLERY)->checked_item, expected[type]);
        EXPECT_EQ(frame->GetDrawToolCommand(), expected[type]);
    }
    frame->UpdateToolButtons(0, 2);
    EXPECT_EQ(frame->Ribbon()->FindControl(ID_TOOL_GALLERY)->checked_item, 0);
    EXPECT_EQ(frame->GetDrawToolCommand(), 1440);
    // The zoom box reads "%d" from the start of its text.
    const std::pair<const char*, int> zooms[] = {{" 150%", 150}, {"abc", 100}, {"75%", 75}, {"", 100}, {"-", 100}};
    for (const auto& [text, value] : zooms) {
        frame->Ribbon()->SetText(1484, QString::fromLatin1(text));
        EXPECT_EQ(frame->GetZoomValue(), value) << text;
    }
    frame->SetZoomText(100);
    EXPECT_EQ(frame->Ribbon()->Text(1484), QStringLiteral("100 %"));
    // Font face and size of both combos, set at creation.
    EXPECT_EQ(frame->GetFontFaceText(), QStringLiteral("Tahoma"));
    EXPECT_EQ(frame->GetFontSizeValue(), 12);
    for (const Control* c : frame->Ribbon()->FindControls(ID_FONT_SIZE)) EXPECT_EQ(c->text, QStringLiteral("12"));
    EXPECT_EQ(frame->FontGalleryMode(), 1);
}

TEST_F(FrameTest, PrinterCaptionsSwapWithThePageSetting) {
    auto frame = MakeFrame();
    g_BreloDB.m_res_maps[0][2317] = QStringLiteral("Black");
    g_BreloDB.m_res_maps[0][2320] = QStringLiteral("UV");
    g_BreloDB.m_res_maps[0][1458] = QStringLiteral("Invert black panel,Invert Black,B");
    frame->RefreshRibbonCaptions();
    // The placeholder document's set-up block is zero: no swap.
    frame->UpdatePrinterCaptions();
    EXPECT_EQ(frame->Ribbon()->FindControl(ID_INVERT_BLACK)->caption, QStringLiteral("Invert Black"));
    // Page 1's setting 9 swaps the words, in every case form; twice is as once.
    QByteArray block(kDocDevBlockSize, '\0');
    block[368] = 9;
    frame->DesignView()->Document()->SetDocDev(block);
    frame->UpdatePrinterCaptions();
    frame->UpdatePrinterCaptions();
    EXPECT_EQ(frame->Ribbon()->FindControl(ID_INVERT_BLACK)->caption, QStringLiteral("Invert UV"));
    EXPECT_EQ(frame->Ribbon()->FindControl(ID_INVERT_BLACK)->tooltip, QStringLiteral("Invert uv panel"));
    // Page 2 reads its own setting (not 9): the words swap back.
    frame->DesignView()->OnCommand(ID_SHOW_SIDE_2);
    EXPECT_EQ(frame->Ribbon()->FindControl(ID_INVERT_BLACK)->caption, QStringLiteral("Invert Black"));
    EXPECT_EQ(frame->Ribbon()->FindControl(ID_INVERT_BLACK)->tooltip, QStringLiteral("Invert black panel"));
    block[4520] = 9;
    frame->DesignView()->Document()->SetDocDev(block);
    frame->UpdatePrinterCaptions();
    EXPECT_EQ(frame->Ribbon()->FindControl(ID_INVERT_BLACK)->caption, QStringLiteral("Invert UV"));
}

TEST_F(FrameTest, DatabaseTabOpensTheDataWorkspaceAndOthersTheDesign) {
    auto frame = MakeFrame();
    int newProject = 0;
    stubs_.newProject = [&] {
        ++newProject;
        return brelo::IDCANCEL;
    };
    // No project: the "New Project" dialog, then the data workspace anyway.
    frame->SelectRibbonTab(5);
    EXPECT_EQ(newProject, 1);
    EXPECT_EQ(frame->m_iWorkspace, kDataWorkspace);
    EXPECT_EQ(frame->DataViewId(), kFirstPaneId);
    EXPECT_FALSE(frame->AreRulersVisible());
    EXPECT_TRUE(frame->PreviewFieldsPane()->isVisibleTo(frame.get()));
    EXPECT_FALSE(frame->PropertiesPane()->isVisibleTo(frame.get()));
    EXPECT_EQ(FrameWaitCursorDepth(), 0);
    // The help tab shows the design workspace.
    frame->SelectRibbonTab(6);
    EXPECT_EQ(frame->m_iWorkspace, kDesignWorkspace);
    EXPECT_EQ(frame->DesignViewId(), kFirstPaneId);
    EXPECT_TRUE(frame->AreRulersVisible());
    EXPECT_TRUE(frame->PropertiesPane()->isVisibleTo(frame.get()));
    // An open project after an import: the stored query runs again and the
    // flag is cleared.
    frame->SelectRibbonTab(0);
    ASSERT_TRUE(frame->OpenProject(CopyDemo()));
    g_BreloDB.m_reload_flag = 1;
    g_BreloDB.m_recordset_loaded = 1;
    const int inits = FrameDataView(*frame)->MainView()->InitCount();
    frame->SelectRibbonTab(5);
    EXPECT_EQ(g_BreloDB.m_reload_flag, 0);
    EXPECT_EQ(frame->m_iWorkspace, kDataWorkspace);
    // The demo binds no fields, so the grid is reset after the reload.
    EXPECT_EQ(FrameDataView(*frame)->MainView()->InitCount(), inits + 1);
    EXPECT_EQ(FrameWaitCursorDepth(), 0);
    // The card database cannot be opened: the workspace stays, the cursor ends.
    frame->SelectRibbonTab(0);
    QFile::remove(g_BreloDB.m_db_path);
    g_BreloDB.m_reload_flag = 1;
    frame->SelectRibbonTab(5);
    EXPECT_EQ(frame->m_iWorkspace, kDesignWorkspace);
    EXPECT_EQ(FrameWaitCursorDepth(), 0);
}

TEST(FieldBindings, OnlyCellsBoundToTheFieldTakeItsValue) {
    GetMagTrackSet().Create();
    MagTrack* track = GetMagTrack(0);
    ASSERT_NE(track, nullptr);
    ASSERT_GT(track->GetLength(), 10);
    track->MergeCells(0, 4);
    track->MergeCells(5, 9);
    track->FindCell(0)->m_fieldIndex = 3;
    track->FindCell(5)->m_fieldIndex = 4;
    track->FindCell(5)->m_char = u'k';
    CGFld field;
    field.m_index = 3;
    std::u16string value = u"X123";
    std::copy(value.begin(), value.end(), field.m_value);
    EXPECT_EQ(RefreshFieldBindings(field), 1);
    EXPECT_EQ(track->FindCell(0)->m_char, u'X');
    EXPECT_EQ(track->FindCell(5)->m_char, u'k');
    GetMagTrackSet().Create();
}

TEST_F(FrameTest, FontOptionsCaptionFollowsTheDocumentResolution) {
    auto frame = MakeFrame();
    for (const Control* c : frame->Ribbon()->FindControls(ID_FONT_OPTIONS)) EXPECT_EQ(c->caption, LookupResText(2368));
    CDocDevManager::SetHighDPI(true);
    frame->RefreshTabCaptions();
    EXPECT_EQ(frame->Ribbon()->FindTab(2341)->groups[1]->controls.back()->caption, LookupResText(2369));
    CDocDevManager::SetHighDPI(false);
}
