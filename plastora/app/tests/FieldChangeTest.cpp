// The property pane and the card table after the design's data fields
// change, through the real frame, view, pane, Add New Field dialog and Field
// Manager on a copy of the demo project: the selected element's Data Field
// row names its field at once, without selecting the element again.
#include <QApplication>
#include <QProcess>
#include <QTreeWidget>

#include "AddFieldAnswer.h"
#include "ProgramFrameFixture.h"
#include "app/FrameParts.h"
#include "core/CommandIds.h"
#include "database/CBreloDB.h"
#include "dataio/fields/FieldDlg.h"
#include "document/CDView.h"
#include "document/view/DesignView.h"
#include "model/CGFld.h"
#include "model/CWObj.h"
#include "model/ElementLists.h"
#include "model/SelList.h"
#include "properties/ObjPropertiesPane.h"
#include "shell/Neighbours.h"

namespace {

// The Data Field row of a text element in the pane.
constexpr int kTextDataField = 1397;

class FieldChangeTest : public ShownProgramFrameTest {
protected:
    CObjPropertiesPane* Pane() const { return FramePropertiesPane(*frame_); }
    // The demo's first text element on the front that no field feeds,
    // selected as a click selects it.
    CWObj* SelectFreeText() {
        CWObj* text = nullptr;
        for (CWObj* e : ElementLists.sides[0].main)
            if (!text && e->GetType() == ET_TEXT && e->GetGraphic()->GetFieldIndex() < 0) text = e;
        EXPECT_NE(text, nullptr);
        if (!text) return nullptr;
        ActiveSelection().Clear();
        ActiveSelection().Select(text, 0);
        ActiveSelection().Refresh();
        frame_->RefreshPropertiesPane();
        Idle();
        return text;
    }
    // The card table's column names, read with the sqlite3 tool.
    static QStringList TableColumns() {
        QProcess p;
        p.start(QString::fromLatin1(BRELO_SQLITE3),
                {g_BreloDB.m_db_path.str(),
                 QStringLiteral("SELECT name FROM pragma_table_info('%1');").arg(g_BreloDB.m_tbl_name.str())});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    CFieldDlg* FieldManager() {
        frame_->OnCommand(ID_FIELD_MANAGER);
        Idle();
        for (CFieldDlg* d : frame_->findChildren<CFieldDlg*>())
            if (d->isVisible()) return d;
        return nullptr;
    }
    static int RowOf(CFieldDlg& dlg, const QString& name) {
        for (int i = 0; i < dlg.List()->topLevelItemCount(); ++i)
            if (dlg.List()->topLevelItem(i)->text(0) == u'~' + name) return i;
        return -1;
    }
};

TEST_F(FieldChangeTest, ThePaneNamesTheFieldAfterAddRenameAndDelete) {
    ASSERT_TRUE(frame_->OpenProject(CopyDemo()));
    frame_->SetWorkspace(true);
    Idle();
    CWObj* text = SelectFreeText();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(Pane()->Model().FindItem(kTextDataField), nullptr);
    EXPECT_TRUE(Pane()->GetItemValue(kTextDataField).isEmpty());
    ASSERT_FALSE(TableColumns().contains(QStringLiteral("TITLE")));

    // Add Data Field binds the selected text to the new field; the pane
    // names it and the card table has its column.
    bool typed = false;
    AnswerAddNewField(QStringLiteral("TITLE"), &typed);
    frame_->OnCommand(ID_ADD_FIELD);
    Idle();
    ASSERT_TRUE(typed) << "no Add New Field dialog";
    ASSERT_GE(text->GetGraphic()->GetFieldIndex(), 0);
    EXPECT_EQ(Pane()->GetItemValue(kTextDataField), QStringLiteral("TITLE"));
    EXPECT_TRUE(TableColumns().contains(QStringLiteral("TITLE")));

    // The Field Manager renames it: the pane follows.
    CFieldDlg* dlg = FieldManager();
    ASSERT_NE(dlg, nullptr);
    const int row = RowOf(*dlg, QStringLiteral("TITLE"));
    ASSERT_GE(row, 0);
    dlg->EditCell(row, 0);
    dlg->CommitInlineEdit(QStringLiteral("~HEADING"));
    Idle();
    EXPECT_EQ(Pane()->GetItemValue(kTextDataField), QStringLiteral("HEADING"));

    // And deletes it: the row is empty again, its choice gone.
    dlg->OnListClick(RowOf(*dlg, QStringLiteral("HEADING")), 0);
    dlg->OnDeleteField();
    Idle();
    EXPECT_LT(text->GetGraphic()->GetFieldIndex(), 0);
    EXPECT_TRUE(Pane()->GetItemValue(kTextDataField).isEmpty());
    const brelo::PropertyGridItem* item = Pane()->Model().FindItem(kTextDataField);
    ASSERT_NE(item, nullptr);
    for (const auto& c : item->constraints) EXPECT_NE(c.text, QStringLiteral("HEADING"));
}

}  // namespace
