/*
 * Drives the field dialog through its public handlers and checks what reaches the field list, the
 * elements, the magnetic tracks and the undo list. Fields are added before Open, so that the
 * dialog starts with rows for them. An expected message box is scripted before the step that
 * raises it, and the counts of unexpected boxes and pending answers show afterwards whether the
 * script was met. Fields, tracks and resource texts are global, so the fixture sets them up and
 * resets them around every test.
 */
#include <QPushButton>
#include <QToolButton>

#include "database/CBreloDB.h"
#include "database/MsgTexts.h"

#include "dataio/ImportWriter.h"
#include "document/view/tests/EditFixture.h"
#include "model/MagTrack.h"
#include "dataio/fields/FieldDlg.h"
#include "shell/InlineEdit.h"
#include "testing/ScriptedDialogs.h"

using namespace edit_test;
using namespace Qt::Literals::StringLiterals;

namespace {

struct FieldFixture : EditFixture {
    std::unique_ptr<CFieldDlg> dlg;
    brelo::testing::ScriptedDialogs boxes;
    void SetUp() override {
        EditFixture::SetUp();
        GetMagTrackSet().Create();
        FieldsChangedFlag = 0;
        g_BreloDB.m_language = 0;
        auto& texts = g_BreloDB.m_res_maps[0];
        // Each message gets its own text, because the scripted answers are matched by text: a test
        // can then tell which box was raised.
        texts[1272] = u"leading digit"_s;
        texts[2275] = u"exists"_s;
        texts[2277] = u"used by a text"_s;
        texts[2278] = u"used by a picture"_s;
        texts[2279] = u"disconnect?"_s;
    }
    void TearDown() override {
        // The dialog keeps a plain pointer to the view, so it goes first, while the view still
        // exists.
        dlg.reset();
        g_BreloDB.m_res_maps[0].clear();
        GetMagTrackSet().Create();
        EditFixture::TearDown();
    }
    void Open() {
        dlg = std::make_unique<CFieldDlg>(view.get(), 0);
        dlg->show();
    }
    int Rows() const { return dlg->List()->topLevelItemCount(); }
    QString Text(int row, int col) const { return dlg->List()->topLevelItem(row)->text(col); }
    // Goes through the real in-place edit but ends it directly, without keystrokes. The assertion
    // leaves only this helper when no edit opens; the calling test runs on.
    void Type(int row, int col, const QString& text) {
        dlg->EditCell(row, col);
        ASSERT_TRUE(dlg->OpenEdit());
        dlg->CommitInlineEdit(text);
    }
    static CGFld* Field(const char16_t* name) { return FindFieldByName(name); }
};

TEST_F(FieldFixture, NamesAreFilteredThenChecked) {
    AddField(u"NAME", u"Kim");
    // Moves the counter without adding a row, so the index expected below must come from the
    // counter and not from the length of the list.
    IncFieldCount();
    const int counter = GetFieldCount();
    Open();
    // One field plus the trailing row, in which new names are typed.
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Text(0, 0), u"~NAME"_s);
    Type(1, 0, u"~NEW FIELD"_s);
    CGFld* f = Field(u"NEWFIELD");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->m_index, counter + 1);
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(FieldsChangedFlag, 1);
    // A leading digit, also once the filter took a blank away.
    for (const QString& typed : {u"~9ABC"_s, u"~ 9A"_s}) {
        boxes.AnswerMessageBox(brelo::IDOK, LookupResText(1272).toStdU16String());
        Type(2, 0, typed);
        EXPECT_EQ(GetFieldList().GetCount(), 2) << typed.toStdString();
    }
    // Another field's name: refused, and the edit opens again.
    boxes.AnswerMessageBox(brelo::IDOK, LookupResText(2275).toStdU16String());
    Type(2, 0, u"~NAME"_s);
    EXPECT_EQ(GetFieldList().GetCount(), 2);
    // Lets posted messages run, so that an edit reopened through the queue exists before it is
    // looked for.
    brelo::PumpMessages();
    EXPECT_TRUE(dlg->OpenEdit());
    dlg->CommitInlineEdit(u"~"_s);
    // A trailing row whose name ends empty leaves no field behind.
    Type(Rows() - 1, 0, u"~ "_s);
    EXPECT_EQ(GetFieldList().GetCount(), 2);
    // A value typed into a field's row.
    Type(0, 1, u"Lee"_s);
    EXPECT_EQ(Field(u"NAME")->GetValue(), u"Lee"_s);
    // No box came up without a scripted answer, and no scripted box failed to appear.
    EXPECT_EQ(boxes.UnexpectedCount(), 0);
    EXPECT_EQ(boxes.PendingAnswers(), 0);
}

