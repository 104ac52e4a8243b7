/*
 * Sends menu commands to the design view and checks what they do to the view, the element lists
 * and the undo history, and whether OnUpdateCommand reports them as enabled and checked. Scripted
 * dialogs and handlers answer in place of the user, and the test frame keeps what the view told
 * it. Several tests change globals such as the program folder, database texts, colour handler or
 * inversion flag; they put these back themselves at their end, as the fixture's tear-down does
 * not.
 */
#include "document/view/tests/EditFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "document/view/Tools.h"
#include "framework/ColorDialog.h"
#include "core/Program.h"
#include "testing/ScriptedDialogs.h"
#include "database/CBreloDB.h"
#include "core/Utils.h"
#include "database/MsgTexts.h"

using namespace edit_test;

namespace {

struct SideFixture : EditFixture {
    void TearDown() override {
        // A test may leave a tool chosen, so it is dropped here before the base tear-down runs.
        view->SetCurrentTool(nullptr);
        EditFixture::TearDown();
    }
    bool Enabled(int id, bool* checked = nullptr) {
        bool en = false, ch = false;
        // An id the view does not handle fails the test here, so a false result means a greyed
        // command and not an unknown one.
        EXPECT_TRUE(view->OnUpdateCommand(id, en, ch)) << id;
        if (checked) *checked = ch;
        return en;
    }
};

TEST_F(SideFixture, ZoomSteps) {
    // A step goes to the next multiple of ten in its direction, not ten percent on from the start:
    // 87 gives 90 or 80, 495 gives 500 and 25 gives 20. A start already on a multiple, such as
    // 100, moves a whole step to 110.
    struct Case { int start; bool fit; int id; int zoom; };
    for (const Case c :
         {Case{87, true, ID_ZOOM_IN, 90}, Case{87, true, ID_ZOOM_OUT, 80}, Case{495, false, ID_ZOOM_IN, 500},
          Case{25, false, ID_ZOOM_OUT, 20}, Case{100, false, ID_ZOOM_IN, 110}}) {
        view->SetZoom(c.start, c.fit ? -1 : c.start);
        // Cleared so that the check below cannot pass on a value shown earlier.
        frame.zoomShown = 0;
        view->OnCommand(c.id);
        EXPECT_EQ(view->ZoomPercent(), c.zoom) << c.start << " " << c.id;
        EXPECT_EQ(frame.zoomShown, c.zoom);
        EXPECT_NE(view->ZoomMode(), -1) << "the view leaves fitting";
    }
}

TEST_F(SideFixture, AMissingPackGreysItsLanguage) {
    QTemporaryDir dir;
    const QString old = g_ProgramFolder;
    g_ProgramFolder = dir.path() + "/";
    QFile pack(g_ProgramFolder + LanguagePackName(1232));
    ASSERT_TRUE(pack.open(QIODevice::WriteOnly));
    // An empty file is enough, as the refresh goes by the pack being there and not by its content.
    pack.close();
    frame.languageId = 1232;
    bool checked = false;
    EXPECT_TRUE(Enabled(ID_LANGUAGE_ENGLISH, &checked));
    EXPECT_FALSE(checked);
    EXPECT_TRUE(Enabled(1232, &checked));
    EXPECT_TRUE(checked);
    EXPECT_FALSE(Enabled(1238)) << "no Persian pack";
    EXPECT_EQ(frame.languageSet, 0) << "the refresh changes no language";
    // The folder has no pack for 1236 either, yet the command hands the id to the frame as the
    // language; a missing pack only greys the menu entry.
    view->OnCommand(1236);
    EXPECT_EQ(frame.languageSet, 1236);
    g_ProgramFolder = old;
}

TEST_F(SideFixture, BackgroundPictureEditing) {
    QTemporaryDir dir;
    QImage img(64, 40, QImage::Format_RGB32);
    img.fill(Qt::green);
    const QString path = dir.filePath("bg.png");
    img.save(path);
    brelo::testing::ScriptedDialogs dialogs;
    dialogs.AnswerFileDialog({path});
    view->OnCommand(ID_EDIT_BACKGROUND_PICTURE);
    EXPECT_TRUE(view->GetFrameValue(0));
    CWObj* bg = SideBackgroundPicture(0);
    ASSERT_NE(bg, nullptr);
    // The picture is 64 by 40 but takes the whole side, 1012 by 636, whatever its own proportions.
    EXPECT_EQ(bg->GetGraphic()->GetRect(), (RectRecord{0, 0, 1012, 636}));
    EXPECT_EQ(doc.Selection().First(), bg);
    EXPECT_EQ(doc.Undo().LastUndo()->type, UA_BGSET);
    view->OnCommand(ID_EDIT_BACKGROUND_PICTURE);
    EXPECT_FALSE(view->GetFrameValue(0));
    EXPECT_EQ(SideBackgroundPicture(0), bg) << "the picture stays";
    view->OnCommand(ID_EDIT_BACKGROUND_PICTURE);  // loaded already: no file dialog
    EXPECT_TRUE(view->GetFrameValue(0));
    EXPECT_EQ(dialogs.FileDialogs().size(), 1u);
    // Editing is on again at this point, so this one command has to clear both the edit state and
    // the shown background.
    view->OnCommand(ID_SHOW_BACKGROUND);  // hiding the background ends editing
    EXPECT_FALSE(view->GetFrameValue(0));
    EXPECT_FALSE(view->GetSideBackground(0));
}

TEST_F(SideFixture, SideColourIsOneDataStep) {
    auto old = brelo::SetColorDialogHandler([](const brelo::ColorDialogRequest&) {
        return brelo::ColorDialogResult{true, QColor(0x11, 0x22, 0x33)};
    });
    const uint32_t before = SideBackgroundColor(0);
    view->OnCommand(ID_SIDE_BACK_COLOR);
    // The stored colour has red in its low byte: red 0x11, green 0x22 and blue 0x33 become
    // 0x332211.
    EXPECT_EQ(SideBackgroundColor(0), 0x332211u);
    EXPECT_EQ(doc.Undo().LastUndo()->type, UA_SIDECOLOR);
    doc.Undo().UndoRedo(1);
    EXPECT_EQ(SideBackgroundColor(0), before);
    brelo::SetColorDialogHandler([](const brelo::ColorDialogRequest&) { return brelo::ColorDialogResult{}; });
    // Starts the cancelled run from an empty history, so that a count of zero proves no step was
    // recorded.
    doc.Undo().Clear();
    view->OnCommand(ID_SIDE_BACK_COLOR);
    EXPECT_EQ(doc.Undo().UndoCount(), 0u);
    brelo::SetColorDialogHandler(old);
}

TEST_F(SideFixture, InversionRendersThePicturesOfEverySide) {
    std::vector<CWObj*> pictures;
    for (int side = 0; side < 4; ++side) {
        CWObj* p = AddPicture();
        // AddPicture has put the element into the main list of side 0. It is taken out there
        // first, and its own side and layer are then set to match the list it goes into.
        ElementLists.sides[0].main.pop_back();
        ElementLists.sides[side].overlay.push_back(p);  // the black panel
        G<CGImg>(p)->m_side = uint8_t(side);
        G<CGImg>(p)->SetLayer(LAYER_OVERLAY, 1);
        pictures.push_back(p);
    }
    std::vector<QImage> before;
    // QImage shares its pixels until one holder writes to them, so these copies keep the old
    // pictures however the elements are rendered later.
    for (CWObj* p : pictures) before.push_back(G<CGImg>(p)->SourcePicture());
    const int flag = g_InvertBlack;
    view->OnCommand(ID_INVERT_BLACK);
    EXPECT_NE(g_InvertBlack, flag);
    for (std::size_t i = 0; i < pictures.size(); ++i)
        EXPECT_NE(G<CGImg>(pictures[i])->SourcePicture(), before[i]) << "side " << i;
    // The command toggles a global flag, so a second run puts it back for the tests that follow.
    view->OnCommand(ID_INVERT_BLACK);
}

TEST_F(SideFixture, ToolChoices) {
    view->OnCommand(ID_TOOL_TEXT);
    EXPECT_EQ(view->CurrentTool(), &view->DrawTool());
    EXPECT_EQ(view->DrawTool().GetType(), 5);
    bool checked = false;
    Enabled(ID_TOOL_TEXT, &checked);
    EXPECT_TRUE(checked);
    // The gallery command takes its tool from the frame, so the test sets the frame's choice
    // before each call.
    frame.chosenTool = ID_TOOL_TEXT;
    view->OnCommand(ID_TOOL_GALLERY);  // the current tool again: back to selection
    EXPECT_EQ(view->CurrentTool(), &view->SelectTool());
    frame.chosenTool = ID_TOOL_2D_BARCODE;
    view->OnCommand(ID_TOOL_GALLERY);
    EXPECT_EQ(view->DrawTool().GetType(), 7);
    // While the background is being edited, drawing tools are greyed but selecting stays possible.
    view->SetBackgroundEdit(0, 1);
    EXPECT_FALSE(Enabled(ID_TOOL_RECTANGLE));
    EXPECT_TRUE(Enabled(ID_TOOL_SELECT));
}

}  // namespace

