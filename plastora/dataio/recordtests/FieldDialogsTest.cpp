// The "Add New Field" dialog (names, the saved and reloaded design) and the
// "Manage field list" dialog (choices, the type check, double clicks).
#include <QFile>

#include "RecordDialogFixture.h"
#include "dataio/AddNewFieldDlg.h"
#include "dataio/ConnectFieldDlg.h"
#include "model/CGTxt.h"
#include "model/ElementLists.h"

namespace {

// The design a new field joins: the demo document, its name text as the
// selection.
class FakeNewFieldDesign : public INewFieldDesign {
public:
    // Holds the document by reference, so the document must outlive this object and SaveDesign
    // stores whatever state it has at that moment.
    explicit FakeNewFieldDesign(CDDoc& doc) : doc_(doc) {}
    void RefreshAfterFieldChange() override {}
    // The text stores the field's index and not its name, so the field must already be in the list
    // when this runs. For an unknown name the text keeps its old index, and only bound_ shows the
    // call. The cast is unchecked: it relies on the demo document having its name text first in
    // the main list of side 0.
    void BindFieldToSelection(const QString& name) override {
        bound_ = name;
        const std::u16string n = name.toStdU16String();
        CGFld* f = FindFieldByName(n.c_str());
        auto* text = static_cast<CGTxt*>(ElementLists.sides[0].main.front()->GetGraphic());
        if (f) text->m_fieldIndex = f->m_index;
    }
    // Saves over the project's own design path, so a test can reopen that path to see what was
    // stored.
    bool SaveDesign() override { return doc_.OnSaveDocument(g_BreloDB.m_cbd_path.str()) == 1; }
    // Counts how often the dialog gets this far: 0 after a refused name or without a card
    // database, 1 after a complete add.
    void CheckCBDInfo() override { ++checks_; }
    QString bound_;
    int checks_ = 0;

private:
    CDDoc& doc_;
};

// Each Add makes a new dialog over the same design_, so the field list, bound_ and checks_ carry
// over between calls within one test.
class AddNewField : public RecordDialogTest {
protected:
    // Types a name and presses OK: the dialog's result, 0 while it stays open.
    int Add(const QString& name) {
        CAddNewFieldDlg d(design_);
        EXPECT_TRUE(d.Create());
        d.SetDlgItemText(CAddNewFieldDlg::IDC_NAME, name);
        d.OnBnClickedOk();
        // The box keeps the full typed text after OK, even for a 40-character name whose stored
        // field name is cut to 31.
        EXPECT_EQ(d.GetDlgItemText(CAddNewFieldDlg::IDC_NAME), name);
        return d.Result();
    }
    // The base fixture is constructed before this member, so doc_ already exists when the
    // reference is taken.
    FakeNewFieldDesign design_{doc_};
};

}  // namespace