TEST_F(FieldFixture, UsageIconsClickSelectionAndTheBrowseButton) {
    const int name = AddField(u"NAME");
    const int photo = AddField(u"PHOTO");
    CWObj* t = AddText(u"x"_s);
    G<CGBase>(t)->m_layer = 2;
    G<CGTxt>(t)->m_fieldIndex = name;
    doc.m_sidePrinted[1] = 1;
    doc.m_layers[1][0] = doc.m_layers[1][1] = 1;
    CWObj* back = Add(ET_BARCODE, {10, 10, 200, 60}, 1);
    G<CGBar>(back)->m_fieldIndex = name;
    CWObj* p = AddPicture();
    G<CGImg>(p)->m_fieldIndex = photo;
    Open();
    // The whole sum is compared, 819 here and 1041 for PHOTO, so a missing bit fails as well as an
    // extra one.
    EXPECT_EQ(CFieldTree::Usage(dlg->List()->topLevelItem(0)), 1 | 2 | 16 | 32 | 256 | 512);
    EXPECT_EQ(CFieldTree::Usage(dlg->List()->topLevelItem(1)), 1 | 16 | 1024);
    // The first click selects the field's elements on the current side.
    dlg->OnListClick(0, 0);
    // Two elements carry NAME, but the barcode lies on the other side and stays out of the
    // selection.
    EXPECT_EQ(doc.Selection().List().size(), 1u);
    EXPECT_EQ(doc.Selection().First(), t);
    EXPECT_FALSE(dlg->BrowseButton());
    EXPECT_EQ(view->GetCurrentSide(), 0);
    // Clicked again: the field is also on the back, which is shown.
    dlg->OnListClick(0, 0);
    EXPECT_EQ(view->GetCurrentSide(), 1);
    EXPECT_EQ(doc.Selection().First(), back);
    // A picture field gets the "..." button; another row removes it.
    dlg->OnListClick(1, 1);
    // A first click on a different row leaves the displayed side as it is.
    EXPECT_EQ(view->GetCurrentSide(), 1);
    ASSERT_TRUE(dlg->BrowseButton());
    EXPECT_EQ(dlg->BrowseButton()->text(), u"..."_s);
    dlg->OnListClick(0, 0);
    EXPECT_FALSE(dlg->BrowseButton());
}