// Help > User Manual without an installed manual: the command stays offered
// and an information box says where the manual was looked for.
TEST_F(SideFixture, AMissingManualIsTold) {
    QTemporaryDir dir;
    const QString old = g_ProgramFolder;
    g_ProgramFolder = dir.path() + "/";
    auto& texts = g_BreloDB.m_msg_maps[std::size_t(g_BreloDB.m_language)];
    const QString oldText = texts["D0479"];
    // Replaces the database text by one with a known beginning and a place for the path, so the
    // checks do not depend on the real wording.
    texts["D0479"] = "no manual at %s";
    auto& res = g_BreloDB.m_res_maps[std::size_t(g_BreloDB.m_language)];
    const QString oldPattern = res[2282];
    res[2282] = "%s_Manual_That_Is_Not_There.pdf";
    // Asked only after the folder and the pattern are replaced, so that it gives the path the
    // command will look for.
    const QString path = GetUserManualPath();
    ASSERT_FALSE(QFileInfo(path).isFile()) << path.toStdString();
    EXPECT_TRUE(Enabled(ID_USER_MANUAL));
    brelo::testing::ScriptedDialogs dialogs;
    dialogs.AnswerMessageBox(brelo::IDOK, u"no manual at ");
    view->OnCommand(ID_USER_MANUAL);
    const auto boxes = dialogs.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"INFO");
    // The box shows the path with the platform's own separators, so the expected path is converted
    // before it is searched for.
    EXPECT_NE(QString::fromStdU16String(boxes[0].text).indexOf(QDir::toNativeSeparators(path)), -1)
        << QString::fromStdU16String(boxes[0].text).toStdString();
    EXPECT_EQ(dialogs.UnexpectedCount(), 0);
    texts["D0479"] = oldText;
    res[2282] = oldPattern;
    g_ProgramFolder = old;
}