TEST_F(AddNewField, NamesThatCannotBeFields) {
    struct Case {
        const char* name;
        const char* box;
    };
    const Case cases[] = {
        {"", "M0058"},     {"PRTMARK", "M0071"}, {"prtmark", "M0071"}, {"Index", "M0071"},
        {"A B", "M0071"},  {"A-B", "M0071"},     {"A.B", "M0071"},     {"2ND", "M0091"},
        {"NAME", "M0042"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(Add(QString::fromUtf8(c.name)), brelo::IDOK);
        EXPECT_TRUE(SaidOnly(c.box));
    }
    // The two demo fields are still the only ones, so a refused name adds nothing.
    EXPECT_EQ(GetFieldList().GetCount(), 2);
    EXPECT_EQ(design_.checks_, 0);
}

TEST_F(AddNewField, ALongNameIsKeptToThirtyOneCharactersAndOnlyOnce) {
    // Both names have 31 + 9 = 40 characters and differ only after the 31st, so cutting makes them
    // equal. The duplicate check must therefore compare the cut name: on the typed text the second
    // would pass.
    const QString first = QString(31, u'L') + QStringLiteral("123456789");
    const QString second = QString(31, u'L') + QStringLiteral("987654321");
    EXPECT_EQ(Add(first), brelo::IDOK);
    EXPECT_TRUE(Boxes().empty());
    ASSERT_NE(FindFieldByName(QString(31, u'L').toStdU16String().c_str()), nullptr);
    EXPECT_EQ(design_.bound_, QString(31, u'L'));
    EXPECT_NE(Add(second), brelo::IDOK);  // the same stored name
    EXPECT_TRUE(SaidOnly("M0042"));
    EXPECT_EQ(GetFieldList().GetCount(), 3);
}

TEST_F(AddNewField, TheDesignIsSavedAndReloadsWithTheNewFieldBound) {
    const int before = GetFieldCount();
    {
        // This dialog is only for the screenshot and OK is not pressed. If it were, TITLE would
        // exist already and the Add below would be refused as a duplicate.
        CAddNewFieldDlg shown(design_);
        ASSERT_TRUE(shown.Create());
        shown.SetDlgItemText(CAddNewFieldDlg::IDC_NAME, QStringLiteral("TITLE"));
        Shot(shown.widget(), "add_new_field");
    }
    EXPECT_EQ(Add(QStringLiteral("TITLE")), brelo::IDOK);
    EXPECT_EQ(design_.checks_, 1);
    const CGFld* added = FindFieldByName(u"TITLE");
    ASSERT_NE(added, nullptr);
    // The new index equals the new field count, so the field is numbered after those already
    // there.
    EXPECT_EQ(added->m_index, before + 1);
    EXPECT_EQ(GetFieldCount(), before + 1);
    EXPECT_EQ(added->GetValue(), "");

    CDDoc reloaded;
    ASSERT_EQ(reloaded.OnOpenDocument(g_BreloDB.m_cbd_path.str()), 1);
    // Field and text are looked up again and added is not reused, because both must come from the
    // saved file. Equal indexes then show that the binding was written too.
    const CGFld* field = FindFieldByName(u"TITLE");
    ASSERT_NE(field, nullptr);
    auto* text = static_cast<CGTxt*>(ElementLists.sides[0].main.front()->GetGraphic());
    EXPECT_EQ(text->m_fieldIndex, field->m_index);
    reloaded.DeleteContents();
}

TEST_F(AddNewField, WithoutACardDatabaseTheFieldIsAddedAndTheDialogStaysOpen) {
    // The database is closed before its file is removed, so no open connection goes on using the
    // deleted file.
    g_BreloDB.CloseDB();
    ASSERT_TRUE(QFile::remove(g_BreloDB.m_db_path.str()));
    EXPECT_NE(Add(QStringLiteral("TITLE")), brelo::IDOK);
    EXPECT_NE(FindFieldByName(u"TITLE"), nullptr);
    EXPECT_EQ(design_.checks_, 0);
    // TITLE is found after reopening, so the design was saved although OK did not succeed, and the
    // field is not taken back.
    CDDoc reloaded;
    ASSERT_EQ(reloaded.OnOpenDocument(g_BreloDB.m_cbd_path.str()), 1);
    EXPECT_NE(FindFieldByName(u"TITLE"), nullptr);
    reloaded.DeleteContents();
}

namespace {

class FieldMatching : public RecordDialogTest {
protected:
    std::unique_ptr<CConnectFieldDlg> OpenDialog() {
        auto d = std::make_unique<CConnectFieldDlg>();
        EXPECT_TRUE(d->Create());
        return d;
    }
    // Grid rows count from 1 and the header is included, so entry i of the result is grid row i +
    // 1.
    static QStringList ColumnList(CConnectFieldDlg& d) {
        QStringList out;
        for (int r = 1; r <= d.m_columns.GetMaxRows(); ++r) out << d.m_columns.GetCellText(1, r);
        return out;
    }
    // Goes through the message and not the handler, so the dialog's dispatch is tested as well.
    // The cell is a local, which is enough because the message is handled before SendMessage
    // returns.
    static void DoubleClick(CConnectFieldDlg& d, int listRow) {
        brelo::SS_CELLCOORD cell{1, listRow};
        d.SendMessage(brelo::SSM_DBLCLK, CConnectFieldDlg::IDC_COLUMN_GRID, reinterpret_cast<brelo::LPARAM>(&cell));
    }
};

}  // namespace

TEST_F(FieldMatching, TheGridsShowFieldsAndColumns) {
    AddColumns({"SURNAME"});
    auto d = OpenDialog();
    Shot(d->widget(), "field_matching");
    // Only a column named exactly INDEX is left out, not the key INDEX_.
    EXPECT_EQ(d->m_strColumnList, "INDEX_\tNAME\tPHOTO\tSURNAME");
    // After the header each column takes three rows: name, type label, spacer. The name of column
    // n is thus in row 3n - 1, for example SURNAME, the fourth, in row 11. The key has an empty
    // type label.
    EXPECT_EQ(ColumnList(*d), (QStringList{"DB Field", "INDEX_", "", "", "NAME", "String Type", "", "PHOTO",
                                            "Image Type", "", "SURNAME", "String Type", ""}));
    EXPECT_EQ(d->m_match.GetCellText(1, 1), "NAME");
    EXPECT_EQ(d->ChosenColumn(1), "NAME");
    EXPECT_EQ(d->ChosenColumn(2), "PHOTO");
}

TEST_F(FieldMatching, APictureFieldOnATextColumnIsRefusedWithItsName) {
    AddColumns({"SURNAME"});
    auto d = OpenDialog();
    d->ChooseColumn(2, QStringLiteral("SURNAME"));
    d->OnBnClickedMatch();
    EXPECT_TRUE(SaidOnly("[PHOTO] M0062"));
    EXPECT_NE(d->Result(), brelo::IDOK);
    // Bindings count from 0 and grid rows from 1, so this is row 2. A refused match leaves it as
    // it was.
    EXPECT_EQ(QString(g_BreloDB.m_bindings[1].column_name), "PHOTO");
    // Row 2 is put right first, so that the text field on the picture column is the only mismatch
    // left to report.
    d->ChooseColumn(2, QStringLiteral("PHOTO"));
    d->ChooseColumn(1, QStringLiteral("PHOTO"));
    d->OnBnClickedMatch();
    EXPECT_TRUE(SaidOnly("[NAME] M0063"));
    // A valid choice is stored and the record set reloaded.
    d->ChooseColumn(1, QStringLiteral("SURNAME"));
    d->OnBnClickedMatch();
    EXPECT_EQ(d->Result(), brelo::IDOK);
    EXPECT_EQ(QString(g_BreloDB.m_bindings[0].column_name), "SURNAME");
    EXPECT_EQ(g_BreloDB.m_bindings[0].column_kind, 10);
}

TEST_F(FieldMatching, AColumnThatIsGoneGivesAnEmptyBinding) {
    // No column has this name, so row 1 opens with nothing chosen. OK then writes that blank over
    // the stale name and leaves the PHOTO binding alone.
    g_BreloDB.m_bindings[0].column_name = QStringLiteral("FORMER");
    auto d = OpenDialog();
    EXPECT_EQ(d->ChosenColumn(1), "");
    d->OnBnClickedMatch();
    EXPECT_EQ(QString(g_BreloDB.m_bindings[0].column_name), "");
    EXPECT_EQ(QString(g_BreloDB.m_bindings[1].column_name), "PHOTO");
}

TEST_F(FieldMatching, DoubleClicksOnTheColumnListChooseOnlyColumnNames) {
    AddColumns({"SURNAME"});
    auto d = OpenDialog();
    // A double click fills the active row of the match grid, here row 1; row 2 must still say
    // PHOTO at the end.
    d->m_match.SetActiveCell(2, 1);
    for (int row : {1, 6, 7, 12}) {  // the header, "String Type", a spacer, "String Type"
        DoubleClick(*d, row);
        EXPECT_EQ(d->ChosenColumn(1), "NAME") << row;
    }
    DoubleClick(*d, 11);  // SURNAME
    EXPECT_EQ(d->ChosenColumn(1), "SURNAME");
    EXPECT_EQ(d->ChosenColumn(2), "PHOTO");
}