TEST_F(FieldFixture, ConnectDisconnectAndDelete) {
    const int name = AddField(u"NAME");
    IncFieldCount();
    IncFieldCount();
    // Kept to show later that deleting a field does not give its number back: NEXT gets counter +
    // 1 although the list is empty by then.
    const int counter = GetFieldCount();
    CWObj* t = AddText(u"x"_s);
    G<CGTxt>(t)->m_fieldIndex = name;
    CWObj* p = AddPicture();
    MagTrack* track = GetMagTrack(1);
    // Cells merged and bound to the field must fall apart again when the binding goes, which the
    // group lengths below check.
    track->MergeCells(3, 6);
    track->FindCell(3)->m_fieldIndex = name;
    Open();
    // A picture cannot take a field a text uses.
    Select({p});
    dlg->List()->setCurrentItem(dlg->List()->topLevelItem(0));
    dlg->OnListClick(0, 0);
    // The row click has just selected the field's own text, so the picture must be selected again
    // before it can be the target.
    Select({p});
    dlg->UpdateButtons();
    // The button does not foresee the conflict; the refusal comes from the connect handler.
    EXPECT_TRUE(dlg->ConnectButton()->isEnabled());
    boxes.AnswerMessageBox(brelo::IDOK, LookupResText(2277).toStdU16String());
    dlg->OnConnectField();
    EXPECT_EQ(G<CGImg>(p)->m_fieldIndex, -1);
    // A second text can.
    CWObj* t2 = AddText(u"y"_s);
    Select({t2});
    dlg->OnConnectField();
    EXPECT_EQ(G<CGTxt>(t2)->m_fieldIndex, name);
    // Disconnect unbinds every element in one step.
    boxes.AnswerMessageBox(brelo::IDOK, LookupResText(2279).toStdU16String());
    // Two texts are bound at this point, so an undo step per element would end at steps + 2.
    const std::size_t steps = doc.Undo().UndoCount();
    dlg->OnDisconnect();
    EXPECT_EQ(G<CGTxt>(t)->m_fieldIndex, -1);
    EXPECT_EQ(G<CGTxt>(t2)->m_fieldIndex, -1);
    EXPECT_EQ(doc.Undo().UndoCount(), steps + 1);
    EXPECT_EQ(track->GetCellAt(4)->m_groupLength, 1);
    // Delete: the bound cells split, the field goes, the counter stays.
    track->MergeCells(3, 6);
    track->FindCell(3)->m_fieldIndex = name;
    dlg->OnListClick(0, 0);
    dlg->OnDeleteField();
    EXPECT_FALSE(Field(u"NAME"));
    EXPECT_EQ(track->GetCellAt(3)->m_groupLength, 1);
    EXPECT_EQ(track->GetCellAt(3)->m_fieldIndex, -1);
    EXPECT_EQ(GetFieldCount(), counter);
    EXPECT_EQ(Rows(), 1);
    Type(0, 0, u"~NEXT"_s);
    EXPECT_EQ(Field(u"NEXT")->m_index, counter + 1);
    EXPECT_EQ(boxes.PendingAnswers(), 0);
}

}  // namespace

#include <QDir>

#include "testing/TempDir.h"

namespace {

// The field manager with fields in use, kept as a picture for review.
TEST_F(FieldFixture, PictureOfTheFieldManager) {
    g_BreloDB.m_res_maps[0][2281] = u"Field"_s;
    g_BreloDB.m_res_maps[0][2280] = u"Value"_s;
    const int name = AddField(u"NAME", u"Kim Lee");
    const int photo = AddField(u"PHOTO", u"/home/user/photos/kim.jpg");
    AddField(u"CARDNO", u"000123");
    CWObj* t = AddText(u"x"_s);
    G<CGBase>(t)->m_layer = 2;
    G<CGTxt>(t)->m_fieldIndex = name;
    CWObj* p = AddPicture();
    G<CGImg>(p)->m_fieldIndex = photo;
    Open();
    dlg->OnListClick(1, 1);
    QCoreApplication::processEvents();
    // The environment variable overrides the folder; when it is unset or empty, the picture goes
    // to the artifacts folder relative to the test binaries. Only the saving is checked, not the
    // image's content.
    const QByteArray env = qgetenv("BRELO_ARTIFACT_DIR");
    const QString dir = env.isEmpty() ? QString::fromStdString(brelo::testing::BinDir() + "/../tests/artifacts")
                                      : QString::fromLocal8Bit(env);
    QDir().mkpath(dir);
    EXPECT_TRUE(dlg->grab().toImage().save(dir + u"/field_manager.png"_s));
}

}  // namespace
